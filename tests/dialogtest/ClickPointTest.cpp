#include <gtest/gtest.h>

#include "dialogtest/ClickPoint.h"

namespace {

struct ClickCase {
    const char* name;
    RECT desktop;
    RECT dialog;
    RECT owner;
    LONG clickDx, clickDy;    // records 0 to 2
    LONG centreDx, centreDy;  // record 3
};

// Expected values worked out by hand from the rectangles (pixel point, then x 65536 / extent).
const ClickCase kClickCases[] = {
    // Centred inside a larger owner: left of and below the dialog, on the owner (250, 750).
    {"CentredInOwner",
     {0, 0, 1280, 1024},
     {400, 300, 880, 600},
     {100, 50, 1100, 900},
     12800,
     48000,
     32768,
     28800},
    // The dialog covers its owner: between the right edges and between the tops (990, 175).
    {"DialogCoversOwner",
     {0, 0, 1280, 1024},
     {100, 50, 1100, 900},
     {400, 300, 880, 600},
     50688,
     11200,
     30720,
     30400},
    // Equal left edges take the mean of the right edges (840, 750).
    {"EqualLeftEdges",
     {0, 0, 1280, 1024},
     {100, 300, 580, 600},
     {100, 50, 1100, 900},
     43008,
     48000,
     17408,
     28800},
    // Equal bottom edges take the mean of the tops (250, 325).
    {"EqualBottomEdges",
     {0, 0, 1280, 1024},
     {400, 600, 880, 900},
     {100, 50, 1100, 900},
     12800,
     20800,
     32768,
     48000},
    // A maximised owner beyond the desktop counts as (0, 0, 1920, 1048) (360, 869).
    {"MaximisedOwner",
     {0, 0, 1920, 1080},
     {720, 390, 1200, 690},
     {-8, -8, 1928, 1048},
     12288,
     52732,
     32768,
     32768},
    // Clamping decides the side: unclamped, 0 > -8 would pick the lefts; clamped, equal
    // lefts pick the rights (1200, 869).
    {"ClampingPicksTheSide",
     {0, 0, 1920, 1080},
     {0, 390, 480, 690},
     {-8, -8, 1928, 1048},
     40960,
     52732,
     8192,
     32768},
    // The dialog is clamped too: its bottom 1200 becomes 1024, not below 900, so the tops
    // (550, 475); centre of (1000, 900, 1280, 1024).
    {"DialogBeyondDesktop",
     {0, 0, 1280, 1024},
     {1000, 900, 1480, 1200},
     {100, 50, 1100, 900},
     28160,
     30400,
     58368,
     61568},
    // A dialog above the top of the screen counts from 0: its bottom 950 is below the
    // owner's, so the tops (250, 25); unclamped, (-200 + 50) / 2 = -75 would lie above the
    // screen. Centre of (400, 0, 880, 950).
    {"DialogAboveTheScreen",
     {0, 0, 1280, 1024},
     {400, -200, 880, 950},
     {100, 50, 1100, 900},
     12800,
     1600,
     32768,
     30400},
    // Both lefts left of the screen count as 0, so the rights (690, 750); unclamped,
    // -200 > -300 would take the lefts, (-200 + -300) / 2 = -250, left of the screen.
    // Centre of (0, 300, 280, 600).
    {"DialogLeftOfTheScreen",
     {0, 0, 1280, 1024},
     {-200, 300, 280, 600},
     {-300, 50, 1100, 900},
     35328,
     48000,
     7168,
     28800},
    // Right edges left of the desktop are not limited from below; halving and normalising
    // truncate toward zero: (-5 + -2) / 2 = -3 and -3 x 65536 / 1280 = -153 (not -4, -154).
    {"NegativeSumsTruncateTowardZero",
     {0, 0, 1280, 1024},
     {-50, 100, -5, 200},
     {-100, 50, -2, 900},
     -153,
     35200,
     -102,
     9600},
    // 33000 x 65536 overflows 32 bits; the product must not wrap.
    {"CoordinatesBeyond32768",
     {0, 0, 40000, 30000},
     {36000, 10000, 39000, 20000},
     {30000, 0, 40000, 30000},
     54067,
     54613,
     61440,
     32768},
};

class ClickPointTest : public testing::TestWithParam<ClickCase> {};

TEST_P(ClickPointTest, FillsMovePressReleaseAndMoveBack) {
    const ClickCase& c = GetParam();
    INPUT pInput[kClickInputCount];
    ASSERT_TRUE(ComputeClickInput(c.desktop, c.dialog, &c.owner, pInput));

    const DWORD kFlags[kClickInputCount] = {0x8001, 0x0002, 0x0004, 0x8001};
    for (int i = 0; i < kClickInputCount; ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        EXPECT_EQ(pInput[i].type, static_cast<DWORD>(INPUT_MOUSE));
        EXPECT_EQ(pInput[i].mi.dwFlags, kFlags[i]);
        EXPECT_EQ(pInput[i].mi.mouseData, 0u);
        EXPECT_EQ(pInput[i].mi.time, 0u);
        EXPECT_EQ(pInput[i].mi.dwExtraInfo, 0u);
        const bool atCentre = i == kClickInputCount - 1;
        EXPECT_EQ(pInput[i].mi.dx, atCentre ? c.centreDx : c.clickDx);
        EXPECT_EQ(pInput[i].mi.dy, atCentre ? c.centreDy : c.clickDy);
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ClickPointTest, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.name);
                         });

struct NothingToSendCase {
    const char* name;
    RECT desktop;
    bool hasOwner;
};

const NothingToSendCase kNothingToSendCases[] = {
    {"DesktopRightZero", {0, 0, 0, 1024}, true},
    {"DesktopBottomZero", {0, 0, 1280, 0}, true},
    {"DesktopRightNegative", {0, 0, -1280, 1024}, true},
    {"DesktopBottomNegative", {0, 0, 1280, -1}, true},
    {"NoOwner", {0, 0, 1280, 1024}, false},
};

class NothingToSendTest : public testing::TestWithParam<NothingToSendCase> {};

TEST_P(NothingToSendTest, ReportsNoInput) {
    const NothingToSendCase& c = GetParam();
    const RECT dialog = {400, 300, 880, 600};
    const RECT owner = {100, 50, 1100, 900};
    INPUT pInput[kClickInputCount];
    EXPECT_FALSE(ComputeClickInput(c.desktop, dialog, c.hasOwner ? &owner : nullptr, pInput));
}

INSTANTIATE_TEST_SUITE_P(Rectangles, NothingToSendTest, testing::ValuesIn(kNothingToSendCases),
                         [](const testing::TestParamInfo<NothingToSendCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
