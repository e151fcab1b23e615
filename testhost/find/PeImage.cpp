/*
 * Finds the bytes of a resource in a PE file that has not been loaded. ReadImage collects the
 * section table and the resource directory's address, and FindResourceData then walks the
 * directory's three levels: type, name, language. Addresses in the image pass through MapRange,
 * which turns them into file offsets by way of the sections. Reads go through a Span, so a bad
 * offset or count ends in a thrown Damage, while a resource that is simply absent gives false.
 */
#include "testhost/find/PeImage.h"

#include "testhost/find/PeFormat.h"

namespace pefile {

Image ReadImage(const Span& file) {
    Image image;
    uint32_t peOffset = file.U32(pe::kPeOffsetAt, "the DOS header");
    if (file.U32(peOffset, "the PE signature") != pe::kNtSignature)
        Damaged(kHeaders, "no PE signature");
    size_t fileHeader = peOffset + 4;
    uint16_t sectionCount = file.U16(fileHeader + pe::kSectionCountAt, "the file header");
    uint16_t optionalSize = file.U16(fileHeader + pe::kOptionalHeaderSizeAt, "the file header");
    size_t optional = fileHeader + pe::kFileHeaderBytes;
    // The image goes back with resourceRva 0, which FindResourceData takes as having no resources.
    if (optionalSize == 0) return image;  // nothing to map, so no resources
    Span header = file.Sub(optional, optionalSize, kHeaders, "the optional header");
    uint16_t magic = header.U16(0, "the optional header");
    size_t countAt;
    if (magic == pe::kOptional32Magic) {
        countAt = pe::kDirectoryCountAt32;
    } else if (magic == pe::kOptional64Magic) {
        countAt = pe::kDirectoryCountAt64;
    } else {
        Damaged(kHeaders, "the optional header has the unknown magic " + Hex(magic));
    }
    image.imageSize = header.U32(pe::kImageSizeAt, "the optional header");
    uint32_t directoryCount = header.U32(countAt, "the optional header");
    // Entry 2 exists only when the count is at least 3. It lies at 92 + 4 + 16 = 112 in the 32-bit
    // layout and at 108 + 4 + 16 = 128 in the 64-bit one.
    if (directoryCount > pe::kResourceDirectory) {
        size_t entry = countAt + 4 + pe::kDirectoryEntryBytes * pe::kResourceDirectory;
        image.resourceRva = header.U32(entry, "the resource directory entry");
        image.resourceSize = header.U32(entry + 4, "the resource directory entry");
    }
    // The table starts where the optional header ends by its declared size, not by the size its
    // magic would suggest.
    Span table = file.Sub(optional + optionalSize, size_t(sectionCount) * pe::kSectionHeaderBytes,
                          kHeaders, "the section table");
    for (size_t i = 0; i < sectionCount; ++i) {
        size_t at = i * pe::kSectionHeaderBytes;
        image.sections.push_back({table.U32(at + pe::kSectionVirtualAddressAt, "a section header"),
                                  table.U32(at + pe::kSectionVirtualSizeAt, "a section header"),
                                  table.U32(at + pe::kSectionRawSizeAt, "a section header"),
                                  table.U32(at + pe::kSectionRawOffsetAt, "a section header")});
    }
    return image;
}

Span MapRange(const Span& file, const Image& image, uint32_t rva, uint32_t length, const char* part,
              const std::string& what) {
    std::string place = what + " (" + Hex(length) + " bytes at address " + Hex(rva) + ")";
    // With rva tested first, the subtraction cannot wrap, and rva + length is never formed in 32
    // bits.
    if (rva >= image.imageSize || length > image.imageSize - rva) {
        Damaged(part, place + " lies outside the image, which ends at " + Hex(image.imageSize));
    }
    for (const Section& section : image.sections) {
        // For an rva below the section this difference wraps, but the first test on the next line
        // discards that case. A section at address 0x2000 with 0x400 raw bytes at file offset
        // 0x600 maps 0x2010 to 0x610; address 0x2400 is already past its raw bytes and is left to
        // the other sections.
        uint64_t inSection = uint64_t(rva) - section.virtualAddress;
        if (rva < section.virtualAddress || inSection >= section.rawSize) continue;
        if (length > section.rawSize - inSection)
            Damaged(part, place + " runs past the end of its section");
        // The sum is kept in 64 bits, so it cannot wrap before it is compared with the file's
        // size.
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
namespace {

// Offsets are relative to the start of the resource directory. When nothing matches, target keeps
// its old value.
bool FindEntry(const Span& resources, uint32_t directory, uint32_t id, uint32_t& target) {
    uint16_t named = resources.U16(directory + pe::kNamedCountAt, "a directory header");
    uint16_t numbered = resources.U16(directory + pe::kNumberedCountAt, "a directory header");
    size_t count = size_t(named) + numbered;
    size_t entries = directory + pe::kResourceDirectoryBytes;
    // Checks the whole entry array at once, so a count larger than the directory can hold is
    // refused before the loop begins.
    resources.Require(entries, count * pe::kResourceEntryBytes, "a directory's entries");
    for (size_t i = 0; i < count; ++i) {
        size_t entry = entries + i * pe::kResourceEntryBytes;
        uint32_t name = resources.U32(entry, "a directory entry");
        // An entry identified by a string has the top bit set in this word, so it never equals a
        // small numeric id; with id 0 it is accepted like the others.
        if (id != 0 && name != id) continue;
        target = resources.U32(entry + 4, "a directory entry");
        return true;
    }
    return false;
}

// Strips the flag to leave the offset: 0x80000018 becomes 0x18. The level text names the step of
// the walk in the damage line.
uint32_t Subdirectory(uint32_t target, const std::string& level) {
    if (!(target & pe::kSubdirectoryFlag))
        Damaged(kDirectory, level + " leads to data, not to a directory");
    return target & ~pe::kSubdirectoryFlag;
}

}  // namespace

bool FindResourceData(const Span& file, const Image& image, uint32_t type, uint32_t id,
                      bool anyName, const char* part, const std::string& what, Span& data) {
    if (image.resourceRva == 0) return false;
    Span resources = MapRange(file, image, image.resourceRva, image.resourceSize, kDirectory,
                              "the resource directory");
    uint32_t target = 0;
    if (!FindEntry(resources, 0, type, target)) return false;
    uint32_t names = Subdirectory(target, "the " + what + "'s type");
    // The second search runs only when the wanted id is missing and the caller accepts any name.
    if (!FindEntry(resources, names, id, target) &&
        !(anyName && FindEntry(resources, names, 0, target)))
        return false;
    uint32_t languages = Subdirectory(target, "the " + what + "'s name");
    if (!FindEntry(resources, languages, 0, target)) return false;
    // The third level must end at a data entry; a further directory here is damage, the reverse of
    // what Subdirectory checks.
    if (target & pe::kSubdirectoryFlag)
        Damaged(kDirectory, "the " + what + "'s language leads to another directory");
    std::string entry = "the " + what + "'s data entry";
    uint32_t dataRva = resources.U32(target, entry.c_str());
    uint32_t dataSize = resources.U32(target + 4, entry.c_str());
    // The data entry holds an address in the image, not an offset into the directory, so it is
    // mapped through the sections again. The caller's data is assigned only here, after every
    // check has passed.
    data = MapRange(file, image, dataRva, dataSize, part, "the resource");
    return true;
}

}  // namespace pefile
