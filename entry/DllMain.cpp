// The system calls this for every load notification of the library. Only the process attach
// matters: the dialog test later needs the module handle to find its dialog templates.
#include <windows.h>

#include "entry/ModuleHandle.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
    if (fdwReason == DLL_PROCESS_ATTACH) {
        gModuleHandle = hinstDLL;
    }
    return TRUE;
}
