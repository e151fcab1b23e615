/*
 * Defines the one instance handle the library shares, null until process attach.
 */
#include "entry/ModuleHandle.h"

HINSTANCE gModuleHandle = nullptr;
