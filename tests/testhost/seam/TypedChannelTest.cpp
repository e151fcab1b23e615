// The typed layer over the channel (TypedChannel.h, Handlers.h): a call's reply read whole as
// its type, a request's body read whole before its server runs and a refusal that ends the
// channel, between two sides in one program.
#include <gtest/gtest.h>

#include <string>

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
