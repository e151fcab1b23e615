// The list of operations in Wire.h's comment, written from the table and the field lists.
#include <string>

#include "testhost/seam/Messages.h"

namespace seam {

namespace {

const size_t kMostColumns = 100;  // .clang-format's, so that the comment stays as written

// With no default label, a compiler that warns of unhandled enumerators points here when a kind is
// added.
const char* KindText(FrameKind kind) {
    switch (kind) {
    case FrameKind::Request:
        return "Request";
    case FrameKind::Post:
        return "Post";
    case FrameKind::Signal:
        return "Signal";
    case FrameKind::Reply:
    case FrameKind::ReplyWithOutput:
    case FrameKind::Part:
        break;
    }
    return "?";
}

const char* ReceiverText(Direction direction) {
    switch (direction) {
    case Direction::ToPlugin:
        return "to the plug-in process";
    case Direction::ToBrowser:
        return "to the browser";
    case Direction::Either:
        return "to the owner of the object, either side";
    }
    return "?";
}

// "//     body   " and the fields, wrapped after a comma to fit the columns.
std::string BodyLines(const char* label, const std::string& fields) {
    // Both labels passed in are 7 characters, so lead is 7 + 7 = 14 columns; indent is "//" and 12
    // spaces, also 14, which lines up the wrapped fields.
    const std::string lead = std::string("//     ") + label;
    const std::string indent = "//" + std::string(lead.size() - 2, ' ');
    std::string lines;
    std::string line = lead;
    size_t start = 0;
    while (start < fields.size()) {
        size_t comma = fields.find(", ", start);
        // The piece keeps its comma and start skips the space: "u32 a, u16 b" has its comma at 5,
        // giving "u32 a," and then "u16 b" from 7.
        size_t end = comma == std::string::npos ? fields.size() : comma + 1;
        std::string piece = fields.substr(start, end - start);
        // A line still as long as its lead has no field yet, and needs no space before the first.
        bool first = line.size() == lead.size() || line.size() == indent.size();
        // The 1 is the joining space. Exactly 100 columns still fit, and a piece too long for any
        // line goes unsplit on one of its own.
        if (!first && line.size() + 1 + piece.size() > kMostColumns) {
            lines += line + "\n";
            line = indent;
            first = true;
        }
        line += (first ? "" : " ") + piece;
        start = comma == std::string::npos ? fields.size() : comma + 2;
    }
    return lines + line + "\n";
}

template <class Body>
std::string BodyText(const char* label) {
    return BodyLines(label, Body::Layout());
}

// None has no Layout to call, and a missing body gets no line at all.
template <>
std::string BodyText<None>(const char*) {
    return std::string();
}

}  // namespace

std::string OperationLayouts() {
    std::string text;
// The last parameter is not called text here, because the macro would then replace the local
// variable text in its own expansion.
#define SEAM_OPERATION_ROW(name, number, kind, direction, body, reply, faultText)             \
    text += "//   " #name " = " #number ", " + std::string(KindText(FrameKind::kind)) + " " + \
            ReceiverText(Direction::direction) + "\n";                                        \
    text += BodyText<body>("body   ");                                                        \
    text += BodyText<reply>("reply  ");
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION_ROW
    return text;
}

}  // namespace seam
