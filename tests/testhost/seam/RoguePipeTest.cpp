// The pipes of the seam against a process that breaks their rules: a squatter on either
// pipe, seen by the side that checks that end.
#include <gtest/gtest.h>

#include <string>

#include "testhost/base/WidePath.h"
#include "testhost/seam/PipeTransport.h"
#include "tests/testhost/seam/Squatter.h"

namespace seam {

namespace {

const DWORD kWaitMs = 5000;

std::string TakenBy(const std::string& path, DWORD holder) {
    return std::string(kPipeTakenFault) + " (" + path + " is held by process " +
           std::to_string(holder) + ", not by process " + std::to_string(GetCurrentProcessId()) +
           ")";
}

Pipe Other(Pipe pipe) {
    return pipe == Pipe::Down ? Pipe::Up : Pipe::Down;
}

// The browser writes down the down pipe and reads the up pipe.
HANDLE MakePipe(const std::string& name, Pipe pipe) {
    return CreateNamedPipeW(Widen(PipePath(name, pipe)).c_str(),
                            pipe == Pipe::Down ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                            nullptr);
}

HANDLE OpenPipe(const std::string& name, Pipe pipe) {
    return CreateFileW(Widen(PipePath(name, pipe)).c_str(),
                       pipe == Pipe::Down ? GENERIC_READ : GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// --- A squatter on one pipe ------------------------------------------------------------------

// A process other than the expected one holds one end of one pipe; this process holds the
// other pipe's. The browser checks the client of each pipe; the plug-in process the server.
struct SquatCase {
    const char* name;
    Pipe squatted;
    bool browserChecks;
};

const SquatCase kSquatCases[] = {
    {"client_of_the_down_pipe", Pipe::Down, true},
    {"client_of_the_up_pipe", Pipe::Up, true},
    {"server_of_the_down_pipe", Pipe::Down, false},
    {"server_of_the_up_pipe", Pipe::Up, false},
};

// For gtest's messages.
void PrintTo(const SquatCase& c, std::ostream* pOut) {
    *pOut << c.name;
}

class SquatterTest : public ::testing::TestWithParam<SquatCase> {};

TEST_P(SquatterTest, IsNamedByTheSideThatChecksThatEnd) {
    const SquatCase& c = GetParam();
    std::string name = PipeTransport::UniqueName();
    std::string squatted = PipePath(name, c.squatted);
    Squatter squatter;
    std::string error;
    if (c.browserChecks) {
        PipeTransport browser;
        ASSERT_TRUE(browser.Listen(name, error)) << error;
        ASSERT_TRUE(squatter.Start(c.squatted == Pipe::Down ? "read" : "write", squatted, error))
            << error;
        OwnedFile ours(OpenPipe(name, Other(c.squatted)));
        ASSERT_TRUE(ours) << GetLastError();
        EXPECT_FALSE(browser.AwaitPeer(nullptr, GetCurrentProcessId(), kWaitMs, error));
    } else {
        ASSERT_TRUE(squatter.Start(c.squatted == Pipe::Down ? "serve-outbound" : "serve-inbound",
                                   squatted, error))
            << error;
        OwnedFile ours(MakePipe(name, Other(c.squatted)));
        ASSERT_TRUE(ours) << GetLastError();
        PipeTransport pluginProcess;
        EXPECT_FALSE(pluginProcess.Connect(name, GetCurrentProcessId(), kWaitMs, error));
    }
    EXPECT_EQ(error, TakenBy(squatted, squatter.ProcessId()));
}

INSTANTIATE_TEST_SUITE_P(Squat, SquatterTest, ::testing::ValuesIn(kSquatCases),
                         [](const ::testing::TestParamInfo<SquatCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace seam
