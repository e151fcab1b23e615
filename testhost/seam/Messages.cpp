#include "testhost/seam/Messages.h"

namespace seam {

namespace {

template <class Body>
Decoded Decode(const std::string& bytes) {
    Body body;
    return ReadBody(bytes, body) ? Decoded::Whole : Decoded::Malformed;
}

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
    if (owner != ObjectOwner::Null) out.U32(id);
}

bool WireObject::Read(WireReader& in) {
    uint8_t value = in.U8();
    if (value > static_cast<uint8_t>(ObjectOwner::Receiver)) return false;
    owner = static_cast<ObjectOwner>(value);
    id = owner != ObjectOwner::Null ? in.U32() : 0;
    return in.Ok();
}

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
        out.U64(handle);
        break;
    case ValueKind::String:
        out.String(text);
        break;
    }
}

bool WireValue::Read(WireReader& in) {
    uint8_t value = in.U8();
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

// --- The table -------------------------------------------------------------------------------

const OperationRow kOperations[] = {
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    {Operation::name, #name, FrameKind::kind, #body, #reply},
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
};
const size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

const OperationRow* FindOperation(uint16_t number) {
    for (const OperationRow& row : kOperations) {
        if (static_cast<uint16_t>(row.operation) == number) return &row;
    }
    return nullptr;
}

Decoded DecodeBody(uint16_t operation, BodySide side, const std::string& bytes) {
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
