#include "testhost/pluginhost/PluginProcessMain.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testhost/pluginhost/OutputForwarder.h"
#include "testhost/pluginhost/PingWindow.h"
#include "testhost/pluginhost/PipeFault.h"
#include "testhost/pluginhost/PluginServer.h"
#include "testhost/pluginhost/WindowWatch.h"
#include "testhost/pluginprocess/Channel.h"
#include "testhost/pluginprocess/PipeTransport.h"

namespace {

// The browser made the pipes before it started this process; this covers a slow start.
const DWORD kConnectTimeoutMs = 10000;

void Complain(const std::string& text) {
    std::fprintf(stderr, "pluginhost: %s\n", text.c_str());
}

}  // namespace

bool ParsePluginProcessArgs(int argc, char** argv, std::string& pipeName, std::string& error) {
    if (argc == 3 && std::strcmp(argv[1], "--pipe") == 0 && argv[2][0] != '\0') {
        pipeName = argv[2];
        return true;
    }
    error = "usage: pluginhost --pipe NAME (started by testhost --process-model out)";
    return false;
}

int RunPluginProcess(const std::string& pipeName) {
    PipeFault fault(PipeFault::FromEnvironment());
    if (fault.BeforeConnect()) return kPluginProcessNoPipe;

    OutputForwarder output;
    if (!output.Active())
        Complain("standard output cannot be forwarded; the plug-in's lines are lost");

    PipeTransport transport;
    std::string error;
    if (!transport.Connect(pipeName, kConnectTimeoutMs, error)) {
        Complain(error);
        return kPluginProcessNoPipe;
    }
    Channel channel(transport, "the browser");
    PluginServer server(channel);
    FaultyHandler handler(server, fault, channel, transport);
    channel.SetOnBroken([&server, &fault]() {
        // From whichever thread noticed, even while the plug-in's thread sits in a dialog.
        if (!fault.Triggered())
            ExitProcess(server.QuitRequested() ? kPluginProcessDone : kPluginProcessPipeBroke);
    });
    channel.SetBeforeSend([&channel, &output]() {
        std::string text = output.Take();
        if (text.empty()) return;
        WireWriter body;
        body.String(text);
        channel.Post(wire::Operation::Output, body);
    });
    if (!channel.Start(handler, error)) {
        Complain(error);
        return kPluginProcessNoPipe;
    }
    PingWindow ping;
    if (!ping.Create())
        Complain("no window for the browser's pings; a dialog left open may count as a hang");
    WindowWatch watch(channel);
    if (!watch.Install())
        Complain("the plug-in's dialogs cannot be watched; the browser will not hear of them");

    bool served = channel.WaitUntil([&server]() { return server.QuitRequested(); });
    watch.Remove();
    channel.Stop();
    transport.Close();
    return served ? kPluginProcessDone : kPluginProcessPipeBroke;
}
