// The channel between two sides in one program: answers, nested and re-entered calls served by
// a waiting side, window messages dispatched while waiting, order of posts, and a pipe that
// breaks during a call.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "testhost/seam/Ring.h"
#include "tests/testhost/seam/TwoSides.h"

namespace seam {

namespace {

// Builds a body that holds a single string. ReplyText reads the same shape back from a reply.
WireWriter Text(const std::string& text) {
    WireWriter out;
    out.String(text);
    return out;
}

std::string ReplyText(const std::string& reply) {
    WireReader in(reply);
    return in.String();
}

// The handler puts both the body and the operation's name into its answer, so a request that
// arrived with the wrong operation would show as well as a damaged text. The second call shows
// that the channel is ready again after a reply.
TEST(ChannelTest, ARequestIsAnsweredWithTheFarSidesReply) {
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [](Operation operation, WireReader& in, WireWriter& reply) {
        reply.String(in.String() + " answered by " + OperationName(operation));
        return true;
    };
    TwoSides sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::NewInstance, Text("hello"), reply));
    EXPECT_EQ(ReplyText(reply), "hello answered by NPP_New");
    ASSERT_TRUE(sides.Near().Call(Operation::DestroyInstance, Text("again"), reply));
    EXPECT_EQ(ReplyText(reply), "again answered by NPP_Destroy");
}

TEST(ChannelTest, ANestedCallComingBackIsServedOnTheWaitingThread) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    DWORD servedOn = 0;
    nearHandler.request = [&](Operation, WireReader& in, WireWriter& reply) {
        // Records the thread that serves the nested request, to compare it with the test's own
        // thread at the end.
        servedOn = GetCurrentThreadId();
        reply.String("window of " + in.String());
        return true;
    };
    farHandler.request = [&](Operation, WireReader&, WireWriter& reply) {
        std::string nested;
        // Runs on the far thread in the middle of serving Invoke, so at this moment both sides
        // have a call open. The near side has to serve this one before its own can be answered.
        if (!sides.Far().Call(Operation::GetBrowserValue, Text("instance 1"), nested)) return false;
        reply.String("invoke saw: " + ReplyText(nested));
        return true;
    };
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::Invoke, WireWriter(), reply));
    EXPECT_EQ(ReplyText(reply), "invoke saw: window of instance 1");
    EXPECT_EQ(servedOn, GetCurrentThreadId());
}

std::atomic<int> gTicks;

// The timer has no window, so its callback runs when the thread that set it dispatches WM_TIMER.
// During the test that thread sits inside Call, so a tick can be counted there only if Call
// dispatches messages.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++gTicks;
}

TEST(ChannelTest, TheWaitingSideDispatchesItsWindowMessages) {
    gTicks = 0;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [](Operation, WireReader&, WireWriter& reply) {
        Sleep(500);  // a plug-in busy in its call
        reply.Bool(true);
        return true;
    };
    TwoSides sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CountTick);
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::Invoke, WireWriter(), reply));
    KillTimer(nullptr, timer);
    // A 50 ms timer could fire about ten times in 500 ms. Asking for three leaves room for a slow
    // machine.
    EXPECT_GE(gTicks.load(), 3) << "the timer fired " << gTicks.load()
                                << " times during a 500 ms wait";
}

// As with --reenter: the far side sits in a message loop of its own (a modal dialog's) while
// serving the first call; the near side's timer makes a second call meanwhile, which the far
// side serves from inside that loop. The second call returns first.
TwoSides* gReenteredSides = nullptr;
std::vector<std::string> gOrder;
std::atomic<bool> gSecondServed;

void CALLBACK CallAgain(HWND, UINT, UINT_PTR id, DWORD) {
    // Stops the timer before the nested call, because that call dispatches messages too, and the
    // timer would otherwise fire again inside it.
    KillTimer(nullptr, id);
    WireWriter body;
    body.String("second");
    std::string reply;
    // This call starts inside the wait of the first one, on the same thread, and has to finish
    // before that wait can go on.
    if (gReenteredSides->Near().Call(Operation::Invoke, body, reply))
        gOrder.push_back(ReplyText(reply));
}

TEST(ChannelTest, ASecondCallIsServedInsideTheFarSidesOwnMessageLoop) {
    gOrder.clear();
    gSecondServed = false;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [](Operation, WireReader& in, WireWriter& reply) {
        std::string which = in.String();
        if (which == "first") {
            DWORD start = GetTickCount();
            MSG msg;
            // The loop ends when the second request has been served on this same thread, which can
            // happen only inside DispatchMessageA. The five seconds keep a failure from hanging
            // the test; the order of the replies would then be wrong.
            while (!gSecondServed && GetTickCount() - start < 5000) {
                if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    DispatchMessageA(&msg);
                } else {
                    Sleep(5);
                }
            }
        } else {
            gSecondServed = true;
        }
        reply.String(which + " done");
        return true;
    };
    TwoSides sides;
    gReenteredSides = &sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    // The delay lets the first request reach the far side's loop before the second is sent.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, CallAgain);
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::Invoke, Text("first"), reply));
    gOrder.push_back(ReplyText(reply));
    // The callback normally has stopped the timer by now; this covers a run in which it did not
    // fire.
    KillTimer(nullptr, timer);
    EXPECT_EQ(gOrder, (std::vector<std::string>{"second done", "first done"}));
}

// A far side that serves one request after the other: the first call's reply comes while
// the near side waits, nested, for a second call its timer made meanwhile. Each wait takes the
// reply to its own request, by its sequence number.
std::atomic<bool> gSecondSent;

void CALLBACK CallWhileWaiting(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Set before the call, because the call does not return until the far side has answered both
    // requests, and the far side holds back its first answer until it sees this flag.
    gSecondSent = true;
    std::string reply;
    if (gReenteredSides->Near().Call(Operation::Invoke, Text("second"), reply))
        gOrder.push_back("second got " + ReplyText(reply));
}

TEST(ChannelTest, NestedWaitsTakeTheirOwnRepliesWhenTheyComeInTheOtherOrder) {
    gOrder.clear();
    gSecondSent = false;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    // Unlike the handler above, this one does not dispatch messages while it is busy, so the
    // second request waits until the first has been answered.
    farHandler.request = [](Operation, WireReader& in, WireWriter& reply) {
        std::string which = in.String();
        // Busy without dispatching, until the second request is on its way.
        for (DWORD start = GetTickCount(); !gSecondSent && GetTickCount() - start < 5000;) Sleep(5);
        reply.String(which + " done");
        return true;
    };
    TwoSides sides;
    gReenteredSides = &sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CallWhileWaiting);
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::Invoke, Text("first"), reply));
    gOrder.push_back("first got " + ReplyText(reply));
    KillTimer(nullptr, timer);
    // The first reply arrives first, yet the second call finishes first: the inner wait has to
    // return before the outer one can pick up the reply that was kept for it.
    EXPECT_EQ(gOrder, (std::vector<std::string>{"second got second done", "first got first done"}));
}

TEST(ChannelTest, PostsSentBeforeAReplyAreServedBeforeTheCallReturns) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    std::string posted;
    nearHandler.post = [&](Operation operation, WireReader& in) {
        posted += in.String();
        return operation == Operation::Output;
    };
    farHandler.request = [&](Operation, WireReader&, WireWriter& reply) {
        // Both posts go out before the handler returns and its reply is sent, so the near side
        // receives them ahead of the reply and in this order.
        sides.Far().Post(Operation::Output, Text("NPP_New...\n"));
        sides.Far().Post(Operation::Output, Text("more\n"));
        reply.Bool(true);
        return true;
    };
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::NewInstance, WireWriter(), reply));
    // Checked with no further waiting: the call must not return until the posts ahead of its reply
    // have been served.
    EXPECT_EQ(posted, "NPP_New...\nmore\n");
}

// What the serving side printed while it served goes with its reply, behind what it posted
// before, and reaches the caller's Output handler before the call returns.
TEST(ChannelTest, OutputTakenForAReplyIsServedAsOutputBeforeTheCallReturns) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    std::string posted;
    nearHandler.post = OutputInto(posted);
    std::string printed;
    farHandler.request = [&](Operation, WireReader&, WireWriter& reply) {
        sides.Far().Post(Operation::Output, Text("posted\n"));
        printed = "printed while serving\n";
        reply.String("the reply");
        return true;
    };
    ASSERT_TRUE(sides.Start(nearHandler, farHandler, ReplyOutputOf(printed)));
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::InvokeDefault, WireWriter(), reply));
    EXPECT_EQ(posted, "posted\nprinted while serving\n");
    EXPECT_EQ(ReplyText(reply), "the reply");
}

// On the wire: a reply with output is one frame, ReplyWithOutput, the output's string ahead of
// the reply's body; a reply without output stays a plain Reply.
TEST(ChannelTest, AReplyCarriesItsOutputInOneFrameAndOnlyWhenThereIsAny) {
    FunctionHandler nearHandler;
    int served = 0;
    nearHandler.request = [&](Operation, WireReader&, WireWriter& reply) {
        reply.U32(static_cast<uint32_t>(++served));
        return true;
    };
    RawFarSide peer;
    ASSERT_TRUE(peer.Start(nearHandler));
    std::vector<std::string> outputs = {"", "one line\n"};
    peer.Near().SetReplyOutput([&outputs]() {
        std::string next = outputs.back();
        outputs.pop_back();
        return next;
    });
    for (uint32_t sequence : {1u, 2u}) {
        Frame request;
        request.kind = FrameKind::Request;
        request.sequence = sequence;
        request.operation = Operation::InvokeDefault;
        peer.Write(request);
    }
    ASSERT_TRUE(peer.Near().WaitUntil([&]() { return served == 2; })) << peer.Near().Fault();
    Frame first, second;
    ASSERT_TRUE(peer.ReadFrame(first));
    ASSERT_TRUE(peer.ReadFrame(second));
    EXPECT_EQ(first.kind, FrameKind::ReplyWithOutput);
    EXPECT_EQ(first.body, Text("one line\n").Data() + WireWriter().U32(1).Data());
    EXPECT_EQ(second.kind, FrameKind::Reply);
    EXPECT_EQ(second.body, WireWriter().U32(2).Data());
}

// A far side that breaks the pipe while it serves a request, as a plug-in process that ends
// inside a call.
FunctionHandler FarThatBreaksWhileServing(TwoSides& sides) {
    FunctionHandler handler;
    handler.request = [&sides](Operation, WireReader&, WireWriter& reply) {
        sides.BreakFromFar();
        reply.Bool(true);
        return true;
    };
    return handler;
}

TEST(ChannelTest, APipeThatBreaksDuringACallFailsItAtOnceNamingTheStage) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler = FarThatBreaksWhileServing(sides);
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    std::string reply;
    DWORD start = GetTickCount();
    EXPECT_FALSE(sides.Near().Call(Operation::SetWindow, WireWriter(), reply));
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_TRUE(sides.Near().Broken());
    EXPECT_EQ(sides.Near().Fault(), "the pipe to the far side broke during NPP_SetWindow");
    // Later calls fail without waiting, and the first fault stays.
    EXPECT_FALSE(sides.Near().Call(Operation::GetPluginValue, WireWriter(), reply));
    EXPECT_EQ(sides.Near().Fault(), "the pipe to the far side broke during NPP_SetWindow");
}

DWORD WINAPI SetEventSoon(LPVOID pEvent) {
    // The delay lets the call begin its wait, so the event is set during the wait and not before
    // it.
    Sleep(200);
    SetEvent(static_cast<HANDLE>(pEvent));
    return 0;
}

// What issue-specific watchers plug in: a handle that ends a wait, and a check every turn.
struct TestWatch : WaitWatch {
    // Stays empty in the case that ends on a turn, so Handle then gives no event to wait for.
    OwnedHandle event;
    int turns = 0;
    // The count starts at 1 on the first turn, so -1 does not match and the check stays out of
    // play.
    int failAfterTurns = -1;
    HANDLE Handle() override { return event.Get(); }
    std::string OnSignalled() override { return "the watched event was set"; }
    std::string OnTurn() override {
        ++turns;
        // An empty string lets the wait go on; any other text ends it and becomes the start of the
        // fault.
        return turns == failAfterTurns ? "the probe gave up" : std::string();
    }
};

TEST(ChannelTest, AWatchCanEndAWaitByItsHandleOrOnATurn) {
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [](Operation, WireReader&, WireWriter& reply) {
        // Longer than the 1200 ms allowed below, so a call that ended with the reply instead of
        // the watch would fail the test.
        Sleep(1500);  // a plug-in that does not answer in time
        reply.Bool(true);
        return true;
    };
    struct Case {
        bool byHandle;
        const char* fault;
    } cases[] = {{true, "the watched event was set during invoke"},
                 {false, "the probe gave up during invoke"}};
    for (const Case& c : cases) {
        // Each case needs a fresh pair, because a channel keeps its first fault and refuses later
        // calls.
        TwoSides sides;
        ASSERT_TRUE(sides.Start(nearHandler, farHandler));
        TestWatch watch;
        if (c.byHandle) {
            watch.event.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        } else {
            watch.failAfterTurns = 5;
        }
        sides.Near().AddWatch(&watch);
        OwnedHandle setter;
        if (c.byHandle) {
            setter.Reset(CreateThread(nullptr, 0, SetEventSoon, watch.event.Get(), 0, nullptr));
        }
        std::string reply;
        DWORD start = GetTickCount();
        EXPECT_FALSE(sides.Near().Call(Operation::Invoke, WireWriter(), reply));
        EXPECT_LT(GetTickCount() - start, 1200u);
        EXPECT_EQ(sides.Near().Fault(), c.fault);
        // The second case ends on its fifth turn. The first may end as soon as the event is set,
        // so one turn is enough.
        EXPECT_GE(watch.turns, c.byHandle ? 1 : 5);
        // The setter thread uses the event that watch owns, so it has to finish before watch
        // closes the handle at the end of this turn.
        if (setter) WaitForSingleObject(setter.Get(), INFINITE);
    }
}

// The far side goes while the near side is still sending (its thread held up after the
// request left, as on a loaded machine): the wait ends at once, but its watches still see it,
// so that the plug-in process's watch can name the call during which the process ended.
TEST(ChannelTest, AWaitThatTheEndCutsShortStillTurnsItsWatches) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler = FarThatBreaksWhileServing(sides);
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    TestWatch watch;
    sides.Near().AddWatch(&watch);
    bool brokeBeforeTheWait = false;
    sides.Near().SetAfterSend([&]() {
        for (DWORD start = GetTickCount(); !sides.Near().Broken() && GetTickCount() - start < 3000;)
            Sleep(1);
        brokeBeforeTheWait = sides.Near().Broken();
    });
    std::string reply;
    EXPECT_FALSE(sides.Near().Call(Operation::Invoke, WireWriter(), reply));
    ASSERT_TRUE(brokeBeforeTheWait);
    EXPECT_EQ(watch.turns, 1);
}

// The near side's channel with a far side that is only a transport, on the test's thread.
TEST(ChannelTest, ACorruptRingCountEndsItWithItsName) {
    std::string name = PipeTransport::UniqueName();
    PipeTransport nearTransport;
    PipeTransport farTransport;
    Channel nearChannel(nearTransport, "the far side");
    FunctionHandler nearHandler;
    std::string error;
    ASSERT_TRUE(nearTransport.Listen(name, error)) << error;
    ASSERT_TRUE(farTransport.Connect(name, GetCurrentProcessId(), 5000, error)) << error;
    // One thread can play both ends because the steps are in this order: the far end connects to a
    // pipe that is already listening, and only then does the near end wait for its peer.
    ASSERT_TRUE(nearTransport.AwaitPeer(nullptr, GetCurrentProcessId(), 5000, error)) << error;
    ASSERT_TRUE(nearChannel.Start(nearHandler, error)) << error;
    ASSERT_TRUE(farTransport.Share(nullptr, 5000, error)) << error;
    // Claims 262144 + 5 = 262149 written bytes with no data behind them. None have been taken, so
    // 262149 would be waiting in a ring that holds 262144, which cannot be true.
    RingWords(farTransport.OutgoingRegion()).StoreWritten(static_cast<uint32_t>(kRingBytes + 5));
    std::string reply;
    // There is no far channel to send a reply, so the call can end only through the near side
    // noticing the count.
    EXPECT_FALSE(nearChannel.Call(Operation::Invoke, WireWriter(), reply));
    EXPECT_EQ(nearChannel.Fault(),
              "a ring count beyond the ring (262149 bytes written, 262149 of them not taken, in a "
              "ring of 262144) came from the far side during invoke");
    nearChannel.Stop();
}

}  // namespace

}  // namespace seam
