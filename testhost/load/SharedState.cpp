#include "testhost/load/SharedState.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

#include "testhost/base/WidePath.h"

namespace {

std::wstring CurrentDirectory() {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::wstring path(length, L'\0');
    length = GetCurrentDirectoryW(length, &path[0]);
    path.resize(length);
    return path;
}

bool OutputClosed() {
    return _get_osfhandle(_fileno(stdout)) == -1;
}

}  // namespace

void SharedStateWatch::Note() {
    directory = CurrentDirectory();
}

std::vector<SharedStateChange> SharedStateWatch::Check(const std::string& call) {
    std::vector<SharedStateChange> changes;
    if (!directoryChanged) {
        std::wstring now = CurrentDirectory();
        if (now != directory) {
            directoryChanged = true;
            SharedStateChange change;
            change.what = SharedStateChange::What::Directory;
            change.call = call;
            change.from = Narrow(directory);
            change.to = Narrow(now);
            changes.push_back(change);
        }
    }
    if (!outputClosed && OutputClosed()) {
        outputClosed = true;
        SharedStateChange change;
        change.what = SharedStateChange::What::OutputClosed;
        change.call = call;
        changes.push_back(change);
    }
    return changes;
}
