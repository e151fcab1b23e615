#pragma once
#include <string>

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
