// A peer that breaks the format's rules on purpose: replies that answer nothing, parts that
// do not go together, floods. Each is named at once, and nothing it sends grows this side's
// memory without bound. Also a body longer than a frame, which crosses whole in parts, and
// the pipes' name, which no other process can guess or take first.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/testhost/seam/TwoSides.h"

namespace seam {

namespace {

const size_t kMiB = 1024 * 1024;
const size_t kPartBytes = kMaxFrameBytes - kHeaderBytes;

Frame MakeFrame(FrameKind kind, uint32_t sequence, Operation operation, size_t bodyBytes) {
    Frame frame;
    frame.kind = kind;
    frame.sequence = sequence;
    frame.operation = operation;
    frame.body.assign(bodyBytes, 'x');
    return frame;
}

// Ends a wait that the near side's own checks should have ended long before: so long after the
// rogue's last frame went out (or after the start, before the first), since writing a rogue's
// tens of megabytes takes seconds on a busy machine.
struct GiveUp : WaitWatch {
    explicit GiveUp(const RawFarSide& rogueIn) : rogue(rogueIn) {}
    const RawFarSide& rogue;
    DWORD start = GetTickCount();
    DWORD afterMs = 5000;
    HANDLE Handle() override { return nullptr; }
    std::string OnSignalled() override { return std::string(); }
    std::string OnTurn() override {
        DWORD since = rogue.LastWrittenTick() != 0 ? rogue.LastWrittenTick() : start;
        return GetTickCount() - since > afterMs ? "the test gave up waiting" : std::string();
    }
};

// Frames the rogue peer writes: times copies of one frame with a body of bodyBytes.
struct Sent {
    FrameKind kind;
    uint32_t sequence;
    Operation operation;
    size_t bodyBytes;
    int times;
};

const Sent kNothing = {FrameKind::Post, 0, Operation::Output, 0, 0};
const Sent kOutputPost = {FrameKind::Post, 0, Operation::Output, 4, 1};

// Writes what the rogue peer sends once the near side's call has left: a peer answers what
// it was asked, and a reply taken before its request left rightly answers nothing.
void WriteOnceTheCallLeft(RawFarSide& rogue, std::initializer_list<Sent> frames) {
    std::vector<Sent> pending(frames);
    rogue.Near().SetAfterSend([&rogue, pending]() mutable {
        for (const Sent& sent : pending) {
            if (sent.times == 0) continue;
            rogue.Write(MakeFrame(sent.kind, sent.sequence, sent.operation, sent.bodyBytes),
                        sent.times);
        }
        pending.clear();
    });
}

// What the rogue peer writes, first and then, once the near side has called it (the call is
// sequence 1, invoke), and the start of the fault the near side must name.
struct RogueCase {
    const char* name;
    Sent first;
    Sent then;
    const char* fault;
};

const RogueCase kRogueCases[] = {
    {"reply_of_unknown_sequence",
     {FrameKind::Reply, 77, Operation::Invoke, 4, 1},
     kNothing,
     "a reply that answers no request (sequence 77, invoke) came from the far side"},
    {"reply_of_sequence_zero",
     {FrameKind::Reply, 0, Operation::Invoke, 4, 1},
     kNothing,
     "a reply that answers no request (sequence 0, invoke) came from the far side"},
    {"reply_for_another_operation",
     {FrameKind::Reply, 1, Operation::NewInstance, 4, 1},
     kNothing,
     "a reply that answers no request (sequence 1, NPP_New) came from the far side"},
    // 2,500 of them would hold 2.5 GB if they were kept.
    {"flood_of_large_replies_never_asked_for",
     {FrameKind::Reply, 1000, Operation::Invoke, kMiB, 2500},
     kNothing,
     "a reply that answers no request (sequence 1000, invoke) came from the far side"},
    // Its output's count claims more bytes than the frame holds.
    {"reply_with_output_beyond_its_body",
     {FrameKind::ReplyWithOutput, 1, Operation::Invoke, 4, 1},
     kNothing,
     "a malformed message (invoke) came from the far side"},
    {"parts_of_another_message",
     {FrameKind::Part, 0, Operation::Status, 10, 1},
     kOutputPost,
     "the parts of a message from the far side do not go together"},
    // A signal is whole in one frame: it ends no message, even one of its own operation.
    {"parts_ended_by_a_signal",
     {FrameKind::Part, 0, Operation::DialogShown, 10, 1},
     {FrameKind::Signal, 0, Operation::DialogShown, 2, 1},
     "the parts of a message from the far side do not go together"},
    {"parts_beyond_the_message_limit",
     {FrameKind::Part, 0, Operation::Output, kPartBytes, 5},
     kOutputPost,
     "a message of more than 67108864 bytes came from the far side"},
    // The parts stay within the limit; the frame that ends them goes beyond it.
    {"last_frame_beyond_the_message_limit",
     {FrameKind::Part, 0, Operation::Output, kPartBytes, 4},
     {FrameKind::Post, 0, Operation::Output, 100, 1},
     "a message of more than 67108864 bytes came from the far side"},
};

// For gtest's messages.
void PrintTo(const RogueCase& c, std::ostream* pOut) {
    *pOut << c.name;
}

class RoguePeerTest : public ::testing::TestWithParam<RogueCase> {};

TEST_P(RoguePeerTest, IsNamedAtOnceAndEndsTheChannel) {
    const RogueCase& c = GetParam();
    FunctionHandler nearHandler;
    nearHandler.post = [](Operation, WireReader&) { return true; };
    RawFarSide rogue;
    ASSERT_TRUE(rogue.Start(nearHandler));
    GiveUp giveUp(rogue);
    rogue.Near().AddWatch(&giveUp);
    WriteOnceTheCallLeft(rogue, {c.first, c.then});
    std::string reply;
    EXPECT_FALSE(rogue.Near().Call(Operation::Invoke, WireWriter(), reply));
    DWORD namedTick = GetTickCount();
    std::string fault = rogue.Near().Fault();
    EXPECT_EQ(fault.substr(0, std::string(c.fault).size()), c.fault) << fault;
    // From the last frame that went out, which broke the rule or came behind the one that did
    // (the writing itself, of up to 80 MB, is no part of it): negative when the fault was named
    // while the rogue still wrote.
    ASSERT_GT(rogue.Written(), 0);
    LONG tookMs = static_cast<LONG>(namedTick - rogue.LastWrittenTick());
    EXPECT_LT(tookMs, 3000) << "named at once";
}

INSTANTIATE_TEST_SUITE_P(Rogue, RoguePeerTest, ::testing::ValuesIn(kRogueCases),
                         [](const ::testing::TestParamInfo<RogueCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RoguePeerTest, ASecondReplyToTheSameRequestIsNamed) {
    FunctionHandler nearHandler;
    RawFarSide rogue;
    ASSERT_TRUE(rogue.Start(nearHandler));
    GiveUp giveUp(rogue);
    rogue.Near().AddWatch(&giveUp);
    WriteOnceTheCallLeft(rogue, {{FrameKind::Reply, 1, Operation::Invoke, 4, 2}});
    std::string reply;
    ASSERT_TRUE(rogue.Near().Call(Operation::Invoke, WireWriter(), reply)) << rogue.Near().Fault();
    rogue.Near().WaitUntil([&rogue]() { return rogue.Near().Broken(); });
    // It comes right behind the first reply: read by the same wait ("... during invoke") or
    // by the next loop, whichever the pipe gives it to.
    const std::string kNamed =
        "a reply that answers no request (sequence 1, invoke) came from the far side";
    EXPECT_EQ(rogue.Near().Fault().substr(0, kNamed.size()), kNamed) << rogue.Near().Fault();
}

// The stand-in for the browser's hang timeout (PluginProcessWatch): a call unanswered for
// afterMs ends.
struct HangTimeout : WaitWatch {
    DWORD start = GetTickCount();
    DWORD afterMs;
    explicit HangTimeout(DWORD ms) : afterMs(ms) {}
    HANDLE Handle() override { return nullptr; }
    std::string OnSignalled() override { return std::string(); }
    std::string OnTurn() override {
        return GetTickCount() - start > afterMs ? "hung" : std::string();
    }
};

long long ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& time) {
        return ((static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000;
    };
    return ms(kernel) + ms(user);
}

// The spin flag is a word the peer writes: one that says it spins and then answers nothing
// neither keeps this side spinning nor holds it. The call ends at the hang timeout, and all
// that while this side blocks: its CPU time is a small part of the wait.
TEST(RoguePeerTest, APeerThatSaysItSpinsAndStaysSilentEndsAtTheHangTimeoutUnspun) {
    const DWORD kHangTimeoutMs = 2000;
    FunctionHandler nearHandler;
    RawFarSide rogue;
    ASSERT_TRUE(rogue.Start(nearHandler));
    rogue.SaySpinning();
    HangTimeout hang(kHangTimeoutMs);
    rogue.Near().AddWatch(&hang);
    long long cpuBeforeMs = ProcessCpuMs();
    std::string reply;
    EXPECT_FALSE(rogue.Near().Call(Operation::Invoke, WireWriter(), reply));
    DWORD waitedMs = GetTickCount() - hang.start;
    long long cpuMs = ProcessCpuMs() - cpuBeforeMs;
    EXPECT_EQ(rogue.Near().Fault(), "hung during invoke");
    EXPECT_GE(waitedMs, kHangTimeoutMs);
    EXPECT_LT(waitedMs, kHangTimeoutMs + 3000) << "ended by the hang timeout";
    EXPECT_LT(cpuMs, static_cast<long long>(waitedMs) / 10)
        << "this side's CPU time over a wait of " << waitedMs << " ms";
}

// Posts the near side is not serving yet: the reader stops taking them off the pipe once
// they hold more than its bound, so the peer's writes wait; none is lost, and all are
// served in order once the near side waits again.
TEST(RoguePeerTest, PostsNotYetServedWaitInThePeerBeyondTheBound) {
    const int kPosts = 100;  // of 1 MiB, three times the bound
    int served = 0;
    bool inOrder = true;
    FunctionHandler nearHandler;
    nearHandler.post = [&](Operation, WireReader& in) {
        inOrder = inOrder && in.U32() == static_cast<uint32_t>(served);
        ++served;
        return true;
    };
    RawFarSide rogue;
    ASSERT_TRUE(rogue.Start(nearHandler));
    for (int i = 0; i < kPosts; ++i) {
        WireWriter body;
        body.U32(static_cast<uint32_t>(i)).String(std::string(kMiB, 'p'));
        Frame frame = MakeFrame(FrameKind::Post, 0, Operation::Output, 0);
        frame.body = body.Data();
        rogue.Write(frame);
    }
    // Until the writes stall (or all are done); the near side's thread serves nothing meanwhile.
    int before = -1;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000;) {
        Sleep(500);
        int now = rogue.Written();
        if (now == before || now == kPosts) break;
        before = now;
    }
    int writtenWhileNotServed = rogue.Written();
    EXPECT_LT(writtenWhileNotServed, kPosts);
    EXPECT_LE(static_cast<size_t>(writtenWhileNotServed) * kMiB,
              Channel::kMostInboxBytes + 2 * kMiB + 64 * 1024);

    GiveUp giveUp(rogue);
    giveUp.afterMs = 20000;
    rogue.Near().AddWatch(&giveUp);
    EXPECT_TRUE(rogue.Near().WaitUntil([&]() { return served == kPosts; })) << rogue.Near().Fault();
    EXPECT_EQ(served, kPosts);
    EXPECT_TRUE(inOrder);
}

// A body longer than a frame, each way: a reply, and a post (an NPN_Status text of 20 MB).
TEST(ChannelPartsTest, ABodyLongerThanAFrameCrossesWhole) {
    const std::string kLong(20 * kMiB, 's');
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    size_t postedBytes = 0;
    nearHandler.post = [&](Operation, WireReader& in) {
        postedBytes = in.String().size();
        return in.AtEnd();
    };
    farHandler.request = [&](Operation, WireReader& in, WireWriter& reply) {
        WireWriter status;
        status.String(kLong);
        sides.Far().Post(Operation::Status, status);
        reply.String(in.String() + kLong);
        return true;
    };
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    WireWriter body;
    body.String(kLong);
    std::string reply;
    ASSERT_TRUE(sides.Near().Call(Operation::Invoke, body, reply)) << sides.Near().Fault();
    WireReader in(reply);
    EXPECT_EQ(in.String().size(), 2 * kLong.size());
    EXPECT_EQ(postedBytes, kLong.size());
}

// A reply with output goes into the ring in pieces (the output's length, the output, the
// reply's own body), cut into Parts across them: every byte arrives once, in order, wherever a
// Part's end falls.
TEST(ChannelPartsTest, AReplyWithOutputLongerThanAFrameCrossesWhole) {
    auto patterned = [](size_t bytes, int step) {
        std::string text(bytes, '\0');
        for (size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>('a' + (i * step) % 23);
        return text;
    };
    const std::string kOutput = patterned(kMiB - 3, 7);
    const std::string kBody = patterned(kPartBytes - 1000, 11);
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    std::string posted;
    nearHandler.post = OutputInto(posted);
    farHandler.request = [&](Operation, WireReader&, WireWriter& reply) {
        reply.String(kBody);
        return true;
    };
    std::string printed;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler, ReplyOutputOf(printed)));
    for (const std::string& output : {kOutput, std::string("one line\n")}) {
        printed = output;
        posted.clear();
        std::string reply;
        ASSERT_TRUE(sides.Near().Call(Operation::Invoke, WireWriter(), reply))
            << sides.Near().Fault();
        WireReader in(reply);
        EXPECT_TRUE(in.String() == kBody && in.AtEnd());
        EXPECT_TRUE(posted == output) << posted.size() << " bytes of output";
    }
}

TEST(ChannelPartsTest, ABodyBeyondTheMessageLimitIsRefusedByItsSender) {
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    WireWriter body;
    body.String(std::string(kMaxMessageBytes, 'b'));
    std::string reply;
    EXPECT_FALSE(sides.Near().Call(Operation::Invoke, body, reply));
    EXPECT_EQ(sides.Near().Fault(),
              "a message of 67108868 bytes (invoke) is more than the format allows during invoke");
}

// The pipes' name tells nothing of this process or of the time, so it cannot be guessed.
TEST(PipeNameTest, IsRandomAndNamesNeitherProcessNorTime) {
    std::string first = PipeTransport::UniqueName();
    std::string second = PipeTransport::UniqueName();
    const std::string kPrefix = "npTessavok-";
    ASSERT_EQ(first.substr(0, kPrefix.size()), kPrefix);
    std::string random = first.substr(kPrefix.size());
    EXPECT_EQ(random.size(), 32u) << first;
    EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(first, second);
    // Chance puts this process's id into a random name now and then (a three-digit id into
    // about one name in 140); a name made from the id holds it every time.
    const std::string kId = std::to_string(GetCurrentProcessId());
    const int kNames = 8;
    int holdingId = 0;
    for (int i = 0; i < kNames; ++i) {
        if (PipeTransport::UniqueName().find(kId) != std::string::npos) ++holdingId;
    }
    EXPECT_LT(holdingId, kNames) << "every name holds the process id " << kId;
}

// A pipe of that name made first by another side is not joined: the browser's Listen fails.
TEST(PipeNameTest, ANameTakenBeforeTheBrowserListensIsRefused) {
    std::string name = PipeTransport::UniqueName();
    PipeTransport squatter;
    std::string error;
    ASSERT_TRUE(squatter.Listen(name, error)) << error;
    PipeTransport browser;
    EXPECT_FALSE(browser.Listen(name, error));
    EXPECT_NE(error.find("cannot create the pipes"), std::string::npos) << error;
}

}  // namespace

}  // namespace seam
