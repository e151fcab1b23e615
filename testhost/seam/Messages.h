#pragma once
// The body of every operation as a struct with one Write and one Read, the only code that
// lays a body out (OperationTable.h says which operation carries which). The layout is in
// each struct's comment, in the values of Wire.h. A Read takes the struct's values in order
// and fails on a body cut short and on a value out of its range; ReadBody fails besides on
// bytes left after it. Nothing here needs a Win32 or NPAPI header: a window handle is a u64,
// an object a reference by number, a variant its type and value; ObjectBridge turns them into
// the process's own.
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/Wire.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

// --- Values shared by several bodies ---------------------------------------------------------

// No frame of this kind: the reply of a Post or a Signal.
struct None {};

// A body of no bytes.
struct Empty {
    void Write(WireWriter&) const {}
    bool Read(WireReader& in) { return in.Ok(); }
};

enum class IdentifierKind : uint8_t { String = 0, Integer = 1 };

// identifier: u8 IdentifierKind, then a string (String) or an i32 (Integer).
struct WireIdentifier {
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
    ValueKind kind = ValueKind::None;
    WireObject object;
    uint64_t handle = 0;
    std::string text;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// --- Replies of several operations -----------------------------------------------------------

// i16 NPError.
struct ErrorReply {
    int16_t error = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// bool, the member's answer.
struct AnswerReply {
    bool answer = false;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// bool answer, variant result (void when the answer is false).
struct ResultReply {
    bool answer = false;
    WireVariant result;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// --- Browser -> plug-in process --------------------------------------------------------------

// string path of the plug-in library.
struct LoadRequest {
    std::string path;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// bool loaded, string reason (why not).
struct LoadReply {
    bool loaded = false;
    std::string reason;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u16 version, u16 size of the browser's table: NP_GetEntryPoints, then NP_Initialize.
struct StartRequest {
    uint16_t version = 0;
    uint16_t size = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// bool started, string reason (why not), u16 version of the plug-in's callbacks.
struct StartReply {
    bool started = false;
    std::string reason;
    uint16_t callbacksVersion = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// string problem: NP_Shutdown and the library's unloading left the plug-in's threads
// running; empty for none.
struct ShutdownReply {
    std::string problem;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// One of NPP_New's argn/argv pairs: string name, string value.
struct InstanceArgument {
    std::string name;
    std::string value;
};

// instance, string type, u16 mode, u16 argc, argc x (string name, string value).
struct NewInstanceRequest {
    uint32_t instance = 0;
    std::string type;
    uint16_t mode = 0;
    std::vector<InstanceArgument> arguments;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// instance, u64 page window, i32 x, i32 y, u32 width, u32 height, u16 clip top, left,
// bottom, right, u32 NPWindowType.
struct SetWindowRequest {
    uint32_t instance = 0;
    uint64_t pageWindow = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t clipTop = 0;
    uint16_t clipLeft = 0;
    uint16_t clipBottom = 0;
    uint16_t clipRight = 0;
    uint32_t windowType = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// i16 NPError, u64 plug-in window (made in the plug-in process as a child of the page window).
struct SetWindowReply {
    int16_t error = 0;
    uint64_t pluginWindow = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// instance, u32 NPPVariable or NPNVariable.
struct ValueRequest {
    uint32_t instance = 0;
    uint32_t variable = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// i16 NPError, a Value.
struct ValueReply {
    int16_t error = 0;
    WireValue value;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// instance.
struct InstanceRequest {
    uint32_t instance = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// Quit's reply is the plug-in process's ObjectLedger: its six counts, u32 each, in order.

// --- Either direction, addressed to an object of the receiver --------------------------------

// object.
struct ObjectRequest {
    WireObject object;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// object, identifier.
struct MemberRequest {
    WireObject object;
    WireIdentifier name;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// object, u32 argc, argc x variant.
struct CallRequest {
    WireObject object;
    std::vector<WireVariant> arguments;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// object, identifier, u32 argc, argc x variant.
struct InvokeRequest {
    WireObject object;
    WireIdentifier name;
    std::vector<WireVariant> arguments;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// object, identifier, variant.
struct SetPropertyRequest {
    WireObject object;
    WireIdentifier name;
    WireVariant value;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// bool answer, u32 count, count x identifier.
struct EnumerateReply {
    bool answer = false;
    std::vector<WireIdentifier> names;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u32 id of the receiver's object, u32 times the proxy received it.
struct ReleaseNote {
    uint32_t id = 0;
    uint32_t received = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// --- Plug-in process -> browser --------------------------------------------------------------

// bool present, string user agent.
struct UserAgentReply {
    bool present = false;
    std::string agent;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// instance, string text.
struct StatusNote {
    uint32_t instance = 0;
    std::string text;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// object, string message.
struct ExceptionNote {
    WireObject object;
    std::string message;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// instance, object, string script.
struct EvaluateRequest {
    uint32_t instance = 0;
    WireObject object;
    std::string script;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// string, bytes the plug-in process wrote to its standard output.
struct OutputNote {
    std::string text;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u64 window, u32 tick.
struct DialogShownNote {
    uint64_t window = 0;
    uint32_t tick = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u64 window, u32 tick, u32 the owner at the close: 0 unknown, 1 enabled, 2 disabled (the
// numbers of OwnerAtClose, desktop/DialogMessageHook.h).
struct DialogClosedNote {
    static constexpr uint32_t kMostOwner = 2;
    uint64_t window = 0;
    uint32_t tick = 0;
    uint32_t owner = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u64 window, i32 hit-test code, string class name.
struct PressTargetNote {
    uint64_t window = 0;
    int32_t hitTest = 0;
    std::string className;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// string call, string arguments, string rule, u32 more: a Misuse record, standing for itself
// and more instances of its kind after it. Sent again, as the count after it grows, for the
// instances added (1 + more of them).
struct MisuseNote {
    std::string call;
    std::string arguments;
    std::string rule;
    uint32_t more = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

// u32 NPN_PluginThreadAsyncCall requests, u32 of them run, so far (never more than asked).
struct AsyncCallsNote {
    uint32_t asked = 0;
    uint32_t run = 0;

    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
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
