/*
 * Points file descriptor 1 at a fresh temporary file for the object's lifetime, reads that file
 * back on request and puts the saved descriptor back at the end.
 */
#include "tests/support/StdoutCapture.h"

#include <windows.h>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

StdoutCapture::StdoutCapture() : savedFd(-1) {
    char dir[MAX_PATH];
    char file[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "out", 0, file);
    path = file;
    // Text still buffered from before the switch must reach the old output, or it would land in
    // the file.
    fflush(stdout);
    savedFd = _dup(_fileno(stdout));
    int fd = _open(path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
    _dup2(fd, _fileno(stdout));
    _close(fd);
}

StdoutCapture::~StdoutCapture() {
    fflush(stdout);
    _dup2(savedFd, _fileno(stdout));
    _close(savedFd);
    DeleteFileA(path.c_str());
}

std::string StdoutCapture::Text() {
    fflush(stdout);
    std::string text;
    if (FILE* pFile = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pFile)) > 0) {
            text.append(buffer, count);
        }
        fclose(pFile);
    }
    return text;
}
