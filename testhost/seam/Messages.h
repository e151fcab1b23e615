#pragma once
// The body of every operation as a struct (OperationTable.h says which operation carries which).
// Each body declares its fields once, in the X-macro above its struct (BodyFields.h), and
// SEAM_BODY makes from it the members, the one Write and the one Read that lay the body out,
// the range checks and the layout text that Wire.h's list of operations shows. A Read takes
// the fields in order and fails on a body cut short and on a value out of its range; ReadBody
// fails besides on bytes left after it. The values shared by several bodies (an identifier,
// an object, a variant, a value) are tagged: each is laid out as its comment says, by its own
// Write and Read. Nothing here needs a Win32 or NPAPI header: a window handle is a u64, an
// object a reference by number, a variant its type and value; ObjectBridge turns them into
// the process's own.
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/seam/BodyFields.h"
#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/Wire.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

// --- Values shared by several bodies ---------------------------------------------------------

// No frame of this kind: the reply of a Post or a Signal.
struct None {};

// A body of no bytes.
#define SEAM_EMPTY(FIELD, RANGE)
struct Empty {
    SEAM_BODY(SEAM_EMPTY)
};

enum class IdentifierKind : uint8_t { String = 0, Integer = 1 };

// identifier: u8 IdentifierKind, then a string (String) or an i32 (Integer).
struct WireIdentifier {
    static constexpr const char* kWireName = "identifier";
    IdentifierKind kind = IdentifierKind::String;
    std::string name;
    int32_t number = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

enum class ObjectOwner : uint8_t {
    Null = 0,
    Sender = 1,    // the sender's own object; the receiver reaches it through a proxy
    Receiver = 2,  // an object of the receiver that the sender holds a proxy of
};

// object: u8 ObjectOwner, then u32 id (none for Null), the owner's number of the object.
struct WireObject {
    static constexpr const char* kWireName = "object";
    ObjectOwner owner = ObjectOwner::Null;
    uint32_t id = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// The numbers of NPVariantType (npruntime.h; ObjectBridge.cpp checks that they agree).
enum class VariantType : uint8_t {
    Void = 0,
    Null = 1,
    Bool = 2,
    Int32 = 3,
    Double = 4,
    String = 5,
    Object = 6,
};

// variant: u8 VariantType, then nothing (Void, Null), a bool, an i32, an f64, a string or an
// object.
struct WireVariant {
    static constexpr const char* kWireName = "variant";
    VariantType type = VariantType::Void;
    bool boolean = false;
    int32_t integer = 0;
    double number = 0;
    std::string text;
    WireObject object;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

enum class ValueKind : uint8_t { None = 0, Object = 1, Handle = 2, String = 3 };

// Value (NPP_GetValue and NPN_GetValue answers): u8 ValueKind, then nothing, an object, a u64
// (whatever fits in a pointer: a window handle, a boolean, a number) or a string.
struct WireValue {
    static constexpr const char* kWireName = "value";
    ValueKind kind = ValueKind::None;
    WireObject object;
    uint64_t handle = 0;
    std::string text;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

namespace wire {
using Identifier = Nested<WireIdentifier>;
using Object = Nested<WireObject>;
using Variant = Nested<WireVariant>;
using Value = Nested<WireValue>;
using Identifiers = List<U32, Identifier>;
using Variants = List<U32, Variant>;
}  // namespace wire

// --- Replies of several operations -----------------------------------------------------------

// An NPError.
#define SEAM_ERROR_REPLY(FIELD, RANGE) FIELD(I16, error)
struct ErrorReply {
    SEAM_BODY(SEAM_ERROR_REPLY)
};

// The member's answer.
#define SEAM_ANSWER_REPLY(FIELD, RANGE) FIELD(Bool, answer)
struct AnswerReply {
    SEAM_BODY(SEAM_ANSWER_REPLY)
};

// The member's answer and its result, void when the answer is false.
#define SEAM_RESULT_REPLY(FIELD, RANGE) FIELD(Bool, answer) FIELD(Variant, result)
struct ResultReply {
    SEAM_BODY(SEAM_RESULT_REPLY)
};

// --- Browser -> plug-in process --------------------------------------------------------------

// The path of the plug-in library.
#define SEAM_LOAD_REQUEST(FIELD, RANGE) FIELD(String, path)
struct LoadRequest {
    SEAM_BODY(SEAM_LOAD_REQUEST)
};

// Whether it loaded, and the reason why not.
#define SEAM_LOAD_REPLY(FIELD, RANGE) FIELD(Bool, loaded) FIELD(String, reason)
struct LoadReply {
    SEAM_BODY(SEAM_LOAD_REPLY)
};

// The version and size of the browser's table: NP_GetEntryPoints, then NP_Initialize.
#define SEAM_START_REQUEST(FIELD, RANGE) FIELD(U16, version) FIELD(U16, size)
struct StartRequest {
    SEAM_BODY(SEAM_START_REQUEST)
};

// Whether it started, the reason why not, and the version of the plug-in's callbacks.
#define SEAM_START_REPLY(FIELD, RANGE) \
    FIELD(Bool, started) FIELD(String, reason) FIELD(U16, callbacksVersion)
struct StartReply {
    SEAM_BODY(SEAM_START_REPLY)
};

// The plug-in's threads that NP_Shutdown and the library's unloading left running; empty for
// none.
#define SEAM_SHUTDOWN_REPLY(FIELD, RANGE) FIELD(String, problem)
struct ShutdownReply {
    SEAM_BODY(SEAM_SHUTDOWN_REPLY)
};

// One of NPP_New's argn/argv pairs.
#define SEAM_INSTANCE_ARGUMENT(FIELD, RANGE) FIELD(String, name) FIELD(String, value)
struct InstanceArgument {
    SEAM_BODY(SEAM_INSTANCE_ARGUMENT)
};

namespace wire {
using Arguments = List<U16, Group<InstanceArgument>>;
}  // namespace wire

// NPP_New's type, mode and arguments.
#define SEAM_NEW_INSTANCE_REQUEST(FIELD, RANGE) \
    FIELD(U32, instance) FIELD(String, type) FIELD(U16, mode) FIELD(Arguments, arguments)
struct NewInstanceRequest {
    SEAM_BODY(SEAM_NEW_INSTANCE_REQUEST)
};

// NPP_SetWindow's NPWindow: the page window and the place of the plug-in window in it, the
// clip rectangle and the NPWindowType.
// clang-format off
#define SEAM_SET_WINDOW_REQUEST(FIELD, RANGE) \
    FIELD(U32, instance)                      \
    FIELD(U64, pageWindow)                    \
    FIELD(I32, x)                             \
    FIELD(I32, y)                             \
    FIELD(U32, width)                         \
    FIELD(U32, height)                        \
    FIELD(U16, clipTop)                       \
    FIELD(U16, clipLeft)                      \
    FIELD(U16, clipBottom)                    \
    FIELD(U16, clipRight)                     \
    FIELD(U32, windowType)
// clang-format on
struct SetWindowRequest {
    SEAM_BODY(SEAM_SET_WINDOW_REQUEST)
};

// The NPError and the plug-in window, made in the plug-in process as a child of the page
// window.
#define SEAM_SET_WINDOW_REPLY(FIELD, RANGE) FIELD(I16, error) FIELD(U64, pluginWindow)
struct SetWindowReply {
    SEAM_BODY(SEAM_SET_WINDOW_REPLY)
};

// An NPPVariable or NPNVariable asked of an instance.
#define SEAM_VALUE_REQUEST(FIELD, RANGE) FIELD(U32, instance) FIELD(U32, variable)
struct ValueRequest {
    SEAM_BODY(SEAM_VALUE_REQUEST)
};

// The NPError and the value.
#define SEAM_VALUE_REPLY(FIELD, RANGE) FIELD(I16, error) FIELD(Value, value)
struct ValueReply {
    SEAM_BODY(SEAM_VALUE_REPLY)
};

#define SEAM_INSTANCE_REQUEST(FIELD, RANGE) FIELD(U32, instance)
struct InstanceRequest {
    SEAM_BODY(SEAM_INSTANCE_REQUEST)
};

// Quit's reply is the plug-in process's ObjectLedger (ObjectLedger.h).

// --- Either direction, addressed to an object of the receiver --------------------------------

#define SEAM_OBJECT_REQUEST(FIELD, RANGE) FIELD(Object, object)
struct ObjectRequest {
    SEAM_BODY(SEAM_OBJECT_REQUEST)
};

#define SEAM_MEMBER_REQUEST(FIELD, RANGE) FIELD(Object, object) FIELD(Identifier, name)
struct MemberRequest {
    SEAM_BODY(SEAM_MEMBER_REQUEST)
};

// invokeDefault and construct: the object and the arguments.
#define SEAM_CALL_REQUEST(FIELD, RANGE) FIELD(Object, object) FIELD(Variants, arguments)
struct CallRequest {
    SEAM_BODY(SEAM_CALL_REQUEST)
};

#define SEAM_INVOKE_REQUEST(FIELD, RANGE) \
    FIELD(Object, object) FIELD(Identifier, name) FIELD(Variants, arguments)
struct InvokeRequest {
    SEAM_BODY(SEAM_INVOKE_REQUEST)
};

#define SEAM_SET_PROPERTY_REQUEST(FIELD, RANGE) \
    FIELD(Object, object) FIELD(Identifier, name) FIELD(Variant, value)
struct SetPropertyRequest {
    SEAM_BODY(SEAM_SET_PROPERTY_REQUEST)
};

// The member's answer and the names.
#define SEAM_ENUMERATE_REPLY(FIELD, RANGE) FIELD(Bool, answer) FIELD(Identifiers, names)
struct EnumerateReply {
    SEAM_BODY(SEAM_ENUMERATE_REPLY)
};

// The id of the receiver's object, and the times the proxy received it.
#define SEAM_RELEASE_NOTE(FIELD, RANGE) FIELD(U32, id) FIELD(U32, received)
struct ReleaseNote {
    SEAM_BODY(SEAM_RELEASE_NOTE)
};

// --- Plug-in process -> browser --------------------------------------------------------------

// Whether the browser gave a user agent, and the user agent.
#define SEAM_USER_AGENT_REPLY(FIELD, RANGE) FIELD(Bool, present) FIELD(String, agent)
struct UserAgentReply {
    SEAM_BODY(SEAM_USER_AGENT_REPLY)
};

#define SEAM_STATUS_NOTE(FIELD, RANGE) FIELD(U32, instance) FIELD(String, text)
struct StatusNote {
    SEAM_BODY(SEAM_STATUS_NOTE)
};

#define SEAM_EXCEPTION_NOTE(FIELD, RANGE) FIELD(Object, object) FIELD(String, message)
struct ExceptionNote {
    SEAM_BODY(SEAM_EXCEPTION_NOTE)
};

#define SEAM_EVALUATE_REQUEST(FIELD, RANGE) \
    FIELD(U32, instance) FIELD(Object, object) FIELD(String, script)
struct EvaluateRequest {
    SEAM_BODY(SEAM_EVALUATE_REQUEST)
};

// Bytes the plug-in process wrote to its standard output.
#define SEAM_OUTPUT_NOTE(FIELD, RANGE) FIELD(String, text)
struct OutputNote {
    SEAM_BODY(SEAM_OUTPUT_NOTE)
};

#define SEAM_DIALOG_SHOWN_NOTE(FIELD, RANGE) FIELD(U64, window) FIELD(U32, tick)
struct DialogShownNote {
    SEAM_BODY(SEAM_DIALOG_SHOWN_NOTE)
};

// The owner at the close: 0 unknown, 1 enabled, 2 disabled (the numbers of OwnerAtClose,
// desktop/DialogMessageHook.h).
#define SEAM_DIALOG_CLOSED_NOTE(FIELD, RANGE) \
    FIELD(U64, window) FIELD(U32, tick) RANGE(U32, owner, 0, kMostOwner)
struct DialogClosedNote {
    static constexpr uint32_t kMostOwner = 2;
    SEAM_BODY(SEAM_DIALOG_CLOSED_NOTE)
};

// The window a press went to, its hit-test code and class name.
#define SEAM_PRESS_TARGET_NOTE(FIELD, RANGE) \
    FIELD(U64, window) FIELD(I32, hitTest) FIELD(String, className)
struct PressTargetNote {
    SEAM_BODY(SEAM_PRESS_TARGET_NOTE)
};

// A Misuse record, standing for itself and more instances of its kind after it. Sent again,
// as the count after it grows, for the instances added (1 + more of them). otherKinds:
// misuse of kinds past the kept ones since the last note; a note for those alone has an
// empty call and rule.
#define SEAM_MISUSE_NOTE(FIELD, RANGE) \
    FIELD(String, call)                \
    FIELD(String, arguments) FIELD(String, rule) FIELD(U32, more) FIELD(U32, otherKinds)
struct MisuseNote {
    SEAM_BODY(SEAM_MISUSE_NOTE)
};

// A HeldObject record, sent for each object the plug-in still held when NPP_Destroy returned.
#define SEAM_HELD_OBJECT_NOTE(FIELD, RANGE) \
    FIELD(String, object) FIELD(String, obtained) FIELD(U32, references)
struct HeldObjectNote {
    SEAM_BODY(SEAM_HELD_OBJECT_NOTE)
};

// The class name and title of a top-level window of the plug-in still open once NP_Shutdown
// had returned, sent before the Shutdown reply.
#define SEAM_WINDOW_LEFT_OPEN_NOTE(FIELD, RANGE) FIELD(String, className) FIELD(String, title)
struct WindowLeftOpenNote {
    SEAM_BODY(SEAM_WINDOW_LEFT_OPEN_NOTE)
};

// A TimerRecord, sent for each timer-queue timer of the plug-in not deleted once NP_Shutdown
// had returned that would still fire, before the Shutdown reply.
#define SEAM_TIMER_LEFT_NOTE(FIELD, RANGE) \
    FIELD(String, callback) FIELD(U32, dueMs) FIELD(U32, periodMs)
struct TimerLeftNote {
    SEAM_BODY(SEAM_TIMER_LEFT_NOTE)
};

// A SharedStateChange of the plug-in process, seen once an entry point had returned and sent
// before its reply: what (its What's number), the entry point, the directory before and after.
#define SEAM_SHARED_STATE_NOTE(FIELD, RANGE) \
    RANGE(U32, what, 0, kMostWhat) FIELD(String, call) FIELD(String, from) FIELD(String, to)
struct SharedStateNote {
    static constexpr uint32_t kMostWhat = 1;
    SEAM_BODY(SEAM_SHARED_STATE_NOTE)
};

// A top-level window of the plug-in process's main thread made (0), shown (1) or destroyed
// (2), as TopWindowChange (desktop/DialogMessageHook.h) gives it: what it was then, since it
// may be gone by the time the note is served.
// clang-format off
#define SEAM_TOP_WINDOW_NOTE(FIELD, RANGE)  \
    RANGE(U32, change, 0, kMostChange)      \
    FIELD(U64, window)                      \
    FIELD(U32, tick)                        \
    FIELD(String, className)                \
    FIELD(String, title)                    \
    FIELD(U64, owner)                       \
    FIELD(String, ownerClass)               \
    FIELD(Bool, dialog)
// clang-format on
struct TopWindowNote {
    static constexpr uint32_t kMostChange = 2;
    SEAM_BODY(SEAM_TOP_WINDOW_NOTE)
};

// NPN_PluginThreadAsyncCall requests so far, and those of them run (never more than asked).
#define SEAM_ASYNC_CALLS_NOTE(FIELD, RANGE) FIELD(U32, asked) RANGE(U32, run, 0, asked)
struct AsyncCallsNote {
    SEAM_BODY(SEAM_ASYNC_CALLS_NOTE)
};

// --- The table's operations as types ---------------------------------------------------------

// Message<Operation::X>::Body and ::Reply are X's body types, kKind how its body goes.
template <Operation operation>
struct Message;
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    template <>                                               \
    struct Message<Operation::name> {                         \
        using Body = body;                                    \
        using Reply = reply;                                  \
        static constexpr FrameKind kKind = FrameKind::kind;   \
    };
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION

template <Operation operation>
using BodyOf = typename Message<operation>::Body;
template <Operation operation>
using ReplyOf = typename Message<operation>::Reply;

// One row of the table, for whoever goes through every operation.
struct OperationRow {
    Operation operation;
    const char* name;  // the enum's
    FrameKind kind;
    const char* body;   // the body type's name, "None" for none
    const char* reply;  // the reply's
};
extern const OperationRow kOperations[];
extern const size_t kOperationCount;
// The row of operation, or null for a number the table does not list.
const OperationRow* FindOperation(uint16_t number);

// The list of operations and their layouts, as Wire.h's comment shows it between its BEGIN
// and END lines: each line whole, "//" and its newline included.
std::string OperationLayouts();

// The whole of bytes as a body: false when it is cut short, has a value out of range or bytes
// left over.
template <class Body>
bool ReadBody(WireReader& in, Body& body) {
    return body.Read(in) && in.AtEnd();
}
template <class Body>
bool ReadBody(const std::string& bytes, Body& body) {
    WireReader in(bytes);
    return ReadBody(in, body);
}
template <class Body>
std::string EncodeBody(const Body& body) {
    WireWriter out;
    body.Write(out);
    return out.Data();
}

// Any body the table lists, by operation and side, read and dropped: for the fuzzing of
// every Read.
enum class BodySide { Body, Reply };
enum class Decoded {
    Whole,      // a body of the operation's type, as ReadBody takes it
    Malformed,  // ReadBody refused it
    NoBody,     // the operation has no such body (a Post's reply, a number not listed)
};
Decoded DecodeBody(uint16_t operation, BodySide side, const std::string& bytes);

}  // namespace seam
