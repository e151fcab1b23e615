/*
 * Runs a list of script steps against one scriptable object and reports each outcome as a record
 * and a printed line. Run takes the steps in turn through RunStep, which hands method calls to
 * CallMethod; the other kinds it carries out itself. A method call can block in a dialog's modal
 * loop, and the window's timer may then enter CallMethod again through CallFromTimer. Both paths
 * append to the same records, so the list can grow while Run is still inside a step.
 */
#include "testhost/script/ScriptSteps.h"

#include <cstdio>

#include "testhost/load/PluginCalls.h"
#include "testhost/record/StepText.h"
#include "testhost/script/VariantText.h"

namespace {

// Flushed line by line, so the text has left this buffer before the next step enters the plug-in.
void PrintStepLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Shared by every ScriptSteps in the process, and never null: SendStepLinesTo puts PrintStepLine
// back when given null.
void (*gStepLineSink)(const std::string& line) = PrintStepLine;

// Long enough for the first dialog to be up, since only its modal loop dispatches the timer.
const DWORD kReentryDelayMs = 300;
// The wait between further looks when the first one finds no open dialog.
const DWORD kReentryRetryMs = 100;

// String variants still point into values, which must stay alive and unchanged while the result is
// in use.
std::vector<NPVariant> VariantsOf(const std::vector<ScriptValue>& values) {
    std::vector<NPVariant> variants;
    for (const ScriptValue& value : values) variants.push_back(VariantOf(value));
    return variants;
}

// With "method", "Foo" and "get a TypeError" this gives "the plug-in's object has no method Foo;
// the page's script would get a TypeError".
std::string NoMember(const char* member, const std::string& name, const char* consequence) {
    return std::string("the plug-in's object has no ") + member + " " + name +
           "; the page's script would " + consequence;
}

}  // namespace

ScriptSteps::ScriptSteps(RecordingBrowser& browserIn, NPObject* pScriptableIn,
                         Observations& observationsIn, DialogNotes& notesIn,
                         BrowserWindow& windowIn, bool reenterIn)
    : browser(browserIn),
      pScriptable(pScriptableIn),
      observations(observationsIn),
      notes(notesIn),
      window(windowIn),
      reenter(reenterIn) {}

std::vector<StepRecord> ScriptSteps::Run(
    const std::vector<ScriptStep>& steps,
    const std::function<void(const std::vector<StepRecord>&)>& afterEach) {
    for (const ScriptStep& step : steps) {
        StepRecord record;
        // Without an object each step still yields a record, with ran left false, so the records
        // keep one entry per step.
        if (pScriptable == nullptr) {
            record.step = step;
            Print(record, false, 0);
        } else {
            window.BringToFront();
            record = RunStep(step);
            browser.DispatchAsyncCalls();
        }
        // A nested call made during this step has already added its own record, so afterEach can
        // see two new entries at once. The list is not cleared between calls of Run.
        records.push_back(record);
        if (afterEach) afterEach(records);
    }
    return records;
}

StepRecord ScriptSteps::RunStep(const ScriptStep& step) {
    StepRecord record;
    record.step = step;
    record.ran = true;
    NPVariant result;
    // Void from the start, so a step that never fills it (HasMethod, Set, a missing property) can
    // still be described and released below.
    VOID_TO_NPVARIANT(result);
    // Leaves before the PluginCall below is made, because CallMethod makes its own around each
    // entry into the plug-in.
    if (step.kind == StepKind::Call) return CallMethod(step, false);
    PluginCall call(StepName(step));
    switch (step.kind) {
    case StepKind::Call:
        break;
    case StepKind::Get:
        // As page script reads obj.NAME: a member the object does not have reads undefined.
        if (!browser.HasProperty(pScriptable, step.name.c_str())) {
            record.failure = NoMember("property", step.name, "read undefined");
            break;
        }
        record.result = browser.GetProperty(pScriptable, step.name.c_str(), &result);
        break;
    case StepKind::Set: {
        // A property the object does not have is set on the page's element, not on it.
        if (!browser.HasProperty(pScriptable, step.name.c_str())) {
            record.failure = NoMember("property", step.name,
                                      "set it on the element, out of the plug-in's reach");
            break;
        }
        // Borrows its text from step, so it is not released here as result is.
        NPVariant value = VariantOf(step.value);
        record.result = browser.SetProperty(pScriptable, step.name.c_str(), &value);
        break;
    }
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
    // The text is taken first, since releasing the variant may free the string it reads.
    record.resultText = DescribeVariant(result);
    browser.ReleaseVariantValue(&result);
    Print(record, false, 0);
    return record;
}

StepRecord ScriptSteps::CallMethod(const ScriptStep& step, bool byTimer) {
    StepRecord record;
    record.step = step;
    record.ran = true;
    // The browser asks before it invokes; page script calling a method the object lacks gets
    // a TypeError, and the plug-in is not called at all.
    bool hasMethod = false;
    {
        PluginCall call("has-method " + step.name);
        hasMethod = browser.HasMethod(pScriptable, step.name.c_str());
    }
    if (!hasMethod) {
        record.failure = NoMember("method", step.name, "get a TypeError");
        Print(record, byTimer, observations.InnermostCall());
        return record;
    }
    // The nested call has the same method name, so without reentryStarted it would start a timer
    // of its own, and so on without end.
    bool startsReentry = reenter && !reentryStarted && step.name == kDialogTestMethod;
    // Read before BeginCall, after which the new call would itself be the innermost.
    int outerCall = observations.InnermostCall();
    record.call = observations.BeginCall(step.name, GetForegroundWindow());
    if (byTimer)
        observations.SetNestedCallAwaited(false);  // only now that the nested call is innermost
    notes.CallsChanged();
    if (startsReentry) {
        reentryStarted = true;
        reentryOuterCall = record.call;
        observations.SetNestedCallAwaited(true);
        // Must be set before Invoke, which may not return until the dialog closes; the timer fires
        // from inside it.
        window.CallLater(kReentryDelayMs, [this]() { CallFromTimer(); });
    }

    NPVariant result;
    VOID_TO_NPVARIANT(result);
    {
        PluginCall call("call " + std::to_string(record.call) + " of " + step.name);
        // Lives until Invoke has returned, as the browser is given a pointer into this vector; an
        // empty list goes as null with count 0.
        std::vector<NPVariant> arguments = VariantsOf(step.arguments);
        record.result = browser.Invoke(pScriptable, step.name.c_str(),
                                       arguments.empty() ? nullptr : arguments.data(),
                                       static_cast<uint32_t>(arguments.size()), &result);
    }
    record.resultText = DescribeVariant(result);
    browser.ReleaseVariantValue(&result);

    if (startsReentry) {
        window.CancelCall();  // a timer that never came must not fire later
        // Ends the wait also when the nested call never began and so could not end it itself.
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
    // The nested call passes no arguments, whatever the outer call was given.
    ScriptStep step(StepKind::Call, kDialogTestMethod);
    records.push_back(CallMethod(step, true));
}

void ScriptSteps::Print(const StepRecord& record, bool byTimer, int outerCall) {
    std::string what = StepName(record.step);
    if (byTimer)
        what += " (by the browser window's timer, inside call " + std::to_string(outerCall) + ")";
    // Each text up to a NUL in it, as a C string prints.
    std::string line = "step: " + std::string(what.c_str()) + " -> ";
    // The order matters: a step that did not run or failed has a false result too, and must not be
    // shown as an answer of the plug-in. A Get that succeeds with the integer 5 ends in "true,
    // result int 5".
    if (!record.ran) {
        line += "not run, no scriptable object";
    } else if (!record.failure.empty()) {
        line += "failed: " + std::string(record.failure.c_str());
    } else if (record.step.kind == StepKind::HasMethod || record.step.kind == StepKind::Set) {
        line += record.result ? "true" : "false";
    } else {
        line +=
            std::string(record.result ? "true" : "false") + ", result " + record.resultText.c_str();
    }
    gStepLineSink(line + "\n");
}

void SendStepLinesTo(void (*sink)(const std::string& line)) {
    gStepLineSink = sink != nullptr ? sink : PrintStepLine;
}
