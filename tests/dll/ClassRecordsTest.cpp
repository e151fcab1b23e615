// Both script class records are in the shipped DLL. The plug-in hands out only its
// scriptable object; the constructable class is reached by no export and no callback, so
// the test finds its record the way the two records are built: a second NPClass in the
// loaded image with the same shared entry functions and an allocate of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npfunctions.h"
#include "res/MimeType.h"
#include "tests/dll/LoadedPlugin.h"
#include "testhost/base/StdoutRedirect.h"
#include "testhost/browser/RecordingBrowser.h"

namespace {

// NPP_New takes the type as a writable string.
char kMimeType[] = TESSAVOK_MIME_TYPE;

// Every member after allocate: what the two records share.
bool SharesEntryFunctions(const NPClass& a, const NPClass& b) {
    return a.structVersion == b.structVersion && a.deallocate == b.deallocate &&
           a.invalidate == b.invalidate && a.hasMethod == b.hasMethod && a.invoke == b.invoke &&
           a.invokeDefault == b.invokeDefault && a.hasProperty == b.hasProperty &&
           a.getProperty == b.getProperty && a.setProperty == b.setProperty &&
           a.removeProperty == b.removeProperty && a.enumerate == b.enumerate &&
           a.construct == b.construct;
}

// The plug-in started and one instance embedded, as a browser does it; the scriptable object
// is fetched through NPP_GetValue.
class ClassRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
        auto pGetEntryPoints = plugin.Entry<NP_GetEntryPointsFunc>("NP_GetEntryPoints");
        auto pInitialize = plugin.Entry<NP_InitializeFunc>("NP_Initialize");
        pShutdown = plugin.Entry<NP_ShutdownFunc>("NP_Shutdown");
        ASSERT_TRUE(pGetEntryPoints && pInitialize && pShutdown);
        callbacks.size = sizeof callbacks;
        ASSERT_EQ(pGetEntryPoints(&callbacks), NPERR_NO_ERROR);
        ASSERT_EQ(pInitialize(browser.Table()), NPERR_NO_ERROR);
        npp = browser.NewInstance();
        ASSERT_EQ(callbacks.newp(kMimeType, npp, NP_EMBED, 0, nullptr, nullptr, nullptr),
                  NPERR_NO_ERROR);
        ASSERT_EQ(callbacks.getvalue(npp, NPPVpluginScriptableNPObject, &pScriptable),
                  NPERR_NO_ERROR);
        ASSERT_NE(pScriptable, nullptr);
    }

    void TearDown() override {
        if (pScriptable) browser.ReleaseObject(pScriptable);
        if (npp) {
            callbacks.destroy(npp, nullptr);
            browser.DeleteInstance(npp);
        }
        if (pShutdown) pShutdown();
    }

    // Every NPClass in the image's initialised data, other than known itself, that shares
    // known's entry functions. Records are aligned like the pointers they hold.
    std::vector<NPClass*> OtherRecordsLike(const NPClass* pKnown) {
        std::vector<NPClass*> found;
        const IMAGE_NT_HEADERS* pNt = plugin.Headers();
        const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
        for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection) {
            if (!(pSection->Characteristics & IMAGE_SCN_CNT_INITIALIZED_DATA)) continue;
            auto pStart =
                static_cast<BYTE*>(const_cast<void*>(plugin.At(pSection->VirtualAddress)));
            size_t size = pSection->Misc.VirtualSize;
            for (size_t offset = 0; offset + sizeof(NPClass) <= size; offset += alignof(NPClass)) {
                auto pCandidate = reinterpret_cast<NPClass*>(pStart + offset);
                if (pCandidate != pKnown && SharesEntryFunctions(*pCandidate, *pKnown)) {
                    found.push_back(pCandidate);
                }
            }
        }
        return found;
    }

    LoadedPlugin plugin;
    RecordingBrowser browser;
    NPPluginFuncs callbacks = {};
    NP_ShutdownFunc pShutdown = nullptr;
    NPP npp = nullptr;
    NPObject* pScriptable = nullptr;
};

TEST_F(ClassRecordsTest, TheScriptableObjectsRecordIsThePluginsOwn) {
    const NPClass* pRecord = pScriptable->_class;
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(plugin.Contains(pRecord));
    EXPECT_EQ(pRecord->structVersion, static_cast<uint32_t>(NP_CLASS_STRUCT_VERSION_CTOR));
    EXPECT_TRUE(plugin.Contains(reinterpret_cast<const void*>(pRecord->allocate)));
    EXPECT_TRUE(plugin.Contains(reinterpret_cast<const void*>(pRecord->construct)));
}

TEST_F(ClassRecordsTest, ASecondRecordWithItsOwnAllocateConstructsObjectsOfItsClass) {
    const NPClass* pScriptableRecord = pScriptable->_class;
    std::vector<NPClass*> others = OtherRecordsLike(pScriptableRecord);
    ASSERT_EQ(others.size(), 1u) << "class records besides the scriptable object's";
    NPClass* pRecord = others[0];
    EXPECT_NE(pRecord->allocate, pScriptableRecord->allocate);
    EXPECT_TRUE(plugin.Contains(reinterpret_cast<const void*>(pRecord->allocate)));

    // Made as NPN_CreateObject makes it: allocate, then the record and the first reference.
    NPObject* pObject = browser.CreateObject(npp, pRecord);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->_class, pRecord);

    browser.ClearCalls();
    NPVariant result;
    bool constructed;
    std::string trace;
    {
        StdoutCapture capture;
        constructed = browser.Construct(pObject, nullptr, 0, &result);
        trace = capture.Text();
    }
    EXPECT_TRUE(constructed);
    EXPECT_EQ(trace, "Creating new ConstructablePluginObject!\n");
    ASSERT_EQ(browser.CallNames(), std::vector<std::string>{"createobject"});
    EXPECT_EQ(browser.Calls()[0].args,
              (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(npp),
                                      reinterpret_cast<uintptr_t>(pRecord)}));

    ASSERT_EQ(result.type, NPVariantType_Object);
    NPObject* pMade = result.value.objectValue;
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(pMade, pObject);
    EXPECT_EQ(pMade->_class, pRecord);
    EXPECT_EQ(pMade->referenceCount, 1u);
    EXPECT_EQ(browser.ReferenceCount(pMade), 1u);

    // The browser's references are the only ones: dropping them frees both objects.
    browser.ReleaseVariantValue(&result);
    browser.ReleaseObject(pObject);
    EXPECT_FALSE(browser.IsLive(pMade));
    EXPECT_FALSE(browser.IsLive(pObject));
}

}  // namespace
