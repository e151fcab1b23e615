// DllMain, and the two entry functions the library defines without exporting them:
// NP_GetMIMEDescription and NP_GetValue.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "entry/ModuleHandle.h"
#include "host/HostFuncs.h"
#include "res/MimeType.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/base/StdoutRedirect.h"

// Calls DllMain, NP_GetMIMEDescription and NP_GetValue directly as functions of the test program
// and checks their results, their printed trace and the stored module handle. The value tests go
// from a null instance, through one without a plug-in object, to one set up by NPP_New after
// NP_Initialize has filled gHostFuncs. Both globals outlive a test, so gModuleHandle is restored
// and gHostFuncs emptied at the end of the tests that change them.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

namespace {

struct Notification {
    const char* name;
    DWORD reason;
    bool storesHandle;
};

const Notification kNotifications[] = {
    {"process attach", DLL_PROCESS_ATTACH, true},
    {"thread attach", DLL_THREAD_ATTACH, false},
    {"thread detach", DLL_THREAD_DETACH, false},
    {"process detach", DLL_PROCESS_DETACH, false},
};

TEST(DllMainTest, EveryNotificationSucceedsAndOnlyProcessAttachStoresTheHandle) {
    const HINSTANCE saved = gModuleHandle;
    // Two made-up handles that are only compared. Setting the earlier one before each notification
    // makes a wrong store visible in that very pass.
    const HINSTANCE hEarlier = reinterpret_cast<HINSTANCE>(0x10000000);
    const HINSTANCE hGiven = reinterpret_cast<HINSTANCE>(0x20000000);
    for (const Notification& notification : kNotifications) {
        gModuleHandle = hEarlier;
        EXPECT_EQ(DllMain(hGiven, notification.reason, nullptr), TRUE) << notification.name;
        EXPECT_EQ(gModuleHandle, notification.storesHandle ? hGiven : hEarlier)
            << notification.name;
    }
    gModuleHandle = saved;
}

TEST(MimeDescriptionTest, IsItsOwnConstantAndNotTheRegisteredType) {
    const char* pDescription = NP_GetMIMEDescription();
    ASSERT_NE(pDescription, nullptr);
    EXPECT_STREQ(pDescription, "application/duvodad-korv-quintavel-plugin");
    EXPECT_STRNE(pDescription, "application/duvodad-tessavok");
    // Compares addresses, not text: a second call must return the same string, so the caller has
    // nothing to free.
    EXPECT_EQ(NP_GetMIMEDescription(), pDescription);
}

// NP_GetValue hands its three arguments to NPP_GetValue unchanged: the instance, the
// variable and the value pointer, and returns what NPP_GetValue returns.
TEST(GetValueTest, NullInstanceReachesNppGetValue) {
    const char* pValue = "untouched";
    StdoutCapture output;
    EXPECT_EQ(NP_GetValue(nullptr, NPPVpluginNameString, &pValue), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(output.Text(), "NPP_GetValue(1)...\n");
    EXPECT_STREQ(pValue, "untouched");
}

TEST(GetValueTest, InstanceWithoutPluginObjectIsAGenericError) {
    RecordingBrowser browser;
    NPP npp = browser.NewInstance();
    StdoutCapture output;
    // The value pointer can be null because the expected error leaves nothing to store through it.
    EXPECT_EQ(NP_GetValue(npp, NPPVpluginDescriptionString, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(output.Text(), "NPP_GetValue(2)...\n");
    browser.DeleteInstance(npp);
}

struct ValueCase {
    NPPVariable variable;
    const char* trace;
    const char* value;
};

TEST(GetValueTest, VariableAndValuePointerPassThroughToTheInstance) {
    const ValueCase cases[] = {
        {NPPVpluginNameString, "NPP_GetValue(1)...\n", "VODiderorIvar"},
        {NPPVpluginDescriptionString, "NPP_GetValue(2)...\n",
         "NPRuntime scriptability API test plugin"},
    };
    RecordingBrowser browser;
    ASSERT_EQ(NP_Initialize(browser.Table()), NPERR_NO_ERROR);
    NPP npp = browser.NewInstance();
    // NPP_New takes a pointer to non-const characters, so it gets a writable copy of the constant.
    std::string mimeType = kTessavokMimeType;
    ASSERT_EQ(NPP_New(&mimeType[0], npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);

    for (const ValueCase& valueCase : cases) {
        const char* pValue = nullptr;
        StdoutCapture output;
        EXPECT_EQ(NP_GetValue(npp, valueCase.variable, &pValue), NPERR_NO_ERROR);
        EXPECT_EQ(output.Text(), valueCase.trace);
        EXPECT_STREQ(pValue, valueCase.value);
    }

    // The plug-in's side is torn down first, while the instance still exists and gHostFuncs is
    // still filled.
    NPP_Destroy(npp, nullptr);
    browser.DeleteInstance(npp);
    gHostFuncs = NPNetscapeFuncs();
}

}  // namespace
