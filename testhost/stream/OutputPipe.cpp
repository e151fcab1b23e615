/*
 * Collects what is written into a named pipe in a bounded string. Create makes both ends in this
 * process, Start has a thread empty the pipe in turns, and Drain does the same on demand from the
 * caller's thread. Both go through DrainLocked under one lock, which also guards the text.
 */
#include "testhost/stream/OutputPipe.h"

#include "testhost/base/PipePoll.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"
#include "testhost/record/TraceLimit.h"
#include "testhost/seam/PipeTransport.h"
#include "testhost/stream/RecordPipe.h"
#include "testhost/stream/StreamFormat.h"

namespace stream {

namespace {

// Room for a plug-in's burst of lines between two turns of the reading thread.
const DWORD kPipeBufferBytes = 1024 * 1024;

}  // namespace

bool OutputPipe::Create(std::string& error) {
    std::string name = seam::PipeTransport::UniqueName();
    if (name.empty()) {
        error = "the system gave no random bytes for the standard output pipe's name";
        return false;
    }
    std::wstring path = Widen(kPipePrefix + name + "-stdout");
    reader.Reset(CreateNamedPipeW(
        path.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kPipeBufferBytes, kPipeBufferBytes, 0, nullptr));
    if (!reader) {
        error = "cannot make the standard output pipe: " + SystemMessage(GetLastError());
        return false;
    }
    writer.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // The pipe has a single instance, so this open takes its only client place; the id confirms
    // that the client is this process.
    ULONG client = 0;
    if (!writer || !GetNamedPipeClientProcessId(reader.Get(), &client) ||
        client != GetCurrentProcessId()) {
        error = "the standard output pipe's writing end is not the judge's own";
        return false;
    }
    return true;
}

bool OutputPipe::Start() {
    return thread.Start([this](HANDLE stopped) {
        PollPipeUntilStopped(stopped, [this]() {
            std::lock_guard<std::mutex> guard(lock);
            return DrainLocked();
        });
    });
}

void OutputPipe::Stop() {
    thread.Stop();
    // Takes what arrived after the thread's last turn.
    Drain();
}

size_t OutputPipe::DrainLocked() {
    // The destructor comes here even when Create was never called.
    if (!reader) return 0;
    return ReadWhatThePipeHolds(reader.Get(),
                                [this](const char* pBytes, size_t count) { Keep(pBytes, count); });
}

void OutputPipe::Keep(const char* pBytes, size_t count) {
    // At the limit the room is 0: bytes are still read and then dropped, so the writer is not held
    // up by a full pipe.
    size_t room = text.size() < kTraceLimit ? kTraceLimit - text.size() : 0;
    text.append(pBytes, count < room ? count : room);
}

void OutputPipe::Drain(const std::string& after) {
    // One hold of the lock covers both steps, so the thread cannot put later output between the
    // drained bytes and the added text.
    std::lock_guard<std::mutex> guard(lock);
    DrainLocked();
    Keep(after.data(), after.size());
}

std::string OutputPipe::Text() {
    std::lock_guard<std::mutex> guard(lock);
    return text;
}

}  // namespace stream
