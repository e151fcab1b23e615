#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The two named pipes of Wire.h, from one side. The browser listens and waits for the plug-in
// process to connect; the plug-in process connects. All I/O is overlapped, so a read can be
// abandoned when the side stops and a connection wait can watch the peer process as well.
class PipeTransport {
public:
    PipeTransport() = default;
    ~PipeTransport();
    PipeTransport(const PipeTransport&) = delete;
    PipeTransport& operator=(const PipeTransport&) = delete;

    // A name of this process that no other pipe uses, for Listen.
    static std::string UniqueName();

    // Browser side: creates NAME-down and NAME-up.
    bool Listen(const std::string& name, std::string& error);
    // Browser side: waits until the plug-in process has opened both pipes. Gives up after
    // timeoutMs, or at once when hPeer (the plug-in process, may be null) ends first.
    bool AwaitPeer(HANDLE hPeer, DWORD timeoutMs, std::string& error);
    // Plug-in process side: opens both pipes, waiting up to timeoutMs for them to exist.
    bool Connect(const std::string& name, DWORD timeoutMs, std::string& error);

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

    OwnedFile out;  // what this side writes to
    OwnedFile in;   // what this side reads from
    OwnedHandle writeDone;
    OwnedHandle readDone;
    std::string pending;  // bytes read and not yet handed out as frames
};
