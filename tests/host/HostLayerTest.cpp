// The host call layer against the recording browser: each NPN_* function reaches its own
// table member with its arguments unchanged and hands the browser's result back unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/HostFuncs.h"
#include "testhost/browser/RecordingBrowser.h"
#include "tests/host/HostTableCopy.h"
#include "tests/host/ProbeClass.h"

namespace {

// Runs a list of NPN calls and compares what the browser recorded with the expected member name,
// arguments and result, all widened to uintptr_t so that pointers and integers fit one list. The
// fixture fills gHostFuncs through CopyIntoHostFuncs, without NP_Initialize. In the large test the
// cases share one object, its identifiers and the output slots, so their order matters, and some
// outputs are checked only after the loop. The last two tests cover error results of NPN_GetValue
// and the version, which is read from the copy.
uintptr_t P(const void* pValue) {
    return reinterpret_cast<uintptr_t>(pValue);
}

// Signed values are recorded sign-extended, unsigned ones as they are.
uintptr_t I(intptr_t value) {
    // With 32-bit pointers -3 becomes 0xFFFFFFFD and the 16-bit value -12345 becomes 0xFFFFCFC7. A
    // layer that dropped the sign would deliver 0x0000CFC7 and fail the comparison.
    return static_cast<uintptr_t>(value);
}

// Makes a recognisable pointer that refers to nothing. It may be passed on and compared but never
// dereferenced, so it suits only calls in which the browser does not look behind the pointer.
template <class T>
T* Fake(uintptr_t value) {
    return reinterpret_cast<T*>(value);
}

struct ForwardCase {
    const char* member;
    // False for functions returning void. Their lambdas return 0 as a filler, which the loop then
    // leaves uncompared.
    bool hasResult;
    std::function<uintptr_t()> call;  // calls the NPN function, returns its result as recorded
    std::vector<uintptr_t> args;      // what the browser must have received
};

class HostLayerTest : public ::testing::Test {
protected:
    // The layer reads gHostFuncs on its calls, so the copy must be in place before a test body
    // runs.
    void SetUp() override { CopyIntoHostFuncs(*browser.Table()); }

    RecordingBrowser browser;
};

TEST_F(HostLayerTest, EachFunctionReachesItsMemberWithItsArgumentsAndResult) {
    // Results of the members that only record, each distinct so a mix-up shows.
    browser.SetResult("geturl", 0x11);
    browser.SetResult("posturl", 0x12);
    browser.SetResult("requestread", 0x13);
    browser.SetResult("newstream", 0x14);
    // A negative count, so that a loss of the sign on the way back would show.
    browser.SetResult("write", -77);
    browser.SetResult("destroystream", 0x16);
    browser.SetResult("memflush", 0x12345);
    browser.SetResult("geturlnotify", 0x17);
    browser.SetResult("posturlnotify", 0x18);
    browser.SetResult("setvalue", 0x19);
    browser.SetResult("evaluate", 1);

    // Not a real instance. The cases that pass it rely on the recording browser not reading
    // through it.
    NPP npp = Fake<NPP_t>(0x1001);
    const char* url = "http://example.invalid/page";
    const char* target = "_blank";
    const char* body = "a=1";
    const char* message = "loading";
    NPStream* pStream = Fake<NPStream>(0x2002);
    NPByteRange* pRanges = Fake<NPByteRange>(0x3003);
    NPStream** ppNewStream = Fake<NPStream*>(0x4004);
    void* pBuffer = Fake<void>(0x5005);
    void* pNotifyData = Fake<void>(0x6006);
    NPRect* pRect = Fake<NPRect>(0x7007);
    NPRegion region = reinterpret_cast<NPRegion>(0x8008);
    // An address that NPN_MemAlloc did not return: the memfree case is about the pointer arriving,
    // not about freeing a block.
    void* pForeignBlock = Fake<void>(0x9009);
    char mimeType[] = "text/plain";
    // Only the address is compared. The loop demands a nonzero answer from getvalue, so this query
    // has to end in an error, and the slot is never read.
    int valueSlot = 0;
    void* pSetValue = Fake<void>(0xB00B);
    const NPBool fileFlag = 0xA5;  // not a bool: all eight bits must arrive
    const NPBool notifyFileFlag = 0x5A;
    const NPBool reloadFlag = 0xFE;
    const NPReason reason = -12345;  // a full signed 16-bit value
    // Above 2147483647, so a length treated as signed would turn negative. It goes into the
    // expected list as unsigned, without I().
    const uint32_t bigLength = 0xFFFFFFF0u;

    // Has to outlive the objects made from it, since an NPObject keeps a pointer to its class.
    NPClass probeClass = MakeProbeClass();
    // A real object, unlike the made-up pointers above, because retaining, releasing and invoking
    // work on its contents.
    NPObject* pObject = browser.CreateObject(npp, &probeClass);
    NPIdentifier method = browser.Identifier("someMethod");
    NPIdentifier property = browser.Identifier("someProperty");
    // Negative, so the way back through NPN_IntFromIdentifier is tested with a signed and nonzero
    // value.
    NPIdentifier number = browser.IntIdentifier(-5);
    const NPUTF8* names[] = {"first", "second"};
    NPIdentifier ids[2] = {};
    NPVariant args[2];
    INT32_TO_NPVARIANT(1, args[0]);
    INT32_TO_NPVARIANT(2, args[1]);
    NPVariant result;
    NPVariant released;
    // A void variant owns nothing, so releasing it frees no memory.
    VOID_TO_NPVARIANT(released);
    // The length counts the three characters and not the terminating zero.
    NPString script = {"1+1", 3};
    NPObject* pCreated = nullptr;
    // Filled by the utf8fromidentifier case and read after the loop, as pCreated is by the
    // createobject case.
    NPUTF8* pName = nullptr;

    // The argument lists are evaluated here, while the lambdas capture by reference and run later.
    // An expected list can therefore hold an address such as &result, but not a value that one of
    // the calls produces.
    const std::vector<ForwardCase> cases = {
        {"geturl",
         true,
         [&] { return I(NPN_GetURL(npp, url, target)); },
         {P(npp), P(url), P(target)}},
        {"posturl",
         true,
         [&] { return I(NPN_PostURL(npp, url, target, bigLength, body, fileFlag)); },
         {P(npp), P(url), P(target), bigLength, P(body), 0xA5}},
        {"requestread",
         true,
         [&] { return I(NPN_RequestRead(pStream, pRanges)); },
         {P(pStream), P(pRanges)}},
        {"newstream",
         true,
         [&] { return I(NPN_NewStream(npp, mimeType, target, ppNewStream)); },
         {P(npp), P(mimeType), P(target), P(ppNewStream)}},
        {"write",
         true,
         [&] { return I(NPN_Write(npp, pStream, -3, pBuffer)); },
         {P(npp), P(pStream), I(-3), P(pBuffer)}},
        {"destroystream",
         true,
         [&] { return I(NPN_DestroyStream(npp, pStream, reason)); },
         {P(npp), P(pStream), I(-12345)}},
        {"status",
         false,
         [&] {
             NPN_Status(npp, message);
             return uintptr_t(0);
         },
         {P(npp), P(message)}},
        {"uagent", true, [&] { return P(NPN_UserAgent(npp)); }, {P(npp)}},
        {"memalloc", true, [&] { return P(NPN_MemAlloc(26)); }, {26}},
        {"memfree",
         false,
         [&] {
             NPN_MemFree(pForeignBlock);
             return uintptr_t(0);
         },
         {P(pForeignBlock)}},
        {"memflush", true, [&] { return uintptr_t(NPN_MemFlush(1000)); }, {1000}},
        {"reloadplugins",
         false,
         [&] {
             NPN_ReloadPlugins(reloadFlag);
             return uintptr_t(0);
         },
         {0xFE}},
        {"geturlnotify",
         true,
         [&] { return I(NPN_GetURLNotify(npp, url, target, pNotifyData)); },
         {P(npp), P(url), P(target), P(pNotifyData)}},
        {"posturlnotify",
         true,
         [&] {
             // The length 7 does not match the three characters of body. It is only a distinct
             // number to recognise, as the data is not read.
             return I(NPN_PostURLNotify(npp, url, target, 7, body, notifyFileFlag, pNotifyData));
         },
         {P(npp), P(url), P(target), 7, P(body), 0x5A, P(pNotifyData)}},
        {"getvalue",
         true,
         [&] { return I(NPN_GetValue(npp, NPNVjavascriptEnabledBool, &valueSlot)); },
         {P(npp), I(NPNVjavascriptEnabledBool), P(&valueSlot)}},
        {"setvalue",
         true,
         [&] { return I(NPN_SetValue(npp, NPPVpluginWindowBool, pSetValue)); },
         {P(npp), I(NPPVpluginWindowBool), P(pSetValue)}},
        {"invalidaterect",
         false,
         [&] {
             NPN_InvalidateRect(npp, pRect);
             return uintptr_t(0);
         },
         {P(npp), P(pRect)}},
        {"invalidateregion",
         false,
         [&] {
             NPN_InvalidateRegion(npp, region);
             return uintptr_t(0);
         },
         {P(npp), P(region)}},
        {"forceredraw",
         false,
         [&] {
             NPN_ForceRedraw(npp);
             return uintptr_t(0);
         },
         {P(npp)}},
        {"getstringidentifier",
         true,
         [&] { return P(NPN_GetStringIdentifier(names[0])); },
         {P(names[0])}},
        {"getstringidentifiers",
         false,
         [&] {
             // The function returns nothing, so its effect is checked through ids after the loop.
             NPN_GetStringIdentifiers(names, 2, ids);
             return uintptr_t(0);
         },
         {P(names), 2, P(ids)}},
        {"getintidentifier", true, [&] { return P(NPN_GetIntIdentifier(-5)); }, {I(-5)}},
        {"identifierisstring",
         true,
         [&] { return uintptr_t(NPN_IdentifierIsString(method)); },
         {P(method)}},
        {"utf8fromidentifier",
         true,
         [&] {
             pName = NPN_UTF8FromIdentifier(method);
             return P(pName);
         },
         {P(method)}},
        {"intfromidentifier", true, [&] { return I(NPN_IntFromIdentifier(number)); }, {P(number)}},
        {"createobject",
         true,
         [&] {
             // The new object carries a reference that belongs to the test and is given back at
             // the very end.
             pCreated = NPN_CreateObject(npp, &probeClass);
             return P(pCreated);
         },
         {P(npp), P(&probeClass)}},
        {"retainobject", true, [&] { return P(NPN_RetainObject(pObject)); }, {P(pObject)}},
        {"releaseobject",
         false,
         [&] {
             // Drops the reference taken by the retainobject case just before, so the count goes
             // from 2 back to 1. Without that case first, the object would be destroyed here and
             // the invoke and property cases below would use freed memory.
             NPN_ReleaseObject(pObject);
             return uintptr_t(0);
         },
         {P(pObject)}},
        {"invoke",
         true,
         [&] { return uintptr_t(NPN_Invoke(npp, pObject, method, args, 2, &result)); },
         {P(npp), P(pObject), P(method), P(args), 2, P(&result)}},
        {"invokeDefault",
         true,
         [&] { return uintptr_t(NPN_InvokeDefault(npp, pObject, args, 1, &result)); },
         {P(npp), P(pObject), P(args), 1, P(&result)}},
        {"evaluate",
         true,
         [&] { return uintptr_t(NPN_Evaluate(npp, pObject, &script, &result)); },
         {P(npp), P(pObject), P(&script), P(&result)}},
        {"getproperty",
         true,
         [&] { return uintptr_t(NPN_GetProperty(npp, pObject, property, &result)); },
         {P(npp), P(pObject), P(property), P(&result)}},
        {"setproperty",
         true,
         [&] { return uintptr_t(NPN_SetProperty(npp, pObject, property, &args[0])); },
         {P(npp), P(pObject), P(property), P(&args[0])}},
        {"removeproperty",
         true,
         [&] { return uintptr_t(NPN_RemoveProperty(npp, pObject, property)); },
         {P(npp), P(pObject), P(property)}},
        {"hasproperty",
         true,
         [&] { return uintptr_t(NPN_HasProperty(npp, pObject, property)); },
         {P(npp), P(pObject), P(property)}},
        {"hasmethod",
         true,
         [&] { return uintptr_t(NPN_HasMethod(npp, pObject, method)); },
         {P(npp), P(pObject), P(method)}},
        {"releasevariantvalue",
         false,
         [&] {
             NPN_ReleaseVariantValue(&released);
             return uintptr_t(0);
         },
         {P(&released)}},
        {"setexception",
         false,
         [&] {
             NPN_SetException(pObject, message);
             return uintptr_t(0);
         },
         {P(pObject), P(message)}},
    };

    // Taken before the first call, so the comparison after the loop covers all the cases together.
    NPNetscapeFuncs before = gHostFuncs;
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.member);
        // Empties the list for each case, so a size of 1 means exactly one call to the browser and
        // entry 0 belongs to this case.
        browser.ClearCalls();
        uintptr_t returned = c.call();
        // Ends the test when the list is empty, since the next line would then read past its end.
        ASSERT_EQ(browser.Calls().size(), 1u);
        const BrowserCall& call = browser.Calls()[0];
        EXPECT_EQ(call.name, c.member);
        EXPECT_EQ(call.args, c.args);
        if (c.hasResult) {
            // Every case is chosen so that the browser's answer is not zero.
            EXPECT_NE(call.result, 0u);
            // The layer's result is compared with the one the browser noted, so values the browser
            // makes up itself, such as a new block's address, need not be known beforehand.
            EXPECT_EQ(returned, call.result);
        }
    }
    EXPECT_EQ(std::memcmp(&before, &gHostFuncs, sizeof before), 0)
        << "the layer must only read the copied table";

    // Asking again for the same name yields the same identifier, which proves that both slots were
    // filled and in the right order.
    EXPECT_EQ(ids[0], browser.Identifier("first"));
    EXPECT_EQ(ids[1], browser.Identifier("second"));
    EXPECT_STREQ(pName, "someMethod");
    // Depends on the order of the list: hasmethod is the last case that reaches the probe class. A
    // later case that calls into it would change both values.
    EXPECT_EQ(gProbe.lastMember, std::string("hasMethod"));
    EXPECT_EQ(gProbe.lastName, method);
    browser.ReleaseObject(pCreated);
}

TEST_F(HostLayerTest, GetValueHandsBackTheBrowsersErrorUnchanged) {
    // The -1 is none of the named errors and shows that a negative code also survives the way
    // back.
    const NPError errors[] = {NPERR_GENERIC_ERROR, NPERR_INVALID_INSTANCE_ERROR,
                              NPERR_OUT_OF_MEMORY_ERROR, NPERR_INVALID_PARAM, -1};
    NPP npp = browser.NewInstance();
    for (NPError error : errors) {
        SCOPED_TRACE(error);
        browser.SetGetValueResult(error);
        NPObject* pWindow = nullptr;
        EXPECT_EQ(NPN_GetValue(npp, NPNVWindowNPObject, &pWindow), error);
        // A failed query must leave the caller's pointer as it was, here null.
        EXPECT_EQ(pWindow, nullptr);
    }
    // The forced result stays set until it is replaced. With success restored, the same query now
    // delivers the window, so the nulls above came from the errors.
    browser.SetGetValueResult(NPERR_NO_ERROR);
    NPObject* pWindow = nullptr;
    EXPECT_EQ(NPN_GetValue(npp, NPNVWindowNPObject, &pWindow), NPERR_NO_ERROR);
    EXPECT_EQ(pWindow, browser.WindowObject(npp));
    // The successful query gave the caller a reference, which ends here.
    NPN_ReleaseObject(pWindow);
}

TEST_F(HostLayerTest, VersionAnswersFromTheCopiedTableWithoutCallingTheBrowser) {
    struct {
        int major;
        // The 3.255 entry is stored as 3 * 256 + 255 = 1023 and has to come apart again into 3 and
        // 255, with all eight low bits kept as the minor number.
        int minor;
    } const versions[] = {{1, 19}, {0, 27}, {0, 7}, {3, 255}};
    for (const auto& version : versions) {
        SCOPED_TRACE(testing::Message() << version.major << "." << version.minor);
        browser.SetVersion(version.major, version.minor);
        // Must run between the two SetVersion calls: it freezes the version under test before the
        // browser switches to 9.9.
        CopyIntoHostFuncs(*browser.Table());
        // What the browser says now must not matter: only the copy counts.
        browser.SetVersion(9, 9);
        browser.ClearCalls();

        // No version here is negative, so an output that is left unwritten stands out.
        int pluginMajor = -1, pluginMinor = -1, browserMajor = -1, browserMinor = -1;
        NPN_Version(&pluginMajor, &pluginMinor, &browserMajor, &browserMinor);
        EXPECT_EQ(pluginMajor, 0);
        EXPECT_EQ(pluginMinor, 27);
        EXPECT_EQ(browserMajor, version.major);
        EXPECT_EQ(browserMinor, version.minor);
        EXPECT_TRUE(browser.Calls().empty());
    }
}

}  // namespace
