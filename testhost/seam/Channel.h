#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/seam/PipeTransport.h"
#include "testhost/seam/Spin.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

// What a side does with the frames the other side sends (Wire.h). ServeRequest and
// ServePost run on the owner thread, in the order the frames came; false means the body was
// malformed, which ends the channel. HandleSignal runs at once, on whichever thread takes the
// frame from the ring: the owner thread while it waits, the reader thread otherwise.
class ChannelHandler {
public:
    virtual bool ServeRequest(Operation operation, WireReader& body, WireWriter& reply) = 0;
    virtual bool ServePost(Operation operation, WireReader& body) = 0;
    virtual void HandleSignal(Operation operation, WireReader& body) = 0;

protected:
    ~ChannelHandler() = default;
};

// Something a waiting side watches besides the pipe: the peer process, a thread that must
// keep answering, a probe of its own window. Each turn of a wait lasts at most kTurnMs.
// The peer's process handle is signalled as soon as it ends, possibly before the reader has
// taken its last frames (the reply to Quit, say): a watch of it should leave the fault to the
// pipe, which breaks only once everything written was read, or give the reader a moment.
class WaitWatch {
public:
    // A handle the wait also waits on, or null for none.
    virtual HANDLE Handle() = 0;
    // Handle() was signalled. A non-empty answer is the fault that ends the channel.
    virtual std::string OnSignalled() = 0;
    // Once per turn of every wait, and once in a wait that the channel's end cut short
    // before its first turn.
    virtual std::string OnTurn() = 0;

protected:
    ~WaitWatch() = default;
};

// One side of the connection: the owner thread (the one that calls Start) sends and waits.
// While the owner waits for a reply it looks at the ring first; in the first turn after it
// sent, it spins on the ring's count for a while (Spin.h); then it blocks on its own event of
// the ring and its window messages at once. It takes the frames itself, dispatches its
// messages and serves what comes the other way. When it is not in that wait (idle, serving, or in a
// modal loop of someone else's), the peer wakes the channel's reader thread instead, which takes
// the frames and posts a message to the channel's message-only window, so that whatever loop runs
// serves them. The reader thread also notices the peer's end at the pipe.
//
// The peer cannot grow this side's memory without bound: a reply that answers no request
// outstanding ends the channel at once, a body is at most kMaxMessageBytes, and while
// the requests and posts not yet served hold more than kMostInboxBytes nobody takes frames
// from the ring, so that the peer's writes wait for this side.
class Channel {
public:
    static constexpr DWORD kTurnMs = 20;
    static constexpr size_t kMostInboxBytes = 32u * 1024u * 1024u;

    // peerName names the other side in faults: "the plug-in process", "the browser".
    Channel(PipeTransport& transport, const std::string& peerName);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    bool Start(ChannelHandler& handler, std::string& error);
    // Ends the reader thread; the transport stays open for its owner to close.
    void Stop();

    // Sends a request and waits for its reply body. False when the channel is broken or
    // breaks meanwhile (Fault() says how and during which operation).
    bool Call(Operation operation, const WireWriter& body, std::string& reply);
    bool Post(Operation operation, const WireWriter& body);
    // Safe from any thread; skips the before-send hook.
    bool Signal(Operation operation, const WireWriter& body);
    // Runs the owner's side (messages, frames) until done() holds; false when it broke first.
    bool WaitUntil(const std::function<bool()>& done);

    void AddWatch(WaitWatch* pWatch);
    // Runs before each Request, Reply and Post leaves (not before a Signal), on the owner
    // thread; the plug-in process sends its pending standard output from here.
    void SetBeforeSend(std::function<void()> hook);

    // Runs before each Reply leaves, in place of the before-send hook, on the owner thread: what
    // it gives (the plug-in's standard output written while it served the request) goes with
    // the reply. The other side serves it as the body of an Output post, just before the reply.
    void SetReplyOutput(std::function<std::string()> take);

    // Runs after each frame this side sent, on the owner thread.
    void SetAfterSend(std::function<void()> hook);
    // How many requests of the other side this side is serving now (nested ones count each).
    int ServingDepth() const { return servingDepth; }

    // Runs once when the channel breaks, on the thread that noticed (the reader's, often).
    void SetOnBroken(std::function<void()> hook);

    bool Broken() const;
    std::string Fault() const;
    // Ends the channel with a reason; the first reason stays. " during OPERATION" is added
    // for the innermost call outstanding.
    void Break(const std::string& reason);

private:
    // looksNext: the owner thread looks at the ring right after this message, before it
    // blocks or serves anything (it waits for the answer): the peer's answer needs no event.
    bool Send(FrameKind kind, uint32_t sequence, Operation operation, const std::string& body,
              bool looksNext = false);
    struct Piece {
        const char* pBytes;
        size_t count;
    };
    // One frame whose body is the pieces in order; under sendLock.
    bool AppendFrame(FrameKind kind, uint32_t sequence, Operation operation, const Piece* pPieces,
                     size_t pieces);
    bool Wait(uint32_t awaited, std::string* pReply, const std::function<bool()>* pDone);
    // One turn of the owner's wait: blocks on the ring, the messages and the watches.
    void WaitTurn();
    // Each watch's OnTurn, once.
    void TurnWatches();
    // inWait: called from this side's own wait, which looks at the ring again afterwards.
    bool ServeInbox(uint32_t awaited, std::string* pReply, bool inWait);
    void Serve(const Frame& frame, bool inWait);
    // The owner thread no longer looks at the ring (it serves, or its wait is over).
    void StopLooking();
    void PumpMessages();
    void Wake();
    static DWORD WINAPI ReaderMain(LPVOID pChannel);
    void WatchPeer();
    // On either thread: takes the whole frames the ring holds, up to the inbox's bound (or
    // beyond it once the peer has ended); true when a request, post or reply was queued.
    bool TakeFrames(bool beyondBound);
    // Joins Parts to the frame they begin; false once the channel broke.
    bool Assemble(Frame& frame, bool& complete);
    // False (and the channel broken) for a reply to no request.
    bool AnswersOutstanding(const Frame& frame);
    bool InboxFull() const;
    // A ReplyWithOutput's output: its bytes at the body's start, 0 when they are malformed.
    static size_t OutputBytes(const std::string& body);
    static bool CarriesOutput(const Frame& frame);
    // The reply's own body, after the output it carries was served.
    bool TakeReply(Frame& frame, std::string& reply);
    // Whether the ring holds bytes not yet taken.
    bool HasIncoming();
    static LRESULT CALLBACK WakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    PipeTransport& transport;
    std::string peerName;
    ChannelHandler* pHandler = nullptr;
    OwnedHandle reader;
    OwnedHandle stop;
    OwnedHandle arrived;  // auto-reset: the reader thread queued a frame or the channel broke
    OwnedUserDataWindow wake;
    std::atomic<bool> wakePosted{false};

    struct Outstanding {
        uint32_t sequence;
        Operation operation;
    };

    // inbox, fault, outstanding; inboxBytes and broken change under it, and are read
    // without it (every frame taken and every message sent asks them).
    mutable std::mutex lock;
    std::deque<Frame> inbox;
    std::atomic<size_t> inboxBytes{0};  // of the requests and posts in the inbox
    OwnedHandle roomMade;  // auto-reset: the owner took a request or post off a full inbox
    std::atomic<bool> readerStalled{false};  // a full inbox stopped the taking of frames
    std::atomic<bool> broken{false};
    std::string fault;
    std::vector<Outstanding> outstanding;

    std::mutex takeLock;  // one thread at a time takes frames: the ring, parts, partsHeader,
                          // frameBytes
    std::string parts;
    Frame partsHeader;       // the first Part of the message being joined
    std::string frameBytes;  // the frame being taken, kept for its room

    std::mutex sendLock;
    std::string sendBytes;  // under sendLock: a small frame, joined before it goes
    uint32_t nextSequence = 0;
    std::vector<WaitWatch*> watches;
    std::function<void()> beforeSend;
    std::function<void()> afterSend;
    std::function<std::string()> replyOutput;
    std::string takenOutput;  // the owner thread's: the output of the reply it takes
    std::function<void()> onBroken;
    int servingDepth = 0;
    bool inBeforeSend = false;
    bool quitSeen = false;
    WPARAM quitCode = 0;
    DWORD lastPumpTick = 0;
    // The owner thread's: this side sent since its last spin, and how long it may spin.
    bool spinDue = false;
    Spinner spinner;
};

}  // namespace seam
