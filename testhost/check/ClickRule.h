#pragma once
#include <windows.h>

#include "testhost/record/Judgement.h"

// Where dialog 103 puts its click, from the rectangles it reads when its timer fires: both
// window rectangles clamped to the desktop's right and bottom edges and to 0 on the left and
// top; x is the mean of the two lefts when the dialog's left is further right than the
// owner's, else the mean of the two rights; y is the mean of the two bottoms when the
// dialog's bottom is higher than the owner's, else the mean of the two tops. The host uses it
// to check where the injected click landed.
POINT RuleClickPoint(const RECT& desktopRect, RECT dialogRect, RECT ownerRect);

// The rule's working (record/Judgement.h).
ClickRuleWorking WorkClickRule(const RECT& desktopRect, const RECT& dialogRect,
                               const RECT& ownerRect);

// The clamped dialog rectangle's centre, where the pointer goes back to.
POINT RuleCentrePoint(const RECT& desktopRect, RECT dialogRect);

// Whether a landed point is the rule's point, allowing the one pixel that the conversion to
// and from the 0..65535 input range may lose.
bool LandedAtRulePoint(POINT landed, POINT rule);
