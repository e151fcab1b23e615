#pragma once
#include <string>
#include <vector>

#include "dialogtest/EventLog.h"  // kEventLogPath, c:\log.txt

// The dialog test's log, which keeps every run's lines: the host notes its size before the
// run and reads only what the run appended. It never writes to the file.
struct LogMark {
    std::string path;
    long long size = 0;  // 0 when the file did not exist
};

LogMark MarkLog(const std::string& path = kEventLogPath);

// The lines appended since the mark, without their line ends. A last line without a line end
// counts too.
std::vector<std::string> ReadAppendedLines(const LogMark& mark);
