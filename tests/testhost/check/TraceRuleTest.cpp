// The trace lines the browser's calls are owed, found in order among the plug-in's other
// output, and the calls whose line is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/check/TraceRule.h"

namespace {

const std::vector<std::string> kRunCalls = {"NP_Initialize", "NPP_New", "NPP_SetWindow",
                                            "NPP_GetValue(15)", "NPP_Destroy"};

struct TraceCase {
    const char* name;
    const char* trace;
    std::vector<std::string> missing;
};

const TraceCase kTraceCases[] = {
    {"EveryLineInOrder",
     "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...\n",
     {}},
    {"OtherOutputBetween",
     "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
     "step: call TestDlg -> true, result void\nTestDlg says hello\nNPP_Destroy...\n",
     {}},
    {"NothingPrinted", "", kRunCalls},
    {"BannerWithoutCarriageReturn",
     "============================\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...\n",
     {"NP_Initialize"}},
    {"WrongVariable",
     "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(14)...\n"
     "NPP_Destroy...\n",
     {"NPP_GetValue(15)"}},
    // A line printed before the call it belongs to does not count for it.
    {"OutOfOrder",
     "============================\r\nNPP_SetWindow...\nNPP_New...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...\n",
     {"NPP_SetWindow"}},
    {"LineGluedToTheNext",
     "============================\r\nNPP_New...NPP_SetWindow...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...\n",
     {"NPP_New", "NPP_SetWindow"}},
    // A C runtime whose standard output is in text mode ends every line in CR LF; the banner
    // printed as "====\n" then comes out as the banner's own CR LF.
    {"TextModeLineEnds",
     "============================\r\nNPP_New...\r\nNPP_SetWindow...\r\nNPP_GetValue(15)...\r\n"
     "NPP_Destroy...\r\n",
     {}},
    // The banner keeps its rule: a carriage return written before a text-mode line end
    // doubles it.
    {"BannerWithTwoCarriageReturns",
     "============================\r\r\nNPP_New...\r\nNPP_SetWindow...\r\n"
     "NPP_GetValue(15)...\r\nNPP_Destroy...\r\n",
     {"NP_Initialize"}},
    // One carriage return at the end, no more: the line is the name and "...".
    {"TwoCarriageReturnsAfterALine",
     "============================\r\nNPP_New...\r\r\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...\n",
     {"NPP_New"}},
    {"LastLineWithoutLineEnd",
     "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
     "NPP_Destroy...",
     {}},
};

class TraceRuleTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceRuleTest, NamesTheCallsWithoutTheirLine) {
    EXPECT_EQ(CallsMissingTheirTraceLine(GetParam().trace, kRunCalls), GetParam().missing);
}

INSTANTIATE_TEST_SUITE_P(Traces, TraceRuleTest, testing::ValuesIn(kTraceCases),
                         [](const testing::TestParamInfo<TraceCase>& info) {
                             return std::string(info.param.name);
                         });

// A call made twice owes two lines.
TEST(CallsMissingTheirTraceLineTest, EachCallOwesItsOwnLine) {
    EXPECT_EQ(CallsMissingTheirTraceLine("NPP_New...\n", {"NPP_New", "NPP_New"}),
              std::vector<std::string>{"NPP_New"});
}

}  // namespace
