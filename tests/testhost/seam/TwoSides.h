#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/seam/Channel.h"
#include "testhost/seam/PipeTransport.h"

namespace seam {

// A handler made of functions, so each test says only what its side does.
struct FunctionHandler : ChannelHandler {
    std::function<bool(Operation, WireReader&, WireWriter&)> request;
    std::function<bool(Operation, WireReader&)> post;
    std::function<void(Operation, WireReader&)> signal;

    bool ServeRequest(Operation operation, WireReader& body, WireWriter& reply) override {
        return request && request(operation, body, reply);
    }
    bool ServePost(Operation operation, WireReader& body) override {
        return post && post(operation, body);
    }
    void HandleSignal(Operation operation, WireReader& body) override {
        if (signal) signal(operation, body);
    }
};

// The two ends of one connection inside a test program: the near side on the test's thread
// (it listens, as the browser does), the far side on a thread of its own (it connects, as the
// plug-in process does). setUpFar runs on the far thread before it serves, so that what it
// builds (a bridge, objects) belongs to that thread; tearDownFar runs there at the end.
class TwoSides {
public:
    TwoSides();
    ~TwoSides();

    // Starts both; false when either side could not.
    bool Start(FunctionHandler& nearHandler, FunctionHandler& farHandler,
               std::function<void(Channel&)> setUpFar = nullptr,
               std::function<void()> tearDownFar = nullptr);
    // Lets the far side's loop end and waits for its thread; its pipes close.
    void StopFar();
    // From the far side's own thread (inside a handler): closes its pipes at once, as a
    // process that goes away would.
    void BreakFromFar();

    Channel& Near() { return nearChannel; }
    Channel& Far() { return farChannel; }
    DWORD FarThreadId() const { return farThreadId; }

private:
    static DWORD WINAPI FarMain(LPVOID pSides);

    PipeTransport nearTransport;
    PipeTransport farTransport;
    Channel nearChannel;
    Channel farChannel;
    std::string name;
    FunctionHandler* pFarHandler = nullptr;
    std::function<void(Channel&)> setUp;
    std::function<void()> tearDown;
    OwnedHandle farThread;
    OwnedHandle farReady;
    DWORD farThreadId = 0;
    std::atomic<bool> farStarted{false};
    std::atomic<bool> stopFar{false};
};

// The near side of TwoSides with a far side of bare frames on the test's own thread: a peer
// that breaks the format's rules on purpose. Its writes go through a thread of their own, so
// that a peer whose writes wait for the near side does not hold the test.
class RawFarSide {
public:
    RawFarSide();
    ~RawFarSide();

    bool Start(FunctionHandler& nearHandler);
    // Queues frames for the writer thread; it stops at the first write that fails.
    void Write(const Frame& frame, int times = 1);
    // Waits until everything queued was written or a write failed.
    void AwaitWritten(DWORD timeoutMs);
    // How many frames were written so far.
    int Written() const { return written; }
    // When the last of them went into the pipe (GetTickCount), 0 before the first.
    DWORD LastWrittenTick() const { return lastWrittenTick; }
    // The far side's next whole frame from the near side, body and all.
    bool ReadFrame(Frame& frame);
    // Says in the ring the near side writes that the far side spins on its count, as a peer
    // may whether it does or not: the near side then sets no event for what it writes.
    void SaySpinning();

    Channel& Near() { return nearChannel; }

private:
    static DWORD WINAPI WriterMain(LPVOID pSide);

    PipeTransport nearTransport;
    PipeTransport farTransport;
    Channel nearChannel;
    OwnedHandle writer;
    OwnedHandle queuedEvent;
    OwnedHandle stopEvent;
    std::mutex queueLock;
    std::vector<std::pair<std::string, int>> queue;  // encoded frame, times
    std::atomic<int> written{0};
    std::atomic<DWORD> lastWrittenTick{0};
    std::atomic<bool> idle{true};
};

// A side's post handler that takes Output alone, each body whole, and adds its text to posted.
std::function<bool(Operation, WireReader&)> OutputInto(std::string& posted);

// A far side's set-up for TwoSides::Start: each reply carries what printed holds when it goes,
// as the plug-in's output written while it served, and printed is emptied.
std::function<void(Channel&)> ReplyOutputOf(std::string& printed);

}  // namespace seam
