/*
 * Turns the bytes of a version resource into a tree by recursive descent: ParseAt reads one node's
 * header, key and value, then calls itself for the children until the node's own length is used
 * up. Offsets count from the start of the whole resource, and a failure at any depth makes the
 * whole parse fail. The root must come in empty, because keys and children are appended, and after
 * a failure it may be partly filled.
 */
#include "tests/dll/VersionNode.h"

#include <cstring>

namespace {

// Rounds up to a multiple of 4: 30 becomes 32, and 32 stays.
size_t AlignTo4(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Copies the bytes, so the offset need not be aligned; the caller must make sure two bytes are
// there.
uint16_t WordAt(const std::string& bytes, size_t offset) {
    uint16_t value;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Each node: WORD length, WORD value length, WORD type (1 text, 0 binary), the key as a
// zero-terminated UTF-16 string, padding to 4, the value, padding to 4, the children.
bool ParseAt(const std::string& bytes, size_t start, VersionNode& node, size_t& end) {
    if (start + 6 > bytes.size()) return false;
    size_t length = WordAt(bytes, start);
    size_t valueLength = WordAt(bytes, start + 2);
    node.isText = WordAt(bytes, start + 4) == 1;
    end = start + length;
    // A length below the 6 header bytes is refused. A child of length 0 would leave the parent's
    // loop at the same offset forever.
    if (length < 6 || end > bytes.size()) return false;

    size_t offset = start + 6;
    for (;;) {
        if (offset + 2 > end) return false;
        wchar_t c = static_cast<wchar_t>(WordAt(bytes, offset));
        offset += 2;
        if (c == 0) break;
        node.key += c;
    }
    // For "Translation" in a node at offset 0, 6 header bytes and 24 key bytes reach 30, so the
    // value starts at 32.
    offset = AlignTo4(offset);

    // A text value's length counts UTF-16 characters, the zero included; a binary one bytes.
    size_t valueBytes = node.isText ? valueLength * 2 : valueLength;
    if (offset + valueBytes > end) return false;
    if (node.isText) {
        for (size_t i = 0; i < valueLength; ++i) {
            wchar_t c = static_cast<wchar_t>(WordAt(bytes, offset + 2 * i));
            if (c == 0) break;
            node.text += c;
        }
    } else {
        node.binary.assign(bytes, offset, valueBytes);
    }
    offset = AlignTo4(offset + valueBytes);

    // Padding after the last child may carry offset past end, which also ends the loop.
    while (offset < end) {
        VersionNode child;
        size_t childEnd;
        if (!ParseAt(bytes, offset, child, childEnd)) return false;
        node.children.push_back(child);
        offset = AlignTo4(childEnd);
    }
    return true;
}

}  // namespace

const VersionNode* VersionNode::Child(const std::wstring& childKey) const {
    for (const VersionNode& child : children) {
        // The pointer leads into children and holds only while that vector is unchanged.
        if (child.key == childKey) return &child;
    }
    return nullptr;
}

std::vector<std::wstring> VersionNode::ChildKeys() const {
    std::vector<std::wstring> keys;
    for (const VersionNode& child : children) keys.push_back(child.key);
    return keys;
}

bool ParseVersionNode(const std::string& bytes, VersionNode& root) {
    size_t end;
    return ParseAt(bytes, 0, root, end);
}
