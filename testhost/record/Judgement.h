#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/record/Probes.h"
#include "testhost/record/Problem.h"

// What the checks (check/) made of a run, each judgement made once and kept with the run's
// record, so that the text report, the JSON report and the timeline only read it.

// The outcome of a run, as the report's "result:" line, the JSON report and the exit status
// give it (check/Verdict.h says which outcome wins).
struct Verdict {
    int exitStatus = 0;
    std::string result;
};

// The click-point rule's working for one injection (check/ClickRule.h), which the JSON
// report shows so that a reader can check the branch the rule took.
struct ClickRuleWorking {
    RECT dialogRect = {};        // clamped
    RECT ownerRect = {};         // clamped
    bool xFromLefts = false;     // else from the rights
    bool yFromBottoms = false;   // else from the tops
    POINT point = {};            // RuleClickPoint's
    bool clampingMoved = false;  // the unclamped rectangles would give another point
};

// What the input probe (--input-probe) found during one call: how late the page got the
// probe's clicks, and how long the moves of the focus from the plug-in window to the page
// blocked the page window's thread.
struct InputDelay {
    int clicks = 0;
    long longestMs = 0;  // the longest from a SendInput to the page taking the press
    long totalMs = 0;
    int focusMoves = 0;
    int focusReachedPlugin = 0;  // moves whose first SetFocus put the focus on the plug-in window
    long focusLongestMs = 0;     // the longest single SetFocus call of the moves
    long focusToPluginLongestMs = 0;  // of the calls putting the focus on the plug-in window
    long focusToPageLongestMs = 0;    // of the calls moving it from there to the page
};

// Per call of the dialog test: dialog 102 open to close, the pause until dialog 103 is
// shown, dialog 103 open to its injection and from the injection to its close, the whole
// call; -1 for what did not happen.
struct CallTimings {
    bool dialogs = false;  // the call showed dialog 102 or 103
    long long dialog102OpenMs = -1;
    long long pauseMs = -1;
    long long dialog103ToInjectionMs = -1;
    long long injectionToCloseMs = -1;
    long long callMs = -1;
};

struct CallJudgement {
    std::string foregroundName;  // the window that had the foreground as the call began
    Stall stall;                 // of the browser window's thread during the call
    InputDelay inputDelay;       // when the input probe ran
    CallTimings timings;
};

struct DialogJudgement {
    std::string name;              // "dialog 103 of call 1"
    std::string ownerName;         // "the browser window"
    bool ownerAsExpected = false;  // owned by the foreground window as its call began
    // "browser", "plug-in", "other" or "none", and "the browser process", "process 1234", ...
    std::string processKey;
    std::string ownerProcessKey;
    std::string processName;
    std::string ownerProcessName;
    long long shownAfterFirstClosedMs = -1;  // dialog 103: after its call's dialog 102 closed
    long long injectedAfterShownMs = -1;     // its injected click after it opened
    long long closedAfterInjectionMs = -1;   // its close after the injected click
};

struct InjectionJudgement {
    std::string dialogName;
    std::string ownerName;
    bool pressSeen = false;  // a window of the browser was told of the press
    std::string pressReachedName;
    std::string windowAtPressName;
    bool ownerReceivedClickWhileDisabled = false;
    // Only for an injection with events:
    ClickRuleWorking rule;
    POINT centre = {};               // the clamped dialog's centre, where the pointer goes back
    bool clickAtRulePoint = false;   // the first event
    bool landedAtRulePoint = false;  // every event but the last
    bool backAtDialogCentre = false;
};

// One of the plug-in's top-level windows (check/TopWindows.h): why the run expected it, or
// nothing for an unexpected window.
struct TopWindowJudgement {
    std::string ownerName;  // "the browser window", "no window", ...
    std::string explained;  // "the owner of dialog 102 of call 1", "never shown", ...
    bool unexpected = false;
};

struct RunJudgement {
    std::vector<Problem> problems;
    Verdict verdict;
    std::vector<CallJudgement> calls;            // one per observed call, in order
    std::vector<DialogJudgement> dialogs;        // one per observed dialog
    std::vector<InjectionJudgement> injections;  // one per observed injection
    std::vector<TopWindowJudgement> topWindows;  // one per top-level window of the plug-in's
    Stall afterCalls;                            // the browser window's thread after the calls
    bool answeredAfterCalls = false;
    // False when the run was cut short before the stretch after the calls began, so that
    // nothing is known of it: the reports say "not yet seen" rather than a failure.
    bool afterCallsSeen = true;
    // Why each script step that the page's script could not do failed, in the order they ran.
    std::vector<std::string> stepFailures;
    // Out of process, a plug-in process that hung or ended during a call: how long after
    // that call began it was noticed; -1 when it was not during a call of the record's.
    long long processEndAfterCallStartMs = -1;
    // --input-probe: whether the page took each of the probe's clicks before its pause ended.
    std::vector<bool> probeClicksTakenInPause;
};
