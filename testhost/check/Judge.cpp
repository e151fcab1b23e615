#include "testhost/check/Judge.h"

#include "testhost/check/ClickRule.h"
#include "testhost/check/Expectation.h"
#include "testhost/check/InputDelays.h"
#include "testhost/check/Stalls.h"
#include "testhost/check/TopWindows.h"
#include "testhost/check/Verdict.h"
#include "testhost/record/Names.h"
#include "testhost/record/ProcessNames.h"

namespace {

long long Span(DWORD from, DWORD to) {
    return from != 0 && to != 0 ? static_cast<long>(to - from) : -1;
}

CallTimings TimingsOf(const RunRecord& run, const CallRecord& call) {
    CallTimings timings;
    const DialogRecord* pFirst = DialogOf(run.observed, call.number, kFirstDialog);
    const DialogRecord* pSecond = DialogOf(run.observed, call.number, kAutoClickDialog);
    timings.dialogs = pFirst != nullptr || pSecond != nullptr;
    const InjectionRecord* pInjection =
        pSecond != nullptr ? InjectionOf(run.observed, pSecond->hwnd) : nullptr;
    DWORD injected =
        pInjection != nullptr && !pInjection->events.empty() ? pInjection->events.front().tick : 0;
    if (pFirst != nullptr) timings.dialog102OpenMs = Span(pFirst->shownTick, pFirst->closedTick);
    if (pFirst != nullptr && pSecond != nullptr)
        timings.pauseMs = Span(pFirst->closedTick, pSecond->shownTick);
    if (pSecond != nullptr) {
        timings.dialog103ToInjectionMs = Span(pSecond->shownTick, injected);
        timings.injectionToCloseMs = Span(injected, pSecond->closedTick);
    }
    if (call.returned) timings.callMs = Span(call.startTick, call.endTick);
    return timings;
}

CallJudgement JudgeCall(const RunRecord& run, const CallRecord& call) {
    CallJudgement judged;
    judged.foregroundName =
        NameWindow(call.foreground, run.windows, run.observed.dialogs, call.foregroundClass);
    judged.stall = CallStall(run, call);
    judged.inputDelay = CallInputDelay(run, call);
    judged.timings = TimingsOf(run, call);
    return judged;
}

DialogJudgement JudgeDialog(const RunRecord& run, const DialogRecord& dialog) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    DialogJudgement judged;
    judged.name = NameWindow(dialog.hwnd, run.windows, dialogs, dialog.className);
    judged.ownerName = NameWindow(dialog.owner, run.windows, dialogs, dialog.ownerClass);
    judged.ownerAsExpected =
        dialog.call != 0 && dialog.owner == run.observed.calls[dialog.call - 1].foreground;
    judged.processKey = ProcessKey(run, dialog.process);
    judged.ownerProcessKey = ProcessKey(run, dialog.ownerProcess);
    judged.processName = ProcessName(run, dialog.process);
    judged.ownerProcessName = ProcessName(run, dialog.ownerProcess);
    // The call's dialog 102, whose close starts the pause before dialog 103.
    const DialogRecord* pFirst = DialogOf(run.observed, dialog.call, kFirstDialog);
    if (dialog.templateId == kAutoClickDialog && pFirst != nullptr && pFirst->closedTick != 0)
        judged.shownAfterFirstClosedMs = static_cast<long>(dialog.shownTick - pFirst->closedTick);
    const InjectionRecord* pInjection = InjectionOf(run.observed, dialog.hwnd);
    if (pInjection != nullptr && !pInjection->events.empty()) {
        DWORD injected = pInjection->events.front().tick;
        judged.injectedAfterShownMs = static_cast<long>(injected - dialog.shownTick);
        if (dialog.closedTick != 0)
            judged.closedAfterInjectionMs = static_cast<long>(dialog.closedTick - injected);
    }
    return judged;
}

InjectionJudgement JudgeInjection(const RunRecord& run, const InjectionRecord& injection) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    InjectionJudgement judged;
    judged.dialogName = NameWindow(injection.dialog, run.windows, dialogs);
    judged.ownerName = NameWindow(injection.owner, run.windows, dialogs, injection.ownerClass);
    judged.pressSeen = injection.pressTarget != nullptr;
    judged.pressReachedName =
        NameWindow(injection.pressTarget, run.windows, dialogs, injection.pressTargetClass);
    judged.windowAtPressName =
        NameWindow(injection.windowAtPress, run.windows, dialogs, injection.windowAtPressClass);
    judged.ownerReceivedClickWhileDisabled = injection.pressTarget != nullptr &&
                                             injection.pressTarget == injection.owner &&
                                             injection.pressHitTest == HTERROR;
    const std::vector<InjectedEvent>& events = injection.events;
    if (events.empty()) return judged;
    judged.rule = WorkClickRule(injection.desktopRect, injection.dialogRect, injection.ownerRect);
    judged.centre = RuleCentrePoint(injection.desktopRect, injection.dialogRect);
    judged.clickAtRulePoint = LandedAtRulePoint(events.front().pt, judged.rule.point);
    // Every event but the last lands on the rule's point; the last moves the pointer back to
    // the dialog's centre.
    bool atRulePoint = true;
    for (size_t i = 0; i + 1 < events.size(); ++i)
        atRulePoint = atRulePoint && LandedAtRulePoint(events[i].pt, judged.rule.point);
    judged.landedAtRulePoint = events.size() > 1 && atRulePoint;
    judged.backAtDialogCentre = LandedAtRulePoint(events.back().pt, judged.centre);
    return judged;
}

long long ProcessEndAfterCallStart(const RunRecord& run) {
    const PluginProcessEnd& end = run.pluginEnd;
    if (end.kind == PluginProcessEnd::Kind::None) return -1;
    for (const CallRecord& call : run.observed.calls) {
        if (CallName(call) == end.during) return static_cast<long>(end.tick - call.startTick);
    }
    return -1;
}

}  // namespace

void JudgeRecord(RunRecord& run, bool judgeThePlugin) {
    RunJudgement judged;
    if (judgeThePlugin) {
        judged.problems = FindProblems(run);
    } else if (!run.runLimitCause.empty()) {
        judged.problems = ProblemsSeenBeforeTheLimit(run);
    } else {
        judged.problems = run.problems;
        PlaceProblems(run, judged.problems);
    }
    for (const CallRecord& call : run.observed.calls) judged.calls.push_back(JudgeCall(run, call));
    for (const DialogRecord& dialog : run.observed.dialogs)
        judged.dialogs.push_back(JudgeDialog(run, dialog));
    for (const InjectionRecord& injection : run.observed.injections)
        judged.injections.push_back(JudgeInjection(run, injection));
    for (const TopWindowRecord& window : run.observed.topWindows)
        judged.topWindows.push_back(JudgeTopWindow(run, window));
    judged.afterCalls = AfterCallsStall(run);
    judged.answeredAfterCalls = AnsweredAfterCalls(run);
    judged.afterCallsSeen = AfterCallsSeen(run);
    judged.stepFailures = StepFailures(run);
    judged.processEndAfterCallStartMs = ProcessEndAfterCallStart(run);
    for (const ProbeClick& click : run.inputProbe.clicks)
        judged.probeClicksTakenInPause.push_back(TakenInPause(click));
    judged.verdict = JudgeRun(run, judged.problems);
    run.judged = judged;
}

void JudgeVerdictAgain(RunRecord& run) {
    run.judged.verdict = JudgeRun(run, run.judged.problems);
}
