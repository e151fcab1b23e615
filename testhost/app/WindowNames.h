#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/app/Observations.h"

// The host's own windows, so reports can name windows instead of printing handles.
struct HostWindows {
    HWND browser = nullptr;
    HWND plugin = nullptr;
};

// "dialog 102", "dialog 103", or "an unknown dialog" for 0 (neither's button layout).
std::string TemplateName(int templateId);

// "the browser window", "the plug-in window", "dialog 102 of call 1", "the desktop",
// "no window", "a window of class X" or, for one that is gone, "another window".
// className stands in for a window that is gone by now.
std::string NameWindow(HWND hwnd, const HostWindows& windows, const std::vector<DialogRecord>& dialogs,
                       const std::string& className = std::string());
