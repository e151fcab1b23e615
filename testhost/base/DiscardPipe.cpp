#include "testhost/base/DiscardPipe.h"

#include "testhost/base/PipePoll.h"

namespace {

// Room for a burst of writes between two turns of the thread.
const DWORD kPipeBufferBytes = 1024 * 1024;

}  // namespace

bool DiscardPipe::Start() {
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, nullptr, kPipeBufferBytes)) return false;
    reader.Reset(hRead);
    writer.Reset(hWrite);
    return thread.Start([this](HANDLE stopped) {
        PollPipeUntilStopped(stopped, [this]() {
            char chunk[64 * 1024];
            size_t total = 0;
            DWORD available = 0;
            DWORD got = 0;
            while (PeekNamedPipe(reader.Get(), nullptr, 0, nullptr, &available, nullptr) &&
                   available != 0 && ReadFile(reader.Get(), chunk, sizeof chunk, &got, nullptr) &&
                   got != 0)
                total += got;
            return total;
        });
    });
}
