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
