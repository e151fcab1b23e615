// Every operation of OperationTable.h with the bodies of Messages.h: each body written from a
// sample, read back whole and written again to the same bytes; every shorter cut, and one
// byte more, refused. A row without a body, a body type without a sample here, or a Write
// and a Read that disagree fail here.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "testhost/seam/Messages.h"
#include "tests/testhost/seam/Bytes.h"

namespace seam {

// For gtest's messages.
void PrintTo(Decoded decoded, std::ostream* pOut) {
    *pOut << (decoded == Decoded::Whole       ? "Whole"
              : decoded == Decoded::Malformed ? "Malformed"
                                              : "NoBody");
}

namespace {

// --- One sample of every body type, each value set and unlike its default ------------------

WireObject SampleObject(ObjectOwner owner, uint32_t id) {
    WireObject object;
    object.owner = owner;
    object.id = id;
    return object;
}

// The kind stays at its default here; samples that want an integer identifier set kind and number
// themselves.
WireIdentifier SampleName(const std::string& name) {
    WireIdentifier identifier;
    identifier.name = name;
    return identifier;
}

// Only the member that belongs to the type gets a telling value; the others stay zero or empty.
// -70000 has a sign and does not fit 16 bits, -2.5 is exact in binary, and the text has 6 bytes
// for 5 characters, so a length counted in characters would show.
WireVariant SampleVariant(VariantType type) {
    WireVariant variant;
    variant.type = type;
    variant.boolean = type == VariantType::Bool;
    variant.integer = type == VariantType::Int32 ? -70000 : 0;
    variant.number = type == VariantType::Double ? -2.5 : 0;
    variant.text = type == VariantType::String ? "h\xC3\xA9llo" : "";
    if (type == VariantType::Object) variant.object = SampleObject(ObjectOwner::Sender, 9);
    return variant;
}

// Every kind of variant, in order, as the arguments of a call.
std::vector<WireVariant> SampleArguments() {
    std::vector<WireVariant> arguments;
    // The loop counts from 0 to Object, so it relies on the enumerators having no gaps and on
    // Object being the last: a type added behind it would get no sample.
    for (int type = 0; type <= static_cast<int>(VariantType::Object); ++type)
        arguments.push_back(SampleVariant(static_cast<VariantType>(type)));
    return arguments;
}

// A body type without a sample of its own falls here, and its rows fail.
template <class Body>
bool Sample(Body&) {
    // Overload resolution prefers an ordinary function to a template when both match equally well,
    // so this one is chosen just for types that have no overload below. BodyFault turns the false
    // into a message that names the type.
    return false;
}

bool Sample(Empty&) {
    return true;
}
bool Sample(ObjectLedger& v) {
    // The values all differ so that fields read in another order than written are noticed. If Read
    // swapped the first two, 1 and 2 would come back as 2 and 1, and the second encoding would
    // differ from the first; equal values would hide it.
    v.liveObjects = 1;
    v.stubs = 2;
    v.proxies = 3;
    v.strayReferences = 4;
    v.outstandingBlocks = 5;
    v.badFrees = 6;
    return true;
}
bool Sample(ErrorReply& v) {
    v.error = -2;
    return true;
}
bool Sample(AnswerReply& v) {
    v.answer = true;
    return true;
}
bool Sample(ResultReply& v) {
    v.answer = true;
    v.result = SampleVariant(VariantType::String);
    return true;
}
bool Sample(LoadRequest& v) {
    v.path = "C:\\plugins\\npTessavok.dll";
    return true;
}
bool Sample(LoadReply& v) {
    v.loaded = true;
    v.reason = "no reason";
    return true;
}
bool Sample(StartRequest& v) {
    v.version = 27;
    v.size = 0x1F4;
    return true;
}
bool Sample(StartReply& v) {
    v.started = true;
    v.reason = "started";
    v.callbacksVersion = 27;
    return true;
}
bool Sample(ShutdownReply& v) {
    v.problem = "a thread still runs";
    return true;
}
bool Sample(NewInstanceRequest& v) {
    v.instance = 3;
    v.type = "application/x-tessavok";
    v.mode = 1;
    // The empty pair stands in the middle, so its zero lengths must not end the list or shift the
    // pair behind it. The last value has a character of two bytes.
    v.arguments = {{"width", "300"}, {"", ""}, {"name", "h\xC3\xA9"}};
    return true;
}
bool Sample(SetWindowRequest& v) {
    v.instance = 3;
    // Each byte is different, so halves or bytes exchanged between Write and Read change what is
    // written again.
    v.pageWindow = 0x0102030405060708ull;
    v.x = -10;
    v.y = 20;
    v.width = 300;
    v.height = 200;
    // The clip edges fit the size above: 1 + 200 gives the bottom 201, and 2 + 300 the right 302.
    // No two of the four are equal, so an exchanged pair shows.
    v.clipTop = 1;
    v.clipLeft = 2;
    v.clipBottom = 201;
    v.clipRight = 302;
    v.windowType = 1;
    return true;
}
bool Sample(SetWindowReply& v) {
    v.error = 1;
    // The upper half is set, so the value does not fit 32 bits.
    v.pluginWindow = 0xFFFFFFFF00001234ull;
    return true;
}
bool Sample(ValueRequest& v) {
    v.instance = 3;
    v.variable = 15;
    return true;
}
bool Sample(ValueReply& v) {
    v.error = 0;
    v.value.kind = ValueKind::Object;
    v.value.object = SampleObject(ObjectOwner::Sender, 1);
    return true;
}
bool Sample(InstanceRequest& v) {
    // The top bit is set: this is 2147483649 unsigned, but negative if taken as a signed 32-bit
    // number.
    v.instance = 0x80000001u;
    return true;
}
bool Sample(ObjectRequest& v) {
    v.object = SampleObject(ObjectOwner::Receiver, 5);
    return true;
}
bool Sample(MemberRequest& v) {
    v.object = SampleObject(ObjectOwner::Receiver, 5);
    v.name = SampleName("TestDlg");
    return true;
}
bool Sample(CallRequest& v) {
    v.object = SampleObject(ObjectOwner::Receiver, 5);
    // One call carries every kind of variant, so a kind that reads more or fewer bytes than it
    // wrote also disturbs those behind it.
    v.arguments = SampleArguments();
    return true;
}
bool Sample(InvokeRequest& v) {
    v.object = SampleObject(ObjectOwner::Receiver, 5);
    // MemberRequest's sample covers a name given as text; this one covers the integer form, with a
    // negative number.
    v.name.kind = IdentifierKind::Integer;
    v.name.number = -3;
    v.arguments = SampleArguments();
    return true;
}
bool Sample(SetPropertyRequest& v) {
    v.object = SampleObject(ObjectOwner::Receiver, 5);
    v.name = SampleName("width");
    v.value = SampleVariant(VariantType::Double);
    return true;
}
bool Sample(EnumerateReply& v) {
    v.answer = true;
    // The list mixes a text, an empty text and an integer, so each entry has to be read by its own
    // kind.
    v.names = {SampleName("a"), SampleName("")};
    v.names.push_back(WireIdentifier());
    v.names.back().kind = IdentifierKind::Integer;
    v.names.back().number = 7;
    return true;
}
bool Sample(ReleaseNote& v) {
    v.id = 5;
    v.received = 2;
    return true;
}
bool Sample(UserAgentReply& v) {
    v.present = true;
    v.agent = "an NPAPI browser";
    return true;
}
bool Sample(StatusNote& v) {
    v.instance = 3;
    v.text = "loading";
    return true;
}
bool Sample(ExceptionNote& v) {
    // The Null owner appears in no other sample.
    v.object = SampleObject(ObjectOwner::Null, 0);
    v.message = "no such member";
    return true;
}
bool Sample(EvaluateRequest& v) {
    v.instance = 3;
    v.object = SampleObject(ObjectOwner::Receiver, 1);
    v.script = "1 + 1";
    return true;
}
bool Sample(OutputNote& v) {
    v.text = "NPP_New\r\n";
    return true;
}
bool Sample(DialogShownNote& v) {
    v.window = 0x10044;
    v.tick = 123456;
    return true;
}
bool Sample(DialogClosedNote& v) {
    v.window = 0x10044;
    v.tick = 123999;
    // The largest owner in range must still be taken; kOutOfRange has one beyond it that must be
    // refused.
    v.owner = DialogClosedNote::kMostOwner;
    return true;
}
bool Sample(PressTargetNote& v) {
    v.window = 0x20010;
    v.hitTest = -2;
    v.className = "Button";
    return true;
}
bool Sample(MisuseNote& v) {
    v.call = "NPN_GetValue";
    v.arguments = "(npp, 15, null)";
    v.rule = "the value pointer must not be null";
    v.more = 399997;
    v.otherKinds = 12;
    return true;
}
bool Sample(AsyncCallsNote& v) {
    // The number run may not exceed the number asked, so these two cannot be chosen freely:
    // kOutOfRange has 2 run of 1 asked, which is refused.
    v.asked = 4;
    v.run = 3;
    return true;
}
bool Sample(WindowLeftOpenNote& v) {
    v.className = "MisbehavingLeftOpen";
    v.title = "left open";
    return true;
}
bool Sample(TopWindowNote& v) {
    v.change = 1;
    v.window = 0x10086;
    v.tick = 123456;
    v.className = "MisbehavingPopup";
    v.title = "please wait";
    v.owner = 0x2004C;
    v.ownerClass = "TessavokBrowser";
    v.dialog = false;
    return true;
}
bool Sample(TimerLeftNote& v) {
    v.callback = "npTimerNeverDeleted.dll+0x1A2B";
    v.dueMs = 60000;
    v.periodMs = 60000;
    return true;
}
bool Sample(SharedStateNote& v) {
    v.what = 0;
    v.call = "NP_Initialize";
    v.from = "C:\\users\\tester";
    v.to = "C:\\plugins";
    return true;
}
bool Sample(HeldObjectNote& v) {
    v.object = "an object of class npX.dll+0x4020";
    v.obtained = "NPN_CreateObject";
    v.references = 2;
    return true;
}

// --- The checks of one body type -------------------------------------------------------------

// Empty when the body type keeps its bytes: what went wrong otherwise.
template <class Body>
std::string BodyFault(const char* typeName, uint16_t operation, BodySide side) {
    Body sample;
    if (!Sample(sample)) return std::string("no sample of ") + typeName + " in this test";
    std::string bytes = EncodeBody(sample);
    // Empty is the one type that may write nothing; for another, no bytes would make the
    // comparisons below pass without checking a value.
    if (bytes.empty() && !std::is_same<Body, Empty>::value) return "writes no bytes";
    Body back;
    if (!ReadBody(bytes, back)) return "does not read back what it wrote";
    // Comparing the encodings instead of the fields spares the body types an operator==.
    if (EncodeBody(back) != bytes) return "reads back other values than it wrote";
    // ReadBody was told the type; DecodeBody has to find it from the number and the side, so this
    // also checks that the operation leads to the right body.
    if (DecodeBody(operation, side, bytes) != Decoded::Whole) return "DecodeBody refuses it";
    // Cuts run from 0 to one byte short of the whole. For Empty, whose size is 0, the loop does
    // not run.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Body truncated;
        if (ReadBody(bytes.substr(0, cut), truncated))
            return "takes a body cut to " + std::to_string(cut) + " bytes";
    }
    Body longer;
    // The char '\0' appends a real zero byte; the string literal "\0" would append nothing.
    if (ReadBody(bytes + '\0', longer)) return "takes a byte after the body";
    return std::string();
}

template <class Body>
std::string SideFault(const char* typeName, uint16_t operation, BodySide side) {
    // With if constexpr the other branch is not instantiated for None, which therefore needs no
    // Sample, Write or Read. None counts as no fault here, so CheckRow tests separately whether it
    // is allowed.
    if constexpr (std::is_same<Body, None>::value) {
        return std::string();
    } else {
        return BodyFault<Body>(typeName, operation, side);
    }
}

template <Operation operation>
void CheckRow(const char* name, const char* bodyName, const char* replyName) {
    using Body = BodyOf<operation>;
    using Reply = ReplyOf<operation>;
    uint16_t number = static_cast<uint16_t>(operation);
    bool isRequest = Message<operation>::kKind == FrameKind::Request;
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_FALSE((std::is_same<Body, None>::value)) << name << " has no body";
    EXPECT_EQ(isRequest, !(std::is_same<Reply, None>::value))
        << name << ": a Request has a reply, a Post or a Signal none";
    EXPECT_EQ(SideFault<Body>(bodyName, number, BodySide::Body), "") << name << "'s body";
    EXPECT_EQ(SideFault<Reply>(replyName, number, BodySide::Reply), "") << name << "'s reply";
    // A Post or a Signal must give NoBody for its reply side, not Whole, even though the bytes are
    // empty.
    if (!isRequest) {
        EXPECT_EQ(DecodeBody(number, BodySide::Reply, ""), Decoded::NoBody) << name;
    }
}

TEST(MessageBodiesTest, EveryOperationOfTheTableKeepsItsBodies) {
// Each row of the table expands to one CheckRow call, with the names turned into text for the
// messages, so a new row is checked without a change here.
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    CheckRow<Operation::name>(#name, #body, #reply);
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
}

TEST(MessageBodiesTest, TheTableListsEachNumberAndNameOnce) {
    std::set<uint16_t> numbers;
    std::set<std::string> names;
    for (size_t i = 0; i < kOperationCount; ++i) {
        const OperationRow& row = kOperations[i];
        uint16_t number = static_cast<uint16_t>(row.operation);
        EXPECT_TRUE(numbers.insert(number).second) << row.name << " repeats " << number;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // The addresses are compared: the lookup must return this very row, not one that merely
        // has the same number.
        EXPECT_EQ(FindOperation(number), &row) << row.name;
        EXPECT_NE(std::string(OperationName(row.operation)), "an unknown operation") << row.name;
        EXPECT_NE(row.kind, FrameKind::Reply) << row.name;
        EXPECT_NE(row.kind, FrameKind::Part) << row.name;
    }
    // The set is sorted, so its last element is the largest number, and one more is surely not in
    // the table.
    uint16_t unlisted = static_cast<uint16_t>(*numbers.rbegin() + 1);
    for (uint16_t number : {uint16_t(0), unlisted}) {
        EXPECT_EQ(FindOperation(number), nullptr) << number;
        EXPECT_EQ(DecodeBody(number, BodySide::Body, ""), Decoded::NoBody) << number;
    }
}

// Bodies whose every byte is there but a value is out of its range.
struct OutOfRange {
    const char* name;
    Operation operation;
    BodySide side;
    std::string bytes;
};

// The bytes follow the field order, low byte first. In the first case 2 is the owner, 5 0 0 0 the
// id, the next 2 an identifier kind that does not exist, and four bytes follow it. The last case
// claims 65535 arguments with nothing behind the count, though each needs at least two 4-byte
// lengths.
const OutOfRange kOutOfRange[] = {
    {"identifier_of_no_kind", Operation::HasMethod, BodySide::Body,
     Bytes({2, 5, 0, 0, 0, 2, 0, 0, 0, 0})},
    {"object_of_no_owner", Operation::Invalidate, BodySide::Body, Bytes({3, 5, 0, 0, 0})},
    {"variant_of_no_type", Operation::SetProperty, BodySide::Body,
     Bytes({2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
    {"value_of_no_kind", Operation::GetPluginValue, BodySide::Reply, Bytes({0, 0, 4})},
    {"bool_neither_0_nor_1", Operation::HasMethod, BodySide::Reply, Bytes({2})},
    {"owner_at_close_beyond_disabled", Operation::DialogClosed, BodySide::Body,
     Bytes({1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0})},
    {"more_asynchronous_calls_run_than_asked", Operation::AsyncCalls, BodySide::Body,
     Bytes({1, 0, 0, 0, 2, 0, 0, 0})},
    {"more_arguments_than_bytes", Operation::InvokeDefault, BodySide::Body,
     Bytes({2, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
    {"more_instance_arguments_than_bytes", Operation::NewInstance, BodySide::Body,
     Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF})},
};

TEST(MessageBodiesTest, AValueOutOfItsRangeIsRefused) {
    for (const OutOfRange& c : kOutOfRange) {
        // Malformed, as opposed to NoBody, shows that the operation and side were found and that
        // the value was the reason for the refusal.
        EXPECT_EQ(DecodeBody(static_cast<uint16_t>(c.operation), c.side, c.bytes),
                  Decoded::Malformed)
            << c.name;
    }
}

}  // namespace

}  // namespace seam
