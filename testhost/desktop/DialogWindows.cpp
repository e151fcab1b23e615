/*
 * Finds the dialogs now on screen by walking the top-level windows and keeping the visible ones of
 * the dialog class. EnumWindows hands each window to CollectShownDialog, which gathers matches in
 * a DialogSearch on the caller's stack.
 */
#include "testhost/desktop/DialogWindows.h"

#include "testhost/base/WidePath.h"

namespace {

struct DialogSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectShownDialog(HWND hwnd, LPARAM lParam) {
    DialogSearch* pSearch = reinterpret_cast<DialogSearch*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    bool ofProcess = pSearch->processId == kAnyProcess || processId == pSearch->processId;
    if (ofProcess && IsWindowVisible(hwnd) && IsTopLevelDialog(hwnd)) {
        pSearch->found.push_back(hwnd);
    }
    // TRUE keeps the enumeration going; FALSE would stop it at this window.
    return TRUE;
}

}  // namespace

std::string WindowClassName(HWND hwnd) {
    wchar_t name[128] = {};
    int length = GetClassNameW(hwnd, name, 128);
    // A failed call returns 0 and so gives an empty name, which matches no dialog.
    return Narrow(std::wstring(name, length > 0 ? length : 0));
}

bool IsTopLevelDialog(HWND hwnd) {
    return WindowClassName(hwnd) == "#32770" && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD);
}

std::vector<HWND> ShownTopLevelDialogs(DWORD processId) {
    DialogSearch search = {processId, {}};
    EnumWindows(CollectShownDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
