// The host's click-point rule against the plug-in's own input records. The two are written
// apart on purpose, since the host is there to check the plug-in: over the same rectangles
// they must agree on the pixel (the plug-in's records, normalised, are the rule's point
// normalised), and both must give the point worked out by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "dialogtest/ClickPoint.h"
#include "testhost/check/ClickRule.h"

namespace {

struct RuleCase {
    const char* name;
    RECT desktop;
    RECT dialog;
    RECT owner;
    POINT click;
    POINT centre;
};

// The click point: x between the lefts when the clamped dialog's left is further right than
// the owner's, else between the rights; y between the bottoms when the dialog's bottom is
// higher, else between the tops. Means truncate toward zero.
const RuleCase kRuleCases[] = {
    {"CentredInOwner",
     {0, 0, 1280, 1024},
     {400, 300, 880, 600},
     {100, 50, 1100, 900},
     {250, 750},
     {640, 450}},
    {"DialogCoversOwner",
     {0, 0, 1280, 1024},
     {100, 50, 1100, 900},
     {400, 300, 880, 600},
     {990, 175},
     {600, 475}},
    {"EqualLeftEdges",
     {0, 0, 1280, 1024},
     {100, 300, 580, 600},
     {100, 50, 1100, 900},
     {840, 750},
     {340, 450}},
    {"EqualBottomEdges",
     {0, 0, 1280, 1024},
     {400, 600, 880, 900},
     {100, 50, 1100, 900},
     {250, 325},
     {640, 750}},
    {"DialogLeftOfOwner",
     {0, 0, 1280, 1024},
     {50, 300, 530, 600},
     {100, 50, 1100, 900},
     {815, 750},
     {290, 450}},
    {"DialogBelowOwnersBottom",
     {0, 0, 1280, 1024},
     {400, 800, 880, 1000},
     {100, 50, 1100, 900},
     {250, 425},
     {640, 900}},
    {"OddSumsTruncate",
     {0, 0, 1280, 1024},
     {401, 301, 880, 600},
     {100, 50, 1100, 901},
     {250, 750},
     {640, 450}},
    // A maximised owner reaches beyond the desktop and counts as (0, 0, 1920, 1048).
    {"MaximisedOwner",
     {0, 0, 1920, 1080},
     {720, 390, 1200, 690},
     {-8, -8, 1928, 1048},
     {360, 869},
     {960, 540}},
    // Unclamped, 0 > -8 would take the lefts; clamped, the lefts are equal.
    {"ClampingPicksTheSide",
     {0, 0, 1920, 1080},
     {0, 390, 480, 690},
     {-8, -8, 1928, 1048},
     {1200, 869},
     {240, 540}},
    {"BothPartlyAboveAndLeftOfTheDesktop",
     {0, 0, 1280, 1024},
     {-100, -50, 380, 250},
     {-8, -8, 1000, 800},
     {690, 525},
     {190, 125}},
    // The dialog's bottom 1200 is clamped to 1024 before it is compared with 900.
    {"DialogBeyondTheDesktopsCorner",
     {0, 0, 1280, 1024},
     {1000, 900, 1480, 1200},
     {100, 50, 1100, 900},
     {550, 475},
     {1140, 962}},
    // Only the right is limited: the left 1300 stays beyond it.
    {"DialogOffTheRightEdge",
     {0, 0, 1280, 1024},
     {1300, 300, 1780, 600},
     {100, 50, 1100, 900},
     {700, 750},
     {1290, 450}},
    // The desktop's own left and top play no part.
    {"DesktopLeftAndTopUnused",
     {100, 100, 1280, 1024},
     {50, 20, 500, 400},
     {10, 10, 1200, 1000},
     {30, 700},
     {275, 210}},
    // Rights left of the screen are not limited from below: (-5 + -2) / 2 is -3, not -4.
    {"NegativeSumsTruncateTowardZero",
     {0, 0, 1280, 1024},
     {-50, 100, -5, 200},
     {-100, 50, -2, 900},
     {-3, 550},
     {-2, 150}},
    // The plug-in's own table has this row: 33000 x 65536 overflows 32 bits when normalised.
    {"CoordinatesBeyond32768",
     {0, 0, 40000, 30000},
     {36000, 10000, 39000, 20000},
     {30000, 0, 40000, 30000},
     {33000, 25000},
     {37500, 15000}},
    // A left edge is not limited from above, so two far lefts sum beyond 32 bits; the mean
    // must not wrap: (2000000000 + 1500000000) / 2.
    {"EdgeSumsBeyond32Bits",
     {0, 0, 65536, 65536},
     {2000000000, 300, 2000000480, 600},
     {1500000000, 50, 1500001000, 900},
     {1750000000, 750},
     {1000032768, 450}},
};

// x 65536 / extent, truncating toward zero, as absolute mouse coordinates are given.
LONG Normalised(LONG pixel, LONG extent) {
    return static_cast<LONG>(int64_t(pixel) * 65536 / extent);
}

// The pixel an absolute coordinate reaches (the system may land one pixel either side).
LONG Landed(LONG normalised, LONG extent) {
    return static_cast<LONG>(int64_t(normalised) * extent / 65536);
}

class ClickRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ClickRuleTest, RuleAndPluginAgree) {
    const RuleCase& c = GetParam();
    POINT rule = RuleClickPoint(c.desktop, c.dialog, c.owner);
    POINT centre = RuleCentrePoint(c.desktop, c.dialog);
    EXPECT_EQ(c.click.x, rule.x);
    EXPECT_EQ(c.click.y, rule.y);
    EXPECT_EQ(c.centre.x, centre.x);
    EXPECT_EQ(c.centre.y, centre.y);

    INPUT pInput[kClickInputCount];
    ASSERT_TRUE(ComputeClickInput(c.desktop, c.dialog, &c.owner, pInput));
    for (int i = 0; i < kClickInputCount; ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        POINT expected = i == kClickInputCount - 1 ? centre : rule;
        EXPECT_EQ(Normalised(expected.x, c.desktop.right), pInput[i].mi.dx);
        EXPECT_EQ(Normalised(expected.y, c.desktop.bottom), pInput[i].mi.dy);
        // Where the host will find the pointer is within its tolerance of the rule.
        POINT landed = {Landed(pInput[i].mi.dx, c.desktop.right),
                        Landed(pInput[i].mi.dy, c.desktop.bottom)};
        EXPECT_TRUE(LandedAtRulePoint(landed, expected)) << landed.x << ", " << landed.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, ClickRuleTest, testing::ValuesIn(kRuleCases),
                         [](const testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LandedAtRulePointTest, AllowsOnePixelEachWay) {
    const POINT rule = {250, 750};
    struct {
        POINT landed;
        bool accepted;
    } const cases[] = {
        {{250, 750}, true},  {{249, 751}, true},  {{251, 749}, true},   {{248, 750}, false},
        {{250, 752}, false}, {{252, 752}, false}, {{-250, 750}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.landed.x << ", " << c.landed.y);
        EXPECT_EQ(c.accepted, LandedAtRulePoint(c.landed, rule));
    }
}

// The working that the JSON report shows: the clamped rectangles, the sides the rule took,
// and whether clamping moved the point.
TEST(WorkClickRuleTest, ShowsTheBranchTaken) {
    const RECT desktop = {0, 0, 1920, 1080};
    struct {
        const char* name;
        RECT dialog;
        RECT owner;
        bool xFromLefts;
        bool yFromBottoms;
        bool clampingMoved;
        RECT clampedOwner;
    } const cases[] = {
        {"Inside",
         {400, 300, 880, 600},
         {100, 50, 1100, 900},
         true,
         true,
         false,
         {100, 50, 1100, 900}},
        {"Covered",
         {100, 50, 1100, 900},
         {400, 300, 880, 600},
         false,
         false,
         false,
         {400, 300, 880, 600}},
        {"EqualLefts",
         {100, 300, 580, 600},
         {100, 50, 1100, 900},
         false,
         true,
         false,
         {100, 50, 1100, 900}},
        {"EqualBottoms",
         {400, 600, 880, 900},
         {100, 50, 1100, 900},
         true,
         false,
         false,
         {100, 50, 1100, 900}},
        {"Maximised",
         {720, 390, 1200, 690},
         {-8, -8, 1928, 1048},
         true,
         true,
         true,
         {0, 0, 1920, 1048}},
        {"ClampingPicksTheSide",
         {0, 390, 480, 690},
         {-8, -8, 1928, 1048},
         false,
         true,
         true,
         {0, 0, 1920, 1048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickRuleWorking working = WorkClickRule(desktop, c.dialog, c.owner);
        EXPECT_EQ(c.xFromLefts, working.xFromLefts);
        EXPECT_EQ(c.yFromBottoms, working.yFromBottoms);
        EXPECT_EQ(c.clampingMoved, working.clampingMoved);
        EXPECT_TRUE(EqualRect(&c.clampedOwner, &working.ownerRect));
    }
}

}  // namespace
