#include "testhost/base/TempFile.h"

#include <algorithm>

#include "testhost/base/FileText.h"
#include "testhost/base/WidePath.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

TempFile::TempFile(const char* prefix) {
    std::string path = NewTempFile(prefix);
    if (path.empty()) return;
    std::wstring widePath = Widen(path);
    writer.Reset(CreateFileW(widePath.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                             nullptr));
    if (!writer) {
        DeleteFileW(widePath.c_str());
        return;
    }
    reader.Reset(
        CreateFileW(widePath.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::string TempFile::Read(size_t mostBytes) {
    std::string text;
    char buffer[64 * 1024];
    DWORD got = 0;
    while (reader && text.size() < mostBytes &&
           ReadFile(reader.Get(), buffer,
                    static_cast<DWORD>(std::min<size_t>(sizeof buffer, mostBytes - text.size())),
                    &got, nullptr) &&
           got > 0) {
        text.append(buffer, got);
    }
    return text;
}

void TempFile::Rewind() {
    if (reader) SetFilePointer(reader.Get(), 0, nullptr, FILE_BEGIN);
}

void TempFile::Close() {
    reader.Reset();
    writer.Reset();
}
