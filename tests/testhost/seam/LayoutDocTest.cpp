// Wire.h's list of operations is the one OperationLayouts() writes from the operation table
// and the bodies' field lists: a field added, moved or given a range shows here until the
// comment says so too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testhost/seam/Messages.h"
#include "tests/support/BuiltFiles.h"

namespace seam {
namespace {

const char kBegin[] = "//   BEGIN OPERATIONS\n";
const char kEnd[] = "//   END OPERATIONS\n";

// The lines of the header between its BEGIN and END lines.
std::string DocumentedLayouts(const std::string& header) {
    size_t begin = header.find(kBegin);
    size_t end = header.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
    begin += sizeof kBegin - 1;
    return header.substr(begin, end - begin);
}

TEST(LayoutDocTest, WireHeaderListsTheLayoutsTheFieldListsGive) {
    std::ifstream in(ToWindowsPath(TESSAVOK_WIRE_HEADER), std::ios::binary);
    ASSERT_TRUE(in) << TESSAVOK_WIRE_HEADER;
    std::stringstream header;
    header << in.rdbuf();
    std::string text = header.str();
    ASSERT_NE(text.find(kBegin), std::string::npos) << "no BEGIN OPERATIONS line";
    ASSERT_NE(text.find(kEnd), std::string::npos) << "no END OPERATIONS line";
    EXPECT_EQ(DocumentedLayouts(text), OperationLayouts())
        << "Wire.h's list of operations is stale; between its BEGIN and END lines it should "
           "read:\n"
        << OperationLayouts();
}

// Every field of a body shows, in order, with its type and its range.
TEST(LayoutDocTest, LayoutNamesEachFieldWithItsTypeAndRange) {
    EXPECT_EQ(DialogClosedNote::Layout(), "u64 window, u32 tick, u32 owner (0 to kMostOwner)");
    EXPECT_EQ(NewInstanceRequest::Layout(),
              "u32 instance, string type, u16 mode, u16 count, count x (string name, string "
              "value) arguments");
    EXPECT_EQ(Empty::Layout(), "no bytes");
}

}  // namespace
}  // namespace seam
