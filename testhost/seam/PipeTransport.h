#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

namespace seam {

// The two named pipes of Wire.h, from one side. The browser listens and waits for the plug-in
// process to connect; the plug-in process connects. All I/O is overlapped, so a read can be
// abandoned when the side stops and a connection wait can watch the peer process as well.
//
// Nobody else can take either end: the name is 128 random bits from the system's generator,
// the browser makes each pipe as its first and only instance and refuses remote clients, and
// each side checks that the process at the other end of both pipes is the one it expects
// (the process the browser started; the browser whose id the plug-in process was given).
// The start of the fault when a process other than the expected one holds an end.
constexpr char kPipeTakenFault[] = "another process took the plug-in process's pipe";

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
    // pipes. Gives up after timeoutMs, or at once when hPeer (the plug-in process, may be
    // null) ends first; fails with kPipeTakenFault when another process opened one.
    bool AwaitPeer(HANDLE hPeer, DWORD peerId, DWORD timeoutMs, std::string& error);
    // Plug-in process side: opens both pipes, waiting up to timeoutMs for them to exist, and
    // checks that the process that made them is the browser's, serverId.
    bool Connect(const std::string& name, DWORD serverId, DWORD timeoutMs, std::string& error);

    // One whole frame, length word included, as EncodeFrame makes it. False when the pipe
    // is broken.
    bool Write(const std::string& frame);
    // The next frame without its length word. False when the pipe broke or hStop was set
    // (reason empty), or a length was out of range (reason says so).
    bool Read(std::string& frame, HANDLE hStop, std::string& reason);

    void Close();

private:
    // Appends what the pipe has (at least a byte) to pending.
    bool ReadSome(HANDLE hStop);
    bool AwaitClient(HANDLE hPipe, HANDLE hPeer, DWORD timeoutMs, std::string& error);

    OwnedFile out;  // what this side writes to
    OwnedFile in;   // what this side reads from
    OwnedHandle writeDone;
    OwnedHandle readDone;
    std::string pending;  // bytes read and not yet handed out as frames
    std::string pipeName;
};

}  // namespace seam
