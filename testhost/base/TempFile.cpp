#include "testhost/base/TempFile.h"

#include <algorithm>

#include "testhost/base/FileText.h"
#include "testhost/base/WidePath.h"

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const size_t kMostReadBytes = 64 * 1024;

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

// No look at the size first: under Wine that is two system calls (the size and the file's
// attributes), where a read is one and finds what there is, or nothing, by itself. The
// plug-in process reads before every reply it sends. The first read goes to the stack, so
// that a read that finds nothing or a trace line costs no memory of its own.
std::string TempFile::Read(size_t mostBytes) {
    std::string text;
    if (!reader) return text;
    char first[4096];
    DWORD want = static_cast<DWORD>(std::min(sizeof first, mostBytes));
    DWORD got = 0;
    if (want == 0 || !ReadFile(reader.Get(), first, want, &got, nullptr) || got == 0) return text;
    text.assign(first, got);
    // A read that comes short has met the end of what was written so far.
    while (got == want && text.size() < mostBytes) {
        const size_t taken = text.size();
        want = static_cast<DWORD>(std::min<size_t>(kMostReadBytes, mostBytes - taken));
        text.resize(taken + want);
        got = 0;
        if (!ReadFile(reader.Get(), &text[taken], want, &got, nullptr)) got = 0;
        text.resize(taken + got);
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
