/*
 * Sorts windows by style, class name, parent and module, reading them afresh at each call.
 * ShownTopLevelDialogs keeps its DialogSearch on the stack and hands it to CollectShownDialog
 * through lParam, which works because EnumWindows returns only after the last callback.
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
    // FALSE would end the enumeration, and later dialogs would be missed.
    return TRUE;
}

}  // namespace

bool IsTopLevelWindowNotOurs(HWND hwnd) {
    if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return false;
    // The system makes an input method window for each thread with windows, hidden, as the
    // thread's first window is made: the program's making, not the plug-in's.
    if (WindowClassName(hwnd) == "IME") return false;
    // A message-only window has no WS_CHILD style either, but its parent is not the desktop
    // window.
    if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) return false;
    HMODULE hProgram = GetModuleHandleW(nullptr);
    // Both must differ: a window of a system class made with the program's instance still counts
    // as the program's.
    return reinterpret_cast<HMODULE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)) != hProgram &&
           reinterpret_cast<HMODULE>(GetClassLongPtrW(hwnd, GCLP_HMODULE)) != hProgram;
}

bool IsTopLevelDialog(HWND hwnd) {
    return WindowClassName(hwnd) == "#32770" && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD);
}

std::vector<HWND> ShownTopLevelDialogs(DWORD processId) {
    DialogSearch search = {processId, {}};
    EnumWindows(CollectShownDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
