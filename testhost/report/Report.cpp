#include "testhost/report/Report.h"

#include "testhost/report/InputProbeReport.h"
#include "testhost/report/ProcessNames.h"

#include "testhost/base/FileText.h"
#include "testhost/base/LogFile.h"
#include "testhost/check/ClickRule.h"
#include "testhost/check/Stalls.h"
#include "testhost/check/Verdict.h"
#include "testhost/script/VariantText.h"
#include "testhost/watch/CoordinateText.h"
#include "testhost/watch/Names.h"

namespace {

std::string Ms(DWORD from, DWORD to) {
    return std::to_string(static_cast<long>(to - from)) + " ms";
}

std::string HitTestText(int hitTest) {
    switch (hitTest) {
    case HTERROR:
        return "disabled (HTERROR)";
    case HTCLIENT:
        return "in its client area";
    case HTCAPTION:
        return "on its caption";
    default:
        return "hit-test code " + std::to_string(hitTest);
    }
}

void PrintDialogs(std::FILE* pOut, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    std::fprintf(pOut, "dialogs:\n");
    if (dialogs.empty()) std::fprintf(pOut, "  none\n");
    for (const DialogRecord& dialog : dialogs) {
        std::string line = "  " + NameWindow(dialog.hwnd, run.windows, dialogs) + ": owned by " +
                           NameWindow(dialog.owner, run.windows, dialogs);
        if (dialog.call != 0 && dialog.owner == run.observed.calls[dialog.call - 1].foreground) {
            line += ", the foreground window when the call began";
        }
        line += dialog.ownerChecked && dialog.ownerDisabledWhileOpen
                    ? "; owner disabled while open"
                    : "; owner NOT disabled while open";
        if (dialog.closedTick == 0) {
            line += "; still open";
        } else {
            line += dialog.ownerEnabledAfterClose ? ", enabled after close"
                                                  : ", NOT enabled after close";
            if (dialog.goneWithProcess) line += " (gone with its plug-in process)";
        }
        if (dialog.closedAsUnexpected) {
            line += "; closed by testhost, not answered: no template of the plug-in's";
        } else if (dialog.answer != 0) {
            line += std::string("; answered ") + AnswerName(dialog.answer);
            if (dialog.injectionAwaited) line += " after its injected click";
            if (dialog.closedByFallback) line += ", which did not close it";
        } else if (!run.answers.manual) {
            line += "; not answered";
        }
        line += "; a window of " + ProcessName(run, dialog.process) + ", its owner of " +
                ProcessName(run, dialog.ownerProcess);
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    if (run.dialogsGoneWithProcess) {
        std::fprintf(pOut, run.browserEnabledAfterEnd
                               ? "  the browser window was enabled again as they went\n"
                               : "  the browser window was left disabled as they went; testhost "
                                 "enabled it again\n");
    }
}

void PrintInjections(std::FILE* pOut, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    std::fprintf(pOut, "injected clicks:\n");
    if (run.observed.injections.empty()) std::fprintf(pOut, "  none\n");
    for (const InjectionRecord& injection : run.observed.injections) {
        std::string line = "  " + NameWindow(injection.dialog, run.windows, dialogs) + ": " +
                           DescribeEventKinds(injection.events);
        if (injection.pressTarget != nullptr) {
            line += "; the press reached " +
                    NameWindow(injection.pressTarget, run.windows, dialogs,
                               injection.pressTargetClass) +
                    ", " + HitTestText(injection.pressHitTest);
            bool ownerGotIt =
                injection.pressTarget == injection.owner && injection.pressHitTest == HTERROR;
            line += ownerGotIt ? "; the owner received the click while disabled"
                               : "; the owner did not receive the click while disabled";
        } else {
            line += "; no window of the browser was told of the press, which was on " +
                    NameWindow(injection.windowAtPress, run.windows, dialogs,
                               injection.windowAtPressClass);
        }
        if (!injection.events.empty()) {
            POINT rule =
                RuleClickPoint(injection.desktopRect, injection.dialogRect, injection.ownerRect);
            line += LandedAtRulePoint(injection.events.front().pt, rule)
                        ? "; the click landed where the rule puts it"
                        : "; the click did NOT land where the rule puts it";
        }
        std::fprintf(pOut, "%s\n", line.c_str());
    }
}

void PrintCalls(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "calls:\n");
    if (run.observed.calls.empty()) std::fprintf(pOut, "  none\n");
    for (const CallRecord& call : run.observed.calls) {
        std::string line = "  call " + std::to_string(call.number) + " " + call.method;
        if (call.outer != 0)
            line += ", by the browser window's timer inside call " + std::to_string(call.outer);
        line += call.returned ? std::string(": returned ") + (call.result ? "true" : "false") +
                                    ", result " + call.resultText
                              : std::string(": did not return");
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    std::fprintf(pOut, AnsweredAfterCalls(run)
                           ? "  after the calls the browser window answered its probes\n"
                           : "  after the calls the browser window did NOT answer its probes\n");
}

std::string StallText(const Stall& stall) {
    return "the browser window did not answer for at most " + std::to_string(stall.longestMs) +
           " ms, " + std::to_string(stall.totalMs) + " ms in all";
}

void PrintStalls(std::FILE* pOut, const RunRecord& run) {
    for (const CallRecord& call : run.observed.calls) {
        std::fprintf(pOut, "  %s: %s (probed every %lu ms)\n", CallName(call).c_str(),
                     StallText(CallStall(run, call)).c_str(),
                     static_cast<unsigned long>(ThreadProbe::kProbePeriodMs));
    }
    std::fprintf(pOut, "  after the calls: %d probes answered in %s; %s\n",
                 run.probesAnsweredAfterCalls,
                 Ms(run.afterCallsStartTick, run.afterCallsEndTick).c_str(),
                 StallText(AfterCallsStall(run)).c_str());
}

// Out of process: how the plug-in process's main thread answered the browser's pings, and
// when its end was noticed.
void PrintPluginProcess(std::FILE* pOut, const RunRecord& run) {
    if (run.processModel != ProcessModel::Out) return;
    std::fprintf(pOut,
                 "  the plug-in process's main thread answered its pings within %lu ms at most "
                 "(pinged every %lu ms)\n",
                 static_cast<unsigned long>(run.longestPingWaitMs),
                 static_cast<unsigned long>(run.pingEveryMs));
    const PluginProcessEnd& end = run.pluginEnd;
    if (end.kind == PluginProcessEnd::Kind::None) return;
    std::string what =
        end.kind == PluginProcessEnd::Kind::Hung ? "plug-in hung" : "plug-in process ended";
    for (const CallRecord& call : run.observed.calls) {
        if (CallName(call) == end.during) {
            std::fprintf(pOut, "  %s, noticed %s after %s began\n", what.c_str(),
                         Ms(call.startTick, end.tick).c_str(), end.during.c_str());
            return;
        }
    }
    std::fprintf(pOut, "  %s, noticed %s into the run\n", what.c_str(),
                 Ms(run.startTick, end.tick).c_str());
}

// Each side's objects and memory at the end of the run (in process only the browser's).
void PrintLedgers(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "objects at the end:\n");
    std::fprintf(pOut, "  browser process: %s\n", run.browserLedger.Text().c_str());
    if (run.processModel != ProcessModel::Out) return;
    std::fprintf(pOut, "  plug-in process: %s\n",
                 run.pluginLedgerKnown ? run.pluginLedger.Text().c_str()
                                       : "not told (the process had failed)");
}

// Each rule of the browser interface the plug-in broke, with the call and its arguments; and
// the asynchronous calls it asked for, when it did.
void PrintMisuse(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "misuse:\n");
    if (run.misuse.empty()) std::fprintf(pOut, "  none\n");
    for (const Misuse& misuse : run.misuse) {
        std::fprintf(pOut, "  %s\n", EscapeControls(misuse.Text()).c_str());
        // The rest of its kind, counted: the same call and rule, whatever the arguments.
        if (misuse.more != 0) {
            Misuse kind = {misuse.call, misuse.arguments.empty() ? "" : "(...)", misuse.rule};
            std::fprintf(pOut, "  and %lu more: %s\n", static_cast<unsigned long>(misuse.more),
                         EscapeControls(kind.Text()).c_str());
        }
    }
    if (run.asyncCallsAsked != 0) {
        std::fprintf(pOut,
                     "asynchronous calls: %lu asked for with NPN_PluginThreadAsyncCall, %lu run "
                     "on the plug-in's main thread\n",
                     static_cast<unsigned long>(run.asyncCallsAsked),
                     static_cast<unsigned long>(run.asyncCallsRun));
    }
}

void PrintMeasured(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "measured:\n");
    if (run.processModel == ProcessModel::Out) {
        std::fprintf(pOut, "  browser process %lu, plug-in process %lu\n",
                     static_cast<unsigned long>(run.browserProcess),
                     static_cast<unsigned long>(run.pluginProcess));
    } else {
        std::fprintf(pOut, "  browser process %lu, the plug-in's too\n",
                     static_cast<unsigned long>(run.browserProcess));
    }
    std::fprintf(pOut, "  %s host, screen %s, browser window %s, plug-in window %s\n",
                 run.hostArch.c_str(), RectText(run.screenRect).c_str(),
                 RectText(run.browserRect).c_str(), RectText(run.pluginRect).c_str());
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (const DialogRecord& dialog : dialogs) {
        std::string name = NameWindow(dialog.hwnd, run.windows, dialogs);
        std::string line = "  " + name + " " + RectText(dialog.rect);
        if (dialog.closedTick != 0) line += ", open " + Ms(dialog.shownTick, dialog.closedTick);
        // The call's dialog 102, whose close starts the pause before dialog 103.
        const DialogRecord* pFirst = DialogOf(run.observed, dialog.call, kFirstDialog);
        if (dialog.templateId == kAutoClickDialog && pFirst != nullptr && pFirst->closedTick != 0) {
            line +=
                ", shown " + Ms(pFirst->closedTick, dialog.shownTick) + " after dialog 102 closed";
        }
        const InjectionRecord* pInjection = InjectionOf(run.observed, dialog.hwnd);
        if (pInjection != nullptr && !pInjection->events.empty()) {
            DWORD injected = pInjection->events.front().tick;
            line += "; injection " + Ms(dialog.shownTick, injected) + " after it opened";
            if (dialog.closedTick != 0)
                line += ", close " + Ms(injected, dialog.closedTick) + " after the injection";
        }
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    for (const InjectionRecord& injection : run.observed.injections) {
        std::string name = NameWindow(injection.dialog, run.windows, dialogs);
        std::fprintf(pOut, "  %s injection: desktop %s, dialog %s, owner %s\n", name.c_str(),
                     RectText(injection.desktopRect).c_str(),
                     RectText(injection.dialogRect).c_str(), RectText(injection.ownerRect).c_str());
        std::string events;
        for (const InjectedEvent& event : injection.events) {
            events += (events.empty() ? "" : ", ") + std::string(EventKindName(event.message)) +
                      " " + PointText(event.pt) + " at +" +
                      Ms(injection.events.front().tick, event.tick);
        }
        std::fprintf(pOut, "  %s events: %s\n", name.c_str(), events.c_str());
        if (!injection.events.empty()) {
            POINT rule =
                RuleClickPoint(injection.desktopRect, injection.dialogRect, injection.ownerRect);
            POINT centre = RuleCentrePoint(injection.desktopRect, injection.dialogRect);
            std::fprintf(pOut, "  %s click point %s (rule %s), back to %s (dialog centre %s)\n",
                         name.c_str(), PointText(injection.events.front().pt).c_str(),
                         PointText(rule).c_str(), PointText(injection.events.back().pt).c_str(),
                         PointText(centre).c_str());
        }
    }
    for (const CallRecord& call : run.observed.calls) {
        if (call.returned) {
            std::fprintf(pOut, "  %s took %s\n", CallName(call).c_str(),
                         Ms(call.startTick, call.endTick).c_str());
        }
    }
    PrintStalls(pOut, run);
    PrintInputProbe(pOut, run);
    PrintPluginProcess(pOut, run);
}

}  // namespace

std::vector<std::string> TraceLines(const std::string& trace) {
    std::vector<std::string> lines = SplitLines(trace);
    for (std::string& line : lines) line = EscapeControls(line);
    if (!trace.empty() && trace.back() != '\n') lines.back() += " (no line end)";
    return lines;
}

void PrintReport(std::FILE* pOut, const RunRecord& run, const std::vector<std::string>& problems) {
    std::fprintf(pOut, "plug-in: %s, type %s\n", run.plugin.fileName.c_str(),
                 run.plugin.entry.type.c_str());
    std::fprintf(pOut, "process model: %s\n", ProcessModelText(run).c_str());
    std::fprintf(pOut, "trace:\n");
    for (const std::string& line : TraceLines(run.trace))
        std::fprintf(pOut, "  %s\n", line.c_str());
    std::fprintf(pOut, "log (appended to c:\\log.txt by this run):\n");
    if (!run.logUnwritable.empty()) {
        std::fprintf(pOut, "  not judged: %s cannot be written: %s\n", kEventLogPath,
                     run.logUnwritable.c_str());
    } else if (run.logLines.empty()) {
        std::fprintf(pOut, "  none\n");
    }
    for (const std::string& line : run.logLines) std::fprintf(pOut, "  %s\n", line.c_str());
    PrintDialogs(pOut, run);
    PrintInjections(pOut, run);
    PrintCalls(pOut, run);
    PrintLedgers(pOut, run);
    PrintMisuse(pOut, run);
    std::fprintf(pOut, "problems:\n");
    if (problems.empty()) std::fprintf(pOut, "  none\n");
    // A problem may quote what the plug-in gave (a misuse's arguments): shown escaped.
    for (const std::string& problem : problems)
        std::fprintf(pOut, "  %s\n", EscapeControls(problem).c_str());
    if (!run.observed.outputFailures.empty()) {
        std::fprintf(pOut, "outputs not written:\n");
        for (const std::string& failure : run.observed.outputFailures)
            std::fprintf(pOut, "  %s\n", failure.c_str());
    }
    std::fprintf(pOut, "result: %s\n", JudgeRun(run, problems).result.c_str());
    PrintMeasured(pOut, run);
}
