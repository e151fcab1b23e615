#include "testhost/check/ClickRule.h"

namespace {

void Clamp(RECT& rect, const RECT& desktopRect) {
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > desktopRect.right) rect.right = desktopRect.right;
    if (rect.bottom > desktopRect.bottom) rect.bottom = desktopRect.bottom;
}

LONG Mean(LONG a, LONG b) { return (a + b) / 2; }

LONG Distance(LONG a, LONG b) { return a > b ? a - b : b - a; }

}  // namespace

POINT RuleClickPoint(const RECT& desktopRect, RECT dialogRect, RECT ownerRect) {
    Clamp(dialogRect, desktopRect);
    Clamp(ownerRect, desktopRect);
    POINT pt;
    pt.x = dialogRect.left > ownerRect.left ? Mean(dialogRect.left, ownerRect.left)
                                            : Mean(dialogRect.right, ownerRect.right);
    pt.y = dialogRect.bottom < ownerRect.bottom ? Mean(dialogRect.bottom, ownerRect.bottom)
                                                : Mean(dialogRect.top, ownerRect.top);
    return pt;
}

POINT RuleCentrePoint(const RECT& desktopRect, RECT dialogRect) {
    Clamp(dialogRect, desktopRect);
    POINT pt = {Mean(dialogRect.left, dialogRect.right), Mean(dialogRect.top, dialogRect.bottom)};
    return pt;
}

bool LandedAtRulePoint(POINT landed, POINT rule) {
    return Distance(landed.x, rule.x) <= 1 && Distance(landed.y, rule.y) <= 1;
}
