#pragma once
#include <windows.h>

// When the browser asked for it (InputTie.h), unties this thread's input queue from that of
// the thread of pluginWindow's parent, the browser's page. Called on the thread that made
// pluginWindow, just after making it; returns whether the tie was undone (false when not
// asked, or refused). Says on standard error what happened, once.
bool DetachInputIfAsked(HWND pluginWindow);
