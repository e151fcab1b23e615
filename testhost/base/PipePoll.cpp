#include "testhost/base/PipePoll.h"

void PollPipeUntilStopped(HANDLE stopped, const std::function<size_t()>& drain) {
    DWORD restMs = kPipeShortestRestMs;
    for (;;) {
        if (drain() != 0) {
            restMs = kPipeShortestRestMs;
            continue;
        }
        if (WaitForSingleObject(stopped, restMs) != WAIT_TIMEOUT) return;
        restMs = restMs * 2 < kPipeLongestRestMs ? restMs * 2 : kPipeLongestRestMs;
    }
}

size_t ReadWhatThePipeHolds(HANDLE reader, const std::function<void(const char*, size_t)>& took) {
    size_t total = 0;
    char chunk[64 * 1024];
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(reader, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return total;
        DWORD got = 0;
        DWORD want = available < sizeof chunk ? available : static_cast<DWORD>(sizeof chunk);
        if (!ReadFile(reader, chunk, want, &got, nullptr) || got == 0) return total;
        took(chunk, got);
        total += got;
    }
}
