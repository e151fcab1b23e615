#include "testhost/check/Expectation.h"

#include <algorithm>

#include "testhost/check/ClickRule.h"
#include "testhost/check/TraceRule.h"
#include "testhost/base/TextEscape.h"
#include "testhost/watch/CoordinateText.h"
#include "testhost/watch/Names.h"

bool IsDialogTestCall(const CallRecord& call) {
    return call.method == kDialogTestMethod;
}

namespace {

std::vector<const CallRecord*> DialogTestCallsInReturnOrder(const RunRecord& run) {
    std::vector<const CallRecord*> calls;
    for (const CallRecord& call : run.observed.calls) {
        if (IsDialogTestCall(call) && call.returned) calls.push_back(&call);
    }
    // A nested call returns before the call it ran in, even within the same millisecond.
    std::stable_sort(calls.begin(), calls.end(), [](const CallRecord* a, const CallRecord* b) {
        return a->endTick != b->endTick ? static_cast<LONG>(a->endTick - b->endTick) < 0
                                        : a->number > b->number;
    });
    return calls;
}

void CheckCalls(const RunRecord& run, std::vector<std::string>& problems) {
    for (const CallRecord& call : run.observed.calls) {
        if (!IsDialogTestCall(call)) continue;
        std::string name = "call " + std::to_string(call.number) + " of " + call.method;
        if (!call.returned) {
            problems.push_back(name + " did not return");
        } else if (!call.result) {
            problems.push_back(name + " returned false");
        }
        std::vector<const DialogRecord*> shown;
        for (const DialogRecord& dialog : run.observed.dialogs) {
            if (dialog.call == call.number) shown.push_back(&dialog);
        }
        bool inOrder = shown.size() == 2 && shown[0]->templateId == kFirstDialog &&
                       shown[1]->templateId == kAutoClickDialog;
        if (!inOrder) {
            std::vector<std::string> kinds;
            for (const DialogRecord* pDialog : shown)
                kinds.push_back(std::to_string(pDialog->templateId));
            problems.push_back(name + " showed the dialogs " + JoinList(kinds) +
                               ", not 102 and then 103");
        }
    }
    if (run.reenter) {
        bool nested = false;
        for (const CallRecord& call : run.observed.calls)
            nested = nested || (IsDialogTestCall(call) && call.outer != 0);
        if (!nested)
            problems.push_back(
                "the browser window's timer never called TestDlg while dialog 102 was open");
    }
}

void CheckDialogs(const RunRecord& run, std::vector<std::string>& problems) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (const DialogRecord& dialog : dialogs) {
        std::string name = NameWindow(dialog.hwnd, run.windows, dialogs);
        if (dialog.templateId == 0) {
            const char* during = dialog.call != 0 ? " during " : " while no script call ran";
            std::string call = dialog.call != 0 ? "call " + std::to_string(dialog.call) + " of " +
                                                      run.observed.calls[dialog.call - 1].method
                                                : std::string();
            problems.push_back("an unexpected window of class " + dialog.className + " titled \"" +
                               dialog.title + "\" appeared" + during + call +
                               (dialog.closedAsUnexpected ? "; testhost closed it" : ""));
        }
        if (dialog.call == 0) {
            problems.push_back(name + " appeared while no script call ran");
            continue;
        }
        const CallRecord& call = run.observed.calls[dialog.call - 1];
        std::string ownerName = NameWindow(dialog.owner, run.windows, dialogs);
        if (dialog.owner != call.foreground) {
            problems.push_back(name + " is owned by " + ownerName + ", not by " +
                               NameWindow(call.foreground, run.windows, dialogs) +
                               ", the foreground window when the call began");
        }
        if (!dialog.ownerChecked) {
            problems.push_back(name + " closed before its owner could be checked");
        } else if (!dialog.ownerDisabledWhileOpen) {
            problems.push_back(ownerName + " was not disabled while " + name + " was open");
        }
        if (dialog.closedTick == 0) {
            problems.push_back(name + " was still open at the end");
        } else if (dialog.owner != nullptr && !dialog.ownerEnabledAfterClose &&
                   !dialog.goneWithProcess) {
            // A dialog that went with its dead process never closed; the report says what
            // became of its owner, and the process's end is the problem.
            problems.push_back(ownerName + " was not enabled again after " + name + " closed");
        }
        if (dialog.closedByFallback)
            problems.push_back(name + " did not close when its button was clicked");
    }
}

void CheckInjections(const RunRecord& run, std::vector<std::string>& problems) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (const DialogRecord& dialog : dialogs) {
        if (dialog.templateId != kAutoClickDialog) continue;
        std::string name = NameWindow(dialog.hwnd, run.windows, dialogs);
        const InjectionRecord* pInjection = InjectionOf(run.observed, dialog.hwnd);
        if (pInjection == nullptr) {
            problems.push_back(name + " injected no click");
            continue;
        }
        const std::vector<InjectedEvent>& events = pInjection->events;
        bool shaped = events.size() == 4 && events[0].message == WM_MOUSEMOVE &&
                      events[1].message == WM_LBUTTONDOWN && events[2].message == WM_LBUTTONUP &&
                      events[3].message == WM_MOUSEMOVE;
        if (!shaped) {
            problems.push_back(name + " injected " + DescribeEventKinds(events) +
                               ", not move, left down, left up, move");
            continue;
        }
        POINT rule =
            RuleClickPoint(pInjection->desktopRect, pInjection->dialogRect, pInjection->ownerRect);
        if (!LandedAtRulePoint(events[0].pt, rule)) {
            problems.push_back("the click of " + name + " landed at " + PointText(events[0].pt) +
                               ", where the click-point rule gives " + PointText(rule));
        }
        POINT centre = RuleCentrePoint(pInjection->desktopRect, pInjection->dialogRect);
        if (!LandedAtRulePoint(events[3].pt, centre)) {
            problems.push_back("the pointer of " + name + " went back to " +
                               PointText(events[3].pt) + ", not to the dialog's centre " +
                               PointText(centre));
        }
    }
}

void CheckLog(const RunRecord& run, std::vector<std::string>& problems) {
    if (!run.logUnwritable.empty()) return;
    std::vector<const CallRecord*> calls = DialogTestCallsInReturnOrder(run);
    if (run.answers.manual) {
        // A person may press either button of dialog 103.
        bool fits = run.logLines.size() == 4 * calls.size();
        for (size_t i = 0; fits && i < run.logLines.size(); i += 4) {
            fits = run.logLines[i] == "273" && run.logLines[i + 1] == "9999" &&
                   run.logLines[i + 2] == "273" &&
                   (run.logLines[i + 3] == "3" || run.logLines[i + 3] == "4");
        }
        if (!fits) {
            problems.push_back("c:\\log.txt got " + JoinList(run.logLines) +
                               "; expected 273, 9999, 273 and 3 or 4 for each of " +
                               std::to_string(calls.size()) + " calls of TestDlg");
        }
        return;
    }
    std::vector<std::string> expected;
    for (size_t i = 0; i < calls.size(); ++i) {
        std::vector<std::string> lines = ExpectedLogLines(run.answers.second);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    if (run.logLines != expected) {
        problems.push_back("c:\\log.txt got " + JoinList(run.logLines) + "; expected " +
                           JoinList(expected));
    }
}

// Each side gives back what the other held: the browser keeps only its own objects, the
// plug-in process keeps nothing, and neither holds a stub or proxy for the other.
void CheckLedgers(const RunRecord& run, std::vector<std::string>& problems) {
    const seam::ObjectLedger& browser = run.browserLedger;
    if (browser.stubs != 0 || browser.proxies != 0 || browser.outstandingBlocks != 0) {
        problems.push_back("the browser's objects did not end balanced: " + browser.Text());
    }
    if (run.processModel != ProcessModel::Out || !run.seamFault.empty()) return;
    if (!run.pluginLedgerKnown) {
        problems.push_back("the plug-in process did not tell its objects at the end");
        return;
    }
    const seam::ObjectLedger& plugin = run.pluginLedger;
    if (plugin.liveObjects != 0 || plugin.stubs != 0 || plugin.proxies != 0 ||
        plugin.strayReferences != 0 || plugin.outstandingBlocks != 0 || plugin.badFrees != 0) {
        problems.push_back("the plug-in process's objects did not end balanced: " + plugin.Text());
    }
}

// A run cut short (a crash, a hang, an ended plug-in process) may lose what the plug-in had
// printed and not yet flushed, so only a run that ended by itself is held to its trace.
void CheckTrace(const RunRecord& run, std::vector<std::string>& problems) {
    if (run.earlyEndTick != 0 || run.pluginEnd.kind != PluginProcessEnd::Kind::None) return;
    for (const std::string& call : CallsMissingTheirTraceLine(run.trace, run.tracedCalls)) {
        problems.push_back("the plug-in wrote no trace line \"" +
                           EscapeControls(TraceLineOf(call)) + "\" for " + call);
    }
}

// Every misuse is a rule the plug-in broke; the report lists them all under misuse:.
void CheckMisuse(const RunRecord& run, std::vector<std::string>& problems) {
    if (run.misuse.empty()) return;
    std::string problem =
        "the plug-in misused the browser's functions: " + run.misuse.front().Text();
    unsigned long long all = 0;
    for (const Misuse& misuse : run.misuse) all += 1ull + misuse.more;
    if (all > 1) problem += " (" + std::to_string(all) + " misuses in all, under misuse:)";
    problems.push_back(problem);
}

}  // namespace

std::vector<std::string> ExpectedLogLines(int secondButton) {
    return {"273", "9999", "273", secondButton == IDOK ? "3" : "4"};
}

std::vector<std::string> FindProblems(const RunRecord& run) {
    std::vector<std::string> problems = run.problems;
    CheckCalls(run, problems);
    CheckDialogs(run, problems);
    CheckInjections(run, problems);
    CheckLog(run, problems);
    CheckLedgers(run, problems);
    CheckTrace(run, problems);
    CheckMisuse(run, problems);
    return problems;
}

std::vector<std::string> ProblemsSeenBeforeTheLimit(const RunRecord& run) {
    std::vector<std::string> problems = run.problems;
    CheckMisuse(run, problems);
    return problems;
}
