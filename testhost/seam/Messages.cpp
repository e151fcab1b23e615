/*
 * Turns the bodies of operations into bytes and back, and finds an operation's row or body types
 * from its number. Each Write puts out its fields in the order its Read takes them, so the two
 * must change together. Bodies nest: a request calls the Write or Read of the object, identifier
 * or variant inside it, so no Read here tests for the end of the bytes; ReadBody does that once,
 * around the outermost. A Read that fails may leave its struct half filled, so the contents count
 * only after true.
 */
#include "testhost/seam/Messages.h"

namespace seam {

namespace {

// A count of items, each at least one byte: more than the bytes left is a body cut short,
// refused before anything is set aside for it.
bool CountFits(WireReader& in, uint32_t count) {
    // Ok comes first because a count that could not be read means nothing. With 4 bytes left a
    // count of 5 is refused; a count of 4 passes, and the items' own reads decide the rest.
    return in.Ok() && count <= in.Remaining();
}

template <class Item>
void WriteItems(WireWriter& out, const std::vector<Item>& items) {
    out.U32(static_cast<uint32_t>(items.size()));
    for (const Item& item : items) item.Write(out);
}

// Replaces whatever items held. A count of 0 gives an empty list and true; otherwise the first
// item that fails ends the reading, with the later ones still at their defaults.
template <class Item>
bool ReadItems(WireReader& in, std::vector<Item>& items) {
    uint32_t count = in.U32();
    if (!CountFits(in, count)) return false;
    items.assign(count, Item());
    for (Item& item : items) {
        if (!item.Read(in)) return false;
    }
    return true;
}

// Only the verdict leaves this function; the decoded body is dropped.
template <class Body>
Decoded Decode(const std::string& bytes) {
    Body body;
    return ReadBody(bytes, body) ? Decoded::Whole : Decoded::Malformed;
}

// None has no Read, so this specialization is what lets DecodeBody name it for a missing reply.
// The bytes are not looked at.
template <>
Decoded Decode<None>(const std::string&) {
    return Decoded::NoBody;
}

}  // namespace

// --- Shared values ---------------------------------------------------------------------------

void WireIdentifier::Write(WireWriter& out) const {
    out.U8(static_cast<uint8_t>(kind));
    if (kind == IdentifierKind::Integer) {
        out.I32(number);
    } else {
        out.String(name);
    }
}

// The tag decides which one of number and name is read, and the other keeps its earlier value. A
// tag that is neither enumerator, such as 2, is refused before anything more is taken.
bool WireIdentifier::Read(WireReader& in) {
    uint8_t value = in.U8();
    if (value == static_cast<uint8_t>(IdentifierKind::Integer)) {
        kind = IdentifierKind::Integer;
        number = in.I32();
    } else if (value == static_cast<uint8_t>(IdentifierKind::String)) {
        kind = IdentifierKind::String;
        name = in.String();
    } else {
        return false;
    }
    return in.Ok();
}

void WireObject::Write(WireWriter& out) const {
    out.U8(static_cast<uint8_t>(owner));
    // A null reference is its tag alone, so Read must not expect an id after it.
    if (owner != ObjectOwner::Null) out.U32(id);
}

bool WireObject::Read(WireReader& in) {
    uint8_t value = in.U8();
    // Tested before the cast, so that owner never holds a number outside the enum: 2 passes, 3 is
    // refused.
    if (value > static_cast<uint8_t>(ObjectOwner::Receiver)) return false;
    owner = static_cast<ObjectOwner>(value);
    // Null sets id to 0, so that reading into a used struct leaves no stale id behind.
    id = owner != ObjectOwner::Null ? in.U32() : 0;
    return in.Ok();
}

// Only the member that type selects is written; values left in the others do not travel.
void WireVariant::Write(WireWriter& out) const {
    out.U8(static_cast<uint8_t>(type));
    switch (type) {
    case VariantType::Void:
    case VariantType::Null:
        break;
    case VariantType::Bool:
        out.Bool(boolean);
        break;
    case VariantType::Int32:
        out.I32(integer);
        break;
    case VariantType::Double:
        out.F64(number);
        break;
    case VariantType::String:
        out.String(text);
        break;
    case VariantType::Object:
        object.Write(out);
        break;
    }
}

bool WireVariant::Read(WireReader& in) {
    uint8_t value = in.U8();
    // One comparison is enough because the enumerators run from 0 to Object without a gap. A type
    // added after Object needs this bound moved as well as a case in both switches.
    if (value > static_cast<uint8_t>(VariantType::Object)) return false;
    type = static_cast<VariantType>(value);
    switch (type) {
    case VariantType::Void:
    case VariantType::Null:
        break;
    case VariantType::Bool:
        boolean = in.Bool();
        break;
    case VariantType::Int32:
        integer = in.I32();
        break;
    case VariantType::Double:
        number = in.F64();
        break;
    case VariantType::String:
        text = in.String();
        break;
    case VariantType::Object:
        // Returns directly, as the object's Read checks both its own tag and the reader.
        return object.Read(in);
    }
    return in.Ok();
}

void WireValue::Write(WireWriter& out) const {
    out.U8(static_cast<uint8_t>(kind));
    switch (kind) {
    case ValueKind::None:
        break;
    case ValueKind::Object:
        object.Write(out);
        break;
    case ValueKind::Handle:
        // A u64 whatever the pointer size of the process, so the layout does not depend on it.
        out.U64(handle);
        break;
    case ValueKind::String:
        out.String(text);
        break;
    }
}

bool WireValue::Read(WireReader& in) {
    uint8_t value = in.U8();
    // String is the last enumerator, 3, so a tag of 4 or more is refused.
    if (value > static_cast<uint8_t>(ValueKind::String)) return false;
    kind = static_cast<ValueKind>(value);
    switch (kind) {
    case ValueKind::None:
        break;
    case ValueKind::Object:
        return object.Read(in);
    case ValueKind::Handle:
        handle = in.U64();
        break;
    case ValueKind::String:
        text = in.String();
        break;
    }
    return in.Ok();
}

// --- Replies of several operations -----------------------------------------------------------

void ErrorReply::Write(WireWriter& out) const {
    out.I16(error);
}
bool ErrorReply::Read(WireReader& in) {
    error = in.I16();
    return in.Ok();
}

void AnswerReply::Write(WireWriter& out) const {
    out.Bool(answer);
}
bool AnswerReply::Read(WireReader& in) {
    answer = in.Bool();
    return in.Ok();
}

void ResultReply::Write(WireWriter& out) const {
    out.Bool(answer);
    // Written even when answer is false, so the layout does not depend on the answer; a Void
    // result adds just its type byte.
    result.Write(out);
}
bool ResultReply::Read(WireReader& in) {
    answer = in.Bool();
    return in.Ok() && result.Read(in);
}

// --- Browser -> plug-in process --------------------------------------------------------------

void LoadRequest::Write(WireWriter& out) const {
    out.String(path);
}
bool LoadRequest::Read(WireReader& in) {
    path = in.String();
    return in.Ok();
}

void LoadReply::Write(WireWriter& out) const {
    // The reason goes out in both cases, so Read takes a string without looking at loaded.
    out.Bool(loaded).String(reason);
}
bool LoadReply::Read(WireReader& in) {
    loaded = in.Bool();
    reason = in.String();
    return in.Ok();
}

void StartRequest::Write(WireWriter& out) const {
    out.U16(version).U16(size);
}
// Plain fields are read without a test after each; the single Ok at the end relies on the reader
// remembering an earlier failure.
bool StartRequest::Read(WireReader& in) {
    version = in.U16();
    size = in.U16();
    return in.Ok();
}

void StartReply::Write(WireWriter& out) const {
    out.Bool(started).String(reason).U16(callbacksVersion);
}
bool StartReply::Read(WireReader& in) {
    started = in.Bool();
    reason = in.String();
    callbacksVersion = in.U16();
    return in.Ok();
}

void ShutdownReply::Write(WireWriter& out) const {
    out.String(problem);
}
bool ShutdownReply::Read(WireReader& in) {
    problem = in.String();
    return in.Ok();
}

void NewInstanceRequest::Write(WireWriter& out) const {
    // The count goes as a u16, unlike the u32 of WriteItems, so arguments may hold at most 65535
    // pairs.
    out.U32(instance).String(type).U16(mode).U16(static_cast<uint16_t>(arguments.size()));
    for (const InstanceArgument& argument : arguments)
        out.String(argument.name).String(argument.value);
}

bool NewInstanceRequest::Read(WireReader& in) {
    instance = in.U32();
    type = in.String();
    mode = in.U16();
    uint16_t count = in.U16();
    // Besides bounding the allocation, this bounds the loop below, which does not stop at a failed
    // string but leaves that to the final Ok.
    if (!CountFits(in, count)) return false;
    arguments.assign(count, InstanceArgument());
    for (InstanceArgument& argument : arguments) {
        argument.name = in.String();
        argument.value = in.String();
    }
    return in.Ok();
}

void SetWindowRequest::Write(WireWriter& out) const {
    // The window handle travels as a u64, and x and y are signed because a position can be
    // negative.
    out.U32(instance).U64(pageWindow).I32(x).I32(y).U32(width).U32(height);
    out.U16(clipTop).U16(clipLeft).U16(clipBottom).U16(clipRight).U32(windowType);
}

bool SetWindowRequest::Read(WireReader& in) {
    instance = in.U32();
    pageWindow = in.U64();
    x = in.I32();
    y = in.I32();
    width = in.U32();
    height = in.U32();
    clipTop = in.U16();
    clipLeft = in.U16();
    clipBottom = in.U16();
    clipRight = in.U16();
    windowType = in.U32();
    return in.Ok();
}

void SetWindowReply::Write(WireWriter& out) const {
    out.I16(error).U64(pluginWindow);
}
bool SetWindowReply::Read(WireReader& in) {
    error = in.I16();
    pluginWindow = in.U64();
    return in.Ok();
}

void ValueRequest::Write(WireWriter& out) const {
    out.U32(instance).U32(variable);
}
bool ValueRequest::Read(WireReader& in) {
    instance = in.U32();
    variable = in.U32();
    return in.Ok();
}

void ValueReply::Write(WireWriter& out) const {
    out.I16(error);
    // Follows the error whatever it is; with kind None it is one byte.
    value.Write(out);
}
bool ValueReply::Read(WireReader& in) {
    error = in.I16();
    return in.Ok() && value.Read(in);
}

void InstanceRequest::Write(WireWriter& out) const {
    out.U32(instance);
}
bool InstanceRequest::Read(WireReader& in) {
    instance = in.U32();
    return in.Ok();
}

// --- Object operations -----------------------------------------------------------------------

void ObjectRequest::Write(WireWriter& out) const {
    object.Write(out);
}
bool ObjectRequest::Read(WireReader& in) {
    return object.Read(in);
}

void MemberRequest::Write(WireWriter& out) const {
    object.Write(out);
    name.Write(out);
}
bool MemberRequest::Read(WireReader& in) {
    // The && fixes the order as well as stopping at a failure: object is read before name, as
    // Write lays them out.
    return object.Read(in) && name.Read(in);
}

void CallRequest::Write(WireWriter& out) const {
    object.Write(out);
    WriteItems(out, arguments);
}
bool CallRequest::Read(WireReader& in) {
    // The list comes last and carries its own count, so ReadItems needs no length from the object
    // before it.
    return object.Read(in) && ReadItems(in, arguments);
}

void InvokeRequest::Write(WireWriter& out) const {
    object.Write(out);
    name.Write(out);
    WriteItems(out, arguments);
}
bool InvokeRequest::Read(WireReader& in) {
    return object.Read(in) && name.Read(in) && ReadItems(in, arguments);
}

void SetPropertyRequest::Write(WireWriter& out) const {
    object.Write(out);
    name.Write(out);
    value.Write(out);
}
bool SetPropertyRequest::Read(WireReader& in) {
    return object.Read(in) && name.Read(in) && value.Read(in);
}

void EnumerateReply::Write(WireWriter& out) const {
    out.Bool(answer);
    WriteItems(out, names);
}
bool EnumerateReply::Read(WireReader& in) {
    answer = in.Bool();
    // The names follow whatever the answer is, so a false answer still needs a count, which may be
    // 0.
    return in.Ok() && ReadItems(in, names);
}

void ReleaseNote::Write(WireWriter& out) const {
    // A bare id with no owner tag, unlike the object requests: the number is the receiver's own by
    // definition.
    out.U32(id).U32(received);
}
bool ReleaseNote::Read(WireReader& in) {
    id = in.U32();
    received = in.U32();
    return in.Ok();
}

// --- Plug-in process -> browser --------------------------------------------------------------

void UserAgentReply::Write(WireWriter& out) const {
    out.Bool(present).String(agent);
}
bool UserAgentReply::Read(WireReader& in) {
    present = in.Bool();
    agent = in.String();
    return in.Ok();
}

void StatusNote::Write(WireWriter& out) const {
    out.U32(instance).String(text);
}
bool StatusNote::Read(WireReader& in) {
    instance = in.U32();
    text = in.String();
    return in.Ok();
}

void ExceptionNote::Write(WireWriter& out) const {
    object.Write(out);
    out.String(message);
}
bool ExceptionNote::Read(WireReader& in) {
    if (!object.Read(in)) return false;
    message = in.String();
    return in.Ok();
}

void EvaluateRequest::Write(WireWriter& out) const {
    out.U32(instance);
    object.Write(out);
    out.String(script);
}
bool EvaluateRequest::Read(WireReader& in) {
    instance = in.U32();
    // Stops before the object if the instance was cut short, so its tag is not judged from a
    // failed read.
    if (!in.Ok() || !object.Read(in)) return false;
    script = in.String();
    return in.Ok();
}

void OutputNote::Write(WireWriter& out) const {
    out.String(text);
}
bool OutputNote::Read(WireReader& in) {
    text = in.String();
    return in.Ok();
}

void DialogShownNote::Write(WireWriter& out) const {
    out.U64(window).U32(tick);
}
bool DialogShownNote::Read(WireReader& in) {
    window = in.U64();
    tick = in.U32();
    return in.Ok();
}

void DialogClosedNote::Write(WireWriter& out) const {
    out.U64(window).U32(tick).U32(owner);
}
bool DialogClosedNote::Read(WireReader& in) {
    window = in.U64();
    tick = in.U32();
    owner = in.U32();
    // Receivers can rely on owner being 0 to 2: a 3 makes the note malformed even though all its
    // bytes are there.
    return in.Ok() && owner <= kMostOwner;
}

void PressTargetNote::Write(WireWriter& out) const {
    // The hit-test code is signed, since Windows has negative ones such as HTTRANSPARENT, -1.
    out.U64(window).I32(hitTest).String(className);
}
bool PressTargetNote::Read(WireReader& in) {
    window = in.U64();
    hitTest = in.I32();
    className = in.String();
    return in.Ok();
}

void MisuseNote::Write(WireWriter& out) const {
    out.String(call).String(arguments).String(rule).U32(more);
}
bool MisuseNote::Read(WireReader& in) {
    call = in.String();
    arguments = in.String();
    rule = in.String();
    more = in.U32();
    return in.Ok();
}

void AsyncCallsNote::Write(WireWriter& out) const {
    out.U32(asked).U32(run);
}
bool AsyncCallsNote::Read(WireReader& in) {
    asked = in.U32();
    run = in.U32();
    // A rule between two fields, tested only once both are known to be read: asked 3 with run 3
    // passes, asked 3 with run 4 is refused.
    return in.Ok() && run <= asked;
}

// --- The table -------------------------------------------------------------------------------

const OperationRow kOperations[] = {
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    {Operation::name, #name, FrameKind::kind, #body, #reply},
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
};
// Computed here because the header declares the array without a size, so sizeof would not compile
// elsewhere.
const size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

// A linear search that compares plain numbers, so an unlisted one need not be turned into an
// Operation. The row returned is part of a static array and stays valid.
const OperationRow* FindOperation(uint16_t number) {
    for (const OperationRow& row : kOperations) {
        if (static_cast<uint16_t>(row.operation) == number) return &row;
    }
    return nullptr;
}

Decoded DecodeBody(uint16_t operation, BodySide side, const std::string& bytes) {
    // A number the table lacks may be cast here, as it simply matches no case. In a listed row the
    // side picks the type: the reply of a Post is None, which gives NoBody.
    switch (static_cast<Operation>(operation)) {
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    case Operation::name:                                     \
        return side == BodySide::Body ? Decode<body>(bytes) : Decode<reply>(bytes);
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
    }
    return Decoded::NoBody;
}

}  // namespace seam
