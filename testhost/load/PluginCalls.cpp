/*
 * Keeps a stack of the names of running calls and one current stage, and tells a single listener
 * of each change. PluginCall pushes its name and pops it again, and PluginStage swaps its name in
 * and puts the outer one back, so both must end in the reverse order of their start, as local
 * objects do.
 */
#include "testhost/load/PluginCalls.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace {

// Written and read on the plug-in's thread only (the fault filter runs on the thread that
// faulted), so no lock.
std::vector<std::string> gCalls;
DWORD gCallThread = 0;
std::vector<std::string> gQuitCalls;

// Only the pointer is kept, so a stage's name must outlive the stage, as a string literal does.
std::atomic<const char*> gStage{nullptr};

void (*gListener)(const std::string&, const std::string&) = nullptr;

void TellListener(const std::string& ended = std::string()) {
    if (gListener == nullptr) return;
    const char* pStage = gStage.load();
    gListener(!gCalls.empty() ? gCalls.back() : pStage != nullptr ? pStage : std::string(), ended);
}

}  // namespace

PluginCall::PluginCall(const std::string& name) {
    gCallThread = GetCurrentThreadId();
    gCalls.push_back(name);
    TellListener();
}

PluginCall::~PluginCall() {
    // This has to come before the pop, because NotePostedQuit takes the name from the top of the
    // stack.
    if (TakePostedQuit()) NotePostedQuit();
    std::string ended = gCalls.back();
    gCalls.pop_back();
    TellListener(ended);
}

void OnPluginCallChange(void (*listener)(const std::string& now, const std::string& ended)) {
    gListener = listener;
}

bool TakePostedQuit() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

void NotePostedQuit() {
    gQuitCalls.push_back(CurrentPluginCall());
}

std::vector<std::string> CallsThatPostedQuit() {
    return gQuitCalls;
}

std::string CurrentPluginCall() {
    if (gCalls.empty() || GetCurrentThreadId() != gCallThread) return std::string();
    return gCalls.back();
}

PluginStage::PluginStage(const char* name) : outer(gStage.exchange(name)) {
    TellListener();
}

PluginStage::~PluginStage() {
    gStage.store(outer);
    TellListener();
}

std::string CurrentPluginStage() {
    const char* pStage = gStage.load();
    return pStage != nullptr ? pStage : std::string();
}
