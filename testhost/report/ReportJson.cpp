/*
 * Turns a finished run's record into one JSON object, and a run that never began into a much
 * smaller one. ReportJson opens the root object and hands the same writer to one section helper
 * after another; each adds its named members and closes what it opened itself, leaving the root
 * open for the next. What was observed and what the checks concluded lie in parallel vectors, so
 * calls, dialogs, windows and injections are joined with their judgements by index. Moments become
 * milliseconds since the run's start tick. RecordFromJson looks members up by the same strings, so
 * a renamed member has to change on both sides.
 */
#include "testhost/record/ExitStatus.h"
#include "testhost/record/Names.h"
#include "testhost/report/InputProbeReport.h"
#include "testhost/report/JsonWriter.h"
#include "testhost/report/Report.h"
#include "testhost/record/StepText.h"

namespace {

// Tick 0 stands for a moment that did not come and gives -1. The subtraction is unsigned 32-bit,
// so it stays right when the tick counter wraps: start 0xFFFFFFF0 and tick 0x10 give 32. The cast
// to long, 32 bits on Windows, makes a tick shortly before the start a small negative number
// instead of one near four billion.
long long Since(DWORD start, DWORD tick) {
    return tick == 0 ? -1 : static_cast<long>(tick - start);
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name here; until it has one, such a step is written as "?".
const char* StepKindName(StepKind kind) {
    switch (kind) {
    case StepKind::Call:
        return "call";
    case StepKind::CallDefault:
        return "call-default";
    case StepKind::HasMethod:
        return "has-method";
    case StepKind::New:
        return "new";
    case StepKind::Get:
        return "get";
    case StepKind::Set:
        return "set";
    }
    return "?";
}

// Members that do not fit a step are left out instead of written as null: the name when it is
// empty, the arguments for anything but a Call, the value for anything but a Set. Whoever reads a
// step has to allow for their absence.
void WriteSteps(JsonWriter& json, const RunRecord& run) {
    json.Name("steps").BeginArray();
    for (const StepRecord& step : run.steps) {
        json.BeginObject().Name("step").String(StepKindName(step.step.kind));
        if (!step.step.name.empty()) json.Name("name").String(step.step.name);
        // Each argument goes through ScriptValueSource first, so the array holds strings whatever
        // the types of the values were.
        if (step.step.kind == StepKind::Call) {
            std::vector<std::string> arguments;
            for (const ScriptValue& value : step.step.arguments)
                arguments.push_back(ScriptValueSource(value));
            json.Name("arguments").Strings(arguments);
        }
        if (step.step.kind == StepKind::Set)
            json.Name("value").String(ScriptValueSource(step.step.value));
        json.Name("ran").Bool(step.ran).Name("returned").Bool(step.result);
        // HasMethod and Set have no result text to show; the "returned" flag above is their whole
        // outcome. The other kinds write "result" even when the text is empty.
        bool hasResult = step.step.kind != StepKind::HasMethod && step.step.kind != StepKind::Set;
        if (hasResult) json.Name("result").String(step.resultText);
        // A call number of 0 is left out, so a "call" that is present can be looked up among the
        // numbered calls.
        if (step.call != 0) json.Name("call").Number(step.call);
        // Written for each step, null when nothing failed. ReadStepFailures goes through the steps
        // and keeps the texts that are not empty.
        json.Name("failure");
        if (step.failure.empty()) {
            json.Null();
        } else {
            json.String(step.failure);
        }
        json.EndObject();
    }
    json.EndArray();
}

// Indexes run.judged.calls without a bounds check, so the checks must have added one judgement per
// observed call, in the same order, before the report is written.
void WriteCalls(JsonWriter& json, const RunRecord& run) {
    json.Name("calls").BeginArray();
    for (size_t i = 0; i < run.observed.calls.size(); ++i) {
        const CallRecord& call = run.observed.calls[i];
        const CallJudgement& judged = run.judged.calls[i];
        // The duration is the plain tick difference, start 5000 and end 5250 giving 250. For a
        // call that did not return the end tick means nothing, so -1 is written instead. No end
        // moment is written: ReadCalls adds startMs and durationMs to get it back.
        json.BeginObject()
            .Name("number")
            .Number(call.number)
            .Name("method")
            .String(call.method)
            .Name("outer")
            .Number(call.outer)
            .Name("foreground")
            .String(judged.foregroundName)
            .Name("returned")
            .Bool(call.returned)
            .Name("result")
            .Bool(call.result)
            .Name("resultVariant")
            .String(call.resultText)
            .Name("startMs")
            .Number(Since(run.startTick, call.startTick))
            .Name("durationMs")
            .Number(call.returned ? static_cast<long>(call.endTick - call.startTick) : -1);
        json.Name("stallLongestMs")
            .Number(judged.stall.longestMs)
            .Name("stallTotalMs")
            .Number(judged.stall.totalMs);
        // Has to come before EndObject, because its members belong in this call's own object:
        // ReadCalls looks there for inputClicks, the inputDelay figures and the focus figures. It
        // takes the index, not the call, so that it can find the judgement as well as the record.
        WriteCallInputDelay(json, run, i);
        json.EndObject();
    }
    json.EndArray();
}

// How a dialog was answered and how it ended, with the moments around its injected click.
void WriteDialogEnd(JsonWriter& json, const RunRecord& run, const DialogRecord& dialog,
                    const DialogJudgement& judged) {
    // An answer of 0 means that the dialog was not answered. The name is then null and answeredMs
    // is missing altogether, which TickOf turns back into tick 0 through its fallback.
    if (dialog.answer != 0) {
        json.Name("answer")
            .String(AnswerName(dialog.answer))
            .Name("answeredMs")
            .Number(Since(run.startTick, dialog.answeredTick));
    } else {
        json.Name("answer").Null();
    }
    // The three intervals at the end come from the judgement already in milliseconds, so they must
    // not go through Since, which would take them for ticks.
    json.Name("afterInjection")
        .Bool(dialog.injectionAwaited)
        .Name("closedByFallback")
        .Bool(dialog.closedByFallback)
        .Name("goneWithProcess")
        .Bool(dialog.goneWithProcess)
        .Name("closedAsUnexpected")
        .Bool(dialog.closedAsUnexpected)
        .Name("shownAfterFirstClosedMs")
        .Number(judged.shownAfterFirstClosedMs)
        .Name("injectedAfterShownMs")
        .Number(judged.injectedAfterShownMs)
        .Name("closedAfterInjectionMs")
        .Number(judged.closedAfterInjectionMs);
}

// Joins each dialog with the judgement at the same index, so run.judged.dialogs must be at least
// as long as the observed list. Names of windows and processes come from the judgement; ticks,
// flags and the rectangle come from the observation.
void WriteDialogs(JsonWriter& json, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    json.Name("dialogs").BeginArray();
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const DialogRecord& dialog = dialogs[i];
        const DialogJudgement& judged = run.judged.dialogs[i];
        json.BeginObject()
            .Name("call")
            .Number(dialog.call)
            .Name("template")
            .Number(dialog.templateId)
            .Name("name")
            .String(judged.name)
            .Name("owner")
            .String(judged.ownerName)
            .Name("ownerAsExpected")
            .Bool(judged.ownerAsExpected)
            .Name("process")
            .String(judged.processKey)
            .Name("ownerProcess")
            .String(judged.ownerProcessKey)
            .Name("processName")
            .String(judged.processName)
            .Name("ownerProcessName")
            .String(judged.ownerProcessName)
            .Name("ownerDisabledWhileOpen");
        // null: not yet seen (the run ended first) or not seen (the dialog closed first).
        if (dialog.ownerChecked) {
            json.Bool(dialog.ownerDisabledWhileOpen);
        } else {
            json.Null();
        }
        // The flag recorded for the owner counts only once the dialog has closed, so without a
        // closing tick it is written as false. For the same reason openMs is -1 while closedTick
        // is 0: subtracting the shown tick from 0 would give a meaningless number.
        json.Name("ownerEnabledAfterClose")
            .Bool(dialog.closedTick != 0 && dialog.ownerEnabledAfterClose)
            .Name("rect")
            .Rect(dialog.rect)
            .Name("shownMs")
            .Number(Since(run.startTick, dialog.shownTick))
            .Name("closedMs")
            .Number(Since(run.startTick, dialog.closedTick))
            .Name("openMs")
            .Number(dialog.closedTick != 0 ? static_cast<long>(dialog.closedTick - dialog.shownTick)
                                           : -1);
        // Carries on in the object opened above, which is why EndObject comes after it.
        // WriteDialogEnd on its own opens and closes nothing.
        WriteDialogEnd(json, run, dialog, judged);
        json.EndObject();
    }
    json.EndArray();
}

// Every top-level window of the plug-in's thread, dialogs too, with its life and why the run
// expected it (explained empty for an unexpected window).
void WriteTopWindows(JsonWriter& json, const RunRecord& run) {
    // Pairs windows with run.judged.topWindows by index, as for calls and dialogs. Dialogs appear
    // here as well as in "dialogs", so adding the two lists together would count them twice.
    const std::vector<TopWindowRecord>& windows = run.observed.topWindows;
    json.Name("topWindows").BeginArray();
    for (size_t i = 0; i < windows.size(); ++i) {
        const TopWindowRecord& window = windows[i];
        const TopWindowJudgement& judged = run.judged.topWindows[i];
        // A window that was created but not shown, or was still there at the end, has -1 for the
        // moment that is missing; the other moments stay valid on their own.
        json.BeginObject()
            .Name("className")
            .String(window.className)
            .Name("title")
            .String(window.title)
            .Name("owner")
            .String(judged.ownerName)
            .Name("dialog")
            .Bool(window.dialog)
            .Name("call")
            .Number(window.call)
            .Name("during")
            .String(window.during)
            .Name("createdMs")
            .Number(Since(run.startTick, window.createdTick))
            .Name("shownMs")
            .Number(Since(run.startTick, window.shownTick))
            .Name("destroyedMs")
            .Number(Since(run.startTick, window.destroyedTick))
            .Name("unexpected")
            .Bool(judged.unexpected)
            .Name("explained")
            .String(judged.explained)
            .EndObject();
    }
    json.EndArray();
}

// The click-point rule's working and where the injected events landed against it.
void WriteClickRule(JsonWriter& json, const InjectionRecord& injection,
                    const InjectionJudgement& judged) {
    // Needs at least one event, since front() and back() below are undefined on an empty vector;
    // WriteInjections checks this before it calls. With exactly one event, clickPoint and backTo
    // are the same point.
    const ClickRuleWorking& rule = judged.rule;
    // The x and y in this object are words, not coordinates: they tell which edges of the two
    // rectangles the rule worked from. ReadInjections does not read this object back, only the
    // point that came out of it.
    json.Name("clickRule")
        .BeginObject()
        .Name("dialogRect")
        .Rect(rule.dialogRect)
        .Name("ownerRect")
        .Rect(rule.ownerRect)
        .Name("x")
        .String(rule.xFromLefts ? "lefts" : "rights")
        .Name("y")
        .String(rule.yFromBottoms ? "bottoms" : "tops")
        .Name("clampingMoved")
        .Bool(rule.clampingMoved)
        .EndObject();
    // Every event but the last lands on the rule's point; the last moves the pointer
    // back to the dialog's centre.
    json.Name("clickPoint")
        .Point(injection.events.front().pt)
        .Name("rulePoint")
        .Point(rule.point)
        .Name("clickAtRulePoint")
        .Bool(judged.clickAtRulePoint)
        .Name("landedAtRulePoint")
        .Bool(judged.landedAtRulePoint)
        .Name("backTo")
        .Point(injection.events.back().pt)
        .Name("dialogCentre")
        .Point(judged.centre)
        .Name("backAtDialogCentre")
        .Bool(judged.backAtDialogCentre);
}

// Writes what was sent, then how it compares with the rule, then where the press arrived, all in
// one object per injection. The judgement at the same index must exist, as for the other lists.
void WriteInjections(JsonWriter& json, const RunRecord& run) {
    json.Name("injections").BeginArray();
    for (size_t i = 0; i < run.observed.injections.size(); ++i) {
        const InjectionRecord& injection = run.observed.injections[i];
        const InjectionJudgement& judged = run.judged.injections[i];
        json.BeginObject()
            .Name("call")
            .Number(injection.call)
            .Name("dialog")
            .String(judged.dialogName)
            .Name("owner")
            .String(judged.ownerName)
            .Name("desktopRect")
            .Rect(injection.desktopRect)
            .Name("dialogRect")
            .Rect(injection.dialogRect)
            .Name("ownerRect")
            .Rect(injection.ownerRect)
            .Name("events")
            .BeginArray();
        // The order of the events has to be kept, because WriteClickRule gives the first and the
        // last of them roles of their own.
        for (const InjectedEvent& event : injection.events) {
            json.BeginObject()
                .Name("event")
                .String(EventKindName(event.message))
                .Name("x")
                .Number(event.pt.x)
                .Name("y")
                .Number(event.pt.y)
                .Name("ms")
                .Number(Since(run.startTick, event.tick))
                .EndObject();
        }
        json.EndArray();
        // An injection with no events has no clickRule, clickPoint, rulePoint or dialogCentre
        // member at all, while the members after this line are still written.
        if (!injection.events.empty()) WriteClickRule(json, injection, judged);
        // The window names and flags are the judgement's, already turned into text; pressHitTest
        // alone is the number as it was observed.
        json.Name("pressSeen")
            .Bool(judged.pressSeen)
            .Name("pressReached")
            .String(judged.pressReachedName)
            .Name("pressHitTest")
            .Number(injection.pressHitTest)
            .Name("windowAtPress")
            .String(judged.windowAtPressName)
            .Name("ownerReceivedClickWhileDisabled")
            .Bool(judged.ownerReceivedClickWhileDisabled)
            .EndObject();
    }
    json.EndArray();
}

// Per call of the dialog test: dialog 102 open to close, the pause until dialog 103 is shown,
// dialog 103 open to its injection and from the injection to its close, the whole call.
// -1 for what did not happen.
void WriteTimings(JsonWriter& json, const RunRecord& run) {
    json.Name("timings").BeginArray();
    for (size_t i = 0; i < run.observed.calls.size(); ++i) {
        const CallTimings& timings = run.judged.calls[i].timings;
        // Calls without dialog timings are skipped, so this array can be shorter than "calls" and
        // its entries have to be matched by "call", not by position. Of calls 1, 2 and 3 with
        // dialog timings in 2 alone, one entry is left, with "call" 2.
        if (!timings.dialogs) continue;
        json.BeginObject()
            .Name("call")
            .Number(run.observed.calls[i].number)
            .Name("dialog102OpenMs")
            .Number(timings.dialog102OpenMs)
            .Name("pauseMs")
            .Number(timings.pauseMs)
            .Name("dialog103ToInjectionMs")
            .Number(timings.dialog103ToInjectionMs)
            .Name("injectionToCloseMs")
            .Number(timings.injectionToCloseMs)
            .Name("callMs")
            .Number(timings.callMs)
            .EndObject();
    }
    json.EndArray();
}

// Writes a bare object, so the caller must have written the member's name just before. Both sides
// of the run use it, which keeps their counts under the same names for CountsOf to read.
void WriteLedger(JsonWriter& json, const ObjectCounts& ledger) {
    json.BeginObject()
        .Name("liveObjects")
        .Number(ledger.liveObjects)
        .Name("stubs")
        .Number(ledger.stubs)
        .Name("proxies")
        .Number(ledger.proxies)
        .Name("strayReferences")
        .Number(ledger.strayReferences)
        .Name("outstandingBlocks")
        .Number(ledger.outstandingBlocks)
        .Name("badFrees")
        .Number(ledger.badFrees)
        .EndObject();
}

// Each side's objects at the end; the plug-in process's is null in process or when it failed.
void WriteLedgers(JsonWriter& json, const RunRecord& run) {
    json.Name("objects").BeginObject().Name("browser");
    WriteLedger(json, run.browserLedger);
    json.Name("plugin");
    // Both conditions matter. In process there is no second ledger, and out of process the counts
    // may not have arrived; writing the untouched counts in either case would look like a real
    // tally. Null becomes pluginLedgerKnown = false on reading.
    if (run.processModel == ProcessModel::Out && run.pluginLedgerKnown) {
        WriteLedger(json, run.pluginLedger);
    } else {
        json.Null();
    }
    json.EndObject();
    json.Name("seamFault");
    if (run.seamFault.empty()) {
        json.Null();
    } else {
        json.String(run.seamFault);
    }
}

// The browser window's thread as probed, and out of process the plug-in process as watched:
// its pings and its end ("none", "hung" or "ended").
void WriteSurvival(JsonWriter& json, const RunRecord& run) {
    const Stall& after = run.judged.afterCalls;
    // Must run while the root object is the open one, because ReadSurvival looks for "inputProbe"
    // at the top level and not inside "afterCalls".
    WriteInputProbe(json, run);
    json.Name("probePeriodMs")
        .Number(run.probePeriodMs)
        .Name("afterCalls")
        .BeginObject()
        .Name("probesAnswered")
        .Number(run.probesAnsweredAfterCalls)
        .Name("answering");
    // This has three states on purpose: writing false for a run that ended before this stretch
    // began would read as a browser thread that had stopped answering.
    if (run.judged.afterCallsSeen) {
        json.Bool(run.judged.answeredAfterCalls);
    } else {
        json.Null();  // not yet seen
    }
    // Taken directly from the two ticks and not through Since, so a stretch that did not begin,
    // with both ticks 0, has a duration of 0 and not -1.
    json.Name("browserEnabled")
        .Bool(run.browserEnabledAfterCalls)
        .Name("durationMs")
        .Number(static_cast<long>(run.afterCallsEndTick - run.afterCallsStartTick))
        .Name("stallLongestMs")
        .Number(after.longestMs)
        .Name("stallTotalMs")
        .Number(after.totalMs)
        .EndObject();
    // In seconds, as the S in the name says; the other durations around it are in milliseconds.
    json.Name("hangTimeoutS").Number(run.hangTimeoutSeconds);
    // In process there is no separate process to watch, so null takes the place of the whole
    // object. ReadSurvival stops at the same null and leaves the watch fields at their defaults.
    if (run.processModel != ProcessModel::Out) {
        json.Name("pluginProcessWatch").Null();
        return;
    }
    const PluginProcessEnd& end = run.pluginEnd;
    const char* kind = end.kind == PluginProcessEnd::Kind::Hung    ? "hung"
                       : end.kind == PluginProcessEnd::Kind::Ended ? "ended"
                                                                   : "none";
    // Which members mean something depends on "end". An exit code exists only for "ended", and
    // noticedMs only for "hung" or "ended"; otherwise each is -1. A process that ended with code 0
    // therefore stays distinct from one that did not end.
    json.Name("pluginProcessWatch")
        .BeginObject()
        .Name("pingEveryMs")
        .Number(run.pingEveryMs)
        .Name("longestPingWaitMs")
        .Number(run.longestPingWaitMs)
        .Name("end")
        .String(kind)
        .Name("exitCode")
        .Number(end.kind == PluginProcessEnd::Kind::Ended ? static_cast<long long>(end.exitCode)
                                                          : -1)
        .Name("during")
        .String(end.during)
        .Name("noticedMs")
        .Number(end.kind != PluginProcessEnd::Kind::None ? Since(run.startTick, end.tick) : -1)
        .Name("noticedAfterCallStartMs")
        .Number(run.judged.processEndAfterCallStartMs)
        .Name("dialogsGoneWithIt")
        .Bool(run.dialogsGoneWithProcess)
        .Name("browserEnabledAfterwards")
        .Bool(run.browserEnabledAfterEnd)
        .EndObject();
}

// "text" is made from the entry's other fields for whoever reads the JSON directly; ReadMisuse
// takes the fields and leaves the text alone.
void WriteMisuse(JsonWriter& json, const RunRecord& run) {
    json.Name("misuse").BeginArray();
    for (const Misuse& misuse : run.misuse) {
        json.BeginObject()
            .Name("call")
            .String(misuse.call)
            .Name("arguments")
            .String(misuse.arguments)
            .Name("rule")
            .String(misuse.rule)
            .Name("text")
            .String(misuse.Text())
            .Name("more")
            .Number(static_cast<long long>(misuse.more))
            .EndObject();
    }
    json.EndArray();
    // From here on the members stand beside the "misuse" array in the root object, not inside it.
    // The counters are cast to a signed type for writing, and ReadMisuse turns a negative
    // misuseOfOtherKinds or count back into 0.
    json.Name("misuseOfOtherKinds").Number(static_cast<long long>(run.misuseOfOtherKinds));
    json.Name("callsWithNoBrowser")
        .BeginObject()
        .Name("count")
        .Number(static_cast<long long>(run.callsWithNoBrowser))
        .Name("first")
        .String(run.firstCallWithNoBrowser)
        .EndObject();
    json.Name("asyncCalls")
        .BeginObject()
        .Name("asked")
        .Number(static_cast<long long>(run.asyncCallsAsked))
        .Name("run")
        .Number(static_cast<long long>(run.asyncCallsRun))
        .EndObject();
}

// What the plug-in did to the browser's window and thread, and what it left behind: the
// browser window destroyed (and the call it went in), the calls during which it posted
// WM_QUIT, its windows still open and its timers not deleted after NP_Shutdown, the objects it
// held past NPP_Destroy.
void WriteLeftBehind(JsonWriter& json, const RunRecord& run) {
    // One object with four arrays in a row. Each EndArray is chained to the Name and BeginArray of
    // the next list, so every loop has to stay between its own pair; moved past the next chain,
    // its items would land in the wrong array.
    json.Name("leftBehind")
        .BeginObject()
        .Name("browserWindowDestroyed")
        .Bool(run.browserWindowDestroyed)
        .Name("browserWindowDestroyedDuring")
        .String(run.browserWindowDestroyedDuring)
        .Name("quitPostedDuring")
        .BeginArray();
    // These entries are plain strings, where the three lists after it hold objects.
    for (const std::string& during : run.quitPostedDuring) json.String(during);
    json.EndArray().Name("windowsLeftOpen").BeginArray();
    for (const WindowRecord& window : run.windowsLeftOpen) {
        json.BeginObject()
            .Name("className")
            .String(window.className)
            .Name("title")
            .String(window.title)
            .EndObject();
    }
    json.EndArray().Name("timersLeft").BeginArray();
    // dueMs and periodMs are written as the record holds them and do not go through Since.
    for (const TimerRecord& timer : run.timersLeft) {
        json.BeginObject()
            .Name("callback")
            .String(timer.callback)
            .Name("dueMs")
            .Number(static_cast<long long>(timer.dueMs))
            .Name("periodMs")
            .Number(static_cast<long long>(timer.periodMs))
            .EndObject();
    }
    json.EndArray().Name("heldAtDestroy").BeginArray();
    for (const HeldObject& held : run.heldAtDestroy) {
        json.BeginObject()
            .Name("object")
            .String(held.object)
            .Name("obtained")
            .String(held.obtained)
            .Name("references")
            .Number(static_cast<long long>(held.references))
            .EndObject();
    }
    json.EndArray().EndObject();
}

// The stretches of a probe or ping series as [postedMs, answeredMs], answeredMs -1 for one
// never answered.
void WriteWaits(JsonWriter& json, const RunRecord& run, const std::vector<ProbeWait>& waits) {
    // Writes an unnamed array, so the caller supplies the name first. With a start tick of 1000, a
    // wait posted at 1500 and answered at 1530 becomes [500, 530]; without an answer it becomes
    // [500, -1].
    json.BeginArray();
    for (const ProbeWait& wait : waits) {
        json.BeginArray()
            .Number(Since(run.startTick, wait.postedTick))
            .Number(Since(run.startTick, wait.answeredTick))
            .EndArray();
    }
    json.EndArray();
}

// The series the timeline picture is drawn from, besides the calls, dialogs and injections
// above: the end of the run, the browser window's probes and the plug-in process's pings as
// they waited, when each log line was appended, and when each problem was seen.
// A problem's text with the fields it was made of: its kind, the call, the dialog and the
// window it concerns (null where it concerns none), and when it was seen.
void WriteProblem(JsonWriter& json, const RunRecord& run, const Problem& problem) {
    json.BeginObject()
        .Name("problem")
        .String(ProblemText(problem))
        .Name("kind")
        .String(ProblemKindName(problem.kind))
        .Name("ms")
        .Number(Since(run.startTick, problem.tick))
        .Name("call")
        .Number(problem.call)
        .Name("method")
        .String(problem.method)
        .Name("dialog");
    // It is nth, not the call or the template, that tells whether a dialog is concerned: real ones
    // count from 1 and 0 means none.
    if (problem.dialog.nth == 0) {
        json.Null();
    } else {
        json.BeginObject()
            .Name("call")
            .Number(problem.dialog.call)
            .Name("template")
            .Number(problem.dialog.templateId)
            .Name("nth")
            .Number(problem.dialog.nth)
            .EndObject();
    }
    json.Name("window");
    if (problem.window.empty()) {
        json.Null();
    } else {
        json.String(problem.window);
    }
    json.EndObject();
}

// Everything here goes inside one "timeline" object, so the two wait series and the input probe's
// series must be written before the EndObject at the bottom.
void WriteTimeline(JsonWriter& json, const RunRecord& run) {
    json.Name("timeline")
        .BeginObject()
        .Name("endMs")
        .Number(Since(run.startTick, run.probeEndTick))
        .Name("probeWaits");
    WriteWaits(json, run, run.probeWaits);
    json.Name("pingWaits");
    WriteWaits(json, run, run.pingWaits);
    WriteInputProbeSeries(json, run);
    json.Name("logLines").BeginArray();
    for (size_t i = 0; i < run.logLines.size(); ++i) {
        // Lines and their ticks are two vectors that may differ in length. A line with no tick
        // gets 0 and so an "ms" of -1: with five lines and three ticks, the last two have -1. In a
        // record that was read back no line has a tick, since only the lines are restored.
        DWORD tick = i < run.logLineTicks.size() ? run.logLineTicks[i] : 0;
        json.BeginObject()
            .Name("line")
            .String(run.logLines[i])
            .Name("ms")
            .Number(Since(run.startTick, tick))
            .EndObject();
    }
    json.EndArray().Name("problems").BeginArray();
    // ReportJson writes the same problems again at the top level as bare texts. ReadProblems uses
    // this list, because it alone carries the kind, moment, call, dialog and window.
    for (const Problem& problem : run.judged.problems) WriteProblem(json, run, problem);
    json.EndArray().EndObject();
}

// The plug-in, the run's settings, its processes, the trace and the log.
void WriteRun(JsonWriter& json, const RunRecord& run) {
    // "answers" is either "manual" or the two answers' names joined by a comma, with the first one
    // made a std::string so that + joins text. The trace goes out twice: as lines with control
    // characters made visible, for people, and raw as "traceText", which is the one RecordFromJson
    // reads.
    json.Name("plugin")
        .BeginObject()
        .Name("file")
        .String(run.plugin.fileName)
        .Name("path")
        .String(run.plugin.path)
        .Name("type")
        .String(run.plugin.entry.type)
        .Name("extents")
        .String(run.plugin.entry.extents)
        .Name("openName")
        .String(run.plugin.entry.openName)
        .EndObject()
        .Name("host")
        .String(run.hostArch)
        .Name("answers")
        .String(run.answers.manual ? std::string("manual")
                                   : std::string(AnswerName(run.answers.first)) + "," +
                                         AnswerName(run.answers.second))
        .Name("reenter")
        .Bool(run.reenter)
        .Name("processModel")
        .String(run.processModel == ProcessModel::Out ? "out" : "in")
        .Name("processes")
        .BeginObject()
        .Name("browser")
        .Number(run.browserProcess)
        .Name("plugin")
        .Number(run.pluginProcess)
        .EndObject()
        .Name("trace")
        .Strings(TraceLines(run.trace))
        .Name("traceText")
        .String(run.trace)
        .Name("log")
        .Strings(run.logLines);
}

}  // namespace

// Leaves out "plugin" and "calls" on purpose: their absence is how RecordFromJson recognises a run
// that never began, and it then quotes "result" in its error. A reason "no plug-in found" with
// status kExitNotRun gives the result "not run: no plug-in found"; another status gets the other
// prefix.
std::string NotRunJson(const std::string& reason, int status) {
    // A plug-in process that failed once the plug-in had run is the plug-in's failure.
    const char* what = status == kExitNotRun ? "not run: " : "the plug-in misbehaved: ";
    JsonWriter json;
    // The empty "problems" array is written so that a program reading reports finds the same
    // member, of the same type, as in a full report.
    json.BeginObject()
        .Name("problems")
        .Strings({})
        .Name("result")
        .String(what + reason)
        .Name("exitStatus")
        .Number(status)
        .EndObject();
    return json.Text() + "\n";
}

// The order of the sections matters only to someone reading the text, since RecordFromJson finds
// members by name. What does matter is that each section closes what it opened; otherwise the next
// one would be nested inside it.
std::string ReportJson(const RunRecord& run) {
    JsonWriter json;
    json.BeginObject();
    WriteRun(json, run);
    WriteSteps(json, run);
    WriteCalls(json, run);
    WriteDialogs(json, run);
    WriteTopWindows(json, run);
    WriteInjections(json, run);
    WriteTimings(json, run);
    WriteLedgers(json, run);
    WriteSurvival(json, run);
    WriteTimeline(json, run);
    // The root object is open again here, so the rectangles and the plain problem texts become
    // top-level members.
    json.Name("screenRect")
        .Rect(run.screenRect)
        .Name("browserRect")
        .Rect(run.browserRect)
        .Name("pluginRect")
        .Rect(run.pluginRect)
        .Name("problems")
        .Strings(ProblemTexts(run.judged.problems));
    WriteMisuse(json, run);
    WriteLeftBehind(json, run);
    json.Name("logUnwritable")
        .String(run.logUnwritable)
        .Name("outputFailures")
        .Strings(run.observed.outputFailures)
        .Name("interrupted")
        .Bool(run.interrupted)
        .Name("runLimitCause")
        .String(run.runLimitCause);
    // These last two have the same names as in NotRunJson, so a program that wants just the
    // outcome can read either kind of report in the same way.
    json.Name("result")
        .String(run.judged.verdict.result)
        .Name("exitStatus")
        .Number(run.judged.verdict.exitStatus)
        .EndObject();
    // The line end is added here and not by the caller, so the text is a whole line wherever it is
    // written.
    return json.Text() + "\n";
}
