// The parts of the recording browser's contract that the plug-in's own tests rely on:
// object life through the class record, stable identifiers, the browser's memory, the
// window object and the table itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "npapi_layout_checks.h"
#include "testhost/browser/RecordingBrowser.h"
#include "tests/host/ProbeClass.h"

namespace {

TEST(RecordingBrowserTest, TableIsCompleteAndCarriesTheConfiguredSizeAndVersion) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    EXPECT_EQ(RecordingBrowser::Current(), &browser);
    EXPECT_EQ(pTable->size, sizeof(NPNetscapeFuncs));
    // The major version sits in the high byte, so plain 27 means 0.27.
    EXPECT_EQ(pTable->version, 27);
    // Every function member, from geturl to the last, is filled.
    const size_t first = offsetof(NPNetscapeFuncs, geturl);
    const size_t end = NPAPI_TABLE_END(NPNetscapeFuncs, urlredirectresponse);
    // If the structure gains a member after urlredirectresponse, the test stops here instead of
    // leaving that member unchecked by the loop.
    ASSERT_EQ(end, sizeof(NPNetscapeFuncs));
    // Everything from geturl on is treated as a packed run of pointers, one per step. Copying the
    // bytes reads each slot without having to name its function type.
    for (size_t offset = first; offset < end; offset += sizeof(void*)) {
        void* pMember = nullptr;
        std::memcpy(&pMember, reinterpret_cast<const char*>(pTable) + offset, sizeof pMember);
        EXPECT_NE(pMember, nullptr) << "member at offset " << offset;
    }

    // Both setters act on the table already handed out, as pTable was fetched before them. Major 1
    // and minor 7 combine to 0x0107.
    browser.SetVersion(1, 7);
    browser.SetTableSize(100);
    EXPECT_EQ(pTable->version, 0x0107);
    EXPECT_EQ(pTable->size, 100);
}

// Follows one object through create, retain and two releases: the count goes 1, 2, 1, 0, and
// deallocate runs at the last step only.
TEST(RecordingBrowserTest, ObjectsLiveByReferenceAndAreDeallocatedOnceAtZero) {
    RecordingBrowser browser;
    NPClass probeClass = MakeProbeClass();
    NPP npp = browser.NewInstance();
    NPNetscapeFuncs* pTable = browser.Table();

    NPObject* pObject = pTable->createobject(npp, &probeClass);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(gProbe.allocateNpp, npp);
    EXPECT_EQ(gProbe.allocateClass, &probeClass);
    // ProbeAllocate returns a zeroed object, so the class and the first reference seen here were
    // set by createobject.
    EXPECT_EQ(pObject->_class, &probeClass);
    EXPECT_EQ(pObject->referenceCount, 1u);
    EXPECT_TRUE(browser.IsLive(pObject));

    EXPECT_EQ(pTable->retainobject(pObject), pObject);
    EXPECT_EQ(browser.ReferenceCount(pObject), 2u);
    pTable->releaseobject(pObject);
    EXPECT_EQ(gProbe.deallocations, 0);
    EXPECT_EQ(browser.ReferenceCount(pObject), 1u);

    pTable->releaseobject(pObject);
    EXPECT_EQ(gProbe.deallocations, 1);
    // The probe has deleted the object by now. From here on pObject serves only as an address to
    // look up, and the test reads nothing through it.
    EXPECT_FALSE(browser.IsLive(pObject));
    EXPECT_EQ(browser.DeallocationCount(), 1u);

    // A release too many is the caller's fault: counted, never a second deallocate.
    pTable->releaseobject(pObject);
    EXPECT_EQ(gProbe.deallocations, 1);
    EXPECT_EQ(browser.StrayReferenceCount(), 1u);
    EXPECT_EQ(browser.LiveObjectCount(), 0u);
}

// Keeps two failures apart: allocate runs and returns null, or the browser gives up before it
// reaches the class.
TEST(RecordingBrowserTest, CreationFailsWhenAllocateFailsOrTheBrowserIsOutOfMemory) {
    RecordingBrowser browser;
    NPClass probeClass = MakeProbeClass();
    NPP npp = browser.NewInstance();
    NPNetscapeFuncs* pTable = browser.Table();

    gProbe.allocateFails = true;
    EXPECT_EQ(pTable->createobject(npp, &probeClass), nullptr);
    EXPECT_EQ(gProbe.allocateClass, &probeClass);
    gProbe.allocateFails = false;

    // Cleared because the failed call above has set it; a value found after the next call can then
    // only come from allocate running again.
    gProbe.allocateClass = nullptr;
    browser.FailNextCreateObjects(1);
    EXPECT_EQ(pTable->createobject(npp, &probeClass), nullptr);
    EXPECT_EQ(gProbe.allocateClass, nullptr) << "allocate must not run when memory is out";
    // FailNextCreateObjects(1) was used up by the call before, so this one succeeds without any
    // reset.
    NPObject* pObject = pTable->createobject(npp, &probeClass);
    EXPECT_NE(pObject, nullptr);
    EXPECT_EQ(browser.LiveObjectCount(), 1u);
    pTable->releaseobject(pObject);

    // A class without allocate gets a plain object, freed by the browser.
    NPClass plainClass = {NP_CLASS_STRUCT_VERSION,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
    NPObject* pPlain = pTable->createobject(npp, &plainClass);
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(pPlain->_class, &plainClass);
    // The class has no deallocate either, so the live count must return to zero without a call
    // into the record.
    pTable->releaseobject(pPlain);
    EXPECT_EQ(browser.LiveObjectCount(), 0u);
}

TEST(RecordingBrowserTest, IdentifiersAreStableAndDistinct) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    NPIdentifier testDlg = pTable->getstringidentifier("TestDlg");
    EXPECT_EQ(pTable->getstringidentifier("TestDlg"), testDlg);
    // The test's helper gives the same value as the table, so a test can compare it directly with
    // what the plug-in received.
    EXPECT_EQ(browser.Identifier("TestDlg"), testDlg);
    // Names are compared with their case.
    EXPECT_NE(pTable->getstringidentifier("testdlg"), testDlg);
    EXPECT_NE(pTable->getintidentifier(0), testDlg);
    EXPECT_EQ(pTable->getintidentifier(7), pTable->getintidentifier(7));
    EXPECT_NE(pTable->getintidentifier(7), pTable->getintidentifier(8));

    EXPECT_TRUE(pTable->identifierisstring(testDlg));
    EXPECT_FALSE(pTable->identifierisstring(pTable->getintidentifier(7)));
    // A negative number shows that the sign survives the way into an identifier and back.
    EXPECT_EQ(pTable->intfromidentifier(pTable->getintidentifier(-42)), -42);

    NPUTF8* pName = pTable->utf8fromidentifier(testDlg);
    ASSERT_NE(pName, nullptr);
    EXPECT_STREQ(pName, "TestDlg");
    EXPECT_TRUE(browser.IsOutstandingBlock(pName)) << "the copy is the caller's to memfree";
    pTable->memfree(pName);
    EXPECT_EQ(browser.OutstandingBlocks(), 0u);
    // An integer identifier has no text, so the answer is null and there is no block to free.
    EXPECT_EQ(pTable->utf8fromidentifier(pTable->getintidentifier(7)), nullptr);

    // The tests' own look-ups do not appear among the plug-in's calls.
    size_t recorded = browser.Count("getstringidentifier");
    // The table was asked for "TestDlg" twice and "testdlg" once. The look-up through
    // browser.Identifier is the one left out.
    EXPECT_EQ(recorded, 3u);
    browser.Identifier("NotRecorded");
    EXPECT_EQ(browser.Count("getstringidentifier"), recorded);
}

TEST(RecordingBrowserTest, MemoryAndVariantsFollowTheBrowsersAllocator) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();

    // The text copied below has 24 characters and a terminator, 25 bytes, so it fits into the 26
    // asked for.
    char* pText = static_cast<char*>(pTable->memalloc(26));
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(browser.LastAllocSize(), 26u);
    EXPECT_EQ(browser.OutstandingBlocks(), 1u);
    std::strcpy(pText, "a string for the browser");
    NPVariant variant;
    STRINGZ_TO_NPVARIANT(pText, variant);
    // Releasing a string variant frees its characters in the browser's allocator and makes the
    // variant void, so no memfree may follow for the same block.
    pTable->releasevariantvalue(&variant);
    EXPECT_EQ(browser.OutstandingBlocks(), 0u);
    EXPECT_EQ(variant.type, NPVariantType_Void);
    EXPECT_EQ(browser.BadFreeCount(), 0u);

    // Characters the browser never handed out: a fault of the caller, counted not freed.
    static const char kLiteral[] = "not from memalloc";
    STRINGZ_TO_NPVARIANT(kLiteral, variant);
    pTable->releasevariantvalue(&variant);
    EXPECT_EQ(browser.BadFreeCount(), 1u);

    NPClass probeClass = MakeProbeClass();
    // This is the test's own way to create an object. It leaves no entry in the record, which is
    // why createobject is missing from the list at the end.
    NPObject* pObject = browser.CreateObject(browser.NewInstance(), &probeClass);
    // The variant takes over the only reference, so releasing the variant deallocates the object
    // and no releaseobject follows.
    OBJECT_TO_NPVARIANT(pObject, variant);
    pTable->releasevariantvalue(&variant);
    EXPECT_EQ(gProbe.deallocations, 1);
    EXPECT_EQ(variant.type, NPVariantType_Void);

    browser.SetMemAllocFails(true);
    EXPECT_EQ(pTable->memalloc(8), nullptr);
    // The size is noted even though the request failed; 26 from the first request would mean that
    // it was not.
    EXPECT_EQ(browser.LastAllocSize(), 8u);
    // The three releases are those of the block, the literal and the object. The failed memalloc
    // comes last: a call is recorded whether it succeeds or not.
    std::vector<std::string> expected = {"memalloc", "releasevariantvalue", "releasevariantvalue",
                                         "releasevariantvalue", "memalloc"};
    EXPECT_EQ(browser.CallNames(), expected);
}

// A plug-in may allocate millions of times in one call: the record keeps the first calls
// whole and counts the rest, and the browser holds only the blocks still live.
TEST(RecordingBrowserTest, CallsPastTheOnesKeptAreCountedNotListed) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    const size_t pairs = RecordingBrowser::kKeptCalls;
    for (size_t i = 0; i < pairs; ++i) pTable->memfree(pTable->memalloc(16));
    void* pLast = pTable->memalloc(32);
    EXPECT_EQ(browser.Calls().size(), RecordingBrowser::kKeptCalls);
    EXPECT_EQ(browser.CallsNotKept(), pairs + 1);
    EXPECT_EQ(browser.Count("memalloc"), pairs + 1);
    EXPECT_EQ(browser.Count("memfree"), pairs);
    EXPECT_EQ(browser.OutstandingBlocks(), 1u);
    EXPECT_TRUE(browser.IsOutstandingBlock(pLast));
    EXPECT_EQ(browser.LastAllocSize(), 32u);
    browser.ClearCalls();
    EXPECT_EQ(browser.Count("memalloc"), 0u);
    EXPECT_EQ(browser.CallsNotKept(), 0u);
}

TEST(RecordingBrowserTest, WindowObjectIsHandedOutWithAReferenceForTheCaller) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    NPP first = browser.NewInstance();
    NPP second = browser.NewInstance();

    NPObject* pWindow = nullptr;
    EXPECT_EQ(pTable->getvalue(first, NPNVWindowNPObject, &pWindow), NPERR_NO_ERROR);
    ASSERT_EQ(pWindow, browser.WindowObject());
    EXPECT_EQ(browser.ReferenceCount(pWindow), 2u) << "the browser's own and the caller's";
    // Gives back the caller's reference; the browser's own keeps the window alive for the rest of
    // the test.
    pTable->releaseobject(pWindow);

    // With the error alone the caller's pointer stays as it was. The second argument, used further
    // down, makes getvalue fail and still store the window, so a caller must go by the returned
    // error and not by the pointer.
    browser.SetGetValueResult(NPERR_GENERIC_ERROR);
    NPObject* pUntouched = nullptr;
    EXPECT_EQ(pTable->getvalue(first, NPNVWindowNPObject, &pUntouched), NPERR_GENERIC_ERROR);
    EXPECT_EQ(pUntouched, nullptr);
    browser.SetGetValueResult(NPERR_GENERIC_ERROR, true);
    EXPECT_EQ(pTable->getvalue(first, NPNVWindowNPObject, &pUntouched), NPERR_GENERIC_ERROR);
    EXPECT_EQ(pUntouched, pWindow);
    // The window stored along with the error is released like one from a successful call.
    pTable->releaseobject(pUntouched);
    // Puts success back, or the calls for the two instances below would still fail.
    browser.SetGetValueResult(NPERR_NO_ERROR);

    // From here each instance has a window of its own, which WindowObject(npp) looks up.
    browser.SetWindowObjectPerInstance(true);
    NPObject* pFirst = nullptr;
    NPObject* pSecond = nullptr;
    pTable->getvalue(first, NPNVWindowNPObject, &pFirst);
    pTable->getvalue(second, NPNVWindowNPObject, &pSecond);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(pFirst, browser.WindowObject(first));
    pTable->releaseobject(pFirst);
    pTable->releaseobject(pSecond);
    // The page of an instance goes with it.
    browser.DeleteInstance(second);
    // The caller's reference was released above, so only the browser's own was left for
    // DeleteInstance to drop.
    EXPECT_FALSE(browser.IsLive(pSecond));

    browser.SetProvidesWindowObject(false);
    NPObject* pNone = nullptr;
    // The configured result is NPERR_NO_ERROR again, so this error comes from the missing window
    // object alone.
    EXPECT_EQ(pTable->getvalue(first, NPNVWindowNPObject, &pNone), NPERR_GENERIC_ERROR);
    EXPECT_EQ(pNone, nullptr);
}

TEST(RecordingBrowserTest, UserAgentIsConfigurable) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    NPP npp = browser.NewInstance();
    EXPECT_STREQ(pTable->uagent(npp), RecordingBrowser::DefaultUserAgent());
    browser.SetUserAgent(std::string(200, 'x'));
    // All 200 characters come back, so a plug-in can be given an agent longer than a buffer it may
    // have set aside.
    EXPECT_EQ(std::strlen(pTable->uagent(npp)), 200u);
    browser.SetUserAgentNull(true);
    EXPECT_EQ(pTable->uagent(npp), nullptr);
    // The default, the long and the null answer make three; a null answer counts as a call too.
    EXPECT_EQ(browser.Count("uagent"), 3u);
}

TEST(RecordingBrowserTest, ScriptOperationsGoThroughTheClassRecord) {
    RecordingBrowser browser;
    NPP npp = browser.NewInstance();
    NPVariant args[1];
    INT32_TO_NPVARIANT(5, args[0]);
    NPVariant result;

    NPClass current = MakeProbeClass(NP_CLASS_STRUCT_VERSION_CTOR);
    NPObject* pObject = browser.CreateObject(npp, &current);
    // Set to an integer on purpose: resultTypeOnEntry can read void below only if the browser
    // cleared the result before calling the member.
    INT32_TO_NPVARIANT(1, result);
    EXPECT_TRUE(browser.Invoke(pObject, "TestDlg", args, 1, &result));
    EXPECT_EQ(gProbe.lastMember, std::string("invoke"));
    EXPECT_EQ(gProbe.lastObject, pObject);
    EXPECT_EQ(gProbe.lastName, browser.Identifier("TestDlg"));
    // Compares addresses: the array reaches the member itself, not as a copy.
    EXPECT_EQ(gProbe.lastArgs, args);
    EXPECT_EQ(gProbe.lastArgCount, 1u);
    EXPECT_EQ(gProbe.resultTypeOnEntry, NPVariantType_Void);
    EXPECT_TRUE(browser.Construct(pObject, args, 1, &result));
    EXPECT_EQ(gProbe.lastMember, std::string("construct"));
    EXPECT_TRUE(browser.Calls().empty()) << "the page's own operations are not recorded";

    // The plug-in calling the table's invoke reaches the same member, and is recorded.
    EXPECT_TRUE(browser.Table()->invoke(npp, pObject, browser.Identifier("m"), args, 1, &result));
    // The name has changed from "TestDlg" to "m", which shows that this call arrived and the log
    // is not left over from before.
    EXPECT_EQ(gProbe.lastName, browser.Identifier("m"));
    ASSERT_EQ(browser.Count("invoke"), 1u);
    EXPECT_EQ(browser.Calls()[0].text, "m");

    // An old class record has no construct (version 2) or enumerate (version 1) member.
    NPClass withoutConstruct = MakeProbeClass(NP_CLASS_STRUCT_VERSION_ENUM);
    NPObject* pOld = browser.CreateObject(npp, &withoutConstruct);
    // The record does hold a construct pointer. The browser has to refuse because of
    // structVersion, as in a real older record the member would lie beyond the end of the
    // structure.
    EXPECT_FALSE(browser.Construct(pOld, args, 1, &result));
    EXPECT_TRUE(browser.Enumerate(pOld, nullptr, nullptr));
    // pOld points at this very record, so lowering the version here changes how the browser treats
    // the existing object at its next call.
    withoutConstruct.structVersion = 1;
    // The successful Enumerate has just written "enumerate", which would hide whether the refused
    // one reached the class.
    gProbe.lastMember = "";
    EXPECT_FALSE(browser.Enumerate(pOld, nullptr, nullptr));
    EXPECT_EQ(gProbe.lastMember, std::string(""));

    // The class records are locals declared after browser and so are destroyed before it.
    // Releasing the objects here lets deallocate be called while the records still exist.
    browser.ReleaseObject(pObject);
    browser.ReleaseObject(pOld);
    EXPECT_EQ(browser.LiveObjectCount(), 0u);
}

}  // namespace
