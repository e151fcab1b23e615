#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>

// The turns of a thread that keeps a pipe empty, for a thread's body (StoppableThread.h):
// drain takes what the pipe holds and says how many bytes it took. After bytes it is called
// again at once; after none, it rests kPipeShortestRestMs, then twice as long each time the
// pipe stays empty, up to kPipeLongestRestMs, so that an idle run costs the system next to
// nothing. Neither the order of what is read nor a caller's own look depends on these turns:
// they only keep a writer that never pauses from waiting long on a full pipe.
constexpr DWORD kPipeShortestRestMs = 10;
constexpr DWORD kPipeLongestRestMs = 250;
void PollPipeUntilStopped(HANDLE stopped, const std::function<size_t()>& drain);

// Reads what the pipe holds at this moment and hands it to took, chunk by chunk, without ever
// blocking: each read asks for no more than the pipe holds. Returns how many bytes it read.
size_t ReadWhatThePipeHolds(HANDLE reader, const std::function<void(const char*, size_t)>& took);
