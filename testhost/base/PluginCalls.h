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
