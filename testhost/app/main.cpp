// testhost: a command-line NPAPI browser stand-in for Windows. See UsageText() in Options.cpp.
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "testhost/app/EarlyEnd.h"
#include "testhost/app/HostRun.h"
#include "testhost/base/WidePath.h"
#include "testhost/bench/Bench.h"
#include "testhost/check/ExitStatus.h"
#include "testhost/options/Options.h"

int main() {
    // The arguments as the system holds them, in UTF-8: the ANSI ones lose every character
    // outside the code page.
    int argc = 0;
    LPWSTR* pWideArgs = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(Narrow(pWideArgs[i]));
    LocalFree(pWideArgs);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);

    // The report shows the plug-in's output byte for byte: no CR added to a line end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    EndOnInterrupt();
    HostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv.data(), options, error)) {
        std::fprintf(stderr, "testhost: %s\n%s\n", error.c_str(), UsageHint());
        return kExitNotRun;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitAsExpected;
    }
    return options.bench ? RunBench(options) : RunHost(options);
}
