// TestDlg as page script calls it: the browser's script engine invokes the method through the
// scriptable object's class record, and the real dialog test runs on this thread while a
// driver thread answers its two dialogs. Each run takes over two seconds (the pause and the
// second dialog's timer), so the cases are few and each checks all it can of its run.
#include <windows.h>

#include <string>
#include <vector>

#include "entry/ModuleHandle.h"
#include "instance/PluginInstance.h"
#include "tests/dialogtest/LogFile.h"
#include "tests/dialogtest/OwnerWindow.h"
#include "tests/script/ScriptTestBase.h"
#include "tests/support/DialogDriver.h"

namespace {

// The browser window in front when the call arrives, which the dialogs take as their owner.
const RECT kOwnerRect = {100, 50, 1100, 900};

using Lines = std::vector<std::string>;

class TestDlgInvokeTest : public ScriptableObjectTest {
protected:
    void SetUp() override {
        // The dialog templates come from this program's own resources.
        gModuleHandle = GetModuleHandleA(nullptr);
        ScriptableObjectTest::SetUp();
    }
    void TearDown() override {
        ScriptableObjectTest::TearDown();
        // Input still queued for this thread would otherwise reach the next case's windows.
        PumpMessagesFor(100);
    }

    SavedLog savedLog;
};

DialogAnswer Press(int button, bool afterInjection) {
    DialogAnswer answer;
    answer.button = button;
    answer.afterInjection = afterInjection;
    return answer;
}

struct ArgumentsCase {
    const char* name;
    uint32_t argCount;  // taken from the front of the arguments below
};

const ArgumentsCase kArgumentsCases[] = {
    {"NoArguments", 0},
    {"SeveralArguments", 3},
};

class TestDlgArgumentsTest : public TestDlgInvokeTest,
                             public testing::WithParamInterface<ArgumentsCase> {};

TEST_P(TestDlgArgumentsTest, RunsTheDialogTestAndLeavesTheResult) {
    const ArgumentsCase& c = GetParam();
    NPVariant args[3];
    INT32_TO_NPVARIANT(7, args[0]);
    STRINGZ_TO_NPVARIANT("ignored", args[1]);
    BOOLEAN_TO_NPVARIANT(true, args[2]);

    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    std::string logBefore = ReadLog();
    DialogDriver driver({Press(IDOK, false), Press(IDOK, true)});

    NPVariant result = UntouchedVariant();
    EXPECT_TRUE(pObject->_class->invoke(pObject, browser.Identifier("TestDlg"),
                                        c.argCount == 0 ? nullptr : args, c.argCount, &result));

    // The call returns only once both dialogs are gone: seen on the windows themselves, since
    // the driver's next look, which stamps them hidden, may come after the call has returned.
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(2u, dialogs.size());
    for (const SeenDialog& dialog : dialogs) {
        EXPECT_TRUE(dialog.answered);
        EXPECT_FALSE(IsWindow(dialog.hwnd) && IsWindowVisible(dialog.hwnd));
        EXPECT_EQ(owner.Handle(), dialog.owner);
    }
    EXPECT_EQ((Lines{"273", "9999", "273", "3"}), AppendedLines(logBefore, ReadLog()));
    ExpectUntouched(result);
    // The dialog test needs nothing from the browser.
    EXPECT_TRUE(browser.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Invoke, TestDlgArgumentsTest, testing::ValuesIn(kArgumentsCases),
                         [](const testing::TestParamInfo<ArgumentsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
