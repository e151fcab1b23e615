#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <windows.h>

#include "dialogtest/DialogIds.h"
#include "tests/support/DialogDriver.h"

// The driver itself: a dialog that its button does not end fails the test within seconds,
// and the driver ends it, so the test program goes on instead of hanging until CTest's
// timeout.

namespace {

// Template 102 with a procedure that ends nothing.
INT_PTR CALLBACK EndsNothing(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST(DialogDriverTest, ADialogItsButtonDoesNotEndFailsTheTestWithinSecondsAndIsEnded) {
    DWORD start = GetTickCount();
    INT_PTR result = -1;
    std::vector<SeenDialog> dialogs;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            DialogDriver driver({DialogAnswer{}});
            result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FIRST_DIALOG),
                                     nullptr, EndsNothing, 0);
            dialogs = driver.Dialogs();
        },
        "dialog 0 is still open");
    DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(result, 0);
    EXPECT_LT(elapsed, 10000u);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].answered);
    EXPECT_TRUE(dialogs[0].endedByDriver);
}

}  // namespace
