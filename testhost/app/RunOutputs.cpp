/*
 * Turns a received record into the run's outputs and its exit status. The record is parsed, given
 * the judge's own trace where that differs, and drawn as a timeline if pictures are wanted; then
 * come the printed report, the JSON file and a closing word on standard error. A failed drawing
 * changes the record, so drawing comes before both reports. A run that gave no record to report
 * goes through NotRun instead.
 */
#include "testhost/app/RunOutputs.h"

#include <cstdio>

#include "testhost/base/TextEscape.h"
#include "testhost/base/Writability.h"
#include "testhost/check/Judge.h"
#include "testhost/pictures/Pictures.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "testhost/report/ReportReader.h"
#include "testhost/stream/RecordPipe.h"
#include "testhost/watch/LogFile.h"

namespace {

// The outcome in one line on standard error; returns the exit status.
int SayOutcome(const HostOptions& options, const RunRecord& run) {
    // The order sets what is said: an interrupted run adds no outcome, and a run limit without
    // problems ends the matter. With problems, the limit is told first and then the first problem,
    // ahead of a failed page script or an unwritable log.
    const std::vector<Problem>& problems = run.judged.problems;
    const Verdict& verdict = run.judged.verdict;
    for (const std::string& failure : run.observed.outputFailures)
        Say("output not written: " + failure);
    if (!options.shotsDir.empty() && run.observed.outputFailures.empty())
        Say("pictures are in " + options.shotsDir);
    if (run.interrupted) return verdict.exitStatus;  // said by the ending itself
    if (!run.runLimitCause.empty() && problems.empty()) {
        Say("the run reached " + run.runLimitCause + "; no verdict on the plug-in");
        return verdict.exitStatus;
    }
    if (!run.runLimitCause.empty())
        Say("the run reached " + run.runLimitCause + "; judged on what was seen before it");
    if (!problems.empty()) {
        Say("the plug-in misbehaved: " + EscapeControls(ProblemText(problems.front())));
    } else if (verdict.exitStatus == kExitPageFailed) {
        Say("the page's script failed: " + run.judged.stepFailures.front());
    } else if (!run.logUnwritable.empty()) {
        Say(std::string(kEventLogPath) + " cannot be written (" + run.logUnwritable +
            "), so the log was not judged");
    }
    return verdict.exitStatus;
}

}  // namespace

void Say(const std::string& text) {
    std::fprintf(stderr, "testhost: %s\n", text.c_str());
}

std::string WhyOutputsCannotBeWritten(const HostOptions& options) {
    if (!options.jsonPath.empty()) {
        std::string why = WhyFileCannotBeWritten(options.jsonPath);
        if (!why.empty())
            return "the JSON report " + options.jsonPath + " cannot be written: " + why;
    }
    if (!options.shotsDir.empty()) {
        std::string why = WhyFolderCannotBeFilled(options.shotsDir);
        if (!why.empty())
            return "the pictures' folder " + options.shotsDir + " cannot be written: " + why;
    }
    return std::string();
}

// With said true the reason is taken as already on standard error and is not repeated. Either way
// the given status is returned unchanged.
int NotRun(const HostOptions& options, const std::string& reason, bool said, int status,
           const std::string& printed) {
    if (!said) Say(reason);
    // In the browser process the result goes out as an event holding status, reason and printed
    // text on successive lines, and neither standard output nor the JSON file is touched here.
    if (!options.browserProcess.empty()) {
        stream::SendEvent(stream::EventKind::NotRun,
                          std::to_string(status) + "\n" + reason + "\n" + printed);
        return status;
    }
    std::fwrite(printed.data(), 1, printed.size(), stdout);
    std::fflush(stdout);
    // Best effort: the reason is said already, and nothing else is to be written.
    if (!options.jsonPath.empty()) WriteWholeFile(options.jsonPath, NotRunJson(reason, status));
    return status;
}

// receivedJson is the record as text; pTrace and pProgress may be null, for no trace to compare
// and nobody to inform.
int ReportRun(const HostOptions& options, const std::string& receivedJson,
              const std::string* pTrace, ReportProgress* pProgress) {
    RunRecord run;
    std::string rewritten;
    std::string timelineFailure;
    bool timelineSaved = true;
    {
        // The tree of a record at its bounds is several times its text: one at a time, and
        // none while the outputs are written.
        JsonValue report;
        std::string error;
        if (!ParseJson(receivedJson, report, error) || !RecordFromJson(report, run, error))
            return NotRun(options, "the browser process's record cannot be read: " + error);
        // Told as early as possible, so that a wait cut short during the drawing or printing
        // already has a verdict to return.
        if (pProgress != nullptr) pProgress->verdict = run.judged.verdict.exitStatus;
        // The trace is what the judge read, whatever the record says.
        if (pTrace != nullptr && run.trace != *pTrace) {
            run.trace = *pTrace;
            // Frees the old tree before the new text is built. The text is parsed again only when
            // a picture needs the tree.
            report = JsonValue();
            rewritten = ReportJson(run);
            if (!options.shotsDir.empty() && !ParseJson(rewritten, report, error))
                return NotRun(options, "the record cannot be read again: " + error);
        }
        // Drawn from the JSON report as written, as --report-from draws it.
        if (!options.shotsDir.empty())
            timelineSaved = SaveTimelinePicture(options.shotsDir, report, timelineFailure);
    }
    if (!timelineSaved) {
        // The failure becomes part of the record, so the verdict is judged again, the progress
        // updated and the JSON rebuilt; otherwise the three could disagree.
        run.observed.outputFailures.push_back(timelineFailure);
        JudgeVerdictAgain(run);
        if (pProgress != nullptr) pProgress->verdict = run.judged.verdict.exitStatus;
        rewritten = ReportJson(run);
    }
    // An empty rewritten means the record was not changed here, and the received text is then
    // written as it came.
    const std::string& json = rewritten.empty() ? receivedJson : rewritten;
    PrintReport(stdout, run);
    std::fflush(stdout);
    if (pProgress != nullptr) pProgress->jsonBegun = true;
    std::string jsonUnwritten =
        options.jsonPath.empty() ? std::string() : WriteWholeFile(options.jsonPath, json);
    // By now the report is printed, so this failure can only be told on standard error, and its
    // status replaces the run's verdict.
    if (!jsonUnwritten.empty()) {
        Say("the JSON report " + options.jsonPath + " was not written in full: " + jsonUnwritten);
        return kExitNotRun;
    }
    return SayOutcome(options, run);
}

// With a limit of 60 s, runTimeoutSeconds set and during "NPP_New", the text ends "60 s
// (--run-timeout) during NPP_New". An empty during drops the last part.
std::string RunLimitCause(const HostOptions& options, const std::string& during) {
    return "testhost's run limit of " + std::to_string(RunLimitSeconds(options)) + " s" +
           (options.runTimeoutSeconds != 0 ? " (--run-timeout)"
                                           : " (for these steps; --run-timeout sets it)") +
           (during.empty() ? std::string() : " during " + during);
}
