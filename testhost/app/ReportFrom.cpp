/*
 * Rebuilds a run's record from its JSON report and prints it, with no run taking place. Each
 * failed stage leaves through one refusal that writes the reason to standard error and returns the
 * not-run status. On success the exit status is the one in the rebuilt record.
 */
#include "testhost/app/ReportFrom.h"

#include <cstdio>

#include "testhost/base/FileText.h"
#include "testhost/base/Writability.h"
#include "testhost/pictures/Pictures.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "testhost/report/ReportReader.h"

namespace {

int Refuse(const std::string& reason) {
    std::fprintf(stderr, "testhost: %s\n", reason.c_str());
    return kExitNotRun;
}

}  // namespace

int ReportFrom(const HostOptions& options) {
    const std::string& path = options.reportFrom;
    if (FileSize(path) < 0) return Refuse("cannot read the JSON report " + path);
    std::string text = ReadFileFrom(path, 0);
    JsonValue report;
    std::string error;
    if (!ParseJson(text, report, error)) return Refuse(path + " is not JSON: " + error);
    // Read once: a report at the record's bounds is long.
    std::string().swap(text);
    RunRecord run;
    if (!RecordFromJson(report, run, error)) return Refuse(path + " cannot be printed: " + error);
    // Checked before printing, so an unusable folder is refused while standard output is still
    // empty.
    if (!options.shotsDir.empty()) {
        std::string why = WhyFolderCannotBeFilled(options.shotsDir);
        if (!why.empty())
            return Refuse("the pictures' folder " + options.shotsDir +
                          " cannot be written: " + why);
    }
    PrintReport(stdout, run);
    std::fflush(stdout);
    if (options.shotsDir.empty()) return run.judged.verdict.exitStatus;
    std::string failure;
    // The picture is drawn from the parsed tree, not from run, so report must live until here.
    if (!SaveTimelinePicture(options.shotsDir, report, failure))
        return Refuse("output not written: " + failure);
    return run.judged.verdict.exitStatus;
}
