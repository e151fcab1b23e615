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
