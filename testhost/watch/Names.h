#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/desktop/DialogWindows.h"
#include "testhost/watch/Observations.h"

// The names the host gives what it saw, in its progress lines, its checks and its reports.

// "dialog 102", "dialog 103", or "an unexpected window" for 0 (made from neither of the
// plug-in's templates).
std::string TemplateName(int templateId);

// A window's title as the system holds it, in UTF-8 (also of another process); its class
// name is WindowClassName (desktop/DialogWindows.h).
std::string WindowTitle(HWND hwnd);

// "the browser window", "the plug-in window", "dialog 102 of call 1", "the desktop",
// "no window", "a window of class X" or, for one that is gone, "another window".
// className stands in for a window that is gone by now.
std::string NameWindow(HWND hwnd, const HostWindows& windows,
                       const std::vector<DialogRecord>& dialogs,
                       const std::string& className = std::string());

// "1 (IDOK)" -> "ok", 2 -> "cancel".
const char* AnswerName(int button);

// "move", "left down", ... for a mouse message.
const char* EventKindName(UINT message);
// "move, left down, left up, move" for the observed events.
std::string DescribeEventKinds(const std::vector<InjectedEvent>& events);

// "a, b, c", or "nothing" for no parts.
std::string JoinList(const std::vector<std::string>& parts);
