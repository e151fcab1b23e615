// The typed layer over the channel (TypedChannel.h, Handlers.h): a call's reply read whole as
// its type, a request's body read whole before its server runs and a refusal that ends the
// channel, between two sides in one program; a signal's body read whole before its handler
// runs.
#include <gtest/gtest.h>

#include <string>

#include "testhost/seam/Handlers.h"
#include "testhost/seam/ObjectBridge.h"
#include "tests/testhost/seam/Bytes.h"
#include "tests/testhost/seam/CountingRuntime.h"
#include "tests/testhost/seam/TwoSides.h"

namespace seam {

// For gtest's messages.
void PrintTo(CallResult called, std::ostream* pOut) {
    *pOut << (called == CallResult::Answered    ? "Answered"
              : called == CallResult::Malformed ? "Malformed"
                                                : "Broken");
}

namespace {

// Far sides that answer LoadPlugin with these bytes.
struct ReplyCase {
    const char* name;
    std::string reply;
    CallResult expected;
};

const ReplyCase kReplies[] = {
    {"whole", Bytes({1, 2, 0, 0, 0}) + "no", CallResult::Answered},
    {"cut_short", Bytes({1, 2, 0, 0, 0}) + "n", CallResult::Malformed},
    {"a_byte_after_it", Bytes({1, 2, 0, 0, 0}) + "no!", CallResult::Malformed},
    {"a_bool_of_two", Bytes({2, 0, 0, 0, 0}), CallResult::Malformed},
};

TEST(TypedChannelTest, AReplyIsTakenOnlyWhole) {
    for (const ReplyCase& c : kReplies) {
        FunctionHandler nearHandler;
        FunctionHandler farHandler;
        farHandler.request = [&c](Operation, WireReader&, WireWriter& reply) {
            for (char byte : c.reply) reply.U8(static_cast<uint8_t>(byte));
            return true;
        };
        TwoSides sides;
        ASSERT_TRUE(sides.Start(nearHandler, farHandler)) << c.name;
        LoadRequest request;
        request.path = "np.dll";
        LoadReply reply;
        EXPECT_EQ(Call<Operation::LoadPlugin>(sides.Near(), request, reply), c.expected) << c.name;
        if (c.expected == CallResult::Answered) {
            EXPECT_TRUE(reply.loaded) << c.name;
            EXPECT_EQ(reply.reason, "no") << c.name;
        }
        EXPECT_FALSE(sides.Near().Broken()) << c.name << ": " << sides.Near().Fault();
    }
}

// A server of NPP_New that counts what it served.
struct NewServer {
    int served = 0;
    bool New(const NewInstanceRequest& request, ErrorReply& reply) {
        ++served;
        reply.error = static_cast<int16_t>(request.arguments.size());
        return true;
    }
};

TEST(TypedChannelTest, ARequestIsServedOnlyWholeAndAMalformedOneEndsTheChannel) {
    NewServer server;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [&server](Operation, WireReader& in, WireWriter& reply) {
        return Serve<Operation::NewInstance>(server, &NewServer::New, in, reply);
    };
    TwoSides sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));

    NewInstanceRequest request;
    request.instance = 1;
    request.type = "application/x-tessavok";
    request.arguments = {{"a", "1"}, {"b", "2"}};
    ErrorReply reply;
    ASSERT_EQ(Call<Operation::NewInstance>(sides.Near(), request, reply), CallResult::Answered)
        << sides.Near().Fault();
    EXPECT_EQ(reply.error, 2);

    // The same body with a byte more: refused before the server runs.
    WireWriter longer;
    request.Write(longer);
    longer.U8(0);
    std::string bytes;
    EXPECT_FALSE(sides.Near().Call(Operation::NewInstance, longer, bytes));
    EXPECT_EQ(server.served, 1);
    const std::string kFault = "a malformed message (NPP_New) came from the near side";
    EXPECT_EQ(sides.Far().Fault().substr(0, kFault.size()), kFault) << sides.Far().Fault();
}

// A server that refuses what it is asked, its body whole and well formed.
struct RefusingServer {
    int served = 0;
    bool New(const NewInstanceRequest&, ErrorReply& reply) {
        ++served;
        reply.error = 0;
        return false;
    }
};

TEST(TypedChannelTest, ARequestItsServerRefusesEndsTheChannelUnanswered) {
    RefusingServer server;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    farHandler.request = [&server](Operation, WireReader& in, WireWriter& reply) {
        return Serve<Operation::NewInstance>(server, &RefusingServer::New, in, reply);
    };
    TwoSides sides;
    ASSERT_TRUE(sides.Start(nearHandler, farHandler));
    NewInstanceRequest request;
    request.instance = 1;
    request.type = "application/x-tessavok";
    ErrorReply reply;
    EXPECT_EQ(Call<Operation::NewInstance>(sides.Near(), request, reply), CallResult::Broken);
    EXPECT_EQ(server.served, 1);
    const std::string kFault = "a malformed message (NPP_New) came from the near side";
    EXPECT_EQ(sides.Far().Fault().substr(0, kFault.size()), kFault) << sides.Far().Fault();
}

// The browser's side, counting the signals it was handed; it is asked nothing else.
class SignalCounter : public BrowserSideHandler {
public:
    int handled = 0;

    bool OnGetBrowserValue(const ValueRequest&, ValueReply&) override { return false; }
    bool OnUserAgent(const InstanceRequest&, UserAgentReply&) override { return false; }
    bool OnEvaluate(const EvaluateRequest&, ResultReply&) override { return false; }
    bool OnStatus(const StatusNote&) override { return false; }
    bool OnSetException(const ExceptionNote&) override { return false; }
    bool OnOutput(const OutputNote&) override { return false; }
    bool OnMisuse(const MisuseNote&) override { return false; }
    bool OnAsyncCalls(const AsyncCallsNote&) override { return false; }
    bool OnHeldObject(const HeldObjectNote&) override { return false; }
    bool OnQuitPosted(const Empty&) override { return false; }
    bool OnWindowLeftOpen(const WindowLeftOpenNote&) override { return false; }
    bool OnTopWindow(const TopWindowNote&) override { return false; }
    bool OnTimerLeft(const TimerLeftNote&) override { return false; }
    bool OnSharedStateChanged(const SharedStateNote&) override { return false; }
    void OnDialogShown(const DialogShownNote&) override { ++handled; }
    void OnDialogClosed(const DialogClosedNote&) override { ++handled; }
    void OnPressTarget(const PressTargetNote&) override { ++handled; }
};

// Each signal the browser receives, a body of it, and that body cut short by a byte and
// followed by one: only the whole body reaches the handler.
TEST(TypedChannelTest, ASignalIsHandledOnlyWhole) {
    DialogShownNote shown;
    shown.window = 0x10044;
    shown.tick = 123456;
    DialogClosedNote closed;
    closed.window = 0x10044;
    closed.tick = 123999;
    closed.owner = 2;
    PressTargetNote press;
    press.window = 0x20010;
    press.hitTest = -2;
    press.className = "Button";
    struct Case {
        const char* name;
        Operation operation;
        std::string whole;
    };
    const Case kCases[] = {
        {"dialog_shown", Operation::DialogShown, EncodeBody(shown)},
        {"dialog_closed", Operation::DialogClosed, EncodeBody(closed)},
        {"press_target", Operation::PressTarget, EncodeBody(press)},
    };
    for (const Case& c : kCases) {
        struct Body {
            const char* name;
            std::string bytes;
            int handled;
        };
        const Body kBodies[] = {
            {"whole", c.whole, 1},
            {"cut_short", c.whole.substr(0, c.whole.size() - 1), 0},
            {"a_byte_after_it", c.whole + '\0', 0},
        };
        for (const Body& body : kBodies) {
            SignalCounter browser;
            WireReader in(body.bytes);
            HandleSignalTo(browser, c.operation, in);
            EXPECT_EQ(browser.handled, body.handled) << c.name << ", " << body.name;
        }
    }
}

// An answer with a result that does not read, or names an object its receiver never sent,
// ends the channel with the operation named.
TEST(TypedChannelTest, AResultThatCannotBeTakenEndsTheChannel) {
    struct Case {
        const char* name;
        CallResult called;
        ObjectOwner owner;
    };
    const Case kCases[] = {
        {"malformed", CallResult::Malformed, ObjectOwner::Null},
        {"an_object_never_sent", CallResult::Answered, ObjectOwner::Receiver},
    };
    for (const Case& c : kCases) {
        FunctionHandler nearHandler;
        FunctionHandler farHandler;
        TwoSides sides;
        ASSERT_TRUE(sides.Start(nearHandler, farHandler)) << c.name;
        CountingRuntime runtime;
        ObjectBridge bridge(runtime, sides.Near());
        ResultReply reply;
        reply.answer = true;
        reply.result.type = VariantType::Object;
        reply.result.object.owner = c.owner;
        reply.result.object.id = 77;
        NPVariant result;
        EXPECT_FALSE(bridge.TakeResult(Operation::Invoke, c.called, reply, &result)) << c.name;
        EXPECT_EQ(sides.Near().Fault(), "a malformed answer to invoke came") << c.name;
        EXPECT_EQ(runtime.LiveObjects(), 0u) << c.name;
    }
}

}  // namespace

}  // namespace seam
