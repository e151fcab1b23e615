#pragma once
// A case for a function that must refuse a browser's table too short for the members it
// uses: the table's size and the error expected for it.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "npapi.h"

struct SizeCase {
    const char* what;
    size_t size;
    NPError expected;
};

// Names the case in failure messages instead of a dump of its bytes.
inline std::ostream& operator<<(std::ostream& out, const SizeCase& sizeCase) {
    return out << sizeCase.what;
}

// The test's name after the size, as INSTANTIATE_TEST_SUITE_P takes it.
inline std::string SizeCaseName(const ::testing::TestParamInfo<SizeCase>& info) {
    return "Size" + std::to_string(info.param.size);
}
