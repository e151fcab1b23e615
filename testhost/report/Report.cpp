/*
 * Prints the record of a run as a plain-text report on an open stream. PrintReport fixes the order
 * of the sections: the plug-in and its trace, the log, what was observed, the problems, the result
 * and last the measurements. What happened is read from run.observed and what it was taken to mean
 * from run.judged. Several sections pair the two lists by index, so the run must be judged before
 * it is printed. The record is only read, and the sections share no other state.
 */
#include "testhost/report/Report.h"

#include "testhost/report/InputProbeReport.h"

#include "dialogtest/EventLog.h"  // kEventLogPath
#include "testhost/base/FileText.h"
#include "testhost/base/TextEscape.h"
#include "testhost/record/CoordinateText.h"
#include "testhost/record/Names.h"
#include "testhost/record/ProcessNames.h"
#include "testhost/record/TraceLimit.h"

namespace {

std::string MsText(long long ms) {
    return std::to_string(ms) + " ms";
}

// The subtraction is unsigned, so a span across the wrap of the tick count comes out right. The
// cast to a signed type then shows a reversed pair as a small negative number: from 100 to 90
// gives "-10 ms", not some four billion.
std::string Ms(DWORD from, DWORD to) {
    return MsText(static_cast<long>(to - from));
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
        // Codes without words of their own are still told by number, so HTTRANSPARENT reads
        // "hit-test code -1".
        return "hit-test code " + std::to_string(hitTest);
    }
}

// Only what was checked is stated: a run may end before the owner of a dialog just shown was.
std::string OwnerWhileOpenText(const DialogRecord& dialog) {
    if (!dialog.ownerChecked) {
        // A closedTick of 0 means that the dialog is still open, so its owner could yet have been
        // checked.
        return dialog.closedTick == 0 ? "owner while open: not yet seen"
                                      : "owner while open: not seen, it closed first";
    }
    return dialog.ownerDisabledWhileOpen ? "owner disabled while open"
                                         : "owner NOT disabled while open";
}

void PrintDialogs(std::FILE* pOut, const RunRecord& run) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    std::fprintf(pOut, "dialogs:\n");
    if (dialogs.empty()) std::fprintf(pOut, "  none\n");
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const DialogRecord& dialog = dialogs[i];
        // The judgements are parallel to the dialogs and the index is not checked, so there must
        // be one for each dialog.
        const DialogJudgement& judged = run.judged.dialogs[i];
        std::string line = "  " + judged.name + ": owned by " + judged.ownerName;
        if (judged.ownerAsExpected) line += ", the foreground window when the call began";
        line += "; " + OwnerWhileOpenText(dialog);
        // Whether the owner was enabled again can be told only of a dialog that has closed, so an
        // open one gets neither wording.
        if (dialog.closedTick == 0) {
            line += "; still open";
        } else {
            line += dialog.ownerEnabledAfterClose ? ", enabled after close"
                                                  : ", NOT enabled after close";
            if (dialog.goneWithProcess) line += " (gone with its plug-in process)";
        }
        // The order decides: a dialog closed as unexpected is never described as answered, even if
        // an answer is recorded. An answer of 0 means none was given, which is remarked on unless
        // the run is answered manually.
        if (dialog.closedAsUnexpected) {
            line += "; closed by testhost, not answered: no template of the plug-in's";
        } else if (dialog.answer != 0) {
            line += std::string("; answered ") + AnswerName(dialog.answer);
            if (dialog.injectionAwaited) line += " after its injected click";
            if (dialog.closedByFallback) line += ", which did not close it";
        } else if (!run.answers.manual) {
            line += "; not answered";
        }
        line += "; a window of " + judged.processName + ", its owner of " + judged.ownerProcessName;
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    // Told once below the dialogs, not for each of them, since it is about the one browser window.
    if (run.dialogsGoneWithProcess) {
        std::fprintf(pOut, run.browserEnabledAfterEnd
                               ? "  the browser window was enabled again as they went\n"
                               : "  the browser window was left disabled as they went; testhost "
                                 "enabled it again\n");
    }
}

// The plug-in's top-level windows that are no dialogs, when it made any: the dialogs have
// their own lines above.
void PrintOtherWindows(std::FILE* pOut, const RunRecord& run) {
    const std::vector<TopWindowRecord>& windows = run.observed.topWindows;
    // The lines are gathered before anything is printed, because only after the dialogs are passed
    // over is it known whether the heading is needed.
    std::vector<std::string> lines;
    for (size_t i = 0; i < windows.size(); ++i) {
        const TopWindowRecord& window = windows[i];
        const TopWindowJudgement& judged = run.judged.topWindows[i];
        // Dialogs are skipped inside the loop, not filtered out beforehand, so that i still finds
        // the matching judgement. With a dialog at 0 and another window at 1, the first line
        // printed uses judged.topWindows[1].
        if (window.dialog) continue;
        std::string line = "  a window of class " + window.className + " titled \"" + window.title +
                           "\", owned by " + judged.ownerName + ", made " +
                           (window.during.empty() ? std::string("while no call into it ran")
                                                  : "during " + window.during);
        line += window.shownTick != 0 ? "; shown" : "; never shown";
        line += window.destroyedTick != 0 ? ", destroyed" : ", still open at the end";
        // The explanation is given only for an expected window.
        line += judged.unexpected ? "; unexpected" : "; expected: " + judged.explained;
        lines.push_back(line);
    }
    if (lines.empty()) return;
    std::fprintf(pOut, "other windows of the plug-in:\n");
    // Class names and titles are the plug-in's own text and may hold control characters, so the
    // whole line is escaped as it is printed.
    for (const std::string& line : lines) std::fprintf(pOut, "%s\n", EscapeControls(line).c_str());
}

void PrintInjections(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "injected clicks:\n");
    if (run.observed.injections.empty()) std::fprintf(pOut, "  none\n");
    for (size_t i = 0; i < run.observed.injections.size(); ++i) {
        const InjectionRecord& injection = run.observed.injections[i];
        const InjectionJudgement& judged = run.judged.injections[i];
        std::string line = "  " + judged.dialogName + ": " + DescribeEventKinds(injection.events);
        // The hit test and the owner's state belong to the window that was told of the press. When
        // none was, the line names the window at that point instead.
        if (judged.pressSeen) {
            line += "; the press reached " + judged.pressReachedName + ", " +
                    HitTestText(injection.pressHitTest);
            line += judged.ownerReceivedClickWhileDisabled
                        ? "; the owner received the click while disabled"
                        : "; the owner did not receive the click while disabled";
        } else {
            line += "; no window of the browser was told of the press, which was on " +
                    judged.windowAtPressName;
        }
        // Without events there is no click whose place could be compared with the rule, so neither
        // wording is printed.
        if (!injection.events.empty()) {
            line += judged.clickAtRulePoint ? "; the click landed where the rule puts it"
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
        // An outer of 0 means the call was not nested; otherwise it is the number of the call that
        // was still running.
        if (call.outer != 0)
            line += ", by the browser window's timer inside call " + std::to_string(call.outer);
        // The result is printed only for a call that returned. Both arms are built as std::string
        // so that the conditional has one type.
        line += call.returned ? std::string(": returned ") + (call.result ? "true" : "false") +
                                    ", result " + call.resultText
                              : std::string(": did not return");
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    // Without this return, a run cut short before the probes that follow the calls would be
    // reported as a browser window that did not answer.
    if (!run.judged.afterCallsSeen) {
        std::fprintf(pOut, "  after the calls: not yet seen, the run was cut short first\n");
        return;
    }
    std::fprintf(pOut, run.judged.answeredAfterCalls
                           ? "  after the calls the browser window answered its probes\n"
                           : "  after the calls the browser window did NOT answer its probes\n");
}

// Shared by the lines for single calls and the line for the time after them, so that both word a
// stall alike.
std::string StallText(const Stall& stall) {
    return "the browser window did not answer for at most " + std::to_string(stall.longestMs) +
           " ms, " + std::to_string(stall.totalMs) + " ms in all";
}

void PrintStalls(std::FILE* pOut, const RunRecord& run) {
    for (size_t i = 0; i < run.observed.calls.size(); ++i) {
        std::fprintf(pOut, "  %s: %s (probed every %lu ms)\n",
                     CallName(run.observed.calls[i]).c_str(),
                     StallText(run.judged.calls[i].stall).c_str(),
                     static_cast<unsigned long>(run.probePeriodMs));
    }
    // The probe count and the ticks used below describe a phase that this run was not seen to
    // reach.
    if (!run.judged.afterCallsSeen) {
        std::fprintf(pOut, "  after the calls: not yet seen\n");
        return;
    }
    // The strings behind these c_str() pointers are temporaries that live until the whole fprintf
    // statement ends. Moving a pointer into a variable of its own would leave it dangling.
    std::fprintf(pOut, "  after the calls: %d probes answered in %s; %s\n",
                 run.probesAnsweredAfterCalls,
                 Ms(run.afterCallsStartTick, run.afterCallsEndTick).c_str(),
                 StallText(run.judged.afterCalls).c_str());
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
    // A negative value means there is no start of a call to measure from, and the time is then
    // given from the start of the run. The test is >= 0 because an end noticed 0 ms after a call
    // began is a real measurement.
    if (run.judged.processEndAfterCallStartMs >= 0) {
        std::fprintf(pOut, "  %s, noticed %s after %s began\n", what.c_str(),
                     MsText(run.judged.processEndAfterCallStartMs).c_str(), end.during.c_str());
        return;
    }
    std::fprintf(pOut, "  %s, noticed %s into the run\n", what.c_str(),
                 Ms(run.startTick, end.tick).c_str());
}

// Each side's objects and memory at the end of the run (in process only the browser's).
void PrintLedgers(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "objects at the end:\n");
    std::fprintf(pOut, "  browser process: %s\n", run.browserLedger.Text().c_str());
    // In process there is no second process, hence no second ledger to print.
    if (run.processModel != ProcessModel::Out) return;
    std::fprintf(pOut, "  plug-in process: %s\n",
                 run.pluginLedgerKnown ? run.pluginLedger.Text().c_str()
                                       : "not told (the process had failed)");
}

// Each rule of the browser interface the plug-in broke, with the call and its arguments; and
// the asynchronous calls it asked for, when it did.
void PrintMisuse(std::FILE* pOut, const RunRecord& run) {
    std::fprintf(pOut, "misuse:\n");
    // Calls made with no browser have a line of their own further down, so they too keep "none"
    // from being printed.
    if (run.misuse.empty() && run.callsWithNoBrowser == 0) std::fprintf(pOut, "  none\n");
    for (const Misuse& misuse : run.misuse) {
        std::fprintf(pOut, "  %s\n", EscapeControls(misuse.Text()).c_str());
        // The rest of its kind, counted: the same call and rule, whatever the arguments.
        if (misuse.more != 0) {
            // Misuse.Text() words this line as well, with the arguments folded to "(...)" because
            // the counted ones may differ in them. A misuse that had no arguments keeps none. With
            // more at 4, the first is printed in full and then "and 4 more:" with the folded form.
            Misuse kind = {misuse.call, misuse.arguments.empty() ? "" : "(...)", misuse.rule};
            std::fprintf(pOut, "  and %lu more: %s\n", static_cast<unsigned long>(misuse.more),
                         EscapeControls(kind.Text()).c_str());
        }
    }
    if (run.misuseOfOtherKinds != 0) {
        std::fprintf(pOut, "  and %llu more of other kinds (call and rule), not kept\n",
                     static_cast<unsigned long long>(run.misuseOfOtherKinds));
    }
    if (run.callsWithNoBrowser != 0) {
        std::fprintf(pOut, "  %s\n",
                     EscapeControls(
                         CallsWithNoBrowserText(run.callsWithNoBrowser, run.firstCallWithNoBrowser))
                         .c_str());
    }
    // This starts at the margin as a section of its own, and is left out when the plug-in asked
    // for no such call.
    if (run.asyncCallsAsked != 0) {
        std::fprintf(pOut,
                     "asynchronous calls: %lu asked for with NPN_PluginThreadAsyncCall, %lu run "
                     "on the plug-in's main thread\n",
                     static_cast<unsigned long>(run.asyncCallsAsked),
                     static_cast<unsigned long>(run.asyncCallsRun));
    }
}

// Each injection's rectangles, events and points against the click-point rule.
void PrintInjectionMeasures(std::FILE* pOut, const RunRecord& run) {
    // Uses the same pairing by index as PrintInjections, so the dialog names agree between the two
    // sections.
    for (size_t i = 0; i < run.observed.injections.size(); ++i) {
        const InjectionRecord& injection = run.observed.injections[i];
        const InjectionJudgement& judged = run.judged.injections[i];
        const std::string& name = judged.dialogName;
        std::fprintf(pOut, "  %s injection: desktop %s, dialog %s, owner %s\n", name.c_str(),
                     RectText(injection.desktopRect).c_str(),
                     RectText(injection.dialogRect).c_str(), RectText(injection.ownerRect).c_str());
        std::string events;
        // Times count from the first event, which is therefore at +0 ms; one sent 15 ticks later
        // is at +15 ms. front() is called only inside the loop, so an injection without events
        // gives an empty list.
        for (const InjectedEvent& event : injection.events) {
            events += (events.empty() ? "" : ", ") + std::string(EventKindName(event.message)) +
                      " " + PointText(event.pt) + " at +" +
                      Ms(injection.events.front().tick, event.tick);
        }
        std::fprintf(pOut, "  %s events: %s\n", name.c_str(), events.c_str());
        // front() and back() need at least one event. The first gives the click point and the last
        // the point the pointer was put back to; with a single event both are the same.
        if (!injection.events.empty()) {
            std::fprintf(pOut, "  %s click point %s (rule %s), back to %s (dialog centre %s)\n",
                         name.c_str(), PointText(injection.events.front().pt).c_str(),
                         PointText(judged.rule.point).c_str(),
                         PointText(injection.events.back().pt).c_str(),
                         PointText(judged.centre).c_str());
        }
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
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const DialogRecord& dialog = dialogs[i];
        const DialogJudgement& judged = run.judged.dialogs[i];
        std::string line = "  " + judged.name + " " + RectText(dialog.rect);
        // An open dialog has no closing tick, and subtracting from 0 would print a meaningless
        // length.
        if (dialog.closedTick != 0) line += ", open " + Ms(dialog.shownTick, dialog.closedTick);
        // Negative means there was nothing to measure; 0 ms is a real time and is printed.
        if (judged.shownAfterFirstClosedMs >= 0)
            line +=
                ", shown " + MsText(judged.shownAfterFirstClosedMs) + " after dialog 102 closed";
        // The time to the close is nested here because it counts from the injection and makes no
        // sense without one.
        if (judged.injectedAfterShownMs >= 0) {
            line += "; injection " + MsText(judged.injectedAfterShownMs) + " after it opened";
            if (judged.closedAfterInjectionMs >= 0)
                line += ", close " + MsText(judged.closedAfterInjectionMs) + " after the injection";
        }
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    PrintInjectionMeasures(pOut, run);
    for (const CallRecord& call : run.observed.calls) {
        // A call that did not return has no end to measure to, so it gets no line here; PrintCalls
        // has already told of it.
        if (call.returned) {
            std::fprintf(pOut, "  %s took %s\n", CallName(call).c_str(),
                         Ms(call.startTick, call.endTick).c_str());
        }
    }
    PrintStalls(pOut, run);
    // This and the next call print nothing when they do not apply: without the input probe, and
    // with the plug-in in the browser's process.
    PrintInputProbe(pOut, run);
    PrintPluginProcess(pOut, run);
}

}  // namespace

// The trace is split while its line ends are still raw, and each line is escaped afterwards. The
// mark for a missing line end is added last, so "a\nb" gives "a" and "b (no line end)", while
// "a\nb\n" gives no mark. The test for an empty trace must come first, as back() may not be called
// on an empty string.
std::vector<std::string> TraceLines(const std::string& trace) {
    std::vector<std::string> lines = SplitLines(trace);
    for (std::string& line : lines) line = EscapeControls(line);
    if (!trace.empty() && trace.back() != '\n') lines.back() += " (no line end)";
    return lines;
}

void PrintReport(std::FILE* pOut, const RunRecord& run) {
    const std::vector<Problem>& problems = run.judged.problems;
    std::fprintf(pOut, "plug-in: %s, type %s\n", run.plugin.fileName.c_str(),
                 run.plugin.entry.type.c_str());
    std::fprintf(pOut, "process model: %s\n", ProcessModelText(run).c_str());
    std::fprintf(pOut, "trace:\n");
    for (const std::string& line : TraceLines(run.trace))
        std::fprintf(pOut, "  %s\n", line.c_str());
    // A trace of exactly the limit, 16777216 bytes, already counts as cut. The note follows the
    // lines so that it stands where the text breaks off.
    if (TraceWasCut(run.trace))
        std::fprintf(
            pOut,
            "  (cut at %zu bytes: testhost read what the plug-in wrote after it and dropped it)\n",
            kTraceLimit);
    std::fprintf(pOut, "log (appended to c:\\log.txt by this run):\n");
    // An unwritable log is told apart from an empty one: "none" would read as if the plug-in had
    // logged nothing.
    if (!run.logUnwritable.empty()) {
        std::fprintf(pOut, "  not judged: %s cannot be written: %s\n", kEventLogPath,
                     run.logUnwritable.c_str());
    } else if (run.logLines.empty()) {
        std::fprintf(pOut, "  none\n");
    }
    for (const std::string& line : run.logLines) std::fprintf(pOut, "  %s\n", line.c_str());
    PrintDialogs(pOut, run);
    PrintOtherWindows(pOut, run);
    PrintInjections(pOut, run);
    PrintCalls(pOut, run);
    PrintLedgers(pOut, run);
    PrintMisuse(pOut, run);
    std::fprintf(pOut, "problems:\n");
    if (problems.empty()) std::fprintf(pOut, "  none\n");
    // A problem may quote what the plug-in gave (a misuse's arguments): shown escaped.
    for (const Problem& problem : problems)
        std::fprintf(pOut, "  %s\n", EscapeControls(ProblemText(problem)).c_str());
    // Unlike the problems, this section and the next leave out their heading when they have
    // nothing to list.
    if (!run.judged.stepFailures.empty()) {
        std::fprintf(pOut, "script steps that failed:\n");
        for (const std::string& failure : run.judged.stepFailures)
            std::fprintf(pOut, "  %s\n", failure.c_str());
    }
    if (!run.observed.outputFailures.empty()) {
        std::fprintf(pOut, "outputs not written:\n");
        for (const std::string& failure : run.observed.outputFailures)
            std::fprintf(pOut, "  %s\n", failure.c_str());
    }
    // The result comes before the measurements, which are figures to read beside it and can run
    // long.
    std::fprintf(pOut, "result: %s\n", run.judged.verdict.result.c_str());
    PrintMeasured(pOut, run);
}
