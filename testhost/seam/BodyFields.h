#pragma once
// A body's fields, declared once. Each body lists them, in the order they go, in an X-macro
// of its own:
//   #define SEAM_DIALOG_CLOSED_NOTE(FIELD, RANGE)
//       FIELD(U64, window) FIELD(U32, tick) RANGE(U32, owner, 0, kMostOwner)
// (one line, or lines joined by backslashes)
// and SEAM_BODY(SEAM_DIALOG_CLOSED_NOTE) inside its struct makes from that list the members,
// Write, Read and Layout. Read takes the fields in order and fails on the first that is cut
// short or malformed, or, for a RANGE field, outside low to high (bounds that may name a
// constant of the struct or an earlier field). Layout is the field list as Wire.h shows it,
// "u64 window, u32 tick, u32 owner (0 to kMostOwner)". A field's type is one of wire:: below
// (the values and lists of Messages.h among them); adding a field is adding it to the list.
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/seam/WireBuffer.h"

namespace seam {
namespace wire {

// A value of fixed size, written and read by WireWriter's and WireReader's member of its name.
template <class T, WireWriter& (WireWriter::*kWrite)(T), T (WireReader::*kRead)()>
struct Fixed {
    using Type = T;
    static void Write(WireWriter& out, T value) { (out.*kWrite)(value); }
    static bool Read(WireReader& in, T& value) {
        value = (in.*kRead)();
        return in.Ok();
    }
};

struct U8 : Fixed<uint8_t, &WireWriter::U8, &WireReader::U8> {
    static std::string Text() { return "u8"; }
};
struct U16 : Fixed<uint16_t, &WireWriter::U16, &WireReader::U16> {
    static std::string Text() { return "u16"; }
};
struct U32 : Fixed<uint32_t, &WireWriter::U32, &WireReader::U32> {
    static std::string Text() { return "u32"; }
};
struct I16 : Fixed<int16_t, &WireWriter::I16, &WireReader::I16> {
    static std::string Text() { return "i16"; }
};
struct I32 : Fixed<int32_t, &WireWriter::I32, &WireReader::I32> {
    static std::string Text() { return "i32"; }
};
struct U64 : Fixed<uint64_t, &WireWriter::U64, &WireReader::U64> {
    static std::string Text() { return "u64"; }
};
struct F64 : Fixed<double, &WireWriter::F64, &WireReader::F64> {
    static std::string Text() { return "f64"; }
};
struct Bool : Fixed<bool, &WireWriter::Bool, &WireReader::Bool> {
    static std::string Text() { return "bool"; }
};

struct String {
    using Type = std::string;
    static void Write(WireWriter& out, const std::string& value) { out.String(value); }
    static bool Read(WireReader& in, std::string& value) {
        value = in.String();
        return in.Ok();
    }
    static std::string Text() { return "string"; }
};

// A value with a Write and Read of its own (an object, a variant): its name in layouts is
// T::kWireName, and Wire.h gives its layout.
template <class T>
struct Nested {
    using Type = T;
    static void Write(WireWriter& out, const T& value) { value.Write(out); }
    static bool Read(WireReader& in, T& value) { return value.Read(in); }
    static std::string Text() { return T::kWireName; }
};

// A struct of SEAM_BODY's inside another body, its fields in parentheses.
template <class T>
struct Group {
    using Type = T;
    static void Write(WireWriter& out, const T& value) { value.Write(out); }
    static bool Read(WireReader& in, T& value) { return value.Read(in); }
    static std::string Text() { return "(" + T::Layout() + ")"; }
};

// A count of type Count, then that many items. Each item is at least one byte: a count beyond
// the bytes left is a body cut short, refused before anything is set aside for it.
template <class Count, class Item>
struct List {
    using Type = std::vector<typename Item::Type>;
    static void Write(WireWriter& out, const Type& items) {
        Count::Write(out, static_cast<typename Count::Type>(items.size()));
        for (const typename Item::Type& item : items) Item::Write(out, item);
    }
    static bool Read(WireReader& in, Type& items) {
        typename Count::Type count = 0;
        if (!Count::Read(in, count) || count > in.Remaining()) return false;
        items.assign(count, typename Item::Type());
        for (typename Item::Type& item : items) {
            if (!Item::Read(in, item)) return false;
        }
        return true;
    }
    static std::string Text() { return Count::Text() + " count, count x " + Item::Text(); }
};

template <class T, class Low, class High>
bool Within(const T& value, const Low& low, const High& high) {
    return !(value < static_cast<T>(low)) && !(static_cast<T>(high) < value);
}

// Layout's text: "type name" for each field, comma-separated.
class LayoutText {
public:
    void Field(const std::string& type, const char* name) { Add(type + " " + name); }
    void Field(const std::string& type, const char* name, const char* low, const char* high) {
        Add(type + " " + name + " (" + low + " to " + high + ")");
    }
    std::string Text() const { return text.empty() ? "no bytes" : text; }

private:
    void Add(const std::string& field) { text += (text.empty() ? "" : ", ") + field; }
    std::string text;
};

}  // namespace wire
}  // namespace seam

#define SEAM_FIELD_MEMBER(type, name) ::seam::wire::type::Type name{};
#define SEAM_RANGE_MEMBER(type, name, low, high) ::seam::wire::type::Type name{};
#define SEAM_FIELD_WRITE(type, name) ::seam::wire::type::Write(out, name);
#define SEAM_RANGE_WRITE(type, name, low, high) ::seam::wire::type::Write(out, name);
#define SEAM_FIELD_READ(type, name) \
    if (!::seam::wire::type::Read(in, name)) return false;
#define SEAM_RANGE_READ(type, name, low, high) \
    if (!::seam::wire::type::Read(in, name) || !::seam::wire::Within(name, low, high)) return false;
#define SEAM_FIELD_TEXT(type, name) layout.Field(::seam::wire::type::Text(), #name);
#define SEAM_RANGE_TEXT(type, name, low, high) \
    layout.Field(::seam::wire::type::Text(), #name, #low, #high);

// Inside a body's struct: its members, Write, Read and Layout, from its field list FIELDS.
#define SEAM_BODY(FIELDS)                        \
    FIELDS(SEAM_FIELD_MEMBER, SEAM_RANGE_MEMBER) \
    SEAM_BODY_CODE(FIELDS)

// Write, Read and Layout alone, for a struct whose members of those names it inherits.
#define SEAM_BODY_CODE(FIELDS)                     \
    void Write(::seam::WireWriter& out) const {    \
        (void)out;                                 \
        FIELDS(SEAM_FIELD_WRITE, SEAM_RANGE_WRITE) \
    }                                              \
    bool Read(::seam::WireReader& in) {            \
        FIELDS(SEAM_FIELD_READ, SEAM_RANGE_READ)   \
        return in.Ok();                            \
    }                                              \
    static std::string Layout() {                  \
        ::seam::wire::LayoutText layout;           \
        FIELDS(SEAM_FIELD_TEXT, SEAM_RANGE_TEXT)   \
        return layout.Text();                      \
    }
