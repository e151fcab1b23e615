// testhost: a command-line NPAPI browser stand-in for Windows. See UsageText() in Options.cpp.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#include "testhost/app/EarlyEnd.h"
#include "testhost/app/HostRun.h"
#include "testhost/app/JudgeRun.h"
#include "testhost/app/ReportFrom.h"
#include "testhost/base/WidePath.h"
#include "testhost/bench/Bench.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/options/Options.h"

int main() {
    std::vector<std::string> args = ProgramArguments();
    std::vector<char*> argv = ArgvOf(args);
    int argc = static_cast<int>(args.size());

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
    const wchar_t* pVisible = _wgetenv(kVisibleDisplayVariable);
    options.displayUnseen = pVisible != nullptr && std::wstring(pVisible) == L"0";
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return kExitAsExpected;
    }
    if (!options.reportFrom.empty()) return ReportFrom(options);
    if (options.bench) return RunBench(options);
    // The judge starts testhost again as the browser process, which runs the page and the
    // plug-in; the verdict stays here, out of the plug-in's reach.
    if (!options.browserProcess.empty()) return RunHost(options);
    return RunJudge(options, std::vector<std::string>(args.begin() + 1, args.end()));
}
