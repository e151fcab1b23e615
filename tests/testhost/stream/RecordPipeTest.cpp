/*
 * Checks that each end of the record pipe refuses a partner with the wrong process id, and that a
 * client's bytes arrive until it closes. The test process plays both ends, so its own id is the
 * true one and a made-up id stands for a stranger. A server is created first, which gives the
 * address to open; its client is then checked by AwaitClient before anything is read.
 */
#include "testhost/stream/RecordPipe.h"

#include <gtest/gtest.h>

#include <string>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"

namespace {

// The pipe's path from its address, "JUDGE-PID:NAME", as a rogue process would open it.
std::wstring PathOf(const std::string& address) {
    // Without a colon, find gives npos and adding 1 wraps to 0, so the whole address would be
    // taken as the name.
    return Widen(stream::kPipePrefix + address.substr(address.find(':') + 1));
}

OwnedFile OpenAsClient(const std::string& address) {
    return OwnedFile(
        CreateFileW(PathOf(address).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(RecordPipeTest, RefusesAClientThatIsNotTheBrowserProcess) {
    stream::RecordPipeServer server;
    std::string error;
    ASSERT_TRUE(server.Create(error)) << error;
    // One thread plays both ends, so the client has to open the pipe before AwaitClient is called;
    // nobody could connect during the wait.
    OwnedFile rogue = OpenAsClient(server.Address());
    ASSERT_TRUE(rogue.Valid());
    DWORD expected = GetCurrentProcessId() + 4;
    EXPECT_FALSE(server.AwaitClient(GetCurrentProcess(), expected, 1000, error));
    EXPECT_EQ(error, "another process took the record pipe (held by process " +
                         std::to_string(GetCurrentProcessId()) + ", not by process " +
                         std::to_string(expected) + ")");
}

TEST(RecordPipeTest, CarriesTheBytesOfItsClientUntilItCloses) {
    stream::RecordPipeServer server;
    std::string error;
    ASSERT_TRUE(server.Create(error)) << error;
    OwnedFile client = OpenAsClient(server.Address());
    ASSERT_TRUE(client.Valid());
    ASSERT_TRUE(server.AwaitClient(GetCurrentProcess(), GetCurrentProcessId(), 1000, error))
        << error;
    std::string event = stream::EncodeEvent(stream::EventKind::Beat, "17");
    DWORD wrote = 0;
    ASSERT_TRUE(
        WriteFile(client.Get(), event.data(), static_cast<DWORD>(event.size()), &wrote, nullptr));
    std::string bytes;
    ASSERT_TRUE(server.Read(bytes));
    EXPECT_EQ(bytes, event);
    // Closing the only client is what makes the next Read return false.
    client.Reset();
    EXPECT_FALSE(server.Read(bytes));
}

TEST(RecordPipeTest, BrowserSideRefusesAPipeHeldByAnotherThanTheJudge) {
    stream::RecordPipeServer server;
    std::string error;
    ASSERT_TRUE(server.Create(error)) << error;
    std::string address = server.Address();
    std::string claimed = std::to_string(GetCurrentProcessId() + 4);
    // Only the id before the colon is changed. The name still leads to the real pipe, so the
    // refusal comes from comparing its holder with the claimed id.
    std::string forged = claimed + address.substr(address.find(':'));
    EXPECT_FALSE(stream::ConnectRecordStream(forged, error));
    EXPECT_EQ(error, "the record pipe is held by process " + std::to_string(GetCurrentProcessId()) +
                         ", not by the judge, process " + claimed);
    EXPECT_FALSE(stream::RecordStreamConnected());
}

}  // namespace
