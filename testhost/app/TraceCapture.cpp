/*
 * Diverts standard output into a temporary file between Start and Stop, switching both the C
 * runtime's descriptor and the Win32 handle.
 */
#include "testhost/app/TraceCapture.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "testhost/app/FileText.h"

TraceCapture::~TraceCapture() { Stop(); }

bool TraceCapture::Start() {
    char dir[MAX_PATH];
    char file[MAX_PATH];
    if (GetTempPathA(MAX_PATH, dir) == 0 || GetTempFileNameA(dir, "trc", 0, file) == 0) return false;
    int fd = _open(file, _O_WRONLY | _O_TRUNC | _O_BINARY);
    if (fd < 0) return false;
    path = file;
    // Text buffered earlier would otherwise end up in the capture.
    std::fflush(stdout);
    savedFd = _dup(_fileno(stdout));
    savedHandle = GetStdHandle(STD_OUTPUT_HANDLE);
    _dup2(fd, _fileno(stdout));
    // stdout now has its own duplicate of the descriptor, so the file stays open.
    _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    return true;
}

std::string TraceCapture::Stop() {
    if (savedFd < 0) return std::string();
    // Lines still buffered belong to the capture and must reach the file before the descriptor
    // goes back.
    std::fflush(stdout);
    _dup2(savedFd, _fileno(stdout));
    _close(savedFd);
    savedFd = -1;
    SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(savedHandle));

    std::string text = ReadFileFrom(path, 0);
    DeleteFileA(path.c_str());
    return text;
}
