// The plug-in process's standard output as it leaves: what the C runtime still buffers goes with
// the next message, everything else straight through the handle, before it; together, the
// bytes in the order a flush would have written them, whole, and as the descriptor's mode
// writes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/base/PipePoll.h"
#include "testhost/base/StdoutRedirect.h"
#include "testhost/pluginhost/CrtStdoutBuffer.h"

namespace {

// The lines are written with fputs: printf here is the MinGW formatter's, which writes each
// call out at once, where the plug-in's is the runtime's own, which buffers as fputs does.

// Writes straight to the standard output handle, past the C runtime, as another runtime would.
void WriteAroundTheRuntime(const char* pText) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), pText, static_cast<DWORD>(std::strlen(pText)),
              &written, nullptr);
}

struct Case {
    const char* name;
    void (*write)();
    size_t mostBytes;
    // What each take gives, one after another, until one gives nothing.
    std::vector<std::string> takes;
    // What went through the handle meanwhile.
    std::string wentOut;
};

const Case kCases[] = {
    {"nothing written", [] {}, 1024, {}, ""},
    {"a trace line in the buffer",
     [] { std::fputs("default method called!\n", stdout); },
     1024,
     {"default method called!\n"},
     ""},
    {"the buffer behind what went around it",
     [] {
         std::fputs("buffered\n", stdout);
         WriteAroundTheRuntime("around\n");
     },
     1024,
     {"buffered\n"},
     "around\n"},
    {"a flush of the plug-in's own, then more",
     [] {
         std::fputs("one\n", stdout);
         std::fflush(stdout);
         std::fputs("two\n", stdout);
     },
     1024,
     {"two\n"},
     "one\n"},
    {"more than a take holds",
     [] { std::fputs("0123456789abcdefghij", stdout); },
     8,
     {},
     "0123456789abcdefghij"},
    {"a descriptor in text mode",
     [] {
         _setmode(_fileno(stdout), _O_TEXT);
         std::fputs("line\n", stdout);
     },
     1024,
     {},
     "line\r\n"},
};

// Everything the pipe holds now.
std::string Emptied(HANDLE hRead) {
    std::string text;
    ReadWhatThePipeHolds(hRead,
                         [&text](const char* pBytes, size_t count) { text.append(pBytes, count); });
    return text;
}

TEST(CrtStdoutBufferTest, EachTakeGivesWhatTheRuntimeHeldBehindWhatWentOut) {
    for (const Case& row : kCases) {
        HANDLE hRead = nullptr;
        HANDLE hWrite = nullptr;
        ASSERT_TRUE(CreatePipe(&hRead, &hWrite, nullptr, 1 << 16)) << row.name;
        OwnedHandle reader(hRead);
        OwnedHandle writer(hWrite);
        std::vector<std::string> takes;
        bool redirected = false;
        {
            // Nothing is checked while standard output goes to the pipe: a failure's message
            // would be taken with the rest.
            StdoutRedirect redirect(writer.Get());
            redirected = redirect.Active();
            row.write();
            for (std::string text;
                 takes.size() < 8 && !(text = TakeBufferedStdout(row.mostBytes)).empty();)
                takes.push_back(text);
            _setmode(_fileno(stdout), _O_BINARY);
        }
        ASSERT_TRUE(redirected) << row.name;
        EXPECT_EQ(takes, row.takes) << row.name;
        EXPECT_EQ(Emptied(reader.Get()), row.wentOut) << row.name;
    }
}

}  // namespace
