#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A window onto a file's bytes that refuses, by throwing Damage, every read outside its
// bounds: the one way the PE readers reach bytes of a file they do not trust.
namespace pefile {

// Thrown with the line that names the damage; each reader catches it at its entry point.
struct Damage {
    std::string text;
};

[[noreturn]] void Damaged(const char* part, const std::string& what);

std::string Hex(uint64_t value);

// The first words of each damage line: which layer of the file is damaged.
extern const char kHeaders[];
extern const char kDirectory[];
extern const char kVersion[];

// The bytes [begin, end) of the file; part names the layer in what a refused read throws.
class Span {
public:
    Span(std::string_view fileIn, size_t beginIn, size_t endIn, const char* partIn)
        : file(fileIn), begin(beginIn), end(endIn), part(partIn) {}

    size_t Size() const { return end - begin; }
    const char* Bytes() const { return file.data() + begin; }

    uint16_t U16(size_t at, const char* what) const {
        return static_cast<uint16_t>(Little(at, 2, what));
    }
    uint32_t U32(size_t at, const char* what) const {
        return static_cast<uint32_t>(Little(at, 4, what));
    }

    void Require(size_t at, size_t length, const std::string& what) const {
        if (at > Size() || length > Size() - at) {
            Damaged(
                part,
                what + " (" + Hex(length) + " bytes at " + Hex(at) + ") runs past the end of " +
                    (begin == 0 && end == file.size() ? std::string("the file") : "its container"));
        }
    }

    // UTF-16 text from at up to its terminating zero, which must lie inside when required
    // (otherwise the span's end ends it too); sets after to the position past the zero.
    std::u16string Text(size_t at, size_t& after, const char* what,
                        bool zeroRequired = true) const {
        std::u16string text;
        for (size_t i = at;; i += 2) {
            if (i + 2 > Size()) {
                if (zeroRequired) Damaged(part, std::string(what) + " has no end inside its block");
                after = Size();
                return text;
            }
            char16_t c = static_cast<char16_t>(U16(i, what));
            if (c == 0) {
                after = i + 2;
                return text;
            }
            text += c;
        }
    }

    Span Sub(size_t at, size_t length, const char* partIn, const std::string& what) const {
        Require(at, length, what);
        return Span(file, begin + at, begin + at + length, partIn);
    }

private:
    uint64_t Little(size_t at, size_t length, const char* what) const {
        Require(at, length, what);
        uint64_t value = 0;
        for (size_t i = 0; i < length; ++i) {
            value |= static_cast<uint64_t>(static_cast<uint8_t>(file[begin + at + i])) << (8 * i);
        }
        return value;
    }

    std::string_view file;  // the whole file
    size_t begin;
    size_t end;
    const char* part;
};

}  // namespace pefile
