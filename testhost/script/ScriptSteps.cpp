#include "testhost/script/ScriptSteps.h"

#include <cstdio>

#include "testhost/base/PluginCalls.h"
#include "testhost/script/VariantText.h"

namespace {

// Long enough for the first dialog to be up, since only its modal loop dispatches the timer.
const DWORD kReentryDelayMs = 300;
const DWORD kReentryRetryMs = 100;

}  // namespace

std::string StepName(const ScriptStep& step) {
    switch (step.kind) {
    case StepKind::Call:
        return "call " + step.name;
    case StepKind::CallDefault:
        return "call-default";
    case StepKind::HasMethod:
        return "has-method " + step.name;
    case StepKind::New:
        return "new";
    }
    return std::string();
}

ScriptSteps::ScriptSteps(RecordingBrowser& browserIn, NPObject* pScriptableIn,
                         Observations& observationsIn, DialogNotes& notesIn,
                         BrowserWindow& windowIn, bool reenterIn)
    : browser(browserIn),
      pScriptable(pScriptableIn),
      observations(observationsIn),
      notes(notesIn),
      window(windowIn),
      reenter(reenterIn) {}

std::vector<StepRecord> ScriptSteps::Run(const std::vector<ScriptStep>& steps) {
    for (const ScriptStep& step : steps) {
        StepRecord record;
        if (pScriptable == nullptr) {
            record.step = step;
            Print(record, false, 0);
        } else {
            window.BringToFront();
            record = RunStep(step);
            browser.DispatchAsyncCalls();
        }
        records.push_back(record);
    }
    return records;
}

StepRecord ScriptSteps::RunStep(const ScriptStep& step) {
    StepRecord record;
    record.step = step;
    record.ran = true;
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    if (step.kind == StepKind::Call) return CallMethod(step, false);
    PluginCall call(StepName(step));
    switch (step.kind) {
    case StepKind::Call:
        break;
    case StepKind::CallDefault:
        record.result = browser.InvokeDefault(pScriptable, nullptr, 0, &result);
        break;
    case StepKind::HasMethod:
        record.result = browser.HasMethod(pScriptable, step.name.c_str());
        break;
    case StepKind::New:
        record.result = browser.Construct(pScriptable, nullptr, 0, &result);
        break;
    }
    record.resultText = DescribeVariant(result);
    browser.ReleaseVariantValue(&result);
    Print(record, false, 0);
    return record;
}

StepRecord ScriptSteps::CallMethod(const ScriptStep& step, bool byTimer) {
    StepRecord record;
    record.step = step;
    record.ran = true;
    bool startsReentry = reenter && !reentryStarted && step.name == kDialogTestMethod;
    int outerCall = observations.InnermostCall();
    record.call = observations.BeginCall(step.name, GetForegroundWindow());
    if (byTimer)
        observations.SetNestedCallAwaited(false);  // only now that the nested call is innermost
    notes.CallsChanged();
    if (startsReentry) {
        reentryStarted = true;
        reentryOuterCall = record.call;
        observations.SetNestedCallAwaited(true);
        window.CallLater(kReentryDelayMs, [this]() { CallFromTimer(); });
    }

    NPVariant result;
    VOID_TO_NPVARIANT(result);
    {
        PluginCall call("call " + std::to_string(record.call) + " of " + step.name);
        record.result = browser.Invoke(pScriptable, step.name.c_str(), nullptr, 0, &result);
    }
    record.resultText = DescribeVariant(result);
    browser.ReleaseVariantValue(&result);

    if (startsReentry) {
        window.CancelCall();  // a timer that never came must not fire later
        observations.SetNestedCallAwaited(false);
    }
    observations.EndCall(record.call, record.result, record.resultText);
    notes.CallsChanged();
    Print(record, byTimer, outerCall);
    return record;
}

void ScriptSteps::CallFromTimer() {
    // A dialog's modal loop may dispatch the timer before it has shown the dialog.
    if (!observations.HasOpenDialog(reentryOuterCall)) {
        window.CallLater(kReentryRetryMs, [this]() { CallFromTimer(); });
        return;
    }
    ScriptStep step = {StepKind::Call, kDialogTestMethod};
    records.push_back(CallMethod(step, true));
}

void ScriptSteps::Print(const StepRecord& record, bool byTimer, int outerCall) {
    std::string what = StepName(record.step);
    if (byTimer)
        what += " (by the browser window's timer, inside call " + std::to_string(outerCall) + ")";
    if (!record.ran) {
        std::printf("step: %s -> not run, no scriptable object\n", what.c_str());
    } else if (record.step.kind == StepKind::HasMethod) {
        std::printf("step: %s -> %s\n", what.c_str(), record.result ? "true" : "false");
    } else {
        std::printf("step: %s -> %s, result %s\n", what.c_str(), record.result ? "true" : "false",
                    record.resultText.c_str());
    }
    std::fflush(stdout);
}
