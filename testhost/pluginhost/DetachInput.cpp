/*
 * Checks the environment for the request, finds the thread that owns the parent window, and
 * detaches the calling thread's input queue from it, reporting either outcome.
 */
#include "testhost/pluginhost/DetachInput.h"

#include <cstdio>

#include "testhost/seam/InputTie.h"

bool DetachInputIfAsked(HWND pluginWindow) {
    wchar_t value[4] = {};
    DWORD length = GetEnvironmentVariableW(seam::kDetachInputVariable, value, 4);
    // The length excludes the terminator when the value fits: "1" gives 1, an unset variable 0 and
    // "12" 2, so only exactly "1" asks for the detachment.
    if (length != 1 || value[0] != L'1' || pluginWindow == nullptr) return false;
    DWORD browserThread = GetWindowThreadProcessId(GetParent(pluginWindow), nullptr);
    // A thread number of 0 means that no parent window was found; the attempt is then skipped and
    // reported as a failure.
    BOOL detached =
        browserThread != 0 && AttachThreadInput(GetCurrentThreadId(), browserThread, FALSE);
    if (detached) {
        std::fprintf(stderr, "pluginhost: input queue untied from the browser's thread %lu\n",
                     static_cast<unsigned long>(browserThread));
    } else {
        std::fprintf(stderr,
                     "pluginhost: input queue NOT untied from the browser's thread %lu (error "
                     "%lu)\n",
                     static_cast<unsigned long>(browserThread),
                     static_cast<unsigned long>(GetLastError()));
    }
    return detached != FALSE;
}
