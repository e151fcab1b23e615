/*
 * Works out where the click and the returning pointer should land, from the desktop, dialog and
 * owner rectangles. The edges are clamped first, then each axis takes the mean of one pair of
 * edges, picked by comparing the two windows. WorkClickRule keeps the whole working, and
 * RuleClickPoint returns just its point.
 */
#include "testhost/check/ClickRule.h"

#include <cstdint>

namespace {

// Each edge is limited on one side only, so a window beyond the desktop comes out inverted: on a
// desktop 1920 wide, left 2000 and right 2100 become 2000 and 1920.
void Clamp(RECT& rect, const RECT& desktopRect) {
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > desktopRect.right) rect.right = desktopRect.right;
    if (rect.bottom > desktopRect.bottom) rect.bottom = desktopRect.bottom;
}

// In 64 bits, as the plug-in takes it: a left edge is not limited from above, and the
// unclamped rectangles are not limited at all, so two edges can sum beyond 32 bits.
LONG Mean(LONG a, LONG b) {
    // Division drops the fraction towards zero: 3 and 4 give 3, -3 and 0 give -1.
    return static_cast<LONG>((static_cast<int64_t>(a) + b) / 2);
}

LONG Distance(LONG a, LONG b) {
    return a > b ? a - b : b - a;
}

// The rule on rectangles as they are, clamped or not.
POINT PointOf(const RECT& dialogRect, const RECT& ownerRect, bool& xFromLefts, bool& yFromBottoms) {
    // Both comparisons are strict, so equal lefts use the rights and equal bottoms use the tops.
    // With lefts 100 and 50, x is 75 whatever the rights are.
    xFromLefts = dialogRect.left > ownerRect.left;
    yFromBottoms = dialogRect.bottom < ownerRect.bottom;
    POINT pt;
    pt.x = xFromLefts ? Mean(dialogRect.left, ownerRect.left)
                      : Mean(dialogRect.right, ownerRect.right);
    pt.y = yFromBottoms ? Mean(dialogRect.bottom, ownerRect.bottom)
                        : Mean(dialogRect.top, ownerRect.top);
    return pt;
}

}  // namespace

ClickRuleWorking WorkClickRule(const RECT& desktopRect, const RECT& dialogRect,
                               const RECT& ownerRect) {
    ClickRuleWorking working;
    working.dialogRect = dialogRect;
    working.ownerRect = ownerRect;
    Clamp(working.dialogRect, desktopRect);
    Clamp(working.ownerRect, desktopRect);
    working.point =
        PointOf(working.dialogRect, working.ownerRect, working.xFromLefts, working.yFromBottoms);
    // PointOf has to fill these two, but only the point of the unclamped working is compared.
    bool unclampedLefts;
    bool unclampedBottoms;
    POINT unclamped = PointOf(dialogRect, ownerRect, unclampedLefts, unclampedBottoms);
    working.clampingMoved = unclamped.x != working.point.x || unclamped.y != working.point.y;
    return working;
}

POINT RuleClickPoint(const RECT& desktopRect, RECT dialogRect, RECT ownerRect) {
    return WorkClickRule(desktopRect, dialogRect, ownerRect).point;
}

POINT RuleCentrePoint(const RECT& desktopRect, RECT dialogRect) {
    // The rectangle is the function's own copy, so the caller's stays unclamped.
    Clamp(dialogRect, desktopRect);
    POINT pt = {Mean(dialogRect.left, dialogRect.right), Mean(dialogRect.top, dialogRect.bottom)};
    return pt;
}

bool LandedAtRulePoint(POINT landed, POINT rule) {
    // Each axis has its own tolerance: for a rule of (100, 100), (101, 99) passes and (102, 100)
    // does not.
    return Distance(landed.x, rule.x) <= 1 && Distance(landed.y, rule.y) <= 1;
}
