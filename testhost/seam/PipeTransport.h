#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "testhost/base/Owned.h"
#include "testhost/seam/Ring.h"

namespace seam {

// The connection of Wire.h, from one side: two named pipes that connect the sides and tell
// each when the other has gone, and a section of shared memory with a ring per direction
// that carries the frames. The browser listens and waits for the plug-in process to connect;
// the plug-in process connects. The pipe I/O is overlapped, so a wait can be abandoned when
// the side stops and a connection wait can watch the peer process as well.
//
// Nobody else can take either end: the name is 128 random bits from the system's generator,
// the browser makes each pipe as its first and only instance and refuses remote clients, and
// each side checks that the process at the other end of both pipes is the one it expects
// (the process the browser started; the browser whose id the plug-in process was given).
// The section and its events have no name: once the plug-in process is known to hold both
// pipes, the browser puts handles to them into that process and sends their values down the
// pipe, the only bytes a pipe ever carries. After that, a pipe's read ends only when the
// other side closes it, which is how each side notices the other's end.
//
// Each ring wakes its reader through one of two events: the owner's, while the reader's
// owner thread blocks in the channel's own wait (it says so in the ring), or the reader
// thread's otherwise. The writer decides; whoever wakes takes the frames. While the owner
// thread looks at the ring before it blocks (it says that too), the writer sets neither:
// that thread sees the frame at its next look.
// The start of the fault when a process other than the expected one holds an end.
constexpr char kPipeTakenFault[] = "another process took the plug-in process's pipe";

// The two pipes of a name: NAME-down carries the setup, browser to plug-in process; NAME-up
// only tells the browser when the plug-in process's end has gone.
enum class Pipe { Down, Up };
std::string PipePath(const std::string& name, Pipe pipe);

// The setup down the pipe: this word, then kSetupHandles handles, each a u64 valid in the
// plug-in process: the section, the down ring's events (owner's, reader's, room), the up
// ring's (the same).
constexpr uint32_t kSetupWord = 0x53524e47;
constexpr int kSetupHandles = 7;
constexpr DWORD kSetupBytes = 4 + 8 * kSetupHandles;
// The section: a ring region per direction, the down ring's first.
constexpr DWORD kSectionBytes = 2 * static_cast<DWORD>(kRingRegionBytes);

class PipeTransport {
public:
    PipeTransport() = default;
    ~PipeTransport();
    PipeTransport(const PipeTransport&) = delete;
    PipeTransport& operator=(const PipeTransport&) = delete;

    // A name that cannot be guessed, for Listen; empty when the system gave no random bytes.
    static std::string UniqueName();

    // Browser side: creates NAME-down and NAME-up.
    bool Listen(const std::string& name, std::string& error);
    // Browser side: waits until the plug-in process, whose id is peerId, has opened both
    // pipes, then gives it the section. Gives up after timeoutMs, or at once when hPeer (the
    // plug-in process, may be null) ends first; fails with kPipeTakenFault when another
    // process opened one.
    bool AwaitPeer(HANDLE hPeer, DWORD peerId, DWORD timeoutMs, std::string& error);
    // Plug-in process side: opens both pipes, waiting up to timeoutMs for them to exist, and
    // checks that the process that made them is the browser's, serverId. The section comes
    // later, at the first use (Share).
    bool Connect(const std::string& name, DWORD serverId, DWORD timeoutMs, std::string& error);
    // Plug-in process side: waits up to timeoutMs (or until hStop) for the section the
    // browser gives; at once when it is there. Every other call below shares first.
    bool Share(HANDLE hStop, DWORD timeoutMs, std::string& error);

    // One whole frame, length word included, as EncodeFrame makes it, and the reader told.
    // False when the connection is broken (Fault() says how when it is more than the end of
    // the other side).
    bool Write(const std::string& frame);
    // The same without telling the reader, who hears of it at the next Notify or Write; a
    // frame larger than the room in the ring tells the reader as often as it waits for room.
    bool Append(const std::string& frame);
    // Bytes of a frame, in as many calls as it has pieces (its lead, its body): the reader
    // joins what it finds.
    bool Append(const char* pBytes, size_t count);
    void Notify();
    // The next frame without its length word, waiting for it. False when the connection
    // broke or hStop was set (reason empty), or the bytes broke the format (reason says so).
    bool Read(std::string& frame, HANDLE hStop, std::string& reason);

    // Without waiting: the next frame when a whole one is there.
    enum class Take { Frame, None, Fault };
    Take TakeFrame(std::string& frame, std::string& reason);
    // Whether the ring holds bytes that TakeFrame has not taken yet.
    bool HasIncoming();
    // Set by the owner thread just before it blocks in the channel's own wait, and cleared
    // when it wakes: the writer then sets OwnerEvent instead of ReaderEvent.
    void SetOwnerWaiting(bool waiting);
    // Set by the owner thread while it looks at the ring (and spins) before it blocks, and
    // cleared before it blocks or turns to anything else: the writer then sets no event.
    void SetOwnerSpinning(bool spinning);
    HANDLE OwnerEvent() const { return inOwnerData.Get(); }
    HANDLE ReaderEvent() const { return inReaderData.Get(); }
    // Signalled once the other side has closed its pipe (or broke the pipe's silence).
    HANDLE EndedEvent() const { return ended.Get(); }
    // Empty when the other side's end was all; otherwise the fault that ended it.
    std::string Fault() const;

    // The region this side writes, as the other side reads it: for a test that plays a peer
    // who writes there what it should not. Null before the section is shared.
    unsigned char* OutgoingRegion() const {
        return writer ? writer->Words().Bytes() - kRingHeaderBytes : nullptr;
    }

    void Close();

private:
    bool CreatePipeEvents(std::string& error);
    bool ShareLocked(HANDLE hStop, DWORD timeoutMs, std::string& error);
    bool Offer(HANDLE hPeer, DWORD peerId, std::string& error);
    // The section and the six events of the two rings, unnamed.
    bool CreateShared(std::string& error);
    bool MapSection(bool browserSide, std::string& error);
    bool ReadExactly(char* pBytes, DWORD count, HANDLE hStop, DWORD timeoutMs);
    void WatchForEnd();
    bool WaitForRoom();
    void SetFault(const std::string& reason);
    bool AwaitClient(HANDLE hPipe, HANDLE hPeer, DWORD timeoutMs, std::string& error);

    OwnedFile out;  // the pipe this side's setup goes down (the browser's)
    OwnedFile in;   // the pipe this side watches for the other's end
    OwnedHandle pipeDone;
    OwnedHandle ended;  // manual-reset: the watching read on `in` completed
    mutable OVERLAPPED endWatch = {};
    char endWatchBytes[16] = {};
    bool watching = false;
    bool listening = false;  // the browser's side
    std::string pipeName;

    std::mutex shareLock;  // the section is set up once, by the first thread that needs it
    std::atomic<bool> shared{false};
    OwnedHandle section;
    OwnedView view;
    std::unique_ptr<RingWriter> writer;
    std::unique_ptr<RingReader> reader;
    OwnedHandle outOwnerData, outReaderData, outRoom;  // the other side's ring
    OwnedHandle inOwnerData, inReaderData, inRoom;     // this side's ring
    bool unnotified = false;
    FrameSplitter splitter;
    std::string taken;  // TakeFrame's bytes from the ring, kept for their room

    mutable std::mutex faultLock;
    std::string fault;
};

}  // namespace seam
