#include "testhost/base/StdoutRedirect.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "testhost/base/FileText.h"

StdoutRedirect::StdoutRedirect(const std::string& path) {
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return;
    std::fflush(stdout);
    savedFd = _dup(_fileno(stdout));
    savedHandle = GetStdHandle(STD_OUTPUT_HANDLE);
    _dup2(fd, _fileno(stdout));
    _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
}

StdoutRedirect::~StdoutRedirect() {
    Restore();
}

void StdoutRedirect::Restore() {
    if (savedFd < 0) return;
    std::fflush(stdout);
    _dup2(savedFd, _fileno(stdout));
    _close(savedFd);
    savedFd = -1;
    SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(savedHandle));
}

StdoutCapture::StdoutCapture() : path(NewTempFile("out")), redirect(path) {}

StdoutCapture::~StdoutCapture() {
    Stop();
}

std::string StdoutCapture::Text() {
    if (!redirect.Active() || path.empty()) return std::string();
    std::fflush(stdout);
    return ReadFileFrom(path, 0);
}

std::string StdoutCapture::Stop() {
    std::string text = Text();
    redirect.Restore();
    if (!path.empty()) DeleteFileA(path.c_str());
    path.clear();
    return text;
}
