#include "testhost/load/TopLevelWindows.h"

#include "testhost/base/WidePath.h"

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
    wchar_t className[256] = {};
    GetClassNameW(hwnd, className, 256);
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    title.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, &title[0], static_cast<int>(title.size()))));
    search.found.push_back({Narrow(className), Narrow(title)});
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
