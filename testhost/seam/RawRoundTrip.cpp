#include "testhost/seam/RawRoundTrip.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "testhost/base/Owned.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace seam {

namespace {

// The section: a stop word, then the request and the reply, each on a cache line of its own.
const size_t kStopOffset = 0;
const size_t kRequestOffset = 64;
const size_t kReplyOffset = 128;
const DWORD kSectionBytes = 4096;
// The far side's start, and any one trip: far beyond a trip, short of a hang.
const DWORD kStartMs = 10000;
const DWORD kTripMs = 5000;

// Dispatches what came, as the channel's wait would.
void Dispatch() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits for hEvent in a message wait; false when hOther ended first or the time ran out.
bool AwaitEvent(HANDLE hEvent, HANDLE hOther, DWORD timeoutMs) {
    HANDLE handles[2] = {hEvent, hOther};
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited =
            MsgWaitForMultipleObjectsEx(2, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (waited == WAIT_OBJECT_0) return true;
        if (waited != WAIT_OBJECT_0 + 2 || GetTickCount() - start > timeoutMs) return false;
        Dispatch();
    }
}

std::string HandleArgument(HANDLE handle) {
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

HANDLE HandleOf(const char* pText) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(pText, nullptr, 10)));
}

void Fill(unsigned char* pBytes, uint32_t trip) {
    std::memset(pBytes, static_cast<int>(trip & 0xFF), kRawTripBytes);
    std::memcpy(pBytes, &trip, sizeof trip);
}

}  // namespace

bool MeasureRawRoundTrip(const std::string& hostPath, int trips, double& nsPerTrip,
                         std::string& why) {
    // Inherited by the far side, which is started for this alone.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    OwnedHandle section(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                           kSectionBytes, nullptr));
    OwnedHandle request(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    OwnedHandle reply(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    HANDLE hSelf = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &hSelf,
                    SYNCHRONIZE, TRUE, 0);
    OwnedHandle self(hSelf);
    if (!section || !request || !reply || !self) {
        why = "cannot create the section and events: " + SystemMessage(GetLastError());
        return false;
    }
    OwnedView view(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) {
        why = "cannot map the section: " + SystemMessage(GetLastError());
        return false;
    }
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    std::string commandLine = "\"" + hostPath + "\" " + kEchoOption + " " +
                              HandleArgument(section.Get()) + " " + HandleArgument(request.Get()) +
                              " " + HandleArgument(reply.Get()) + " " + HandleArgument(self.Get());
    std::wstring wideCommandLine = Widen(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(Widen(hostPath).c_str(), &wideCommandLine[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &info)) {
        why = "cannot start " + hostPath + ": " + SystemMessage(GetLastError());
        return false;
    }
    OwnedHandle farProcess(info.hProcess);
    OwnedHandle farThread(info.hThread);
    unsigned char* pRequest = pShared + kRequestOffset;
    unsigned char* pReply = pShared + kReplyOffset;
    bool answered = true;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // Trip 0 waits for the far side to start and is not counted.
    for (int trip = 0; answered && trip <= trips; ++trip) {
        if (trip == 1) QueryPerformanceCounter(&start);
        Fill(pRequest, static_cast<uint32_t>(trip));
        SetEvent(request.Get());
        answered = AwaitEvent(reply.Get(), farProcess.Get(), trip == 0 ? kStartMs : kTripMs) &&
                   std::memcmp(pRequest, pReply, kRawTripBytes) == 0;
    }
    QueryPerformanceCounter(&end);
    __atomic_store_n(reinterpret_cast<uint32_t*>(pShared + kStopOffset), 1u, __ATOMIC_SEQ_CST);
    SetEvent(request.Get());
    if (WaitForSingleObject(farProcess.Get(), kTripMs) != WAIT_OBJECT_0)
        TerminateProcess(farProcess.Get(), 1);
    if (!answered) {
        why = "the far side of the raw round trip did not answer";
        return false;
    }
    nsPerTrip = 1e9 * static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart) / trips;
    return true;
}

int RunEchoRoundTrips(int argc, char** argv) {
    if (argc != 6) return 2;
    OwnedHandle section(HandleOf(argv[2]));
    OwnedHandle request(HandleOf(argv[3]));
    OwnedHandle reply(HandleOf(argv[4]));
    OwnedHandle browser(HandleOf(argv[5]));
    OwnedView view(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 2;
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    for (;;) {
        if (!AwaitEvent(request.Get(), browser.Get(), INFINITE)) return 1;
        if (__atomic_load_n(reinterpret_cast<uint32_t*>(pShared + kStopOffset), __ATOMIC_SEQ_CST))
            return 0;
        std::memcpy(pShared + kReplyOffset, pShared + kRequestOffset, kRawTripBytes);
        SetEvent(reply.Get());
    }
}

}  // namespace seam
