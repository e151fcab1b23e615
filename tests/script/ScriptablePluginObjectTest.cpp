// The plug-in's scriptable object as page script meets it: got through NPP_GetValue like a
// browser gets it, then asked by the browser's script engine.
#include <cstring>
#include <string>

#include "instance/PluginInstance.h"
#include "script/ScriptablePluginObject.h"
#include "tests/script/ScriptTestBase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

// Captured text is compared with this as a whole, newline included, so a second print or any extra
// output in the same call would fail the tests.
const char kDefaultText[] = "ScriptablePluginObject default method called!\n";

class ScriptablePluginObjectTest : public ScriptableObjectTest {
protected:
    // The base class releases the object and destroys the instance first. Only then do the counts
    // show what is left over, so blocks that either still held during the test are not mistaken
    // for leaks.
    void TearDown() override {
        ScriptableObjectTest::TearDown();
        EXPECT_EQ(0u, browser.OutstandingBlocks());
        EXPECT_EQ(0u, browser.BadFreeCount());
    }
};

// Names must match exactly: other letter case, a longer name that starts with TestDlg and the
// empty name are all refused.
TEST_F(ScriptablePluginObjectTest, HasOnlyTheMethodTestDlg) {
    struct {
        const char* name;
        bool has;
    } const cases[] = {
        {"TestDlg", true},   {"testdlg", false}, {"TESTDLG", false},
        {"TestDlg2", false}, {"Other", false},   {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.has, browser.HasMethod(pObject, c.name));
    }
    // An integer identifier has no name to compare, so the class must refuse it too. This asks the
    // class record with the identifier itself, not with a name.
    EXPECT_FALSE(ClassHasMethod(pObject, browser.IntIdentifier(0)));
}

// Failing silently means three things here: false is returned, nothing is printed, and the result
// keeps its preset value. The list of browser calls is checked after the loop and so covers both
// names.
TEST_F(ScriptablePluginObjectTest, InvokeOfAnotherMethodFailsSilently) {
    for (const char* name : {"testdlg", "Other"}) {
        SCOPED_TRACE(name);
        NPVariant result = UntouchedVariant();
        StdoutCapture capture;
        EXPECT_FALSE(ClassInvoke(pObject, browser.Identifier(name), nullptr, 0, &result));
        EXPECT_EQ("", capture.Text());
        ExpectUntouched(result);
    }
    EXPECT_TRUE(browser.Calls().empty());
}

// Arguments must not matter: the calls pass none, both, and just the first of the two, and each
// has to print and return the same text.
TEST_F(ScriptablePluginObjectTest, DefaultMethodYieldsAFreshStringPerCall) {
    NPVariant args[2];
    INT32_TO_NPVARIANT(7, args[0]);
    STRINGZ_TO_NPVARIANT("ignored", args[1]);
    struct {
        const NPVariant* pArgs;
        uint32_t argCount;
    } const calls[] = {{nullptr, 0}, {args, 2}, {args, 1}};

    // All three results stay alive until the end. If each were released within its turn, the
    // allocator could hand out the same address again and the pointer comparison would prove
    // nothing.
    NPVariant results[3];
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        StdoutCapture capture;
        ASSERT_TRUE(browser.InvokeDefault(pObject, calls[i].pArgs, calls[i].argCount, &results[i]));
        EXPECT_EQ(kDefaultText, capture.Text());

        // This has to stop the test on failure, because the string member read next is valid only
        // for a string variant.
        ASSERT_EQ(NPVariantType_String, results[i].type);
        const NPString& str = results[i].value.stringValue;
        // The text has 25 characters, and the reported length leaves out the terminating zero. The
        // allocation is therefore 26 bytes, and comparing 26 bytes checks the zero as well.
        EXPECT_EQ(25u, str.UTF8Length);
        EXPECT_EQ(26u, browser.LastAllocSize());
        // The characters and their terminating zero, in a block from the browser's allocator.
        EXPECT_EQ(0, memcmp("default method return val", str.UTF8Characters, 26));
        EXPECT_TRUE(browser.IsOutstandingBlock(str.UTF8Characters));
        // The third string is compared with the first and the second, so a buffer shared between
        // calls would be noticed.
        for (size_t earlier = 0; earlier < i; ++earlier) {
            EXPECT_NE(results[earlier].value.stringValue.UTF8Characters, str.UTF8Characters);
        }
    }
    EXPECT_EQ(3u, browser.Count("memalloc"));
    EXPECT_EQ(3u, browser.OutstandingBlocks());

    // The browser frees the strings with the variants; nothing is left over.
    for (NPVariant& result : results) {
        browser.ReleaseVariantValue(&result);
        EXPECT_EQ(NPVariantType_Void, result.type);
    }
    EXPECT_EQ(0u, browser.OutstandingBlocks());
}

// The text is still printed when the allocation fails, and the single request for 26 bytes shows
// that the method does not try again.
TEST_F(ScriptablePluginObjectTest, DefaultMethodWithoutMemoryFailsAndLeavesTheResult) {
    browser.SetMemAllocFails(true);
    NPVariant result = UntouchedVariant();
    StdoutCapture capture;
    EXPECT_FALSE(ClassInvokeDefault(pObject, nullptr, 0, &result));
    EXPECT_EQ(kDefaultText, capture.Text());
    ExpectUntouched(result);
    EXPECT_EQ(1u, browser.Count("memalloc"));
    EXPECT_EQ(26u, browser.LastAllocSize());
}

TEST_F(ScriptablePluginObjectTest, NewOnItFailsSilently) {
    NPVariant result = UntouchedVariant();
    StdoutCapture capture;
    // The class record is asked directly first, and the result is checked before the browser's own
    // route is tried, so that check speaks for the class alone.
    EXPECT_FALSE(ClassConstruct(pObject, nullptr, 0, &result));
    ExpectUntouched(result);
    EXPECT_FALSE(browser.Construct(pObject, nullptr, 0, &result));
    EXPECT_EQ("", capture.Text());
    EXPECT_TRUE(browser.Calls().empty());
}

// TestDlg is a method but not a property, so even its name is refused by each property call. The
// null pointer and the 4711 show that a failed enumeration writes neither output.
TEST_F(ScriptablePluginObjectTest, HasNoProperties) {
    NPIdentifier name = browser.Identifier("TestDlg");
    NPVariant value = UntouchedVariant();
    NPVariant result = UntouchedVariant();
    NPIdentifier* pIdentifiers = nullptr;
    uint32_t count = 4711;

    EXPECT_FALSE(ClassHasProperty(pObject, name));
    EXPECT_FALSE(ClassGetProperty(pObject, name, &result));
    ExpectUntouched(result);
    EXPECT_FALSE(ClassSetProperty(pObject, name, &value));
    EXPECT_FALSE(ClassRemoveProperty(pObject, name));
    EXPECT_FALSE(ClassEnumerate(pObject, &pIdentifiers, &count));
    EXPECT_EQ(nullptr, pIdentifiers);
    EXPECT_EQ(4711u, count);
    EXPECT_FALSE(browser.HasProperty(pObject, "length"));
    EXPECT_TRUE(browser.Calls().empty());
}

}  // namespace
