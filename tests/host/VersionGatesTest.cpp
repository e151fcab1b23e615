// Streams need a browser of minor version 8 and URL notifications one of 9; older ones are
// answered by the layer itself and never called. Only the minor version counts.
#include <gtest/gtest.h>

#include "host/HostFuncs.h"
#include "testhost/browser/RecordingBrowser.h"
#include "tests/host/HostTableCopy.h"

namespace {

// One browser version and, for each group of calls, whether the browser gets them or the layer
// answers in its place.
struct GateCase {
    int major;
    int minor;
    bool streamsReachBrowser;
    bool notificationsReachBrowser;
};

// The rows lie on both sides of each limit: 7 is below both, 8 opens the streams alone, 9 opens
// both groups, and 27 stands for a version well above them.
const GateCase kGateCases[] = {
    {0, 7, false, false}, {1, 7, false, false},  // a higher major version does not open the gates
    {0, 8, true, false},  {0, 9, true, true},   {0, 27, true, true},
};

TEST(VersionGatesTest, RefuseOldBrowsersAndForwardToNewerOnes) {
    for (const GateCase& gate : kGateCases) {
        SCOPED_TRACE(testing::Message() << "browser " << gate.major << "." << gate.minor);
        RecordingBrowser browser;
        browser.SetVersion(gate.major, gate.minor);
        // None of the five answers equals what the layer gives when it refuses, so the returned
        // value alone tells who answered.
        browser.SetResult("newstream", NPERR_GENERIC_ERROR);
        browser.SetResult("write", 512);
        browser.SetResult("destroystream", NPERR_INVALID_PARAM);
        browser.SetResult("geturlnotify", NPERR_INVALID_URL);
        browser.SetResult("posturlnotify", NPERR_FILE_NOT_FOUND);
        // The version is copied by value, so this has to come after SetVersion; a later change to
        // the browser's table would not reach gHostFuncs.
        CopyIntoHostFuncs(*browser.Table());
        NPP npp = browser.NewInstance();
        // No row opens a real stream, since newstream is either refused or answers an error. The
        // calls below pass on pStream as it stands.
        NPStream* pStream = nullptr;
        char type[] = "text/plain";
        char data[] = "data";

        EXPECT_EQ(
            NPN_NewStream(npp, type, "_self", &pStream),
            gate.streamsReachBrowser ? NPERR_GENERIC_ERROR : NPERR_INCOMPATIBLE_VERSION_ERROR);
        // The result is a byte count, not an NPError, so refusal is -1. The 512 is the preset
        // answer and has nothing to do with the 4 bytes offered.
        EXPECT_EQ(NPN_Write(npp, pStream, 4, data), gate.streamsReachBrowser ? 512 : -1);
        EXPECT_EQ(
            NPN_DestroyStream(npp, pStream, NPRES_DONE),
            gate.streamsReachBrowser ? NPERR_INVALID_PARAM : NPERR_INCOMPATIBLE_VERSION_ERROR);
        EXPECT_EQ(
            NPN_GetURLNotify(npp, "http://example.invalid/", nullptr, nullptr),
            gate.notificationsReachBrowser ? NPERR_INVALID_URL : NPERR_INCOMPATIBLE_VERSION_ERROR);
        EXPECT_EQ(NPN_PostURLNotify(npp, "http://example.invalid/", nullptr, 4, data, 0, nullptr),
                  gate.notificationsReachBrowser ? NPERR_FILE_NOT_FOUND
                                                 : NPERR_INCOMPATIBLE_VERSION_ERROR);

        size_t streamCalls = gate.streamsReachBrowser ? 1 : 0;
        size_t notifyCalls = gate.notificationsReachBrowser ? 1 : 0;
        EXPECT_EQ(browser.Count("newstream"), streamCalls);
        EXPECT_EQ(browser.Count("write"), streamCalls);
        EXPECT_EQ(browser.Count("destroystream"), streamCalls);
        EXPECT_EQ(browser.Count("geturlnotify"), notifyCalls);
        EXPECT_EQ(browser.Count("posturlnotify"), notifyCalls);
        // The total rules out calls of other kinds: 0 for minor version 7, 3 for 8, and 5 for 9
        // and 27.
        EXPECT_EQ(browser.Calls().size(), 3 * streamCalls + 2 * notifyCalls);
    }
}

}  // namespace
