// timelines.exe OUT.png REPORT.json...: the timelines of runs, drawn from their JSON reports
// one above another on one time scale, so that runs of the same test in different process
// models can be compared at a glance. Exit status 0, or 2 with the reason on standard error.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testhost/base/FileText.h"
#include "testhost/base/WidePath.h"
#include "testhost/pictures/TimelinePicture.h"

namespace {

int Fail(const std::string& reason) {
    std::fprintf(stderr, "timelines: %s\n", reason.c_str());
    return 2;
}

}  // namespace

int main() {
    std::vector<std::string> args = ProgramArguments();
    if (!args.empty()) args.erase(args.begin());  // the program's own name
    if (args.size() < 2) return Fail("usage: timelines OUT.png REPORT.json...");

    std::vector<Timeline> timelines;
    for (size_t i = 1; i < args.size(); ++i) {
        if (FileSize(args[i]) < 0) return Fail(args[i] + " cannot be read");
        Timeline timeline;
        std::string error;
        if (!TimelineFromReport(ReadFileFrom(args[i], 0), timeline, error))
            return Fail(args[i] + ": " + error);
        timelines.push_back(timeline);
    }
    if (!SaveTimelinePng(args[0], timelines)) return Fail(args[0] + " could not be saved");
    return 0;
}
