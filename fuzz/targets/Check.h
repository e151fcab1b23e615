#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testhost/base/Utf8.h"

// What a target asserts beyond the sanitizers: a broken promise of the reader is a finding
// too, reported as a crash so that libFuzzer keeps the input.
inline void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

inline bool IsUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t length = Utf8SequenceAt(text, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// The input as a copy (for the readers that take a std::string) or as it is: a reader that
// takes a span reads libFuzzer's own buffer, whose every byte past the end ASan catches.
inline std::string BytesOf(const unsigned char* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
inline std::string_view SpanOf(const unsigned char* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}
