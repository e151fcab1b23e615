#include "testhost/pluginhost/PluginServer.h"

#include <vector>

#include "testhost/desktop/PluginWindow.h"
#include "testhost/pluginhost/DetachInput.h"
#include "testhost/seam/ObjectLedger.h"

namespace {

using seam::Operation;

PluginServer* gServer = nullptr;

// NPP_GetValue's answers that are strings; the scriptable object is an object; the rest fit
// in a pointer (booleans, numbers).
bool IsStringVariable(uint32_t variable) {
    return variable == NPPVpluginNameString || variable == NPPVpluginDescriptionString;
}

}  // namespace

PluginServer::PluginServer(seam::Channel& channelIn)
    : channel(channelIn), runtime(local), bridge(runtime, channelIn) {
    gServer = this;
}

PluginServer::~PluginServer() {
    // Windows the plug-in may have subclassed go while its code is still there.
    instances.clear();
    plugin.Unload();
    if (gServer == this) gServer = nullptr;
}

PluginServer* PluginServer::Current() {
    return gServer;
}

uint32_t PluginServer::InstanceId(NPP npp) const {
    for (const auto& entry : instances) {
        if (entry.second->npp == npp) return entry.first;
    }
    return 0;
}

const char* PluginServer::Keep(const std::string& text) {
    return keptStrings.insert(text).first->c_str();
}

PluginServer::Instance* PluginServer::FindInstance(uint32_t id) {
    auto found = instances.find(id);
    return found != instances.end() ? found->second.get() : nullptr;
}

void PluginServer::SendNotes() {
    std::vector<Misuse> misuse = local.Misuses();
    for (; misuseSent < misuse.size(); ++misuseSent) {
        seam::WireWriter body;
        const Misuse& record = misuse[misuseSent];
        body.String(record.call).String(record.arguments).String(record.rule);
        channel.Post(Operation::Misuse, body);
    }
    size_t asked = local.AsyncCallsAsked();
    size_t run = local.AsyncCallsRun();
    if (asked == asyncAskedSent && run == asyncRunSent) return;
    asyncAskedSent = asked;
    asyncRunSent = run;
    seam::WireWriter body;
    body.U32(static_cast<uint32_t>(asked)).U32(static_cast<uint32_t>(run));
    channel.Post(Operation::AsyncCalls, body);
}

bool PluginServer::ServeRequest(Operation operation, seam::WireReader& body,
                                seam::WireWriter& reply) {
    SendNotes();
    bool served = Serve(operation, body, reply);
    SendNotes();
    return served;
}

bool PluginServer::Serve(Operation operation, seam::WireReader& body, seam::WireWriter& reply) {
    if (seam::ObjectBridge::IsObjectOperation(operation))
        return bridge.ServeRequest(operation, body, reply);
    switch (operation) {
    case Operation::LoadPlugin:
        return Load(body, reply);
    case Operation::StartPlugin:
        return Start(body, reply);
    case Operation::Shutdown:
        return Shutdown(body, reply);
    case Operation::NewInstance:
        return NewInstance(body, reply);
    case Operation::SetWindow:
        return SetWindow(body, reply);
    case Operation::GetPluginValue:
        return GetValue(body, reply);
    case Operation::DestroyInstance:
        return Destroy(body, reply);
    case Operation::Quit:
        return Quit(body, reply);
    default:
        return false;
    }
}

bool PluginServer::ServePost(Operation operation, seam::WireReader& body) {
    bool served =
        seam::ObjectBridge::IsObjectOperation(operation) && bridge.ServePost(operation, body);
    SendNotes();
    return served;
}

bool PluginServer::Load(seam::WireReader& body, seam::WireWriter& reply) {
    std::string path = body.String();
    if (!body.AtEnd() || loaded) return false;
    std::string reason;
    loaded = plugin.Load(path, reason);
    reply.Bool(loaded).String(reason);
    return true;
}

bool PluginServer::Start(seam::WireReader& body, seam::WireWriter& reply) {
    uint16_t version = body.U16();
    uint16_t size = body.U16();
    if (!body.AtEnd() || !loaded || started) return false;
    FillForwardingTable(table, *local.Table());
    table.version = version;
    table.size = size;
    std::string reason;
    started = plugin.Start(&table, reason);
    reply.Bool(started).String(reason).U16(plugin.Callbacks().version);
    return true;
}

bool PluginServer::Shutdown(seam::WireReader& body, seam::WireWriter& reply) {
    if (!body.AtEnd() || !loaded) return false;
    plugin.Unload();
    reply.String(plugin.ShutdownProblem());
    loaded = false;
    started = false;
    return true;
}

bool PluginServer::NewInstance(seam::WireReader& body, seam::WireWriter& reply) {
    uint32_t id = body.U32();
    std::string type = body.String();
    uint16_t mode = body.U16();
    uint16_t argc = body.U16();
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (uint16_t i = 0; body.Ok() && i < argc; ++i) {
        names.push_back(body.String());
        values.push_back(body.String());
    }
    if (!body.AtEnd() || !started || id == 0 || FindInstance(id) != nullptr) return false;

    std::vector<char*> argn;
    std::vector<char*> argv;
    for (uint16_t i = 0; i < argc; ++i) {
        argn.push_back(&names[i][0]);
        argv.push_back(&values[i][0]);
    }
    std::unique_ptr<Instance> pInstance(new Instance);
    pInstance->npp = local.NewInstance();
    Instance& instance = *pInstance;
    instances[id] = std::move(pInstance);
    NPError result = plugin.Callbacks().newp(&type[0], instance.npp, mode, argc,
                                             argc != 0 ? argn.data() : nullptr,
                                             argc != 0 ? argv.data() : nullptr, nullptr);
    if (result != NPERR_NO_ERROR) {
        local.DeleteInstance(instance.npp);
        instances.erase(id);
    }
    reply.I16(result);
    return true;
}

bool PluginServer::SetWindow(seam::WireReader& body, seam::WireWriter& reply) {
    Instance* pInstance = FindInstance(body.U32());
    HWND hPage = static_cast<HWND>(body.Handle());
    int32_t x = body.I32();
    int32_t y = body.I32();
    uint32_t width = body.U32();
    uint32_t height = body.U32();
    NPRect clip;
    clip.top = body.U16();
    clip.left = body.U16();
    clip.bottom = body.U16();
    clip.right = body.U16();
    uint32_t type = body.U32();
    if (!body.AtEnd() || pInstance == nullptr || !started) return false;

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
        reply.I16(NPERR_GENERIC_ERROR).Handle(nullptr);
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
    reply.I16(result).Handle(pInstance->pluginWindow.Get());
    return true;
}

bool PluginServer::GetValue(seam::WireReader& body, seam::WireWriter& reply) {
    Instance* pInstance = FindInstance(body.U32());
    uint32_t variable = body.U32();
    if (!body.AtEnd() || pInstance == nullptr || !started) return false;
    void* pValue = nullptr;
    NPError result =
        plugin.Callbacks().getvalue(pInstance->npp, static_cast<NPPVariable>(variable), &pValue);
    reply.I16(result);
    if (result != NPERR_NO_ERROR) {
        reply.U8(static_cast<uint8_t>(seam::ValueKind::None));
    } else if (variable == NPPVpluginScriptableNPObject) {
        // The browser's proxy holds the object through the stub; the caller's reference that
        // the plug-in added goes back.
        NPObject* pObject = static_cast<NPObject*>(pValue);
        reply.U8(static_cast<uint8_t>(seam::ValueKind::Object));
        bridge.WriteObject(reply, pObject);
        if (pObject != nullptr) runtime.ReleaseObject(pObject);
    } else if (IsStringVariable(variable)) {
        const char* pText = static_cast<const char*>(pValue);
        reply.U8(static_cast<uint8_t>(seam::ValueKind::String))
            .String(pText != nullptr ? pText : "");
    } else {
        reply.U8(static_cast<uint8_t>(seam::ValueKind::Handle)).Handle(pValue);
    }
    return true;
}

bool PluginServer::Destroy(seam::WireReader& body, seam::WireWriter& reply) {
    uint32_t id = body.U32();
    Instance* pInstance = FindInstance(id);
    if (!body.AtEnd() || pInstance == nullptr || !started) return false;
    NPSavedData* pSaved = nullptr;
    NPError result = plugin.Callbacks().destroy(pInstance->npp, &pSaved);
    pInstance->pluginWindow.Reset();
    local.DeleteInstance(pInstance->npp);
    instances.erase(id);
    reply.I16(result);
    return true;
}

bool PluginServer::Quit(seam::WireReader& body, seam::WireWriter& reply) {
    if (!body.AtEnd()) return false;
    seam::LedgerOf(local, &bridge).Write(reply);
    quitRequested = true;
    return true;
}
