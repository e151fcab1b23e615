// The plug-in process's standard output as it goes with each reply: what the C runtime still
// buffers and what reached the file, in the order written, whole, and as the descriptor's mode
// writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "testhost/pluginhost/OutputForwarder.h"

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
    // What each Take gives, one after another, until one gives nothing.
    std::vector<std::string> takes;
};

const Case kCases[] = {
    {"nothing written", [] {}, 1024, {}},
    {"a trace line in the buffer",
     [] { std::fputs("default method called!\n", stdout); },
     1024,
     {"default method called!\n"}},
    {"the buffer behind what went around it",
     [] {
         std::fputs("buffered\n", stdout);
         WriteAroundTheRuntime("around\n");
     },
     1024,
     {"around\nbuffered\n"}},
    {"a flush of the plug-in's own, then more",
     [] {
         std::fputs("one\n", stdout);
         std::fflush(stdout);
         std::fputs("two\n", stdout);
     },
     1024,
     {"one\ntwo\n"}},
    {"more than one take holds",
     [] { std::fputs("0123456789abcdefghij", stdout); },
     8,
     {"01234567", "89abcdef", "ghij"}},
    {"a descriptor in text mode",
     [] {
         _setmode(_fileno(stdout), _O_TEXT);
         std::fputs("line\n", stdout);
     },
     1024,
     {"line\r\n"}},
};

TEST(OutputForwarderTest, EachTakeGivesWhatWasWrittenSinceInOrder) {
    for (const Case& row : kCases) {
        std::vector<std::string> takes;
        bool active = false;
        {
            // Nothing is checked while standard output goes to the forwarder: a failure's
            // message would be taken with the rest.
            OutputForwarder output;
            active = output.Active();
            row.write();
            for (std::string text;
                 takes.size() < 8 && !(text = output.Take(row.mostBytes)).empty();)
                takes.push_back(text);
            _setmode(_fileno(stdout), _O_BINARY);
        }
        ASSERT_TRUE(active) << row.name;
        EXPECT_EQ(takes, row.takes) << row.name;
    }
}

}  // namespace
