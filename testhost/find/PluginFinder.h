#pragma once
#include <string>
#include <vector>

#include "testhost/find/VersionBlock.h"
#include "testhost/record/FoundPlugin.h"

// Finds the plug-in DLL for a MIME type the way a Windows NPAPI browser does: among files
// named np*.dll (in a folder, or the one file given) whose machine type is this host's own,
// the first, by name, whose version block registers the type.

struct FinderResult {
    bool found = false;
    FoundPlugin plugin;
    std::string error;               // one line, when nothing was found
    std::vector<std::string> notes;  // files passed over, and why
};

FinderResult FindPlugin(const std::string& fileOrFolder, const std::string& mimeType);

// True for names a browser considers: "np" at the start and ".dll" at the end, any case.
bool IsPluginFileName(const std::string& fileName);

// FindPlugin, with the files passed over and, when nothing was found, the reason said on
// standard error as testhost's progress lines.
FinderResult FindPluginOrSay(const std::string& fileOrFolder, const std::string& mimeType);
