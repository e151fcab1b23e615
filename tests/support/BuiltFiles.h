#pragma once
#include <string>

// Path of the built plug-in DLL as a Windows path (a Unix path from the build becomes a
// path on Wine's Z: drive).
std::string BuiltPluginPath();

// Turns a path as the build system writes it into one that LoadLibrary accepts.
std::string ToWindowsPath(const std::string& path);
