/*
 * Asks the system for a window's class name and title; the title's buffer has room for the
 * terminating null, which the final resize drops.
 */
#include "testhost/base/WindowText.h"

#include "testhost/base/WidePath.h"

std::string WindowClassName(HWND hwnd) {
    wchar_t name[256] = {};
    int length = GetClassNameW(hwnd, name, 256);
    return Narrow(std::wstring(name, length > 0 ? length : 0));
}

std::string WindowTitle(HWND hwnd) {
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    title.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, &title[0], static_cast<int>(title.size()))));
    return Narrow(title);
}
