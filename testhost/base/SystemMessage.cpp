/*
 * Asks Windows for the text of an error code, cuts line ends and full stops off its end, and falls
 * back to the number if nothing remains.
 */
#include "testhost/base/SystemMessage.h"

#include "testhost/base/WidePath.h"

std::string SystemMessage(DWORD code) {
    wchar_t text[256] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
    while (length > 0 &&
           (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) {
        text[--length] = L'\0';
    }
    return length > 0 ? Narrow(text) : "error " + std::to_string(code);
}
