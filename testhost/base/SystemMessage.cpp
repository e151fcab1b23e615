#include "testhost/base/SystemMessage.h"

#include "testhost/base/WidePath.h"

std::string SystemMessage(DWORD code) {
    // The reports are in English, so the system's text is asked for in English first: under
    // the Chinese locale that shows the dialogs as designed, it would come in Chinese.
    const DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
    wchar_t text[256] = {};
    DWORD length = 0;
    for (DWORD language : languages) {
        length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, language, text, sizeof text / sizeof text[0], nullptr);
        if (length > 0) break;
    }
    while (length > 0 &&
           (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) {
        text[--length] = L'\0';
    }
    return length > 0 ? Narrow(text) : "error " + std::to_string(code);
}
