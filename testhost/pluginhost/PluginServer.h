#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "npfunctions.h"
#include "testhost/base/Owned.h"
#include "testhost/load/PluginModule.h"
#include "testhost/load/SharedState.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/seam/Channel.h"
#include "testhost/seam/Handlers.h"
#include "testhost/runtime/RecordingRuntime.h"
#include "testhost/seam/ObjectBridge.h"
#include "testhost/seam/TypedChannel.h"

// The plug-in process's half of NPAPI: it loads the plug-in library (PluginModule, as
// testhost does in process) and makes every NP_* and NPP_* call the browser asks for over the
// pipe, creates the plug-in window as a child of the
// browser's page window, and gives the plug-in a browser function table of its own. In that
// table memory, identifiers and object references are served here (by a local recording
// browser, as multi-process browsers served them in the plug-in process); NPN_GetValue,
// NPN_UserAgent, NPN_Status, NPN_SetException and NPN_Evaluate cross to the browser, and the
// script operations on the browser's objects cross through their proxies.
class PluginServer : public seam::ChannelHandler, public seam::PluginSideHandler {
public:
    explicit PluginServer(seam::Channel& channel);
    ~PluginServer();
    PluginServer(const PluginServer&) = delete;
    PluginServer& operator=(const PluginServer&) = delete;

    bool ServeRequest(seam::Operation operation, seam::WireReader& body,
                      seam::WireWriter& reply) override;
    bool ServePost(seam::Operation operation, seam::WireReader& body) override;
    void HandleSignal(seam::Operation operation, seam::WireReader& body) override;

    // Quit was served: the process may end.
    bool QuitRequested() const { return quitRequested; }

    // For the forwarding functions of the plug-in's table.
    static PluginServer* Current();
    uint32_t InstanceId(NPP npp) const;
    seam::Channel& PipeChannel() { return channel; }
    seam::ObjectBridge& Bridge() { return bridge; }
    RecordingBrowser& LocalBrowser() { return local; }
    // A string that stays valid as long as the process, for NPN_UserAgent's answer.
    const char* Keep(const std::string& text);
    // After an entry point of the plug-in returned: what it changed of this process's current
    // directory and standard output goes to the browser, once each, before the reply.
    void CheckSharedState(const std::string& call);

private:
    struct Instance {
        NPP npp = nullptr;
        NPWindow window = {};  // the plug-in may keep its address until NPP_Destroy
        // The plug-in may keep its own pointer in the window's GWLP_USERDATA: it is left
        // there for the window's end.
        OwnedWindow pluginWindow;
    };

    // --- The browser's operations (seam::PluginSideHandler) -------------------------------
    bool OnLoadPlugin(const seam::LoadRequest& request, seam::LoadReply& reply) override;
    bool OnStartPlugin(const seam::StartRequest& request, seam::StartReply& reply) override;
    bool OnShutdown(const seam::Empty& request, seam::ShutdownReply& reply) override;
    bool OnNewInstance(const seam::NewInstanceRequest& request, seam::ErrorReply& reply) override;
    bool OnSetWindow(const seam::SetWindowRequest& request, seam::SetWindowReply& reply) override;
    bool OnGetPluginValue(const seam::ValueRequest& request, seam::ValueReply& reply) override;
    bool OnDestroyInstance(const seam::InstanceRequest& request, seam::ErrorReply& reply) override;
    bool OnQuit(const seam::Empty& request, seam::ObjectLedger& reply) override;
    Instance* FindInstance(uint32_t id);
    // What the local browser noted since the last time (misuse, asynchronous calls) goes to
    // the browser, on this, the main thread. afterEntryPoint: a call of one of the plug-in's
    // entry points has just returned, which is when a WM_QUIT it left is looked for.
    void SendNotes(bool afterEntryPoint);

    seam::Channel& channel;
    RecordingBrowser local;
    seam::RecordingRuntime runtime;
    seam::ObjectBridge bridge;
    NPNetscapeFuncs table = {};

    SharedStateWatch sharedState;  // as it was before the plug-in loaded
    PluginModule plugin;
    bool loaded = false;
    bool started = false;

    std::map<uint32_t, std::unique_ptr<Instance>> instances;
    std::set<std::string> keptStrings;
    bool quitRequested = false;
    std::vector<uint32_t> misuseMoreSent;  // of each misuse sent, its count after it then
    uint64_t misuseOfOtherKindsSent = 0;
    size_t asyncAskedSent = 0;
    size_t asyncRunSent = 0;
};

// Fills table from the local browser's, with the members that cross to the browser replaced.
void FillForwardingTable(NPNetscapeFuncs& table, const NPNetscapeFuncs& local);
