// Attaching to real windows: the procedure and user data as the system reports them, and
// each window's own procedure back after the instance is destroyed.
#include <cstring>

#include "testhost/base/Owned.h"
#include "tests/instance/InstanceTestBase.h"
#if defined(_WIN64)
#include "tests/instance/HeapAboveFourGigabytes.h"
#endif

namespace {

// Messages the windows' own procedures answer in a way the default handling does not, so
// the tests see which procedure a message reached.
const UINT kWhoAreYou = WM_APP + 1;
// Both differ from 0, the default handling's answer to the question, so a message that missed the
// window's own procedure shows.
const LRESULT kAnswerA = 0xA;
const LRESULT kAnswerB = 0xB;

// Shared by the two procedures, which pass in only their own answer. Two separate functions are
// needed so that the windows have different procedure addresses to restore.
LRESULT OwnAnswer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT answer) {
    if (message == kWhoAreYou) {
        return answer;
    }
    // wParam is the buffer size with the terminating null included. With 64 the text fits and 13
    // is returned; with 0 there is nowhere to write, so the default handling answers.
    if (message == WM_GETTEXT && wParam > 0) {
        lstrcpynA(reinterpret_cast<char*>(lParam), "own procedure", static_cast<int>(wParam));
        return lstrlenA(reinterpret_cast<char*>(lParam));
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return OwnAnswer(hwnd, message, wParam, lParam, kAnswerA);
}

LRESULT CALLBACK WindowProcB(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return OwnAnswer(hwnd, message, wParam, lParam, kAnswerB);
}

HWND CreateTestWindow(const char* className, WNDPROC windowProc, const char* title) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);  // fails harmlessly when an earlier test registered it
    // Without WS_VISIBLE the window stays hidden. A failure returns null, which SetUp catches.
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

LONG_PTR ProcedureOf(HWND hwnd) {
    // Class, window and query all use the A functions. With a mix of A and W the system may return
    // a special handle instead of the address, and the comparisons would fail.
    return GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
}

LONG_PTR Address(WNDPROC windowProc) {
    return reinterpret_cast<LONG_PTR>(windowProc);
}

class WindowTest : public InstanceTestBase {
protected:
    WindowTest()
        : ownedA(CreateTestWindow("TessavokTestWindowA", WindowProcA, "window A")),
          ownedB(CreateTestWindow("TessavokTestWindowB", WindowProcB, "window B")),
          windowA(ownedA.Get()),
          windowB(ownedB.Get()),
          npWindowA(NpWindowFor(windowA)),
          npWindowB(NpWindowFor(windowB)) {}

    void SetUp() override {
        // Checked here rather than in the constructor, because a fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_NE(nullptr, windowA);
        ASSERT_NE(nullptr, windowB);
        ASSERT_EQ(Address(WindowProcA), ProcedureOf(windowA));
        ASSERT_EQ(Address(WindowProcB), ProcedureOf(windowB));
    }

    static NPWindow NpWindowFor(HWND hwnd) {
        NPWindow npWindow = {};
        npWindow.window = hwnd;
        npWindow.width = 400;
        npWindow.height = 300;
        npWindow.type = NPWindowTypeWindow;
        return npWindow;
    }

    void ExpectAttachedTo(NPP npp, HWND hwnd, NPWindow* pNpWindow) {
        EXPECT_TRUE(PluginOf(npp)->IsAttached());
        EXPECT_EQ(hwnd, PluginInstanceInspector::Window(*PluginOf(npp)));
        // Compares addresses, not contents: the instance keeps the pointer it was given, so the
        // NPWindow has to stay alive as long as the instance may use it.
        EXPECT_EQ(pNpWindow, PluginInstanceInspector::NpWindow(*PluginOf(npp)));
        EXPECT_EQ(Address(PluginWindowProc), ProcedureOf(hwnd));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(npp->pdata), GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }

    // The plug-in keeps its pointer in their GWLP_USERDATA: it is left there for their end.
    OwnedWindow ownedA;
    OwnedWindow ownedB;
    // Declared after the owners because members are initialised in declaration order and these are
    // read from them; the NPWindow members in turn depend on the handles.
    HWND windowA;
    HWND windowB;
    NPWindow npWindowA;
    NPWindow npWindowB;
};

TEST_F(WindowTest, FirstWindowHandleAttaches) {
    NPP npp = NewPluginInstance();
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &npWindowA));
    ExpectAttachedTo(npp, windowA, &npWindowA);
    EXPECT_EQ(Address(WindowProcB), ProcedureOf(windowB));
    NPP_Destroy(npp, nullptr);
}

TEST_F(WindowTest, DestroyGivesTheWindowItsProcedureBackAndKeepsTheUserData) {
    NPP npp = NewPluginInstance();
    NPP_SetWindow(npp, &npWindowA);
    // Read before destruction, as the object is gone afterwards. Below it is compared only as a
    // number.
    LONG_PTR instanceAddress = reinterpret_cast<LONG_PTR>(npp->pdata);

    EXPECT_EQ(NPERR_NO_ERROR, NPP_Destroy(npp, nullptr));
    EXPECT_EQ(Address(WindowProcA), ProcedureOf(windowA));
    // Besides the address, a message shows that the restored procedure is really the one called.
    EXPECT_EQ(kAnswerA, SendMessageA(windowA, kWhoAreYou, 0, 0));
    EXPECT_EQ(instanceAddress, GetWindowLongPtrA(windowA, GWLP_USERDATA));
}

TEST_F(WindowTest, DetachClearsTheHandleAndTheAttachedState) {
    NPP npp = browser.NewInstance();
    // Built directly on the test's stack, without NPP_New, so that Detach can be called and the
    // fields still be read afterwards; NPP_Destroy would leave no object to inspect.
    PluginInstance plugin(npp);
    ASSERT_TRUE(plugin.Attach(&npWindowA));
    plugin.Detach();
    EXPECT_FALSE(plugin.IsAttached());
    EXPECT_EQ(nullptr, PluginInstanceInspector::Window(plugin));
    EXPECT_EQ(Address(WindowProcA), ProcedureOf(windowA));
}

TEST_F(WindowTest, AttachRefusesAMissingWindow) {
    NPP npp = browser.NewInstance();
    PluginInstance plugin(npp);
    NPWindow noHandle = NpWindowFor(nullptr);
    EXPECT_FALSE(plugin.Attach(nullptr));
    EXPECT_FALSE(plugin.Attach(&noHandle));
    EXPECT_FALSE(plugin.IsAttached());
    EXPECT_EQ(nullptr, PluginInstanceInspector::NpWindow(plugin));
    // Detaching must also be possible when no attachment was ever made.
    plugin.Detach();
}

// Two instances on windows with different procedures, destroyed in either order.
class TwoWindowsTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

// Each instance has to remember its own window's earlier procedure. If one variable served both,
// B's attachment would overwrite WindowProcA and window A would end up with WindowProcB.
TEST_P(TwoWindowsTest, EachWindowGetsItsOwnProcedureBack) {
    const bool firstAttachedGoesFirst = GetParam();
    NPP nppA = NewPluginInstance();
    NPP nppB = NewPluginInstance();
    NPP_SetWindow(nppA, &npWindowA);
    NPP_SetWindow(nppB, &npWindowB);
    ExpectAttachedTo(nppA, windowA, &npWindowA);
    ExpectAttachedTo(nppB, windowB, &npWindowB);

    NPP first = firstAttachedGoesFirst ? nppA : nppB;
    NPP second = firstAttachedGoesFirst ? nppB : nppA;
    HWND firstWindow = firstAttachedGoesFirst ? windowA : windowB;
    HWND secondWindow = firstAttachedGoesFirst ? windowB : windowA;
    LONG_PTR firstOwn = Address(firstAttachedGoesFirst ? WindowProcA : WindowProcB);
    LONG_PTR secondOwn = Address(firstAttachedGoesFirst ? WindowProcB : WindowProcA);

    NPP_Destroy(first, nullptr);
    EXPECT_EQ(firstOwn, ProcedureOf(firstWindow));
    EXPECT_EQ(Address(PluginWindowProc), ProcedureOf(secondWindow));
    NPP_Destroy(second, nullptr);
    EXPECT_EQ(secondOwn, ProcedureOf(secondWindow));

    EXPECT_EQ(kAnswerA, SendMessageA(windowA, kWhoAreYou, 0, 0));
    EXPECT_EQ(kAnswerB, SendMessageA(windowB, kWhoAreYou, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, TwoWindowsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FirstAttachedFirst"
                                                           : "LastAttachedFirst");
                         });

TEST_F(WindowTest, LaterWindowsAndANullHandleLeaveTheFirstAttachment) {
    NPP npp = NewPluginInstance();
    NPWindow noHandle = NpWindowFor(nullptr);
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &npWindowA));
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &npWindowB));
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &noHandle));

    ExpectAttachedTo(npp, windowA, &npWindowA);
    EXPECT_EQ(Address(WindowProcB), ProcedureOf(windowB));
    // Zero is what the user data holds in a window nobody has written to.
    EXPECT_EQ(0, GetWindowLongPtrA(windowB, GWLP_USERDATA));

    NPP_Destroy(npp, nullptr);
    EXPECT_EQ(Address(WindowProcA), ProcedureOf(windowA));
    EXPECT_EQ(Address(WindowProcB), ProcedureOf(windowB));
}

TEST_F(WindowTest, NullHandleFirstDoesNotAttachButTheNextHandleDoes) {
    NPP npp = NewPluginInstance();
    NPWindow noHandle = NpWindowFor(nullptr);
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &noHandle));
    // Success is reported although nothing was attached, so the state has to be checked
    // separately.
    EXPECT_FALSE(PluginOf(npp)->IsAttached());
    EXPECT_EQ(nullptr, PluginInstanceInspector::NpWindow(*PluginOf(npp)));

    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &npWindowB));
    ExpectAttachedTo(npp, windowB, &npWindowB);
    NPP_Destroy(npp, nullptr);
    EXPECT_EQ(Address(WindowProcB), ProcedureOf(windowB));
}

TEST_F(WindowTest, DestroyWithoutAWindowChangesNoWindow) {
    NPP npp = NewPluginInstance();
    EXPECT_EQ(NPERR_NO_ERROR, NPP_Destroy(npp, nullptr));
    EXPECT_EQ(Address(WindowProcA), ProcedureOf(windowA));
    EXPECT_EQ(Address(WindowProcB), ProcedureOf(windowB));
    EXPECT_EQ(0, GetWindowLongPtrA(windowA, GWLP_USERDATA));
}

TEST_F(WindowTest, AttachedWindowGetsOnlyTheDefaultHandling) {
    NPP npp = NewPluginInstance();
    NPP_SetWindow(npp, &npWindowA);

    // The window's own procedure is no longer reached...
    EXPECT_EQ(0, SendMessageA(windowA, kWhoAreYou, 0, 0));
    // The window's own procedure would have answered 13 and "own procedure"; the default one gives
    // the real title and 8.
    char title[64] = {};
    EXPECT_EQ(static_cast<LRESULT>(strlen("window A")),
              SendMessageA(windowA, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)));
    EXPECT_STREQ("window A", title);

    // ...and every answer is the system's default one.
    RECT frame;
    GetWindowRect(windowA, &frame);
    // The middle of the window, a point one pixel inside its left edge, and one 50 pixels beyond
    // its lower right corner. For a frame from (100, 100) to (500, 400) these are (300, 250),
    // (101, 250) and (550, 450).
    const LPARAM points[] = {
        MAKELPARAM((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2),
        MAKELPARAM(frame.left + 1, (frame.top + frame.bottom) / 2),
        MAKELPARAM(frame.right + 50, frame.bottom + 50),
    };
    for (LPARAM point : points) {
        // The expected value comes from the default procedure itself, so the test does not depend
        // on the hit code for each point.
        EXPECT_EQ(DefWindowProcA(windowA, WM_NCHITTEST, 0, point),
                  SendMessageA(windowA, WM_NCHITTEST, 0, point));
    }
    EXPECT_EQ(DefWindowProcA(windowA, WM_GETTEXTLENGTH, 0, 0),
              SendMessageA(windowA, WM_GETTEXTLENGTH, 0, 0));
    // Setting the text is itself a message to the window procedure, so the new length, 7 instead
    // of 8, shows that it was passed on as well.
    SetWindowTextA(windowA, "renamed");
    EXPECT_EQ(static_cast<LRESULT>(strlen("renamed")),
              SendMessageA(windowA, WM_GETTEXTLENGTH, 0, 0));

    NPP_Destroy(npp, nullptr);
}

TEST_F(WindowTest, HandleEventAnswersNotHandledWithAndWithoutObject) {
    NPP npp = NewPluginInstance();
    NPP_SetWindow(npp, &npWindowA);
    NPEvent event = {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)};
    EXPECT_EQ(0, NPP_HandleEvent(npp, &event));
    EXPECT_EQ(0, PluginOf(npp)->HandleEvent(&event));
    EXPECT_EQ(0, PluginOf(npp)->HandleEvent(nullptr));
    NPP_Destroy(npp, nullptr);

    // Never went through NPP_New, so there is no PluginInstance to forward the event to.
    NPP noObject = browser.NewInstance();
    EXPECT_EQ(0, NPP_HandleEvent(noObject, &event));
}

#if defined(_WIN64)
// The window keeps the instance's whole address. Under Wine the heap lies below 4 GB, where a
// pointer cut to 32 bits is still the pointer, so the instance is made to lie above.
TEST_F(WindowTest, AnInstanceAboveFourGigabytesIsTheUserDataInFull) {
    // Declared outside the block because the instance is used after the reservations are released.
    NPP npp = nullptr;
    {
        // The size must be the instance's own, since the block given back above 4 GB is meant for
        // the allocation of that size inside NPP_New.
        HeapAboveFourGigabytes high(sizeof(PluginInstance));
        ASSERT_TRUE(high.Ready()) << "the heap gave no block above 4 GB";
        npp = NewPluginInstance();
    }
    // Confirms the premise: below the line, a truncated pointer would pass unnoticed. At
    // 0x100000010, for example, the low 32 bits are only 0x10 and the user data check would fail.
    ASSERT_GE(reinterpret_cast<uintptr_t>(npp->pdata), kFourGigabytes);
    EXPECT_EQ(NPERR_NO_ERROR, NPP_SetWindow(npp, &npWindowA));
    ExpectAttachedTo(npp, windowA, &npWindowA);
    NPP_Destroy(npp, nullptr);
    EXPECT_EQ(Address(WindowProcA), ProcedureOf(windowA));
}
#endif

}  // namespace
