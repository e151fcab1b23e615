/*
 * Registers a vectored exception handler that reports hardware-style faults to the judge and
 * leaves their handling to whoever comes next. An exception passes a filter by code, then a count
 * shared by the process's threads; its address becomes text in a stack buffer, sent with the code
 * through the record pipe.
 */
#include "testhost/app/FaultNotice.h"

#include <windows.h>

#include "testhost/stream/RecordPipe.h"

namespace {

// A plug-in that handles faults of its own by the thousand is told of no more than these.
const LONG kMostFaultsTold = 64;
volatile LONG gFaultsTold = 0;

bool IsFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case STATUS_STACK_BUFFER_OVERRUN:
        return true;
    default:
        return false;
    }
}

// "npX.dll+0x1234", or "0x6B581234" outside every module, into pOut; no heap.
void WhereOf(const void* address, char* pOut, size_t room) {
    static const char kHex[] = "0123456789ABCDEF";
    size_t at = 0;
    HMODULE hModule = nullptr;
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    // The lookup by address takes no reference on the module, so there is none to release.
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &hModule)) {
        wchar_t path[MAX_PATH] = {};
        DWORD length = GetModuleFileNameW(hModule, path, MAX_PATH);
        const wchar_t* pName = path;
        for (DWORD i = 0; i < length; ++i) {
            if (path[i] == L'\\' || path[i] == L'/') pName = path + i + 1;
        }
        // The 24 bytes held back cover '+', "0x", up to 16 digits and the terminator.
        int bytes = WideCharToMultiByte(CP_UTF8, 0, pName, -1, pOut, static_cast<int>(room) - 24,
                                        nullptr, nullptr);
        // The count includes the terminator, which '+' then overwrites.
        at = bytes > 0 ? static_cast<size_t>(bytes - 1) : 0;
        pOut[at++] = '+';
        offset -= reinterpret_cast<uintptr_t>(hModule);
    }
    pOut[at++] = '0';
    pOut[at++] = 'x';
    int digits = 1;
    while (digits < 16 && (offset >> (4 * digits)) != 0) ++digits;
    // Short offsets are padded: 0x2A is written as 0x002A.
    if (digits < 4) digits = 4;
    for (int i = digits - 1; i >= 0; --i) pOut[at++] = kHex[(offset >> (4 * i)) & 15];
    pOut[at] = '\0';
}

LONG WINAPI TellJudge(EXCEPTION_POINTERS* pFault) {
    const EXCEPTION_RECORD* pRecord = pFault->ExceptionRecord;
    // The code is tested first, so other exceptions don't use up the count; the 64th fault is
    // told, the 65th is not.
    if (!IsFault(pRecord->ExceptionCode) || InterlockedIncrement(&gFaultsTold) > kMostFaultsTold)
        return EXCEPTION_CONTINUE_SEARCH;
    char where[MAX_PATH * 3 + 32];
    WhereOf(pRecord->ExceptionAddress, where, sizeof where);
    stream::SendFault(pRecord->ExceptionCode, where);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void TellJudgeOfFaults() {
    // A nonzero first argument puts the handler ahead of those already registered.
    AddVectoredExceptionHandler(1, TellJudge);
}
