#include "testhost/pluginhost/OutputForwarder.h"

#include <algorithm>
#include <cstdio>

#include "testhost/base/FileText.h"

OutputForwarder::OutputForwarder() : path(NewTempFile("out")), redirect(path) {
    if (redirect.Active()) {
        reader.Reset(CreateFileA(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    }
}

OutputForwarder::~OutputForwarder() {
    redirect.Restore();
    reader.Reset();
    if (!path.empty()) DeleteFileA(path.c_str());
}

std::string OutputForwarder::Take(size_t mostBytes) {
    if (!Active()) return std::string();
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (text.size() < mostBytes &&
           ReadFile(reader.Get(), buffer,
                    static_cast<DWORD>(std::min<size_t>(sizeof buffer, mostBytes - text.size())),
                    &got, nullptr) &&
           got > 0)
        text.append(buffer, got);
    return text;
}
