#include "testhost/find/VersionResource.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Where the strings a browser reads are: language 0409, code page 04E4.
const char kStringTable[] = "040904E4";
const uint32_t kVersionResourceType = 16;  // RT_VERSION
const uint32_t kVersionResourceId = 1;     // VS_VERSION_INFO
const uint32_t kSubdirectoryFlag = 0x80000000u;
const size_t kBlockHeaderBytes = 6;  // wLength, wValueLength, wType

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Thrown, and caught in ReadVersionStrings only, with the line that names the damage.
struct Damage {
    std::string text;
};

[[noreturn]] void Damaged(const char* part, const std::string& what) {
    throw Damage{std::string(part) + what};
}

const char kHeaders[] = "its PE headers are damaged: ";
const char kDirectory[] = "its resource directory is damaged: ";
const char kVersion[] = "its version resource is damaged: ";

// A window onto the file's bytes that refuses every read outside [begin, end).
class Span {
public:
    Span(const std::string& bytesIn, size_t beginIn, size_t endIn, const char* partIn)
        : pBytes(&bytesIn), begin(beginIn), end(endIn), part(partIn) {}

    size_t Size() const { return end - begin; }

    uint16_t U16(size_t at, const char* what) const {
        return static_cast<uint16_t>(Little(at, 2, what));
    }
    uint32_t U32(size_t at, const char* what) const {
        return static_cast<uint32_t>(Little(at, 4, what));
    }

    void Require(size_t at, size_t length, const std::string& what) const {
        if (at > Size() || length > Size() - at) {
            Damaged(part, what + " (" + Hex(length) + " bytes at " + Hex(at) +
                              ") runs past the end of " +
                              (begin == 0 && end == pBytes->size() ? std::string("the file")
                                                                   : "its container"));
        }
    }

    // UTF-16 text from at up to its terminating zero, which must lie inside when required
    // (otherwise the span's end ends it too); sets after to the position past the zero.
    std::wstring Text(size_t at, size_t& after, const char* what, bool zeroRequired = true) const {
        std::wstring text;
        for (size_t i = at;; i += 2) {
            if (i + 2 > Size()) {
                if (zeroRequired) Damaged(part, std::string(what) + " has no end inside its block");
                after = Size();
                return text;
            }
            wchar_t c = static_cast<wchar_t>(U16(i, what));
            if (c == 0) {
                after = i + 2;
                return text;
            }
            text += c;
        }
    }

    Span Sub(size_t at, size_t length, const char* partIn, const std::string& what) const {
        Require(at, length, what);
        return Span(*pBytes, begin + at, begin + at + length, partIn);
    }

private:
    uint64_t Little(size_t at, size_t length, const char* what) const {
        Require(at, length, what);
        uint64_t value = 0;
        for (size_t i = 0; i < length; ++i) {
            value |= static_cast<uint64_t>(static_cast<uint8_t>((*pBytes)[begin + at + i]))
                     << (8 * i);
        }
        return value;
    }

    const std::string* pBytes;
    size_t begin;
    size_t end;
    const char* part;
};

struct Section {
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawOffset;
};

struct Image {
    uint32_t imageSize = 0;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    std::vector<Section> sections;
};

const size_t kSectionHeaderBytes = 40;

Image ReadImage(const Span& file) {
    Image image;
    uint32_t peOffset = file.U32(0x3C, "the DOS header");
    if (file.U32(peOffset, "the PE signature") != IMAGE_NT_SIGNATURE)
        Damaged(kHeaders, "no PE signature");
    size_t fileHeader = peOffset + 4;
    uint16_t sectionCount = file.U16(fileHeader + 2, "the file header");
    uint16_t optionalSize = file.U16(fileHeader + 16, "the file header");
    size_t optional = fileHeader + 20;
    if (optionalSize == 0) return image;  // nothing to map, so no resources
    Span header = file.Sub(optional, optionalSize, kHeaders, "the optional header");
    uint16_t magic = header.U16(0, "the optional header");
    size_t countAt;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        countAt = 92;
    } else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        countAt = 108;
    } else {
        Damaged(kHeaders, "the optional header has the unknown magic " + Hex(magic));
    }
    image.imageSize = header.U32(56, "the optional header");
    uint32_t directoryCount = header.U32(countAt, "the optional header");
    if (directoryCount > IMAGE_DIRECTORY_ENTRY_RESOURCE) {
        size_t entry = countAt + 4 + 8 * IMAGE_DIRECTORY_ENTRY_RESOURCE;
        image.resourceRva = header.U32(entry, "the resource directory entry");
        image.resourceSize = header.U32(entry + 4, "the resource directory entry");
    }
    Span table = file.Sub(optional + optionalSize, size_t(sectionCount) * kSectionHeaderBytes,
                          kHeaders, "the section table");
    for (size_t i = 0; i < sectionCount; ++i) {
        size_t at = i * kSectionHeaderBytes;
        image.sections.push_back(
            {table.U32(at + 12, "a section header"), table.U32(at + 8, "a section header"),
             table.U32(at + 16, "a section header"), table.U32(at + 20, "a section header")});
    }
    return image;
}

// The bytes of the file that the image holds at [rva, rva + length), or the damage.
Span MapRange(const Span& file, const Image& image, uint32_t rva, uint32_t length, const char* part,
              const std::string& what) {
    std::string place = what + " (" + Hex(length) + " bytes at address " + Hex(rva) + ")";
    if (rva >= image.imageSize || length > image.imageSize - rva) {
        Damaged(part, place + " lies outside the image, which ends at " + Hex(image.imageSize));
    }
    for (const Section& section : image.sections) {
        uint64_t inSection = uint64_t(rva) - section.virtualAddress;
        if (rva < section.virtualAddress || inSection >= section.rawSize) continue;
        if (length > section.rawSize - inSection)
            Damaged(part, place + " runs past the end of its section");
        uint64_t offset = section.rawOffset + inSection;
        if (offset + length > file.Size()) {
            Damaged(part, place + " lies beyond the end of the file at " + Hex(file.Size()) +
                              " (is it cut short?)");
        }
        return file.Sub(static_cast<size_t>(offset), length, part, what);
    }
    Damaged(part, place + " lies in no section of the file");
}

// The entry of a resource directory with this identifier, or the first one when id is 0;
// false when there is none.
bool FindEntry(const Span& resources, uint32_t directory, uint32_t id, uint32_t& target) {
    uint16_t named = resources.U16(directory + 12, "a directory header");
    uint16_t numbered = resources.U16(directory + 14, "a directory header");
    size_t count = size_t(named) + numbered;
    resources.Require(directory + 16, count * 8, "a directory's entries");
    for (size_t i = 0; i < count; ++i) {
        size_t entry = directory + 16 + i * 8;
        uint32_t name = resources.U32(entry, "a directory entry");
        if (id != 0 && name != id) continue;
        target = resources.U32(entry + 4, "a directory entry");
        return true;
    }
    return false;
}

uint32_t Subdirectory(uint32_t target, const char* level) {
    if (!(target & kSubdirectoryFlag))
        Damaged(kDirectory, std::string(level) + " leads to data, not to a directory");
    return target & ~kSubdirectoryFlag;
}

// The version resource's bytes, or an empty span when the file has none.
bool FindVersionResource(const Span& file, const Image& image, Span& version) {
    if (image.resourceRva == 0) return false;
    Span resources = MapRange(file, image, image.resourceRva, image.resourceSize, kDirectory,
                              "the resource directory");
    uint32_t target = 0;
    if (!FindEntry(resources, 0, kVersionResourceType, target)) return false;
    uint32_t names = Subdirectory(target, "the version type");
    if (!FindEntry(resources, names, kVersionResourceId, target) &&
        !FindEntry(resources, names, 0, target))
        return false;
    uint32_t languages = Subdirectory(target, "the version resource's name");
    if (!FindEntry(resources, languages, 0, target)) return false;
    if (target & kSubdirectoryFlag)
        Damaged(kDirectory, "the version resource's language leads to another directory");
    uint32_t dataRva = resources.U32(target, "the version resource's data entry");
    uint32_t dataSize = resources.U32(target + 4, "the version resource's data entry");
    version = MapRange(file, image, dataRva, dataSize, kVersion, "the resource");
    return true;
}

size_t Align4(size_t at) {
    return (at + 3) & ~size_t(3);
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], length,
                        nullptr, nullptr);
    return utf8;
}

// One block of the version resource: a length, a value length, a type, a key, a value and
// child blocks, each part aligned to four bytes from the resource's start.
struct Block {
    std::string key;
    size_t valueAt = 0;
    size_t valueBytes = 0;
    size_t childrenAt = 0;
    size_t end = 0;
};

Block ReadBlock(const Span& version, size_t at, size_t limit, const char* what) {
    uint16_t length = version.U16(at, what);
    Block block;
    std::string claim = std::string(what) + " claims " + std::to_string(length) + " bytes";
    if (length < kBlockHeaderBytes) Damaged(kVersion, claim + ", fewer than its own header");
    if (length > limit - at)
        Damaged(kVersion,
                claim + ", but only " + std::to_string(limit - at) + " remain in the resource");
    block.end = at + length;
    Span inside = version.Sub(0, block.end, kVersion, what);
    uint16_t valueLength = inside.U16(at + 2, what);
    bool text = inside.U16(at + 4, what) == 1;
    size_t afterKey = 0;
    block.key = Utf8(inside.Text(at + kBlockHeaderBytes, afterKey, what));
    block.valueAt = Align4(afterKey);
    // A text value's length counts characters; a binary one's counts bytes.
    block.valueBytes = text ? size_t(valueLength) * 2 : valueLength;
    if (block.valueAt > block.end || block.valueBytes > block.end - block.valueAt) {
        if (!text) Damaged(kVersion, std::string(what) + "'s value runs past the end of the block");
        block.valueBytes = block.end > block.valueAt ? block.end - block.valueAt : 0;
    }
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
    for (size_t at = parent.childrenAt; at + kBlockHeaderBytes <= parent.end; at = Align4(at)) {
        Block child = ReadBlock(version, at, parent.end, what);
        visit(child);
        at = child.end;
    }
}

void ReadStrings(const Span& version, VersionStrings& result) {
    Block root = ReadBlock(version, 0, version.Size(), "its VS_VERSIONINFO block");
    if (root.key != "VS_VERSION_INFO")
        Damaged(kVersion, "its first block is \"" + root.key + "\", not VS_VERSION_INFO");
    ForEachChild(version, root, "a block of VS_VERSIONINFO", [&](const Block& info) {
        if (info.key != "StringFileInfo") return;
        ForEachChild(version, info, "a string table", [&](const Block& table) {
            if (!SameIgnoringCase(table.key, kStringTable)) return;
            ForEachChild(version, table, "a string", [&](const Block& entry) {
                size_t end = 0;
                std::wstring value;
                if (entry.valueBytes > 0) {
                    Span inside = version.Sub(0, entry.end, kVersion, "a string");
                    value = inside.Text(entry.valueAt, end, "a string's value", false);
                }
                result.strings[entry.key] = Utf8(value);
            });
        });
    });
}

}  // namespace

VersionStrings ReadVersionStrings(const std::string& fileBytes) {
    VersionStrings result;
    try {
        Span file(fileBytes, 0, fileBytes.size(), kHeaders);
        Image image = ReadImage(file);
        Span version(fileBytes, 0, 0, kVersion);
        if (FindVersionResource(file, image, version)) ReadStrings(version, result);
    } catch (const Damage& damage) {
        result.damage = damage.text;
        result.strings.clear();
    }
    return result;
}
