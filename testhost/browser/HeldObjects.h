#pragma once
// Objects the plug-in holds references to, by the way it got them: each object it made with
// NPN_CreateObject and the window object it took with NPN_GetValue. When its instance is
// destroyed it must hold none; those left are named by their class and how they came.
#include <string>

#include "npruntime.h"
#include "testhost/record/HeldObject.h"

// How the plug-in got an object.
enum class Obtained { Created, WindowObject };

// The class of an object: the module and offset where its NPClass lies ("npX.dll+0x4020"),
// or its address when it lies in no module.
std::string ClassText(const NPClass* pClass);
