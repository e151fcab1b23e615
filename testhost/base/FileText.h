#pragma once
#include <string>
#include <vector>

// What the host and the tests read of files: their sizes, their bytes from a point on, and
// text as lines.

// In bytes; -1 when the file cannot be reached (it does not exist, for instance).
long long FileSize(const std::string& path);

// The file's bytes from offset to its end; empty when it cannot be opened or the offset
// cannot be reached.
std::string ReadFileFrom(const std::string& path, long long offset);

// The text's lines without their "\n"; a last line without one counts too.
std::vector<std::string> SplitLines(const std::string& text);

// A new empty file in the temporary folder, its name starting with prefix (up to three
// characters); empty when none could be made.
std::string NewTempFile(const char* prefix);
