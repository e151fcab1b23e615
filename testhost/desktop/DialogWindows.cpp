#include "testhost/desktop/DialogWindows.h"

#include <cstring>

namespace {

struct DialogSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectShownDialog(HWND hwnd, LPARAM lParam) {
    DialogSearch* pSearch = reinterpret_cast<DialogSearch*>(lParam);
    DWORD processId = 0;
    GetWindowThreadProcessId(hwnd, &processId);
    if (processId == pSearch->processId && IsWindowVisible(hwnd) && IsTopLevelDialog(hwnd)) {
        pSearch->found.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

bool IsTopLevelDialog(HWND hwnd) {
    char className[16] = {};
    GetClassNameA(hwnd, className, sizeof className);
    return std::strcmp(className, "#32770") == 0 && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD);
}

std::vector<HWND> ShownTopLevelDialogs(DWORD processId) {
    DialogSearch search = {processId, {}};
    EnumWindows(CollectShownDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
