// The pipes of the seam against a process or a peer that breaks their rules: a squatter on
// either pipe, seen by the side that checks that end; a setup of another word; bytes on a
// pipe after the setup, where only the rings carry frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/base/WidePath.h"
#include "testhost/seam/Channel.h"
#include "testhost/seam/PipeTransport.h"
#include "testhost/seam/WireBuffer.h"
#include "tests/testhost/seam/Squatter.h"
#include "tests/testhost/seam/TwoSides.h"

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

// --- The setup and what comes after it -------------------------------------------------------

// The browser's ends of the pipes made by hand, in this process, which is the plug-in side's
// too: what goes down the pipe is the test's to say.
class HandMadeBrowser {
public:
    bool Listen(const std::string& name) {
        down.Reset(MakePipe(name, Pipe::Down));
        up.Reset(MakePipe(name, Pipe::Up));
        return down && up;
    }
    // Once the plug-in side has opened both.
    bool Accept() {
        for (HANDLE hPipe : {down.Get(), up.Get()}) {
            if (!ConnectNamedPipe(hPipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
                return false;
        }
        return true;
    }
    // A setup of that first word with a section and six events of this process, as good as
    // the browser's own but for the word.
    bool MakeSetup(uint32_t word, std::string& setup) {
        WireWriter out;
        out.U32(word);
        for (int i = 0; i < kSetupHandles; ++i) {
            HANDLE hMade = i == 0 ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                                       PAGE_READWRITE, 0, kSectionBytes, nullptr)
                                  : CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (hMade == nullptr) return false;
            given.emplace_back(hMade);
            out.U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hMade)));
        }
        setup = out.Data();
        return true;
    }
    bool Send(const std::string& bytes) {
        DWORD count = 0;
        return WriteFile(down.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count,
                         nullptr) &&
               count == bytes.size();
    }
    // The plug-in side took the setup: its handles are that side's to close.
    void GiveAway() {
        for (OwnedHandle& handle : given) handle.Release();
    }

private:
    OwnedFile down;
    OwnedFile up;
    std::vector<OwnedHandle> given;
};

// The plug-in side, its ends of both pipes open and the browser's ends accepted.
bool ConnectToHandMade(HandMadeBrowser& browser, PipeTransport& pluginProcess, std::string& error) {
    std::string name = PipeTransport::UniqueName();
    return browser.Listen(name) &&
           pluginProcess.Connect(name, GetCurrentProcessId(), kWaitMs, error) && browser.Accept();
}

TEST(RogueSetupTest, OnlyASetupOfItsOwnWordIsTaken) {
    struct Case {
        const char* name;
        uint32_t word;
        bool taken;
    };
    const Case kCases[] = {
        {"its_own_word", kSetupWord, true},
        {"another_word", kSetupWord ^ 0x00010000u, false},
        {"no_word", 0, false},
    };
    for (const Case& c : kCases) {
        HandMadeBrowser browser;
        PipeTransport pluginProcess;
        std::string error;
        ASSERT_TRUE(ConnectToHandMade(browser, pluginProcess, error)) << c.name << ": " << error;
        std::string setup;
        ASSERT_TRUE(browser.MakeSetup(c.word, setup)) << c.name;
        ASSERT_TRUE(browser.Send(setup)) << c.name;
        bool taken = pluginProcess.Share(nullptr, kWaitMs, error);
        EXPECT_EQ(taken, c.taken) << c.name << ": " << error;
        if (taken) {
            browser.GiveAway();
        } else {
            EXPECT_EQ(error, "the browser's setup is not of the format") << c.name;
        }
    }
}

// The fault that ends a channel over the transport, as the channel names it.
std::string ChannelFault(PipeTransport& transport, const std::string& peerName) {
    Channel channel(transport, peerName);
    FunctionHandler handler;
    OwnedHandle broken(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    channel.SetOnBroken([&broken]() { SetEvent(broken.Get()); });
    std::string error;
    if (!channel.Start(handler, error)) return "the channel did not start: " + error;
    std::string fault = WaitForSingleObject(broken.Get(), kWaitMs) == WAIT_OBJECT_0
                            ? channel.Fault()
                            : "the channel did not end";
    channel.Stop();
    return fault;
}

// The browser sends a byte behind its setup: the plug-in side takes the setup, and its
// channel ends naming the byte once the watch of the pipe reads it.
std::string FaultOfAByteBehindTheSetup() {
    HandMadeBrowser browser;
    PipeTransport pluginProcess;
    std::string error;
    std::string setup;
    if (!ConnectToHandMade(browser, pluginProcess, error) ||
        !browser.MakeSetup(kSetupWord, setup) || !browser.Send(setup + "x"))
        return "the hand-made browser could not send: " + error;
    if (!pluginProcess.Share(nullptr, kWaitMs, error)) return "the setup was refused: " + error;
    browser.GiveAway();
    return ChannelFault(pluginProcess, "the browser");
}

// The plug-in side, once it has the setup, writes a byte on the up pipe, which nothing but
// its end should ever cross: the browser names it.
std::string FaultOfAByteOnTheUpPipe() {
    std::string name = PipeTransport::UniqueName();
    PipeTransport browser;
    std::string error;
    if (!browser.Listen(name, error)) return error;
    OwnedFile down(OpenPipe(name, Pipe::Down));
    OwnedFile up(OpenPipe(name, Pipe::Up));
    if (!browser.AwaitPeer(nullptr, GetCurrentProcessId(), kWaitMs, error)) return error;
    // The handles the setup gave this process are the hand-made plug-in side's to close.
    char setup[kSetupBytes];
    DWORD count = 0;
    if (!ReadFile(down.Get(), setup, sizeof setup, &count, nullptr) || count != sizeof setup)
        return "the setup did not come";
    std::string bytes(setup, sizeof setup);
    WireReader values(bytes);
    values.U32();
    std::vector<OwnedHandle> given;
    for (int i = 0; i < kSetupHandles; ++i)
        given.emplace_back(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(values.U64())));
    if (!WriteFile(up.Get(), "x", 1, &count, nullptr) || count != 1) return "the byte was not sent";
    return ChannelFault(browser, "the plug-in process");
}

TEST(RogueSetupTest, BytesOnAPipeAfterTheSetupAreNamed) {
    struct Case {
        const char* name;
        std::string (*fault)();
        const char* named;
    };
    const Case kCases[] = {
        {"down_pipe_behind_the_setup", FaultOfAByteBehindTheSetup,
         "bytes on the pipe after its setup came from the browser"},
        {"up_pipe", FaultOfAByteOnTheUpPipe,
         "bytes on the pipe after its setup came from the plug-in process"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.fault(), c.named) << c.name;
}

}  // namespace

}  // namespace seam
