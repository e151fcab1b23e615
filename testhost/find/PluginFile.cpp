// The readers of a plug-in's file, on the file at a path: the one place where the find stage
// reads a file; everything else in it reads bytes only, and builds natively for the fuzzers.
#include "testhost/base/FileText.h"
#include "testhost/find/DialogTemplates.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/VersionBlock.h"

PeInfo ReadPeInfo(const std::string& path) {
    return PeInfoOf(ReadFileFrom(path, 0));
}

RegisteredTypes ReadRegisteredTypes(const std::string& path) {
    return RegisteredTypesOf(ReadFileFrom(path, 0));
}

std::vector<DialogTemplate> ReadDialogTemplates(const std::string& path,
                                                const std::vector<int>& ids) {
    return DialogTemplatesOf(ReadFileFrom(path, 0), ids);
}
