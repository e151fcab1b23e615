#include "testhost/pluginhost/PluginProcessMain.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testhost/pluginhost/CrtStdoutBuffer.h"
#include "testhost/pluginhost/PingWindow.h"
#include "testhost/pluginhost/PipeFault.h"
#include "testhost/pluginhost/PluginServer.h"
#include "testhost/pluginhost/WindowWatch.h"
#include "testhost/seam/TypedChannel.h"
#include "testhost/seam/PipeTransport.h"

namespace {

// The browser made the pipes before it started this process; this covers a slow start.
const DWORD kConnectTimeoutMs = 10000;
// A buffer of the plug-in's own making (setvbuf) that holds more is flushed instead, so that
// what goes with a message stays well within a frame.
const size_t kOutputPostBytes = 1024 * 1024;

void Complain(const std::string& text) {
    std::fprintf(stderr, "pluginhost: %s\n", text.c_str());
}

// The plug-in process's standard output is the browser's own (the judge's pipe), so what the
// plug-in writes goes out at once, where nothing in this process can take it back. What the
// C runtime still buffers of it goes to the browser, which writes it there in its place: in
// a post of its own before each request, and with each reply.
void ForwardOutput(seam::Channel& channel) {
    channel.SetBeforeSend([&channel]() {
        seam::OutputNote note;
        note.text = TakeBufferedStdout(kOutputPostBytes);
        if (!note.text.empty()) seam::Post<seam::Operation::Output>(channel, note);
    });
    channel.SetReplyOutput([]() { return TakeBufferedStdout(kOutputPostBytes); });
}

}  // namespace

bool ParsePluginProcessArgs(int argc, char** argv, std::string& pipeName, DWORD& browserId,
                            std::string& error) {
    char* pEnd = nullptr;
    if (argc == 5 && std::strcmp(argv[1], "--pipe") == 0 && argv[2][0] != '\0' &&
        std::strcmp(argv[3], "--browser") == 0) {
        unsigned long id = std::strtoul(argv[4], &pEnd, 10);
        // The number must fill the whole argument: "12x" stops at the x and an empty argument has
        // no digits, so both are refused, as is 0. The outputs are set only on success.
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
    ForwardOutput(channel);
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
