#pragma once
#include <functional>
#include <string>
#include <vector>

#include "npruntime.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/options/RunSettings.h"
#include "testhost/page/BrowserWindow.h"
#include "testhost/script/StepRecord.h"
#include "testhost/record/StepText.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// The page script of a run: the steps from the command line, in order, on the plug-in's
// scriptable object, each through the object's class record as a browser's script engine
// makes them, the browser asking HasMethod before it invokes a method and HasProperty before
// it reads or writes a property. Each step prints a "step:" line with its boolean result and
// result variant (or why it failed: a method or property the object lacks),
// which it then releases as NPN_ReleaseVariantValue does. The browser window comes to the
// foreground before each step, as after a click on a page button.
//
// With reenter, the first call of TestDlg also starts the browser window's timer, which
// calls TestDlg a second time from within the first call's dialog 102 (whose modal loop
// dispatches the timer); the first call's dialogs wait until that nested call has returned.

class ScriptSteps {
public:
    ScriptSteps(RecordingBrowser& browser, NPObject* pScriptable, Observations& observations,
                DialogNotes& notes, BrowserWindow& window, bool reenter);

    // The records of the steps in the order they finished (a nested call before its outer);
    // afterEach, when given, is told of the records so far as each step has finished.
    std::vector<StepRecord> Run(
        const std::vector<ScriptStep>& steps,
        const std::function<void(const std::vector<StepRecord>&)>& afterEach = nullptr);

private:
    StepRecord RunStep(const ScriptStep& step);
    StepRecord CallMethod(const ScriptStep& step, bool byTimer);
    void CallFromTimer();
    void Print(const StepRecord& record, bool byTimer, int outerCall);

    RecordingBrowser& browser;
    NPObject* pScriptable;
    Observations& observations;
    DialogNotes& notes;
    BrowserWindow& window;
    bool reenter;
    bool reentryStarted = false;
    int reentryOuterCall = 0;
    std::vector<StepRecord> records;
};

// Where each step's outcome line goes, in its place among the plug-in's own lines: standard
// output unless another sink is given (the judge, when the plug-in's output is a pipe that
// the judge reads).
void SendStepLinesTo(void (*sink)(const std::string& line));
