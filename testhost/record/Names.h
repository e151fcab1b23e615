#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/record/Observed.h"

// The names the host gives what it saw, in its progress lines, its checks and its reports,
// from the record alone: a window gone by now is named by what was recorded as it was seen.

// "dialog 102", "dialog 103", or "an unexpected window" for 0 (made from neither of the
// plug-in's templates).
std::string TemplateName(int templateId);

// "the browser window", "the plug-in window", "dialog 102 of call 1", "the desktop",
// "no window", "a window of class X" (its class as recorded when it was seen) or, with no
// class recorded, "another window".
std::string NameWindow(HWND hwnd, const HostWindows& windows,
                       const std::vector<DialogRecord>& dialogs,
                       const std::string& className = std::string());

// "1 (IDOK)" -> "ok", 2 -> "cancel"; AnswerFromName reads them back (0 for another name).
const char* AnswerName(int button);
int AnswerFromName(const std::string& name);

// "move", "left down", ... for a mouse message; EventKindFromName reads them back (0 for
// "other").
const char* EventKindName(UINT message);
UINT EventKindFromName(const std::string& name);
// "move, left down, left up, move" for the observed events.
std::string DescribeEventKinds(const std::vector<InjectedEvent>& events);

// "a, b, c", or "nothing" for no parts.
std::string JoinList(const std::vector<std::string>& parts);
