/*
 * Picks out what a log gained during a run: MarkLog notes its size beforehand, and
 * ReadAppendedLines later seeks there and splits the rest.
 */
#include "testhost/app/LogFile.h"

#include <windows.h>

#include <cstdio>

const char* const kDialogTestLogPath = "c:\\log.txt";

LogMark MarkLog(const std::string& path) {
    LogMark mark;
    mark.path = path;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
        mark.size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    return mark;
}

std::vector<std::string> ReadAppendedLines(const LogMark& mark) {
    std::vector<std::string> lines;
    FILE* pFile = std::fopen(mark.path.c_str(), "rb");
    if (pFile == nullptr) return lines;
    std::string text;
    if (_fseeki64(pFile, mark.size, SEEK_SET) == 0) {
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) text.append(buffer, count);
    }
    std::fclose(pFile);

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        // "a\r\nb" gives "a" and "b"; after a final "\n" start equals the text's size, so no empty
        // line is added.
        start = end + 1;
    }
    return lines;
}
