#include "testhost/seam/PipeTransport.h"

#include <bcrypt.h>

#include "testhost/base/WidePath.h"
#include "testhost/seam/Wire.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

namespace {

const char kDownSuffix[] = "-down";  // browser -> plug-in process
const char kUpSuffix[] = "-up";      // plug-in process -> browser
const DWORD kPipeBufferBytes = 64 * 1024;
const DWORD kReadChunkBytes = 64 * 1024;
const ULONG kNameRandomBytes = 16;

std::string PipePath(const std::string& name, const char* suffix) {
    return "\\\\.\\pipe\\" + name + suffix;
}

HANDLE CreatePipeEnd(const std::string& path, DWORD direction) {
    return CreateNamedPipeW(
        Widen(path).c_str(), direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kPipeBufferBytes, kPipeBufferBytes, 0, nullptr);
}

std::string TakenFault(const std::string& path, ULONG holder, DWORD expected) {
    return std::string(kPipeTakenFault) + " (" + path + " is held by process " +
           std::to_string(holder) + ", not by process " + std::to_string(expected) + ")";
}

// Starts an overlapped connection; true when the client is already there or the wait began.
bool BeginConnect(HANDLE hPipe, OVERLAPPED& overlapped, bool& connected) {
    connected = false;
    if (ConnectNamedPipe(hPipe, &overlapped)) {
        connected = true;
        return true;
    }
    DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) {
        connected = true;
        return true;
    }
    return error == ERROR_IO_PENDING;
}

}  // namespace

PipeTransport::~PipeTransport() {
    Close();
}

std::string PipeTransport::UniqueName() {
    unsigned char bytes[kNameRandomBytes];
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, kNameRandomBytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::string();
    static const char kDigits[] = "0123456789abcdef";
    std::string name = "npTessavok-";
    for (unsigned char byte : bytes) {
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
    pipeName = name;
    out.Reset(CreatePipeEnd(PipePath(name, kDownSuffix), PIPE_ACCESS_OUTBOUND));
    in.Reset(CreatePipeEnd(PipePath(name, kUpSuffix), PIPE_ACCESS_INBOUND));
    writeDone.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    readDone.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!out || !in || !writeDone || !readDone) {
        error = "cannot create the pipes " + PipePath(name, "-*") + " (error " +
                std::to_string(GetLastError()) + ")";
        Close();
        return false;
    }
    return true;
}

bool PipeTransport::AwaitPeer(HANDLE hPeer, DWORD peerId, DWORD timeoutMs, std::string& error) {
    HANDLE pipes[2] = {out.Get(), in.Get()};
    const char* suffixes[2] = {kDownSuffix, kUpSuffix};
    for (int i = 0; i < 2; ++i) {
        if (!AwaitClient(pipes[i], hPeer, timeoutMs, error)) return false;
        ULONG client = 0;
        if (!GetNamedPipeClientProcessId(pipes[i], &client) || client != peerId) {
            error = TakenFault(PipePath(pipeName, suffixes[i]), client, peerId);
            return false;
        }
    }
    return true;
}

bool PipeTransport::AwaitClient(HANDLE hPipe, HANDLE hPeer, DWORD timeoutMs, std::string& error) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = readDone.Get();
    ResetEvent(readDone.Get());
    bool connected = false;
    if (!BeginConnect(hPipe, overlapped, connected)) {
        error = "the pipe could not wait for the plug-in process (error " +
                std::to_string(GetLastError()) + ")";
        return false;
    }
    if (connected) return true;
    HANDLE waits[2] = {readDone.Get(), hPeer};
    DWORD count = hPeer != nullptr ? 2 : 1;
    DWORD waited = WaitForMultipleObjects(count, waits, FALSE, timeoutMs);
    if (waited != WAIT_OBJECT_0) {
        CancelIo(hPipe);
        DWORD ignored = 0;
        GetOverlappedResult(hPipe, &overlapped, &ignored, TRUE);
        if (waited == WAIT_OBJECT_0 + 1) {
            DWORD code = 0;
            GetExitCodeProcess(hPeer, &code);
            error = "the plug-in process ended with code " + std::to_string(code) +
                    " before it connected";
        } else {
            error = "the plug-in process did not connect within " +
                    std::to_string(timeoutMs / 1000) + " s";
        }
        return false;
    }
    DWORD ignored = 0;
    if (!GetOverlappedResult(hPipe, &overlapped, &ignored, FALSE)) {
        error = "the plug-in process's connection failed (error " + std::to_string(GetLastError()) +
                ")";
        return false;
    }
    return true;
}

bool PipeTransport::Connect(const std::string& name, DWORD serverId, DWORD timeoutMs,
                            std::string& error) {
    Close();
    DWORD start = GetTickCount();
    std::string downPath = PipePath(name, kDownSuffix);
    std::string upPath = PipePath(name, kUpSuffix);
    // The browser made both before it started this process; waiting covers a slow start only.
    for (;;) {
        in.Reset(CreateFileW(Widen(downPath).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr));
        if (in || GetTickCount() - start > timeoutMs) break;
        Sleep(20);
    }
    if (in)
        out.Reset(CreateFileW(Widen(upPath).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr));
    writeDone.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    readDone.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!in || !out || !writeDone || !readDone) {
        error = "cannot open the pipes " + PipePath(name, "-*") + " (error " +
                std::to_string(GetLastError()) + ")";
        Close();
        return false;
    }
    HANDLE pipes[2] = {in.Get(), out.Get()};
    const std::string* paths[2] = {&downPath, &upPath};
    for (int i = 0; i < 2; ++i) {
        ULONG server = 0;
        if (!GetNamedPipeServerProcessId(pipes[i], &server) || server != serverId) {
            error = TakenFault(*paths[i], server, serverId);
            Close();
            return false;
        }
    }
    return true;
}

bool PipeTransport::Write(const std::string& frame) {
    size_t written = 0;
    while (written < frame.size()) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = writeDone.Get();
        ResetEvent(writeDone.Get());
        DWORD count = 0;
        DWORD chunk = static_cast<DWORD>(frame.size() - written);
        if (!WriteFile(out.Get(), frame.data() + written, chunk, &count, &overlapped)) {
            if (GetLastError() != ERROR_IO_PENDING) return false;
        }
        if (!GetOverlappedResult(out.Get(), &overlapped, &count, TRUE) || count == 0) return false;
        written += count;
    }
    return true;
}

bool PipeTransport::ReadSome(HANDLE hStop) {
    char buffer[kReadChunkBytes];
    OVERLAPPED overlapped = {};
    overlapped.hEvent = readDone.Get();
    ResetEvent(readDone.Get());
    DWORD got = 0;
    if (!ReadFile(in.Get(), buffer, sizeof buffer, &got, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    HANDLE waits[2] = {readDone.Get(), hStop};
    if (WaitForMultipleObjects(hStop != nullptr ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIo(in.Get());
        GetOverlappedResult(in.Get(), &overlapped, &got, TRUE);
        return false;
    }
    if (!GetOverlappedResult(in.Get(), &overlapped, &got, FALSE) || got == 0) return false;
    pending.append(buffer, got);
    return true;
}

bool PipeTransport::Read(std::string& frame, HANDLE hStop, std::string& reason) {
    for (;;) {
        if (pending.size() >= 4) {
            uint32_t length = WireReader(pending).U32();
            if (length < kHeaderBytes || length > kMaxFrameBytes) {
                reason = "a frame of " + std::to_string(length) + " bytes came, outside the format";
                return false;
            }
            if (pending.size() - 4 >= length) {
                frame = pending.substr(4, length);
                pending.erase(0, 4 + static_cast<size_t>(length));
                return true;
            }
        }
        if (!ReadSome(hStop)) return false;
    }
}

void PipeTransport::Close() {
    out.Reset();
    in.Reset();
    writeDone.Reset();
    readDone.Reset();
    pending.clear();
}

}  // namespace seam
