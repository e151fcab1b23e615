#include "tests/dialogtest/LogFile.h"

#include <windows.h>

#include <cstdio>

const char kLogPath[] = "c:\\log.txt";

std::string ReadLog() {
    std::string bytes;
    if (FILE* pFile = fopen(kLogPath, "rb")) {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, pFile)) > 0) bytes.append(buffer, count);
        fclose(pFile);
    }
    return bytes;
}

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
    if (FILE* pFile = fopen(kLogPath, "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), pFile);
        fclose(pFile);
    }
}

void RemoveLog() {
    DWORD attributes = GetFileAttributesA(kLogPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryA(kLogPath);
    } else {
        DeleteFileA(kLogPath);
    }
}

SavedLog::SavedLog() : existed(GetFileAttributesA(kLogPath) != INVALID_FILE_ATTRIBUTES) {
    content = ReadLog();
    RemoveLog();
}

SavedLog::~SavedLog() {
    RemoveLog();
    if (existed) WriteLog(content);
}
