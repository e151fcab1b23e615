// Damaged plug-in files, made here from this build's plug-in: a version block that claims
// more bytes than the resource holds, a resource directory that gives the version resource
// an impossible size or an address outside the image, and files cut short at each layer.
// The finder must skip each with a reason that names the damage, and in a folder go on to
// the good plug-in that sorts after it. Each damaged file is also left in the build folder's
// damaged-files/, where the fuzzers take their seeds from (tools/fuzz.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "res/MimeType.h"
#include "testhost/base/FileText.h"
#include "testhost/base/Owned.h"
#include "testhost/find/PluginFinder.h"
#include "tests/support/BuiltFiles.h"
#include "tests/testhost/TempFolder.h"

namespace {

// Where the built plug-in keeps its version resource, found by the system's loader mapping
// the file as an image, so the test does not trust the reader it checks.
struct VersionPlace {
    size_t dataEntryOffset = 0;  // the IMAGE_RESOURCE_DATA_ENTRY, in the file
    size_t blockOffset = 0;      // the VS_VERSIONINFO block, in the file
    size_t blockSize = 0;
    size_t sectionTableOffset = 0;
    size_t sectionTableSize = 0;
    size_t optionalHeaderOffset = 0;
    size_t resourceSectionOffset = 0;  // where the resource section's bytes start in the file
    size_t versionSectionEnd = 0;      // where the bytes of the version block's section end
    size_t directoryCountOffset = 0;   // NumberOfRvaAndSizes
};

// The section whose bytes in the file hold this offset; null for none.
const IMAGE_SECTION_HEADER* SectionAt(const IMAGE_NT_HEADERS* pHeaders, size_t offset) {
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pHeaders);
    for (WORD i = 0; i < pHeaders->FileHeader.NumberOfSections; ++i, ++pSection) {
        if (offset >= pSection->PointerToRawData &&
            offset < pSection->PointerToRawData + pSection->SizeOfRawData) {
            return pSection;
        }
    }
    return nullptr;
}

size_t FileOffsetOf(const IMAGE_NT_HEADERS* pHeaders, uintptr_t rva) {
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pHeaders);
    for (WORD i = 0; i < pHeaders->FileHeader.NumberOfSections; ++i, ++pSection) {
        if (rva >= pSection->VirtualAddress &&
            rva < pSection->VirtualAddress + pSection->SizeOfRawData) {
            return pSection->PointerToRawData + (rva - pSection->VirtualAddress);
        }
    }
    return 0;
}

VersionPlace LocateVersion(const std::string& path) {
    VersionPlace place;
    OwnedModule image(LoadLibraryExA(path.c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!image) return place;
    HMODULE hImage = image.Get();
    uintptr_t base = reinterpret_cast<uintptr_t>(hImage) & ~uintptr_t(3);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* pHeaders =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + pDos->e_lfanew);
    HRSRC hResource = FindResourceA(hImage, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    HGLOBAL hData = hResource != nullptr ? LoadResource(hImage, hResource) : nullptr;
    if (hData != nullptr) {
        place.dataEntryOffset =
            FileOffsetOf(pHeaders, reinterpret_cast<uintptr_t>(hResource) - base);
        place.blockOffset =
            FileOffsetOf(pHeaders, reinterpret_cast<uintptr_t>(LockResource(hData)) - base);
        place.blockSize = SizeofResource(hImage, hResource);
        place.optionalHeaderOffset = pDos->e_lfanew + 4 + sizeof(IMAGE_FILE_HEADER);
        place.sectionTableOffset =
            place.optionalHeaderOffset + pHeaders->FileHeader.SizeOfOptionalHeader;
        place.sectionTableSize =
            pHeaders->FileHeader.NumberOfSections * sizeof(IMAGE_SECTION_HEADER);
        DWORD resourceRva =
            pHeaders->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
        place.resourceSectionOffset = FileOffsetOf(pHeaders, resourceRva);
        const IMAGE_SECTION_HEADER* pSection = SectionAt(pHeaders, place.blockOffset);
        if (pSection != nullptr)
            place.versionSectionEnd = pSection->PointerToRawData + pSection->SizeOfRawData;
        place.directoryCountOffset =
            place.optionalHeaderOffset + offsetof(IMAGE_OPTIONAL_HEADER, NumberOfRvaAndSizes);
    }
    return place;
}

void Put32(std::string& bytes, size_t offset, uint32_t value) {
    std::memcpy(&bytes[offset], &value, sizeof value);
}
void Put16(std::string& bytes, size_t offset, uint16_t value) {
    std::memcpy(&bytes[offset], &value, sizeof value);
}

struct DamageCase {
    const char* name;
    std::function<std::string(std::string, const VersionPlace&)> damage;
    const char* reasonStart;  // the reason begins with this ...
    const char* reasonPart;   // ... and contains this
};

const DamageCase kDamageCases[] = {
    {"VersionBlockLength0xFFFF",
     [](std::string bytes, const VersionPlace& place) {
         Put16(bytes, place.blockOffset, 0xFFFF);
         return bytes;
     },
     "its version resource is damaged: ", "its VS_VERSIONINFO block claims 65535 bytes"},
    {"ResourceSize0x7FFFFFF0",
     [](std::string bytes, const VersionPlace& place) {
         Put32(bytes, place.dataEntryOffset + 4, 0x7FFFFFF0);
         return bytes;
     },
     "its version resource is damaged: ", "0x7FFFFFF0 bytes at address"},
    {"ResourceAddressOutsideTheImage",
     [](std::string bytes, const VersionPlace& place) {
         Put32(bytes, place.dataEntryOffset, 0x7FFF0000);
         return bytes;
     },
     "its version resource is damaged: ", "at address 0x7FFF0000) lies outside the image"},
    {"CutInTheVersionBlock",
     [](std::string bytes, const VersionPlace& place) {
         return bytes.substr(0, place.blockOffset + place.blockSize / 2);
     },
     "its resource directory is damaged: ", "beyond the end of the file"},
    {"CutWhereTheResourcesStart",
     [](std::string bytes, const VersionPlace& place) {
         return bytes.substr(0, place.resourceSectionOffset);
     },
     "its resource directory is damaged: ", "beyond the end of the file"},
    {"CutInTheSectionTable",
     [](std::string bytes, const VersionPlace& place) {
         return bytes.substr(0, place.sectionTableOffset + place.sectionTableSize / 2);
     },
     "its PE headers are damaged: ", "the section table"},
    {"CutInTheOptionalHeader",
     [](std::string bytes, const VersionPlace& place) {
         return bytes.substr(0, place.optionalHeaderOffset + 16);
     },
     "its PE headers are damaged: ", "the optional header"},
    // Each bound at its edge: one byte past the section's data, one byte short of the
    // section table (the first field that only the version reader reads to its end),
    // and a directory count that stops just before the resource entry (the file then has no
    // resources to read).
    {"ResourceSizeOneBytePastItsSection",
     [](std::string bytes, const VersionPlace& place) {
         Put32(bytes, place.dataEntryOffset + 4,
               static_cast<uint32_t>(place.versionSectionEnd - place.blockOffset + 1));
         return bytes;
     },
     "its version resource is damaged: ", "runs past the end of its section"},
    {"CutOneByteShortOfTheSectionTable",
     [](std::string bytes, const VersionPlace& place) {
         return bytes.substr(0, place.sectionTableOffset + place.sectionTableSize - 1);
     },
     "its PE headers are damaged: ", "the section table ("},
    {"DirectoryCountEndingBeforeTheResourceEntry",
     [](std::string bytes, const VersionPlace& place) {
         Put32(bytes, place.directoryCountOffset, IMAGE_DIRECTORY_ENTRY_RESOURCE);
         return bytes;
     },
     "its version block registers no MIME type", ""},
};

// Leaves the damaged file as a seed for the fuzzers (its folder is made on first use).
void KeepAsSeed(const std::string& name, const std::string& bytes) {
    std::string folder = ToWindowsPath(TESSAVOK_DAMAGED_FILES_DIR);
    CreateDirectoryA(folder.c_str(), nullptr);
    if (FILE* pFile = std::fopen((folder + "\\" + name + ".dll").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }
}

class DamagedFileTest : public testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        good = ReadFileFrom(BuiltPluginPath(), 0);
        place = LocateVersion(BuiltPluginPath());
        ASSERT_FALSE(good.empty());
        ASSERT_NE(0u, place.blockOffset);
        ASSERT_NE(0u, place.dataEntryOffset);
        ASSERT_NE(0u, place.versionSectionEnd);
        damaged = GetParam().damage(good, place);
        ASSERT_NE(good, damaged);
        KeepAsSeed(GetParam().name, damaged);
    }

    void ExpectReason(const std::string& note, const std::string& fileName) {
        std::string start = "skipping " + fileName + ": " + GetParam().reasonStart;
        EXPECT_EQ(start, note.substr(0, start.size())) << note;
        EXPECT_NE(std::string::npos, note.find(GetParam().reasonPart)) << note;
    }

    std::string good;
    std::string damaged;
    VersionPlace place;
    TempFolder folder;
};

TEST_P(DamagedFileTest, GivenAloneItIsSkippedWithTheDamageNamed) {
    std::string path = folder.Write("npDamaged.dll", damaged);
    FinderResult result = FindPlugin(path, kTessavokMimeType);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(std::string("no plug-in registers ") + kTessavokMimeType + "; types found: none",
              result.error);
    ASSERT_EQ(1u, result.notes.size());
    ExpectReason(result.notes[0], "npDamaged.dll");
}

TEST_P(DamagedFileTest, InAFolderTheGoodPluginAfterItIsFound) {
    folder.Write("npA.dll", damaged);
    folder.Write("npB.dll", good);
    FinderResult result = FindPlugin(folder.Path(), kTessavokMimeType);
    ASSERT_TRUE(result.found) << result.error;
    EXPECT_EQ("npB.dll", result.plugin.fileName);
    ASSERT_EQ(1u, result.notes.size());
    ExpectReason(result.notes[0], "npA.dll");
}

INSTANTIATE_TEST_SUITE_P(Finder, DamagedFileTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
