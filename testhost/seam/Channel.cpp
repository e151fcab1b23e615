#include "testhost/seam/Channel.h"

#include <algorithm>

#include "testhost/base/MessageWindow.h"

namespace seam {

namespace {

const char kWakeClass[] = "TessavokChannelWake";
const UINT kWakeMessage = WM_APP + 0x51;
// The browser gives the plug-in process the section as soon as it has checked both pipes.
const DWORD kShareTimeoutMs = 10000;
// What MsgWaitForMultipleObjectsEx takes besides the message queue.
const DWORD kMostWaitHandles = MAXIMUM_WAIT_OBJECTS - 1;

}  // namespace

Channel::Channel(PipeTransport& transportIn, const std::string& peerNameIn)
    : transport(transportIn), peerName(peerNameIn) {}

Channel::~Channel() {
    Stop();
}

// The order matters: Share and the reader thread both use the stop event, and the reader posts to
// the wake window, so the events come first, the window next and the thread last. The calling
// thread becomes the owner, because a window's messages arrive on the thread that made it.
bool Channel::Start(ChannelHandler& handler, std::string& error) {
    pHandler = &handler;
    stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    arrived.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    roomMade.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!stop || !arrived || !roomMade) {
        error = "cannot create the channel's events (error " + std::to_string(GetLastError()) + ")";
        Stop();
        return false;
    }
    if (!transport.Share(stop.Get(), kShareTimeoutMs, error)) {
        Stop();
        return false;
    }
    wake = CreateMessageWindow(kWakeClass, WakeProc, this);
    if (!wake) {
        error = "cannot create the channel's window (error " + std::to_string(GetLastError()) + ")";
        Stop();
        return false;
    }
    reader.Reset(CreateThread(nullptr, 0, ReaderMain, this, 0, nullptr));
    if (!reader) {
        error = "cannot start the channel's reader thread";
        Stop();
        return false;
    }
    return true;
}

// Joins the reader before closing the handles it waits on. It must not run on the reader thread,
// for instance from an on-broken hook called there, since that thread would wait for itself. A
// second call finds no reader and just resets what is left.
void Channel::Stop() {
    if (reader) {
        SetEvent(stop.Get());
        WaitForSingleObject(reader.Get(), INFINITE);
        reader.Reset();
    }
    wake.Reset();
    stop.Reset();
    arrived.Reset();
    roomMade.Reset();
}

void Channel::AddWatch(WaitWatch* pWatch) {
    watches.push_back(pWatch);
}

void Channel::SetBeforeSend(std::function<void()> hook) {
    beforeSend = std::move(hook);
}

void Channel::SetReplyOutput(std::function<std::string()> take) {
    replyOutput = std::move(take);
}

void Channel::SetAfterSend(std::function<void()> hook) {
    afterSend = std::move(hook);
}

void Channel::SetOnBroken(std::function<void()> hook) {
    onBroken = std::move(hook);
}

bool Channel::Broken() const {
    return broken;
}

std::string Channel::Fault() const {
    std::lock_guard<std::mutex> guard(lock);
    return fault;
}

// Either thread may get here; the check under lock lets the first reason win and the hook run
// once. lock is let go before the hook, so that the hook can ask Broken() or Fault(). TakeFrames
// comes here with takeLock held, so the hook must not start a WaitUntil, which takes that lock
// again.
void Channel::Break(const std::string& reason) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (broken) return;
        broken = true;
        fault = reason;
        if (!outstanding.empty())
            fault += std::string(" during ") + OperationName(outstanding.back().operation);
    }
    if (arrived) SetEvent(arrived.Get());
    Wake();
    if (onBroken) onBroken();
}

bool Channel::AppendFrame(FrameKind kind, uint32_t sequence, Operation operation,
                          const Piece* pPieces, size_t pieces) {
    size_t bodyBytes = 0;
    for (size_t i = 0; i < pieces; ++i) bodyBytes += pPieces[i].count;
    char lead[kFrameLeadBytes];
    EncodeFrameLead(kind, sequence, operation, bodyBytes, lead);
    if (sizeof lead + bodyBytes > kKeptBufferBytes) {
        // A large frame crosses the ring in turns whatever it is written from.
        bool written = transport.Append(lead, sizeof lead);
        for (size_t i = 0; written && i < pieces; ++i)
            written = transport.Append(pPieces[i].pBytes, pPieces[i].count);
        return written;
    }
    // A small one goes into the ring at once, so that a peer that looks never finds half of it
    // and waits for the rest; joined in a buffer kept for its room, not made per frame.
    sendBytes.assign(lead, sizeof lead);
    for (size_t i = 0; i < pieces; ++i) sendBytes.append(pPieces[i].pBytes, pPieces[i].count);
    return transport.Append(sendBytes);
}

bool Channel::Send(FrameKind kind, uint32_t sequence, Operation operation, const std::string& body,
                   bool looksNext) {
    std::string output;  // what a reply carries ahead of its own body
    if (kind != FrameKind::Signal && !inBeforeSend) {
        inBeforeSend = true;
        if (kind == FrameKind::Reply && replyOutput) {
            output = replyOutput();
            if (!output.empty()) kind = FrameKind::ReplyWithOutput;
        } else if (beforeSend) {
            beforeSend();
        }
        inBeforeSend = false;
    }
    // The body as it goes: a reply's output (as a string of Wire.h) before its own body. Each
    // frame is written into the ring from these pieces, never joined in a copy of its own.
    WireWriter outputLength;
    Piece pieces[3];
    size_t pieceCount = 0;
    if (kind == FrameKind::ReplyWithOutput) {
        outputLength.U32(static_cast<uint32_t>(output.size()));
        pieces[pieceCount++] = {outputLength.Data().data(), outputLength.Data().size()};
        pieces[pieceCount++] = {output.data(), output.size()};
    }
    pieces[pieceCount++] = {body.data(), body.size()};
    size_t total = 0;
    for (size_t i = 0; i < pieceCount; ++i) total += pieces[i].count;
    if (Broken()) return false;
    if (total > kMaxMessageBytes) {
        Break(std::string("a message of ") + std::to_string(total) + " bytes (" +
              OperationName(operation) + ") is more than the format allows");
        return false;
    }
    const size_t partBytes = kMaxFrameBytes - kHeaderBytes;
    bool written = true;
    {
        // One message at a time, so that no frame of another thread comes between its parts.
        std::lock_guard<std::mutex> guard(sendLock);
        // Said before the peer can see the message, so that its answer needs no event.
        if (looksNext) transport.SetOwnerSpinning(true);
        // Parts of partBytes each, cut across the pieces, then the frame itself with the rest.
        size_t piece = 0;
        size_t within = 0;
        for (size_t left = total; written;) {
            const bool last = left <= partBytes;
            size_t frameBytes = last ? left : partBytes;
            Piece slices[3];
            size_t sliceCount = 0;
            for (size_t wanted = frameBytes; wanted != 0;) {
                size_t n = std::min(wanted, pieces[piece].count - within);
                if (n != 0) slices[sliceCount++] = {pieces[piece].pBytes + within, n};
                within += n;
                wanted -= n;
                if (within == pieces[piece].count) {
                    ++piece;
                    within = 0;
                }
            }
            written =
                AppendFrame(last ? kind : FrameKind::Part, sequence, operation, slices, sliceCount);
            left -= frameBytes;
            if (last) break;
        }
        // What the before-send hook sends (the plug-in's output) wakes the peer together with
        // the message it goes ahead of.
        if (written && (kind == FrameKind::Signal || !inBeforeSend)) transport.Notify();
    }
    // An answer, or the next request, is due soon: the next wait spins first.
    if (written && kind != FrameKind::Signal) spinDue = true;
    if (!written) {
        std::string reason = transport.Fault();
        Break(reason.empty() ? "the pipe to " + peerName + " broke" : reason + " from " + peerName);
        return false;
    }
    if (kind != FrameKind::Signal && afterSend) afterSend();
    return true;
}

bool Channel::Call(Operation operation, const WireWriter& body, std::string& reply) {
    uint32_t sequence = ++nextSequence;
    {
        std::lock_guard<std::mutex> guard(lock);
        outstanding.push_back({sequence, operation});
    }
    bool answered = Send(FrameKind::Request, sequence, operation, body.Data(), true) &&
                    Wait(sequence, &reply, nullptr);
    if (!answered) StopLooking();
    {
        std::lock_guard<std::mutex> guard(lock);
        outstanding.pop_back();
    }
    return answered;
}

bool Channel::Post(Operation operation, const WireWriter& body) {
    return Send(FrameKind::Post, 0, operation, body.Data());
}

bool Channel::Signal(Operation operation, const WireWriter& body) {
    return Send(FrameKind::Signal, 0, operation, body.Data());
}

bool Channel::WaitUntil(const std::function<bool()>& done) {
    return Wait(0, nullptr, &done);
}

bool Channel::Wait(uint32_t awaited, std::string* pReply, const std::function<bool()>* pDone) {
    bool result = false;
    bool turned = false;
    for (;;) {
        TakeFrames(false);
        if (ServeInbox(awaited, pReply, true) || (pDone != nullptr && (*pDone)())) {
            result = true;
            break;
        }
        if (Broken()) break;
        WaitTurn();
        turned = true;
    }
    // The channel's end may come before the first turn (the peer went while this thread was
    // still sending, as on a loaded machine): the watches still see the wait once, so that
    // they know what was waited for when it ended.
    if (!result && !turned) TurnWatches();
    StopLooking();
    if (quitSeen) {
        quitSeen = false;
        PostQuitMessage(static_cast<int>(quitCode));
    }
    // Frames that came behind the reply are the caller's to see after it has read the reply
    // (a release of an object the reply names, say): whatever loop runs next serves them.
    if (result && awaited != 0) {
        std::lock_guard<std::mutex> guard(lock);
        if (!inbox.empty()) Wake();
    }
    return result;
}

void Channel::WaitTurn() {
    // On the stack: a turn is taken once per call across, and needs no memory of its own.
    HANDLE handles[kMostWaitHandles] = {transport.OwnerEvent(), arrived.Get()};
    WaitWatch* handleWatches[kMostWaitHandles] = {};
    DWORD count = 2;
    for (WaitWatch* pWatch : watches) {
        HANDLE handle = pWatch->Handle();
        if (handle == nullptr || count == kMostWaitHandles) continue;
        handleWatches[count - 2] = pWatch;
        handles[count++] = handle;
    }
    // Each word is said before the look that follows it: a frame written after a look
    // finds that this side looks again (no event needed) or blocks (the owner's event).
    transport.SetOwnerSpinning(true);
    bool incoming = HasIncoming();
    // Spins only in the first turn after this side sent, when an answer is due; a later
    // turn of the same wait found the other side in a long call, or idle.
    if (!incoming && spinDue && !InboxFull()) {
        incoming = spinner.Spin([this]() { return HasIncoming(); });
    }
    spinDue = false;
    DWORD waited = WAIT_OBJECT_0;
    if (!incoming || InboxFull()) {
        transport.SetOwnerWaiting(true);
        transport.SetOwnerSpinning(false);
        if (!HasIncoming() || InboxFull())
            waited = MsgWaitForMultipleObjectsEx(count, handles, kTurnMs, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        transport.SetOwnerWaiting(false);
    }
    // Otherwise this side still says it looks: its wait takes the frames next.
    if (waited >= WAIT_OBJECT_0 + 2 && waited < WAIT_OBJECT_0 + count) {
        std::string reason = handleWatches[waited - WAIT_OBJECT_0 - 2]->OnSignalled();
        if (!reason.empty()) Break(reason);
    }
    // A wait that a steady stream of frames keeps waking still dispatches once a turn.
    DWORD now = GetTickCount();
    if (waited == WAIT_OBJECT_0 + count || waited == WAIT_TIMEOUT ||
        now - lastPumpTick >= kTurnMs) {
        lastPumpTick = now;
        // What the messages run may take long.
        StopLooking();
        PumpMessages();
    }
    TurnWatches();
}

void Channel::TurnWatches() {
    for (WaitWatch* pWatch : watches) {
        std::string reason = pWatch->OnTurn();
        if (!reason.empty()) Break(reason);
    }
}

void Channel::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == wake.Get() && msg.message == kWakeMessage) {
            // The wait serves the inbox itself, in order and no further than its reply; served
            // from here, frames sent after the reply would overtake it.
            wakePosted = false;
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Someone's loop further out ends; it gets the message back once this wait is over.
            quitSeen = true;
            quitCode = msg.wParam;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool Channel::ServeInbox(uint32_t awaited, std::string* pReply, bool inWait) {
    for (;;) {
        Frame next;
        Frame reply;
        bool found = false;
        bool isReply = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto it = inbox.begin(); it != inbox.end(); ++it) {
                if (IsReply(it->kind)) {
                    if (awaited == 0 || it->sequence != awaited)
                        continue;  // an outer wait's answer
                    reply = std::move(*it);
                    inbox.erase(it);
                    isReply = true;
                    break;
                }
                next = std::move(*it);
                inbox.erase(it);
                found = true;
                inboxBytes -= next.body.size();
                break;
            }
        }
        if (isReply) return TakeReply(reply, *pReply);
        if (!found) return false;
        if (readerStalled.exchange(false) && roomMade) SetEvent(roomMade.Get());
        // Serving may take long (a dialog): whatever comes meanwhile wakes the reader thread.
        if (inWait) StopLooking();
        Serve(next, inWait);
    }
}

void Channel::Serve(const Frame& frame, bool inWait) {
    WireReader body(frame.body);
    bool wellFormed;
    if (frame.kind == FrameKind::Request) {
        WireWriter reply;
        ++servingDepth;
        wellFormed = pHandler->ServeRequest(frame.operation, body, reply);
        --servingDepth;
        // Served from this side's own wait, which looks at the ring again before anything else.
        if (wellFormed)
            Send(FrameKind::Reply, frame.sequence, frame.operation, reply.Data(), inWait);
    } else {
        wellFormed = pHandler->ServePost(frame.operation, body);
    }
    if (!wellFormed) {
        Break(std::string("a malformed message (") + OperationName(frame.operation) +
              ") came from " + peerName);
    }
}

// wakePosted keeps a single wake message on its way, however many frames come before the owner
// handles it.
void Channel::Wake() {
    if (wake && !wakePosted.exchange(true)) PostMessageA(wake.Get(), kWakeMessage, 0, 0);
}

DWORD WINAPI Channel::ReaderMain(LPVOID pChannel) {
    static_cast<Channel*>(pChannel)->WatchPeer();
    return 0;
}

// The wait reports the lowest signalled index, so stop goes before the peer's end, and that before
// new frames. roomMade resumes the taking after a full inbox stopped it.
void Channel::WatchPeer() {
    HANDLE waits[4] = {stop.Get(), transport.EndedEvent(), transport.ReaderEvent(), roomMade.Get()};
    for (;;) {
        DWORD waited = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
        if (waited == WAIT_OBJECT_0) return;
        bool ended = waited == WAIT_OBJECT_0 + 1;
        // WAIT_FAILED is 0xFFFFFFFF and so lands here.
        if (waited >= WAIT_OBJECT_0 + 4) {
            Break("the channel's reader could not wait (error " + std::to_string(GetLastError()) +
                  ")");
            return;
        }
        // Whatever the peer wrote before it went is still served.
        if (TakeFrames(ended)) {
            SetEvent(arrived.Get());
            Wake();
        }
        // The break follows the last TakeFrames, which would take nothing from a channel already
        // broken.
        if (ended) {
            std::string reason = transport.Fault();
            Break(reason.empty() ? "the pipe to " + peerName + " broke"
                                 : reason + " from " + peerName);
            return;
        }
    }
}

size_t Channel::OutputBytes(const std::string& body) {
    WireReader in(body);
    in.String();
    return in.Ok() ? body.size() - in.Remaining() : 0;
}

bool Channel::CarriesOutput(const Frame& frame) {
    return OutputBytes(frame.body) != 0;
}

// The output goes where an Output post goes, before the caller sees the reply, so that the
// lines stand where they were written. False once the channel broke over it.
bool Channel::TakeReply(Frame& frame, std::string& reply) {
    if (frame.kind != FrameKind::ReplyWithOutput) {
        reply = std::move(frame.body);
        return true;
    }
    // Each part moved where it goes in room kept for it, not copied into strings of their own;
    // the kept room is the output's only while it is served (the handler may wait in turn).
    const size_t outputBytes = OutputBytes(frame.body);
    std::string output;
    output.swap(takenOutput);
    output.assign(frame.body, 0, outputBytes);
    frame.body.erase(0, outputBytes);
    reply = std::move(frame.body);
    WireReader body(output);
    const bool served = pHandler->ServePost(Operation::Output, body);
    if (output.capacity() <= kKeptBufferBytes) takenOutput.swap(output);
    if (served) return true;
    Break(std::string("a malformed message (") + OperationName(frame.operation) + ") came from " +
          peerName);
    return false;
}

void Channel::StopLooking() {
    transport.SetOwnerSpinning(false);
    // A frame written while this side said it looks came without an event: the reader
    // thread gets the one the writer spared.
    if (HasIncoming()) SetEvent(transport.ReaderEvent());
}

// Without the taking lock: the spin asks this in a tight loop, and the reader thread may hold
// the lock meanwhile (RingReader::HasBytes).
bool Channel::HasIncoming() {
    return transport.HasIncoming();
}

bool Channel::InboxFull() const {
    return inboxBytes > kMostInboxBytes;
}

// Part "ab", Part "cd" and Request "e" of one sequence and operation become one Request with the
// body "abcde". The size is tested before the bytes are added, so parts stays within
// kMaxMessageBytes.
bool Channel::Assemble(Frame& frame, bool& complete) {
    complete = frame.kind != FrameKind::Part;
    if (!parts.empty() || !complete) {
        if (parts.size() + frame.body.size() > kMaxMessageBytes) {
            Break("a message of more than " + std::to_string(kMaxMessageBytes) +
                  " bytes came from " + peerName);
            return false;
        }
    }
    if (!complete) {
        // The parts' header is the next whole frame's; it is checked against that frame.
        if (parts.empty()) partsHeader = frame;
        if (frame.sequence != partsHeader.sequence || frame.operation != partsHeader.operation) {
            Break("the parts of a message from " + peerName + " do not go together");
            return false;
        }
        parts += frame.body;
        return true;
    }
    if (parts.empty()) return true;
    // A Signal may not close a run of parts, so its body has to fit in one frame.
    if (frame.sequence != partsHeader.sequence || frame.operation != partsHeader.operation ||
        frame.kind == FrameKind::Signal) {
        Break("the parts of a message from " + peerName + " do not go together");
        return false;
    }
    frame.body.insert(0, parts);
    parts.clear();
    return true;
}

bool Channel::AnswersOutstanding(const Frame& frame) {
    bool answers = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const Outstanding& request : outstanding) {
            if (request.sequence == frame.sequence && request.operation == frame.operation)
                answers = true;
        }
        // A second reply to the same request, while the first waits to be taken.
        for (const Frame& queued : inbox) {
            if (IsReply(queued.kind) && queued.sequence == frame.sequence) answers = false;
        }
    }
    if (!answers) {
        Break("a reply that answers no request (sequence " + std::to_string(frame.sequence) + ", " +
              OperationName(frame.operation) + ") came from " + peerName);
    }
    return answers;
}

bool Channel::TakeFrames(bool beyondBound) {
    std::lock_guard<std::mutex> take(takeLock);
    bool queued = false;
    for (;;) {
        if (!beyondBound && InboxFull()) {
            // Said before the second look, so that the owner's serving cannot miss it.
            readerStalled = true;
            if (InboxFull()) return queued;
            readerStalled = false;
        }
        if (Broken()) return queued;
        std::string& bytes = frameBytes;
        std::string reason;
        PipeTransport::Take taken = transport.TakeFrame(bytes, reason);
        if (taken == PipeTransport::Take::None) return queued;
        if (taken == PipeTransport::Take::Fault) {
            Break(reason + " from " + peerName);
            return queued;
        }
        Frame frame;
        if (!DecodeFrame(bytes, frame)) {
            Break("a frame that is not of the format came from " + peerName);
            return queued;
        }
        // Kept for the next frame, but not the room of a large one.
        if (bytes.capacity() > kKeptBufferBytes) std::string().swap(bytes);
        bytes.clear();
        bool complete = false;
        if (!Assemble(frame, complete)) return queued;
        if (!complete) continue;
        if (frame.kind == FrameKind::Signal) {
            WireReader body(frame.body);
            pHandler->HandleSignal(frame.operation, body);
            continue;
        }
        if (IsReply(frame.kind) && !AnswersOutstanding(frame)) return queued;
        if (frame.kind == FrameKind::ReplyWithOutput && !CarriesOutput(frame)) {
            Break(std::string("a malformed message (") + OperationName(frame.operation) +
                  ") came from " + peerName);
            return queued;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!IsReply(frame.kind)) inboxBytes += frame.body.size();
            inbox.push_back(std::move(frame));
        }
        queued = true;
    }
}

LRESULT CALLBACK Channel::WakeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWakeMessage) {
        Channel* pChannel = MessageWindowOwner<Channel>(hwnd);
        if (pChannel != nullptr) {
            pChannel->wakePosted = false;
            pChannel->ServeInbox(0, nullptr, false);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace seam
