/*
 * Joins two ends of the seam inside one test process, over real pipes. TwoSides runs a full
 * Channel at each end, the far one on its own thread, which connects, serves until stopFar is set
 * and then tears down. RawFarSide keeps a Channel at the near end only; its far end sends encoded
 * frames from a queue that a writer thread empties, and reads frames on the caller's thread.
 */
#include "tests/testhost/seam/TwoSides.h"

namespace seam {

TwoSides::TwoSides()
    : nearChannel(nearTransport, "the far side"),
      farChannel(farTransport, "the near side"),
      name(PipeTransport::UniqueName()) {}

TwoSides::~TwoSides() {
    // The far thread uses this object's members, so it must be gone before they are.
    StopFar();
    nearChannel.Stop();
}

bool TwoSides::Start(FunctionHandler& nearHandler, FunctionHandler& farHandler,
                     std::function<void(Channel&)> setUpFar, std::function<void()> tearDownFar) {
    std::string error;
    if (!nearTransport.Listen(name, error)) return false;
    // FarMain reads these fields without a lock, so they are all set before its thread starts.
    pFarHandler = &farHandler;
    setUp = std::move(setUpFar);
    tearDown = std::move(tearDownFar);
    farReady.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    farThread.Reset(CreateThread(nullptr, 0, FarMain, this, 0, &farThreadId));
    if (!farThread || !nearTransport.AwaitPeer(nullptr, GetCurrentProcessId(), 5000, error))
        return false;
    WaitForSingleObject(farReady.Get(), 5000);
    return farStarted && nearChannel.Start(nearHandler, error);
}

DWORD WINAPI TwoSides::FarMain(LPVOID pSidesIn) {
    TwoSides* pSides = static_cast<TwoSides*>(pSidesIn);
    std::string error;
    bool connected = pSides->farTransport.Connect(pSides->name, GetCurrentProcessId(), 5000, error);
    if (connected && pSides->setUp) pSides->setUp(pSides->farChannel);
    pSides->farStarted = connected && pSides->farChannel.Start(*pSides->pFarHandler, error);
    // Set on failure too, after farStarted is stored, so Start wakes at once and reads the final
    // answer.
    SetEvent(pSides->farReady.Get());
    if (pSides->farStarted) {
        pSides->farChannel.WaitUntil([pSides]() { return pSides->stopFar.load(); });
        pSides->farChannel.Stop();
    }
    // Runs even when the connection failed and setUp never ran, so it cannot count on what setUp
    // builds.
    if (pSides->tearDown) pSides->tearDown();
    pSides->farTransport.Close();
    return 0;
}

void TwoSides::StopFar() {
    // A second call, such as the destructor's after a test's own, does nothing.
    if (!farThread) return;
    stopFar = true;
    WaitForSingleObject(farThread.Get(), INFINITE);
    farThread.Reset();
    farReady.Reset();
}

void TwoSides::BreakFromFar() {
    farChannel.Stop();
    farTransport.Close();
}

RawFarSide::RawFarSide() : nearChannel(nearTransport, "the far side") {}

RawFarSide::~RawFarSide() {
    if (stopEvent) SetEvent(stopEvent.Get());
    nearChannel.Stop();
    nearTransport.Close();  // a write that waits for the near side fails now
    if (writer) WaitForSingleObject(writer.Get(), INFINITE);
    farTransport.Close();
}

bool RawFarSide::Start(FunctionHandler& nearHandler) {
    std::string name = PipeTransport::UniqueName();
    std::string error;
    // One wake per set for the queue, but the stop event is manual-reset and stays set for whoever
    // waits on it.
    queuedEvent.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    stopEvent.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // The pipes exist once Listen returns, so the far end opens them on this thread.
    if (!nearTransport.Listen(name, error) ||
        !farTransport.Connect(name, GetCurrentProcessId(), 5000, error) ||
        !nearTransport.AwaitPeer(nullptr, GetCurrentProcessId(), 5000, error) ||
        !nearChannel.Start(nearHandler, error)) {
        return false;
    }
    writer.Reset(CreateThread(nullptr, 0, WriterMain, this, 0, nullptr));
    return static_cast<bool>(writer);
}

void RawFarSide::Write(const Frame& frame, int times) {
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Cleared under the lock together with the push, or the writer could find the queue empty
        // in between and leave idle true with a frame waiting.
        idle = false;
        queue.emplace_back(EncodeFrame(frame), times);
    }
    SetEvent(queuedEvent.Get());
}

void RawFarSide::AwaitWritten(DWORD timeoutMs) {
    // The unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    DWORD start = GetTickCount();
    while (!idle && GetTickCount() - start < timeoutMs) Sleep(10);
}

bool RawFarSide::ReadFrame(Frame& frame) {
    std::string bytes;
    std::string reason;
    return farTransport.Read(bytes, stopEvent.Get(), reason) && DecodeFrame(bytes, frame);
}

void RawFarSide::SaySpinning() {
    RingWords(nearTransport.OutgoingRegion()).StoreSpinning(1);
}

DWORD WINAPI RawFarSide::WriterMain(LPVOID pSideIn) {
    RawFarSide* pSide = static_cast<RawFarSide*>(pSideIn);
    HANDLE waits[2] = {pSide->queuedEvent.Get(), pSide->stopEvent.Get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        // Two calls of Write before the writer wakes leave the event set just once, so each wake
        // empties the whole queue.
        for (;;) {
            std::pair<std::string, int> next;
            {
                std::lock_guard<std::mutex> guard(pSide->queueLock);
                if (pSide->queue.empty()) {
                    pSide->idle = true;
                    break;
                }
                // Taken out under the lock but written outside it, so a write that blocks does not
                // hold up Write.
                next = std::move(pSide->queue.front());
                pSide->queue.erase(pSide->queue.begin());
            }
            for (int i = 0; i < next.second; ++i) {
                if (!pSide->farTransport.Write(next.first)) {
                    // Lets AwaitWritten return although frames may be left in the queue.
                    pSide->idle = true;
                    return 0;
                }
                pSide->lastWrittenTick = GetTickCount();
                ++pSide->written;
            }
        }
    }
    return 0;
}

std::function<bool(Operation, WireReader&)> OutputInto(std::string& posted) {
    // posted is held by reference and must outlive the handler.
    return [&posted](Operation operation, WireReader& in) {
        posted += in.String();
        return operation == Operation::Output && in.AtEnd();
    };
}

std::function<void(Channel&)> ReplyOutputOf(std::string& printed) {
    return [&printed](Channel& farSide) {
        farSide.SetReplyOutput([&printed]() {
            std::string taken;
            // The swap empties printed, so text goes out with one reply only: after "ab" the next
            // reply carries nothing unless more was printed.
            taken.swap(printed);
            return taken;
        });
    };
}

}  // namespace seam
