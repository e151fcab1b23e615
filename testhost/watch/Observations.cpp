#include "testhost/watch/Observations.h"

#include "testhost/desktop/DialogWindows.h"

namespace {

// A dialog sends its four events at once; they reach the hook within milliseconds.
const DWORD kInjectionSpanMs = 250;

}  // namespace

int Observations::BeginCall(const std::string& method, HWND foreground) {
    std::lock_guard<std::mutex> guard(lock);
    CallRecord record;
    record.number = static_cast<int>(run.calls.size()) + 1;
    record.outer = callStack.empty() ? 0 : callStack.back();
    record.method = method;
    record.foreground = foreground;
    if (foreground != nullptr) record.foregroundClass = WindowClassName(foreground);
    record.startTick = GetTickCount();
    run.calls.push_back(record);
    callStack.push_back(record.number);
    return record.number;
}

// number must come from BeginCall, as it is used as an index unchecked. Calls are to end innermost
// first: a number that is not on top of the stack has its record completed but pops nothing.
void Observations::EndCall(int number, bool result, const std::string& resultText) {
    std::lock_guard<std::mutex> guard(lock);
    CallRecord& record = run.calls[number - 1];
    record.endTick = GetTickCount();
    record.returned = true;
    record.result = result;
    record.resultText = resultText;
    if (!callStack.empty() && callStack.back() == number) callStack.pop_back();
}

int Observations::InnermostCall() const {
    std::lock_guard<std::mutex> guard(lock);
    return callStack.empty() ? 0 : callStack.back();
}

HWND Observations::ForegroundOf(int call) const {
    std::lock_guard<std::mutex> guard(lock);
    if (call < 1 || call > static_cast<int>(run.calls.size())) return nullptr;
    return run.calls[call - 1].foreground;
}

std::string Observations::InnermostCallName() const {
    std::lock_guard<std::mutex> guard(lock);
    return callStack.empty() ? std::string() : CallName(run.calls[callStack.back() - 1]);
}

void Observations::SetNestedCallAwaited(bool awaited) {
    std::lock_guard<std::mutex> guard(lock);
    nestedCallAwaited = awaited;
}

bool Observations::NestedCallAwaited() const {
    std::lock_guard<std::mutex> guard(lock);
    return nestedCallAwaited;
}

int Observations::AddDialog(const DialogRecord& record) {
    std::lock_guard<std::mutex> guard(lock);
    run.dialogs.push_back(record);
    // The index stays good for the whole run, since dialogs are appended and not removed.
    return static_cast<int>(run.dialogs.size()) - 1;
}

bool Observations::HasOpenDialog(int call) const {
    std::lock_guard<std::mutex> guard(lock);
    for (const DialogRecord& dialog : run.dialogs) {
        // A closedTick of 0 marks a dialog that is still open.
        if (dialog.call == call && dialog.closedTick == 0) return true;
    }
    return false;
}

int Observations::FindDialog(HWND hwnd) const {
    std::lock_guard<std::mutex> guard(lock);
    for (int i = static_cast<int>(run.dialogs.size()) - 1; i >= 0; --i) {
        if (run.dialogs[i].hwnd == hwnd) return i;
    }
    return -1;
}

DialogRecord Observations::Dialog(int index) const {
    std::lock_guard<std::mutex> guard(lock);
    return run.dialogs[index];
}

// Replaces the whole record, so a caller that changes a copy from Dialog must be the only one
// doing so for that dialog, or the later write undoes the earlier. The index is not checked;
// FindDialog's -1 must not get here.
void Observations::UpdateDialog(int index, const DialogRecord& record) {
    std::lock_guard<std::mutex> guard(lock);
    run.dialogs[index] = record;
}

void Observations::SetInjectingDialog(int call, HWND dialog) {
    std::lock_guard<std::mutex> guard(lock);
    injectingCall = call;
    injectingDialog = dialog;
}

void Observations::ClearInjectingDialog(HWND dialog) {
    std::lock_guard<std::mutex> guard(lock);
    // Done even when another dialog is the injecting one by now, so that a later press is not
    // credited to this dialog's injection.
    if (InjectionRecord* pRecord = FindInjection(dialog)) pRecord->pressWatchEnded = true;
    if (injectingDialog == dialog) {
        injectingCall = 0;
        injectingDialog = nullptr;
    }
}

// Takes no lock: the callers hold it already, and a thread must not lock a std::mutex twice. The
// cast is allowed because run is not const in this method.
InjectionRecord* Observations::FindInjection(HWND dialog) {
    return const_cast<InjectionRecord*>(InjectionOf(run, dialog));
}

const InjectionRecord* Observations::FindInjection(HWND dialog) const {
    return InjectionOf(run, dialog);
}

size_t Observations::AddInjectedEvent(UINT message, POINT pt, DWORD tick) {
    std::lock_guard<std::mutex> guard(lock);
    // Wine moves the pointer itself, as injected input, when a window under it goes away;
    // such moves come outside a dialog's injection and are not its events.
    if (injectingDialog == nullptr) return 0;
    InjectionRecord* pRecord = FindInjection(injectingDialog);
    if (pRecord != nullptr && tick - pRecord->events.front().tick > kInjectionSpanMs)
        return pRecord->events.size();
    if (pRecord == nullptr) {
        // The first event: read the rectangles now, as close as the host gets to the moment
        // the dialog read them.
        InjectionRecord record;
        record.call = injectingCall;
        record.dialog = injectingDialog;
        GetWindowRect(GetDesktopWindow(), &record.desktopRect);
        if (injectingDialog != nullptr) {
            record.owner = GetWindow(injectingDialog, GW_OWNER);
            if (record.owner != nullptr) record.ownerClass = WindowClassName(record.owner);
            GetWindowRect(injectingDialog, &record.dialogRect);
            if (record.owner != nullptr) GetWindowRect(record.owner, &record.ownerRect);
        }
        run.injections.push_back(record);
        pRecord = &run.injections.back();
    }
    pRecord->events.push_back({message, pt, tick});
    return pRecord->events.size();
}

size_t Observations::InjectedEventCount(HWND dialog) const {
    std::lock_guard<std::mutex> guard(lock);
    const InjectionRecord* pRecord = FindInjection(dialog);
    return pRecord == nullptr ? 0 : pRecord->events.size();
}

bool Observations::Injection(HWND dialog, InjectionRecord& record) const {
    std::lock_guard<std::mutex> guard(lock);
    const InjectionRecord* pRecord = FindInjection(dialog);
    if (pRecord == nullptr) return false;
    record = *pRecord;
    return true;
}

void Observations::NoteLeftPressTarget(HWND hwnd, int hitTest, const std::string& className) {
    std::lock_guard<std::mutex> guard(lock);
    // The press goes to the oldest injection that has a left press, no target yet and a watch
    // still on. One whose left press has not been seen is passed over, and a press that fits none
    // is ignored.
    for (InjectionRecord& record : run.injections) {
        if (record.pressTarget != nullptr || record.pressWatchEnded) continue;
        for (const InjectedEvent& event : record.events) {
            if (event.message == WM_LBUTTONDOWN) {
                record.pressTarget = hwnd;
                record.pressHitTest = hitTest;
                record.pressTargetClass = className;
                return;
            }
        }
    }
}

void Observations::NoteWindowAtPress(HWND dialog, HWND hwnd) {
    // Kept as text beside the handle, since a window that is gone no longer gives its class. It is
    // read before the lock is taken, so other threads do not wait for it.
    std::string className = hwnd != nullptr ? WindowClassName(hwnd) : std::string();
    std::lock_guard<std::mutex> guard(lock);
    if (InjectionRecord* pRecord = FindInjection(dialog)) {
        pRecord->windowAtPress = hwnd;
        pRecord->windowAtPressClass = className;
    }
}

void Observations::NoteOutputFailure(const std::string& failure) {
    std::lock_guard<std::mutex> guard(lock);
    run.outputFailures.push_back(failure);
}

void Observations::NoteTopWindow(const TopWindowChange& change, const std::string& during) {
    std::lock_guard<std::mutex> guard(lock);
    if (change.kind == TopWindowChange::Created) {
        TopWindowRecord record;
        record.hwnd = change.hwnd;
        record.className = change.className;
        record.title = change.title;
        record.owner = change.owner;
        record.ownerClass = change.ownerClass;
        record.dialog = change.dialog;
        record.call = callStack.empty() ? 0 : callStack.back();
        record.during = during;
        record.createdTick = change.tick;
        run.topWindows.push_back(record);
        return;
    }
    // A handle may be used again once its window is gone: the latest living record is this one.
    for (auto record = run.topWindows.rbegin(); record != run.topWindows.rend(); ++record) {
        if (record->hwnd != change.hwnd || record->destroyedTick != 0) continue;
        if (change.kind == TopWindowChange::Destroyed) {
            record->destroyedTick = change.tick;
        } else {
            if (record->shownTick == 0) record->shownTick = change.tick;
            record->title = change.title;
        }
        return;
    }
}

// Copies everything under the lock, so the records in one snapshot belong to the same moment.
ObservedRun Observations::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock);
    return run;
}
