#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// A file in the temporary folder that the system deletes once its last handle closes, so
// that none is left however the process ends (ended from outside, crashed, interrupted).
// Written through WriteHandle(); read back in order through a handle of its own.
class TempFile {
public:
    // prefix: up to three characters of the file's name.
    explicit TempFile(const char* prefix);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Valid() const { return writer.Valid() && reader.Valid(); }
    HANDLE WriteHandle() const { return writer.Get(); }
    // The next bytes after what was read before, at most mostBytes.
    std::string Read(size_t mostBytes);
    // Reading starts again at the first byte.
    void Rewind();
    // Closes the file, which deletes it.
    void Close();

private:
    OwnedFile writer;
    OwnedFile reader;  // where it stands is where the next read begins
};
