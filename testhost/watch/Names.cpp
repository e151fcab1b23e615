#include "testhost/watch/Names.h"

#include "testhost/base/WidePath.h"

std::string WindowTitle(HWND hwnd) {
    // Room for 255 characters and the terminator: a longer title is cut, and a failed read leaves
    // the text empty.
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return Narrow(text);
}
