/*
 * Finds out by trying whether files and folders can be written, and writes a file with a check
 * that it kept its bytes. The functions that report do so in text, where an empty string means
 * success and anything else is the reason. WhyFolderCannotBeFilled calls MakeFolders first, which
 * reports nothing itself, so the attributes asked for afterwards tell whether the folder is there.
 */
#include "testhost/base/Writability.h"

#include <windows.h>

#include <algorithm>

#include "testhost/base/Owned.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

std::string WhyFileCannotBeWritten(const std::string& path) {
    std::wstring widePath = Widen(path);
    DWORD attributes = GetFileAttributesW(widePath.c_str());
    OwnedFile file;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
        file.Reset(CreateFileW(widePath.c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    } else {
        // Made only to see that it can be: the system removes it as the handle closes.
        file.Reset(CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        // A device has no attributes, yet it is there (/dev/full as Z:\dev\full).
        DWORD error = GetLastError();
        // CREATE_NEW fails on a name that exists, and that is how a device shows itself here. It
        // is then opened as it stands, without the delete-on-close flag.
        if (!file && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) {
            file.Reset(CreateFileW(widePath.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        } else {
            // Puts the reason back for the message below, in case a call since has changed it.
            SetLastError(error);
        }
    }
    if (!file) return SystemMessage(GetLastError());
    return std::string();
}

std::string WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::wstring widePath = Widen(path);
    // Declared outside the block because the block's end closes the writing handle before the file
    // is opened again for reading.
    bool onDisk = false;
    {
        OwnedFile file(CreateFileW(widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return "it cannot be opened: " + SystemMessage(GetLastError());
        // Only a file on a disk is read back: a terminal or a pipe (/dev/stdout) would wait
        // for input, and a device such as NUL keeps nothing on purpose.
        onDisk = GetFileType(file.Get()) == FILE_TYPE_DISK;
        size_t done = 0;
        while (done < bytes.size()) {
            // At most 1 MiB a call, so the size fits a DWORD: 2500000 bytes go as 1048576, 1048576
            // and 402848.
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
            DWORD written = 0;
            if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr)) {
                return "only " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                       " bytes were written: " + SystemMessage(GetLastError());
            }
            // A write that succeeds but takes nothing would otherwise be repeated for ever.
            if (written == 0) {
                return "only " + std::to_string(done) + " of " + std::to_string(bytes.size()) +
                       " bytes were written: the file took no more";
            }
            done += written;
        }
        if (onDisk && !FlushFileBuffers(file.Get()))
            return "its bytes could not be flushed: " + SystemMessage(GetLastError());
    }
    if (!onDisk) return std::string();
    // A file of the system's (/proc/version) may take every byte and keep none of them.
    OwnedFile reader(CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!reader) return "it cannot be read back: " + SystemMessage(GetLastError());
    std::string back;
    char buffer[65536];
    DWORD read = 0;
    // Stops once more than was written has come back, so an endless file cannot fill the memory;
    // hence "or more" in the message. A failed read ends the loop too and shows as a difference,
    // unless all the bytes had already come.
    while (back.size() <= bytes.size() &&
           ReadFile(reader.Get(), buffer, sizeof buffer, &read, nullptr) && read != 0) {
        back.append(buffer, read);
    }
    if (back != bytes) {
        return "reading it back gives " + std::to_string(back.size()) +
               (back.size() > bytes.size() ? " or more" : "") + " bytes other than the " +
               std::to_string(bytes.size()) + " written: the file does not keep what is written";
    }
    return std::string();
}

void MakeFolders(const std::string& dir) {
    // Makes each parent before its child: C:\a\b gives C:, which is skipped as a bare drive, then
    // C:\a, then C:\a\b. Failures are passed over, since a folder that exists fails as well.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '\\' || dir[i] == '/') {
            std::string prefix = dir.substr(0, i);
            if (!prefix.empty() && prefix.back() != ':')
                CreateDirectoryW(Widen(prefix).c_str(), nullptr);
        }
    }
}

std::string WhyFolderCannotBeFilled(const std::string& dir) {
    MakeFolders(dir);
    DWORD attributes = GetFileAttributesW(Widen(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "it cannot be made: " + SystemMessage(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "it is a file, not a folder";
    wchar_t probe[MAX_PATH + 16] = {};
    // With 0 as the number the system picks a free name and creates the file, so success proves
    // that the folder takes one; the probe must then be deleted.
    if (GetTempFileNameW(Widen(dir).c_str(), L"tst", 0, probe) == 0)
        return SystemMessage(GetLastError());
    DeleteFileW(probe);
    return std::string();
}
