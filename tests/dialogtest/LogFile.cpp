/*
 * Handles the log as whole-file byte strings, opened in binary mode for writing so that CR LF
 * pairs are kept as given. SavedLog is built from the free functions.
 */
#include "tests/dialogtest/LogFile.h"

#include <windows.h>

#include <cstdio>

#include "testhost/base/FileText.h"

std::string ReadLog() {
    return ReadFileFrom(kEventLogPath, 0);
}

// With before "273\r\n" and after "273\r\n9999\r\n12" the result is "9999" and "12<no line end>".
// If after does not begin with before, a single marker line is returned.
std::vector<std::string> AppendedLines(const std::string& before, const std::string& after) {
    std::vector<std::string> lines;
    if (after.compare(0, before.size(), before) != 0) {
        lines.push_back("<log rewritten>");
        return lines;
    }
    std::string added = after.substr(before.size());
    size_t start = 0;
    while (start < added.size()) {
        size_t end = added.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(added.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(added.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void WriteLog(const std::string& bytes) {
    if (FILE* pFile = fopen(kEventLogPath, "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), pFile);
        fclose(pFile);
    }
}

void RemoveLog() {
    DWORD attributes = GetFileAttributesA(kEventLogPath);
    // Must come first: the failure value has all bits set and would pass for a directory.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryA(kEventLogPath);
    } else {
        DeleteFileA(kEventLogPath);
    }
}

SavedLog::SavedLog() : existed(GetFileAttributesA(kEventLogPath) != INVALID_FILE_ATTRIBUTES) {
    content = ReadLog();
    RemoveLog();
}

SavedLog::~SavedLog() {
    // Clears whatever the test left, even a directory, which would block the rewrite.
    RemoveLog();
    if (existed) WriteLog(content);
}
