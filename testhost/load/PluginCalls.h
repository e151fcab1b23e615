#pragma once
#include <string>
#include <vector>

// Which call into the plug-in is running, so that a fault can be put down to it. A
// PluginCall lives on the plug-in's thread for as long as the call; calls nest (a script
// call made from a dialog's message loop inside another).
class PluginCall {
public:
    explicit PluginCall(const std::string& name);  // "NPP_New", "call 1 of TestDlg", ...
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;
};

// The innermost call into the plug-in running on this thread, or empty when there is none.
std::string CurrentPluginCall();

// Takes a WM_QUIT waiting in this thread's queue; true when there was one. The browser's
// message loop would end on it, so the plug-in must never post one to the thread that calls
// it (PostQuitMessage in a window procedure of its own, say).
bool TakePostedQuit();
// A WM_QUIT that the plug-in posted to its main thread during the innermost call running on
// the browser's thread now. Each call into the plug-in that ends with a WM_QUIT waiting in
// this thread's queue notes it here itself; out of process the plug-in process tells it.
void NotePostedQuit();
// The calls during which the plug-in posted a WM_QUIT, in order ("NPP_Destroy", ...).
std::vector<std::string> CallsThatPostedQuit();

// The stage of the plug-in's life outside its instance that the browser is in, in either
// process model: "loading the library (DllMain)", "starting the plug-in (NP_GetEntryPoints,
// NP_Initialize)", "NP_Shutdown and unloading the library". Set on the browser's thread;
// read from any thread (a watch that names what hung).
class PluginStage {
public:
    explicit PluginStage(const char* name);
    ~PluginStage();
    PluginStage(const PluginStage&) = delete;
    PluginStage& operator=(const PluginStage&) = delete;

private:
    const char* outer;
};

// The stage now, or empty outside them.
std::string CurrentPluginStage();

// Told, on the browser's thread, whenever a call into the plug-in or a stage begins or ends,
// with the innermost call (or else the stage) running from then on, empty for none, and the
// call that just ended, empty when one began: a judge in another process learns what ran
// when this one went silent. Null for none.
void OnPluginCallChange(void (*listener)(const std::string& now, const std::string& ended));
