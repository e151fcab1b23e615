#pragma once
// The message-only window through which NPN_PluginThreadAsyncCall reaches the plug-in's main
// thread: posted to from any thread, it runs the browser's pending calls when that thread
// dispatches it.
class RecordingBrowser;

void* CreateAsyncWindow(RecordingBrowser* pBrowser);
void DestroyAsyncWindow(void* hWindow);
// Wakes the window's thread; false when the window is gone.
bool WakeAsyncWindow(void* hWindow);
