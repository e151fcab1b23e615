#pragma once
#include <cstddef>
#include <cstdint>

// The parts of the PE file format that testhost reads from a plug-in's file, declared here so
// that the readers stand on their own types: they build for Windows and, with the fuzzers,
// natively. Offsets are in bytes from the start of the structure named; every field is
// little-endian.
namespace pe {

// The DOS header: "MZ", and at 0x3C the file offset of the PE signature.
constexpr uint16_t kDosSignature = 0x5A4D;
constexpr size_t kDosHeaderBytes = 64;
constexpr size_t kPeOffsetAt = 0x3C;

// "PE\0\0", followed by the file header.
constexpr uint32_t kNtSignature = 0x00004550;

// The file header.
constexpr size_t kFileHeaderBytes = 20;
constexpr size_t kMachineAt = 0;
constexpr size_t kSectionCountAt = 2;
constexpr size_t kOptionalHeaderSizeAt = 16;
constexpr size_t kCharacteristicsAt = 18;
constexpr uint16_t kFileDll = 0x2000;
constexpr uint16_t kFileExecutableImage = 0x0002;
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;

// The optional header: its magic tells the 32-bit layout from the 64-bit one, which differ
// in where the count of data directories is (the directories follow it, 8 bytes each).
constexpr uint16_t kOptional32Magic = 0x10B;
constexpr uint16_t kOptional64Magic = 0x20B;
constexpr size_t kImageSizeAt = 56;
constexpr size_t kDirectoryCountAt32 = 92;
constexpr size_t kDirectoryCountAt64 = 108;
constexpr size_t kDirectoryEntryBytes = 8;
constexpr uint32_t kResourceDirectory = 2;

// A section header.
constexpr size_t kSectionHeaderBytes = 40;
constexpr size_t kSectionVirtualSizeAt = 8;
constexpr size_t kSectionVirtualAddressAt = 12;
constexpr size_t kSectionRawSizeAt = 16;
constexpr size_t kSectionRawOffsetAt = 20;

// The resource directory: a header of 16 bytes whose last two words count the named and the
// numbered entries, then the entries, 8 bytes each (a name or id, then an offset that leads
// to another directory when its top bit is set, to a data entry otherwise). A data entry is
// the data's address and size.
constexpr size_t kResourceDirectoryBytes = 16;
constexpr size_t kNamedCountAt = 12;
constexpr size_t kNumberedCountAt = 14;
constexpr size_t kResourceEntryBytes = 8;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kDialogResource = 5;
constexpr uint32_t kVersionResource = 16;
constexpr uint32_t kVersionInfoId = 1;

}  // namespace pe
