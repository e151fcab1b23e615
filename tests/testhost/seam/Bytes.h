#pragma once
#include <initializer_list>
#include <string>

namespace seam {

// Bytes written out one by one, for bodies and frames as they cross.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

}  // namespace seam
