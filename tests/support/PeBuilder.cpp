/*
 * Builds small binary resources and a PE image around them as byte strings, for tests that need
 * such input. VersionBlock and DialogTemplateEx each return the bytes of one resource, which can
 * serve as the data of a PeResource. BuildPe lays such resources out in a single section and puts
 * the headers in front. All numbers go through Put, which writes at a fixed offset and grows the
 * string as needed, so fields can be filled in any order and gaps read as zero.
 */
#include "tests/support/PeBuilder.h"

#include "testhost/find/PeFormat.h"

namespace {

// Writes the low bytes of the value, lowest first: 0x1234 with width 2 becomes 34 12. Higher bytes
// are dropped, and existing bytes at that place are overwritten.
void Put(std::string& bytes, size_t at, uint64_t value, int width) {
    if (bytes.size() < at + width) bytes.resize(at + width, '\0');
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Append(std::string& bytes, uint64_t value, int width) {
    Put(bytes, bytes.size(), value, width);
}

// Aligns relative to the start of this string. That holds inside a larger one only if the string
// is itself placed on a multiple of four, which Block ensures for its children.
void Pad4(std::string& bytes) {
    while (bytes.size() % 4 != 0) bytes += '\0';
}

// The terminating zero is written even for an empty text, which thus takes two bytes.
void AppendText(std::string& bytes, const std::u16string& text) {
    for (char16_t unit : text) Append(bytes, unit, 2);
    Append(bytes, 0, 2);
}

// A version block: header, key, value, children, each part on four bytes.
std::string Block(const std::u16string& key, const std::string& value, uint16_t valueLength,
                  bool text, const std::vector<std::string>& children) {
    std::string block;
    Append(block, 0, 2);  // the length, set at the end
    // Passed in because its unit varies: characters with their terminator for text, bytes for
    // binary data.
    Append(block, valueLength, 2);
    Append(block, text ? 1 : 0, 2);
    AppendText(block, key);
    // For the key VS_VERSION_INFO, 6 header bytes and 32 key bytes make 38, so the value starts at
    // 40.
    Pad4(block);
    block += value;
    for (const std::string& child : children) {
        // Padding goes before each child, not after it, so the length set below does not count any
        // padding behind the last child.
        Pad4(block);
        block += child;
    }
    // Has to come last, as the length covers the children too. The field holds 16 bits, so a block
    // must stay below 65536 bytes.
    Put(block, 0, block.size(), 2);
    return block;
}

std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    AppendText(bytes, text);
    return bytes;
}

}  // namespace

// Works from the inside out, because a block's length can be set only when its children are
// finished. A value of three characters is given the length 4 and takes 8 bytes.
std::string VersionBlock(const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
    std::vector<std::string> entries;
    for (const auto& entry : strings) {
        entries.push_back(Block(entry.first, Utf16Bytes(entry.second),
                                static_cast<uint16_t>(entry.second.size() + 1), true, {}));
    }
    std::string table = Block(u"040904E4", "", 0, true, entries);
    std::string info = Block(u"StringFileInfo", "", 0, true, {table});
    std::string fixed;
    Append(fixed, 0xFEEF04BD, 4);  // the fixed file information's signature
    // The fixed information is 52 bytes long; everything after the signature, version numbers
    // included, stays zero.
    fixed.resize(52, '\0');
    return Block(u"VS_VERSION_INFO", fixed, 52, false, {info});
}

// Writes an extended dialog template whose buttons stand in one row at x = 10, 70, 130 and so on.
// They all carry the caption OK whatever their id, so only the id tells them apart.
std::string DialogTemplateEx(const std::u16string& title, const std::vector<uint16_t>& buttonIds) {
    std::string bytes;
    Append(bytes, 1, 2);       // version
    Append(bytes, 0xFFFF, 2);  // signature
    Append(bytes, 0, 4);       // help id
    Append(bytes, 0, 4);       // extended style
    Append(bytes, 0x80C80AC8, 4);
    Append(bytes, buttonIds.size(), 2);
    for (int value : {0, 0, 316, 180}) Append(bytes, value, 2);
    Append(bytes, 0, 2);  // no menu
    Append(bytes, 0, 2);  // the dialog class
    AppendText(bytes, title);
    Append(bytes, 8, 2);    // point size
    Append(bytes, 400, 2);  // weight
    Append(bytes, 0, 1);    // italic
    Append(bytes, 1, 1);    // character set
    AppendText(bytes, u"MS Shell Dlg");
    short x = 10;
    for (uint16_t id : buttonIds) {
        // Each control must start on a four-byte boundary, and the texts before it can end off
        // one.
        Pad4(bytes);
        Append(bytes, 0, 4);           // help id
        Append(bytes, 0, 4);           // extended style
        Append(bytes, 0x50010000, 4);  // style
        for (short value : {x, short(20), short(50), short(14)}) Append(bytes, value, 2);
        x = static_cast<short>(x + 60);
        Append(bytes, id, 4);
        // Says that a predefined class number follows instead of a class name.
        Append(bytes, 0xFFFF, 2);
        Append(bytes, 0x0080, 2);  // Button
        AppendText(bytes, u"OK");
        Append(bytes, 0, 2);  // no creation data
    }
    return bytes;
}

// Works in two passes: it first computes where each directory goes, then fills them in, since a
// directory holds the offsets of those behind it. With the format's 16-byte directories and 8-byte
// entries, one resource gives a name directory at 24, a language directory at 48, a data entry at
// 72 and data from 88.
std::string BuildPe(const PeLayout& layout, const std::vector<PeResource>& resources) {
    const uint32_t kSectionRva = 0x1000;
    // The resource directory: the root, a directory of names per type, a directory of
    // languages per resource, the data entries, then the data.
    std::vector<uint32_t> types;
    // Lists each type once, in the order of first appearance; the root directory keeps that order.
    for (const PeResource& resource : resources) {
        bool known = false;
        for (uint32_t type : types) known = known || type == resource.type;
        if (!known) types.push_back(resource.type);
    }
    auto directoryBytes = [](size_t entries) {
        return pe::kResourceDirectoryBytes + entries * pe::kResourceEntryBytes;
    };
    std::string section;
    size_t nameDirectories = directoryBytes(types.size());
    std::vector<size_t> nameAt;
    size_t at = nameDirectories;
    for (uint32_t type : types) {
        nameAt.push_back(at);
        size_t count = 0;
        // The comparison adds 1 for each resource of this type, which gives the size of its
        // directory.
        for (const PeResource& resource : resources) count += resource.type == type;
        at += directoryBytes(count);
    }
    size_t languageAt = at;
    size_t dataEntryAt = languageAt + resources.size() * directoryBytes(1);
    size_t dataAt = dataEntryAt + resources.size() * 16;
    section.resize(dataAt, '\0');
    Put(section, pe::kNumberedCountAt, types.size(), 2);
    for (size_t t = 0; t < types.size(); ++t) {
        Put(section, pe::kResourceDirectoryBytes + t * 8, types[t], 4);
        // The flag marks the offset as leading to another directory. Offsets in the tree count
        // from the start of the section.
        Put(section, pe::kResourceDirectoryBytes + t * 8 + 4, nameAt[t] | pe::kSubdirectoryFlag, 4);
        size_t entry = 0;
        for (size_t r = 0; r < resources.size(); ++r) {
            if (resources[r].type != types[t]) continue;
            // Counts only this type's resources, while the language directory below is found by
            // the resource's index in the whole list.
            size_t base = nameAt[t] + pe::kResourceDirectoryBytes + entry++ * 8;
            Put(section, base, resources[r].id, 4);
            Put(section, base + 4, (languageAt + r * directoryBytes(1)) | pe::kSubdirectoryFlag, 4);
        }
        Put(section, nameAt[t] + pe::kNumberedCountAt, entry, 2);
    }
    for (size_t r = 0; r < resources.size(); ++r) {
        size_t base = languageAt + r * directoryBytes(1);
        Put(section, base + pe::kNumberedCountAt, 1, 2);
        Put(section, base + pe::kResourceDirectoryBytes, resources[r].language, 4);
        // Without the flag the offset leads to a data entry, which ends the tree.
        Put(section, base + pe::kResourceDirectoryBytes + 4, dataEntryAt + r * 16, 4);
        Pad4(section);
        // Unlike the offsets in the tree, this is an address in the loaded image, so the section's
        // own address is added: data at 88 gets 0x1058. It must be read after the padding and
        // before the bytes are appended.
        Put(section, dataEntryAt + r * 16, kSectionRva + section.size(), 4);
        Put(section, dataEntryAt + r * 16 + 4, resources[r].bytes.size(), 4);
        section += resources[r].bytes;
    }
    while (section.size() % 0x200 != 0) section += '\0';

    std::string file;
    Put(file, 0, pe::kDosSignature, 2);
    Put(file, pe::kPeOffsetAt, pebuilder::kPeOffset, 4);
    Put(file, pebuilder::kPeOffset, pe::kNtSignature, 4);
    size_t fileHeader = pebuilder::kPeOffset + 4;
    // The directory count sits at a different offset in the 64-bit header, and everything behind
    // it moves along, including the resource entry and the section header.
    size_t countAt = layout.wide ? pe::kDirectoryCountAt64 : pe::kDirectoryCountAt32;
    size_t optionalSize = countAt + 4 + 16 * pe::kDirectoryEntryBytes;
    Put(file, fileHeader + pe::kMachineAt, layout.machine, 2);
    Put(file, fileHeader + pe::kSectionCountAt, 1, 2);
    Put(file, fileHeader + pe::kOptionalHeaderSizeAt, optionalSize, 2);
    Put(file, fileHeader + pe::kCharacteristicsAt, layout.characteristics, 2);
    size_t optional = pebuilder::kOptionalHeader;
    Put(file, optional, layout.wide ? pe::kOptional64Magic : pe::kOptional32Magic, 2);
    Put(file, optional + pe::kImageSizeAt, kSectionRva + section.size(), 4);
    Put(file, optional + countAt, 16, 4);
    size_t resourceEntry =
        optional + countAt + 4 + pe::kResourceDirectory * pe::kDirectoryEntryBytes;
    Put(file, resourceEntry, kSectionRva, 4);
    Put(file, resourceEntry + 4, section.size(), 4);
    size_t header = optional + optionalSize;
    const char kName[] = ".rsrc";
    // Copies the five characters without the terminator; the rest of the name field becomes zero
    // when the later fields extend the string.
    for (size_t i = 0; i < sizeof kName - 1; ++i) Put(file, header + i, kName[i], 1);
    Put(file, header + pe::kSectionVirtualSizeAt, section.size(), 4);
    Put(file, header + pe::kSectionVirtualAddressAt, kSectionRva, 4);
    Put(file, header + pe::kSectionRawSizeAt, section.size(), 4);
    Put(file, header + pe::kSectionRawOffsetAt, pebuilder::kSectionRaw, 4);
    // Fills up to the offset recorded in the section header, so the section lands where that
    // header says. The headers must fit below this offset, or they would be cut off.
    file.resize(pebuilder::kSectionRaw, '\0');
    return file + section;
}
