// Every callback's trace line and its answer for a null instance, an instance without a
// PluginInstance and one with.
#include <climits>
#include <cstring>

#include "res/MimeType.h"
#include "tests/instance/FailingNew.h"
#include "tests/instance/InstanceTestBase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

// Both markers sit at the very bottom of the range, where none of the answers in the table falls,
// so they cannot be mistaken for a result.
const intptr_t kNoResult = INTPTR_MIN;           // a callback without a result
const intptr_t kNotApplicable = INTPTR_MIN + 1;  // NPP_New comes once per instance

// The last three fields are the answers expected for a null NPP, an NPP whose pdata is null, and
// one that holds an object. All results are widened to intptr_t, so that error codes, byte counts
// and callbacks without a result fit in one table.
struct CallbackCase {
    const char* name;
    const char* trace;
    intptr_t (*call)(NPP);
    intptr_t nullInstance;
    intptr_t withoutObject;
    intptr_t withObject;
};

NPWindow gNoWindow = {};  // an NPWindow without a handle, so nothing attaches
NPStream gStream = {};

// With a null instance, every callback that has a result answers 2, except HandleEvent, which
// answers 0. SetWindow and GetValue are the two that fail with 1 when the instance has no object.
const CallbackCase kCases[] = {
    {"New", "NPP_New...\n",
     [](NPP npp) -> intptr_t {
         return NPP_New(const_cast<char*>(kTessavokMimeType), npp, NP_EMBED, 0, nullptr, nullptr,
                        nullptr);
     },
     2, 0, kNotApplicable},
    {"Destroy", "NPP_Destroy...\n", [](NPP npp) -> intptr_t { return NPP_Destroy(npp, nullptr); },
     2, 0, 0},
    {"SetWindow", "NPP_SetWindow...\n",
     [](NPP npp) -> intptr_t { return NPP_SetWindow(npp, &gNoWindow); }, 2, 1, 0},
    {"NewStream", "NPP_NewStream...\n",
     [](NPP npp) -> intptr_t {
         uint16_t streamType = NP_NORMAL;
         return NPP_NewStream(npp, const_cast<char*>("text/plain"), &gStream, 0, &streamType);
     },
     2, 0, 0},
    {"DestroyStream", "NPP_DestroyStream...\n",
     [](NPP npp) -> intptr_t { return NPP_DestroyStream(npp, &gStream, NPRES_DONE); }, 2, 0, 0},
    {"StreamAsFile", "NPP_StreamFile...\n",
     [](NPP npp) -> intptr_t {
         NPP_StreamAsFile(npp, &gStream, "c:\\data.bin");
         return kNoResult;
     },
     kNoResult, kNoResult, kNoResult},
    {"WriteReady", "NPP_WriteReady...\n",
     [](NPP npp) -> intptr_t { return NPP_WriteReady(npp, &gStream); }, 2, 0x0FFFFFFF, 0x0FFFFFFF},
    {"Write", "NPP_Write...\n",
     [](NPP npp) -> intptr_t {
         char data[1000] = {};
         return NPP_Write(npp, &gStream, 0, sizeof data, data);
     },
     2, 1000, 1000},
    {"Print", "NPP_Print...\n",
     [](NPP npp) -> intptr_t {
         NPPrint print = {};
         NPP_Print(npp, &print);
         return kNoResult;
     },
     kNoResult, kNoResult, kNoResult},
    {"HandleEvent", "NPP_HandleEvent...\n",
     [](NPP npp) -> intptr_t {
         NPEvent event = {WM_PAINT, 0, 0};
         return NPP_HandleEvent(npp, &event);
     },
     0, 0, 0},
    {"URLNotify", "NPP_URLNotify...\n",
     [](NPP npp) -> intptr_t {
         NPP_URLNotify(npp, "http://example.invalid/", NPRES_DONE, nullptr);
         return kNoResult;
     },
     kNoResult, kNoResult, kNoResult},
    {"GetValue", "NPP_GetValue(1)...\n",
     [](NPP npp) -> intptr_t {
         // The number in the trace is the variable asked for: NPPVpluginNameString is 1.
         const char* pName = nullptr;
         return NPP_GetValue(npp, NPPVpluginNameString, &pName);
     },
     2, 1, 0},
    {"SetValue", "NPP_SetValue...\n",
     [](NPP npp) -> intptr_t {
         NPBool value = 1;
         return NPP_SetValue(npp, NPNVprivateModeBool, &value);
     },
     2, 0, 0},
};

class CallbackTest : public InstanceTestBase, public ::testing::WithParamInterface<CallbackCase> {
protected:
    // Runs the case's callback on npp; the whole output must be the trace line.
    void ExpectCall(NPP npp, intptr_t expected) {
        // Capturing starts before the call, and the whole text is compared, so a second line would
        // fail the test just like a missing one.
        StdoutCapture capture;
        intptr_t result = GetParam().call(npp);
        EXPECT_EQ(GetParam().trace, capture.Text());
        EXPECT_EQ(expected, result);
    }

    // Tells the test that the callback has already freed the object, so no clean-up call should
    // follow.
    bool Destroys() const { return strcmp(GetParam().name, "Destroy") == 0; }
};

TEST_P(CallbackTest, TracesFirstThenAnswersForEveryInstanceState) {
    {
        SCOPED_TRACE("null instance: nothing allocated, the browser not called");
        // Only the difference is compared, so allocations made earlier in the process do not
        // matter.
        size_t allocations = NothrowNewCount();
        ExpectCall(nullptr, GetParam().nullInstance);
        EXPECT_TRUE(browser.Calls().empty());
        EXPECT_EQ(allocations, NothrowNewCount());
    }
    {
        SCOPED_TRACE("instance without object");
        NPP npp = browser.NewInstance();
        ExpectCall(npp, GetParam().withoutObject);
        // NPP_New is the callback that fills pdata here, and its object has to be destroyed again.
        // For the others pdata stays null, and with no object to act on they must not have called
        // the browser.
        if (npp->pdata) {
            NPP_Destroy(npp, nullptr);
        } else {
            EXPECT_TRUE(browser.Calls().empty());
        }
    }
    // Leaves out the New row, since NewPluginInstance has already made the object.
    if (GetParam().withObject != kNotApplicable) {
        SCOPED_TRACE("instance with object");
        NPP npp = NewPluginInstance();
        ExpectCall(npp, GetParam().withObject);
        if (!Destroys()) {
            NPP_Destroy(npp, nullptr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllCallbacks, CallbackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& info) {
                             return std::string(info.param.name);
                         });

using CallbackDetailTest = InstanceTestBase;

TEST_F(CallbackDetailTest, NewStoresTheInstanceObjectInPdata) {
    NPP npp = browser.NewInstance();
    // A null MIME type does not stop the creation.
    ASSERT_EQ(NPERR_NO_ERROR, NPP_New(nullptr, npp, NP_EMBED, 0, nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, npp->pdata);
    // Creating the object attaches it to no window.
    EXPECT_FALSE(PluginOf(npp)->IsAttached());
    NPP_Destroy(npp, nullptr);
}

// A browser that destroys the same NPP twice: the second call finds no instance to free.
TEST_F(CallbackDetailTest, DestroyClearsPdataSoThatASecondDestroyFreesNothing) {
    NPP npp = NewPluginInstance();
    ASSERT_NE(nullptr, npp->pdata);
    // Fetching the scriptable object brings a browser object into play, so a second release of it
    // would show as another call or a stray reference.
    NPObject* pScriptable = nullptr;
    ASSERT_EQ(NPERR_NO_ERROR, NPP_GetValue(npp, NPPVpluginScriptableNPObject, &pScriptable));
    // The test gives back its own reference first, leaving NPP_Destroy to deal with the plug-in's
    // alone.
    browser.ReleaseObject(pScriptable);
    EXPECT_EQ(NPERR_NO_ERROR, NPP_Destroy(npp, nullptr));
    EXPECT_EQ(nullptr, npp->pdata);
    const size_t callsBefore = browser.Calls().size();
    // With pdata null this is the same case as an instance without an object, which also answers
    // no error.
    EXPECT_EQ(NPERR_NO_ERROR, NPP_Destroy(npp, nullptr));
    EXPECT_EQ(callsBefore, browser.Calls().size()) << "the second destroy released something";
    EXPECT_EQ(0u, browser.StrayReferenceCount());
}

TEST_F(CallbackDetailTest, NewWithoutMemoryAnswersOutOfMemoryAndLeavesPdata) {
    NPP npp = browser.NewInstance();
    // Its address is a recognisable value for pdata: storing either null or a new object would be
    // noticed. As it is no plug-in object, the test must not end with NPP_Destroy.
    int marker = 0;
    npp->pdata = &marker;
    // Armed right before the call, because it is the very next nothrow allocation that fails.
    FailNextNothrowNew();
    EXPECT_EQ(NPERR_OUT_OF_MEMORY_ERROR,
              NPP_New(nullptr, npp, NP_EMBED, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(&marker, npp->pdata);
    // No object, so no constructor asked the browser for anything.
    EXPECT_TRUE(browser.Calls().empty());
}

TEST_F(CallbackDetailTest, NewStreamLeavesTheStreamTypeAlone) {
    NPP npp = NewPluginInstance();
    // Not NP_NORMAL, so that a callback writing the usual type would be caught.
    uint16_t streamType = NP_SEEK;
    EXPECT_EQ(0, NPP_NewStream(npp, const_cast<char*>("text/plain"), &gStream, 1, &streamType));
    EXPECT_EQ(NP_SEEK, streamType);
    NPP_Destroy(npp, nullptr);
}

TEST_F(CallbackDetailTest, WriteTakesEveryOfferedByte) {
    NPP npp = NewPluginInstance();
    // Static, to keep 64 KiB off the stack.
    static char data[65536];
    // Zero bytes are answered with 0. 65536 needs 17 bits, so a length cut to 16 bits somewhere on
    // the way would come back as 0.
    for (int32_t length : {0, 1, 1000, 65536}) {
        EXPECT_EQ(length, NPP_Write(npp, &gStream, 0, length, data));
    }
    NPP_Destroy(npp, nullptr);
}

TEST_F(CallbackDetailTest, SetWindowWithoutNpWindowIsAnError) {
    NPP npp = NewPluginInstance();
    // Here the missing structure is the error; gNoWindow, a structure without a handle, is
    // accepted with 0 in the table above.
    EXPECT_EQ(NPERR_GENERIC_ERROR, NPP_SetWindow(npp, nullptr));
    EXPECT_FALSE(PluginOf(npp)->IsAttached());
    NPP_Destroy(npp, nullptr);
}

}  // namespace
