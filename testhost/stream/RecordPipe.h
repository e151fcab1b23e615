#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"
#include "testhost/stream/StreamFormat.h"

namespace stream {

// Where the system keeps named pipes: the record pipe's path is this and its name.
constexpr char kPipePrefix[] = "\\\\.\\pipe\\";

// The judge's end of the record stream: a named pipe under a name nobody can guess, made as
// its first and only instance, refusing remote clients; the browser process the judge
// started must be the one at the other end. Events come in; answers to the events that
// await one go out.
class RecordPipeServer {
public:
    RecordPipeServer() = default;
    RecordPipeServer(const RecordPipeServer&) = delete;
    RecordPipeServer& operator=(const RecordPipeServer&) = delete;

    bool Create(std::string& error);
    // What the browser process is given to connect with: "JUDGE-PID:NAME".
    std::string Address() const;
    // Waits up to timeoutMs for the process peerId (hPeer) to connect; fails at once when
    // hPeer ends first, and when another process connected.
    bool AwaitClient(HANDLE hPeer, DWORD peerId, DWORD timeoutMs, std::string& error);
    // Blocks until some bytes came (appended to bytes); false once the other end is closed.
    bool Read(std::string& bytes);
    // Ends a Read under way on another thread, and every later one.
    void Cancel();
    // Asks the browser process to end its run as Ctrl-C would: a signal to the judge alone
    // (from a parent process, or timeout) never reaches it.
    void Interrupt();
    // The answer to an event that awaits one (EncodeAnswer's bytes); false when it could not
    // be written whole.
    bool Answer(const std::string& answer);

private:
    OwnedFile pipe;
    OwnedHandle readDone;
    OwnedHandle writeDone;
    OwnedHandle cancelled;
    OwnedHandle interrupt;
    std::string name;
};

// The browser process's end, for the whole process: the run's stages tell the judge through
// these functions. Until Connect succeeds they send nothing.
bool ConnectRecordStream(const std::string& address, std::string& error);
bool RecordStreamConnected();
// Calls onInterrupt, on a thread of its own, once the judge asks for an interrupt.
void OnJudgesInterrupt(void (*onInterrupt)());
// One whole event; false when the judge's end is gone. An event that awaits an answer
// (AwaitsAnswer) returns once the judge answered, with the answer's bytes in pAnswer when
// given.
bool SendEvent(EventKind kind, const std::string& body, std::string* pAnswer = nullptr);
// "TICK TEXT" with this moment's tick.
void SendProgress(const std::string& text);
// A beat from a buffer made at Connect: no heap, and never waiting for another writer, so
// that a thread of the plug-in's that holds the heap's lock, or is writing an event, cannot
// hold the watch that beats.
void SendBeat();
// A fault raised in this process, from the thread that raised it: no heap; where is
// "npX.dll+0x1234" or an address.
void SendFault(DWORD code, const char* where);

}  // namespace stream
