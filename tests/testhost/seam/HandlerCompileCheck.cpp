// Compiled by CTest and never run (tests/testhost/seam/CMakeLists.txt): each side handling
// every operation it can receive compiles; with LEAVE_OUT set to one of them, that side stays
// abstract and the compiler names the handler left out.
#include "testhost/seam/Handlers.h"

// An undefined LEAVE_OUT counts as 0 in an #if, and none of these numbers is 0, so a plain build
// keeps every handler. With LEAVE_OUT set to 2, only Plugin changes: it loses OnQuit.
#define LEFT_OUT_OnEvaluate 1
#define LEFT_OUT_OnQuit 2
#define LEFT_OUT_OnReleaseObject 3

namespace {

using namespace seam;

// The handlers ignore their arguments and return true because only the signatures matter here:
// override makes the compiler refuse one that no longer matches the base class. A pure virtual
// function added to BrowserSideHandler needs a handler here too, or the build without LEAVE_OUT
// fails as well.
class Browser : public BrowserSideHandler {
public:
    bool OnGetBrowserValue(const ValueRequest&, ValueReply&) override { return true; }
    bool OnUserAgent(const InstanceRequest&, UserAgentReply&) override { return true; }
#if LEAVE_OUT != LEFT_OUT_OnEvaluate
    bool OnEvaluate(const EvaluateRequest&, ResultReply&) override {
        return true;
    }
#endif
    bool OnStatus(const StatusNote&) override {
        return true;
    }
    bool OnSetException(const ExceptionNote&) override {
        return true;
    }
    bool OnOutput(const OutputNote&) override {
        return true;
    }
    bool OnMisuse(const MisuseNote&) override {
        return true;
    }
    bool OnAsyncCalls(const AsyncCallsNote&) override {
        return true;
    }
    // These three return void, so unlike their neighbours they cannot report a failure to the
    // caller.
    void OnDialogShown(const DialogShownNote&) override {}
    void OnDialogClosed(const DialogClosedNote&) override {}
    void OnPressTarget(const PressTargetNote&) override {}
    bool OnHeldObject(const HeldObjectNote&) override {
        return true;
    }
    bool OnQuitPosted(const Empty&) override {
        return true;
    }
    bool OnWindowLeftOpen(const WindowLeftOpenNote&) override {
        return true;
    }
    bool OnTopWindow(const TopWindowNote&) override {
        return true;
    }
    bool OnTimerLeft(const TimerLeftNote&) override {
        return true;
    }
    bool OnSharedStateChanged(const SharedStateNote&) override {
        return true;
    }
};

class Plugin : public PluginSideHandler {
public:
    bool OnLoadPlugin(const LoadRequest&, LoadReply&) override { return true; }
    bool OnStartPlugin(const StartRequest&, StartReply&) override { return true; }
    bool OnShutdown(const Empty&, ShutdownReply&) override { return true; }
    bool OnNewInstance(const NewInstanceRequest&, ErrorReply&) override { return true; }
    bool OnSetWindow(const SetWindowRequest&, SetWindowReply&) override { return true; }
    bool OnGetPluginValue(const ValueRequest&, ValueReply&) override { return true; }
    bool OnDestroyInstance(const InstanceRequest&, ErrorReply&) override { return true; }
#if LEAVE_OUT != LEFT_OUT_OnQuit
    // The ledger is what Quit answers with, so the handler takes a second parameter although the
    // request itself is Empty.
    bool OnQuit(const Empty&, ObjectLedger&) override {
        return true;
    }
#endif
};

// A class of its own, since main passes the same Objects next to either side's handler.
class Objects : public ObjectHandler {
public:
    bool OnHasMethod(const MemberRequest&, AnswerReply&) override { return true; }
    bool OnInvoke(const InvokeRequest&, ResultReply&) override { return true; }
    bool OnInvokeDefault(const CallRequest&, ResultReply&) override { return true; }
    bool OnHasProperty(const MemberRequest&, AnswerReply&) override { return true; }
    bool OnGetProperty(const MemberRequest&, ResultReply&) override { return true; }
    bool OnSetProperty(const SetPropertyRequest&, AnswerReply&) override { return true; }
    bool OnRemoveProperty(const MemberRequest&, AnswerReply&) override { return true; }
    bool OnEnumerate(const ObjectRequest&, EnumerateReply&) override { return true; }
    bool OnConstruct(const CallRequest&, ResultReply&) override { return true; }
    bool OnInvalidate(const ObjectRequest&) override { return true; }
#if LEAVE_OUT != LEFT_OUT_OnReleaseObject
    bool OnReleaseObject(const ReleaseNote&) override {
        return true;
    }
#endif
};

}  // namespace

int main() {
    // Defining the objects is what makes the compiler refuse a class that still has a pure virtual
    // function; the class definitions alone would compile.
    Browser browser;
    Plugin plugin;
    Objects objects;
    std::string bytes;
    WireReader in(bytes);
    WireWriter out;
    // One call with each side's handler, so that ServeRequestTo has to accept both types together
    // with an ObjectHandler.
    return ServeRequestTo(browser, objects, Operation::Evaluate, in, out) &&
           ServeRequestTo(plugin, objects, Operation::Quit, in, out);
}
