#pragma once
#include <cstddef>
#include <string>

// What the C runtime (msvcrt.dll, which the plug-in shares with this process) holds in
// standard output's buffer: the plug-in's printf lines of a call, before any flush. Taking
// them from there to go with the reply costs no system call, where a flush costs one. The
// bytes are the ones a flush would write: taken only while the descriptor is in binary mode,
// as this program sets it (text mode would write each "\n" as CR LF). Bytes that reached the
// descriptor otherwise (a flush of the plug-in's own, a full buffer, another runtime,
// WriteFile) went out before those still in the buffer.
//
// Takes at most mostBytes; when the buffer holds more, or the descriptor is in text mode, it
// is flushed instead, behind what went out before, and nothing is taken. Empty when there is
// nothing, or no buffer.
std::string TakeBufferedStdout(size_t mostBytes);
