#include "testhost/app/SharedState.h"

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

void SharedStateWatch::Check(const std::string& call, std::vector<Problem>& problems) {
    if (!directoryChanged && CurrentDirectory() != directory) {
        directoryChanged = true;
        problems.push_back(Problem::Said(
            ProblemKind::Windows,
            "the plug-in changed the browser process's current directory "
            "during " +
                call + ", from " + Narrow(directory) + " to " + Narrow(CurrentDirectory())));
    }
    if (!outputClosed && OutputClosed()) {
        outputClosed = true;
        problems.push_back(Problem::Said(
            ProblemKind::Windows,
            "the plug-in closed the browser process's standard output during " + call));
    }
}
