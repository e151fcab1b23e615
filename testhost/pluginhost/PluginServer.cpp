#include "testhost/pluginhost/PluginServer.h"

#include <vector>

#include "testhost/load/PluginCalls.h"
#include "testhost/desktop/PluginWindow.h"
#include "testhost/pluginhost/DetachInput.h"
#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/TypedChannel.h"

namespace {

using seam::Operation;

// The functions in the plug-in's table have no parameter for a server, so they find it through
// this pointer. The server constructed last holds it.
PluginServer* gServer = nullptr;

// The library's own calls (DllMain, NP_GetEntryPoints, NP_Initialize, NP_Shutdown) by the
// names PluginModule gives them, as the browser names them in process.
void LookAfterLibraryCall(const std::string&, const std::string& ended) {
    if (!ended.empty() && gServer != nullptr) gServer->CheckSharedState(ended);
}

// NPP_GetValue's answers that are strings; the scriptable object is an object; the rest fit
// in a pointer (booleans, numbers).
bool IsStringVariable(uint32_t variable) {
    return variable == NPPVpluginNameString || variable == NPPVpluginDescriptionString;
}

}  // namespace

PluginServer::PluginServer(seam::Channel& channelIn)
    : channel(channelIn), runtime(local), bridge(runtime, channelIn) {
    gServer = this;
    sharedState.Note();
    OnPluginCallChange(LookAfterLibraryCall);
}

PluginServer::~PluginServer() {
    // The channel may be gone by now: nothing more goes to the browser.
    OnPluginCallChange(nullptr);
    // Windows the plug-in may have subclassed go while its code is still there.
    instances.clear();
    plugin.Unload();
    if (gServer == this) gServer = nullptr;
}

PluginServer* PluginServer::Current() {
    return gServer;
}

// Searches by value, as the map is keyed the other way round. 0 means an unknown NPP; NewInstance
// refuses 0 as an id, so the two cannot be confused.
uint32_t PluginServer::InstanceId(NPP npp) const {
    for (const auto& entry : instances) {
        if (entry.second->npp == npp) return entry.first;
    }
    return 0;
}

// Nodes of a std::set do not move when others are inserted and nothing is erased here, so the
// pointer outlasts later calls. Equal text gives the same pointer again, so repeated answers take
// no more memory.
const char* PluginServer::Keep(const std::string& text) {
    return keptStrings.insert(text).first->c_str();
}

PluginServer::Instance* PluginServer::FindInstance(uint32_t id) {
    auto found = instances.find(id);
    return found != instances.end() ? found->second.get() : nullptr;
}

void PluginServer::CheckSharedState(const std::string& call) {
    for (const SharedStateChange& change : sharedState.Check(call)) {
        seam::SharedStateNote note;
        note.what = static_cast<uint32_t>(change.what);
        note.call = change.call;
        note.from = change.from;
        note.to = change.to;
        seam::Post<Operation::SharedStateChanged>(channel, note);
    }
}

void PluginServer::SendNotes(bool afterEntryPoint) {
    // Taken, so that this process goes on; the browser puts it down to the call it is in.
    // Looked for where the browser in process looks too (PluginCall), after the entry points
    // and not after each call on an object: the look is a round of the system's message
    // queue, dearer than the whole of a call such as hasMethod.
    if (afterEntryPoint && TakePostedQuit())
        seam::Post<Operation::QuitPosted>(channel, seam::Empty());
    // Each kept misuse once with the count after it so far, and again for each growth of that
    // count: the browser adds each note's 1 + more to the kind once it has quoted enough.
    std::vector<Misuse> misuse = local.Misuses();
    for (size_t i = 0; i < misuse.size(); ++i) {
        const Misuse& record = misuse[i];
        seam::MisuseNote note;
        note.call = record.call;
        note.arguments = record.arguments;
        note.rule = record.rule;
        if (i == misuseMoreSent.size()) {
            note.more = record.more;
            misuseMoreSent.push_back(record.more);
        } else if (record.more > misuseMoreSent[i]) {
            note.more = record.more - misuseMoreSent[i] - 1;
            misuseMoreSent[i] = record.more;
        } else {
            continue;
        }
        seam::Post<Operation::Misuse>(channel, note);
    }
    uint64_t otherKinds = local.MisuseOfOtherKinds();
    while (otherKinds > misuseOfOtherKindsSent) {
        seam::MisuseNote note;
        uint64_t told = otherKinds - misuseOfOtherKindsSent;
        note.otherKinds = told > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(told);
        misuseOfOtherKindsSent += note.otherKinds;
        seam::Post<Operation::Misuse>(channel, note);
    }
    size_t asked = local.AsyncCallsAsked();
    size_t run = local.AsyncCallsRun();
    if (asked == asyncAskedSent && run == asyncRunSent) return;
    asyncAskedSent = asked;
    asyncRunSent = run;
    seam::AsyncCallsNote note;
    note.asked = static_cast<uint32_t>(asked);
    note.run = static_cast<uint32_t>(run);
    seam::Post<Operation::AsyncCalls>(channel, note);
}

bool PluginServer::ServeRequest(Operation operation, seam::WireReader& body,
                                seam::WireWriter& reply) {
    SendNotes(false);
    bool served = seam::ServeRequestTo(*this, bridge, operation, body, reply);
    bool entryPoint = seam::ReceiverOf(operation) == seam::Direction::ToPlugin;
    // An instance's entry points by the operation's name ("NPP_New"); the library's calls
    // have been looked after already, by their own names.
    if (entryPoint) CheckSharedState(seam::OperationName(operation));
    SendNotes(entryPoint);
    return served;
}

bool PluginServer::ServePost(Operation operation, seam::WireReader& body) {
    bool served = seam::ServePostTo(*this, bridge, operation, body);
    SendNotes(false);
    return served;
}

void PluginServer::HandleSignal(Operation operation, seam::WireReader& body) {
    seam::HandleSignalTo(*this, operation, body);
}

bool PluginServer::OnLoadPlugin(const seam::LoadRequest& request, seam::LoadReply& reply) {
    if (loaded) return false;
    loaded = plugin.Load(request.path, reply.reason);
    reply.loaded = loaded;
    return true;
}

bool PluginServer::OnStartPlugin(const seam::StartRequest& request, seam::StartReply& reply) {
    if (!loaded || started) return false;
    FillForwardingTable(table, *local.Table());
    table.version = request.version;
    table.size = request.size;
    started = plugin.Start(&table, reply.reason);
    reply.started = started;
    reply.callbacksVersion = plugin.Callbacks().version;
    return true;
}

bool PluginServer::OnShutdown(const seam::Empty&, seam::ShutdownReply& reply) {
    if (!loaded) return false;
    plugin.Unload();
    reply.problem = plugin.ShutdownProblem();
    for (const WindowRecord& window : plugin.WindowsLeftOpen()) {
        seam::WindowLeftOpenNote note;
        note.className = window.className;
        note.title = window.title;
        seam::Post<Operation::WindowLeftOpen>(channel, note);
    }
    for (const TimerRecord& timer : plugin.TimersLeft()) {
        seam::TimerLeftNote note;
        note.callback = timer.callback;
        note.dueMs = timer.dueMs;
        note.periodMs = timer.periodMs;
        seam::Post<Operation::TimerLeft>(channel, note);
    }
    loaded = false;
    started = false;
    return true;
}

bool PluginServer::OnNewInstance(const seam::NewInstanceRequest& request, seam::ErrorReply& reply) {
    uint32_t id = request.instance;
    if (!started || id == 0 || FindInstance(id) != nullptr) return false;

    // The plug-in may write to its arguments and its type: copies of its own.
    std::string type = request.type;
    std::vector<seam::InstanceArgument> arguments = request.arguments;
    uint16_t argc = static_cast<uint16_t>(arguments.size());
    std::vector<char*> argn;
    std::vector<char*> argv;
    for (seam::InstanceArgument& argument : arguments) {
        argn.push_back(&argument.name[0]);
        argv.push_back(&argument.value[0]);
    }
    std::unique_ptr<Instance> pInstance(new Instance);
    pInstance->npp = local.NewInstance();
    Instance& instance = *pInstance;
    instances[id] = std::move(pInstance);
    NPError result = plugin.Callbacks().newp(&type[0], instance.npp, request.mode, argc,
                                             argc != 0 ? argn.data() : nullptr,
                                             argc != 0 ? argv.data() : nullptr, nullptr);
    if (result != NPERR_NO_ERROR) {
        local.DeleteInstance(instance.npp);
        instances.erase(id);
    }
    reply.error = result;
    return true;
}

bool PluginServer::OnSetWindow(const seam::SetWindowRequest& request, seam::SetWindowReply& reply) {
    Instance* pInstance = FindInstance(request.instance);
    if (pInstance == nullptr || !started) return false;
    HWND hPage = static_cast<HWND>(seam::HandleFromWire(request.pageWindow));
    int32_t x = request.x;
    int32_t y = request.y;
    uint32_t width = request.width;
    uint32_t height = request.height;
    NPRect clip;
    clip.top = request.clipTop;
    clip.left = request.clipLeft;
    clip.bottom = request.clipBottom;
    clip.right = request.clipRight;
    uint32_t type = request.windowType;

    // The plug-in window is this process's own, so that the plug-in subclasses a window of
    // its process; it is a child of the browser's page window.
    if (!pInstance->pluginWindow) {
        RECT place = {x, y, x + static_cast<LONG>(width), y + static_cast<LONG>(height)};
        pInstance->pluginWindow.Reset(CreatePluginWindow(hPage, place));
        DetachInputIfAsked(pInstance->pluginWindow.Get());
    } else {
        MoveWindow(pInstance->pluginWindow.Get(), x, y, static_cast<int>(width),
                   static_cast<int>(height), TRUE);
    }
    if (!pInstance->pluginWindow) {
        reply.error = NPERR_GENERIC_ERROR;
        return true;
    }
    NPWindow& window = pInstance->window;
    window.window = pInstance->pluginWindow.Get();
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    window.clipRect = clip;
    window.type = static_cast<NPWindowType>(type);
    NPError result = plugin.Callbacks().setwindow(pInstance->npp, &window);
    reply.error = result;
    reply.pluginWindow = seam::HandleToWire(pInstance->pluginWindow.Get());
    return true;
}

bool PluginServer::OnGetPluginValue(const seam::ValueRequest& request, seam::ValueReply& reply) {
    Instance* pInstance = FindInstance(request.instance);
    uint32_t variable = request.variable;
    if (pInstance == nullptr || !started) return false;
    void* pValue = nullptr;
    NPError result =
        plugin.Callbacks().getvalue(pInstance->npp, static_cast<NPPVariable>(variable), &pValue);
    reply.error = result;
    seam::WireValue& value = reply.value;
    if (result != NPERR_NO_ERROR) {
        value.kind = seam::ValueKind::None;
    } else if (variable == NPPVpluginScriptableNPObject) {
        // The browser's proxy holds the object through the stub; the caller's reference that
        // the plug-in added goes back.
        NPObject* pObject = local.AcceptScriptable(static_cast<NPObject*>(pValue));
        value.kind = seam::ValueKind::Object;
        value.object = bridge.Export(pObject);
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
    } else if (IsStringVariable(variable)) {
        const char* pText = static_cast<const char*>(pValue);
        value.kind = seam::ValueKind::String;
        value.text = pText != nullptr ? pText : "";
    } else {
        value.kind = seam::ValueKind::Handle;
        value.handle = seam::HandleToWire(pValue);
    }
    return true;
}

bool PluginServer::OnDestroyInstance(const seam::InstanceRequest& request,
                                     seam::ErrorReply& reply) {
    uint32_t id = request.instance;
    Instance* pInstance = FindInstance(id);
    if (pInstance == nullptr || !started) return false;
    // A function asked for during the last call runs before its instance goes, whether or not
    // this process has dispatched since.
    local.DispatchAsyncCalls();
    NPSavedData* pSaved = nullptr;
    NPError result = plugin.Callbacks().destroy(pInstance->npp, &pSaved);
    for (const HeldObject& held : local.TakeHeldObjects(pInstance->npp)) {
        seam::HeldObjectNote note;
        note.object = held.object;
        note.obtained = held.obtained;
        note.references = held.references;
        seam::Post<Operation::HeldObject>(channel, note);
    }
    pInstance->pluginWindow.Reset();
    local.DeleteInstance(pInstance->npp);
    instances.erase(id);
    reply.error = result;
    return true;
}

bool PluginServer::OnQuit(const seam::Empty&, seam::ObjectLedger& reply) {
    reply = seam::LedgerOf(local, &bridge);
    quitRequested = true;
    return true;
}
