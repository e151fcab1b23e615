#pragma once
#include <gtest/gtest.h>

#include "host/HostFuncs.h"
#include "testhost/browser/RecordingBrowser.h"

// A variant the code under test must leave alone, and the check that it did.
inline NPVariant UntouchedVariant() {
    NPVariant variant;
    INT32_TO_NPVARIANT(4711, variant);
    return variant;
}

inline void ExpectUntouched(const NPVariant& variant) {
    EXPECT_EQ(NPVariantType_Int32, variant.type);
    EXPECT_EQ(4711, variant.value.intValue);
}

// A recording browser whose table the plug-in uses, as if NP_Initialize had copied it, and
// one browser instance.
class ScriptTestBase : public ::testing::Test {
protected:
    ScriptTestBase() : npp(browser.NewInstance()) { gHostFuncs = *browser.Table(); }
    ~ScriptTestBase() override { gHostFuncs = NPNetscapeFuncs(); }

    RecordingBrowser browser;
    NPP npp;
};

// A plug-in instance made through the callbacks, as a browser makes one, and the scriptable
// object the browser then asks it for; the calls up to here are cleared.
class ScriptableObjectTest : public ScriptTestBase {
protected:
    void SetUp() override {
        ASSERT_EQ(NPERR_NO_ERROR, NPP_New(nullptr, npp, NP_EMBED, 0, nullptr, nullptr, nullptr));
        ASSERT_EQ(NPERR_NO_ERROR, NPP_GetValue(npp, NPPVpluginScriptableNPObject, &pObject));
        ASSERT_NE(nullptr, pObject);
        browser.ClearCalls();
    }
    void TearDown() override {
        browser.ReleaseObject(pObject);
        NPP_Destroy(npp, nullptr);
    }

    NPObject* pObject = nullptr;
};
