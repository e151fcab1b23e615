/*
 * Judges a run from its RunRecord and returns a Problem for each departure from what the dialog
 * test should do. FindProblems starts with the problems noted during the run, passes one growing
 * vector through the checks, and finally has PlaceProblems date those that have no tick. The
 * checks defined here only read the record and append, so their order sets the order of the
 * findings. Many sentences keep placeholders such as {call}, {dialog}, {window} and {detail},
 * whose values travel in the Problem's other fields.
 */
#include "testhost/check/Expectation.h"

#include <algorithm>

#include "testhost/check/ClickRule.h"
#include "testhost/check/TopWindows.h"
#include "testhost/check/TraceRule.h"
#include "testhost/options/RunSettings.h"
#include "testhost/pluginprocess/PluginProcessEnd.h"
#include "testhost/watch/LogFile.h"
#include "testhost/base/TextEscape.h"
#include "testhost/record/CoordinateText.h"
#include "testhost/record/Names.h"
#include "testhost/record/TraceLimit.h"

bool IsDialogTestCall(const CallRecord& call) {
    return call.method == kDialogTestMethod;
}

namespace {

// The sentence is stored with its placeholders unfilled; the number, method and detail stored
// beside it are what they stand for.
Problem CallProblem(ProblemKind kind, const CallRecord& call, const std::string& sentence,
                    const std::string& detail = std::string()) {
    Problem problem;
    problem.kind = kind;
    problem.sentence = sentence;
    problem.call = call.number;
    problem.method = call.method;
    problem.detail = detail;
    // A call that did not return has no end tick. The 0 marks the problem as undated, and
    // PlaceProblems dates it later.
    problem.tick = call.returned ? call.endTick : 0;
    return problem;
}

// Which of its call's dialogs of its template the dialog at index is, from 1.
DialogRef RefOf(const std::vector<DialogRecord>& dialogs, size_t index) {
    const DialogRecord& dialog = dialogs[index];
    DialogRef ref;
    ref.call = dialog.call;
    ref.templateId = dialog.templateId;
    // The dialog at index counts itself. Dialogs of other calls or templates in between are passed
    // over: for (call 1, 102), (call 2, 102), (call 1, 102), the last one is the second of its
    // kind in call 1.
    for (size_t i = 0; i <= index; ++i) {
        if (dialogs[i].call == dialog.call && dialogs[i].templateId == dialog.templateId) ++ref.nth;
    }
    return ref;
}

// A problem about the dialog at index, seen at tick; window and detail fill the sentence.
Problem DialogProblem(ProblemKind kind, const RunRecord& run, size_t index,
                      const std::string& sentence, DWORD tick,
                      const std::string& window = std::string(),
                      const std::string& detail = std::string()) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    Problem problem;
    problem.kind = kind;
    problem.sentence = sentence;
    problem.dialog = RefOf(dialogs, index);
    problem.call = dialogs[index].call;
    // Call numbers start at 1, and call n is stored at index n - 1. A dialog outside any call has
    // number 0, which must not reach the subtraction: it would index far outside the vector.
    if (problem.call != 0) problem.method = run.observed.calls[problem.call - 1].method;
    problem.window = window;
    problem.detail = detail;
    problem.tick = tick;
    return problem;
}

// The pointers lead into run.observed.calls, so they hold only while that vector stays unchanged.
std::vector<const CallRecord*> DialogTestCallsInReturnOrder(const RunRecord& run) {
    std::vector<const CallRecord*> calls;
    for (const CallRecord& call : run.observed.calls) {
        if (IsDialogTestCall(call) && call.returned) calls.push_back(&call);
    }
    // A nested call returns before the call it ran in, even within the same millisecond.
    std::stable_sort(calls.begin(), calls.end(), [](const CallRecord* a, const CallRecord* b) {
        // The signed difference keeps the order right when the millisecond tick wraps round to 0:
        // 0xFFFFFFF0 minus 0x10 is -32 as a LONG, so the earlier call still sorts first. A plain
        // comparison would put it last.
        return a->endTick != b->endTick ? static_cast<LONG>(a->endTick - b->endTick) < 0
                                        : a->number > b->number;
    });
    return calls;
}

void CheckCalls(const RunRecord& run, std::vector<Problem>& problems) {
    for (const CallRecord& call : run.observed.calls) {
        if (!IsDialogTestCall(call)) continue;
        // The result is looked at only for a call that returned, so one call never gets both of
        // these problems.
        if (!call.returned) {
            problems.push_back(CallProblem(ProblemKind::Call, call, "{call} did not return"));
        } else if (!call.result) {
            problems.push_back(CallProblem(ProblemKind::Call, call, "{call} returned false"));
        }
        // Dialogs are matched by call number, so those of a nested call count for the nested call
        // and not for the one it interrupted.
        std::vector<const DialogRecord*> shown;
        for (const DialogRecord& dialog : run.observed.dialogs) {
            if (dialog.call == call.number) shown.push_back(&dialog);
        }
        // The size is tested first, which keeps the two index accesses in range when a call showed
        // fewer than two dialogs.
        bool inOrder = shown.size() == 2 && shown[0]->templateId == kFirstDialog &&
                       shown[1]->templateId == kAutoClickDialog;
        if (!inOrder) {
            std::vector<std::string> kinds;
            for (const DialogRecord* pDialog : shown)
                kinds.push_back(std::to_string(pDialog->templateId));
            problems.push_back(CallProblem(
                ProblemKind::Call, call, "{call} showed the dialogs {detail}, not 102 and then 103",
                JoinList(kinds)));
        }
    }
    // Only a run that asked for re-entry is held to this. One dialog-test call with a nonzero
    // outer is enough, however many calls the run made.
    if (run.reenter) {
        bool nested = false;
        for (const CallRecord& call : run.observed.calls)
            nested = nested || (IsDialogTestCall(call) && call.outer != 0);
        if (!nested)
            problems.push_back(Problem::Said(
                ProblemKind::Reenter,
                "the browser window's timer never called TestDlg while dialog 102 was open"));
    }
}

void CheckDialogs(const RunRecord& run, std::vector<Problem>& problems) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const DialogRecord& dialog = dialogs[i];
        DWORD shown = dialog.shownTick;
        if (dialog.templateId == 0) {
            std::string sentence =
                std::string("an unexpected window of class {detail} appeared") +
                (dialog.call != 0 ? " during {call}" : " while no script call ran") +
                (dialog.closedAsUnexpected ? "; testhost closed it" : "");
            problems.push_back(
                DialogProblem(ProblemKind::Dialog, run, i, sentence, shown, "",
                              dialog.className + " titled \"" + dialog.title + "\""));
        }
        if (dialog.call == 0) {
            problems.push_back(DialogProblem(ProblemKind::Dialog, run, i,
                                             "{dialog} appeared while no script call ran", shown));
            // The checks below look up the call by number and compare with its foreground window,
            // so a dialog without a call has to stop here.
            continue;
        }
        const CallRecord& call = run.observed.calls[dialog.call - 1];
        // The name is made once, since several of the sentences below put it in for {window}.
        std::string ownerName = NameWindow(dialog.owner, run.windows, dialogs, dialog.ownerClass);
        // The dialog is held to the window that was in the foreground when its call began, not to
        // whichever is in front when the dialog appears.
        if (dialog.owner != call.foreground) {
            problems.push_back(DialogProblem(
                ProblemKind::Owner, run, i,
                "{dialog} is owned by {window}, not by {detail}, the foreground window when the "
                "call began",
                shown, ownerName,
                NameWindow(call.foreground, run.windows, dialogs, call.foregroundClass)));
        }
        // Without the check, ownerDisabledWhileOpen says nothing about the owner, so that flag is
        // read only in the other branch.
        if (!dialog.ownerChecked) {
            problems.push_back(DialogProblem(ProblemKind::Owner, run, i,
                                             "{dialog} closed before its owner could be checked",
                                             shown, ownerName));
        } else if (!dialog.ownerDisabledWhileOpen) {
            problems.push_back(DialogProblem(ProblemKind::Owner, run, i,
                                             "{window} was not disabled while {dialog} was open",
                                             shown, ownerName));
        }
        // A closedTick of 0 means the dialog never closed, and the 0 passed on leaves the dating
        // to PlaceProblems. Whether the owner was enabled again is asked only of a dialog that did
        // close, and only if it had an owner.
        if (dialog.closedTick == 0) {
            problems.push_back(DialogProblem(ProblemKind::Dialog, run, i,
                                             "{dialog} was still open at the end", 0));
        } else if (dialog.owner != nullptr && !dialog.ownerEnabledAfterClose &&
                   !dialog.goneWithProcess) {
            // A dialog that went with its dead process never closed; the report says what
            // became of its owner, and the process's end is the problem.
            problems.push_back(DialogProblem(ProblemKind::Owner, run, i,
                                             "{window} was not enabled again after {dialog} closed",
                                             dialog.closedTick, ownerName));
        }
        // This stands apart from the owner checks above, so one dialog can be reported for its
        // owner and for its click as well.
        if (dialog.closedByFallback)
            problems.push_back(DialogProblem(ProblemKind::Click, run, i,
                                             "{dialog} did not close when its button was clicked",
                                             dialog.closedTick));
    }
}

void CheckInjections(const RunRecord& run, std::vector<Problem>& problems) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (size_t i = 0; i < dialogs.size(); ++i) {
        const DialogRecord& dialog = dialogs[i];
        // Only the dialog that clicks by itself is expected to inject input; the others are passed
        // over.
        if (dialog.templateId != kAutoClickDialog) continue;
        // Binds the dialog, its index and its shown tick, so that the checks below give only a
        // sentence and a detail.
        auto problem = [&](const std::string& sentence, const std::string& detail) {
            problems.push_back(DialogProblem(ProblemKind::Click, run, i, sentence, dialog.shownTick,
                                             std::string(), detail));
        };
        // Injections are found by the dialog's window handle, not by their position in the record.
        const InjectionRecord* pInjection = InjectionOf(run.observed, dialog.hwnd);
        if (pInjection == nullptr) {
            problem("{dialog} injected no click", std::string());
            continue;
        }
        const std::vector<InjectedEvent>& events = pInjection->events;
        // The count comes first, so the four index accesses are reached only when there are
        // exactly four events.
        bool shaped = events.size() == 4 && events[0].message == WM_MOUSEMOVE &&
                      events[1].message == WM_LBUTTONDOWN && events[2].message == WM_LBUTTONUP &&
                      events[3].message == WM_MOUSEMOVE;
        if (!shaped) {
            problem("{dialog} injected {detail}, not move, left down, left up, move",
                    DescribeEventKinds(events));
            // The checks below take event 0 as the move to the click point and event 3 as the move
            // back. With another shape those indexes could mean something else or not exist.
            continue;
        }
        // The rule is worked on the rectangles stored with the injection, not on the windows as
        // they are at judging time, when they may have moved or closed.
        POINT rule =
            RuleClickPoint(pInjection->desktopRect, pInjection->dialogRect, pInjection->ownerRect);
        // A wrong click point does not end the checks: the way back is judged on its own, so one
        // dialog can yield both problems.
        if (!LandedAtRulePoint(events[0].pt, rule)) {
            problem(
                "the click of {dialog} landed at {detail}",
                PointText(events[0].pt) + ", where the click-point rule gives " + PointText(rule));
        }
        POINT centre = RuleCentrePoint(pInjection->desktopRect, pInjection->dialogRect);
        if (!LandedAtRulePoint(events[3].pt, centre)) {
            problem("the pointer of {dialog} went back to {detail}",
                    PointText(events[3].pt) + ", not to the dialog's centre " + PointText(centre));
        }
    }
}

// The log is judged on its last line.
DWORD LastLogTick(const RunRecord& run) {
    // Searches backwards because a line's tick may be 0, for unknown: ticks 500, 700, 0 give 700.
    // If none is known, the 0 returned leaves the dating to PlaceProblems.
    for (auto tick = run.logLineTicks.rbegin(); tick != run.logLineTicks.rend(); ++tick) {
        if (*tick != 0) return *tick;
    }
    return 0;
}

void CheckLog(const RunRecord& run, std::vector<Problem>& problems) {
    // When the log could not be written, its lines say nothing about the plug-in, so none are
    // expected.
    if (!run.logUnwritable.empty()) return;
    // Only calls that returned add to the expected lines: of three calls with one still out, two
    // count, which makes 8 lines.
    std::vector<const CallRecord*> calls = DialogTestCallsInReturnOrder(run);
    if (run.answers.manual) {
        // A person may press either button of dialog 103.
        bool fits = run.logLines.size() == 4 * calls.size();
        // The length test above makes the size a multiple of four, so i + 3 stays in range. When
        // that test or an earlier group fails, the loop ends at once.
        for (size_t i = 0; fits && i < run.logLines.size(); i += 4) {
            fits = run.logLines[i] == "273" && run.logLines[i + 1] == "9999" &&
                   run.logLines[i + 2] == "273" &&
                   (run.logLines[i + 3] == "3" || run.logLines[i + 3] == "4");
        }
        if (!fits) {
            problems.push_back(
                Problem::Said(ProblemKind::Log,
                              std::string(kEventLogPath) + " got " + JoinList(run.logLines) +
                                  "; expected 273, 9999, 273 and 3 or 4 for each of " +
                                  std::to_string(calls.size()) + " calls of TestDlg",
                              LastLogTick(run)));
        }
        // With a person answering, the last line of a group is not known beforehand, so the exact
        // comparison below must not run.
        return;
    }
    // Builds the whole log the run should have left, one group of four per returned call. Two
    // calls answered with IDOK give 273, 9999, 273, 3 and then the same four again.
    std::vector<std::string> expected;
    for (size_t i = 0; i < calls.size(); ++i) {
        std::vector<std::string> lines = ExpectedLogLines(run.answers.second);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    // The vectors are compared whole, so a missing line, an extra one and two in the wrong order
    // all count as a difference.
    if (run.logLines != expected) {
        problems.push_back(Problem::Said(ProblemKind::Log,
                                         std::string(kEventLogPath) + " got " +
                                             JoinList(run.logLines) + "; expected " +
                                             JoinList(expected),
                                         LastLogTick(run)));
    }
}

// Each side gives back what the other held: the browser keeps only its own objects, the
// plug-in process keeps nothing, and neither holds a stub or proxy for the other.
void CheckLedgers(const RunRecord& run, std::vector<Problem>& problems) {
    const ObjectCounts& browser = run.browserLedger;
    // The browser's own live objects are left out of the test, because it may keep those.
    if (browser.stubs != 0 || browser.proxies != 0 || browser.outstandingBlocks != 0) {
        problems.push_back(Problem::Said(
            ProblemKind::Objects, "the browser's objects did not end balanced: " + browser.Text()));
    }
    // Only an out-of-process run has a second ledger to judge. After a fault on the seam between
    // the processes that ledger is not asked for either.
    if (run.processModel != ProcessModel::Out || !run.seamFault.empty()) return;
    // A ledger that never arrived is a problem of its own. Its counts are not read, since they
    // would tell nothing about the plug-in process.
    if (!run.pluginLedgerKnown) {
        problems.push_back(Problem::Said(
            ProblemKind::Objects, "the plug-in process did not tell its objects at the end"));
        return;
    }
    const ObjectCounts& plugin = run.pluginLedger;
    // Here live objects count too, and so do stray references and bad frees, which are mistakes
    // made along the way rather than things still held at the end.
    if (plugin.liveObjects != 0 || plugin.stubs != 0 || plugin.proxies != 0 ||
        plugin.strayReferences != 0 || plugin.outstandingBlocks != 0 || plugin.badFrees != 0) {
        problems.push_back(
            Problem::Said(ProblemKind::Objects,
                          "the plug-in process's objects did not end balanced: " + plugin.Text()));
    }
}

// "the plug-in destroyed the browser window during call 1 TestDlg"
Problem BrowserWindowDestroyedProblem(const std::string& during) {
    return Problem::Said(
        ProblemKind::Windows,
        "the plug-in destroyed the browser window " +
            (during.empty() ? std::string("while no call into it ran") : "during " + during));
}

void CheckBrowserWindow(const RunRecord& run, std::vector<Problem>& problems) {
    if (run.browserWindowDestroyed)
        problems.push_back(BrowserWindowDestroyedProblem(run.browserWindowDestroyedDuring));
}

// "a window of the plug-in (class X, title "Y") was still open when the plug-in was unloaded"
Problem WindowLeftOpenProblem(const WindowRecord& window) {
    return Problem::Said(ProblemKind::Windows,
                         "a window of the plug-in (class " + window.className + ", title \"" +
                             window.title + "\") was still open when the plug-in was unloaded");
}

void CheckWindowsLeftOpen(const RunRecord& run, std::vector<Problem>& problems) {
    for (const WindowRecord& window : run.windowsLeftOpen)
        problems.push_back(WindowLeftOpenProblem(window));
}

// "a timer-queue timer of the plug-in (callback npX.dll+0x1A2B, every 60000 ms) was not
// deleted when NP_Shutdown returned"
Problem TimerLeftProblem(const TimerRecord& timer) {
    // A period of 0 marks a timer that fires once, so its due time is told instead: period 0 and
    // due 500 read "once, 500 ms after it was made".
    std::string when = timer.periodMs != 0
                           ? "every " + std::to_string(timer.periodMs) + " ms"
                           : "once, " + std::to_string(timer.dueMs) + " ms after it was made";
    return Problem::Said(ProblemKind::Shutdown, "a timer-queue timer of the plug-in (callback " +
                                                    timer.callback + ", " + when +
                                                    ") was not deleted when NP_Shutdown returned");
}

void CheckTimersLeft(const RunRecord& run, std::vector<Problem>& problems) {
    for (const TimerRecord& timer : run.timersLeft) problems.push_back(TimerLeftProblem(timer));
}

// "the plug-in posted WM_QUIT to its main thread during NPP_Destroy; ..."
Problem PostedQuitProblem(const std::string& during) {
    return Problem::Said(
        ProblemKind::Windows,
        "the plug-in posted WM_QUIT to its main thread " +
            (during.empty() ? std::string("while no call into it ran") : "during " + during) +
            "; a browser's message loop there would end");
}

// Each posted quit becomes its own problem, even when several came during the same call. An empty
// entry stands for a quit posted while no call ran.
void CheckPostedQuits(const RunRecord& run, std::vector<Problem>& problems) {
    for (const std::string& during : run.quitPostedDuring)
        problems.push_back(PostedQuitProblem(during));
}

// "the plug-in still held an object of class npX.dll+0x4020 (1 reference, from
// NPN_CreateObject) when NPP_Destroy returned"
Problem HeldObjectProblem(const HeldObject& held) {
    return Problem::Said(ProblemKind::Objects,
                         "the plug-in still held " + held.object + " (" +
                             std::to_string(held.references) +
                             (held.references == 1 ? " reference" : " references") + ", from " +
                             held.obtained + ") when NPP_Destroy returned");
}

void CheckHeldObjects(const RunRecord& run, std::vector<Problem>& problems) {
    for (const HeldObject& held : run.heldAtDestroy) problems.push_back(HeldObjectProblem(held));
}

// A run cut short (a crash, a hang, an ended plug-in process) may lose what the plug-in had
// printed and not yet flushed, so only a run that ended by itself is held to its trace; and
// only a trace kept whole: past its limit the plug-in's lines were dropped unread.
void CheckTrace(const RunRecord& run, std::vector<Problem>& problems) {
    if (run.earlyEndTick != 0 || run.pluginEnd.kind != PluginProcessEnd::Kind::None) return;
    if (TraceWasCut(run.trace)) return;
    // Each traced call without its line gets its own problem. The expected line is escaped before
    // it is quoted, so that control characters in it cannot break up the report.
    for (const std::string& call : CallsMissingTheirTraceLine(run.trace, run.tracedCalls)) {
        problems.push_back(Problem::Said(ProblemKind::Trace, "the plug-in wrote no trace line \"" +
                                                                 EscapeControls(TraceLineOf(call)) +
                                                                 "\" for " + call));
    }
}

// Every misuse is a rule the plug-in broke; the report lists them all under misuse:.
void CheckMisuse(const RunRecord& run, std::vector<Problem>& problems) {
    if (run.misuse.empty()) return;
    // Only the first misuse is quoted in the sentence; the total added below tells how many more
    // there were.
    std::string problem =
        "the plug-in misused the browser's functions: " + run.misuse.front().Text();
    // A record stands for itself and for its more. Two records with more 0 and 4, plus 2 misuses
    // of other kinds, make 1 + 5 + 2 = 8. The sum is 64 bits wide because a plug-in may misuse the
    // browser millions of times.
    unsigned long long all = 0;
    for (const Misuse& misuse : run.misuse) all += 1ull + misuse.more;
    all += run.misuseOfOtherKinds;
    // The total is left out for a single misuse, which the sentence has already quoted in full.
    if (all > 1) problem += " (" + std::to_string(all) + " misuses in all, under misuse:)";
    problems.push_back(Problem::Said(ProblemKind::Misuse, problem));
}

// A thread of the plug-in's that called the browser once it was gone: each call refused.
void CheckCallsWithNoBrowser(const RunRecord& run, std::vector<Problem>& problems) {
    // However many calls and threads there were, they make one problem, with the count and the
    // first call in its text.
    if (run.callsWithNoBrowser == 0) return;
    problems.push_back(Problem::Said(
        ProblemKind::Misuse,
        "the plug-in called the browser's functions " +
            CallsWithNoBrowserText(run.callsWithNoBrowser, run.firstCallWithNoBrowser)));
}

// When the run stopped looking: the end of the calls, or of the probe if they never ended.
DWORD EndOfCalls(const RunRecord& run) {
    // A tick of 0 means that the stage after the calls was never reached.
    return run.afterCallsStartTick != 0 ? run.afterCallsStartTick : run.probeEndTick;
}

}  // namespace

std::vector<std::string> ExpectedLogLines(int secondButton) {
    // IDOK on the second dialog gives "3" and any other button "4"; the first three lines do not
    // depend on the answer.
    return {"273", "9999", "273", secondButton == IDOK ? "3" : "4"};
}

// A hang is told apart from every other end of the plug-in process, which all share one kind. The
// timeout only goes into the description and does not affect that choice.
Problem ProcessEndProblem(const PluginProcessEnd& end, int hangTimeoutSeconds) {
    ProblemKind kind =
        end.kind == PluginProcessEnd::Kind::Hung ? ProblemKind::Hang : ProblemKind::ProcessEnd;
    return Problem::Said(kind, DescribePluginProcessEnd(end, hangTimeoutSeconds), end.tick);
}

void PlaceProblems(const RunRecord& run, std::vector<Problem>& problems) {
    for (Problem& problem : problems) {
        // A tick of 0 means undated throughout, so known ticks are left alone. If the run has
        // neither of the two end ticks, the problem stays at 0.
        if (problem.tick == 0) problem.tick = EndOfCalls(run);
    }
}

std::vector<Problem> FindProblems(const RunRecord& run) {
    // Works on a copy, so the run's own list does not grow and judging the same run twice gives
    // the same result.
    std::vector<Problem> problems = run.problems;
    CheckCalls(run, problems);
    CheckDialogs(run, problems);
    CheckTopWindows(run, problems);
    CheckInjections(run, problems);
    CheckLog(run, problems);
    CheckBrowserWindow(run, problems);
    CheckPostedQuits(run, problems);
    CheckWindowsLeftOpen(run, problems);
    CheckTimersLeft(run, problems);
    CheckHeldObjects(run, problems);
    CheckLedgers(run, problems);
    CheckTrace(run, problems);
    CheckMisuse(run, problems);
    CheckCallsWithNoBrowser(run, problems);
    // Comes last because it dates only what is already in the vector; a check added after it would
    // leave its undated problems at 0.
    PlaceProblems(run, problems);
    return problems;
}

// Leaves out the checks that need a complete run: calls that have not returned, dialogs still open
// or objects still held would be reported as faults. Problems already noted and misuse stand
// whatever happens later.
std::vector<Problem> ProblemsSeenBeforeTheLimit(const RunRecord& run) {
    std::vector<Problem> problems = run.problems;
    CheckMisuse(run, problems);
    PlaceProblems(run, problems);
    return problems;
}
