#include "testhost/stream/OutputPipe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Write(HANDLE hPipe, const std::string& bytes) {
    DWORD wrote = 0;
    return WriteFile(hPipe, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
           wrote == bytes.size();
}

// The judge's own lines go exactly after what was written before them, while the reading
// thread takes bytes at its own pace.
TEST(OutputPipeTest, PlacesTheJudgesLinesAfterEverythingWrittenBeforeThem) {
    stream::OutputPipe pipe;
    std::string error;
    ASSERT_TRUE(pipe.Create(error)) << error;
    ASSERT_TRUE(pipe.Start());
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        std::string written = "plug-in " + std::to_string(i) + "\n";
        ASSERT_TRUE(Write(pipe.WriteEnd(), written));
        std::string placed = "step " + std::to_string(i) + "\n";
        pipe.Drain(placed);
        expected += written + placed;
    }
    ASSERT_TRUE(Write(pipe.WriteEnd(), "last\n"));
    pipe.CloseWriteEnd();
    pipe.Stop();
    EXPECT_EQ(pipe.Text(), expected + "last\n");
}

// What was written cannot be taken back from the writing end: a pipe has no place to rewind
// to, and nothing to cut.
TEST(OutputPipeTest, KeepsWhatTheWriterTriedToRewindAndCut) {
    stream::OutputPipe pipe;
    std::string error;
    ASSERT_TRUE(pipe.Create(error)) << error;
    ASSERT_TRUE(pipe.Start());
    ASSERT_TRUE(Write(pipe.WriteEnd(), "first\n"));
    SetFilePointer(pipe.WriteEnd(), 0, nullptr, FILE_BEGIN);
    SetEndOfFile(pipe.WriteEnd());
    ASSERT_TRUE(Write(pipe.WriteEnd(), "forged\n"));
    pipe.Drain();
    EXPECT_EQ(pipe.Text(), "first\nforged\n");
}

// Nobody else can open a second end: the pipe is its only instance, which the judge holds.
TEST(OutputPipeTest, IsTheOnlyInstanceAndTheJudgesOwn) {
    stream::OutputPipe pipe;
    std::string error;
    ASSERT_TRUE(pipe.Create(error)) << error;
    DWORD maxInstances = 0;
    ASSERT_TRUE(GetNamedPipeInfo(pipe.WriteEnd(), nullptr, nullptr, nullptr, &maxInstances));
    EXPECT_EQ(maxInstances, 1u);
    ULONG server = 0;
    ASSERT_TRUE(GetNamedPipeServerProcessId(pipe.WriteEnd(), &server));
    EXPECT_EQ(server, GetCurrentProcessId());
}

}  // namespace
