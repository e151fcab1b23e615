/*
 * Watches this process's top-level dialogs on a thread of its own, records each in observations
 * and, unless answers are manual, answers it. Window events from two hooks and notes posted by the
 * public methods meet in Run's message loop, so progress and timers are touched on that thread
 * alone. A shown dialog goes through timed stages: the owner check, for the injecting dialog a
 * wait for its mouse events, then the answer and a watch on its closing. Consider is the gate
 * before Answer and is asked again after each stage and each change of calls. An entry of progress
 * has the same index as its dialog in observations.
 */
#include "testhost/watch/DialogAnswerer.h"

#include <cstdio>

#include "testhost/desktop/DialogWindows.h"
#include "testhost/watch/ClickInput.h"
#include "testhost/watch/DialogIdentity.h"

namespace {

const UINT kNoteShown = WM_APP + 1;
// A close, with the owner's state in the message: unknown, enabled or disabled.
const UINT kNoteClosed = WM_APP + 2;
// The dialog and the tick already fill wParam and lParam, so the owner's state needs message
// numbers of its own.
const UINT kNoteClosedOwnerEnabled = WM_APP + 5;
const UINT kNoteClosedOwnerDisabled = WM_APP + 6;
const UINT kNoteInjected = WM_APP + 3;
const UINT kNoteCalls = WM_APP + 4;
// Every note posted before it has been taken.
const UINT kNoteFlush = WM_APP + 7;

const size_t kInjectedEventCount = 4;

// A dialog gets a moment to come up and paint before it is checked and photographed.
const DWORD kOwnerCheckDelayMs = 250;
// The four injected events come within milliseconds; this leaves the plug-in's thread time
// to take the press before the host's own click follows.
const DWORD kInjectionSettleMs = 400;
// Dialog 103 injects one second after it opens; past this, it is taken to inject nothing.
const DWORD kInjectionWaitMs = 5000;
// A dialog still open this long after its button was clicked gets the command directly. Only
// the time in which the dialog's thread answers counts: a plug-in process, or a whole machine,
// that stalls for seconds has not shown that the click failed to close the dialog. The wait
// goes by in steps; a step counts when the dialog's thread answers a message at its end, and
// counts as one step however late the step came.
const DWORD kCloseWaitMs = 5000;
// Twenty answered steps of 250 ms make up the 5000 ms of kCloseWaitMs.
const DWORD kCloseStepMs = 250;
// Bounds how long a stalled dialog thread can hold up the answerer's thread in one step.
const UINT kAnswerWithinMs = 100;

// A WinEvent callback gets no pointer of the caller's, so WinEventProc finds its object here. This
// allows one running answerer at a time.
DialogAnswerer* gAnswerer = nullptr;

}  // namespace

// notesTaken is an auto-reset event that starts unset: a wait that succeeds clears it for the next
// call of TakeQueuedNotes.
DialogAnswerer::DialogAnswerer(Observations& observationsIn, const DialogAnswers& answersIn,
                               DialogPictures* pPicturesIn, const HostWindows& windowsIn,
                               const std::vector<DialogTemplate>& templatesIn)
    : observations(observationsIn),
      answers(answersIn),
      pPictures(pPicturesIn),
      windows(windowsIn),
      templates(templatesIn),
      notesTaken(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DialogAnswerer::~DialogAnswerer() {
    Stop();
}

// The pointer is set before the thread starts, because the hooks that Run installs may report a
// dialog right away; a failed start takes it back.
bool DialogAnswerer::Start() {
    gAnswerer = this;
    if (thread.Start([this]() { Run(); })) return true;
    gAnswerer = nullptr;
    return false;
}

// The pointer is cleared after the thread's stop, since WinEventProc tests it and then uses it on
// that thread. The destructor may follow an explicit Stop, as nothing happens when the thread is
// not running.
void DialogAnswerer::Stop() {
    if (!thread.Running()) return;
    thread.Stop();
    gAnswerer = nullptr;
}

// Posted messages are taken in order, so once Run reaches the flush it has handled the notes
// posted before it. On the answerer's own thread this returns at once, as it would be waiting for
// itself. The caller is not told whether the wait timed out.
void DialogAnswerer::TakeQueuedNotes(DWORD timeoutMs) {
    if (!thread.Running() || !notesTaken || GetCurrentThreadId() == answererThreadId) return;
    thread.Post(kNoteFlush, 0, 0);
    WaitForSingleObject(notesTaken.Get(), timeoutMs);
}

// Only posts, so the calling thread does none of the work and does not wait; OnShown runs later on
// the answerer's thread.
void DialogAnswerer::DialogShown(HWND dialog, DWORD tick) {
    thread.Post(kNoteShown, reinterpret_cast<WPARAM>(dialog), static_cast<LPARAM>(tick));
}

void DialogAnswerer::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    UINT note = owner == OwnerAtClose::Enabled    ? kNoteClosedOwnerEnabled
                : owner == OwnerAtClose::Disabled ? kNoteClosedOwnerDisabled
                                                  : kNoteClosed;
    thread.Post(note, reinterpret_cast<WPARAM>(dialog), static_cast<LPARAM>(tick));
}

// The note carries no dialog: OnInjectedEvent finds it by the counts in observations, so the event
// must be recorded there before this call.
void DialogAnswerer::InjectedEventSeen() {
    thread.Post(kNoteInjected, 0, 0);
}

// When a nested call ends, a dialog that MayAnswer held back may become answerable, so Run
// considers all of them again.
void DialogAnswerer::CallsChanged() {
    thread.Post(kNoteCalls, 0, 0);
}

void CALLBACK DialogAnswerer::WinEventProc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject,
                                           LONG idChild, DWORD, DWORD time) {
    // Controls, carets and other parts of a window raise these events too; only those about the
    // window itself pass.
    if (gAnswerer == nullptr || idObject != OBJID_WINDOW || idChild != CHILDID_SELF) return;
    if (event == EVENT_OBJECT_SHOW || event == EVENT_SYSTEM_DIALOGSTART) {
        if (IsTopLevelDialog(hwnd)) gAnswerer->OnShown(hwnd, time);
    } else if (event == EVENT_OBJECT_HIDE || event == EVENT_OBJECT_DESTROY ||
               event == EVENT_SYSTEM_DIALOGEND) {
        // Out of context, the event comes late: the owner's state is the message watch's to read.
        gAnswerer->OnClosed(hwnd, time, OwnerAtClose::Unknown);
    }
}

void DialogAnswerer::Run() {
    // Out of context, the events arrive through this thread's message loop.
    // Where the system raises no such events (WineHabits.h), the message watch's notes stand in.
    OwnedWinEventHook objectHook(SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE, nullptr,
                                                 WinEventProc, GetCurrentProcessId(), 0,
                                                 WINEVENT_OUTOFCONTEXT));
    // The dialog events lie outside the first hook's range, which covers destroy, show and hide.
    // The same dialog can thus be reported more than once; OnShown and OnClosed sort out the
    // repeats.
    OwnedWinEventHook dialogHook(SetWinEventHook(EVENT_SYSTEM_DIALOGSTART, EVENT_SYSTEM_DIALOGEND,
                                                 nullptr, WinEventProc, GetCurrentProcessId(), 0,
                                                 WINEVENT_OUTOFCONTEXT));
    answererThreadId = GetCurrentThreadId();
    thread.QueueReady();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        switch (msg.message) {
        case kNoteShown:
            OnShown(reinterpret_cast<HWND>(msg.wParam), static_cast<DWORD>(msg.lParam));
            break;
        case kNoteClosed:
        case kNoteClosedOwnerEnabled:
        case kNoteClosedOwnerDisabled:
            OnClosed(reinterpret_cast<HWND>(msg.wParam), static_cast<DWORD>(msg.lParam),
                     msg.message == kNoteClosedOwnerEnabled    ? OwnerAtClose::Enabled
                     : msg.message == kNoteClosedOwnerDisabled ? OwnerAtClose::Disabled
                                                               : OwnerAtClose::Unknown);
            break;
        case kNoteInjected:
            OnInjectedEvent();
            break;
        case kNoteCalls:
            for (int i = 0; i < static_cast<int>(progress.size()); ++i) Consider(i);
            break;
        case kNoteFlush:
            SetEvent(notesTaken.Get());
            break;
        case WM_TIMER:
            // Timers from After belong to no window, so a null hwnd marks them; a window's own
            // timer goes on to its window procedure.
            if (msg.hwnd == nullptr) {
                OnTimer(msg.wParam);
                break;
            }
            DispatchMessageA(&msg);
            break;
        default:
            DispatchMessageA(&msg);
            break;
        }
    }
    // A timer without a window belongs to the thread that set it, so the remaining ones are killed
    // here, before the thread ends.
    for (const auto& entry : timers) KillTimer(nullptr, entry.first);
    timers.clear();
}

std::string DialogAnswerer::Describe(const DialogRecord& dialog) const {
    std::string text = TemplateName(dialog.templateId);
    if (dialog.call != 0) text += " (call " + std::to_string(dialog.call) + ")";
    return text;
}

// With no window given, the system chooses the timer's id, and timers maps that id back to the
// dialog and the stage it waits for. SetTimer repeats by nature; OnTimer makes it fire once.
void DialogAnswerer::After(DWORD ms, int index, Wait wait) {
    UINT_PTR timerId = SetTimer(nullptr, 0, ms, nullptr);
    if (timerId != 0) timers[timerId] = {index, wait};
}

void DialogAnswerer::OnShown(HWND hwnd, DWORD tick) {
    int known = observations.FindDialog(hwnd);
    // Only a record still open makes this a repeat. The system may give a closed dialog's handle
    // to a new window, and that one gets a record of its own.
    if (known >= 0 && observations.Dialog(known).closedTick == 0) return;  // heard of twice

    DialogRecord dialog;
    dialog.call = observations.InnermostCall();
    dialog.templateId = IdentifyDialog(hwnd, templates);
    dialog.className = WindowClassName(hwnd);
    dialog.title = WindowTitle(hwnd);
    dialog.hwnd = hwnd;
    dialog.owner = GetWindow(hwnd, GW_OWNER);
    if (dialog.owner != nullptr) dialog.ownerClass = WindowClassName(dialog.owner);
    GetWindowThreadProcessId(hwnd, &dialog.process);
    if (dialog.owner != nullptr) GetWindowThreadProcessId(dialog.owner, &dialog.ownerProcess);
    GetWindowRect(hwnd, &dialog.rect);
    dialog.shownTick = tick;
    int index = observations.AddDialog(dialog);
    // Keeps progress in step with the index that observations just gave out; later stages index it
    // without a check.
    progress.resize(index + 1);
    // Opens the span in which injected events count as this dialog's; Answer or OnClosed ends it.
    if (dialog.templateId == kAutoClickDialog) observations.SetInjectingDialog(dialog.call, hwnd);

    ObservedRun run = observations.Snapshot();
    std::fprintf(stderr, "testhost: %s shown, owned by %s\n", Describe(dialog).c_str(),
                 NameWindow(dialog.owner, windows, run.dialogs, dialog.ownerClass).c_str());
    After(kOwnerCheckDelayMs, index, Wait::OwnerCheck);
}

// One closing can be heard of several times. The first report sets the tick; a later one matters
// only if it is the first to know the owner's state. If a hide comes at tick 5000 with the owner
// unknown and a note then says disabled, the tick stays 5000, the owner's state is added and
// nothing more is printed. Windows that were never recorded are ignored.
void DialogAnswerer::OnClosed(HWND hwnd, DWORD tick, OwnerAtClose owner) {
    int index = observations.FindDialog(hwnd);
    if (index < 0) return;
    DialogRecord dialog = observations.Dialog(index);
    bool firstNote = dialog.closedTick == 0;
    bool ownerNews = owner != OwnerAtClose::Unknown && !dialog.ownerReadAtClose;
    if (!firstNote && !ownerNews) return;
    // A closedTick of 0 means still open, so a close at tick 0 is stored as 1.
    if (firstNote) dialog.closedTick = tick != 0 ? tick : 1;
    if (ownerNews) {
        dialog.ownerReadAtClose = true;
        dialog.ownerEnabledAfterClose = owner == OwnerAtClose::Enabled;
    }
    observations.UpdateDialog(index, dialog);
    if (!firstNote) return;
    observations.ClearInjectingDialog(hwnd);
    std::fprintf(stderr, "testhost: %s closed after %lu ms\n", Describe(dialog).c_str(),
                 static_cast<unsigned long>(dialog.closedTick - dialog.shownTick));
}

void DialogAnswerer::NotePictureFailure(const std::string& what) {
    std::fprintf(stderr, "testhost: could not save %s\n", what.c_str());
    observations.NoteOutputFailure(what + " could not be saved");
}

void DialogAnswerer::CheckOwner(int index) {
    DialogRecord dialog = observations.Dialog(index);
    // A dialog that closed within the delay stays unchecked, so Consider never answers it.
    if (dialog.closedTick != 0) return;
    dialog.ownerChecked = true;
    // A modal dialog keeps its owner disabled while it is open. A dialog with no owner counts as
    // not having disabled one.
    dialog.ownerDisabledWhileOpen = dialog.owner != nullptr && !IsWindowEnabled(dialog.owner);
    observations.UpdateDialog(index, dialog);
    progress[index].checked = true;
    if (pPictures != nullptr && dialog.templateId != 0 && !pPictures->DialogChecked(dialog)) {
        NotePictureFailure("the picture of " + Describe(dialog));
    }
    // The owner check's 250 ms are already gone, so 4750 ms more put the deadline at 5000 ms after
    // the dialog was recorded.
    if (dialog.templateId == kAutoClickDialog)
        After(kInjectionWaitMs - kOwnerCheckDelayMs, index, Wait::InjectionOverdue);
}

// The first event found for an open injecting dialog starts the settling time; injectionSettling
// keeps the later ones from starting another timer, so they do not lengthen the wait.
void DialogAnswerer::OnInjectedEvent() {
    for (int index = 0; index < static_cast<int>(progress.size()); ++index) {
        DialogRecord dialog = observations.Dialog(index);
        if (dialog.templateId != kAutoClickDialog || dialog.closedTick != 0 ||
            progress[index].injectionSettling)
            continue;
        if (observations.InjectedEventCount(dialog.hwnd) == 0) continue;
        progress[index].injectionSettling = true;
        After(kInjectionSettleMs, index, Wait::InjectionSettled);
    }
}

void DialogAnswerer::OnTimer(UINT_PTR timerId) {
    // Killed first, or the periodic timer would fire again. A message already queued at that
    // moment finds no entry in timers and is dropped.
    KillTimer(nullptr, timerId);
    auto found = timers.find(timerId);
    if (found == timers.end()) return;
    Pending pending = found->second;
    timers.erase(found);
    // This reference holds only while progress keeps its size, so nothing called while it is in
    // use may lead to OnShown.
    Progress& state = progress[pending.dialog];
    DialogRecord dialog = observations.Dialog(pending.dialog);

    switch (pending.wait) {
    case Wait::OwnerCheck:
        CheckOwner(pending.dialog);
        break;
    case Wait::InjectionSettled: {
        // Set even when no events can be read back, so that the dialog does not wait for its
        // answer without end.
        state.injectionSettled = true;
        InjectionRecord injection;
        if (observations.Injection(dialog.hwnd, injection) && !injection.events.empty()) {
            POINT click = injection.events.front().pt;
            // The window under the first event is looked up before Consider, below, can answer the
            // dialog and change what lies at that point.
            observations.NoteWindowAtPress(dialog.hwnd, WindowFromPoint(click));
            std::fprintf(stderr, "testhost: %s injected %u mouse events, the first at (%ld, %ld)\n",
                         Describe(dialog).c_str(), static_cast<unsigned>(injection.events.size()),
                         click.x, click.y);
            if (pPictures != nullptr && !pPictures->InjectionSettled(injection)) {
                NotePictureFailure("the picture of the injection of " + Describe(dialog));
            }
        }
        break;
    }
    case Wait::InjectionOverdue:
        // An event seen in the meantime has set injectionSettling, and its own timer carries on.
        // Otherwise this flag lets Consider answer without an injection.
        if (!state.injectionSettling && dialog.closedTick == 0) {
            state.injectionOverdue = true;
            std::fprintf(stderr, "testhost: %s injected no click within %lu ms\n",
                         Describe(dialog).c_str(), static_cast<unsigned long>(kInjectionWaitMs));
        }
        break;
    case Wait::CloseOverdue:
        // A dialog thread that stalls for three seconds adds nothing to closeWaitedMs; the
        // fallback comes only after enough answered steps, or not at all once the dialog has
        // closed.
        if (dialog.closedTick == 0 && IsWindow(dialog.hwnd) && state.closeWaitedMs < kCloseWaitMs) {
            DWORD_PTR result;
            // WM_NULL asks for no action, but it returns in time only if the dialog's thread is
            // handling messages, which is what is being measured.
            bool answering =
                SendMessageTimeoutA(dialog.hwnd, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                    kAnswerWithinMs, &result) != 0;
            if (answering) state.closeWaitedMs += kCloseStepMs;
            if (state.closeWaitedMs < kCloseWaitMs) {
                After(kCloseStepMs, pending.dialog, Wait::CloseOverdue);
                break;
            }
            dialog = observations.Dialog(pending.dialog);
        }
        if (dialog.closedTick == 0 && IsWindow(dialog.hwnd)) {
            // A real click that did not close the dialog; the run goes on, reported as such.
            dialog.closedByFallback = true;
            observations.UpdateDialog(pending.dialog, dialog);
            std::fprintf(stderr,
                         "testhost: %s did not close after the click; sending it the command\n",
                         Describe(dialog).c_str());
            // Posted, not sent, so a busy dialog cannot block this thread. It has the form of a
            // button's own click notice: id and BN_CLICKED in wParam, the button in lParam. No
            // timer follows, so it goes out once.
            HWND button = GetDlgItem(dialog.hwnd, dialog.answer);
            PostMessageA(dialog.hwnd, WM_COMMAND, MAKEWPARAM(dialog.answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
        break;
    }
    // Any of these stages may have removed the last obstacle to an answer; for a dialog already
    // answered this does nothing.
    Consider(pending.dialog);
}

// While call 4 is the innermost, a dialog recorded under call 3 has to wait, and so does any
// dialog while a nested call is still awaited.
bool DialogAnswerer::MayAnswer(const DialogRecord& dialog) const {
    return dialog.call == observations.InnermostCall() && !observations.NestedCallAwaited();
}

// Runs many times for the same dialog, so it must be harmless to repeat: it goes on to Answer only
// once the owner is checked, no answer was given and the dialog is open. In manual mode dialogs
// are still recorded and checked, but not answered.
void DialogAnswerer::Consider(int index) {
    if (answers.manual) return;
    const Progress& state = progress[index];
    if (!state.checked || state.answered) return;
    DialogRecord dialog = observations.Dialog(index);
    if (dialog.closedTick != 0 || !MayAnswer(dialog)) return;
    if (dialog.templateId == kAutoClickDialog && !state.injectionSettled && !state.injectionOverdue)
        return;
    Answer(index);
}

void DialogAnswerer::Answer(int index) {
    // Set before anything else, so that a later Consider cannot answer the dialog a second time.
    progress[index].answered = true;
    DialogRecord dialog = observations.Dialog(index);
    if (dialog.templateId == 0) {
        // Not the plug-in's dialog: no answer of the dialog test's goes to it. It is closed so
        // that the run goes on, with its own cancel (or ok) command, not a click.
        dialog.closedAsUnexpected = true;
        observations.UpdateDialog(index, dialog);
        std::fprintf(stderr, "testhost: closing %s of class %s titled \"%s\"\n",
                     Describe(dialog).c_str(), dialog.className.c_str(), dialog.title.c_str());
        // Cancel is preferred; a dialog without such a button gets OK. This path sets no timer to
        // watch the closing.
        int command = GetDlgItem(dialog.hwnd, IDCANCEL) != nullptr ? IDCANCEL : IDOK;
        PostMessageA(dialog.hwnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog.hwnd, command)));
        return;
    }
    int button;
    // Any known template other than the first takes the second answer. injectionAwaited stays
    // apart from that choice: it is true only if events came and settled, not when the wait ran
    // out.
    if (dialog.templateId == kFirstDialog) {
        button = answers.first;
    } else {
        button = answers.second;
        dialog.injectionAwaited = progress[index].injectionSettled;
    }
    // The owner must still be disabled at the last moment the dialog is surely open.
    if (dialog.owner == nullptr || IsWindowEnabled(dialog.owner))
        dialog.ownerDisabledWhileOpen = false;
    dialog.answer = button;
    // Read before the click goes out, so that the tick does not fall after a close which the click
    // brings about.
    dialog.answeredTick = GetTickCount();
    observations.UpdateDialog(index, dialog);

    // Nothing after this moment is the dialog's own injection.
    if (dialog.templateId == kAutoClickDialog) observations.ClearInjectingDialog(dialog.hwnd);
    std::fprintf(stderr, "testhost: answering %s with %s\n", Describe(dialog).c_str(),
                 AnswerName(button));
    HWND buttonWindow = GetDlgItem(dialog.hwnd, button);
    // Without a button window there is nothing to click, so its command is posted directly.
    if (buttonWindow != nullptr) {
        ClickAt(WindowCentre(buttonWindow));
    } else {
        PostMessageA(dialog.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    // Neither way of answering tells whether the dialog closed, so the first look comes 250 ms
    // later.
    After(kCloseStepMs, index, Wait::CloseOverdue);
}
