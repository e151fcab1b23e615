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
#include "testhost/seam/TypedChannel.h"
#include "testhost/seam/PipeTransport.h"

namespace {

// The browser made the pipes before it started this process; this covers a slow start.
const DWORD kConnectTimeoutMs = 10000;
const size_t kOutputPostBytes = 1024 * 1024;

void Complain(const std::string& text) {
    std::fprintf(stderr, "pluginhost: %s\n", text.c_str());
}

// The plug-in's standard output goes to the browser over the channel, in posts of its own
// before each request and with each reply.
void ForwardOutput(seam::Channel& channel, OutputForwarder& output) {
    // However much the plug-in printed in one call, each post stays well within a frame.
    auto post = [&channel](const std::string& text) {
        seam::OutputNote note;
        note.text = text;
        return seam::Post<seam::Operation::Output>(channel, note);
    };
    channel.SetBeforeSend([&output, post]() {
        for (std::string text; !(text = output.Take(kOutputPostBytes)).empty();) {
            if (!post(text)) return;
        }
    });
    // What the plug-in printed while it served a request goes with the reply; only the first
    // bytes of more than a post's worth go ahead of it as posts of their own.
    channel.SetReplyOutput([&output, post]() {
        for (;;) {
            std::string text = output.Take(kOutputPostBytes);
            if (text.size() < kOutputPostBytes) return text;
            if (!post(text)) return std::string();
        }
    });
}

}  // namespace

bool ParsePluginProcessArgs(int argc, char** argv, std::string& pipeName, DWORD& browserId,
                            std::string& error) {
    char* pEnd = nullptr;
    if (argc == 5 && std::strcmp(argv[1], "--pipe") == 0 && argv[2][0] != '\0' &&
        std::strcmp(argv[3], "--browser") == 0) {
        unsigned long id = std::strtoul(argv[4], &pEnd, 10);
        if (pEnd != argv[4] && *pEnd == '\0' && id != 0) {
            pipeName = argv[2];
            browserId = static_cast<DWORD>(id);
            return true;
        }
    }
    error = "usage: pluginhost --pipe NAME --browser ID (started by testhost --process-model out)";
    return false;
}

int RunPluginProcess(const std::string& pipeName, DWORD browserId) {
    PipeFault fault(PipeFault::FromEnvironment());
    if (fault.BeforeConnect()) return kPluginProcessNoPipe;

    OutputForwarder output;
    if (!output.Active())
        Complain("standard output cannot be forwarded; the plug-in's lines are lost");

    seam::PipeTransport transport;
    std::string error;
    if (!transport.Connect(pipeName, browserId, kConnectTimeoutMs, error)) {
        Complain(error);
        return kPluginProcessNoPipe;
    }
    seam::Channel channel(transport, "the browser");
    PluginServer server(channel);
    FaultyHandler handler(server, fault, channel, transport);
    channel.SetOnBroken([&server, &fault]() {
        // From whichever thread noticed, even while the plug-in's thread sits in a dialog.
        if (!fault.Triggered())
            ExitProcess(server.QuitRequested() ? kPluginProcessDone : kPluginProcessPipeBroke);
    });
    ForwardOutput(channel, output);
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
