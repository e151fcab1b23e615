#include "testhost/check/ClickRule.h"
#include "testhost/check/Stalls.h"
#include "testhost/check/ExitStatus.h"
#include "testhost/check/Verdict.h"
#include "testhost/report/InputProbeReport.h"
#include "testhost/report/JsonWriter.h"
#include "testhost/report/ProblemMoments.h"
#include "testhost/report/ProcessNames.h"
#include "testhost/report/Report.h"
#include "testhost/watch/Names.h"

namespace {

long long Since(DWORD start, DWORD tick) {
    return tick == 0 ? -1 : static_cast<long>(tick - start);
}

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
    }
    return "?";
}

void WriteSteps(JsonWriter& json, const RunRecord& run) {
    json.Name("steps").BeginArray();
    for (const StepRecord& step : run.steps) {
        json.BeginObject().Name("step").String(StepKindName(step.step.kind));
        if (!step.step.name.empty()) json.Name("name").String(step.step.name);
        json.Name("ran").Bool(step.ran).Name("returned").Bool(step.result);
        if (step.step.kind != StepKind::HasMethod) json.Name("result").String(step.resultText);
        if (step.call != 0) json.Name("call").Number(step.call);
        json.EndObject();
    }
    json.EndArray();
}

void WriteCalls(JsonWriter& json, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    json.Name("calls").BeginArray();
    for (const CallRecord& call : run.observed.calls) {
        json.BeginObject()
            .Name("number")
            .Number(call.number)
            .Name("method")
            .String(call.method)
            .Name("outer")
            .Number(call.outer)
            .Name("foreground")
            .String(NameWindow(call.foreground, run.windows, dialogs))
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
        Stall stall = CallStall(run, call);
        json.Name("stallLongestMs")
            .Number(stall.longestMs)
            .Name("stallTotalMs")
            .Number(stall.totalMs);
        WriteCallInputDelay(json, run, call);
        json.EndObject();
    }
    json.EndArray();
}

void WriteDialogs(JsonWriter& json, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    json.Name("dialogs").BeginArray();
    for (const DialogRecord& dialog : dialogs) {
        bool ownerAsExpected =
            dialog.call != 0 && dialog.owner == run.observed.calls[dialog.call - 1].foreground;
        json.BeginObject()
            .Name("call")
            .Number(dialog.call)
            .Name("template")
            .Number(dialog.templateId)
            .Name("owner")
            .String(NameWindow(dialog.owner, run.windows, dialogs))
            .Name("ownerAsExpected")
            .Bool(ownerAsExpected)
            .Name("process")
            .String(ProcessKey(run, dialog.process))
            .Name("ownerProcess")
            .String(ProcessKey(run, dialog.ownerProcess))
            .Name("ownerDisabledWhileOpen")
            .Bool(dialog.ownerChecked && dialog.ownerDisabledWhileOpen)
            .Name("ownerEnabledAfterClose")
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
        if (dialog.answer != 0) {
            json.Name("answer")
                .String(AnswerName(dialog.answer))
                .Name("answeredMs")
                .Number(Since(run.startTick, dialog.answeredTick));
        } else {
            json.Name("answer").Null();
        }
        json.Name("afterInjection")
            .Bool(dialog.injectionAwaited)
            .Name("closedByFallback")
            .Bool(dialog.closedByFallback)
            .Name("goneWithProcess")
            .Bool(dialog.goneWithProcess)
            .EndObject();
    }
    json.EndArray();
}

void WriteInjections(JsonWriter& json, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    json.Name("injections").BeginArray();
    for (const InjectionRecord& injection : run.observed.injections) {
        json.BeginObject()
            .Name("call")
            .Number(injection.call)
            .Name("dialog")
            .String(NameWindow(injection.dialog, run.windows, dialogs))
            .Name("owner")
            .String(NameWindow(injection.owner, run.windows, dialogs))
            .Name("desktopRect")
            .Rect(injection.desktopRect)
            .Name("dialogRect")
            .Rect(injection.dialogRect)
            .Name("ownerRect")
            .Rect(injection.ownerRect)
            .Name("events")
            .BeginArray();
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
        if (!injection.events.empty()) {
            ClickRuleWorking rule =
                WorkClickRule(injection.desktopRect, injection.dialogRect, injection.ownerRect);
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
            POINT centre = RuleCentrePoint(injection.desktopRect, injection.dialogRect);
            bool atRulePoint = true;
            for (size_t i = 0; i + 1 < injection.events.size(); ++i) {
                atRulePoint = atRulePoint && LandedAtRulePoint(injection.events[i].pt, rule.point);
            }
            json.Name("clickPoint")
                .Point(injection.events.front().pt)
                .Name("rulePoint")
                .Point(rule.point)
                .Name("landedAtRulePoint")
                .Bool(injection.events.size() > 1 && atRulePoint)
                .Name("backTo")
                .Point(injection.events.back().pt)
                .Name("dialogCentre")
                .Point(centre)
                .Name("backAtDialogCentre")
                .Bool(LandedAtRulePoint(injection.events.back().pt, centre));
        }
        json.Name("pressReached")
            .String(
                NameWindow(injection.pressTarget, run.windows, dialogs, injection.pressTargetClass))
            .Name("pressHitTest")
            .Number(injection.pressHitTest)
            .Name("windowAtPress")
            .String(NameWindow(injection.windowAtPress, run.windows, dialogs,
                               injection.windowAtPressClass))
            .Name("ownerReceivedClickWhileDisabled")
            .Bool(injection.pressTarget != nullptr && injection.pressTarget == injection.owner &&
                  injection.pressHitTest == HTERROR)
            .EndObject();
    }
    json.EndArray();
}

// Per call of the dialog test: dialog 102 open to close, the pause until dialog 103 is shown,
// dialog 103 open to its injection and from the injection to its close, the whole call.
// -1 for what did not happen.
void WriteTimings(JsonWriter& json, const RunRecord& run) {
    json.Name("timings").BeginArray();
    for (const CallRecord& call : run.observed.calls) {
        const DialogRecord* pFirst = DialogOf(run.observed, call.number, kFirstDialog);
        const DialogRecord* pSecond = DialogOf(run.observed, call.number, kAutoClickDialog);
        if (pFirst == nullptr && pSecond == nullptr) continue;
        const InjectionRecord* pInjection =
            pSecond != nullptr ? InjectionOf(run.observed, pSecond->hwnd) : nullptr;
        DWORD injected = pInjection != nullptr && !pInjection->events.empty()
                             ? pInjection->events.front().tick
                             : 0;
        auto span = [](DWORD from, DWORD to) -> long long {
            return from != 0 && to != 0 ? static_cast<long>(to - from) : -1;
        };
        json.BeginObject()
            .Name("call")
            .Number(call.number)
            .Name("dialog102OpenMs")
            .Number(pFirst != nullptr ? span(pFirst->shownTick, pFirst->closedTick) : -1)
            .Name("pauseMs")
            .Number(pFirst != nullptr && pSecond != nullptr
                        ? span(pFirst->closedTick, pSecond->shownTick)
                        : -1)
            .Name("dialog103ToInjectionMs")
            .Number(pSecond != nullptr ? span(pSecond->shownTick, injected) : -1)
            .Name("injectionToCloseMs")
            .Number(pSecond != nullptr ? span(injected, pSecond->closedTick) : -1)
            .Name("callMs")
            .Number(call.returned ? span(call.startTick, call.endTick) : -1)
            .EndObject();
    }
    json.EndArray();
}

void WriteLedger(JsonWriter& json, const seam::ObjectLedger& ledger) {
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
    Stall after = AfterCallsStall(run);
    WriteInputProbe(json, run);
    json.Name("probePeriodMs")
        .Number(ThreadProbe::kProbePeriodMs)
        .Name("afterCalls")
        .BeginObject()
        .Name("probesAnswered")
        .Number(run.probesAnsweredAfterCalls)
        .Name("answering")
        .Bool(AnsweredAfterCalls(run))
        .Name("browserEnabled")
        .Bool(run.browserEnabledAfterCalls)
        .Name("durationMs")
        .Number(static_cast<long>(run.afterCallsEndTick - run.afterCallsStartTick))
        .Name("stallLongestMs")
        .Number(after.longestMs)
        .Name("stallTotalMs")
        .Number(after.totalMs)
        .EndObject();
    json.Name("hangTimeoutS").Number(run.hangTimeoutSeconds);
    if (run.processModel != ProcessModel::Out) {
        json.Name("pluginProcessWatch").Null();
        return;
    }
    const PluginProcessEnd& end = run.pluginEnd;
    const char* kind = end.kind == PluginProcessEnd::Kind::Hung    ? "hung"
                       : end.kind == PluginProcessEnd::Kind::Ended ? "ended"
                                                                   : "none";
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
        .Name("dialogsGoneWithIt")
        .Bool(run.dialogsGoneWithProcess)
        .Name("browserEnabledAfterwards")
        .Bool(run.browserEnabledAfterEnd)
        .EndObject();
}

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
    json.Name("asyncCalls")
        .BeginObject()
        .Name("asked")
        .Number(static_cast<long long>(run.asyncCallsAsked))
        .Name("run")
        .Number(static_cast<long long>(run.asyncCallsRun))
        .EndObject();
}

// The stretches of a probe or ping series as [postedMs, answeredMs], answeredMs -1 for one
// never answered.
void WriteWaits(JsonWriter& json, const RunRecord& run, const std::vector<ProbeWait>& waits) {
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
void WriteTimeline(JsonWriter& json, const RunRecord& run,
                   const std::vector<std::string>& problems) {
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
        DWORD tick = i < run.logLineTicks.size() ? run.logLineTicks[i] : 0;
        json.BeginObject()
            .Name("line")
            .String(run.logLines[i])
            .Name("ms")
            .Number(Since(run.startTick, tick))
            .EndObject();
    }
    json.EndArray().Name("problems").BeginArray();
    std::vector<DWORD> ticks = ProblemTicks(run, problems);
    for (size_t i = 0; i < problems.size(); ++i) {
        json.BeginObject()
            .Name("problem")
            .String(problems[i])
            .Name("ms")
            .Number(Since(run.startTick, ticks[i]))
            .EndObject();
    }
    json.EndArray().EndObject();
}

}  // namespace

std::string NotRunJson(const std::string& reason, int status) {
    // A plug-in process that failed once the plug-in had run is the plug-in's failure.
    const char* what = status == kExitNotRun ? "not run: " : "the plug-in misbehaved: ";
    JsonWriter json;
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

std::string ReportJson(const RunRecord& run, const std::vector<std::string>& problems) {
    JsonWriter json;
    json.BeginObject()
        .Name("plugin")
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
    WriteSteps(json, run);
    WriteCalls(json, run);
    WriteDialogs(json, run);
    WriteInjections(json, run);
    WriteTimings(json, run);
    WriteLedgers(json, run);
    WriteSurvival(json, run);
    WriteTimeline(json, run, problems);
    json.Name("screenRect")
        .Rect(run.screenRect)
        .Name("browserRect")
        .Rect(run.browserRect)
        .Name("pluginRect")
        .Rect(run.pluginRect)
        .Name("problems")
        .Strings(problems);
    WriteMisuse(json, run);
    json.Name("logUnwritable")
        .String(run.logUnwritable)
        .Name("outputFailures")
        .Strings(run.observed.outputFailures)
        .Name("interrupted")
        .Bool(run.interrupted);
    Verdict verdict = JudgeRun(run, problems);
    json.Name("result")
        .String(verdict.result)
        .Name("exitStatus")
        .Number(verdict.exitStatus)
        .EndObject();
    return json.Text() + "\n";
}
