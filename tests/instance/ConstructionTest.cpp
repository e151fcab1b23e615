// What a PluginInstance asks the browser for when it is made, and how the window object's
// references are kept across instances.
#include <string>
#include <vector>

#include "script/ScriptablePluginObject.h"
#include "tests/instance/InstanceTestBase.h"

namespace {

using ConstructionTest = InstanceTestBase;

TEST_F(ConstructionTest, AsksForWindowObjectIdentifierAndUserAgentInThatOrder) {
    NPP npp = NewPluginInstance();

    const std::vector<std::string> expected = {"getvalue", "getstringidentifier", "uagent"};
    // The whole list is compared, so an extra call or a different order fails as well. A mismatch
    // ends the test here because the lines below index three entries.
    ASSERT_EQ(expected, browser.CallNames());
    const std::vector<BrowserCall>& calls = browser.Calls();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(npp), calls[0].args[0]);
    EXPECT_EQ(static_cast<uintptr_t>(NPNVWindowNPObject), calls[0].args[1]);
    EXPECT_EQ("TestDlg", calls[1].text);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(npp), calls[2].args[0]);

    EXPECT_EQ(browser.WindowObject(npp), gWindowObject);
    EXPECT_EQ(browser.Identifier("TestDlg"), gTestDlgId);
    NPP_Destroy(npp, nullptr);
}

TEST_F(ConstructionTest, KeepsAtMost127CharactersOfTheUserAgent) {
    struct {
        const char* label;
        bool returnsNull;
        std::string userAgent;
        // What the instance should hold afterwards. With 128 characters the X at index 127 is the
        // first one dropped; with 200, the 73 Y's go.
        std::string kept;
    } const cases[] = {
        {"short", false, "Agent/1.0", "Agent/1.0"},
        {"empty", false, "", ""},
        {"127 characters", false, std::string(127, 'a'), std::string(127, 'a')},
        {"128 characters", false, std::string(127, 'b') + "X", std::string(127, 'b')},
        {"200 characters", false, std::string(127, 'c') + std::string(73, 'Y'),
         std::string(127, 'c')},
        {"none", true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both settings are written on every pass because the rows share one browser, and both
        // come before the instance is made because construction reads the user agent.
        browser.SetUserAgent(c.userAgent);
        browser.SetUserAgentNull(c.returnsNull);
        NPP npp = NewPluginInstance();
        EXPECT_EQ(c.kept, PluginInstanceInspector::Text(*PluginOf(npp)));
        NPP_Destroy(npp, nullptr);
    }
}

TEST_F(ConstructionTest, WithoutWindowObjectNothingIsReleased) {
    // This has to precede the instance, since construction is when the window object is asked for.
    browser.SetProvidesWindowObject(false);
    NPP npp = NewPluginInstance();
    EXPECT_EQ(nullptr, gWindowObject);
    NPP_Destroy(npp, nullptr);
    EXPECT_EQ(0u, browser.Count("releaseobject"));
}

TEST_F(ConstructionTest, DestroyWithoutScriptableObjectReleasesOnlyTheWindowObject) {
    NPP npp = NewPluginInstance();
    // Kept aside because the global is null again once the instance is gone, while the object
    // itself is still examined below.
    NPObject* pWindow = gWindowObject;
    ASSERT_NE(nullptr, pWindow);
    // Forgets the calls construction made, so that the release is entry 0 and the only one
    // expected.
    browser.ClearCalls();

    NPP_Destroy(npp, nullptr);
    ASSERT_EQ(std::vector<std::string>{"releaseobject"}, browser.CallNames());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pWindow), browser.Calls()[0].args[0]);
    EXPECT_EQ(nullptr, gWindowObject);
    // Only the browser's own reference is left.
    EXPECT_EQ(1u, browser.ReferenceCount(pWindow));
}

// Two instances with window objects of their own, destroyed in either order: every
// reference the browser handed out is dropped exactly once.
class WindowObjectTest : public InstanceTestBase, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowObjectTest, EveryWindowObjectIsReleasedOnce) {
    const bool firstCreatedGoesFirst = GetParam();
    // Without this the two instances would be given the same object and the test could not tell
    // their references apart.
    browser.SetWindowObjectPerInstance(true);

    NPP nppA = NewPluginInstance();
    NPObject* pWindowA = gWindowObject;
    NPP nppB = NewPluginInstance();
    NPObject* pWindowB = gWindowObject;
    ASSERT_NE(pWindowA, pWindowB);
    EXPECT_EQ(browser.WindowObject(nppB), pWindowB);
    // B's construction has already dropped the reference A left behind.
    EXPECT_EQ(1u, browser.ReferenceCount(pWindowA));
    EXPECT_EQ(2u, browser.ReferenceCount(pWindowB));

    // The global holds B's window object by now, so whichever instance goes first releases that
    // one; the second finds null and releases nothing.
    NPP_Destroy(firstCreatedGoesFirst ? nppA : nppB, nullptr);
    EXPECT_EQ(nullptr, gWindowObject);
    EXPECT_EQ(1u, browser.ReferenceCount(pWindowB));
    NPP_Destroy(firstCreatedGoesFirst ? nppB : nppA, nullptr);
    EXPECT_EQ(nullptr, gWindowObject);

    // One release happened during B's construction, for A's object, and one in the first
    // destruction, for B's.
    EXPECT_EQ(2u, browser.Count("releaseobject"));
    EXPECT_EQ(1u, browser.ReferenceCount(pWindowA));
    EXPECT_EQ(1u, browser.ReferenceCount(pWindowB));
    EXPECT_EQ(0u, browser.StrayReferenceCount());
}

INSTANTIATE_TEST_SUITE_P(BothOrders, WindowObjectTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FirstCreatedFirst"
                                                           : "LastCreatedFirst");
                         });

TEST_F(ConstructionTest, SharedWindowObjectKeepsOneReferencePerLiveHolder) {
    // A browser that gives every instance the same window object.
    NPP nppA = NewPluginInstance();
    NPP nppB = NewPluginInstance();
    NPObject* pWindow = browser.WindowObject();
    EXPECT_EQ(pWindow, gWindowObject);
    EXPECT_EQ(2u, browser.ReferenceCount(pWindow));  // the browser's and the plug-in's
    // The count is 2 rather than 3 here, as A's reference was dropped when B was constructed. The
    // first destruction takes it to 1 and clears the global, so the second must not lower it
    // again.
    NPP_Destroy(nppA, nullptr);
    NPP_Destroy(nppB, nullptr);
    EXPECT_EQ(1u, browser.ReferenceCount(pWindow));
    EXPECT_EQ(0u, browser.StrayReferenceCount());
}

}  // namespace
