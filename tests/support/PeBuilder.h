#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small PE files made byte by byte, for the readers' tests and the fuzzers' seeds: headers
// with one section that holds a resource directory, and the resources' own formats. No Win32
// call, so they build natively too.

// One resource: its type, numeric name, language and bytes.
struct PeResource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    std::string bytes;
};

struct PeLayout {
    bool wide = false;  // a PE32+ (x64) optional header instead of a PE32 one
    uint16_t machine = 0x014C;
    uint16_t characteristics = 0x2002;  // a DLL, an executable image
};

// The whole file: the headers, then the section ".rsrc" at address 0x1000 holding the
// resource directory (three levels: type, name, language) and the data.
std::string BuildPe(const PeLayout& layout, const std::vector<PeResource>& resources);

// A version resource whose string table "040904E4" holds these key and value pairs.
std::string VersionBlock(const std::vector<std::pair<std::u16string, std::u16string>>& strings);

// An extended dialog template with a font, this title and one push button per id.
std::string DialogTemplateEx(const std::u16string& title, const std::vector<uint16_t>& buttonIds);

// Where BuildPe puts things, for tests that damage a file on purpose.
namespace pebuilder {
constexpr size_t kPeOffset = 64;                 // the PE signature
constexpr size_t kOptionalHeader = 64 + 4 + 20;  // the optional header
constexpr size_t kSectionRaw = 0x200;            // the file offset of the resource section
}  // namespace pebuilder
