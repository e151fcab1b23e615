#pragma once
#include <windows.h>

namespace seam {

// How the browser tells a plug-in process whose main thread still dispatches messages from
// one that is hung. The browser posts kPingMessage to the plug-in process's message-only
// window of class kPingWindowClass, made by its main thread, with the browser's answer window
// as wParam and a sequence number as lParam. Whatever loop runs on that thread dispatches it
// (the pipe's wait, a modal dialog's loop), and the window posts kPingAnswerMessage with the
// same number back to the answer window as lParam, and as wParam the tick (GetTickCount) at
// which it dispatched the ping: the browser may read the answer much later (busy between two
// waits, or descheduled on a loaded machine), and the plug-in thread's own tick tells how long
// the ping waited there. A thread that dispatches nothing answers nothing.
constexpr char kPingWindowClass[] = "TessavokPluginPing";
const UINT kPingMessage = WM_APP + 0x60;
const UINT kPingAnswerMessage = WM_APP + 0x61;

}  // namespace seam
