// What NPP_GetValue hands the browser: the plug-in's name and description, and its
// scriptable object with one reference per request.
#include <cstring>

#include "script/ScriptablePluginObject.h"
#include "tests/instance/InstanceTestBase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

class GetValueTest : public InstanceTestBase {
protected:
    // The base class is constructed first, so the browser's table is already in place when NPP_New
    // runs here.
    GetValueTest() : npp(NewPluginInstance()) {}
    ~GetValueTest() override {
        // Tests that destroy the instance themselves set pdata to null, which keeps it from being
        // destroyed a second time.
        if (npp->pdata) {
            NPP_Destroy(npp, nullptr);
        }
    }

    NPError GetScriptable(NPObject** ppObject) {
        return NPP_GetValue(npp, NPPVpluginScriptableNPObject, ppObject);
    }

    NPP npp;
    // Only its address is used: a recognisable non-null value to put in an output pointer before a
    // call.
    int sentinel = 0;
};

TEST_F(GetValueTest, NameAndDescriptionAreTheFixedTexts) {
    struct {
        NPPVariable variable;
        const char* text;
    } const cases[] = {
        {NPPVpluginNameString, "VODiderorIvar"},
        {NPPVpluginDescriptionString, "NPRuntime scriptability API test plugin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const char* pText = nullptr;
        EXPECT_EQ(NPERR_NO_ERROR, NPP_GetValue(npp, c.variable, &pText));
        ASSERT_NE(nullptr, pText);
        EXPECT_STREQ(c.text, pText);
    }
    EXPECT_EQ(0u, browser.Count("createobject"));
}

TEST_F(GetValueTest, OtherVariablesAnswerGenericErrorAndWriteNothing) {
    for (NPPVariable variable : {NPPVpluginWindowBool, NPPVpluginNeedsXEmbed, NPPVformValue,
                                 static_cast<NPPVariable>(0), static_cast<NPPVariable>(999)}) {
        SCOPED_TRACE(variable);
        void* pTarget = &sentinel;
        // A fresh capture for each variable, so the text compared holds the one line of this call.
        StdoutCapture capture;
        EXPECT_EQ(NPERR_GENERIC_ERROR, NPP_GetValue(npp, variable, &pTarget));
        EXPECT_EQ("NPP_GetValue(" + std::to_string(variable) + ")...\n", capture.Text());
        EXPECT_EQ(&sentinel, pTarget);
    }
}

TEST_F(GetValueTest, ScriptableObjectIsMadeOnceAndRetainedPerRequest) {
    NPObject* pFirst = nullptr;
    NPObject* pSecond = nullptr;
    ASSERT_EQ(NPERR_NO_ERROR, GetScriptable(&pFirst));
    ASSERT_EQ(NPERR_NO_ERROR, GetScriptable(&pSecond));

    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(&ScriptablePluginObjectClass, pFirst->_class);
    EXPECT_EQ(1u, browser.Count("createobject"));
    // Creation accounts for one reference without a retain; the two requests add one each.
    EXPECT_EQ(2u, browser.Count("retainobject"));
    // One reference the instance keeps, one for each request.
    EXPECT_EQ(3u, browser.ReferenceCount(pFirst));
    EXPECT_EQ(npp, static_cast<ScriptablePluginObjectBase*>(pFirst)->ownerNpp);
}

TEST_F(GetValueTest, ScriptableObjectOutlivesTheInstanceUntilTheBrowserLetsGo) {
    NPObject* pObject = nullptr;
    ASSERT_EQ(NPERR_NO_ERROR, GetScriptable(&pObject));
    ASSERT_EQ(NPERR_NO_ERROR, GetScriptable(&pObject));

    NPP_Destroy(npp, nullptr);
    npp->pdata = nullptr;
    EXPECT_TRUE(browser.IsLive(pObject));
    // The count was 3 after two requests; destruction dropped the instance's own.
    EXPECT_EQ(2u, browser.ReferenceCount(pObject));

    // Taken as a baseline, so that only what the two releases below cause is counted: the
    // references go 2, 1, 0 and the object is deallocated once.
    size_t deallocations = browser.DeallocationCount();
    browser.ReleaseObject(pObject);
    browser.ReleaseObject(pObject);
    EXPECT_FALSE(browser.IsLive(pObject));
    EXPECT_EQ(deallocations + 1, browser.DeallocationCount());
    EXPECT_EQ(0u, browser.StrayReferenceCount());
}

TEST_F(GetValueTest, NoScriptableObjectIsOutOfMemoryAndTheNextRequestTriesAgain) {
    browser.FailNextCreateObjects(1);
    // Starts out non-null so that the null found afterwards shows the failed request wrote to it.
    NPObject* pObject = reinterpret_cast<NPObject*>(&sentinel);
    EXPECT_EQ(NPERR_OUT_OF_MEMORY_ERROR, GetScriptable(&pObject));
    EXPECT_EQ(nullptr, pObject);
    EXPECT_EQ(0u, browser.Count("retainobject"));

    EXPECT_EQ(NPERR_NO_ERROR, GetScriptable(&pObject));
    EXPECT_NE(nullptr, pObject);
    EXPECT_EQ(2u, browser.Count("createobject"));
    // One from creation and one from this request; the failed request added nothing.
    EXPECT_EQ(2u, browser.ReferenceCount(pObject));
    // Gives back the request's reference, leaving the instance's own to be dropped when the
    // fixture destroys it.
    browser.ReleaseObject(pObject);
}

TEST_F(GetValueTest, NullValuePointerIsAnErrorAndCreatesNothing) {
    for (NPPVariable variable :
         {NPPVpluginNameString, NPPVpluginDescriptionString, NPPVpluginScriptableNPObject}) {
        SCOPED_TRACE(variable);
        StdoutCapture capture;
        EXPECT_EQ(NPERR_GENERIC_ERROR, NPP_GetValue(npp, variable, nullptr));
        // The trace line is expected even though the request is refused, so printing it must not
        // depend on the pointer.
        EXPECT_EQ("NPP_GetValue(" + std::to_string(variable) + ")...\n", capture.Text());
    }
    EXPECT_EQ(0u, browser.Count("createobject"));
    EXPECT_EQ(nullptr, PluginInstanceInspector::ScriptableObject(*PluginOf(npp)));
}

TEST_F(GetValueTest, DestroyingReleasesTheKeptReference) {
    NPObject* pObject = nullptr;
    ASSERT_EQ(NPERR_NO_ERROR, GetScriptable(&pObject));
    // Without this the entries of construction and of the request would come first, and indices 0
    // and 1 below would not be the releases.
    browser.ClearCalls();
    NPP_Destroy(npp, nullptr);
    npp->pdata = nullptr;

    // The window object first, then the scriptable object.
    ASSERT_EQ(2u, browser.Count("releaseobject"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(browser.WindowObject(npp)), browser.Calls()[0].args[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pObject), browser.Calls()[1].args[0]);
    // Creation and the request made 2; the release during destruction leaves the request's one,
    // which the test then gives back.
    EXPECT_EQ(1u, browser.ReferenceCount(pObject));
    browser.ReleaseObject(pObject);
    EXPECT_FALSE(browser.IsLive(pObject));
}

}  // namespace
