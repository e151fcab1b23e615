#include "testhost/pluginprocess/RemotePlugin.h"

#include <cstdio>
#include <cstring>

#include "testhost/base/PluginFaults.h"

namespace {

using seam::Operation;

RemotePlugin* gRemotePlugin = nullptr;

// The plug-in process makes its pipes' other ends within this; its start is about a second.
const DWORD kConnectTimeoutMs = 15000;
// After Quit the process ends by itself; a process that does not is ended.
const DWORD kQuitGraceMs = 5000;

// NPN_GetValue answers that are objects; the rest fit in a pointer.
bool IsObjectVariable(uint32_t variable) {
    return variable == NPNVWindowNPObject || variable == NPNVPluginElementNPObject;
}

}  // namespace

RemotePlugin::RemotePlugin(RecordingBrowser& browserIn)
    : browser(browserIn),
      runtime(browserIn),
      channel(transport, "the plug-in process"),
      bridge(runtime, channel) {
    gRemotePlugin = this;
}

RemotePlugin::~RemotePlugin() {
    Unload();
    if (gRemotePlugin == this) gRemotePlugin = nullptr;
}

RemotePlugin* RemotePlugin::Current() {
    return gRemotePlugin;
}

std::string RemotePlugin::Fault() const {
    if (!loadFault.empty() || quitAnswered) return loadFault;
    std::string fault = channel.Fault();
    std::string cause = FaultCauseOfExitCode(process.ExitCode());
    if (!cause.empty()) return cause + " (the plug-in process ended)";
    if (fault.empty() || process.ExitCode() == STILL_ACTIVE) return fault;
    if (process.EndedByBrowser()) return fault + "; testhost ended the plug-in process";
    return fault + "; the plug-in process had ended with code " +
           std::to_string(process.ExitCode());
}

HWND RemotePlugin::PluginWindow(NPP npp) const {
    uint32_t id = IdOf(npp);
    auto found = instances.find(id);
    return found != instances.end() ? found->second.hPluginWindow : nullptr;
}

seam::ObjectLedger RemotePlugin::BrowserLedger() const {
    return seam::LedgerOf(browser, &bridge);
}

NPP RemotePlugin::FindNpp(uint32_t id) const {
    auto found = instances.find(id);
    return found != instances.end() ? found->second.npp : nullptr;
}

uint32_t RemotePlugin::IdOf(NPP npp) const {
    for (const auto& entry : instances) {
        if (entry.second.npp == npp) return entry.first;
    }
    return 0;
}

// --- Life of the plug-in process ------------------------------------------------------------

bool RemotePlugin::Load(const std::string& path, std::string& error, const std::string& hostPath) {
    quitAnswered = false;
    std::string pipeName = seam::PipeTransport::UniqueName();
    std::string exePath = hostPath.empty() ? PluginProcess::HostPath() : hostPath;
    if (!transport.Listen(pipeName, loadFault) || !process.Start(exePath, pipeName, loadFault) ||
        !transport.AwaitPeer(process.Handle(), process.Id(), kConnectTimeoutMs, loadFault) ||
        !channel.Start(*this, loadFault)) {
        error = loadFault;
        Abandon();
        return false;
    }
    channelStarted = true;
    if (onProcessStarted && !onProcessStarted(loadFault)) {
        error = loadFault;
        Unload();
        return false;
    }
    seam::WireWriter body;
    body.String(path);
    std::string reply;
    if (!Ask(Operation::LoadPlugin, body, reply)) {
        error = Fault();
        return false;
    }
    seam::WireReader in(reply);
    bool loaded = in.Bool();
    std::string reason = in.String();
    if (!in.Ok() || !loaded) {
        loadFault = in.Ok() ? "the plug-in process: " + reason
                            : "a malformed answer to loading the plug-in came";
        error = loadFault;
        Unload();  // the process answers, so it is asked to end
        return false;
    }
    return true;
}

bool RemotePlugin::Start(NPNetscapeFuncs* pBrowserFuncsIn, std::string& error) {
    pBrowserFuncs = pBrowserFuncsIn;
    seam::WireWriter body;
    body.U16(pBrowserFuncs->version).U16(pBrowserFuncs->size);
    initializeAsked = true;
    std::string reply;
    if (!Ask(Operation::StartPlugin, body, reply)) {
        error = Fault();
        return false;
    }
    seam::WireReader in(reply);
    bool pluginStarted = in.Bool();
    std::string reason = in.String();
    uint16_t version = in.U16();
    if (!in.AtEnd()) {
        // The plug-in process's fault, once the plug-in ran: not a refusal of the plug-in's.
        loadFault = "a malformed answer to starting the plug-in came";
        error = loadFault;
        return false;
    }
    if (!pluginStarted) {
        error = reason;
        return false;
    }
    // The plug-in process checked that the plug-in filled these four.
    callbacks = NPPluginFuncs();
    callbacks.size = sizeof(NPPluginFuncs);
    callbacks.version = version;
    callbacks.newp = New;
    callbacks.destroy = Destroy;
    callbacks.setwindow = SetWindow;
    callbacks.getvalue = GetValue;
    started = true;
    return true;
}

void RemotePlugin::Unload() {
    if (channelStarted && !channel.Broken()) {
        std::string reply;
        if (started && Ask(Operation::Shutdown, seam::WireWriter(), reply)) {
            seam::WireReader in(reply);
            std::string problem = in.String();
            if (in.AtEnd()) shutdownProblem = problem;
        }
        if (Ask(Operation::Quit, seam::WireWriter(), reply)) {
            quitAnswered = true;
            seam::WireReader in(reply);
            pluginLedgerRead = pluginLedger.Read(in);
        }
    }
    started = false;
    // The process may end, and its pipe break, as soon as it has answered Quit.
    bool clean = channelStarted && (quitAnswered || !channel.Broken());
    channel.Stop();
    channelStarted = false;
    transport.Close();
    process.End(clean ? kQuitGraceMs : 0);
    if (!clean) bridge.DropStubs();
}

// Ends the process after a fault before the plug-in ran.
void RemotePlugin::Abandon() {
    channel.Stop();
    channelStarted = false;
    transport.Close();
    process.End(0);
}

bool RemotePlugin::Ask(Operation operation, const seam::WireWriter& body, std::string& reply) {
    if (!channelStarted) return false;
    if (channel.Call(operation, body, reply)) return true;
    // The process will not answer any more: it is ended now, not when the run ends.
    process.End(0);
    return false;
}

NPError RemotePlugin::AskForError(Operation operation, const seam::WireWriter& body) {
    std::string reply;
    if (!Ask(operation, body, reply)) return NPERR_GENERIC_ERROR;
    seam::WireReader in(reply);
    NPError result = in.I16();
    return in.Ok() ? result : NPERR_GENERIC_ERROR;
}

// --- The plug-in's callbacks, across the pipe ------------------------------------------------

NPError RemotePlugin::New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[],
                          char* argv[], NPSavedData*) {
    RemotePlugin* pSelf = Current();
    if (pSelf == nullptr || npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    uint32_t id = ++pSelf->nextInstance;
    pSelf->instances[id].npp = npp;
    seam::WireWriter body;
    body.U32(id)
        .String(type != nullptr ? type : "")
        .U16(mode)
        .U16(static_cast<uint16_t>(argc > 0 ? argc : 0));
    for (int16_t i = 0; i < argc; ++i) {
        body.String(argn != nullptr && argn[i] != nullptr ? argn[i] : "");
        body.String(argv != nullptr && argv[i] != nullptr ? argv[i] : "");
    }
    NPError result = pSelf->AskForError(Operation::NewInstance, body);
    if (result != NPERR_NO_ERROR) pSelf->instances.erase(id);
    return result;
}

NPError RemotePlugin::Destroy(NPP npp, NPSavedData** save) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    if (save != nullptr) *save = nullptr;
    seam::WireWriter body;
    body.U32(id);
    NPError result = pSelf->AskForError(Operation::DestroyInstance, body);
    pSelf->instances.erase(id);
    return result;
}

NPError RemotePlugin::SetWindow(NPP npp, NPWindow* window) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    if (window == nullptr) return NPERR_GENERIC_ERROR;
    seam::WireWriter body;
    body.U32(id)
        .Handle(window->window)
        .I32(window->x)
        .I32(window->y)
        .U32(window->width)
        .U32(window->height);
    body.U16(window->clipRect.top)
        .U16(window->clipRect.left)
        .U16(window->clipRect.bottom)
        .U16(window->clipRect.right);
    body.U32(static_cast<uint32_t>(window->type));
    std::string reply;
    if (!pSelf->Ask(Operation::SetWindow, body, reply)) return NPERR_GENERIC_ERROR;
    seam::WireReader in(reply);
    NPError result = in.I16();
    HWND hPluginWindow = static_cast<HWND>(in.Handle());
    if (!in.Ok()) return NPERR_GENERIC_ERROR;
    pSelf->instances[id].hPluginWindow = hPluginWindow;
    return result;
}

NPError RemotePlugin::GetValue(NPP npp, NPPVariable variable, void* value) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    seam::WireWriter body;
    body.U32(id).U32(static_cast<uint32_t>(variable));
    std::string reply;
    if (!pSelf->Ask(Operation::GetPluginValue, body, reply)) return NPERR_GENERIC_ERROR;
    seam::WireReader in(reply);
    NPError result = in.I16();
    uint8_t kind = in.U8();
    if (kind == static_cast<uint8_t>(seam::ValueKind::Object)) {
        bool ok = false;
        NPObject* pObject = pSelf->bridge.ReadObject(in, ok);
        if (value != nullptr) *static_cast<NPObject**>(value) = pObject;
    } else if (kind == static_cast<uint8_t>(seam::ValueKind::String)) {
        std::string text = in.String();
        const char* pText = pSelf->keptStrings.insert(text).first->c_str();
        if (value != nullptr) *static_cast<const char**>(value) = pText;
    } else if (kind == static_cast<uint8_t>(seam::ValueKind::Handle)) {
        void* pHandle = in.Handle();
        if (value != nullptr) std::memcpy(value, &pHandle, sizeof pHandle);
    }
    return in.Ok() ? result : NPERR_GENERIC_ERROR;
}

// --- The plug-in's calls into the browser ---------------------------------------------------

bool RemotePlugin::ServeRequest(Operation operation, seam::WireReader& body,
                                seam::WireWriter& reply) {
    if (seam::ObjectBridge::IsObjectOperation(operation))
        return bridge.ServeRequest(operation, body, reply);
    if (pBrowserFuncs == nullptr) return false;
    switch (operation) {
    case Operation::GetBrowserValue:
        return ServeBrowserValue(body, reply);
    case Operation::UserAgent: {
        NPP npp = FindNpp(body.U32());
        if (!body.AtEnd()) return false;
        const char* pAgent = pBrowserFuncs->uagent(npp);
        reply.Bool(pAgent != nullptr).String(pAgent != nullptr ? pAgent : "");
        return true;
    }
    case Operation::Evaluate:
        return ServeEvaluate(body, reply);
    default:
        return false;
    }
}

bool RemotePlugin::ServeBrowserValue(seam::WireReader& body, seam::WireWriter& reply) {
    NPP npp = FindNpp(body.U32());
    uint32_t variable = body.U32();
    if (!body.AtEnd()) return false;
    void* pValue = nullptr;
    NPError result = pBrowserFuncs->getvalue(npp, static_cast<NPNVariable>(variable), &pValue);
    reply.I16(result);
    if (result != NPERR_NO_ERROR) {
        reply.U8(static_cast<uint8_t>(seam::ValueKind::None));
    } else if (IsObjectVariable(variable)) {
        // The stub keeps the object for the plug-in's proxy; the caller's reference goes back.
        NPObject* pObject = static_cast<NPObject*>(pValue);
        reply.U8(static_cast<uint8_t>(seam::ValueKind::Object));
        bridge.WriteObject(reply, pObject);
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
    } else {
        reply.U8(static_cast<uint8_t>(seam::ValueKind::Handle)).Handle(pValue);
    }
    return true;
}

bool RemotePlugin::ServeEvaluate(seam::WireReader& body, seam::WireWriter& reply) {
    NPP npp = FindNpp(body.U32());
    bool ok = false;
    NPObject* pObject = bridge.ReadObject(body, ok);
    std::string script = body.String();
    if (!ok || !body.AtEnd()) {
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
        return false;
    }
    NPString text;
    text.UTF8Characters = script.c_str();
    text.UTF8Length = static_cast<uint32_t>(script.size());
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    bool answer = pBrowserFuncs->evaluate(npp, pObject, &text, &result);
    reply.Bool(answer);
    bridge.WriteVariant(reply, result);
    runtime.ReleaseVariantValue(&result);
    if (pObject != nullptr) runtime.ReleaseObject(pObject);
    return true;
}

bool RemotePlugin::ServePost(Operation operation, seam::WireReader& body) {
    if (seam::ObjectBridge::IsObjectOperation(operation)) return bridge.ServePost(operation, body);
    switch (operation) {
    case Operation::Output: {
        // The plug-in's lines join the browser's standard output where they happened.
        std::string text = body.String();
        if (!body.AtEnd()) return false;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return true;
    }
    case Operation::Status: {
        NPP npp = FindNpp(body.U32());
        std::string text = body.String();
        if (!body.AtEnd()) return false;
        if (pBrowserFuncs != nullptr) pBrowserFuncs->status(npp, text.c_str());
        return true;
    }
    case Operation::SetException: {
        bool ok = false;
        NPObject* pObject = bridge.ReadObject(body, ok);
        std::string message = body.String();
        bool wellFormed = ok && body.AtEnd();
        if (wellFormed && pBrowserFuncs != nullptr)
            pBrowserFuncs->setexception(pObject, message.c_str());
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
        return wellFormed;
    }
    case Operation::Misuse: {
        // Seen in the plug-in process, listed by this browser as its own.
        Misuse misuse;
        misuse.call = body.String();
        misuse.arguments = body.String();
        misuse.rule = body.String();
        if (!body.AtEnd()) return false;
        browser.NoteMisuse(misuse);
        return true;
    }
    case Operation::AsyncCalls: {
        uint32_t asked = body.U32();
        uint32_t run = body.U32();
        if (!body.AtEnd() || run > asked) return false;
        asyncCallsAsked = asked;
        asyncCallsRun = run;
        return true;
    }
    default:
        return false;
    }
}

void RemotePlugin::HandleSignal(Operation operation, seam::WireReader& body) {
    if (pWindowNotes == nullptr) return;
    HWND hwnd = static_cast<HWND>(body.Handle());
    if (operation == Operation::PressTarget) {
        int hitTest = body.I32();
        std::string className = body.String();
        if (body.Ok()) pWindowNotes->PressDelivered(hwnd, hitTest, className);
        return;
    }
    DWORD tick = body.U32();
    if (operation == Operation::DialogShown && body.Ok()) pWindowNotes->DialogShown(hwnd, tick);
    if (operation == Operation::DialogClosed) {
        uint32_t owner = body.U32();
        if (body.Ok() && owner <= static_cast<uint32_t>(OwnerAtClose::Disabled)) {
            pWindowNotes->DialogClosed(hwnd, tick, static_cast<OwnerAtClose>(owner));
        }
    }
}
