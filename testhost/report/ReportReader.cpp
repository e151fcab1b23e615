/*
 * Rebuilds a run's record from its JSON report, so that the run can be reported again without
 * being repeated. RecordFromJson refuses what is not a full report, clears the record and passes
 * it to one reader per section. Where the record has parallel lists, a reader adds the observed
 * entry and its judgement in the same pass, which keeps their indexes in step. Judgements are
 * taken from the report and not worked out again. Moments become ticks on a clock that starts at
 * 1, so their distances are kept but the run's actual tick values are not.
 */
#include "testhost/report/ReportReader.h"

#include <cstdint>

#include "testhost/record/Names.h"

namespace {

// The run began at tick 1, so that a moment at its very start is not 0 ("did not come").
const DWORD kStartTick = 1;

// The reverse of Since in the JSON writer: 0 becomes tick 1, 250 becomes 251, and a negative or
// missing value becomes 0, the mark for a moment that did not come. Since(1, 251) gives 250 again,
// so a moment survives the round trip.
DWORD TickOf(const JsonValue& ms) {
    long long value = ms.Integer(-1);
    return value >= 0 ? kStartTick + static_cast<DWORD>(value) : 0;
}

// A missing value counts as 0, but a written -1 stays -1, so the "did not happen" mark in delays
// and stalls is kept.
long Long(const JsonValue& value) {
    return static_cast<long>(value.Integer(0));
}

// The cast would turn -1 into 4294967295, so use it only for values that are written as
// non-negative, or test the value first, as ReadCalls does with the duration.
DWORD Dword(const JsonValue& value) {
    return static_cast<DWORD>(value.Integer(0));
}

// The four numbers are taken in the order of RECT's members: left, top, right, bottom.
RECT RectOf(const JsonValue& value) {
    return {Long(value[0]), Long(value[1]), Long(value[2]), Long(value[3])};
}

POINT PointOf(const JsonValue& value) {
    return {Long(value[0]), Long(value[1])};
}

// Also called for a plug-in ledger that is null. The counts then fall back to 0, and only
// pluginLedgerKnown tells them from counts that really were 0.
ObjectCounts CountsOf(const JsonValue& value) {
    ObjectCounts counts;
    counts.liveObjects = Dword(value["liveObjects"]);
    counts.stubs = Dword(value["stubs"]);
    counts.proxies = Dword(value["proxies"]);
    counts.strayReferences = Dword(value["strayReferences"]);
    counts.outstandingBlocks = Dword(value["outstandingBlocks"]);
    counts.badFrees = Dword(value["badFrees"]);
    return counts;
}

// Splits each JSON call into the record and its judgement, which the report had merged into one
// object, and adds one of each per pass.
void ReadCalls(const JsonValue& report, RunRecord& run) {
    const JsonValue& calls = report["calls"];
    for (size_t i = 0; i < calls.Size(); ++i) {
        const JsonValue& item = calls[i];
        CallRecord call;
        call.number = static_cast<int>(item["number"].Integer(0));
        call.method = item["method"].Text();
        call.outer = static_cast<int>(item["outer"].Integer(0));
        call.returned = item["returned"].Boolean();
        call.result = item["result"].Boolean();
        call.resultText = item["resultVariant"].Text();
        call.startTick = TickOf(item["startMs"]);
        long long duration = item["durationMs"].Integer(-1);
        // The end is rebuilt from start and duration: startMs 250 and durationMs 100 give ticks
        // 251 and 351. Without the test, the -1 of a call that did not return would wrap and put
        // the end one tick before the start.
        if (call.returned && duration >= 0)
            call.endTick = call.startTick + Dword(item["durationMs"]);
        run.observed.calls.push_back(call);

        CallJudgement judged;
        judged.foregroundName = item["foreground"].Text();
        judged.stall = {Long(item["stallLongestMs"]), Long(item["stallTotalMs"])};
        // The delay figures lie flat in the call's object but nested in the judgement. This is a
        // reference into judged, so it has to be filled before push_back copies judged into the
        // list.
        InputDelay& delay = judged.inputDelay;
        delay.clicks = static_cast<int>(item["inputClicks"].Integer(0));
        delay.longestMs = Long(item["inputDelayLongestMs"]);
        delay.totalMs = Long(item["inputDelayTotalMs"]);
        delay.focusMoves = static_cast<int>(item["focusMoves"].Integer(0));
        delay.focusReachedPlugin = static_cast<int>(item["focusReachedPlugin"].Integer(0));
        delay.focusLongestMs = Long(item["focusBlockLongestMs"]);
        delay.focusToPluginLongestMs = Long(item["focusToPluginLongestMs"]);
        delay.focusToPageLongestMs = Long(item["focusToPageLongestMs"]);
        run.judged.calls.push_back(judged);
    }
}

// Undoes WriteDialogs and WriteDialogEnd together, since both wrote into the same object.
void ReadDialogs(const JsonValue& report, RunRecord& run) {
    const JsonValue& dialogs = report["dialogs"];
    for (size_t i = 0; i < dialogs.Size(); ++i) {
        const JsonValue& item = dialogs[i];
        DialogRecord dialog;
        dialog.call = static_cast<int>(item["call"].Integer(0));
        dialog.templateId = static_cast<int>(item["template"].Integer(0));
        dialog.rect = RectOf(item["rect"]);
        dialog.shownTick = TickOf(item["shownMs"]);
        dialog.closedTick = TickOf(item["closedMs"]);
        // null: the owner was not looked at while the dialog was open.
        dialog.ownerChecked = !item["ownerDisabledWhileOpen"].IsNull();
        // Read even when the member is null; ownerChecked, set just before, tells whether this
        // flag means anything.
        dialog.ownerDisabledWhileOpen = item["ownerDisabledWhileOpen"].Boolean();
        dialog.ownerEnabledAfterClose = item["ownerEnabledAfterClose"].Boolean();
        // Null goes back to 0, "not answered", without a name lookup. The writer leaves answeredMs
        // out in that case, and TickOf gives 0 for it.
        dialog.answer = item["answer"].IsNull() ? 0 : AnswerFromName(item["answer"].Text());
        dialog.answeredTick = TickOf(item["answeredMs"]);
        dialog.injectionAwaited = item["afterInjection"].Boolean();
        dialog.closedByFallback = item["closedByFallback"].Boolean();
        dialog.closedAsUnexpected = item["closedAsUnexpected"].Boolean();
        dialog.goneWithProcess = item["goneWithProcess"].Boolean();
        run.observed.dialogs.push_back(dialog);

        DialogJudgement judged;
        judged.name = item["name"].Text();
        judged.ownerName = item["owner"].Text();
        judged.ownerAsExpected = item["ownerAsExpected"].Boolean();
        judged.processKey = item["process"].Text();
        judged.ownerProcessKey = item["ownerProcess"].Text();
        judged.processName = item["processName"].Text();
        judged.ownerProcessName = item["ownerProcessName"].Text();
        // The fallback is -1 and not 0, because 0 is a possible interval: two events within the
        // same tick.
        judged.shownAfterFirstClosedMs = item["shownAfterFirstClosedMs"].Integer(-1);
        judged.injectedAfterShownMs = item["injectedAfterShownMs"].Integer(-1);
        judged.closedAfterInjectionMs = item["closedAfterInjectionMs"].Integer(-1);
        run.judged.dialogs.push_back(judged);
    }
}

// Only the owner's name, the explanation and the unexpected flag belong to the judgement; the rest
// of the object is the observation.
void ReadTopWindows(const JsonValue& report, RunRecord& run) {
    const JsonValue& windows = report["topWindows"];
    for (size_t i = 0; i < windows.Size(); ++i) {
        const JsonValue& item = windows[i];
        TopWindowRecord window;
        window.className = item["className"].Text();
        window.title = item["title"].Text();
        window.dialog = item["dialog"].Boolean();
        window.call = static_cast<int>(item["call"].Integer(0));
        window.during = item["during"].Text();
        window.createdTick = TickOf(item["createdMs"]);
        window.shownTick = TickOf(item["shownMs"]);
        window.destroyedTick = TickOf(item["destroyedMs"]);
        run.observed.topWindows.push_back(window);
        TopWindowJudgement judged;
        judged.ownerName = item["owner"].Text();
        judged.explained = item["explained"].Text();
        judged.unexpected = item["unexpected"].Boolean();
        run.judged.topWindows.push_back(judged);
    }
}

void ReadInjections(const JsonValue& report, RunRecord& run) {
    const JsonValue& injections = report["injections"];
    for (size_t i = 0; i < injections.Size(); ++i) {
        const JsonValue& item = injections[i];
        InjectionRecord injection;
        injection.call = static_cast<int>(item["call"].Integer(0));
        injection.desktopRect = RectOf(item["desktopRect"]);
        injection.dialogRect = RectOf(item["dialogRect"]);
        injection.ownerRect = RectOf(item["ownerRect"]);
        const JsonValue& events = item["events"];
        // Keeps the events in their written order, since the first is taken as the click and the
        // last as the move back. The braces fill each event by position: kind, point, tick.
        for (size_t e = 0; e < events.Size(); ++e) {
            const JsonValue& event = events[e];
            injection.events.push_back({EventKindFromName(event["event"].Text()),
                                        {Long(event["x"]), Long(event["y"])},
                                        TickOf(event["ms"])});
        }
        injection.pressHitTest = static_cast<int>(item["pressHitTest"].Integer(0));
        run.observed.injections.push_back(injection);

        InjectionJudgement judged;
        judged.dialogName = item["dialog"].Text();
        judged.ownerName = item["owner"].Text();
        judged.pressSeen = item["pressSeen"].Boolean();
        judged.pressReachedName = item["pressReached"].Text();
        judged.windowAtPressName = item["windowAtPress"].Text();
        judged.ownerReceivedClickWhileDisabled = item["ownerReceivedClickWhileDisabled"].Boolean();
        // Of the rule's working only its point comes back. For an injection without events the
        // writer left these members out, so both points become 0,0.
        judged.rule.point = PointOf(item["rulePoint"]);
        judged.centre = PointOf(item["dialogCentre"]);
        judged.clickAtRulePoint = item["clickAtRulePoint"].Boolean();
        judged.landedAtRulePoint = item["landedAtRulePoint"].Boolean();
        judged.backAtDialogCentre = item["backAtDialogCentre"].Boolean();
        run.judged.injections.push_back(judged);
    }
}

// The browser window's thread after the calls, the input probe, and out of process the
// plug-in process as watched.
void ReadSurvival(const JsonValue& report, RunRecord& run) {
    run.probePeriodMs = Dword(report["probePeriodMs"]);
    const JsonValue& after = report["afterCalls"];
    run.probesAnsweredAfterCalls = static_cast<int>(after["probesAnswered"].Integer(0));
    // null: the run was cut short before that stretch began.
    run.judged.afterCallsSeen = !after["answering"].IsNull();
    run.judged.answeredAfterCalls = after["answering"].Boolean();
    // The report holds the length of this stretch but not when it began, so it is placed at the
    // start of the clock. Only the difference of the two ticks has a meaning: 2000 ms gives 1 and
    // 2001.
    run.afterCallsStartTick = kStartTick;
    run.afterCallsEndTick = kStartTick + Dword(after["durationMs"]);
    run.judged.afterCalls = {Long(after["stallLongestMs"]), Long(after["stallTotalMs"])};
    const JsonValue& probe = report["inputProbe"];
    // Whether the probe was on is not a member of its own; it shows in "inputProbe" being an
    // object or null.
    run.inputProbe.on = !probe.IsNull();
    run.inputDetached = probe["inputDetached"].Boolean();
    const JsonValue& watch = report["pluginProcessWatch"];
    // Null is written for a run in process. Returning here leaves the watch fields as the cleared
    // record had them.
    if (watch.IsNull()) return;
    run.pingEveryMs = Dword(watch["pingEveryMs"]);
    run.longestPingWaitMs = Dword(watch["longestPingWaitMs"]);
    std::string end = watch["end"].Text();
    // A missing or unknown word counts as None, the same default the writer uses for a kind that
    // is neither Hung nor Ended.
    run.pluginEnd.kind = end == "hung"    ? PluginProcessEnd::Kind::Hung
                         : end == "ended" ? PluginProcessEnd::Kind::Ended
                                          : PluginProcessEnd::Kind::None;
    run.pluginEnd.during = watch["during"].Text();
    run.pluginEnd.tick = TickOf(watch["noticedMs"]);
    run.judged.processEndAfterCallStartMs = watch["noticedAfterCallStartMs"].Integer(-1);
    run.dialogsGoneWithProcess = watch["dialogsGoneWithIt"].Boolean();
    // Falls back to true, unlike the other flags here: a report without this member should not
    // read as a browser window left disabled.
    run.browserEnabledAfterEnd = watch["browserEnabledAfterwards"].Boolean(true);
}

// The problems with the fields they were made of; each one's text is its own words.
void ReadProblems(const JsonValue& report, RunRecord& run) {
    // Reads the list inside "timeline", not the top-level "problems", which holds texts without
    // the fields they came from.
    const JsonValue& problems = report["timeline"]["problems"];
    for (size_t i = 0; i < problems.Size(); ++i) {
        const JsonValue& item = problems[i];
        // Gives kind a defined value before ProblemKindFromName is asked to fill it, since the
        // result of that call is not looked at.
        ProblemKind kind = ProblemKind::Load;
        ProblemKindFromName(item["kind"].Text(), kind);
        Problem problem = Problem::Said(kind, item["problem"].Text(), TickOf(item["ms"]));
        problem.call = static_cast<int>(item["call"].Integer(0));
        problem.method = item["method"].Text();
        const JsonValue& dialog = item["dialog"];
        // Without a dialog its fields stay as Said left them. The writer takes an nth of 0 for "no
        // dialog", so that is the field to keep right if this changes.
        if (!dialog.IsNull()) {
            problem.dialog.call = static_cast<int>(dialog["call"].Integer(0));
            problem.dialog.templateId = static_cast<int>(dialog["template"].Integer(0));
            problem.dialog.nth = static_cast<int>(dialog["nth"].Integer(0));
        }
        problem.window = item["window"].Text();
        run.judged.problems.push_back(problem);
    }
}

void ReadMisuse(const JsonValue& report, RunRecord& run) {
    const JsonValue& misuse = report["misuse"];
    for (size_t i = 0; i < misuse.Size(); ++i) {
        Misuse read = {misuse[i]["call"].Text(), misuse[i]["arguments"].Text(),
                       misuse[i]["rule"].Text()};
        long long more = misuse[i]["more"].Integer(0);
        // Brings the number into 32 bits by clamping and not by a bare cast: -3 becomes 0 and
        // 5000000000 becomes 4294967295, where a cast would have wrapped to an unrelated count.
        read.more = more < 0 ? 0 : more > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(more);
        run.misuse.push_back(read);
    }
    long long otherKinds = report["misuseOfOtherKinds"].Integer(0);
    // A negative number cast to an unsigned type would become an enormous count, so it is taken as
    // 0; the count of calls with no browser below is treated alike.
    run.misuseOfOtherKinds = otherKinds < 0 ? 0 : static_cast<uint64_t>(otherKinds);
    long long late = report["callsWithNoBrowser"]["count"].Integer(0);
    run.callsWithNoBrowser = late < 0 ? 0 : static_cast<uint64_t>(late);
    run.firstCallWithNoBrowser = report["callsWithNoBrowser"]["first"].Text();
    run.asyncCallsAsked = static_cast<size_t>(report["asyncCalls"]["asked"].Integer(0));
    run.asyncCallsRun = static_cast<size_t>(report["asyncCalls"]["run"].Integer(0));
}

// The entries of the last three lists are filled by position in braces, so the values must follow
// the order of the members in WindowRecord, TimerRecord and HeldObject. Two members of the same
// type that changed places there would still compile here.
void ReadLeftBehind(const JsonValue& report, RunRecord& run) {
    const JsonValue& left = report["leftBehind"];
    run.browserWindowDestroyed = left["browserWindowDestroyed"].Boolean(false);
    run.browserWindowDestroyedDuring = left["browserWindowDestroyedDuring"].Text();
    const JsonValue& quits = left["quitPostedDuring"];
    for (size_t i = 0; i < quits.Size(); ++i) run.quitPostedDuring.push_back(quits[i].Text());
    const JsonValue& windows = left["windowsLeftOpen"];
    for (size_t i = 0; i < windows.Size(); ++i)
        run.windowsLeftOpen.push_back({windows[i]["className"].Text(), windows[i]["title"].Text()});
    const JsonValue& timers = left["timersLeft"];
    for (size_t i = 0; i < timers.Size(); ++i) {
        run.timersLeft.push_back({timers[i]["callback"].Text(), Dword(timers[i]["dueMs"]),
                                  Dword(timers[i]["periodMs"])});
    }
    const JsonValue& held = left["heldAtDestroy"];
    for (size_t i = 0; i < held.Size(); ++i) {
        run.heldAtDestroy.push_back({held[i]["object"].Text(), held[i]["obtained"].Text(),
                                     static_cast<uint32_t>(held[i]["references"].Integer(0))});
    }
}

// What the text report shows of the steps: why those the page's script could not do failed.
void ReadStepFailures(const JsonValue& report, RunRecord& run) {
    const JsonValue& steps = report["steps"];
    for (size_t i = 0; i < steps.Size(); ++i) {
        // A step that did not fail has null here, which reads as an empty text and is skipped.
        // run.steps itself is not rebuilt, so the failures go straight to the judgement, in step
        // order.
        std::string failure = steps[i]["failure"].Text();
        if (!failure.empty()) run.judged.stepFailures.push_back(failure);
    }
}

// Appends to what the vector already holds; it relies on the record having been cleared
// beforehand.
void ReadTexts(const JsonValue& texts, std::vector<std::string>& into) {
    for (size_t i = 0; i < texts.Size(); ++i) into.push_back(texts[i].Text());
}

}  // namespace

// Returns false with a reason in error, and leaves run as it was, when the JSON is not a full
// report. A "calls" array that is empty is accepted: such a run began but made no calls.
bool RecordFromJson(const JsonValue& report, RunRecord& run, std::string& error) {
    if (report["plugin"].IsNull() || report["calls"].Type() != JsonValue::Kind::Array) {
        // A report from NotRunJson still has a "result", which is quoted in the message; JSON
        // without one is not taken for a report at all.
        error = report["result"].IsNull() ? "it is no report of testhost's"
                                          : "it is the report of a run that never began (" +
                                                report["result"].Text() + ")";
        return false;
    }
    // Clearing has to come before the readers, because they add to the lists and return early in
    // places. startTick must then be the same kStartTick that TickOf adds, or all moments would be
    // shifted when they are written again.
    run = RunRecord();
    run.startTick = kStartTick;
    run.plugin.fileName = report["plugin"]["file"].Text();
    run.plugin.path = report["plugin"]["path"].Text();
    run.plugin.entry.type = report["plugin"]["type"].Text();
    run.hostArch = report["host"].Text();
    // Only whether the answers were manual is restored; the two names in a text that is not
    // "manual" are not read back.
    run.answers.manual = report["answers"].Text() == "manual";
    run.reenter = report["reenter"].Boolean();
    // Any text but "out", or none, counts as in process.
    run.processModel =
        report["processModel"].Text() == "out" ? ProcessModel::Out : ProcessModel::In;
    run.browserProcess = Dword(report["processes"]["browser"]);
    run.pluginProcess = Dword(report["processes"]["plugin"]);
    // Taken from the raw text, not from "trace", whose lines already have their control characters
    // replaced.
    run.trace = report["traceText"].Text();
    ReadTexts(report["log"], run.logLines);
    ReadStepFailures(report, run);
    ReadCalls(report, run);
    ReadDialogs(report, run);
    ReadTopWindows(report, run);
    ReadInjections(report, run);
    const JsonValue& objects = report["objects"];
    run.browserLedger = CountsOf(objects["browser"]);
    // Has to be kept beside the counts, since CountsOf gives zeros for a null ledger too.
    run.pluginLedgerKnown = !objects["plugin"].IsNull();
    run.pluginLedger = CountsOf(objects["plugin"]);
    run.seamFault = report["seamFault"].Text();
    ReadSurvival(report, run);
    run.hangTimeoutSeconds = static_cast<int>(report["hangTimeoutS"].Integer(0));
    run.screenRect = RectOf(report["screenRect"]);
    run.browserRect = RectOf(report["browserRect"]);
    run.pluginRect = RectOf(report["pluginRect"]);
    ReadProblems(report, run);
    ReadMisuse(report, run);
    ReadLeftBehind(report, run);
    run.logUnwritable = report["logUnwritable"].Text();
    ReadTexts(report["outputFailures"], run.observed.outputFailures);
    run.interrupted = report["interrupted"].Boolean();
    run.runLimitCause = report["runLimitCause"].Text();
    // The verdict is the one the run itself reached, so reporting it again gives the same result
    // and exit status even if the checks have changed since.
    run.judged.verdict = {static_cast<int>(report["exitStatus"].Integer(0)),
                          report["result"].Text()};
    return true;
}
