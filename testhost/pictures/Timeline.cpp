#include "testhost/pictures/Timeline.h"

#include <algorithm>

#include "testhost/record/ExitStatus.h"
#include "testhost/base/Utf8.h"

namespace {

// What the plug-in can make long or many: problem and log line labels, and how many of each
// are drawn. The picture stays within a size a system can draw, and says what it left out.
const size_t kLabelBytes = 300;
const size_t kDrawnMarks = 100;

// A label cut at a character's start, with the cut said.
std::string CutLabel(const std::string& text) {
    if (text.size() <= kLabelBytes) return text;
    return HeadOfText(text, kLabelBytes) + "..." + CutSaid(text.size());
}

// The first kDrawnMarks of a list of marks, then one at the end that counts the rest. A mark
// without its moment is drawn at the end, or not at all without atEnd.
void ReadMarkList(const JsonValue& list, const char* labelName, long long endMs, bool atEnd,
                  const char* what, std::vector<TimelineMark>& marks) {
    size_t drawn = std::min(list.Size(), kDrawnMarks);
    for (size_t i = 0; i < drawn; ++i) {
        long long ms = list[i]["ms"].Integer(-1);
        if (ms < 0 && !atEnd) continue;
        marks.push_back({ms >= 0 ? ms : endMs, CutLabel(list[i][labelName].Text())});
    }
    if (list.Size() > drawn) {
        marks.push_back({endMs, std::to_string(list.Size() - drawn) + " more " + what +
                                    " not drawn; the report lists them"});
    }
}

std::string ProcessModelTitle(const std::string& model) {
    return model == "out" ? "out of process" : "in process";
}

// Each entry is a pair of start and end. Without an end it gets -1, and its own openUntilMs stays
// -1 too, so WaitEnd falls back on the series' value.
void ReadWaits(const JsonValue& waits, TimelineSeries& series) {
    for (size_t i = 0; i < waits.Size(); ++i)
        series.waits.push_back({waits[i][0].Integer(0), waits[i][1].Integer(-1)});
}

void ReadCalls(const JsonValue& report, Timeline& timeline) {
    const JsonValue& calls = report["calls"];
    for (size_t i = 0; i < calls.Size(); ++i) {
        const JsonValue& call = calls[i];
        TimelineBar bar;
        bar.fromMs = call["startMs"].Integer(0);
        long long duration = call["durationMs"].Integer(-1);
        // A start of 1200 and a duration of 350 end at 1550. A missing duration gives -1, a call
        // still going at the end, while 0 is a finished call.
        bar.toMs = duration >= 0 ? bar.fromMs + duration : -1;
        bar.label = "call " + std::to_string(call["number"].Integer(0)) + " " +
                    call["method"].Text() + ": " +
                    (call["returned"].Boolean()
                         ? std::string("returned ") + (call["result"].Boolean() ? "true" : "false")
                         : std::string("did not return"));
        timeline.calls.push_back(bar);
    }
}

void ReadDialogs(const JsonValue& report, Timeline& timeline) {
    const JsonValue& dialogs = report["dialogs"];
    for (size_t i = 0; i < dialogs.Size(); ++i) {
        const JsonValue& dialog = dialogs[i];
        TimelineBar bar;
        bar.fromMs = dialog["shownMs"].Integer(0);
        bar.toMs = dialog["closedMs"].Integer(-1);
        long long templateId = dialog["template"].Integer(0);
        bar.label = templateId != 0 ? "dialog " + std::to_string(templateId) : "unknown dialog";
        if (!dialog["answer"].IsNull()) {
            bar.label += ": " + dialog["answer"].Text();
            bar.markMs = dialog["answeredMs"].Integer(-1);
        }
        if (dialog["goneWithProcess"].Boolean()) bar.label += ", gone with its process";
        timeline.dialogs.push_back(bar);
    }
    // The plug-in's other top-level windows share the band, from shown to destroyed; the
    // dialogs are drawn above, and a window never shown has nothing to draw.
    const JsonValue& windows = report["topWindows"];
    for (size_t i = 0; i < windows.Size(); ++i) {
        const JsonValue& window = windows[i];
        if (window["dialog"].Boolean() || window["shownMs"].Integer(-1) < 0) continue;
        TimelineBar bar;
        bar.fromMs = window["shownMs"].Integer(0);
        bar.toMs = window["destroyedMs"].Integer(-1);
        bar.label = "window " + window["className"].Text() +
                    (window["unexpected"].Boolean() ? ": unexpected" : "");
        timeline.dialogs.push_back(bar);
    }
}

void ReadMarks(const JsonValue& report, Timeline& timeline) {
    const JsonValue& injections = report["injections"];
    for (size_t i = 0; i < injections.Size(); ++i) {
        const JsonValue& events = injections[i]["events"];
        if (events.Size() > 0)
            timeline.clicks.push_back({events[0]["ms"].Integer(0), "injected click"});
    }
    const JsonValue& series = report["timeline"];
    ReadMarkList(series["logLines"], "line", timeline.endMs, false, "log lines", timeline.logLines);
    ReadMarkList(series["problems"], "problem", timeline.endMs, true, "problems",
                 timeline.problems);
}

void ReadPluginProcess(const JsonValue& report, Timeline& timeline) {
    const JsonValue& watch = report["pluginProcessWatch"];
    if (watch.IsNull()) return;
    timeline.hasPings = true;
    TimelineSeries& pings = timeline.pings;
    pings.title = "plug-in process's main thread: time its pings waited";
    pings.periodMs = watch["pingEveryMs"].Integer(0);
    pings.limitMs = report["hangTimeoutS"].Integer(0) * 1000;
    ReadWaits(report["timeline"]["pingWaits"], pings);
    std::string end = watch["end"].Text();
    long long noticed = watch["noticedMs"].Integer(-1);
    // A ping left open ends where the process's end was noticed; without that moment it lasts to
    // the end of the run.
    pings.openUntilMs = noticed >= 0 ? noticed : timeline.endMs;
    if (end == "hung") {
        timeline.processEnd = {noticed, "plug-in process ended by testhost: hung"};
    } else if (end == "ended") {
        timeline.processEnd = {
            noticed, "plug-in process ended, code " + std::to_string(watch["exitCode"].Integer(0))};
    }
}

// A click not taken within its pause waits until the pause ended, as the report counts it.
void ReadInputProbe(const JsonValue& report, Timeline& timeline) {
    const JsonValue& series = report["timeline"];
    const JsonValue& clicks = series["inputClicks"];
    if (report["inputProbe"].IsNull() || clicks.IsNull()) return;
    timeline.hasInput = true;
    TimelineSeries& input = timeline.input;
    input.title = "input probe: how long each click on the page waited";
    input.periodMs = report["inputProbe"]["clickEveryMs"].Integer(0);
    input.openUntilMs = timeline.endMs;
    input.unanswered = "not taken within its pause";
    for (size_t i = 0; i < clicks.Size(); ++i) {
        // The third number becomes this click's own openUntilMs. WaitEnd prefers it to the series'
        // value, so an untaken click doesn't stretch to the end of the run.
        input.waits.push_back(
            {clicks[i][0].Integer(0), clicks[i][1].Integer(-1), clicks[i][2].Integer(-1)});
    }
    const JsonValue& moves = series["focusBlocks"];
    for (size_t i = 0; i < moves.Size(); ++i) {
        // The longer of the two directions is shown: 40 ms to the plug-in and 310 ms to the page
        // read as 310 ms.
        long long block =
            std::max(moves[i]["toPluginMs"].Integer(0), moves[i]["toPageMs"].Integer(0));
        timeline.focusBlocks.push_back(
            {moves[i]["ms"].Integer(0), "SetFocus blocked " + std::to_string(block) + " ms"});
    }
}

}  // namespace

bool TimelineFromReport(const JsonValue& report, Timeline& timeline) {
    timeline = Timeline();
    if (report.Type() != JsonValue::Kind::Object) return false;
    timeline.title = ProcessModelTitle(report["processModel"].Text());
    // Runs of one model with and without a person at the screen stand side by side.
    if (!report["inputProbe"].IsNull())
        timeline.title += ", a person at the screen (--input-probe)";
    const JsonValue& series = report["timeline"];
    timeline.endMs = std::max(0LL, series["endMs"].Integer(0));
    ReadCalls(report, timeline);
    ReadDialogs(report, timeline);
    ReadMarks(report, timeline);
    timeline.browser.title = "browser window: time its probes waited";
    timeline.browser.periodMs = report["probePeriodMs"].Integer(0);
    timeline.browser.openUntilMs = timeline.endMs;
    // In process the browser window's own thread is the one a hang holds.
    if (report["processModel"].Text() != "out")
        timeline.browser.limitMs = report["hangTimeoutS"].Integer(0) * 1000;
    ReadWaits(series["probeWaits"], timeline.browser);
    // As the report's table gives the stalls: those of the calls, a call that did not return
    // until the run's end. Out of process the browser waits outside them too, for the plug-in
    // process to start.
    timeline.browser.countedWhere = "in a call";
    for (const TimelineBar& call : timeline.calls)
        timeline.browser.countedWithin.push_back(
            {call.fromMs, call.toMs >= 0 ? call.toMs : timeline.endMs});
    if (report["interrupted"].Boolean()) {
        timeline.cutShort = "interrupted";
    } else if (report["exitStatus"].Integer(0) == kExitRunLimit) {
        timeline.cutShort = "ended by testhost's run limit";
    }
    ReadPluginProcess(report, timeline);
    ReadInputProbe(report, timeline);
    return true;
}

bool TimelineFromReport(const std::string& jsonText, Timeline& timeline, std::string& error) {
    JsonValue report;
    if (!ParseJson(jsonText, report, error)) return false;
    if (!TimelineFromReport(report, timeline)) {
        error = "not a report of a run";
        return false;
    }
    return true;
}

// An open wait ends at its own openUntilMs, else at the series', but not before its start: one
// that began at 900 in a series open until 700 ends at 900, with length 0.
long long WaitEnd(const TimelineSeries& series, const TimelineWait& wait) {
    if (wait.toMs >= 0) return wait.toMs;
    return std::max(wait.fromMs, wait.openUntilMs >= 0 ? wait.openUntilMs : series.openUntilMs);
}

bool LongestWait(const TimelineSeries& series, TimelineWait& longest, long long& lengthMs) {
    lengthMs = -1;
    for (const TimelineWait& wait : series.waits) {
        long long end = WaitEnd(series, wait);
        if (series.countedWhere == nullptr) {
            if (end - wait.fromMs > lengthMs) {
                lengthMs = end - wait.fromMs;
                longest = wait;
            }
            continue;
        }
        for (const std::pair<long long, long long>& stretch : series.countedWithin) {
            long long from = std::max(wait.fromMs, stretch.first);
            long long to = std::min(end, stretch.second);
            if (to <= from || to - from <= lengthMs) continue;
            lengthMs = to - from;
            longest = wait;
            longest.fromMs = from;
            if (longest.toMs >= 0) longest.toMs = to;
            longest.openUntilMs = to;
        }
    }
    return lengthMs >= 0;
}
