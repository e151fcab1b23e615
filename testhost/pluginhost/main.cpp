// pluginhost: the plug-in process of testhost --process-model out. It loads the plug-in
// library and makes every NP_* and NPP_* call; see PluginProcessMain.h.
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include "testhost/base/WidePath.h"
#include "testhost/pluginhost/CrashExit.h"
#include "testhost/pluginhost/PluginProcessMain.h"
#include "testhost/seam/RawRoundTrip.h"

int main() {
    // The browser shows the plug-in's output byte for byte: no CR added to a line end.
    _setmode(_fileno(stdout), _O_BINARY);
    EndProcessOnFault();
    // Ctrl-C reaches every process of the console, this one too. The browser decides what an
    // interrupt ends: it reports the run so far and then ends this process itself, so the
    // call it waits for must not come back first as if the plug-in process had died.
    SetConsoleCtrlHandler(nullptr, TRUE);
    std::vector<std::string> args = ProgramArguments();
    std::vector<char*> argv = ArgvOf(args);
    // The benchmark's floor: no plug-in, no pipes, no channel.
    if (args.size() > 1 && args[1] == seam::kEchoOption)
        return seam::RunEchoRoundTrips(static_cast<int>(args.size()), argv.data());
    std::string pipeName;
    DWORD browserId = 0;
    std::string error;
    if (!ParsePluginProcessArgs(static_cast<int>(args.size()), argv.data(), pipeName, browserId,
                                error)) {
        std::fprintf(stderr, "pluginhost: %s\n", error.c_str());
        return kPluginProcessUsage;
    }
    return RunPluginProcess(pipeName, browserId);
}
