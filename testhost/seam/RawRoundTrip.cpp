#include "testhost/seam/RawRoundTrip.h"

#include <cstdlib>
#include <cstring>

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"
#include "testhost/seam/Spin.h"

namespace seam {

namespace {

// The section: the stop word, each side's count and its words of waiting (the near side's
// count is the number of the trip asked for, the far side's the number it answered), then
// the request and the reply, each on a cache line of its own.
const size_t kStopOffset = 0;
const size_t kRequestCountOffset = 64;
const size_t kReplyCountOffset = 128;
struct WaitWords {
    size_t waiting;   // 1 while the side blocks in its event wait
    size_t spinning;  // 1 while it spins on the other's count
};
const WaitWords kFarWords = {192, 196};
const WaitWords kNearWords = {256, 260};
const size_t kRequestOffset = 320;
const size_t kReplyOffset = 384;
const DWORD kSectionBytes = 4096;
// The far side's start, and any one trip: far beyond a trip, short of a hang.
const DWORD kStartMs = 10000;
const DWORD kTripMs = 5000;

const char* LoopArgument(RawLoop loop) {
    return loop == RawLoop::Floor ? "floor" : "message-wait";
}

uint32_t Load(unsigned char* pShared, size_t offset) {
    return __atomic_load_n(reinterpret_cast<uint32_t*>(pShared + offset), __ATOMIC_SEQ_CST);
}

void Store(unsigned char* pShared, size_t offset, uint32_t value) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(pShared + offset), value, __ATOMIC_SEQ_CST);
}

// Dispatches what came, as the channel's wait would.
void Dispatch() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One message wait for hEvent; false when hOther ended first or the time ran out.
bool AwaitEvent(HANDLE hEvent, HANDLE hOther, DWORD timeoutMs, DWORD start) {
    HANDLE handles[2] = {hEvent, hOther};
    for (;;) {
        DWORD waited =
            MsgWaitForMultipleObjectsEx(2, handles, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (waited == WAIT_OBJECT_0) return true;
        if (waited != WAIT_OBJECT_0 + 2 || GetTickCount() - start > timeoutMs) return false;
        Dispatch();
    }
}

// The floor's wait: a look, a spin, then the event wait, saying which in the side's words,
// so that the writer sets the event only for a side that blocks. Said before the look that
// follows it: a count stored after that look finds the word set.
template <class Arrived>
bool AwaitCount(unsigned char* pShared, const WaitWords& words, Spinner& spinner, HANDLE hEvent,
                HANDLE hOther, DWORD timeoutMs, Arrived arrived) {
    if (arrived()) return true;
    Store(pShared, words.spinning, 1);
    if (spinner.Spin(arrived)) {
        Store(pShared, words.spinning, 0);
        return true;
    }
    Store(pShared, words.waiting, 1);
    Store(pShared, words.spinning, 0);
    DWORD start = GetTickCount();
    bool ok = true;
    while (ok && !arrived()) ok = AwaitEvent(hEvent, hOther, timeoutMs, start);
    Store(pShared, words.waiting, 0);
    return ok;
}

// The floor's wake: the other side's event only when it blocks.
void WakeIfBlocked(unsigned char* pShared, const WaitWords& words, HANDLE hEvent) {
    if (Load(pShared, words.spinning) == 0 && Load(pShared, words.waiting) != 0) SetEvent(hEvent);
}

// An inherited handle has the same value in the child, so the number alone is enough to pass it
// on. HandleOf turns the text back.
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

RawRoundTrip::~RawRoundTrip() {
    End();
}

bool RawRoundTrip::Start(const std::string& hostPath, std::string& why) {
    // Inherited by the far side, which is started for this alone.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    section.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0,
                                     kSectionBytes, nullptr));
    request.Reset(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    reply.Reset(CreateEventW(&inherited, FALSE, FALSE, nullptr));
    HANDLE hSelf = nullptr;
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
    std::string commandLine = "\"" + hostPath + "\" " + kEchoOption + " " + LoopArgument(loop) +
                              " " + HandleArgument(section.Get()) + " " +
                              HandleArgument(request.Get()) + " " + HandleArgument(reply.Get()) +
                              " " + HandleArgument(self.Get());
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
    if (!Trip(kStartMs)) {
        why = "the far side of the raw round trip did not start";
        End();
        return false;
    }
    return true;
}

bool RawRoundTrip::Trip(DWORD timeoutMs) {
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    const uint32_t trip = nextTrip++;
    Fill(pShared + kRequestOffset, trip);
    bool answered = false;
    if (loop == RawLoop::Floor) {
        Store(pShared, kRequestCountOffset, trip);
        WakeIfBlocked(pShared, kFarWords, request.Get());
        answered =
            AwaitCount(pShared, kNearWords, spinner, reply.Get(), farProcess.Get(), timeoutMs,
                       [pShared, trip]() { return Load(pShared, kReplyCountOffset) == trip; });
    } else {
        SetEvent(request.Get());
        answered = AwaitEvent(reply.Get(), farProcess.Get(), timeoutMs, GetTickCount());
    }
    return answered &&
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
        if (!Trip(kTripMs)) {
            why = "the far side of the raw round trip did not answer";
            End();
            return false;
        }
    }
    QueryPerformanceCounter(&end);
    nsPerTrip = 1e9 * static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart) / trips;
    return true;
}

void RawRoundTrip::End() {
    if (farProcess) {
        unsigned char* pShared = static_cast<unsigned char*>(view.Get());
        Store(pShared, kStopOffset, 1);
        Store(pShared, kRequestCountOffset, nextTrip++);
        SetEvent(request.Get());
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
    if (argc != 7) return 2;
    const bool floor = std::strcmp(argv[2], LoopArgument(RawLoop::Floor)) == 0;
    if (!floor && std::strcmp(argv[2], LoopArgument(RawLoop::MessageWait)) != 0) return 2;
    OwnedHandle section(HandleOf(argv[3]));
    OwnedHandle request(HandleOf(argv[4]));
    OwnedHandle reply(HandleOf(argv[5]));
    OwnedHandle browser(HandleOf(argv[6]));
    OwnedView view(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
    if (!view) return 2;
    unsigned char* pShared = static_cast<unsigned char*>(view.Get());
    Spinner spinner;
    uint32_t answered = 0;
    for (;;) {
        bool asked = false;
        if (floor) {
            asked = AwaitCount(
                pShared, kFarWords, spinner, request.Get(), browser.Get(), INFINITE,
                [pShared, answered]() { return Load(pShared, kRequestCountOffset) != answered; });
        } else {
            asked = AwaitEvent(request.Get(), browser.Get(), INFINITE, GetTickCount());
        }
        if (!asked) return 1;
        if (Load(pShared, kStopOffset) != 0) return 0;
        const uint32_t asking = Load(pShared, kRequestCountOffset);
        std::memcpy(pShared + kReplyOffset, pShared + kRequestOffset, kRawTripBytes);
        if (floor) {
            answered = asking;
            Store(pShared, kReplyCountOffset, answered);
            WakeIfBlocked(pShared, kNearWords, reply.Get());
        } else {
            SetEvent(reply.Get());
        }
    }
}

}  // namespace seam
