#include "testhost/watch/LogFile.h"

#include "testhost/base/FileText.h"

LogMark MarkLog(const std::string& path) {
    LogMark mark;
    mark.path = path;
    long long size = FileSize(path);
    if (size >= 0) mark.size = size;
    return mark;
}

std::vector<std::string> ReadAppendedLines(const LogMark& mark) {
    std::vector<std::string> lines = SplitLines(ReadFileFrom(mark.path, mark.size));
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
}
