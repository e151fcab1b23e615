#pragma once
#include <string>

// One registration of a MIME type in a plug-in's version block.
struct MimeEntry {
    std::string type;
    std::string extents;
    std::string openName;
};

// The plug-in a run found (find/PluginFinder.h): its file and the registration that matched.
struct FoundPlugin {
    std::string path;
    std::string fileName;
    MimeEntry entry;
};
