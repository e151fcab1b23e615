// The recording browser as a strict browser: each call that breaks a rule of the interface is
// refused without being acted on and noted as misuse; calls from another thread than the main
// thread are refused the same way, and NPN_PluginThreadAsyncCall runs on the main thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/browser/RecordingBrowser.h"
#include "tests/host/ProbeClass.h"

namespace {

// Only its address matters: it is passed as an identifier that the browser never issued.
int gForeignIdentifier = 0;

// What one misusing call needs: the browser's table, an instance, a live object of the probe
// class, and an object no browser made (of the probe class too, so that a call into it shows).
struct Fixture {
    // The fixture owns nothing. The test that builds it keeps the browser and both objects alive
    // for the length of the call.
    RecordingBrowser& browser;
    NPNetscapeFuncs* pTable;
    NPP npp;
    NPObject* pLive;
    NPObject* pForeign;
};

// A string variant whose characters are NULL: unreadable with a length, a valid empty string
// without one.
NPVariant StringWithoutCharacters(uint32_t length) {
    NPVariant value;
    value.type = NPVariantType_String;
    value.value.stringValue.UTF8Characters = nullptr;
    value.value.stringValue.UTF8Length = length;
    return value;
}

NPVariant NullString() {
    return StringWithoutCharacters(10);
}

NPVariant UnknownType() {
    NPVariant value;
    // 99 is no member of the enumeration, hence the cast.
    value.type = static_cast<NPVariantType>(99);
    value.value.intValue = 0;
    return value;
}

// One broken rule per row. The calls are lambdas without captures, so they convert to plain
// function pointers and get everything they need through f.
struct MisuseCase {
    const char* name;
    // Makes the call; returns whether its answer is the refusal expected.
    bool (*call)(Fixture& f);
    // "<live>" and "<identifier>" are marks as well; Expected puts the addresses of this run in
    // place of all three.
    const char* text;  // the misuse noted, with "<foreign>" for the foreign object's address
};

// The refusal takes the form of each function's result type: null for a pointer, 0 for the
// integer, false for the script calls and NPERR_INVALID_PARAM for getvalue. Each row breaks one
// rule and keeps the rest of the call sound, so the noted text can only come from that rule.
const MisuseCase kMisuse[] = {
    {"GetStringIdentifierNull",
     [](Fixture& f) { return f.pTable->getstringidentifier(nullptr) == nullptr; },
     "NPN_GetStringIdentifier(NULL): the name is NULL"},
    {"UTF8FromUnknownIdentifier",
     [](Fixture& f) { return f.pTable->utf8fromidentifier(&gForeignIdentifier) == nullptr; },
     "NPN_UTF8FromIdentifier(<identifier>): the identifier is not one the browser made"},
    {"IntFromUnknownIdentifier",
     [](Fixture& f) { return f.pTable->intfromidentifier(&gForeignIdentifier) == 0; },
     "NPN_IntFromIdentifier(<identifier>): the identifier is not one the browser made"},
    {"RetainNull", [](Fixture& f) { return f.pTable->retainobject(nullptr) == nullptr; },
     "NPN_RetainObject(NULL): the object is NULL"},
    {"InvokeForeignObject",
     [](Fixture& f) {
         // Left unset before the call; finding it void afterwards shows that a refused call still
         // writes its result.
         NPVariant result;
         return !f.pTable->invoke(f.npp, f.pForeign, f.browser.Identifier("m"), nullptr, 0,
                                  &result) &&
                NPVARIANT_IS_VOID(result);
     },
     "NPN_Invoke(object <foreign>, \"m\"): the object is not a live object of the browser's"},
    {"HasMethodUnknownIdentifier",
     [](Fixture& f) { return !f.pTable->hasmethod(f.npp, f.pLive, &gForeignIdentifier); },
     "NPN_HasMethod(object <live>, identifier <identifier>): the identifier is not one the "
     "browser made"},
    {"GetValueNullPointer",
     [](Fixture& f) {
         // The note prints the variable by number: NPNVWindowNPObject is 15.
         return f.pTable->getvalue(f.npp, NPNVWindowNPObject, nullptr) == NPERR_INVALID_PARAM;
     },
     "NPN_GetValue(instance, variable 15, value NULL): the value pointer is NULL"},
    {"InvokeWithNullString",
     [](Fixture& f) {
         // Object and name are sound here, so the argument is the only ground for refusal. The
         // note names it by its index, 0.
         NPVariant arg = NullString();
         NPVariant result;
         return !f.pTable->invoke(f.npp, f.pLive, f.browser.Identifier("m"), &arg, 1, &result);
     },
     "NPN_Invoke(object <live>, \"m\", argument 0 string, characters NULL, length 10): a string "
     "variant without "
     "characters has a length; its characters were not read"},
    {"SetPropertyOfUnknownType",
     [](Fixture& f) {
         NPVariant value = UnknownType();
         return !f.pTable->setproperty(f.npp, f.pLive, f.browser.Identifier("p"), &value);
     },
     "NPN_SetProperty(object <live>, \"p\", value of type 99): the variant's type is not one of "
     "the interface's"},
};

// Spells an address the way the browser's notes do: small "0x", capital digits, no leading zeros,
// so 0x1a2b becomes "0x1A2B". A 64-bit address takes at most 19 bytes with its terminator.
std::string Hex(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

// Addresses differ from run to run, so the table can hold only marks. Each mark is replaced once,
// which is enough because no text in kMisuse repeats one; a mark that does not occur is skipped.
std::string Expected(const char* text, const Fixture& f) {
    std::string expected = text;
    // The first element names the pair type so that the compiler can deduce the list; the other
    // two are converted to it.
    for (auto [mark, value] : {std::pair<std::string, std::string>{"<foreign>", Hex(f.pForeign)},
                               {"<live>", Hex(f.pLive)},
                               {"<identifier>", Hex(&gForeignIdentifier)}}) {
        size_t at = expected.find(mark);
        if (at != std::string::npos) expected.replace(at, mark.size(), value);
    }
    return expected;
}

class StrictBrowserTest : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(StrictBrowserTest, RefusesTheCallNotesItAndTouchesNothing) {
    RecordingBrowser browser;
    NPClass probeClass = MakeProbeClass();
    NPP npp = browser.NewInstance();
    NPObject* pLive = browser.CreateObject(npp, &probeClass);
    // Made on the stack, with its class and a reference count of 1. A retain or release that got
    // through would change that count, which is checked below.
    NPObject foreign = {&probeClass, 1};
    Fixture f = {browser, browser.Table(), npp, pLive, &foreign};
    // Cleared right before the call, so any other value afterwards was written during the call
    // under test.
    gProbe.lastMember = "";

    EXPECT_TRUE(GetParam().call(f)) << "the answer is not the refusal";
    // Exactly one note: a single wrong call must not be reported twice. The assertion also guards
    // the index on the next line.
    ASSERT_EQ(browser.Misuses().size(), 1u);
    EXPECT_EQ(browser.Misuses()[0].Text(), Expected(GetParam().text, f));
    EXPECT_STREQ(gProbe.lastMember, "") << "the browser called into an object";
    EXPECT_EQ(foreign.referenceCount, 1u);
    EXPECT_EQ(browser.ReferenceCount(pLive), 1u);
    // A refused call is noted as misuse only and does not count as a stray reference as well.
    EXPECT_EQ(browser.StrayReferenceCount(), 0u);
    browser.ReleaseObject(pLive);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, StrictBrowserTest, ::testing::ValuesIn(kMisuse),
                         [](const ::testing::TestParamInfo<MisuseCase>& info) {
                             return std::string(info.param.name);
                         });

// A sound call is no misuse.
TEST(StrictBrowserDetailTest, SoundCallsNoteNothing) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    NPP npp = browser.NewInstance();
    NPObject* pWindow = nullptr;
    EXPECT_EQ(pTable->getvalue(npp, NPNVWindowNPObject, &pWindow), NPERR_NO_ERROR);
    // This identifier comes from the browser itself, unlike gForeignIdentifier in the table above,
    // and so is accepted.
    NPUTF8* pName = pTable->utf8fromidentifier(pTable->getstringidentifier("x"));
    pTable->memfree(pName);
    NPVariant result;
    // The answer is not checked, since the only question is whether a well-formed call is noted as
    // misuse.
    pTable->invoke(npp, pWindow, pTable->getstringidentifier("m"), nullptr, 0, &result);
    pTable->releaseobject(pWindow);
    EXPECT_TRUE(browser.Misuses().empty());
}

// A result of the plug-in's own object that cannot be read becomes void, unread.
bool NullStringResult(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant* result) {
    *result = NullString();
    // The member claims success, so the false that the test sees must come from the browser's own
    // look at the result.
    return true;
}

TEST(StrictBrowserDetailTest, AnUnreadableResultIsNotedAndBecomesVoid) {
    RecordingBrowser browser;
    NPClass badClass = MakeProbeClass();
    // Only invoke is replaced; allocate and deallocate remain the probe's, so the object is
    // created and freed as usual.
    badClass.invoke = NullStringResult;
    // No instance is needed, because ProbeAllocate merely stores the value it is given.
    NPObject* pObject = browser.CreateObject(nullptr, &badClass);
    NPVariant result;
    EXPECT_FALSE(browser.Invoke(pObject, "TestDlg", nullptr, 0, &result));
    EXPECT_TRUE(NPVARIANT_IS_VOID(result));
    ASSERT_EQ(browser.Misuses().size(), 1u);
    EXPECT_EQ(browser.Misuses()[0].Text(),
              "NPClass invoke(member \"TestDlg\", result string, characters NULL, length 10): a "
              "string variant without characters has a length; its characters were not read");
    browser.ReleaseObject(pObject);
}

// An empty string need not point anywhere: as an argument it reaches the object, as a result
// it is kept, and neither is misuse.
bool EmptyStringResult(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant* result) {
    *result = StringWithoutCharacters(0);
    return true;
}

TEST(StrictBrowserDetailTest, AnEmptyStringWithoutCharactersIsSound) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    NPClass probeClass = MakeProbeClass();
    NPP npp = browser.NewInstance();
    NPObject* pLive = browser.CreateObject(npp, &probeClass);
    NPVariant empty = StringWithoutCharacters(0);
    NPVariant result;
    gProbe.lastMember = "";
    EXPECT_TRUE(pTable->invoke(npp, pLive, browser.Identifier("m"), &empty, 1, &result));
    EXPECT_STREQ(gProbe.lastMember, "invoke") << "the argument was refused";
    gProbe.lastMember = "";
    EXPECT_TRUE(pTable->setproperty(npp, pLive, browser.Identifier("p"), &empty));
    EXPECT_STREQ(gProbe.lastMember, "setProperty") << "the value was refused";

    NPClass emptyClass = MakeProbeClass();
    emptyClass.invoke = EmptyStringResult;
    NPObject* pEmpty = browser.CreateObject(nullptr, &emptyClass);
    EXPECT_TRUE(browser.Invoke(pEmpty, "TestDlg", nullptr, 0, &result));
    ASSERT_TRUE(NPVARIANT_IS_STRING(result)) << "the result was dropped";
    EXPECT_EQ(result.value.stringValue.UTF8Length, 0u);
    EXPECT_TRUE(browser.Misuses().empty()) << browser.Misuses().front().Text();
    browser.ReleaseObject(pEmpty);
    browser.ReleaseObject(pLive);
}

// Carries the table to the other thread and its answers back. getValue and userAgent start with
// values that a refusal does not give, so a call that never took place would fail the checks.
struct OffThread {
    NPNetscapeFuncs* pTable;
    NPP npp;
    NPError getValue = NPERR_NO_ERROR;
    const char* userAgent = "";
    void* block = nullptr;
};

// The order of the three calls is the order in which the test expects the notes: getvalue, uagent,
// memalloc.
DWORD WINAPI CallFromAnotherThread(LPVOID pParameter) {
    OffThread& off = *static_cast<OffThread*>(pParameter);
    NPObject* pWindow = nullptr;
    off.getValue = off.pTable->getvalue(off.npp, NPNVWindowNPObject, &pWindow);
    off.userAgent = off.pTable->uagent(off.npp);
    off.block = off.pTable->memalloc(8);
    return 0;
}

// Waits until the thread has ended, so pParameter may live on the caller's stack and its fields
// can be read afterwards without a lock. No messages are dispatched during the wait, so a routine
// that needs the main thread to answer would never finish.
void RunOnAnotherThread(LPTHREAD_START_ROUTINE routine, void* pParameter, DWORD* pThread) {
    OwnedHandle thread(CreateThread(nullptr, 0, routine, pParameter, 0, pThread));
    // A failed assertion leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(thread);
    WaitForSingleObject(thread.Get(), INFINITE);
}

TEST(StrictBrowserDetailTest, CallsFromAnotherThreadAreRefusedAndNamed) {
    RecordingBrowser browser;
    OffThread off = {browser.Table(), browser.NewInstance()};
    DWORD thread = 0;
    RunOnAnotherThread(CallFromAnotherThread, &off, &thread);
    EXPECT_EQ(off.getValue, NPERR_GENERIC_ERROR);
    EXPECT_EQ(off.userAgent, nullptr);
    EXPECT_EQ(off.block, nullptr);
    EXPECT_TRUE(browser.Calls().empty()) << "the call record is the main thread's";
    EXPECT_EQ(browser.OutstandingBlocks(), 0u);
    ASSERT_EQ(browser.Misuses().size(), 3u);
    // Named by the order the threads came in, not by their system id, which differs from run
    // to run.
    std::string suffix = " called from other thread 1, not the plug-in's main thread";
    EXPECT_EQ(browser.Misuses()[0].Text(), "NPN_GetValue" + suffix);
    EXPECT_EQ(browser.Misuses()[1].Text(), "NPN_UserAgent" + suffix);
    EXPECT_EQ(browser.Misuses()[2].Text(), "NPN_MemAlloc" + suffix);
}

// Two other threads, the first calling before and after the second: each keeps the number it
// was given at its first call.
struct TwoThreads {
    NPNetscapeFuncs* pTable;
    NPP npp;
};

DWORD WINAPI SecondThreadCalls(LPVOID pParameter) {
    TwoThreads& two = *static_cast<TwoThreads*>(pParameter);
    two.pTable->uagent(two.npp);
    return 0;
}

DWORD WINAPI FirstThreadCallsAroundTheSecond(LPVOID pParameter) {
    TwoThreads& two = *static_cast<TwoThreads*>(pParameter);
    NPObject* pWindow = nullptr;
    two.pTable->getvalue(two.npp, NPNVWindowNPObject, &pWindow);
    DWORD second = 0;
    OwnedHandle thread(CreateThread(nullptr, 0, SecondThreadCalls, pParameter, 0, &second));
    if (thread) WaitForSingleObject(thread.Get(), INFINITE);
    two.pTable->memalloc(8);
    return 0;
}

TEST(StrictBrowserDetailTest, EachOtherThreadKeepsItsNumber) {
    RecordingBrowser browser;
    TwoThreads two = {browser.Table(), browser.NewInstance()};
    DWORD thread = 0;
    RunOnAnotherThread(FirstThreadCallsAroundTheSecond, &two, &thread);
    std::vector<Misuse> misuse = browser.Misuses();
    ASSERT_EQ(misuse.size(), 3u);
    EXPECT_EQ(misuse[0].Text(),
              "NPN_GetValue called from other thread 1, not the plug-in's main thread");
    EXPECT_EQ(misuse[1].Text(),
              "NPN_UserAgent called from other thread 2, not the plug-in's main thread");
    EXPECT_EQ(misuse[2].Text(),
              "NPN_MemAlloc called from other thread 1, not the plug-in's main thread");
}

// ranOn stays 0 until NoteThread runs, so the tests read 0 as "has not run".
struct AsyncProbe {
    NPNetscapeFuncs* pTable;
    NPP npp;
    DWORD ranOn = 0;
};

void NoteThread(void* pProbe) {
    static_cast<AsyncProbe*>(pProbe)->ranOn = GetCurrentThreadId();
}

DWORD WINAPI AskForAsyncCall(LPVOID pParameter) {
    AsyncProbe& probe = *static_cast<AsyncProbe*>(pParameter);
    // The probe is also the argument handed to NoteThread later. It has to outlive this thread,
    // and does, because it is a local of the test.
    probe.pTable->pluginthreadasynccall(probe.npp, NoteThread, &probe);
    return 0;
}

// Takes messages for any window of the calling thread and returns once the queue is empty instead
// of waiting. Asynchronous calls run from here, so it has to be called on the main thread.
void DispatchPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST(StrictBrowserDetailTest, AnAsyncCallFromAnotherThreadRunsOnTheMainThread) {
    RecordingBrowser browser;
    AsyncProbe probe = {browser.Table(), browser.NewInstance()};
    DWORD thread = 0;
    RunOnAnotherThread(AskForAsyncCall, &probe, &thread);
    // The other thread has already ended, yet the call is still pending: asking and running are
    // separate steps.
    EXPECT_EQ(probe.ranOn, 0u) << "ran before the main thread dispatched";
    DispatchPending();
    EXPECT_EQ(probe.ranOn, GetCurrentThreadId());
    EXPECT_EQ(browser.AsyncCallsAsked(), 1u);
    EXPECT_EQ(browser.AsyncCallsRun(), 1u);
    EXPECT_TRUE(browser.Misuses().empty()) << "allowed from any thread";
}

// A request without a function is asked all the same (the report counts it as never run),
// and nothing is called for it.
TEST(StrictBrowserDetailTest, AnAsyncCallWithoutAFunctionIsAskedAndNeverRuns) {
    RecordingBrowser browser;
    NPP npp = browser.NewInstance();
    browser.Table()->pluginthreadasynccall(npp, nullptr, nullptr);
    DispatchPending();
    browser.DispatchAsyncCalls();
    EXPECT_EQ(browser.AsyncCallsAsked(), 1u);
    EXPECT_EQ(browser.AsyncCallsRun(), 0u);
}

// Here the main thread itself asks. The call is put off all the same, which leaves room to delete
// the instance before it is due.
TEST(StrictBrowserDetailTest, AnAsyncCallForAnInstanceThatIsGoneNeverRuns) {
    RecordingBrowser browser;
    AsyncProbe probe = {browser.Table(), browser.NewInstance()};
    probe.pTable->pluginthreadasynccall(probe.npp, NoteThread, &probe);
    browser.DeleteInstance(probe.npp);
    // Had the call remained queued for the deleted instance, it would run now and set ranOn.
    DispatchPending();
    EXPECT_EQ(probe.ranOn, 0u);
    // The request keeps its place in the count of calls asked for, although it was dropped.
    EXPECT_EQ(browser.AsyncCallsAsked(), 1u);
    EXPECT_EQ(browser.AsyncCallsRun(), 0u);
}

// Nothing else posted to the thread is dispatched: the page decides when its own messages run.
TEST(StrictBrowserDetailTest, AnAsyncCallAskedDuringACallRunsWhenTheBrowserDispatchesIt) {
    RecordingBrowser browser;
    AsyncProbe probe = {browser.Table(), browser.NewInstance()};
    const UINT kOther = WM_APP + 7;
    PostThreadMessageA(GetCurrentThreadId(), kOther, 0, 0);
    probe.pTable->pluginthreadasynccall(probe.npp, NoteThread, &probe);
    browser.DispatchAsyncCalls();
    EXPECT_EQ(probe.ranOn, GetCurrentThreadId());
    EXPECT_EQ(browser.AsyncCallsRun(), 1u);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, kOther, kOther, PM_REMOVE));
    DispatchPending();
    EXPECT_EQ(browser.AsyncCallsRun(), 1u) << "ran once";
}

// Misuse of one kind (call and rule) is quoted a few times and then counted, whatever the
// arguments; another kind is quoted on its own.
TEST(StrictBrowserDetailTest, RepeatedMisuseIsCountedAfterItsFirstInstances) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    for (int i = 0; i < 1000; ++i) pTable->getstringidentifier(nullptr);
    pTable->retainobject(nullptr);
    std::vector<Misuse> misuse = browser.Misuses();
    ASSERT_EQ(misuse.size(), kQuotedOfAKind + 1);
    for (size_t i = 0; i < kQuotedOfAKind; ++i)
        EXPECT_EQ(misuse[i].Text(), "NPN_GetStringIdentifier(NULL): the name is NULL");
    EXPECT_EQ(misuse[kQuotedOfAKind - 1].more, 1000 - kQuotedOfAKind);
    EXPECT_EQ(misuse[0].more, 0u);
    EXPECT_EQ(misuse[kQuotedOfAKind].Text(), "NPN_RetainObject(NULL): the object is NULL");
}

// Out of process the plug-in process tells each kept instance with the count after it, then
// each growth of that count as a note that stands for 1 + more: the totals come out the same.
TEST(StrictBrowserDetailTest, MisuseToldWithCountsAddsUp) {
    RecordingBrowser browser;
    Misuse told = NullName("NPN_GetStringIdentifier", "(NULL)");
    for (size_t i = 0; i + 1 < kQuotedOfAKind; ++i) browser.NoteMisuse(told);
    told.more = 10;
    browser.NoteMisuse(told);  // the last quoted, 10 counted after it so far
    told.more = 14;
    browser.NoteMisuse(told);  // 15 more
    std::vector<Misuse> misuse = browser.Misuses();
    ASSERT_EQ(misuse.size(), kQuotedOfAKind);
    EXPECT_EQ(misuse.front().more, 0u);
    EXPECT_EQ(misuse.back().more, 25u);
}

// A rule may carry a changing value (the number of the thread that called), so the kinds are
// bounded too: past the kept ones, misuse of a kind not yet seen is only counted, with the
// count each instance stands for, while the kinds kept still quote and count their own.
TEST(StrictBrowserDetailTest, KindsPastTheKeptOnesAreCountedNotKept) {
    RecordingBrowser browser;
    const size_t extraKinds = 5;
    for (size_t thread = 1; thread <= kKeptMisuseKinds + extraKinds; ++thread) {
        browser.NoteMisuse(CalledOffMainThread("NPN_MemAlloc", thread));
        browser.NoteMisuse(CalledOffMainThread("NPN_MemAlloc", thread));
    }
    Misuse toldWithCount = CalledOffMainThread("NPN_UserAgent", 1);
    toldWithCount.more = 9;
    browser.NoteMisuse(toldWithCount);
    browser.NoteMisuse(CalledOffMainThread("NPN_MemAlloc", 1));
    std::vector<Misuse> misuse = browser.Misuses();
    ASSERT_EQ(misuse.size(), 2 * kKeptMisuseKinds + 1);
    EXPECT_EQ(misuse.back().Text(),
              "NPN_MemAlloc called from other thread 1, not the plug-in's main thread");
    EXPECT_EQ(browser.MisuseOfOtherKinds(), 2 * extraKinds + 10);
    browser.NoteMisuseOfOtherKinds(7);
    EXPECT_EQ(browser.MisuseOfOtherKinds(), 2 * extraKinds + 17);
}

// A thread of the plug-in's may call on once the browser is gone: refused and counted, never
// an end of the process.
TEST(StrictBrowserDetailTest, CallsWithNoBrowserCurrentAreRefusedAndCounted) {
    NPNetscapeFuncs table;
    {
        RecordingBrowser browser;
        table = *browser.Table();
    }
    ASSERT_EQ(RecordingBrowser::Current(), nullptr);
    size_t before = RecordingBrowser::CallsWithNoBrowser();
    EXPECT_EQ(table.memalloc(16), nullptr);
    table.memfree(nullptr);
    EXPECT_EQ(table.getstringidentifier("late"), nullptr);
    EXPECT_EQ(table.uagent(nullptr), nullptr);
    table.pluginthreadasynccall(nullptr, NoteThread, nullptr);
    EXPECT_EQ(RecordingBrowser::CallsWithNoBrowser(), before + 5);
    EXPECT_FALSE(RecordingBrowser::FirstCallWithNoBrowser().empty());
}

// The page goes away before the browser's records are read: from then on calls find no browser,
// and the browser left notes none of them as its own.
TEST(StrictBrowserDetailTest, CallsOnceTheBrowserLeftFindNoBrowser) {
    RecordingBrowser browser;
    NPNetscapeFuncs* pTable = browser.Table();
    browser.Leave();
    EXPECT_EQ(RecordingBrowser::Current(), nullptr);
    size_t before = RecordingBrowser::CallsWithNoBrowser();
    EXPECT_EQ(pTable->memalloc(16), nullptr);
    EXPECT_EQ(RecordingBrowser::CallsWithNoBrowser(), before + 1);
    EXPECT_EQ(browser.OutstandingBlocks(), 0u);
    EXPECT_TRUE(browser.Misuses().empty());
}

}  // namespace
