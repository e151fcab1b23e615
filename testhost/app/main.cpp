// testhost: a command-line NPAPI browser stand-in for Windows. See UsageText() in Options.cpp.
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "testhost/app/HostRun.h"
#include "testhost/bench/Bench.h"
#include "testhost/options/Options.h"

int main(int argc, char** argv) {
    // The report shows the plug-in's output byte for byte: no CR added to a line end.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    HostOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "testhost: %s\n\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    return options.bench ? RunBench(options) : RunHost(options);
}
