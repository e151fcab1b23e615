/*
 * A last-chance exception filter for the whole process prints the fault and ends the process from
 * within the filter.
 */
#include "testhost/pluginhost/CrashExit.h"

#include <windows.h>

#include <cstdio>

#include "testhost/load/PluginFaults.h"

namespace {

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* pFault) {
    const EXCEPTION_RECORD& record = *pFault->ExceptionRecord;
    std::fprintf(stderr, "pluginhost: fault 0x%08lX at %p; the plug-in process ends\n",
                 static_cast<unsigned long>(record.ExceptionCode), record.ExceptionAddress);
    // TerminateProcess flushes no stdio buffers, so the line must go out first.
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), ExitCodeForFault(record));
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void EndProcessOnFault() {
    SetUnhandledExceptionFilter(OnUnhandledFault);
}
