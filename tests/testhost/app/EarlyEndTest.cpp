// The problem line and exit status of a fault, put down to the call into the plug-in that
// was running, or to testhost itself when none was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "testhost/app/EarlyEnd.h"
#include "testhost/record/ExitStatus.h"

namespace {

// Feeds FaultEnd a code, address, module, running call and cause, and checks the status and
// wording it picks. With no cause, a named call makes the crash the plug-in's and an empty call
// makes it testhost's own. A cause outranks that: the last row has no call and still expects
// kExitMisbehaved.
TEST(EarlyEndTest, AFaultIsPutDownToTheCallItHappenedIn) {
    const void* address = reinterpret_cast<const void*>(0x1234);
    char where[32];
    // Pointers print at the build's own width, so 0x1234 becomes 0x00001234 in a 32-bit program
    // and 0x0000000000001234 in a 64-bit one; formatting it here keeps the expected lines right in
    // both.
    std::snprintf(where, sizeof where, "0x%p", address);
    struct {
        DWORD code;
        const char* call;
        int status;
        std::string problem;
        const char* cause;
    } const cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, "call 1 of TestDlg", kExitMisbehaved,
         std::string("the plug-in crashed: access violation at ") + where +
             " in npX.dll during call 1 of TestDlg",
         ""},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "NPP_New", kExitMisbehaved,
         std::string("the plug-in crashed: integer division by zero at ") + where +
             " in npX.dll during NPP_New",
         ""},
        {0xC0000409, "NP_Initialize", kExitMisbehaved,
         std::string("the plug-in crashed: exception 0xC0000409 at ") + where +
             " in npX.dll during NP_Initialize",
         ""},
        {EXCEPTION_ACCESS_VIOLATION, "", kExitHostFault,
         std::string("testhost crashed: access violation at ") + where +
             " in npX.dll, outside any call into the plug-in",
         ""},
        // Where the fault happened shows whose it is, whatever call ran.
        {EXCEPTION_ACCESS_VIOLATION, "NP_GetEntryPoints", kExitMisbehaved,
         std::string("the plug-in wrote past the function table it was given: access violation "
                     "at ") +
             where + " in npX.dll during NP_GetEntryPoints",
         "the plug-in wrote past the function table it was given"},
        {EXCEPTION_ACCESS_VIOLATION, "", kExitMisbehaved,
         std::string("a thread of the plug-in ran after the DLL was unloaded: access violation "
                     "at ") +
             where + " in npX.dll",
         "a thread of the plug-in ran after the DLL was unloaded"},
    };
    for (const auto& c : cases) {
        // The expected line differs from row to row, so it serves as the row's name when a check
        // fails.
        SCOPED_TRACE(c.problem);
        EarlyEnd end = FaultEnd(c.code, address, "npX.dll", c.call, c.cause);
        EXPECT_EQ(c.status, end.exitStatus);
        // A fault ends the run by itself, so no row may report an interruption.
        EXPECT_FALSE(end.interrupted);
        EXPECT_EQ(c.problem, end.problem);
    }
}

}  // namespace
