#include "tests/support/BuiltFiles.h"

std::string ToWindowsPath(const std::string& path) {
    std::string result = path;
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    // An absolute Unix path: Wine maps the root file system to drive Z:.
    if (!result.empty() && result[0] == '\\') result = "Z:" + result;
    return result;
}

std::string BuiltPluginPath() {
    return ToWindowsPath(TESSAVOK_BUILT_DLL);
}
