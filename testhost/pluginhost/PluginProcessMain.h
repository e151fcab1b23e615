#pragma once
#include <windows.h>

#include <string>

// Exit codes of the plug-in process.
constexpr int kPluginProcessDone = 0;       // the browser asked it to end
constexpr int kPluginProcessUsage = 2;      // bad command line
constexpr int kPluginProcessNoPipe = 3;     // the browser's pipes could not be opened
constexpr int kPluginProcessPipeBroke = 4;  // the browser went away or broke the pipe

// The plug-in process: connects to the pipes named pipeName of the browser, the process
// browserId (any other process holding them is a fault), serves the browser's
// requests until it asks the process to end, and returns the exit code. When the pipe breaks
// the process ends at once, wherever its thread is (a dialog included), so none is left
// behind a browser that is gone.
int RunPluginProcess(const std::string& pipeName, DWORD browserId);

// The command line: --pipe NAME --browser ID. False with a reason otherwise.
bool ParsePluginProcessArgs(int argc, char** argv, std::string& pipeName, DWORD& browserId,
                            std::string& error);
