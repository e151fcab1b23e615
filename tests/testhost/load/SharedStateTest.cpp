// What the plug-in changed of its process's current directory and standard output, seen by
// the watch after an entry point, once each, and named for the process it changed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <memory>
#include <string>

#include "testhost/base/WidePath.h"
#include "testhost/load/SharedState.h"
#include "testhost/record/ProcessNames.h"
#include "testhost/record/SharedStateChange.h"

namespace {

// On success the call returns the length without the terminating null, so the string is built from
// that length; a failed call returns 0 and gives an empty string.
std::wstring Directory() {
    wchar_t path[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    return std::wstring(path, length);
}

// Each change is made as a plug-in would make it, and undone after the watch has looked.
struct Change {
    virtual ~Change() = default;
    virtual void Make() = 0;
    virtual void Undo() = 0;
};

struct NoChange : Change {
    void Make() override {}
    void Undo() override {}
};

// Make reads the old directory before it moves and Undo goes back to it, so Undo depends on Make
// having run on the same object.
struct DirectoryChange : Change {
    std::wstring before;
    void Make() override {
        before = Directory();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        ASSERT_TRUE(SetCurrentDirectoryW(temp));
        // If the process already ran in the temp folder there would be nothing for the watch to
        // see. The directory is read back because GetTempPathW ends its path with a backslash, so
        // temp itself need not match.
        ASSERT_NE(Directory(), before);
    }
    void Undo() override { SetCurrentDirectoryW(before.c_str()); }
};

// The descriptor closed under the stream, as fclose(stdout) leaves it; gtest prints nothing
// in between.
struct OutputClose : Change {
    int saved = -1;
    void Make() override {
        // Text still buffered in the stream has to go out while its descriptor is open.
        std::fflush(stdout);
        // The duplicate keeps the output open under another number, which is what lets Undo bring
        // it back.
        saved = _dup(_fileno(stdout));
        ASSERT_GE(saved, 0);
        _close(_fileno(stdout));
    }
    void Undo() override {
        // The stream itself was never closed, so it works again once its descriptor is back. The
        // duplicate has then served its purpose and is closed, so no descriptor is left over.
        _dup2(saved, 1);
        _close(saved);
    }
};

struct WatchCase {
    const char* name;
    Change* (*make)();
    bool changed;
    SharedStateChange::What what;
};

// In NothingChanged the last field is a filler: the test returns before comparing it.
const WatchCase kWatchCases[] = {
    {"NothingChanged", []() -> Change* { return new NoChange; }, false,
     SharedStateChange::What::Directory},
    {"DirectoryChanged", []() -> Change* { return new DirectoryChange; }, true,
     SharedStateChange::What::Directory},
    {"OutputClosed", []() -> Change* { return new OutputClose; }, true,
     SharedStateChange::What::OutputClosed},
};

class SharedStateWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(SharedStateWatchTest, NamesEachChangeOnceWithTheCallItCameIn) {
    const WatchCase& tested = GetParam();
    const std::string before = Narrow(Directory());
    SharedStateWatch watch;
    watch.Note();
    // Nothing has changed since Note, so a result here would mean that the later one could not be
    // put down to Make.
    EXPECT_TRUE(watch.Check("NP_GetEntryPoints").empty());

    std::unique_ptr<Change> change(tested.make());
    change->Make();
    const std::string after = Narrow(Directory());
    std::vector<SharedStateChange> first = watch.Check("NP_Initialize");
    // The change is still in place, so an empty result shows that it is not reported a second time
    // under a later call's name.
    std::vector<SharedStateChange> again = watch.Check("NP_Shutdown");
    // Undone before the checks that follow, because gtest prints failures to standard output,
    // which OutputClose has closed.
    change->Undo();

    EXPECT_TRUE(again.empty());
    if (!tested.changed) {
        EXPECT_TRUE(first.empty());
        return;
    }
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].what, tested.what);
    EXPECT_EQ(first[0].call, "NP_Initialize");
    // Only a directory change has paths to compare; the output case stops at the kind and the
    // call.
    if (tested.what == SharedStateChange::What::Directory) {
        EXPECT_EQ(first[0].from, before);
        EXPECT_EQ(first[0].to, after);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SharedStateWatchTest, testing::ValuesIn(kWatchCases),
                         [](const testing::TestParamInfo<WatchCase>& info) {
                             return std::string(info.param.name);
                         });

struct SentenceCase {
    const char* name;
    SharedStateChange::What what;
    bool pluginProcess;
    const char* sentence;
};

const SentenceCase kSentenceCases[] = {
    {"DirectoryOfTheBrowserProcess", SharedStateChange::What::Directory, false,
     "the plug-in changed the browser process's current directory during NP_Initialize, "
     "from C:\\a to C:\\b"},
    {"DirectoryOfThePluginProcess", SharedStateChange::What::Directory, true,
     "the plug-in changed the plug-in process's current directory during NP_Initialize, "
     "from C:\\a to C:\\b"},
    {"OutputOfThePluginProcess", SharedStateChange::What::OutputClosed, true,
     "the plug-in closed the plug-in process's standard output during NP_Initialize"},
};

class SharedStateProblemTest : public testing::TestWithParam<SentenceCase> {};

// Both paths are filled in for each case, so the standard output sentence also shows that they are
// left out where they mean nothing.
TEST_P(SharedStateProblemTest, NamesTheProcessItChanged) {
    const SentenceCase& tested = GetParam();
    SharedStateChange change;
    change.what = tested.what;
    change.call = "NP_Initialize";
    change.from = "C:\\a";
    change.to = "C:\\b";
    Problem problem = SharedStateProblem(
        change, tested.pluginProcess ? PluginProcessName() : BrowserProcessName());
    EXPECT_EQ(problem.kind, ProblemKind::Windows);
    EXPECT_EQ(ProblemText(problem), tested.sentence);
}

INSTANTIATE_TEST_SUITE_P(Sentences, SharedStateProblemTest, testing::ValuesIn(kSentenceCases),
                         [](const testing::TestParamInfo<SentenceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
