/*
 * Swaps stdout's descriptor and the standard output handle for another file and puts both back
 * from saved copies. Both constructors end in Redirect, which takes over the descriptor passed to
 * it; a savedFd of 0 or more marks a redirection in force. StdoutCapture points this at a TempFile
 * and reads back what arrived there.
 */
#include "testhost/base/StdoutRedirect.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "testhost/base/FileText.h"
#include "testhost/base/Owned.h"

StdoutRedirect::StdoutRedirect(const std::string& path) {
    Redirect(
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE));
}

StdoutRedirect::StdoutRedirect(HANDLE hFile) {
    // Redirect closes the descriptor it gets and the handle under it, so the caller's handle is
    // duplicated first.
    HANDLE hCopy = nullptr;
    if (hFile == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), hFile, GetCurrentProcess(), &hCopy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return;
    }
    OwnedHandle copy(hCopy);
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy.Get()), _O_WRONLY | _O_BINARY);
    if (fd >= 0) copy.Release();  // the descriptor owns it now
    Redirect(fd);
}

void StdoutRedirect::Redirect(int fd) {
    if (fd < 0) return;
    // Text still buffered belongs to the old target, so it must leave before the descriptor
    // changes.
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

StdoutCapture::StdoutCapture() : file("out"), redirect(file.WriteHandle()) {}

StdoutCapture::~StdoutCapture() {
    Stop();
}

std::string StdoutCapture::Text() {
    if (!redirect.Active() || !file.Valid()) return std::string();
    std::fflush(stdout);
    file.Rewind();
    return file.Read(static_cast<size_t>(-1));
}

std::string StdoutCapture::Stop() {
    // Text comes before Restore, since it returns nothing once the redirection is inactive.
    std::string text = Text();
    redirect.Restore();
    file.Close();
    return text;
}
