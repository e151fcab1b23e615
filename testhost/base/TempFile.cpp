/*
 * Holds a temporary file open through two handles, one for writing and one for reading, so that it
 * can be read while it still grows. readBytes counts what Read has handed out and moves with the
 * reader's file position; Rewind sets both back to the start.
 */
#include "testhost/base/TempFile.h"

#include <algorithm>

#include "testhost/base/FileText.h"
#include "testhost/base/WidePath.h"

namespace {

// The writer holds DELETE access, so the second open succeeds only if it shares deletion too.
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

// The size first: a look at it is cheaper than a read that finds nothing, and the plug-in
// process looks before every message it sends.
std::string TempFile::Read(size_t mostBytes) {
    LARGE_INTEGER size = {};
    if (!reader || !GetFileSizeEx(reader.Get(), &size) || size.QuadPart <= readBytes)
        return std::string();
    const unsigned long long unread = static_cast<unsigned long long>(size.QuadPart - readBytes);
    // With 1000 bytes in the file, 400 already read and mostBytes 500, this call takes 500 and
    // readBytes becomes 900; the last 100 wait for the next call.
    std::string text(static_cast<size_t>(std::min<unsigned long long>(mostBytes, unread)), '\0');
    size_t taken = 0;
    DWORD got = 0;
    while (taken < text.size() &&
           ReadFile(reader.Get(), &text[taken],
                    static_cast<DWORD>(std::min<size_t>(64 * 1024, text.size() - taken)), &got,
                    nullptr) &&
           got > 0) {
        taken += got;
    }
    text.resize(taken);
    readBytes += static_cast<long long>(taken);
    return text;
}

void TempFile::Rewind() {
    if (reader) SetFilePointer(reader.Get(), 0, nullptr, FILE_BEGIN);
    readBytes = 0;
}

void TempFile::Close() {
    reader.Reset();
    writer.Reset();
}
