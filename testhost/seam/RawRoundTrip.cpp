/*
 * Times a bare exchange between two processes. Start creates an inheritable section and events,
 * launches the far process with their handle values on its command line, and makes one uncounted
 * trip to see that it runs. A trip fills the request area, signals the request event, waits for
 * the reply event and compares the two areas; RunEchoRoundTrips is the loop that copies and
 * answers at the other end. A failed trip calls End, after which Measure refuses until Start
 * succeeds again.
 */
#include "testhost/seam/RawRoundTrip.h"

#include <cstdlib>
#include <cstring>

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace seam {

namespace {

// The section: a stop word, then the request and the reply, each on a cache line of its own.
const size_t kStopOffset = 0;
// With kRawTripBytes at 64, the request fills bytes 64 to 127 and the reply 128 to 191, so the
// areas do not overlap.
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
    // The lowest signalled index wins, so a reply that arrived just before the other process ended
    // still counts.
    HANDLE handles[2] = {hEvent, hOther};
    DWORD start = GetTickCount();
    for (;;) {
        DWORD waited =
            MsgWaitForMultipleObjectsEx(2, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (waited == WAIT_OBJECT_0) return true;
        // Index 2 means window messages came; any other result ends the wait. The unsigned tick
        // difference stays right when the tick count wraps, and with INFINITE it can never exceed
        // the limit.
        if (waited != WAIT_OBJECT_0 + 2 || GetTickCount() - start > timeoutMs) return false;
        Dispatch();
    }
}

// An inherited handle has the same value in the child, so the number alone is enough to pass it
// on. HandleOf turns the text back.
std::string HandleArgument(HANDLE handle) {
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

HANDLE HandleOf(const char* pText) {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(pText, nullptr, 10)));
}

// The trip number goes in the first four bytes and its low byte in the rest, so the reply left by
// the trip before does not match. Trip 258 gives 02 01 00 00, then sixty bytes of 02.
void Fill(unsigned char* pBytes, unsigned trip) {
    std::memset(pBytes, static_cast<int>(trip & 0xFF), kRawTripBytes);
    std::memcpy(pBytes, &trip, sizeof trip);
}

}  // namespace

RawRoundTrip::~RawRoundTrip() {
    End();
}

bool RawRoundTrip::Start(const std::string& hostPath, std::string& why) {
    // Inherited by the far side, which is started for this alone.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    section.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                     kSectionBytes, nullptr));
    // Both events are auto-reset and start unsignalled: one wait uses up one signal, so the next
    // trip needs a new one.
    request.Reset(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    reply.Reset(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    HANDLE hSelf = nullptr;
    // GetCurrentProcess gives a pseudo handle that would mean the child itself once used there, so
    // a real, inheritable one is made. SYNCHRONIZE is enough for waiting on it.
    DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &hSelf,
                    SYNCHRONIZE, TRUE, 0);
    self.Reset(hSelf);
    if (!section || !request || !reply || !self) {
        why = "cannot create the section and events: " + SystemMessage(GetLastError());
        return false;
    }
    view.Reset(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) {
        why = "cannot map the section: " + SystemMessage(GetLastError());
        return false;
    }
    // RunEchoRoundTrips reads the handles by position, as argv[2] to argv[5]; the order here must
    // stay the same.
    std::string commandLine = "\"" + hostPath + "\" " + kEchoOption + " " +
                              HandleArgument(section.Get()) + " " + HandleArgument(request.Get()) +
                              " " + HandleArgument(reply.Get()) + " " + HandleArgument(self.Get());
    // CreateProcessW may write into the command line, so it gets a buffer of its own that can be
    // changed.
    std::wstring wideCommandLine = Widen(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(Widen(hostPath).c_str(), &wideCommandLine[0], nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &info)) {
        why = "cannot start " + hostPath + ": " + SystemMessage(GetLastError());
        return false;
    }
    farProcess.Reset(info.hProcess);
    OwnedHandle thread(info.hThread);
    // The first trip waits for the far side to start and is not counted.
    if (!Trip(nextTrip++, kStartMs)) {
        why = "the far side of the raw round trip did not start";
        End();
        return false;
    }
    return true;
}

bool RawRoundTrip::Trip(unsigned trip, DWORD timeoutMs) {
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    // The request must be complete before the event is set, since the far side copies it as soon
    // as it wakes.
    Fill(pShared + kRequestOffset, trip);
    SetEvent(request.Get());
    return AwaitEvent(reply.Get(), farProcess.Get(), timeoutMs) &&
           std::memcmp(pShared + kRequestOffset, pShared + kReplyOffset, kRawTripBytes) == 0;
}

bool RawRoundTrip::Measure(int trips, double& nsPerTrip, std::string& why) {
    if (!farProcess) {
        why = "the far side of the raw round trip is not running";
        return false;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < trips; ++i) {
        if (!Trip(nextTrip++, kTripMs)) {
            why = "the far side of the raw round trip did not answer";
            End();
            return false;
        }
    }
    QueryPerformanceCounter(&end);
    // Ticks become nanoseconds, then a mean: 50,000 ticks at 10,000,000 a second over 1,000 trips
    // give 5,000 ns. trips divides, so it must be above zero.
    nsPerTrip = 1e9 * static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart) / trips;
    return true;
}

void RawRoundTrip::End() {
    if (farProcess) {
        // The stop word is stored before the request event is set, because the far side looks at
        // it right after waking. A running far process implies a mapped view: Start maps it first.
        __atomic_store_n(static_cast<uint32_t*>(view.Get()) + kStopOffset / 4, 1u,
                         __ATOMIC_SEQ_CST);
        SetEvent(request.Get());
        // A far side that does not leave within kTripMs is terminated, so End does not wait for it
        // forever.
        if (WaitForSingleObject(farProcess.Get(), kTripMs) != WAIT_OBJECT_0)
            TerminateProcess(farProcess.Get(), 1);
        farProcess.Reset();
    }
    view.Reset();
    section.Reset();
    request.Reset();
    reply.Reset();
    self.Reset();
}

int RunEchoRoundTrips(int argc, char** argv) {
    // Six arguments are the program, the option and four handles. The status is 2 for a failed
    // setup, 1 when the wait fails, as when the measuring process ends, and 0 when told to stop.
    if (argc != 6) return 2;
    OwnedHandle section(HandleOf(argv[2]));
    OwnedHandle request(HandleOf(argv[3]));
    OwnedHandle reply(HandleOf(argv[4]));
    OwnedHandle browser(HandleOf(argv[5]));
    OwnedView view(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 2;
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    for (;;) {
        // The wait needs no time limit, since the end of the measuring process also wakes it.
        if (!AwaitEvent(request.Get(), browser.Get(), INFINITE)) return 1;
        if (__atomic_load_n(reinterpret_cast<uint32_t*>(pShared + kStopOffset), __ATOMIC_SEQ_CST))
            return 0;
        std::memcpy(pShared + kReplyOffset, pShared + kRequestOffset, kRawTripBytes);
        SetEvent(reply.Get());
    }
}

}  // namespace seam
