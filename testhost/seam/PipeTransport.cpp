/*
 * Joins the two processes: a handshake over two pipes hands a shared memory section to the plug-in
 * process, and the frames then travel through the section's two rings. The browser calls Listen,
 * then AwaitPeer, which ends in Offer; the plug-in process calls Connect, and its first Share,
 * Append, TakeFrame or Read takes the section in. Outgoing bytes pass through Append to the ring
 * writer, and Notify wakes the peer; incoming bytes pass from the ring reader to the splitter,
 * which cuts them into frames. The shared flag guards the rings, and Close undoes everything.
 */
#include "testhost/seam/PipeTransport.h"

#include <bcrypt.h>

#include <initializer_list>

#include "testhost/base/WidePath.h"
#include "testhost/seam/Wire.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

namespace {

// Ample for the setup, 4 + 8 * 7 = 60 bytes, since frames do not go through the pipes.
const DWORD kPipeBufferBytes = 4 * 1024;
const ULONG kNameRandomBytes = 16;
// Lets the peer set, reset and wait on an event, nothing more.
const DWORD kEventAccess = EVENT_MODIFY_STATE | SYNCHRONIZE;

std::string Failed(const std::string& what, DWORD code) {
    return what + " (error " + std::to_string(code) + ")";
}

// With a limit of one instance and the first-instance flag, the call fails when a pipe of this
// path already exists instead of joining it.
HANDLE CreatePipeEnd(const std::string& path, DWORD direction) {
    return CreateNamedPipeW(
        Widen(path).c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kPipeBufferBytes, kPipeBufferBytes, 0, nullptr);
}

// The callers start holder at 0, so a 0 in the text points to a query that failed rather than to a
// process.
std::string TakenFault(const std::string& path, ULONG holder, DWORD expected) {
    return std::string(kPipeTakenFault) + " (" + path + " is held by process " +
           std::to_string(holder) + ", not by process " + std::to_string(expected) + ")";
}

// Duplicates each local handle into the plug-in process and writes its value there into the
// setup; stops at the first that fails, with its error code.
bool GiveHandles(const HANDLE (&locals)[kSetupHandles], HANDLE hTarget,
                 HANDLE (&remotes)[kSetupHandles], WireWriter& setup, DWORD& code) {
    bool given = true;
    for (int i = 0; given && i < kSetupHandles; ++i) {
        // Index 0 must be the section: it gets the rights to map it, and the entries after it get
        // those of an event.
        DWORD access = i == 0 ? FILE_MAP_READ | FILE_MAP_WRITE : kEventAccess;
        given = DuplicateHandle(GetCurrentProcess(), locals[i], hTarget, &remotes[i], access, FALSE,
                                0) != FALSE;
        if (!given) code = GetLastError();
        // Sent as 64 bits so that the layout does not depend on the pointer size of either
        // process.
        setup.U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(remotes[i])));
    }
    return given;
}

// The setup down the pipe, waited for in full.
bool WriteSetup(HANDLE hOut, HANDLE hDone, const WireWriter& setup, DWORD& code) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = hDone;
    DWORD count = 0;
    bool written;
    // A write that finishes at once and one left pending both go on to GetOverlappedResult; only
    // another error ends here.
    if (!WriteFile(hOut, setup.Data().data(), kSetupBytes, &count, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        written = false;
    } else {
        // Waits to the end because the system uses the local overlapped and the caller's bytes
        // until the write is over.
        written = GetOverlappedResult(hOut, &overlapped, &count, TRUE) && count == kSetupBytes;
    }
    if (!written) code = GetLastError();
    return written;
}

// Closes in the plug-in process the handles given to it before the setup failed.
void TakeBackHandles(HANDLE hTarget, const HANDLE (&remotes)[kSetupHandles]) {
    for (HANDLE hRemote : remotes) {
        // The entries start null and GiveHandles stops at its first failure, so this skips the
        // ones never given. The others would stay open in the plug-in process, which never learns
        // their values.
        if (hRemote != nullptr)
            DuplicateHandle(hTarget, hRemote, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    }
}

// Starts an overlapped connection; true when the client is already there or the wait began.
bool BeginConnect(HANDLE hPipe, OVERLAPPED& overlapped, bool& connected) {
    connected = false;
    if (ConnectNamedPipe(hPipe, &overlapped)) {
        connected = true;
        return true;
    }
    DWORD error = GetLastError();
    // The client opened the pipe between its creation and this call. No wait was begun, so nothing
    // will signal the event, and the caller must go by connected instead of waiting.
    if (error == ERROR_PIPE_CONNECTED) {
        connected = true;
        return true;
    }
    return error == ERROR_IO_PENDING;
}

}  // namespace

std::string PipePath(const std::string& name, Pipe pipe) {
    return "\\\\.\\pipe\\" + name + (pipe == Pipe::Down ? "-down" : "-up");
}

PipeTransport::~PipeTransport() {
    Close();
}

std::string PipeTransport::UniqueName() {
    unsigned char bytes[kNameRandomBytes];
    // A failure gives an empty name, which Listen turns into an error.
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, kNameRandomBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string name = "npTessavok-";
    for (unsigned char byte : bytes) {
        // High four bits first: 0x3f becomes "3f" and 0x05 becomes "05", so 16 bytes always give
        // 32 digits.
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

bool PipeTransport::Listen(const std::string& name, std::string& error) {
    Close();
    if (name.empty()) {
        error = "the system gave no random bytes for the pipe's name";
        return false;
    }
    // Kept for AwaitPeer, which names the pipe's path in its fault.
    pipeName = name;
    // Marks the side that makes the section, so that ShareLocked refuses to wait for one here.
    listening = true;
    out.Reset(CreatePipeEnd(PipePath(name, Pipe::Down), PIPE_ACCESS_OUTBOUND));
    if (!out) {
        error = Failed("cannot create the pipes " + PipePath(name, Pipe::Down), GetLastError());
        return false;
    }
    in.Reset(CreatePipeEnd(PipePath(name, Pipe::Up), PIPE_ACCESS_INBOUND));
    if (!in) {
        error = Failed("cannot create the pipes " + PipePath(name, Pipe::Up), GetLastError());
        Close();
        return false;
    }
    if (!CreatePipeEvents(error)) {
        Close();
        return false;
    }
    return true;
}

bool PipeTransport::CreatePipeEvents(std::string& error) {
    for (OwnedHandle* pEvent : {&pipeDone, &ended}) {
        // Manual-reset, so a signal outlasts the wait that sees it: Read asks ended again and
        // again, and other waits may watch it too.
        pEvent->Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        if (!*pEvent) {
            error = Failed("cannot create the pipes' events", GetLastError());
            return false;
        }
    }
    return true;
}

bool PipeTransport::AwaitPeer(HANDLE hPeer, DWORD peerId, DWORD timeoutMs, std::string& error) {
    HANDLE pipes[2] = {out.Get(), in.Get()};
    const Pipe which[2] = {Pipe::Down, Pipe::Up};
    for (int i = 0; i < 2; ++i) {
        // The timeout starts afresh for each pipe.
        if (!AwaitClient(pipes[i], hPeer, timeoutMs, error)) return false;
        ULONG client = 0;
        // Checked before Offer, so that no handle is put into a process other than the expected
        // one.
        if (!GetNamedPipeClientProcessId(pipes[i], &client) || client != peerId) {
            error = TakenFault(PipePath(pipeName, which[i]), client, peerId);
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(shareLock);
    return Offer(hPeer, peerId, error);
}

bool PipeTransport::AwaitClient(HANDLE hPipe, HANDLE hPeer, DWORD timeoutMs, std::string& error) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = pipeDone.Get();
    bool connected = false;
    if (!BeginConnect(hPipe, overlapped, connected)) {
        error = Failed("the pipe could not wait for the plug-in process", GetLastError());
        return false;
    }
    if (connected) return true;
    // When both are signalled the lower index is reported, so a connection that was made counts
    // even if the process has ended since.
    HANDLE waits[2] = {pipeDone.Get(), hPeer};
    DWORD count = hPeer != nullptr ? 2 : 1;
    DWORD waited = WaitForMultipleObjects(count, waits, FALSE, timeoutMs);
    if (waited != WAIT_OBJECT_0) {
        // The pending connection still uses the local overlapped, so it is cancelled and waited
        // for before this returns.
        CancelIo(hPipe);
        DWORD ignored = 0;
        GetOverlappedResult(hPipe, &overlapped, &ignored, TRUE);
        if (waited == WAIT_OBJECT_0 + 1) {
            DWORD code = 0;
            GetExitCodeProcess(hPeer, &code);
            error = "the plug-in process ended with code " + std::to_string(code) +
                    " before it connected";
        } else {
            // Whole seconds, rounded down: 2500 ms reads as 2 s.
            error = "the plug-in process did not connect within " +
                    std::to_string(timeoutMs / 1000) + " s";
        }
        return false;
    }
    DWORD ignored = 0;
    // The event only says that the connection attempt is over; this tells whether it succeeded.
    if (!GetOverlappedResult(hPipe, &overlapped, &ignored, FALSE)) {
        error = Failed("the plug-in process's connection failed", GetLastError());
        return false;
    }
    return true;
}

// The section and its events are made here, without names, and put into the plug-in process
// only: no other process can open them.
bool PipeTransport::Offer(HANDLE hPeer, DWORD peerId, std::string& error) {
    // Closes the process handle only when it is opened here; hPeer stays the caller's.
    OwnedHandle opened;
    HANDLE hTarget = hPeer;
    if (hTarget == nullptr) {
        opened.Reset(OpenProcess(PROCESS_DUP_HANDLE, FALSE, peerId));
        hTarget = opened.Get();
        if (hTarget == nullptr) {
            error =
                Failed("cannot open the plug-in process to give it the section", GetLastError());
            return false;
        }
    }
    if (!CreateShared(error) || !MapSection(true, error)) return false;
    // The plug-in process reads these by position, so the order is part of the format. The
    // browser's out ring is the down ring, hence its events come first.
    HANDLE locals[kSetupHandles] = {section.Get(), outOwnerData.Get(), outReaderData.Get(),
                                    outRoom.Get(), inOwnerData.Get(),  inReaderData.Get(),
                                    inRoom.Get()};
    HANDLE remotes[kSetupHandles] = {};
    WireWriter setup;
    setup.U32(kSetupWord);
    DWORD code = 0;
    // Nothing is sent unless all seven handles were given, as the receiver adopts each value
    // without a test of its own.
    bool given = GiveHandles(locals, hTarget, remotes, setup, code) &&
                 WriteSetup(out.Get(), pipeDone.Get(), setup, code);
    if (!given) {
        TakeBackHandles(hTarget, remotes);
        error = Failed("cannot give the shared section to the plug-in process", code);
        return false;
    }
    WatchForEnd();
    // Set last: a thread that finds it true uses the rings without taking shareLock, so the
    // writer, the reader and the end watch must be in place.
    shared = true;
    return true;
}

bool PipeTransport::CreateShared(std::string& error) {
    // Backed by the paging file rather than a file on disk, and its pages start as zeros.
    section.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     kSectionBytes, nullptr));
    if (!section) {
        error = Failed("cannot create the shared section", GetLastError());
        return false;
    }
    // Down ring: this side writes. Up ring: this side reads.
    OwnedHandle* events[6] = {&outOwnerData, &outReaderData, &outRoom,
                              &inOwnerData,  &inReaderData,  &inRoom};
    for (OwnedHandle* pEvent : events) {
        // Auto-reset: a set made before the wait begins is remembered, and one wait uses it up.
        pEvent->Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!*pEvent) {
            error = Failed("cannot create the shared section's events", GetLastError());
            return false;
        }
    }
    return true;
}

bool PipeTransport::MapSection(bool browserSide, std::string& error) {
    view.Reset(MapViewOfFile(section.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, kSectionBytes));
    if (!view) {
        error = Failed("cannot map the shared section", GetLastError());
        return false;
    }
    unsigned char* pDown = static_cast<unsigned char*>(view.Get());
    unsigned char* pUp = pDown + kRingRegionBytes;
    // The two sides pass opposite flags, so the writer of one and the reader of the other meet in
    // the same region.
    writer.reset(new RingWriter(browserSide ? pDown : pUp));
    reader.reset(new RingReader(browserSide ? pUp : pDown));
    return true;
}

bool PipeTransport::Connect(const std::string& name, DWORD serverId, DWORD timeoutMs,
                            std::string& error) {
    Close();
    DWORD start = GetTickCount();
    std::string downPath = PipePath(name, Pipe::Down);
    std::string upPath = PipePath(name, Pipe::Up);
    // The browser made both before it started this process; waiting covers a slow start only.
    for (;;) {
        in.Reset(CreateFileW(Widen(downPath).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr));
        // The unsigned difference holds when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 0x20, or 32 ms. Even a timeout of 0 allows one try.
        if (in || GetTickCount() - start > timeoutMs) break;
        Sleep(20);
    }
    if (!in) {
        error = Failed("cannot open the pipes " + downPath, GetLastError());
        return false;
    }
    // Tried once, without the loop above: when the down pipe is there, a missing up pipe is an
    // error.
    out.Reset(CreateFileW(Widen(upPath).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr));
    if (!out) {
        error = Failed("cannot open the pipes " + upPath, GetLastError());
        Close();
        return false;
    }
    if (!CreatePipeEvents(error)) {
        Close();
        return false;
    }
    HANDLE pipes[2] = {in.Get(), out.Get()};
    const std::string* paths[2] = {&downPath, &upPath};
    for (int i = 0; i < 2; ++i) {
        ULONG server = 0;
        // Checked before Share reads the setup, so that handle values are taken only from the
        // expected browser.
        if (!GetNamedPipeServerProcessId(pipes[i], &server) || server != serverId) {
            error = TakenFault(*paths[i], server, serverId);
            Close();
            return false;
        }
    }
    return true;
}

bool PipeTransport::Share(HANDLE hStop, DWORD timeoutMs, std::string& error) {
    // Spares later calls the lock. ShareLocked looks again, since another thread may have done the
    // work while this one waited.
    if (shared) return true;
    std::lock_guard<std::mutex> guard(shareLock);
    return ShareLocked(hStop, timeoutMs, error);
}

bool PipeTransport::ShareLocked(HANDLE hStop, DWORD timeoutMs, std::string& error) {
    if (shared) return true;
    // On the browser's side only Offer shares the section, so using the rings before AwaitPeer has
    // succeeded fails here.
    if (!in || listening) {
        error = "the pipes are not connected";
        return false;
    }
    char bytes[kSetupBytes];
    if (!ReadExactly(bytes, kSetupBytes, hStop, timeoutMs)) {
        error = "the browser gave no shared section";
        return false;
    }
    std::string setup(bytes, kSetupBytes);
    WireReader values(setup);
    if (values.U32() != kSetupWord) {
        error = "the browser's setup is not of the format";
        return false;
    }
    // In the order Offer wrote them, with the names crossed: the browser's out ring is this side's
    // in ring.
    OwnedHandle* handles[kSetupHandles] = {&section,      &inOwnerData,   &inReaderData, &inRoom,
                                           &outOwnerData, &outReaderData, &outRoom};
    // The values are already handles of this process, so they are taken over as they are and Close
    // closes them.
    for (OwnedHandle* pHandle : handles)
        pHandle->Reset(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(values.U64())));
    if (!MapSection(false, error)) return false;
    WatchForEnd();
    shared = true;
    return true;
}

bool PipeTransport::ReadExactly(char* pBytes, DWORD count, HANDLE hStop, DWORD timeoutMs) {
    DWORD got = 0;
    // A pipe in byte mode may deliver the setup in pieces, say 20 bytes and then 40. Each piece
    // gets the full timeout.
    while (got < count) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = pipeDone.Get();
        DWORD now = 0;
        if (!ReadFile(in.Get(), pBytes + got, count - got, &now, &overlapped) &&
            GetLastError() != ERROR_IO_PENDING) {
            return false;
        }
        HANDLE waits[2] = {pipeDone.Get(), hStop};
        if (WaitForMultipleObjects(hStop != nullptr ? 2 : 1, waits, FALSE, timeoutMs) !=
            WAIT_OBJECT_0) {
            // Reached on a stop, a timeout or a failed wait. The read must be over before this
            // returns, or it could still write into the caller's buffer.
            CancelIo(in.Get());
            GetOverlappedResult(in.Get(), &overlapped, &now, TRUE);
            return false;
        }
        if (!GetOverlappedResult(in.Get(), &overlapped, &now, FALSE) || now == 0) return false;
        got += now;
    }
    return true;
}

// After the setup a pipe carries nothing: this read ends when the other side closes its end
// (or dies), or when it sends what it should not.
void PipeTransport::WatchForEnd() {
    // The read outlives this call, so its overlapped and its buffer are members; Close ends it
    // before they go.
    endWatch = {};
    endWatch.hEvent = ended.Get();
    DWORD got = 0;
    if (ReadFile(in.Get(), endWatchBytes, sizeof endWatchBytes, &got, &endWatch) ||
        GetLastError() == ERROR_IO_PENDING) {
        watching = true;
    } else {
        // A read that fails at once, as when the peer has already gone, signals nothing, so the
        // end is announced here. With watching false, Close has no read to cancel and Fault none
        // to ask.
        SetEvent(ended.Get());
    }
}

void PipeTransport::SetFault(const std::string& reason) {
    std::lock_guard<std::mutex> guard(faultLock);
    // The first reason stays; later ones do not replace it.
    if (fault.empty()) fault = reason;
}

std::string PipeTransport::Fault() const {
    {
        std::lock_guard<std::mutex> guard(faultLock);
        if (!fault.empty()) return fault;
    }
    DWORD got = 0;
    // Asks without waiting. A closed pipe makes the call fail, so only a read that brought bytes
    // counts as a fault.
    if (watching && GetOverlappedResult(in.Get(), &endWatch, &got, FALSE) && got != 0)
        return "bytes on the pipe after its setup came";
    return std::string();
}

bool PipeTransport::Append(const std::string& frame) {
    return Append(frame.data(), frame.size());
}

bool PipeTransport::Append(const char* pBytes, size_t count) {
    if (!shared) {
        std::string error;
        // Waits without limit for the setup, so a first write in the plug-in process can block
        // until the browser has given the section.
        if (!Share(nullptr, INFINITE, error)) return false;
    }
    size_t done = 0;
    while (done < count) {
        size_t put = 0;
        std::string corrupt;
        // Put may take fewer bytes than asked: of 25 it may take 10, and then none until the
        // reader makes room.
        if (!writer->Put(pBytes + done, count - done, put, corrupt)) {
            SetFault(corrupt);
            return false;
        }
        done += put;
        if (put != 0) unnotified = true;
        if (done < count && put == 0) {
            // The reader must hear of the bytes before this side sleeps, or each could wait for
            // the other.
            Notify();
            if (!WaitForRoom()) return false;
        }
    }
    return true;
}

bool PipeTransport::WaitForRoom() {
    RingWords& words = writer->Words();
    // Announced before the room is looked at again. The other way round, the reader could free
    // space in between, see no flag and set no event, and this side would sleep on.
    words.StoreBlocked(1);
    size_t room = 0;
    std::string corrupt;
    bool ok = writer->Room(room, corrupt);
    if (ok && room == 0) {
        HANDLE waits[2] = {outRoom.Get(), ended.Get()};
        // The peer's end gives false without a fault. A leftover room event does no harm: Append
        // tries again and comes back if the ring is still full.
        ok = WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
    } else if (!ok) {
        SetFault(corrupt);
    }
    words.StoreBlocked(0);
    return ok;
}

void PipeTransport::Notify() {
    // Nothing was put since the last notice, so repeated calls set no event.
    if (!unnotified) return;
    unnotified = false;
    // The reader's words, each read once: a reader that looks needs no event.
    RingWords& words = writer->Words();
    if (words.LoadSpinning() != 0) return;
    SetEvent(words.LoadWaiting() != 0 ? outOwnerData.Get() : outReaderData.Get());
}

bool PipeTransport::Write(const std::string& frame) {
    bool written = Append(frame);
    if (written) Notify();
    return written;
}

PipeTransport::Take PipeTransport::TakeFrame(std::string& frame, std::string& reason) {
    if (!shared && !Share(nullptr, INFINITE, reason)) return Take::Fault;
    for (;;) {
        // The splitter comes first because one take from the ring can bring several frames; each
        // call hands out one, and the ring is read only when no whole frame is left.
        switch (splitter.Next(frame, reason)) {
        case FrameSplitter::Result::Frame:
            return Take::Frame;
        case FrameSplitter::Result::Fault:
            return Take::Fault;
        case FrameSplitter::Result::NeedMore:
            break;
        }
        taken.clear();
        bool tookAny = false;
        std::string corrupt;
        if (!reader->Take(taken, kRingBytes, tookAny, corrupt)) {
            reason = corrupt;
            return Take::Fault;
        }
        // The start of an unfinished frame stays in the splitter for the next call.
        if (!tookAny) return Take::None;
        splitter.Append(taken);
        // Clearing would keep the room of an unusually large batch; swapping with an empty string
        // gives it back.
        if (taken.capacity() > kKeptBufferBytes) std::string().swap(taken);
        // The other half of WaitForRoom: the flag is looked at after the bytes are taken, so the
        // woken writer finds room.
        if (reader->Words().LoadBlocked() != 0) SetEvent(inRoom.Get());
    }
}

// Looks at the ring alone. Frames already in the splitter do not show here, so a caller should
// take frames until None before relying on it.
bool PipeTransport::HasIncoming() {
    return shared && reader->HasBytes();
}

// Does nothing before the section is shared, as there is no ring yet to carry the mark;
// SetOwnerSpinning does the same.
void PipeTransport::SetOwnerWaiting(bool waiting) {
    if (shared) reader->Words().StoreWaiting(waiting ? 1 : 0);
}

void PipeTransport::SetOwnerSpinning(bool spinning) {
    if (shared) reader->Words().StoreSpinning(spinning ? 1 : 0);
}

bool PipeTransport::Read(std::string& frame, HANDLE hStop, std::string& reason) {
    reason.clear();
    if (!Share(hStop, INFINITE, reason)) return false;
    for (;;) {
        switch (TakeFrame(frame, reason)) {
        case Take::Frame:
            return true;
        case Take::Fault:
            return false;
        case Take::None:
            break;
        }
        // Asked after the ring, so that frames already there at the start of this turn are
        // returned before the end is reported.
        if (WaitForSingleObject(ended.Get(), 0) == WAIT_OBJECT_0) {
            reason = Fault();
            return false;
        }
        // Both data events are watched, since the writer chooses between them by a flag that can
        // change meanwhile. The stop event is last, so a null one is left out by the count and
        // incoming data goes before a stop.
        HANDLE waits[4] = {inReaderData.Get(), inOwnerData.Get(), ended.Get(), hStop};
        DWORD waited = WaitForMultipleObjects(hStop != nullptr ? 4 : 3, waits, FALSE, INFINITE);
        if (waited == WAIT_OBJECT_0 + 3) return false;
    }
}

void PipeTransport::Close() {
    if (watching) {
        // The pending read still points at endWatch and its buffer, so it is cancelled and waited
        // for first. Unlike CancelIo, this call also reaches a read begun by another thread.
        CancelIoEx(in.Get(), &endWatch);
        DWORD ignored = 0;
        GetOverlappedResult(in.Get(), &endWatch, &ignored, TRUE);
        watching = false;
    }
    out.Reset();
    // Closing the pipes is what ends the peer's watching read and tells it that this side has
    // gone.
    in.Reset();
    pipeDone.Reset();
    ended.Reset();
    // Both point into the view, so they go before it is unmapped.
    writer.reset();
    reader.reset();
    view.Reset();
    section.Reset();
    outOwnerData.Reset();
    outReaderData.Reset();
    outRoom.Reset();
    inOwnerData.Reset();
    inReaderData.Reset();
    inRoom.Reset();
    // Half a frame left here would be joined to the first bytes of the next connection.
    splitter.Clear();
    taken.clear();
    unnotified = false;
    shared = false;
    listening = false;
    std::lock_guard<std::mutex> guard(faultLock);
    // A caller that wants the reason has to ask Fault before it closes.
    fault.clear();
}

}  // namespace seam
