/*
 * Reads the strings of a PE file's version resource that belong to one language and code page.
 * ReadVersionStrings locates the resource through PeImage, and ReadStrings descends its nested
 * blocks: root, StringFileInfo, string table, string. ReadBlock checks each block against the end
 * of its parent before anything inside is used. Damage thrown at any depth is caught at the entry
 * point and becomes text in the result.
 */
#include "testhost/find/VersionResource.h"

#include <cstdint>
#include <vector>

#include "testhost/base/Utf8.h"
#include "testhost/find/PeFormat.h"
#include "testhost/find/PeImage.h"

namespace {

using namespace pefile;

// Where the strings a browser reads are: language 0409, code page 04E4.
const char kStringTable[] = "040904E4";
const size_t kBlockHeaderBytes = 6;  // wLength, wValueLength, wType

size_t Align4(size_t at) {
    // Rounds up to a multiple of four: 70 becomes 72, and 72 stays.
    return (at + 3) & ~size_t(3);
}

// One block of the version resource: a length, a value length, a type, a key, a value and
// child blocks, each part aligned to four bytes from the resource's start.
struct Block {
    // Positions count from the start of the resource, not of the block, because the alignment does
    // too.
    std::string key;
    size_t valueAt = 0;
    size_t valueBytes = 0;
    size_t childrenAt = 0;
    size_t end = 0;
};

// The caller must pass at no greater than limit, or limit - at would wrap; ForEachChild's loop
// condition sees to that.
Block ReadBlock(const Span& version, size_t at, size_t limit, const char* what) {
    uint16_t length = version.U16(at, what);
    Block block;
    std::string claim = std::string(what) + " claims " + std::to_string(length) + " bytes";
    if (length < kBlockHeaderBytes) Damaged(kVersion, claim + ", fewer than its own header");
    if (length > limit - at)
        Damaged(kVersion,
                claim + ", but only " + std::to_string(limit - at) + " remain in the resource");
    block.end = at + length;
    // Starts at 0 so that offsets stay relative to the resource, yet ends with the block, so a key
    // without its terminating zero cannot run on into the next block.
    Span inside = version.Sub(0, block.end, kVersion, what);
    uint16_t valueLength = inside.U16(at + 2, what);
    bool text = inside.U16(at + 4, what) == 1;
    size_t afterKey = 0;
    block.key = Utf8FromUtf16(inside.Text(at + kBlockHeaderBytes, afterKey, what));
    block.valueAt = Align4(afterKey);
    // A text value's length counts characters; a binary one's counts bytes.
    block.valueBytes = text ? size_t(valueLength) * 2 : valueLength;
    // A text value that claims too much is cut to the block instead of refused: a length of 10
    // asks for 20 bytes, and if 12 remain it gets 12. A binary value gets no such leeway. Testing
    // valueAt first keeps the subtraction from wrapping when alignment has moved it past the end.
    if (block.valueAt > block.end || block.valueBytes > block.end - block.valueAt) {
        if (!text) Damaged(kVersion, std::string(what) + "'s value runs past the end of the block");
        block.valueBytes = block.end > block.valueAt ? block.end - block.valueAt : 0;
    }
    // May lie past the block's end after rounding; ForEachChild then finds no children.
    block.childrenAt = Align4(block.valueAt + block.valueBytes);
    return block;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Calls visit for each child block of parent, in order.
template <typename Visit>
void ForEachChild(const Span& version, const Block& parent, const char* what, Visit visit) {
    // A child is at least six bytes long, so the position always moves forward and the loop ends.
    // A child at 40 with length 30 ends at 70, and the next is read at 72. Fewer than six bytes
    // left over are ignored.
    for (size_t at = parent.childrenAt; at + kBlockHeaderBytes <= parent.end; at = Align4(at)) {
        Block child = ReadBlock(version, at, parent.end, what);
        visit(child);
        at = child.end;
    }
}

void ReadStrings(const Span& version, VersionStrings& result) {
    Block root = ReadBlock(version, 0, version.Size(), "its VS_VERSIONINFO block");
    // The key tells a real version resource from other data stored under that type, before any
    // child is read.
    if (root.key != "VS_VERSION_INFO")
        Damaged(kVersion, "its first block is \"" + root.key + "\", not VS_VERSION_INFO");
    ForEachChild(version, root, "a block of VS_VERSIONINFO", [&](const Block& info) {
        if (info.key != "StringFileInfo") return;
        ForEachChild(version, info, "a string table", [&](const Block& table) {
            // Tables for other languages or code pages are passed over; case is ignored because
            // the key is hex digits and may be written 040904e4.
            if (!SameIgnoringCase(table.key, kStringTable)) return;
            ForEachChild(version, table, "a string", [&](const Block& entry) {
                size_t end = 0;
                std::u16string value;
                if (entry.valueBytes > 0) {
                    Span inside = version.Sub(0, entry.end, kVersion, "a string");
                    // The text ends at its first zero or, lacking one, at the end of the block;
                    // the declared length only decides whether there is a value at all.
                    value = inside.Text(entry.valueAt, end, "a string's value", false);
                }
                // A key without a value is stored with empty text, and a key that occurs again
                // replaces the earlier value.
                result.strings[entry.key] = Utf8FromUtf16(value);
            });
        });
    });
}

}  // namespace

VersionStrings ReadVersionStrings(std::string_view fileBytes) {
    VersionStrings result;
    try {
        Span file(fileBytes, 0, fileBytes.size(), kHeaders);
        Image image = ReadImage(file);
        // An empty placeholder, which FindResourceData replaces when it returns true.
        Span version(fileBytes, 0, 0, kVersion);
        if (FindResourceData(file, image, pe::kVersionResource, pe::kVersionInfoId, true, kVersion,
                             "version resource", version))
            ReadStrings(version, result);
    } catch (const Damage& damage) {
        result.damage = damage.text;
        // Strings read before the damage was met are dropped, so a caller never sees part of a
        // table.
        result.strings.clear();
    }
    return result;
}
