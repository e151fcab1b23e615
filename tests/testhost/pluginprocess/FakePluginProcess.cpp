// A fake plug-in process for the browser's side of the seam, started by testhost in place of
// pluginhost.exe (same command line). TESSAVOK_FAKE_PEER names the row of kRoles it plays:
// a peer that connects and never answers, replies to requests never made, floods, or an
// impostor: a process other than the one the browser started that opens the pipes and plays
// the plug-in. No plug-in library is loaded: the fake answers loading and starting itself.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "npapi.h"
#include "testhost/base/Owned.h"
#include "testhost/seam/Messages.h"
#include "testhost/seam/PipeTransport.h"

namespace {

using seam::FrameKind;
using seam::Operation;

const char kRoleVariable[] = "TESSAVOK_FAKE_PEER";
const DWORD kConnectTimeoutMs = 10000;
const uint16_t kCallbacksVersion = 27;

// What the fake does at the first request after the plug-in was started (NPP_New).
enum class AtNew {
    Serve,       // answers as a plug-in whose scriptable object is missing
    Silence,     // never answers again, nor reads
    StrayReply,  // a reply to a request never made, then silence
    ZeroReply,   // a reply of sequence 0, then silence
    Flood,       // 2,500 replies of 1 MiB to requests never made
};

struct Role {
    const char* name;
    bool silentAtOnce;    // connects and never answers anything
    bool startsImpostor;  // starts another process that connects in its place
    AtNew atNew;
};

const Role kRoles[] = {
    {"silent", true, false, AtNew::Silence},
    {"silent-after-start", false, false, AtNew::Silence},
    {"stray-reply", false, false, AtNew::StrayReply},
    {"zero-reply", false, false, AtNew::ZeroReply},
    {"flood", false, false, AtNew::Flood},
    {"impostor", false, true, AtNew::Serve},
    {"impostor-child", false, false, AtNew::Serve},
};

const Role* FindRole() {
    const char* pName = std::getenv(kRoleVariable);
    for (const Role& role : kRoles) {
        if (pName != nullptr && std::strcmp(pName, role.name) == 0) return &role;
    }
    return nullptr;
}

bool Reply(seam::PipeTransport& transport, const seam::Frame& request, const std::string& body,
           uint32_t sequence) {
    seam::Frame reply;
    reply.kind = FrameKind::Reply;
    reply.sequence = sequence;
    reply.operation = request.operation;
    reply.body = body;
    return transport.Write(seam::EncodeFrame(reply));
}

void SilenceForEver() {
    for (;;) Sleep(INFINITE);
}

// The answers of a plug-in process whose plug-in has no scriptable object.
std::string ServedAnswer(Operation operation) {
    switch (operation) {
    case Operation::LoadPlugin: {
        seam::LoadReply reply;
        reply.loaded = true;
        return seam::EncodeBody(reply);
    }
    case Operation::StartPlugin: {
        seam::StartReply reply;
        reply.started = true;
        reply.callbacksVersion = kCallbacksVersion;
        return seam::EncodeBody(reply);
    }
    case Operation::NewInstance:
    case Operation::DestroyInstance: {
        seam::ErrorReply reply;
        reply.error = NPERR_NO_ERROR;
        return seam::EncodeBody(reply);
    }
    case Operation::SetWindow: {
        seam::SetWindowReply reply;
        reply.error = NPERR_NO_ERROR;
        return seam::EncodeBody(reply);
    }
    case Operation::GetPluginValue: {
        seam::ValueReply reply;
        reply.error = NPERR_GENERIC_ERROR;
        return seam::EncodeBody(reply);
    }
    case Operation::Quit:
        return seam::EncodeBody(seam::ObjectLedger());
    default:
        return std::string();
    }
}

void Misbehave(seam::PipeTransport& transport, const seam::Frame& request, AtNew atNew) {
    std::string body = ServedAnswer(request.operation);
    if (atNew == AtNew::StrayReply) Reply(transport, request, body, request.sequence + 1000);
    if (atNew == AtNew::ZeroReply) Reply(transport, request, body, 0);
    if (atNew == AtNew::Flood) {
        // Bytes of no body's layout on purpose: they answer nothing and are never read.
        std::string large(1024 * 1024, 'f');
        for (uint32_t i = 0; i < 2500; ++i) {
            if (!Reply(transport, request, large, request.sequence + 1000 + i)) break;
        }
    }
    SilenceForEver();
}

int Serve(seam::PipeTransport& transport, const Role& role) {
    if (role.silentAtOnce) SilenceForEver();
    bool started = false;
    for (;;) {
        std::string bytes;
        std::string reason;
        seam::Frame request;
        if (!transport.Read(bytes, nullptr, reason) || !seam::DecodeFrame(bytes, request)) return 4;
        if (request.kind != FrameKind::Request) continue;
        if (started && role.atNew != AtNew::Serve) Misbehave(transport, request, role.atNew);
        if (!Reply(transport, request, ServedAnswer(request.operation), request.sequence)) return 4;
        started = started || request.operation == Operation::StartPlugin;
        if (request.operation == Operation::Quit) return 0;
    }
}

// Starts this program again as impostor-child with the same command line, and stays until it
// ends, as a plug-in process would.
int StartImpostor() {
    SetEnvironmentVariableA(kRoleVariable, "impostor-child");
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string commandLine = GetCommandLineA();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(path, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        return 5;
    }
    OwnedHandle thread(info.hThread);
    OwnedHandle process(info.hProcess);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    const Role* pRole = FindRole();
    if (pRole == nullptr || argc != 5 || std::strcmp(argv[1], "--pipe") != 0) return 2;
    if (pRole->startsImpostor) return StartImpostor();
    seam::PipeTransport transport;
    std::string error;
    DWORD browserId = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    if (!transport.Connect(argv[2], browserId, kConnectTimeoutMs, error)) return 3;
    return Serve(transport, *pRole);
}
