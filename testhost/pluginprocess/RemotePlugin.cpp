/*
 * Lets the browser use a plug-in that runs in another process as if it were loaded here. The
 * browser calls a table of four NPP functions, and each sends a request over the channel and turns
 * the answer back into NPAPI terms. Load comes first, then Start, which fills that table, and
 * Unload ends both. The plug-in's own calls and notes arrive through ServeRequest, ServePost and
 * HandleSignal, and are answered from the browser's function table or stored for later. Instances
 * cross the pipe as numbers kept in instances, objects through the bridge.
 */
#include "testhost/pluginprocess/RemotePlugin.h"

#include <cstdio>
#include <cstring>

#include "testhost/load/PluginCalls.h"
#include "testhost/load/PluginFaults.h"

namespace {

using seam::CallResult;
using seam::Operation;

// NPP callbacks are plain functions without a context argument, so they find their object here.
// The object constructed last holds the place.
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

// Unload comes first because the plug-in may still call the browser while it shuts down. The
// pointer is cleared only if no later object has taken it.
RemotePlugin::~RemotePlugin() {
    Unload();
    if (gRemotePlugin == this) gRemotePlugin = nullptr;
}

RemotePlugin* RemotePlugin::Current() {
    return gRemotePlugin;
}

// The order decides which reason wins. A load fault comes first, and once Quit was answered a
// broken pipe is expected and not reported. Then comes a fault named by the exit code, and last
// the channel's own fault. ExitCode() stays STILL_ACTIVE until PluginProcess::End has run, so how
// the process ended can be added only after that.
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

// An unknown id gives null, and the browser's function is then called with a null NPP.
NPP RemotePlugin::FindNpp(uint32_t id) const {
    auto found = instances.find(id);
    return found != instances.end() ? found->second.npp : nullptr;
}

// Searches by value, since the map is keyed by id. The callbacks take 0 to mean an instance that
// is not known here.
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
    // The order matters: the pipes must exist before the process is told their name, and the
    // process must run before its connection is awaited. The first step that fails stops the chain
    // and leaves its reason in loadFault.
    if (!transport.Listen(pipeName, loadFault) || !process.Start(exePath, pipeName, loadFault) ||
        !transport.AwaitPeer(process.Handle(), process.Id(), kConnectTimeoutMs, loadFault) ||
        !channel.Start(*this, loadFault)) {
        error = loadFault;
        Abandon();
        return false;
    }
    // Must be set before the first request, since Ask returns Broken without sending while it is
    // false.
    channelStarted = true;
    // The optional callback may refuse to go on and gives its reason in loadFault. The channel
    // works by now, so Unload can ask the process to quit.
    if (onProcessStarted && !onProcessStarted(loadFault)) {
        error = loadFault;
        Unload();
        return false;
    }
    seam::LoadRequest request;
    request.path = path;
    seam::LoadReply reply;
    CallResult called = Ask<Operation::LoadPlugin>(request, reply);
    // Ask has already ended the process here, so Fault() can tell its exit code as well.
    if (called == CallResult::Broken) {
        error = Fault();
        return false;
    }
    if (called == CallResult::Malformed || !reply.loaded) {
        loadFault = called == CallResult::Answered
                        ? "the plug-in process: " + reply.reason
                        : "a malformed answer to loading the plug-in came";
        error = loadFault;
        Unload();  // the process answers, so it is asked to end
        return false;
    }
    return true;
}

bool RemotePlugin::Start(NPNetscapeFuncs* pBrowserFuncsIn, std::string& error) {
    // Kept before the request goes out, because the plug-in may call the browser while it starts,
    // and those calls are turned away while this is null. The table must stay valid as long as
    // such calls are served.
    pBrowserFuncs = pBrowserFuncsIn;
    seam::StartRequest request;
    request.version = pBrowserFuncs->version;
    request.size = pBrowserFuncs->size;
    // Set before the answer is known, so it also holds when the process breaks during the call.
    initializeAsked = true;
    seam::StartReply reply;
    CallResult called = Ask<Operation::StartPlugin>(request, reply);
    if (called == CallResult::Broken) {
        error = Fault();
        return false;
    }
    if (called == CallResult::Malformed) {
        // The plug-in process's fault, once the plug-in ran: not a refusal of the plug-in's.
        loadFault = "a malformed answer to starting the plug-in came";
        error = loadFault;
        return false;
    }
    // A refusal by the plug-in is returned in error but not put in loadFault, so Fault() does not
    // report it as a fault of the process.
    if (!reply.started) {
        error = reply.reason;
        return false;
    }
    // The plug-in process checked that the plug-in filled these four.
    callbacks = NPPluginFuncs();
    // Only the four entries set below are filled; the others stay null, and a caller must not call
    // them.
    callbacks.size = sizeof(NPPluginFuncs);
    callbacks.version = reply.callbacksVersion;
    callbacks.newp = New;
    callbacks.destroy = Destroy;
    callbacks.setwindow = SetWindow;
    callbacks.getvalue = GetValue;
    started = true;
    return true;
}

// Asks for Shutdown if the plug-in started, then for Quit, and takes everything down whatever the
// answers were. A second call, such as the destructor's, finds channelStarted false and asks
// nothing.
void RemotePlugin::Unload() {
    if (channelStarted && !channel.Broken()) {
        seam::ShutdownReply shutdown;
        if (started && Ask<Operation::Shutdown>(seam::Empty(), shutdown) == CallResult::Answered) {
            shutdownProblem = shutdown.problem;
        }
        CallResult quit = Ask<Operation::Quit>(seam::Empty(), pluginLedger);
        // A malformed answer still shows that Quit was served, so the process is given time to
        // end; only its ledger counts as not read.
        if (quit != CallResult::Broken) {
            quitAnswered = true;
            pluginLedgerRead = quit == CallResult::Answered;
        }
    }
    started = false;
    // The process may end, and its pipe break, as soon as it has answered Quit.
    bool clean = channelStarted && (quitAnswered || !channel.Broken());
    // The channel stops before the transport it works on is closed, and the process is waited for
    // last.
    channel.Stop();
    channelStarted = false;
    transport.Close();
    // After a clean end the process gets up to 5000 ms to leave by itself. Otherwise the grace is
    // 0, and it is terminated unless it has already gone.
    process.End(clean ? kQuitGraceMs : 0);
    if (!clean) bridge.DropStubs();
}

// Ends the process after a fault before the plug-in ran.
void RemotePlugin::Abandon() {
    // Unlike Unload this sends no request, as the channel may not have started.
    channel.Stop();
    channelStarted = false;
    transport.Close();
    process.End(0);
}

// The one way requests leave this object. While it waits, the plug-in's calls can be served on
// this thread and change members, so callers should look an instance up again by id afterwards and
// not hold on to an iterator.
template <Operation operation>
CallResult RemotePlugin::Ask(const seam::BodyOf<operation>& body, seam::ReplyOf<operation>& reply) {
    if (!channelStarted) return CallResult::Broken;
    CallResult called = seam::Call<operation>(channel, body, reply);
    // The process will not answer any more: it is ended now, not when the run ends.
    if (called == CallResult::Broken) process.End(0);
    return called;
}

// A broken channel and a malformed answer both come back as NPERR_GENERIC_ERROR, which the plug-in
// itself may also return.
template <Operation operation>
NPError RemotePlugin::AskForError(const seam::BodyOf<operation>& body) {
    seam::ErrorReply reply;
    return Ask<operation>(body, reply) == CallResult::Answered ? reply.error : NPERR_GENERIC_ERROR;
}

// --- The plug-in's callbacks, across the pipe ------------------------------------------------

NPError RemotePlugin::New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[],
                          char* argv[], NPSavedData*) {
    RemotePlugin* pSelf = Current();
    if (pSelf == nullptr || npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    uint32_t id = ++pSelf->nextInstance;
    // Entered before the request, because the plug-in may call the browser from within NPP_New and
    // those calls find their NPP by this id.
    pSelf->instances[id].npp = npp;
    seam::NewInstanceRequest request;
    request.instance = id;
    request.type = type != nullptr ? type : "";
    request.mode = mode;
    // Null names, values or arrays are sent as empty strings, so the number of arguments stays
    // argc.
    for (int16_t i = 0; i < argc; ++i) {
        seam::InstanceArgument argument;
        argument.name = argn != nullptr && argn[i] != nullptr ? argn[i] : "";
        argument.value = argv != nullptr && argv[i] != nullptr ? argv[i] : "";
        request.arguments.push_back(argument);
    }
    NPError result = pSelf->AskForError<Operation::NewInstance>(request);
    // An instance that was refused, or whose request got no proper answer, is forgotten, and its
    // number is not used again.
    if (result != NPERR_NO_ERROR) pSelf->instances.erase(id);
    return result;
}

NPError RemotePlugin::Destroy(NPP npp, NPSavedData** save) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    // No saved data crosses the pipe, so the caller gets null and not a stale pointer.
    if (save != nullptr) *save = nullptr;
    seam::InstanceRequest request;
    request.instance = id;
    NPError result = pSelf->AskForError<Operation::DestroyInstance>(request);
    // Removed only after the answer, since the plug-in may still call the browser during
    // NPP_Destroy, but then whatever the result was.
    pSelf->instances.erase(id);
    return result;
}

NPError RemotePlugin::SetWindow(NPP npp, NPWindow* window) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    if (window == nullptr) return NPERR_GENERIC_ERROR;
    seam::SetWindowRequest request;
    request.instance = id;
    // This is the page's window. The plug-in gets a child of it made in its own process, and the
    // reply brings that child's handle back.
    request.pageWindow = seam::HandleToWire(window->window);
    request.x = window->x;
    request.y = window->y;
    request.width = window->width;
    request.height = window->height;
    request.clipTop = window->clipRect.top;
    request.clipLeft = window->clipRect.left;
    request.clipBottom = window->clipRect.bottom;
    request.clipRight = window->clipRect.right;
    request.windowType = static_cast<uint32_t>(window->type);
    seam::SetWindowReply reply;
    if (pSelf->Ask<Operation::SetWindow>(request, reply) != CallResult::Answered)
        return NPERR_GENERIC_ERROR;
    // Stored even when the reply carries an error, so PluginWindow() gives whatever window the
    // plug-in process reported.
    pSelf->instances[id].hPluginWindow =
        static_cast<HWND>(seam::HandleFromWire(reply.pluginWindow));
    return reply.error;
}

// The kind of the answer decides what is written to value, which needs room for a pointer. An
// answer of any other kind leaves it untouched, and the plug-in's error code is returned in each
// case.
NPError RemotePlugin::GetValue(NPP npp, NPPVariable variable, void* value) {
    RemotePlugin* pSelf = Current();
    uint32_t id = pSelf != nullptr ? pSelf->IdOf(npp) : 0;
    if (id == 0) return NPERR_INVALID_INSTANCE_ERROR;
    seam::ValueRequest request;
    request.instance = id;
    request.variable = static_cast<uint32_t>(variable);
    seam::ValueReply reply;
    if (pSelf->Ask<Operation::GetPluginValue>(request, reply) != CallResult::Answered)
        return NPERR_GENERIC_ERROR;
    const seam::WireValue& answer = reply.value;
    if (answer.kind == seam::ValueKind::Object) {
        bool ok = false;
        // The imported reference is not released here, unlike in OnEvaluate: it passes to the
        // caller, as NPAPI has it for objects from NPP_GetValue.
        NPObject* pObject = pSelf->bridge.Import(answer.object, ok);
        if (value != nullptr) *static_cast<NPObject**>(value) = pObject;
    } else if (answer.kind == seam::ValueKind::String) {
        // A set does not move its elements, so the pointer stays valid as long as the set keeps
        // them. Equal texts share one copy.
        const char* pText = pSelf->keptStrings.insert(answer.text).first->c_str();
        if (value != nullptr) *static_cast<const char**>(value) = pText;
    } else if (answer.kind == seam::ValueKind::Handle) {
        void* pHandle = seam::HandleFromWire(answer.handle);
        if (value != nullptr) std::memcpy(value, &pHandle, sizeof pHandle);
    }
    return reply.error;
}

// --- The plug-in's calls into the browser ---------------------------------------------------

bool RemotePlugin::ServeRequest(Operation operation, seam::WireReader& body,
                                seam::WireWriter& reply) {
    // Decodes the operation and passes it either to one of the On functions below or to the
    // bridge.
    return seam::ServeRequestTo(*this, bridge, operation, body, reply);
}

bool RemotePlugin::ServePost(Operation operation, seam::WireReader& body) {
    return seam::ServePostTo(*this, bridge, operation, body);
}

void RemotePlugin::HandleSignal(Operation operation, seam::WireReader& body) {
    seam::HandleSignalTo(*this, operation, body);
}

bool RemotePlugin::OnUserAgent(const seam::InstanceRequest& request, seam::UserAgentReply& reply) {
    // No browser table is known before Start, so the request fails.
    if (pBrowserFuncs == nullptr) return false;
    const char* pAgent = pBrowserFuncs->uagent(FindNpp(request.instance));
    // Sent apart from the text, so that a null answer can be told from an empty string.
    reply.present = pAgent != nullptr;
    reply.agent = pAgent != nullptr ? pAgent : "";
    return true;
}

bool RemotePlugin::OnGetBrowserValue(const seam::ValueRequest& request, seam::ValueReply& reply) {
    if (pBrowserFuncs == nullptr) return false;
    // Starts as null because an answer smaller than a pointer fills only part of it, and the whole
    // pointer is sent below.
    void* pValue = nullptr;
    NPError result = pBrowserFuncs->getvalue(FindNpp(request.instance),
                                             static_cast<NPNVariable>(request.variable), &pValue);
    reply.error = result;
    if (result != NPERR_NO_ERROR) {
        reply.value.kind = seam::ValueKind::None;
    } else if (IsObjectVariable(request.variable)) {
        // The stub keeps the object for the plug-in's proxy; the caller's reference goes back.
        NPObject* pObject = static_cast<NPObject*>(pValue);
        reply.value.kind = seam::ValueKind::Object;
        reply.value.object = bridge.Export(pObject);
        // Released only after Export; the other way round, the object could be gone before the
        // stub holds it.
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
    } else {
        reply.value.kind = seam::ValueKind::Handle;
        reply.value.handle = seam::HandleToWire(pValue);
    }
    return true;
}

bool RemotePlugin::OnEvaluate(const seam::EvaluateRequest& request, seam::ResultReply& reply) {
    if (pBrowserFuncs == nullptr) return false;
    bool ok = false;
    NPObject* pObject = bridge.Import(request.object, ok);
    if (!ok) return false;
    NPString text;
    text.UTF8Characters = request.script.c_str();
    // The length is passed explicitly, so a zero byte inside the script does not cut it short.
    text.UTF8Length = static_cast<uint32_t>(request.script.size());
    NPVariant result;
    // Made void first, so that exporting and releasing the result below is valid even if evaluate
    // fails without setting it.
    VOID_TO_NPVARIANT(result);
    reply.answer = pBrowserFuncs->evaluate(FindNpp(request.instance), pObject, &text, &result);
    reply.result = bridge.ExportVariant(result);
    // The result is exported before it is released, and the reference that Import gave is returned
    // after that.
    runtime.ReleaseVariantValue(&result);
    if (pObject != nullptr) runtime.ReleaseObject(pObject);
    return true;
}

// Writes by length and without a format, so percent signs and zero bytes in the plug-in's output
// pass unchanged.
bool RemotePlugin::OnOutput(const seam::OutputNote& note) {
    // The plug-in's lines join the browser's standard output where they happened, in its
    // buffer, as the plug-in's printf in process does: a flush per call would be a system
    // call that the same call in process does not make.
    std::fwrite(note.text.data(), 1, note.text.size(), stdout);
    return true;
}

bool RemotePlugin::OnStatus(const seam::StatusNote& note) {
    // A status that comes while no browser table is known is dropped, yet still counts as served.
    if (pBrowserFuncs != nullptr) pBrowserFuncs->status(FindNpp(note.instance), note.text.c_str());
    return true;
}

bool RemotePlugin::OnSetException(const seam::ExceptionNote& note) {
    bool ok = false;
    NPObject* pObject = bridge.Import(note.object, ok);
    if (ok && pBrowserFuncs != nullptr) pBrowserFuncs->setexception(pObject, note.message.c_str());
    // The reference from Import goes back whether or not the exception could be set.
    if (pObject != nullptr) runtime.ReleaseObject(pObject);
    return ok;
}

bool RemotePlugin::OnMisuse(const seam::MisuseNote& note) {
    // Seen in the plug-in process, listed by this browser as its own.
    if (note.otherKinds != 0) browser.NoteMisuseOfOtherKinds(note.otherKinds);
    // A note may carry only a count. With otherKinds 3 and both texts empty, 3 is passed on and no
    // entry is listed.
    if (note.call.empty() && note.rule.empty()) return true;
    Misuse misuse;
    misuse.call = note.call;
    misuse.arguments = note.arguments;
    misuse.rule = note.rule;
    misuse.more = note.more;
    browser.NoteMisuse(misuse);
    return true;
}

bool RemotePlugin::OnAsyncCalls(const seam::AsyncCallsNote& note) {
    // Each note replaces the numbers before it, so they are running totals: 5 asked followed by 7
    // asked leaves 7, not 12.
    asyncCallsAsked = note.asked;
    asyncCallsRun = note.run;
    return true;
}

bool RemotePlugin::OnWindowLeftOpen(const seam::WindowLeftOpenNote& note) {
    windowsLeftOpen.push_back({note.className, note.title});
    return true;
}

// OnTopWindow casts the number straight to the enum, so the two ranges must agree; a kind added on
// one side alone stops the build here.
static_assert(seam::TopWindowNote::kMostChange == kMostTopWindowChange,
              "the note's range is TopWindowChange's kinds");

// Served on this browser's thread, during the call it waits for.
bool RemotePlugin::OnTopWindow(const seam::TopWindowNote& note) {
    // Without a receiver the note is dropped and still counts as served.
    if (pWindowNotes == nullptr) return true;
    TopWindowChange change;
    change.kind = static_cast<TopWindowChange::Kind>(note.change);
    change.hwnd = static_cast<HWND>(seam::HandleFromWire(note.window));
    change.tick = note.tick;
    change.className = note.className;
    change.title = note.title;
    change.owner = static_cast<HWND>(seam::HandleFromWire(note.owner));
    change.ownerClass = note.ownerClass;
    change.dialog = note.dialog;
    pWindowNotes->TopWindowChanged(change);
    return true;
}

bool RemotePlugin::OnTimerLeft(const seam::TimerLeftNote& note) {
    timersLeft.push_back({note.callback, note.dueMs, note.periodMs});
    return true;
}

// Guards the cast to SharedStateChange::What in the function below in the same way.
static_assert(seam::SharedStateNote::kMostWhat == SharedStateChange::kMostWhat,
              "the note's range is SharedStateChange's kinds");

bool RemotePlugin::OnSharedStateChanged(const seam::SharedStateNote& note) {
    SharedStateChange change;
    change.what = static_cast<SharedStateChange::What>(note.what);
    change.call = note.call;
    change.from = note.from;
    change.to = note.to;
    // Appended in order of arrival, so the list shows the changes in the order the plug-in process
    // sent them.
    sharedStateChanges.push_back(change);
    return true;
}

bool RemotePlugin::OnHeldObject(const seam::HeldObjectNote& note) {
    heldAtDestroy.push_back({note.object, note.obtained, note.references});
    return true;
}

bool RemotePlugin::OnQuitPosted(const seam::Empty&) {
    NotePostedQuit();  // during the call this thread waits for
    return true;
}

// The plug-in process's notes of its windows, as its DialogMessageHook saw them.
void RemotePlugin::OnDialogShown(const seam::DialogShownNote& note) {
    // A signal has no result to return, so without a receiver it is simply ignored, as in the two
    // handlers below.
    if (pWindowNotes == nullptr) return;
    pWindowNotes->DialogShown(static_cast<HWND>(seam::HandleFromWire(note.window)), note.tick);
}

void RemotePlugin::OnDialogClosed(const seam::DialogClosedNote& note) {
    if (pWindowNotes == nullptr) return;
    // The tick is the one taken in the plug-in process, so the delay of the pipe does not shift
    // the time of closing.
    pWindowNotes->DialogClosed(static_cast<HWND>(seam::HandleFromWire(note.window)), note.tick,
                               static_cast<OwnerAtClose>(note.owner));
}

void RemotePlugin::OnPressTarget(const seam::PressTargetNote& note) {
    if (pWindowNotes == nullptr) return;
    pWindowNotes->PressDelivered(static_cast<HWND>(seam::HandleFromWire(note.window)), note.hitTest,
                                 note.className);
}
