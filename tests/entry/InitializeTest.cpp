// NP_Initialize and NP_Shutdown against the recording browser: the banner, the copy of the
// browser's table into gHostFuncs as the host call layer then uses it, and the size gate.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "host/HostFuncs.h"
#include "npapi/npapi_layout_checks.h"
#include "testhost/browser/RecordingBrowser.h"
#include "tests/entry/SizeCase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

// Drives NP_Initialize with full, shortened, null and partly emptied tables and compares
// gHostFuncs with what was passed in. Because the fixture empties that shared global around each
// test, a refused call shows as a copy that is still all zero. Offsets into NPNetscapeFuncs mark
// the range that must be copied, and the parameterised suites at the end move the table's size
// around that limit or clear one member at a time. A StdoutCapture has to exist before the call
// whose output it is to hold.
const char kBanner[] = "============================\r\n";
// The byte comparison starts here because size and version, which come earlier, are compared by
// themselves. This also leaves out any padding between version and the first pointer.
const size_t kFirstCopied = offsetof(NPNetscapeFuncs, geturl);
// The offset just past setexception. It serves both as the exclusive end of the copied range and
// as the smallest table size that is accepted.
const size_t kEndOfSetException = NPAPI_TABLE_END(NPNetscapeFuncs, setexception);

// Compares the half-open range from..to. The caller must keep from <= to, since the unsigned
// subtraction would otherwise wrap to a huge length.
bool SameBytes(const void* pLeft, const void* pRight, size_t from, size_t to) {
    return memcmp(static_cast<const char*>(pLeft) + from, static_cast<const char*>(pRight) + from,
                  to - from) == 0;
}

// Looks at the bytes from..to without the last one, so an empty range counts as zero. Null
// function pointers are zero bytes on this platform, which lets one scan cover a run of members.
bool AllZero(const void* pTable, size_t from, size_t to) {
    const unsigned char* pBytes = static_cast<const unsigned char*>(pTable);
    for (size_t offset = from; offset < to; ++offset) {
        if (pBytes[offset] != 0) return false;
    }
    return true;
}

// A browser member that is not the recording browser's, to tell two copies apart.
NPError OtherGetValue(NPP, NPNVariable, void*) {
    // An error rather than success, so the result of NPN_GetValue alone shows which function was
    // reached.
    return NPERR_GENERIC_ERROR;
}

// The framework builds a new fixture object for each test, so the browser's call counts start
// afresh, while gHostFuncs is a global and has to be reset by hand.
class InitializeTest : public ::testing::Test {
protected:
    // Each test starts from a library that has never been initialised.
    void SetUp() override { gHostFuncs = NPNetscapeFuncs(); }
    // The global outlives the browser member, so it is emptied before the fixture goes away.
    void TearDown() override { gHostFuncs = NPNetscapeFuncs(); }

    RecordingBrowser browser;
};

TEST_F(InitializeTest, PrintsTheBannerFirstWhateverItIsGiven) {
    NPNetscapeFuncs* tables[] = {browser.Table(), nullptr};
    for (NPNetscapeFuncs* pTable : tables) {
        // A new capture in each pass, so the text compared holds one banner and not the sum of
        // both calls.
        StdoutCapture output;
        NP_Initialize(pTable);
        EXPECT_EQ(output.Text(), std::string(kBanner)) << (pTable ? "a table" : "null");
    }
}

TEST_F(InitializeTest, NullTableIsAnInvalidFunctionTableAndKeepsTheEarlierCopy) {
    ASSERT_EQ(NP_Initialize(browser.Table()), NPERR_NO_ERROR);
    // Taken after a successful call, so the snapshot is a filled table and the comparison shows
    // that the null call neither cleared nor rewrote it.
    const NPNetscapeFuncs before = gHostFuncs;
    EXPECT_EQ(NP_Initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(memcmp(&gHostFuncs, &before, sizeof before), 0);
}

TEST_F(InitializeTest, CopiesSizeVersionAndTheFortyMembersUpToSetException) {
    // Version 1.19 is stored as 1 * 256 + 19 = 275, which differs from the zero left by SetUp, so
    // a version that was not copied is noticed.
    browser.SetVersion(1, 19);
    NPNetscapeFuncs* pTable = browser.Table();
    ASSERT_EQ(NP_Initialize(pTable), NPERR_NO_ERROR);

    EXPECT_EQ(gHostFuncs.size, pTable->size);
    EXPECT_EQ(gHostFuncs.version, pTable->version);
    EXPECT_TRUE(SameBytes(&gHostFuncs, pTable, kFirstCopied, kEndOfSetException));
    // Checks the range the test itself uses: 40 pointers, which is 160 bytes when a pointer has 4.
    // A member added or removed in between changes the count.
    EXPECT_EQ((kEndOfSetException - kFirstCopied) / sizeof(void*), 40u);
}

TEST_F(InitializeTest, LeavesTheMembersAfterSetExceptionNullThoughTheBrowserHasThem) {
    NPNetscapeFuncs* pTable = browser.Table();
    // These preconditions keep the test meaningful: had the browser no such members, the nulls
    // expected below would prove nothing.
    ASSERT_NE(pTable->enumerate, nullptr);
    ASSERT_NE(pTable->construct, nullptr);
    ASSERT_NE(pTable->pushpopupsenabledstate, nullptr);
    ASSERT_EQ(NP_Initialize(pTable), NPERR_NO_ERROR);

    EXPECT_EQ(gHostFuncs.pushpopupsenabledstate, nullptr);
    EXPECT_EQ(gHostFuncs.poppopupsenabledstate, nullptr);
    EXPECT_EQ(gHostFuncs.enumerate, nullptr);
    EXPECT_EQ(gHostFuncs.pluginthreadasynccall, nullptr);
    EXPECT_EQ(gHostFuncs.construct, nullptr);
    // Extends the check to the members not named above, up to the last byte of the structure.
    EXPECT_TRUE(AllZero(&gHostFuncs, kEndOfSetException, sizeof gHostFuncs));
}

TEST_F(InitializeTest, TheHostCallLayerReachesTheBrowserThroughTheCopy) {
    browser.SetVersion(1, 19);
    ASSERT_EQ(NP_Initialize(browser.Table()), NPERR_NO_ERROR);
    NPP npp = browser.NewInstance();

    NPObject* pWindow = nullptr;
    EXPECT_EQ(NPN_GetValue(npp, NPNVWindowNPObject, &pWindow), NPERR_NO_ERROR);
    EXPECT_EQ(pWindow, browser.WindowObject(npp));
    EXPECT_EQ(browser.Count("getvalue"), 1u);

    NPUTF8* pName = NPN_UTF8FromIdentifier(browser.Identifier("TestDlg"));
    ASSERT_NE(pName, nullptr);
    EXPECT_STREQ(pName, "TestDlg");
    EXPECT_EQ(browser.Count("utf8fromidentifier"), 1u);
    // The name is a block from the browser that the caller must give back through the same table;
    // the count of 0 below shows that it arrived there.
    NPN_MemFree(pName);
    EXPECT_EQ(browser.OutstandingBlocks(), 0u);

    NPN_SetException(pWindow, "from the plug-in");
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(browser.Count("setexception"), 1u);
    EXPECT_EQ(browser.Calls().back().text, "from the plug-in");

    // The version comes from the copy, not from a call.
    const size_t callsBefore = browser.Calls().size();
    // Starting at -1 keeps an output that was never written apart from a real version number, 0
    // included.
    int pluginMajor = -1, pluginMinor = -1, browserMajor = -1, browserMinor = -1;
    NPN_Version(&pluginMajor, &pluginMinor, &browserMajor, &browserMinor);
    EXPECT_EQ(pluginMajor, 0);
    EXPECT_EQ(pluginMinor, 27);
    EXPECT_EQ(browserMajor, 1);
    EXPECT_EQ(browserMinor, 19);
    EXPECT_EQ(browser.Calls().size(), callsBefore);

    // NPN_GetValue handed out the window with a reference for the caller, which is dropped before
    // the instance is deleted.
    NPN_ReleaseObject(pWindow);
    browser.DeleteInstance(npp);
}

TEST_F(InitializeTest, AcceptsEveryVersionAndCopiesIt) {
    struct Version {
        int major;
        int minor;
    };
    const Version versions[] = {{0, 0}, {0, 7}, {0, 8}, {0, 9}, {0, 27}, {1, 7}, {2, 255}};
    for (const Version& version : versions) {
        browser.SetVersion(version.major, version.minor);
        EXPECT_EQ(NP_Initialize(browser.Table()), NPERR_NO_ERROR)
            << version.major << "." << version.minor;
        // The major number is the high byte and the minor the low one: 2.255 gives 2 * 256 + 255 =
        // 767, and 0.0 gives 0, which is accepted as well.
        EXPECT_EQ(gHostFuncs.version, (version.major << 8) | version.minor);
    }
}

TEST_F(InitializeTest, ASecondCallCopiesAgainOverTheFirst) {
    // Both tables are copies of the browser's, so they differ only in version and getvalue and the
    // browser's own table stays unchanged.
    NPNetscapeFuncs first = *browser.Table();
    first.version = 19;
    NPNetscapeFuncs second = first;
    second.version = 27;
    second.getvalue = OtherGetValue;

    ASSERT_EQ(NP_Initialize(&first), NPERR_NO_ERROR);
    ASSERT_EQ(NP_Initialize(&second), NPERR_NO_ERROR);
    EXPECT_EQ(gHostFuncs.version, 27);
    EXPECT_EQ(gHostFuncs.getvalue, OtherGetValue);
    // The null arguments do no harm, since OtherGetValue ignores its parameters.
    EXPECT_EQ(NPN_GetValue(nullptr, NPNVWindowNPObject, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(browser.Count("getvalue"), 0u);
}

TEST_F(InitializeTest, ShutdownSucceedsAndLeavesTheCopyAsItWas) {
    ASSERT_EQ(NP_Initialize(browser.Table()), NPERR_NO_ERROR);
    const NPNetscapeFuncs before = gHostFuncs;
    StdoutCapture output;
    EXPECT_EQ(NP_Shutdown(), NPERR_NO_ERROR);
    EXPECT_EQ(output.Text(), "");
    EXPECT_EQ(memcmp(&gHostFuncs, &before, sizeof before), 0);
    EXPECT_TRUE(browser.Calls().empty());
}

class InitializeSizeTest : public InitializeTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(InitializeSizeTest, RefusesATableThatEndsBeforeSetExceptionAndCopiesNothing) {
    const SizeCase& sizeCase = GetParam();
    // The cast keeps 16 bits, so each size in the list must stay below 65536.
    browser.SetTableSize(static_cast<uint16_t>(sizeCase.size));
    StdoutCapture output;
    EXPECT_EQ(NP_Initialize(browser.Table()), sizeCase.expected) << sizeCase.what;
    EXPECT_EQ(output.Text(), std::string(kBanner));
    if (sizeCase.expected == NPERR_NO_ERROR) {
        EXPECT_EQ(gHostFuncs.size, sizeCase.size);
        EXPECT_EQ(gHostFuncs.setexception, browser.Table()->setexception);
    } else {
        EXPECT_TRUE(AllZero(&gHostFuncs, 0, sizeof gHostFuncs)) << "nothing may be copied";
    }
}

// The test names are made from the size alone, so two cases must not share one. The sizes just
// below and exactly at the end of setexception catch an off-by-one in the comparison.
INSTANTIATE_TEST_SUITE_P(
    Sizes, InitializeSizeTest,
    ::testing::Values(
        SizeCase{"zero", 0, NPERR_INCOMPATIBLE_VERSION_ERROR},
        SizeCase{"one byte short of setexception", kEndOfSetException - 1,
                 NPERR_INCOMPATIBLE_VERSION_ERROR},
        SizeCase{"ends at releasevariantvalue", offsetof(NPNetscapeFuncs, setexception),
                 NPERR_INCOMPATIBLE_VERSION_ERROR},
        SizeCase{"ends exactly after setexception", kEndOfSetException, NPERR_NO_ERROR},
        SizeCase{"the whole table", sizeof(NPNetscapeFuncs), NPERR_NO_ERROR},
        SizeCase{"longer than the whole table", sizeof(NPNetscapeFuncs) + 16, NPERR_NO_ERROR}),
    SizeCaseName);

}  // namespace

namespace {

// A member of the browser's table that the plug-in calls, set to null by one case.
struct NullMemberCase {
    // Also becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    void (*clear)(NPNetscapeFuncs& table);
    NPError expected;
};

// The setexception row shows that length and content are separate rules: the table must reach past
// that member, yet the member itself may be null.
const NullMemberCase kNullMembers[] = {
    {"getvalue", [](NPNetscapeFuncs& t) { t.getvalue = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"uagent", [](NPNetscapeFuncs& t) { t.uagent = nullptr; }, NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"memalloc", [](NPNetscapeFuncs& t) { t.memalloc = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"getstringidentifier", [](NPNetscapeFuncs& t) { t.getstringidentifier = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"createobject", [](NPNetscapeFuncs& t) { t.createobject = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"retainobject", [](NPNetscapeFuncs& t) { t.retainobject = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    {"releaseobject", [](NPNetscapeFuncs& t) { t.releaseobject = nullptr; },
     NPERR_INCOMPATIBLE_VERSION_ERROR},
    // A member the plug-in never calls may be missing.
    {"geturl", [](NPNetscapeFuncs& t) { t.geturl = nullptr; }, NPERR_NO_ERROR},
    {"setexception", [](NPNetscapeFuncs& t) { t.setexception = nullptr; }, NPERR_NO_ERROR},
};

class InitializeNullMemberTest : public InitializeTest,
                                 public ::testing::WithParamInterface<NullMemberCase> {};

// A null member the plug-in calls is answered as a table too short to hold it: the plug-in
// would otherwise call address 0 later.
TEST_P(InitializeNullMemberTest, ANullMemberThePluginCallsIsAnIncompatibleBrowser) {
    // A copy with its full size, so the cleared member is the only reason for a refusal.
    NPNetscapeFuncs table = *browser.Table();
    GetParam().clear(table);
    StdoutCapture output;
    EXPECT_EQ(NP_Initialize(&table), GetParam().expected);
    EXPECT_EQ(output.Text(), std::string(kBanner));
    if (GetParam().expected != NPERR_NO_ERROR) {
        EXPECT_TRUE(AllZero(&gHostFuncs, 0, sizeof gHostFuncs)) << "nothing may be copied";
    }
}

INSTANTIATE_TEST_SUITE_P(Members, InitializeNullMemberTest, ::testing::ValuesIn(kNullMembers),
                         [](const ::testing::TestParamInfo<NullMemberCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
