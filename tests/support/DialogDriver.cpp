/*
 * Polls for dialogs on a thread of its own and answers them through window messages. Each round of
 * Run pumps messages, which lets the mouse hook record injected events, then looks for dialogs
 * that came or went, answers at most one that is due, and ends those that outlived their button. A
 * dialog's index in the list ties together its record, its answer and its injection count, so
 * entries are appended and never removed. The lock guards the lists shared with the test's thread
 * and is released before messages are sent or the handler is called.
 */
#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>

#include "testhost/desktop/DialogWindows.h"
#include "testhost/desktop/WineHabits.h"

namespace {

// Serves both as the longest wait between two looks and as the polling step of
// WaitForInjectedEvents.
const DWORD kLookEveryMs = 2;
const DWORD kUnlistedDialogAnswerMs = 2000;
// Counted from when the dialog was shown. After this the button is pressed even if the awaited
// events never came, so a missing injection cannot block the test.
const DWORD kInjectionWaitLimitMs = 4000;
// Applies to each message sent, so a dialog thread that does not respond delays the driver but
// cannot hold it for good.
const UINT kSendTimeoutMs = 5000;
// A pressed button ends its dialog at once; one still shown this much later never will.
const DWORD kEndAfterAnswerLimitMs = 5000;
const size_t kInjectedPerClick = 4;
// The hook sees injected events before the dialog's thread has handled them; answering only
// this long after the last one lets the click reach its window inside the dialog's message
// loop, rather than linger in the queue after the dialog has gone.
const DWORD kSettleAfterInjectionMs = 250;

}  // namespace

DialogDriver::DialogDriver(std::vector<DialogAnswer> answerList, ShownHandler shownHandler,
                           DWORD watchedProcessId)
    : answers(std::move(answerList)),
      onShown(std::move(shownHandler)),
      processId(watchedProcessId) {
    // Started in the body, when all the members that Run uses have been constructed.
    thread.Start([this]() { Run(); });
}

// Run works on the members through this, so the thread is stopped before any of them is destroyed.
DialogDriver::~DialogDriver() {
    thread.Stop();
}

// Returns a copy taken under the lock; what the driver records later does not show up in it.
std::vector<SeenDialog> DialogDriver::Dialogs() const {
    std::lock_guard<std::mutex> guard(lock);
    return dialogs;
}

std::vector<InjectedMouseEvent> DialogDriver::InjectedEvents() const {
    std::lock_guard<std::mutex> guard(lock);
    return injected;
}

// Tests the count before the time, so a timeout of 0 still checks once. The lock is dropped before
// sleeping, or the hook could not add the events waited for. The unsigned difference of ticks
// stays right when the clock wraps.
bool DialogDriver::WaitForInjectedEvents(size_t count, DWORD timeoutMs) const {
    DWORD start = GetTickCount();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (injected.size() >= count) return true;
        }
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kLookEveryMs);
    }
}

void DialogDriver::Run() {
    // The hook is called through this thread's message queue, so it never waits without
    // pumping.
    mouseHook.Install(
        [this](WPARAM message, const MSLLHOOKSTRUCT& event) { OnMouseEvent(message, event); });
    thread.QueueReady();
    MSG msg;

    DWORD previousLook = GetTickCount();
    for (bool quit = false; !quit;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kLookEveryMs, QS_ALLINPUT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Quitting only sets a flag: the queue is emptied and one last round of looking and
            // answering runs before the hook is removed on the thread that installed it.
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessageA(&msg);
        }
        DWORD now = GetTickCount();
        Look(previousLook, now);
        previousLook = now;
        AnswerDue();
        EndOverdue();
    }
    mouseHook.Remove();
}

void DialogDriver::OnMouseEvent(WPARAM message, const MSLLHOOKSTRUCT& event) {
    if ((event.flags & LLMHF_INJECTED) && !IsStandingMove(message, event)) {
        std::lock_guard<std::mutex> guard(lock);
        injected.push_back({message, event.pt, event.time});
    }
}

// A dialog found now was not there at the previous look, so it appeared after that.
void DialogDriver::Look(DWORD previousLook, DWORD now) {
    std::vector<HWND> shown = ShownTopLevelDialogs(processId);
    std::vector<HWND> appeared;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (SeenDialog& known : dialogs) {
            // Departures are marked before the search below, which treats only entries without a
            // hidden time as known. A dialog shown again, or a new one with a reused handle, thus
            // gets its own entry and its own answer.
            if (known.hiddenAt == 0 && (!IsWindow(known.hwnd) || !IsWindowVisible(known.hwnd))) {
                known.hiddenAt = now;
            }
        }
        for (HWND hwnd : shown) {
            bool isKnown = false;
            for (const SeenDialog& known : dialogs) {
                isKnown = isKnown || (known.hwnd == hwnd && known.hiddenAt == 0);
            }
            // Only collected here, because OnShown takes the same lock, which is not recursive.
            if (!isKnown) appeared.push_back(hwnd);
        }
    }
    for (HWND hwnd : appeared) OnShown(hwnd, previousLook);
}

// Receives the time of the previous look: with looks at 1000 and 1002, a dialog first found at
// 1002 is recorded as shown at 1000.
void DialogDriver::OnShown(HWND hwnd, DWORD shownAt) {
    SeenDialog seen;
    seen.hwnd = hwnd;
    seen.owner = GetWindow(hwnd, GW_OWNER);
    seen.ownerEnabledWhenShown = seen.owner != nullptr && IsWindowEnabled(seen.owner);
    GetWindowRect(hwnd, &seen.rect);
    if (seen.owner != nullptr) GetWindowRect(seen.owner, &seen.ownerRect);
    seen.shownAt = shownAt;
    size_t index;
    {
        std::lock_guard<std::mutex> guard(lock);
        index = dialogs.size();
        dialogs.push_back(seen);
        // Added under the same lock as the dialog, so both lists keep matching indexes.
        injectedWhenShown.push_back(injected.size());
    }
    // Called without the lock, so the handler may itself ask the driver for its dialogs or events.
    if (onShown) onShown(index, seen);
}

// Considers only the first dialog that is open and unanswered; while that one is not due, later
// ones wait. A dialog that went away unanswered is passed over but still uses up its place in the
// answers.
void DialogDriver::AnswerDue() {
    size_t index;
    DialogAnswer answer;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (index = 0; index < dialogs.size(); ++index) {
            if (!dialogs[index].answered && dialogs[index].hiddenAt == 0) break;
        }
        if (index == dialogs.size()) return;
        if (index < answers.size()) {
            answer = answers[index];
        } else {
            answer.minOpenMs = kUnlistedDialogAnswerMs;
        }
        DWORD openFor = GetTickCount() - dialogs[index].shownAt;
        if (openFor < answer.minOpenMs) return;
        // With 3 events recorded when the dialog appeared, its click ends at index 3 + 4 - 1 = 6,
        // so 7 events are needed. The size test must come first, as it guards the access to that
        // element.
        size_t lastOfClick = injectedWhenShown[index] + kInjectedPerClick - 1;
        bool injectionSettled =
            injected.size() > lastOfClick &&
            GetTickCount() - injected[lastOfClick].time >= kSettleAfterInjectionMs;
        if (answer.afterInjection && !injectionSettled && openFor < kInjectionWaitLimitMs) return;
        // Set before anything is sent, so the next round cannot answer this dialog again.
        dialogs[index].answered = true;
    }
    Answer(index, answer);
}

// The handles are copied out so that no lock is held while sending. The mouse hook can run on this
// thread during such a wait and takes the lock itself.
void DialogDriver::Answer(size_t index, const DialogAnswer& answer) {
    HWND hwnd;
    HWND owner;
    {
        std::lock_guard<std::mutex> guard(lock);
        hwnd = dialogs[index].hwnd;
        owner = dialogs[index].owner;
    }
    DWORD_PTR result;
    for (WORD id : answer.commandsFirst) {
        SendMessageTimeoutA(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0, SMTO_NORMAL,
                            kSendTimeoutMs, &result);
    }
    // Read between the commands and the button, since the button would change both states.
    bool stillOpen = IsWindow(hwnd) && IsWindowVisible(hwnd);
    bool ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
    {
        std::lock_guard<std::mutex> guard(lock);
        dialogs[index].openAfterCommands = stillOpen;
        dialogs[index].ownerEnabledWhenAnswered = ownerEnabled;
        dialogs[index].injectedWhenAnswered = injected.size();
    }
    // The button ends the dialog while handling the click, so once the call returns the
    // dialog is hidden.
    SendMessageTimeoutA(GetDlgItem(hwnd, answer.button), BM_CLICK, 0, 0, SMTO_NORMAL,
                        kSendTimeoutMs, &result);
    DWORD now = GetTickCount();
    std::lock_guard<std::mutex> guard(lock);
    dialogs[index].answeredAt = now;
    // If the dialog is still visible, the time stays 0 and a later Look or EndOverdue deals with
    // it.
    if (dialogs[index].hiddenAt == 0 && !IsWindowVisible(hwnd)) dialogs[index].hiddenAt = now;
}

void DialogDriver::EndOverdue() {
    DWORD now = GetTickCount();
    for (size_t index = 0;; ++index) {
        HWND hwnd;
        int button;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (index >= dialogs.size()) return;
            SeenDialog& dialog = dialogs[index];
            // A dialog answered at 10000 and still shown is overdue from 15000 on. Marking it
            // below makes the failure appear once instead of every round.
            if (!dialog.answered || dialog.hiddenAt != 0 || dialog.endedByDriver ||
                now - dialog.answeredAt < kEndAfterAnswerLimitMs) {
                continue;
            }
            dialog.endedByDriver = true;
            hwnd = dialog.hwnd;
            button = index < answers.size() ? answers[index].button : DialogAnswer{}.button;
        }
        ADD_FAILURE() << "dialog " << index << " is still open " << kEndAfterAnswerLimitMs
                      << " ms after its button " << button
                      << " was pressed; the driver ends it so the test can go on";
        EndDialog(hwnd, 0);
    }
}
