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
            return ReadWhatThePipeHolds(reader.Get(), [](const char*, size_t) {});
        });
    });
}
