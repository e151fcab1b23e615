#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/find/FileSpan.h"

// A PE file's headers and resource directory as read from its bytes, every offset checked
// (FileSpan.h); each function throws Damage for a file that breaks a bound.
namespace pefile {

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

Image ReadImage(const Span& file);

// The bytes of the file that the image holds at [rva, rva + length).
Span MapRange(const Span& file, const Image& image, uint32_t rva, uint32_t length, const char* part,
              const std::string& what);

// The data of the resource of this type whose name is id (or, with anyName, the first name
// when none is), in its first language; false when the file has none. part and what name the
// data in a damage line.
bool FindResourceData(const Span& file, const Image& image, uint32_t type, uint32_t id,
                      bool anyName, const char* part, const std::string& what, Span& data);

}  // namespace pefile
