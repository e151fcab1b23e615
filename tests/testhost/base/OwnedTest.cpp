// The owners of Win32 resources on real windows of this thread: whatever way an owner lets
// go of a window, the thread's last error is the one from before, and a window whose
// procedure finds its object through GWLP_USERDATA finds none in the messages of its end.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "testhost/base/MessageWindow.h"
#include "testhost/base/Owned.h"

namespace {

const char kWindowClass[] = "TessavokOwnedTest";
const UINT kLookMessage = WM_APP + 1;

// What the window's procedure saw, and what it did to the thread's last error.
struct Seen {
    void* atLook = nullptr;    // GWLP_USERDATA while the window lived
    bool lookedAtEnd = false;  // WM_DESTROY and WM_NCDESTROY came
    void* atEnd = nullptr;     // GWLP_USERDATA in either, if set in any
    DWORD errorAfterEnd = 0;   // the last error the procedure left at WM_NCDESTROY
};
Seen gSeen;

// A window's end that makes a failing call, as a procedure cleaning up may: it reads the
// user data of a window that is not there.
void FailACall() {
    GetWindowLongPtrW(nullptr, GWLP_USERDATA);
}

LRESULT CALLBACK LookingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    void* pObject = MessageWindowOwner<void>(hwnd);
    switch (message) {
    case kLookMessage:
        gSeen.atLook = pObject;
        return 0;
    case WM_DESTROY:
    case WM_NCDESTROY:
        gSeen.lookedAtEnd = true;
        if (pObject != nullptr) gSeen.atEnd = pObject;
        FailACall();
        if (message == WM_NCDESTROY) gSeen.errorAfterEnd = GetLastError();
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A message-only window of this thread whose procedure finds `object` in GWLP_USERDATA.
OwnedUserDataWindow MakeLookingWindow(int& object) {
    gSeen = Seen();
    OwnedUserDataWindow window = CreateMessageWindow(kWindowClass, LookingProc, &object);
    if (window) SendMessageA(window.Get(), kLookMessage, 0, 0);
    return window;
}

// Each row of a table below is a test named after it, on a fresh looking window.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}
template <typename Row>
class LookingWindowTest : public testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        window = MakeLookingWindow(object);
        ASSERT_TRUE(window);
        hwnd = window.Get();
    }

    int object = 0;
    OwnedUserDataWindow window;
    HWND hwnd = nullptr;  // kept to ask afterwards whether the window is gone
};

// One way of letting go of an owned window.
struct DropCase {
    const char* name;
    std::function<void(OwnedUserDataWindow&)> drop;
};

const DropCase kDropCases[] = {
    {"Reset", [](OwnedUserDataWindow& window) { window.Reset(); }},
    {"ResetToAnother",
     [](OwnedUserDataWindow& window) {
         window.Reset(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr));
     }},
    {"MovedOnto", [](OwnedUserDataWindow& window) { window = OwnedUserDataWindow(); }},
    {"OutOfScope", [](OwnedUserDataWindow& window) { OwnedUserDataWindow gone(window.Release()); }},
};

using OwnedDropTest = LookingWindowTest<DropCase>;

// So that `if (!call) { owned.Reset(); return SystemMessage(GetLastError()); }` reports the
// call's own failure, not whatever the window's end did.
TEST_P(OwnedDropTest, KeepsTheLastErrorOfTheCallBefore) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    GetParam().drop(window);
    DWORD after = GetLastError();
    ASSERT_FALSE(IsWindow(hwnd)) << "the window was not destroyed";
    ASSERT_TRUE(gSeen.lookedAtEnd);
    ASSERT_NE(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), gSeen.errorAfterEnd)
        << "the window's end changed no error: nothing to keep";
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), after);
}

INSTANTIATE_TEST_SUITE_P(Owned, OwnedDropTest, testing::ValuesIn(kDropCases), RowName<DropCase>);

// Which owner a window gets, and whether its procedure finds its pointer at the end.
struct OwnerCase {
    const char* name;
    std::function<void(OwnedUserDataWindow&&)> ownAndDrop;
    bool pointerAtEnd;
};

const OwnerCase kOwnerCases[] = {
    // Ours, whose object may be half gone when the window ends.
    {"UserDataWindow",
     [](OwnedUserDataWindow&& window) { OwnedUserDataWindow gone(std::move(window)); }, false},
    // The plug-in's window, whose user data the plug-in may need for its own end.
    {"Window", [](OwnedUserDataWindow&& window) { OwnedWindow gone(window.Release()); }, true},
};

using OwnedWindowEndTest = LookingWindowTest<OwnerCase>;

TEST_P(OwnedWindowEndTest, TheProcedureFindsItsPointerAtTheEndOnlyIfTheOwnerLeavesIt) {
    ASSERT_EQ(&object, gSeen.atLook) << "the procedure did not find its object while alive";
    GetParam().ownAndDrop(std::move(window));
    EXPECT_FALSE(IsWindow(hwnd)) << "the window was not destroyed";
    EXPECT_TRUE(gSeen.lookedAtEnd) << "no WM_DESTROY or WM_NCDESTROY came";
    EXPECT_EQ(GetParam().pointerAtEnd ? &object : nullptr, gSeen.atEnd);
}

INSTANTIATE_TEST_SUITE_P(Owned, OwnedWindowEndTest, testing::ValuesIn(kOwnerCases),
                         RowName<OwnerCase>);

}  // namespace
