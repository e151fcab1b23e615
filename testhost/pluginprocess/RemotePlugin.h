#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "npfunctions.h"
#include "testhost/desktop/DialogMessageHook.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/record/SharedStateChange.h"
#include "testhost/record/TimerRecord.h"
#include "testhost/record/WindowRecord.h"
#include "testhost/seam/Channel.h"
#include "testhost/seam/Handlers.h"
#include "testhost/runtime/RecordingRuntime.h"
#include "testhost/seam/ObjectBridge.h"
#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/PipeTransport.h"
#include "testhost/pluginprocess/PluginProcess.h"
#include "testhost/seam/TypedChannel.h"

// The plug-in in a plug-in process, driven like PluginModule drives a library in this one:
// Load starts the process and has it load the library, Start has it make NP_GetEntryPoints
// and NP_Initialize, and Callbacks() is an NPPluginFuncs whose NPP_New, NPP_Destroy,
// NPP_SetWindow and NPP_GetValue cross the pipe. The scriptable object comes back as a proxy
// of the browser's, and the plug-in's NPN_* calls that cross are served through the browser's
// function table given to Start.
//
// NPP_SetWindow differs in one way: npWindow->window is the page window, and x, y place the
// plug-in window in it; the plug-in process creates the plug-in window as a child of it
// (PluginWindow gives its handle).
//
// Faults at the seam (the process cannot start, does not connect, cannot load the library,
// a pipe breaks) give one-line reasons naming the stage; after one, every call fails at once
// and the process is ended. One at a time: the callbacks reach the current one.
class RemotePlugin : public seam::ChannelHandler, public seam::BrowserSideHandler {
public:
    explicit RemotePlugin(RecordingBrowser& browser);
    virtual ~RemotePlugin();
    RemotePlugin(const RemotePlugin&) = delete;
    RemotePlugin& operator=(const RemotePlugin&) = delete;

    // Starts hostPath (PluginProcess::HostPath() by default) and loads the library there.
    bool Load(const std::string& path, std::string& error,
              const std::string& hostPath = std::string());
    bool Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error);
    // NP_Shutdown (once started), the plug-in process's ledger, and the process's end.
    void Unload();

    const NPPluginFuncs& Callbacks() const { return callbacks; }
    // Where the plug-in process's notes of its windows go (its own DialogMessageHook's, sent
    // over the pipe); called on the channel's reader thread.
    void SetWindowNotes(DialogMessageNotes* pNotes) { pWindowNotes = pNotes; }
    // Watches every wait of the browser's side (issue-specific probes, hang detection).
    void AddWaitWatch(seam::WaitWatch* pWatch) { channel.AddWatch(pWatch); }
    // Called once the process runs and answers, before the library is loaded there, so that
    // the process is watched while its DllMain runs; false gives up the load with the error
    // it set.
    void SetOnProcessStarted(std::function<bool(std::string&)> onStarted) {
        onProcessStarted = std::move(onStarted);
    }

    DWORD ProcessId() const { return process.Id(); }
    HWND PluginWindow(NPP npp) const;
    // The first fault at the seam; empty while there was none.
    std::string Fault() const;
    // True once the plug-in's start (NP_Initialize) was asked for: from then on it has run.
    bool PluginHasRun() const { return initializeAsked; }
    // After Unload: the plug-in process's word on the plug-in's threads that NP_Shutdown left
    // running, or empty.
    const std::string& ShutdownProblem() const { return shutdownProblem; }
    bool HasPluginLedger() const { return pluginLedgerRead; }
    const seam::ObjectLedger& PluginLedger() const { return pluginLedger; }
    seam::ObjectLedger BrowserLedger() const;
    const PluginProcess& Process() const { return process; }
    // NPN_PluginThreadAsyncCall as the plug-in process served it: requests, and those run.
    size_t AsyncCallsAsked() const { return asyncCallsAsked; }
    size_t AsyncCallsRun() const { return asyncCallsRun; }
    // The objects the plug-in still held as each NPP_Destroy returned, as the plug-in process
    // told them.
    const std::vector<HeldObject>& HeldAtDestroy() const { return heldAtDestroy; }
    // The plug-in's top-level windows still open once NP_Shutdown had returned.
    const std::vector<WindowRecord>& WindowsLeftOpen() const { return windowsLeftOpen; }
    // Its timer-queue timers not deleted then that would still fire.
    const std::vector<TimerRecord>& TimersLeft() const { return timersLeft; }
    // What the plug-in changed of its process's current directory and standard output, as the
    // plug-in process saw it after each entry point.
    const std::vector<SharedStateChange>& SharedStateChanges() const { return sharedStateChanges; }

    bool ServeRequest(seam::Operation operation, seam::WireReader& body,
                      seam::WireWriter& reply) override;
    bool ServePost(seam::Operation operation, seam::WireReader& body) override;
    void HandleSignal(seam::Operation operation, seam::WireReader& body) override;

private:
    struct Instance {
        NPP npp = nullptr;
        HWND hPluginWindow = nullptr;
    };

    static RemotePlugin* Current();
    static NPError New(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[],
                       char* argv[], NPSavedData* saved);
    static NPError Destroy(NPP npp, NPSavedData** save);
    static NPError SetWindow(NPP npp, NPWindow* window);
    static NPError GetValue(NPP npp, NPPVariable variable, void* value);

    // A request of the plug-in process; one the channel could not carry ends the process.
    template <seam::Operation operation>
    seam::CallResult Ask(const seam::BodyOf<operation>& body, seam::ReplyOf<operation>& reply);
    template <seam::Operation operation>
    NPError AskForError(const seam::BodyOf<operation>& body);
    NPP FindNpp(uint32_t id) const;
    uint32_t IdOf(NPP npp) const;
    // --- The plug-in process's operations (seam::BrowserSideHandler) ----------------------
    bool OnGetBrowserValue(const seam::ValueRequest& request, seam::ValueReply& reply) override;
    bool OnUserAgent(const seam::InstanceRequest& request, seam::UserAgentReply& reply) override;
    bool OnEvaluate(const seam::EvaluateRequest& request, seam::ResultReply& reply) override;
    bool OnStatus(const seam::StatusNote& note) override;
    bool OnSetException(const seam::ExceptionNote& note) override;
    bool OnOutput(const seam::OutputNote& note) override;
    bool OnMisuse(const seam::MisuseNote& note) override;
    bool OnAsyncCalls(const seam::AsyncCallsNote& note) override;
    void OnDialogShown(const seam::DialogShownNote& note) override;
    void OnDialogClosed(const seam::DialogClosedNote& note) override;
    void OnPressTarget(const seam::PressTargetNote& note) override;
    bool OnHeldObject(const seam::HeldObjectNote& note) override;
    bool OnQuitPosted(const seam::Empty& note) override;
    bool OnWindowLeftOpen(const seam::WindowLeftOpenNote& note) override;
    bool OnTopWindow(const seam::TopWindowNote& note) override;
    bool OnTimerLeft(const seam::TimerLeftNote& note) override;
    bool OnSharedStateChanged(const seam::SharedStateNote& note) override;
    void Abandon();

    RecordingBrowser& browser;
    seam::RecordingRuntime runtime;
    PluginProcess process;
    seam::PipeTransport transport;
    seam::Channel channel;
    seam::ObjectBridge bridge;
    NPNetscapeFuncs* pBrowserFuncs = nullptr;
    NPPluginFuncs callbacks = {};
    DialogMessageNotes* pWindowNotes = nullptr;
    std::string loadFault;  // a fault before the channel ran, or one reported by the process
    bool channelStarted = false;
    bool initializeAsked = false;
    std::string shutdownProblem;
    std::function<bool(std::string&)> onProcessStarted;
    bool started = false;
    bool pluginLedgerRead = false;
    // The process answered Quit: the pipe's break that follows is its end, not a fault.
    bool quitAnswered = false;
    seam::ObjectLedger pluginLedger;
    size_t asyncCallsAsked = 0;
    size_t asyncCallsRun = 0;
    std::vector<HeldObject> heldAtDestroy;
    std::vector<WindowRecord> windowsLeftOpen;
    std::vector<TimerRecord> timersLeft;
    std::vector<SharedStateChange> sharedStateChanges;
    std::map<uint32_t, Instance> instances;
    uint32_t nextInstance = 0;
    std::set<std::string> keptStrings;
};
