// ConstructablePluginObject: construction on it makes another object of its kind through
// the browser; everything else is the framework's default.
#include <string>

#include "script/ConstructablePluginObject.h"
#include "tests/script/ScriptTestBase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

const char kConstructText[] = "Creating new ConstructablePluginObject!\n";

// What had been written to standard output by the time the plug-in asked the browser for
// the new object: the browser's createobject, watched.
StdoutCapture* gpCapture = nullptr;
std::string gTextAtCreate;
NPN_CreateObjectProcPtr gBrowserCreateObject = nullptr;

NPObject* WatchedCreateObject(NPP npp, NPClass* aClass) {
    gTextAtCreate = gpCapture ? gpCapture->Text() : std::string("(not watched)");
    return gBrowserCreateObject(npp, aClass);
}

class ConstructablePluginObjectTest : public ScriptTestBase {
protected:
    void SetUp() override {
        gBrowserCreateObject = gHostFuncs.createobject;
        gHostFuncs.createobject = WatchedCreateObject;
        gTextAtCreate.clear();
        // Made by the browser itself, as if handed to the page; not in the call record.
        pObject = browser.CreateObject(npp, &ConstructablePluginObjectClass);
        ASSERT_NE(nullptr, pObject);
    }
    void TearDown() override {
        gpCapture = nullptr;
        browser.ReleaseObject(pObject);
        EXPECT_EQ(0u, browser.LiveObjectCount());
        EXPECT_EQ(0u, browser.StrayReferenceCount());
    }

    NPObject* pObject = nullptr;
};

TEST_F(ConstructablePluginObjectTest, ConstructionPrintsThenMakesAnotherOfItsKind) {
    NPVariant result;
    StdoutCapture capture;
    gpCapture = &capture;
    ASSERT_TRUE(browser.Construct(pObject, nullptr, 0, &result));
    EXPECT_EQ(kConstructText, capture.Text());
    EXPECT_EQ(kConstructText, gTextAtCreate);

    ASSERT_EQ(std::vector<std::string>{"createobject"}, browser.CallNames());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(npp), browser.Calls()[0].args[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&ConstructablePluginObjectClass),
              browser.Calls()[0].args[1]);

    ASSERT_EQ(NPVariantType_Object, result.type);
    NPObject* pMade = result.value.objectValue;
    ASSERT_NE(pObject, pMade);
    EXPECT_TRUE(browser.IsLive(pMade));
    EXPECT_EQ(&ConstructablePluginObjectClass, pMade->_class);
    // Its only reference went to the caller with the result.
    EXPECT_EQ(1u, browser.ReferenceCount(pMade));
    EXPECT_EQ(npp, static_cast<ScriptablePluginObjectBase*>(pMade)->ownerNpp);

    // The new object constructs in turn, with or without arguments.
    NPVariant args[1];
    INT32_TO_NPVARIANT(3, args[0]);
    NPVariant next;
    ASSERT_TRUE(browser.Construct(pMade, args, 1, &next));
    EXPECT_EQ(&ConstructablePluginObjectClass, next.value.objectValue->_class);

    browser.ReleaseVariantValue(&next);
    browser.ReleaseVariantValue(&result);
}

TEST_F(ConstructablePluginObjectTest, ConstructionFailsWhenTheBrowserMakesNoObject) {
    browser.FailNextCreateObjects(1);
    NPVariant result = UntouchedVariant();
    StdoutCapture capture;
    gpCapture = &capture;
    EXPECT_FALSE(ClassConstruct(pObject, nullptr, 0, &result));
    EXPECT_EQ(kConstructText, capture.Text());
    EXPECT_EQ(kConstructText, gTextAtCreate);
    EXPECT_EQ(1u, browser.Count("createobject"));
    ExpectUntouched(result);
}

TEST_F(ConstructablePluginObjectTest, EverythingElseIsTheDefault) {
    NPIdentifier name = browser.Identifier("TestDlg");
    NPVariant result = UntouchedVariant();
    StdoutCapture capture;
    EXPECT_FALSE(ClassHasMethod(pObject, name));
    EXPECT_FALSE(ClassInvoke(pObject, name, nullptr, 0, &result));
    EXPECT_FALSE(ClassInvokeDefault(pObject, nullptr, 0, &result));
    EXPECT_FALSE(ClassHasProperty(pObject, name));
    EXPECT_FALSE(ClassGetProperty(pObject, name, &result));
    ExpectUntouched(result);
    EXPECT_EQ("", capture.Text());
    EXPECT_TRUE(browser.Calls().empty());
}

}  // namespace
