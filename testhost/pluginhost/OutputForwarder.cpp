#include "testhost/pluginhost/OutputForwarder.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

OutputForwarder::~OutputForwarder() {
    if (hRead != INVALID_HANDLE_VALUE) CloseHandle(hRead);
}

bool OutputForwarder::Start() {
    char dir[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, dir) == 0 || GetTempFileNameA(dir, "out", 0, path) == 0) return false;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE hWrite = CreateFileA(path, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hWrite == INVALID_HANDLE_VALUE) return false;
    hRead = CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(hWrite), _O_WRONLY | _O_BINARY);
    if (hRead == INVALID_HANDLE_VALUE || fd < 0) {
        if (fd < 0) CloseHandle(hWrite);
        return false;
    }
    std::fflush(stdout);
    _dup2(fd, _fileno(stdout));
    _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    return true;
}

std::string OutputForwarder::Take() {
    if (hRead == INVALID_HANDLE_VALUE) return std::string();
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(hRead, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    return text;
}
