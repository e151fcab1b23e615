#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/desktop/MessageThread.h"
#include "testhost/find/DialogTemplates.h"
#include "testhost/options/RunSettings.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/DialogPictures.h"
#include "testhost/watch/Names.h"
#include "testhost/watch/Observations.h"

// Stands in for the person in front of the dialog test, on a thread of its own that pumps
// messages. It learns of each dialog as it is shown (window events through SetWinEventHook,
// and the notes of the message watch), records it against the innermost running call,
// checks while it is open that its owner is disabled, and records whether the owner was
// enabled again when it closed (as the message watch read it at that moment). Then it answers as
// told, with a real click on the button's centre: dialog 102 at once, dialog 103 only after its own
// injected click has been seen. A dialog of a call is answered only while that call is the
// innermost one and no nested call is awaited, so with --reenter the nested call's dialogs go
// first.
class DialogAnswerer : public DialogNotes {
public:
    // pictures, when given, is asked for its pictures at the moments it names; templates are
    // the plug-in's own (ReadDialogTemplates), by which its dialogs are known. Any other
    // dialog is an unexpected window: it is closed, not answered.
    DialogAnswerer(Observations& observations, const DialogAnswers& answers,
                   DialogPictures* pPictures, const HostWindows& windows,
                   const std::vector<DialogTemplate>& templates);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    bool Start();
    void Stop();
    // For a run cut short while the answerer runs on: waits up to timeoutMs for it to take
    // the notes posted so far (a dialog's close that the message watch saw), so that the report
    // does not give a closed dialog as open. Returns at once on the answerer's own thread.
    void TakeQueuedNotes(DWORD timeoutMs);

    void DialogShown(HWND dialog, DWORD tick) override;
    void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) override;
    void InjectedEventSeen() override;
    void CallsChanged() override;

private:
    enum class Wait { OwnerCheck, InjectionSettled, InjectionOverdue, CloseOverdue };
    struct Pending {
        int dialog;
        Wait wait;
    };
    // What the answerer has done with one dialog; indexed like the observed dialogs.
    struct Progress {
        bool checked = false;
        bool injectionSettling = false;
        bool injectionSettled = false;
        bool injectionOverdue = false;
        bool answered = false;
        DWORD closeWaitedMs = 0;  // since the click, of the dialog's thread answering
    };

    static void CALLBACK WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject,
                                      LONG idChild, DWORD threadId, DWORD time);
    void Run();

    void OnShown(HWND hwnd, DWORD tick);
    void OnClosed(HWND hwnd, DWORD tick, OwnerAtClose owner);
    void NotePictureFailure(const std::string& what);
    void OnInjectedEvent();
    void OnTimer(UINT_PTR timerId);
    void CheckOwner(int index);
    void Consider(int index);
    bool MayAnswer(const DialogRecord& dialog) const;
    void Answer(int index);
    void After(DWORD ms, int index, Wait wait);
    std::string Describe(const DialogRecord& dialog) const;

    Observations& observations;
    DialogAnswers answers;
    DialogPictures* pPictures;
    HostWindows windows;
    std::vector<DialogTemplate> templates;
    MessageThread thread;
    std::map<UINT_PTR, Pending> timers;  // touched only on the answerer's thread
    std::vector<Progress> progress;
    OwnedHandle notesTaken;  // set by the answerer's thread when it meets kNoteFlush
    volatile DWORD answererThreadId = 0;
};
