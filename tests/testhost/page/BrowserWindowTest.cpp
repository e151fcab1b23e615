// The browser window on a window of the test's own: its title keeps every character of the
// file name it shows, whatever the system's code page holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "testhost/base/WidePath.h"
#include "testhost/page/BrowserWindow.h"

namespace {

std::wstring TitleOf(HWND hwnd) {
    wchar_t text[256] = {};
    int length = GetWindowTextW(hwnd, text, 256);
    return std::wstring(text, length > 0 ? length : 0);
}

TEST(BrowserWindowTest, TitleKeepsNamesOutsideTheCodePage) {
    const struct {
        const char* what;
        const char* title;
    } cases[] = {
        {"ASCII", "testhost - npTessavok.dll"},
        {"a Latin letter with a mark", "testhost - npJ\xC3\xBCrgen.dll"},
        {"Chinese", "testhost - np\xE4\xB8\xAD\xE6\x96\x87.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BrowserWindow window;
        ASSERT_TRUE(window.Create(WindowPlacement(), c.title));
        EXPECT_EQ(Widen(c.title), TitleOf(window.Handle()));
        window.Destroy();
    }
}

}  // namespace
