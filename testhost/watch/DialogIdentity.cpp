#include "testhost/watch/DialogIdentity.h"

#include <cstdlib>
#include <string>

#include "testhost/base/WidePath.h"
#include "testhost/watch/Names.h"
#include "testhost/desktop/DialogWindows.h"

namespace {

struct Children {
    HWND parent;
    std::vector<HWND> found;
};

// EnumChildWindows also walks grandchildren, which a template does not list, so children of
// another parent are left out. TRUE keeps the enumeration going.
BOOL CALLBACK CollectChild(HWND child, LPARAM lParam) {
    Children* pChildren = reinterpret_cast<Children*>(lParam);
    if (GetParent(child) == pChildren->parent) pChildren->found.push_back(child);
    return TRUE;
}

bool SameClass(const std::string& a, const std::string& b) {
    std::wstring wideA = Widen(a);
    std::wstring wideB = Widen(b);
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, wideA.c_str(),
                          static_cast<int>(wideA.size()), wideB.c_str(),
                          static_cast<int>(wideB.size())) == CSTR_EQUAL;
}

bool MadeFrom(HWND dialog, const DialogTemplate& dialogTemplate) {
    if (dialogTemplate.cx <= 0 || dialogTemplate.cy <= 0) return false;
    if (WindowTitle(dialog) != dialogTemplate.title) return false;
    Children children = {dialog, {}};
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
    // The loop below looks up only the template's own ids, so extra controls would go unnoticed
    // without this count.
    if (children.found.size() != dialogTemplate.controls.size()) return false;
    RECT client = {};
    GetClientRect(dialog, &client);
    // The system scales dialog units by the font's base units; the client area is the
    // template's size so scaled, which gives the scale. One unit's rounding either way.
    long slackX = 2 + client.right / dialogTemplate.cx;
    long slackY = 2 + client.bottom / dialogTemplate.cy;
    for (const TemplateControl& control : dialogTemplate.controls) {
        HWND hControl = GetDlgItem(dialog, control.id);
        if (hControl == nullptr || !SameClass(WindowClassName(hControl), control.className))
            return false;
        RECT place = {};
        GetWindowRect(hControl, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        // With cx 200 and a client width of 350, a control at x 50 is expected at 50 * 350 / 200 =
        // 87. The slack is then 2 + 350 / 200 = 3, so 84 to 90 passes.
        long x = static_cast<long>(control.x) * client.right / dialogTemplate.cx;
        long y = static_cast<long>(control.y) * client.bottom / dialogTemplate.cy;
        if (std::labs(place.left - x) > slackX || std::labs(place.top - y) > slackY) return false;
    }
    return true;
}

}  // namespace

int IdentifyDialog(HWND dialog, const std::vector<DialogTemplate>& templates) {
    for (const DialogTemplate& dialogTemplate : templates) {
        if (MadeFrom(dialog, dialogTemplate)) return dialogTemplate.id;
    }
    return 0;
}
