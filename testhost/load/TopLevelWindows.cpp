#include "testhost/load/TopLevelWindows.h"

#include "testhost/base/WindowText.h"

namespace {

struct Search {
    HMODULE hModule;
    std::vector<WindowRecord> found;
};

BOOL CALLBACK TakeWindowOfModule(HWND hwnd, LPARAM lParam) {
    Search& search = *reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    if (!IsWindowOfModule(hwnd, search.hModule)) return TRUE;
    search.found.push_back({WindowClassName(hwnd), WindowTitle(hwnd)});
    return TRUE;
}

}  // namespace

bool IsWindowOfModule(HWND hwnd, HMODULE hModule) {
    if (hModule == nullptr) return false;
    HMODULE hInstance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    HMODULE hClassModule = reinterpret_cast<HMODULE>(GetClassLongPtrW(hwnd, GCLP_HMODULE));
    return hInstance == hModule || hClassModule == hModule;
}

std::vector<WindowRecord> TopLevelWindowsOf(HMODULE hModule) {
    Search search{hModule, {}};
    if (hModule != nullptr) EnumWindows(TakeWindowOfModule, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
