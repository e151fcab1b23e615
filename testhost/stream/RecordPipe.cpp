/*
 * Carries events from the browser process to the judge, and answers back, over one duplex named
 * pipe. The server half uses overlapped I/O, so that a wait can also end on cancellation or on the
 * peer's exit; the client half uses blocking calls on the global gClient. Create, Address,
 * ConnectRecordStream and AwaitClient set up the link in that order, each end comparing the
 * other's process id with the expected one. After that, the client's lock keeps each event and its
 * answer together on the pipe.
 */
#include "testhost/stream/RecordPipe.h"

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"
#include "testhost/seam/PipeTransport.h"

namespace stream {

namespace {

const DWORD kPipeBufferBytes = 64 * 1024;
// Also the size of an array on the stack in Read, so raising it costs the reading thread that much
// stack.
const DWORD kReadChunkBytes = 64 * 1024;

// The event by which the judge asks for an interrupt, named after the record pipe.
std::wstring InterruptEventName(const std::string& pipeName) {
    // Both ends build this from the same pipe name: NAME-record gives Local\NAME-record-interrupt.
    return Widen("Local\\" + pipeName + "-interrupt");
}

// The end of a read or write that did not end at once (its event in io), unless cancelled
// first; false when it failed or was cancelled.
bool AwaitPending(HANDLE hPipe, OVERLAPPED& io, HANDLE hCancelled, DWORD& done) {
    // Call this straight after the failed ReadFile or WriteFile, as any other system call between
    // could replace the last error.
    if (GetLastError() != ERROR_IO_PENDING) return false;
    HANDLE waits[2] = {io.hEvent, hCancelled};
    // If both events are set, the lower index wins, so an operation that has ended counts as done
    // despite the cancel.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(hPipe);
        // Waits until the cancelled operation has really ended: the system may write to io and the
        // buffer until then, and both are on the caller's stack.
        GetOverlappedResult(hPipe, &io, &done, TRUE);
        return false;
    }
    return GetOverlappedResult(hPipe, &io, &done, FALSE) != FALSE;
}

}  // namespace

bool RecordPipeServer::Create(std::string& error) {
    name = seam::PipeTransport::UniqueName();
    if (name.empty()) {
        error = "the system gave no random bytes for the record pipe's name";
        return false;
    }
    // The suffix becomes part of the name, so it also reaches Address and the interrupt event.
    name += "-record";
    pipe.Reset(CreateNamedPipeW(
        Widen(kPipePrefix + name).c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kPipeBufferBytes, kPipeBufferBytes, 0, nullptr));
    readDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    writeDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Manual-reset and not reset here, so one Cancel reaches a waiting Read and a waiting Answer
    // alike, and makes every later Read fail at once.
    cancelled.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    interrupt.Reset(CreateEventW(nullptr, TRUE, FALSE, InterruptEventName(name).c_str()));
    if (!pipe || !readDone || !writeDone || !cancelled || !interrupt) {
        error = "cannot make the record pipe: " + SystemMessage(GetLastError());
        return false;
    }
    return true;
}

void RecordPipeServer::Interrupt() {
    // The event stays set, so a client that begins to wait only afterwards still sees the request.
    SetEvent(interrupt.Get());
}

std::string RecordPipeServer::Address() const {
    // For example 1234:NAME-record, which ConnectRecordStream splits at the first colon.
    return std::to_string(GetCurrentProcessId()) + ":" + name;
}

bool RecordPipeServer::AwaitClient(HANDLE hPeer, DWORD peerId, DWORD timeoutMs,
                                   std::string& error) {
    OVERLAPPED connect = {};
    // Borrows the event that Read uses, so this must be over before the first Read.
    connect.hEvent = readDone.Get();
    ResetEvent(readDone.Get());
    bool connected = ConnectNamedPipe(pipe.Get(), &connect) != FALSE;
    // A client that opened the pipe between its creation and this call shows up as this error,
    // which means success.
    if (!connected && GetLastError() == ERROR_PIPE_CONNECTED) connected = true;
    if (!connected && GetLastError() != ERROR_IO_PENDING) {
        error = "cannot wait on the record pipe: " + SystemMessage(GetLastError());
        return false;
    }
    if (!connected) {
        // Waiting on the peer too ends the wait as soon as that process dies, not only at the
        // timeout.
        HANDLE waits[2] = {readDone.Get(), hPeer};
        DWORD waited = WaitForMultipleObjects(2, waits, FALSE, timeoutMs);
        if (waited != WAIT_OBJECT_0) {
            CancelIo(pipe.Get());
            DWORD ignored = 0;
            // The connect structure is on this stack, so the cancelled operation must end before
            // the return.
            GetOverlappedResult(pipe.Get(), &connect, &ignored, TRUE);
            // The time is cut to whole seconds: 2500 ms reads as 2 s.
            error = waited == WAIT_OBJECT_0 + 1
                        ? "the browser process ended before it opened the record pipe"
                        : "the browser process did not open the record pipe within " +
                              std::to_string(timeoutMs / 1000) + " s";
            return false;
        }
        DWORD ignored = 0;
        if (!GetOverlappedResult(pipe.Get(), &connect, &ignored, FALSE)) {
            error = "the record pipe was not opened: " + SystemMessage(GetLastError());
            return false;
        }
    }
    ULONG client = 0;
    if (!GetNamedPipeClientProcessId(pipe.Get(), &client) || client != peerId) {
        error = "another process took the record pipe (held by process " + std::to_string(client) +
                ", not by process " + std::to_string(peerId) + ")";
        return false;
    }
    return true;
}

bool RecordPipeServer::Read(std::string& bytes) {
    // Needed because a ReadFile that finds data ends at once and never looks at the cancel event;
    // a busy client could otherwise keep Read going.
    if (WaitForSingleObject(cancelled.Get(), 0) == WAIT_OBJECT_0) return false;
    char chunk[kReadChunkBytes];
    OVERLAPPED read = {};
    read.hEvent = readDone.Get();
    ResetEvent(readDone.Get());
    DWORD got = 0;
    if (!ReadFile(pipe.Get(), chunk, sizeof chunk, &got, &read) &&
        !AwaitPending(pipe.Get(), read, cancelled.Get(), got))
        return false;
    // The pipe carries bytes without boundaries, so one Read may add part of an event or several;
    // the caller has to split them.
    bytes.append(chunk, got);
    return true;
}

void RecordPipeServer::Cancel() {
    SetEvent(cancelled.Get());
}

// Sends at most 64 KiB per write: 150000 bytes go as 65536, 65536 and 18928. It has an event of
// its own, so a Read pending on another thread is not woken by it. An empty answer writes nothing
// and succeeds.
bool RecordPipeServer::Answer(const std::string& answer) {
    size_t at = 0;
    while (at < answer.size()) {
        size_t left = answer.size() - at;
        DWORD chunk = left > kPipeBufferBytes ? kPipeBufferBytes : static_cast<DWORD>(left);
        OVERLAPPED write = {};
        write.hEvent = writeDone.Get();
        ResetEvent(writeDone.Get());
        DWORD wrote = 0;
        if (!WriteFile(pipe.Get(), answer.data() + at, chunk, &wrote, &write) &&
            !AwaitPending(pipe.Get(), write, cancelled.Get(), wrote))
            return false;
        if (wrote == 0) return false;
        at += wrote;
    }
    return true;
}

namespace {

// The browser process's end. The lock keeps events whole; the beat only tries it.
struct Client {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE interrupt = nullptr;  // set by the judge: end the run as Ctrl-C would
    // Once the last word is sent the judge answers nothing more: nothing waits for it.
    bool lastWordSent = false;
    // Usable only after ConnectRecordStream, which initializes it before it sets pipe; hence the
    // senders check the pipe first.
    CRITICAL_SECTION lock;
    // Static buffers, filled under the lock, let a beat or a fault be built without the heap. A
    // 32-bit tick count has at most 10 digits, so 16 bytes suffice.
    unsigned char beat[kHeaderBytes + 16];
    unsigned char fault[kHeaderBytes + 512];
};
Client gClient;

bool WriteAll(const void* pBytes, size_t count) {
    const char* pAt = static_cast<const char*>(pBytes);
    while (count != 0) {
        // WriteFile takes a 32-bit count, so a larger size_t goes in pieces of at most 256 MiB.
        DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
        DWORD wrote = 0;
        if (!WriteFile(gClient.pipe, pAt, chunk, &wrote, nullptr) || wrote == 0) return false;
        pAt += wrote;
        count -= wrote;
    }
    return true;
}

bool ReadAll(void* pBytes, size_t count) {
    char* pAt = static_cast<char*>(pBytes);
    while (count != 0) {
        DWORD chunk = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count);
        DWORD got = 0;
        // Zero bytes count as failure, or a pipe that yields nothing would loop here forever.
        if (!ReadFile(gClient.pipe, pAt, chunk, &got, nullptr) || got == 0) return false;
        pAt += got;
        count -= got;
    }
    return true;
}

// The judge's answer to the event just sent.
bool ReadAnswer(std::string* pAnswer) {
    unsigned char header[kAnswerHeaderBytes];
    if (!ReadAll(header, sizeof header)) return false;
    std::string answer(AnswerLength(header), '\0');
    if (!answer.empty() && !ReadAll(&answer[0], answer.size())) return false;
    // The answer is read in full even when the caller does not want it, since leftover bytes would
    // be taken for the next answer's header. On failure the caller's string stays as it was.
    if (pAnswer != nullptr) pAnswer->swap(answer);
    return true;
}

// Decimal digits of value into pOut (at least 11 bytes); returns how many.
size_t Digits(unsigned long value, char* pOut) {
    char reversed[12];
    size_t count = 0;
    // Digits come out last first: 305 is stored as 5, 0, 3 and then turned round. The test at the
    // end lets 0 yield one digit. No terminator is written.
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i) pOut[i] = reversed[count - 1 - i];
    return count;
}

}  // namespace

bool ConnectRecordStream(const std::string& address, std::string& error) {
    size_t colon = address.find(':');
    DWORD judge = 0;
    // The first character that is not a digit must be the colon: 12a:NAME fails, as the letter is
    // at 2 and the colon at 3.
    if (colon == std::string::npos || colon == 0 ||
        address.find_first_not_of("0123456789") != colon) {
        error = "not a record pipe's address: " + address;
        return false;
    }
    judge = static_cast<DWORD>(std::stoul(address.substr(0, colon)));
    std::wstring path = Widen(kPipePrefix + address.substr(colon + 1));
    // Opened without the overlapped flag, which lets ReadAll and WriteAll pass no OVERLAPPED and
    // simply block.
    HANDLE hPipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hPipe == INVALID_HANDLE_VALUE) {
        error = "cannot open the record pipe: " + SystemMessage(GetLastError());
        return false;
    }
    ULONG server = 0;
    // Checked before anything is sent, so no event goes to a process other than the one the
    // address names.
    if (!GetNamedPipeServerProcessId(hPipe, &server) || server != judge) {
        CloseHandle(hPipe);
        error = "the record pipe is held by process " + std::to_string(server) +
                ", not by the judge, process " + std::to_string(judge);
        return false;
    }
    InitializeCriticalSection(&gClient.lock);
    gClient.pipe = hPipe;
    // May come back null; the connection still counts as made, and OnJudgesInterrupt then does
    // nothing.
    gClient.interrupt =
        OpenEventW(SYNCHRONIZE, FALSE, InterruptEventName(address.substr(colon + 1)).c_str());
    return true;
}

static DWORD WINAPI AwaitJudgesInterrupt(LPVOID pCall) {
    WaitForSingleObject(gClient.interrupt, INFINITE);
    // Runs once, on this extra thread, so the callback must cope with the other threads still
    // running.
    reinterpret_cast<void (*)()>(pCall)();
    return 0;
}

void OnJudgesInterrupt(void (*onInterrupt)()) {
    if (gClient.interrupt == nullptr) return;
    // For the process's life: the thread ends with it.
    HANDLE thread = CreateThread(nullptr, 0, AwaitJudgesInterrupt,
                                 reinterpret_cast<LPVOID>(onInterrupt), 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

bool RecordStreamConnected() {
    return gClient.pipe != INVALID_HANDLE_VALUE;
}

bool SendEvent(EventKind kind, const std::string& body, std::string* pAnswer) {
    if (!RecordStreamConnected()) return false;
    std::string event = EncodeEvent(kind, body);
    // The answer belongs to this event: no other event goes between.
    EnterCriticalSection(&gClient.lock);
    bool sent = false;
    // After the last word, an event that awaits an answer is refused unsent, as ReadAnswer would
    // block; other kinds still go out.
    if (!(gClient.lastWordSent && AwaitsAnswer(kind))) {
        sent = WriteAll(event.data(), event.size()) && (!AwaitsAnswer(kind) || ReadAnswer(pAnswer));
    }
    // Set after the send, so the closing event itself still gets its answer, and set even if the
    // send failed.
    if (kind == EventKind::Ended || kind == EventKind::NotRun) gClient.lastWordSent = true;
    LeaveCriticalSection(&gClient.lock);
    return sent;
}

void SendProgress(const std::string& text) {
    // The tick count leads the text, as in "81234 loading".
    SendEvent(EventKind::Progress, std::to_string(GetTickCount()) + " " + text);
}

void SendBeat() {
    // If another thread holds the lock, perhaps while it waits for an answer, this beat is skipped
    // rather than delayed.
    if (!RecordStreamConnected() || !TryEnterCriticalSection(&gClient.lock)) return;
    char* pBody = reinterpret_cast<char*>(gClient.beat + kHeaderBytes);
    size_t length = Digits(GetTickCount(), pBody);
    EncodeHeader(EventKind::Beat, static_cast<uint32_t>(length), gClient.beat);
    WriteAll(gClient.beat, kHeaderBytes + length);
    LeaveCriticalSection(&gClient.lock);
}

void SendFault(DWORD code, const char* where) {
    if (!RecordStreamConnected()) return;
    EnterCriticalSection(&gClient.lock);
    char* pBody = reinterpret_cast<char*>(gClient.fault + kHeaderBytes);
    size_t room = sizeof gClient.fault - kHeaderBytes;
    size_t length = Digits(code, pBody);
    pBody[length++] = ' ';
    // The text is cut to the room left in 512 bytes: code 3221225477 and the space take 11,
    // leaving 501. It must not be null.
    for (const char* pAt = where; *pAt != '\0' && length < room; ++pAt) pBody[length++] = *pAt;
    EncodeHeader(EventKind::Fault, static_cast<uint32_t>(length), gClient.fault);
    WriteAll(gClient.fault, kHeaderBytes + length);
    LeaveCriticalSection(&gClient.lock);
}

}  // namespace stream
