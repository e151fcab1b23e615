#pragma once
#include <string>
#include <vector>

#include "dialogtest/EventLog.h"  // kEventLogPath

// c:\log.txt as the tests see it: the dialog test's event log in the Wine prefix.

// The file's bytes; empty when it does not exist.
std::string ReadLog();

// Lines (without CR LF) that were appended to the log between the two readings.
std::vector<std::string> AppendedLines(const std::string& before, const std::string& after);

// Moves an existing log out of the way for the lifetime of the object and puts it back
// afterwards, so tests start without a log and leave the user's log as it was.
class SavedLog {
public:
    SavedLog();
    ~SavedLog();
    SavedLog(const SavedLog&) = delete;
    SavedLog& operator=(const SavedLog&) = delete;

private:
    bool existed;
    std::string content;
};

// Replaces the log's content with exactly these bytes.
void WriteLog(const std::string& bytes);

// Removes the log file or, if a test put a directory in its place, that directory.
void RemoveLog();
