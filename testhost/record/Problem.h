#pragma once
#include <windows.h>

#include <string>
#include <vector>

// What a problem of a run is about. The kind says which part of the plug-in's behaviour
// went wrong; a problem's other fields say which call, dialog and window it concerns.
enum class ProblemKind {
    Load,        // the plug-in could not be started, or its library failed to load
    Instance,    // an instance function failed, or the scriptable object outlived it
    Call,        // a script call did not return, returned false or showed the wrong dialogs
    Reenter,     // the browser's nested call never came
    Dialog,      // a dialog appeared outside a call, stayed open, or was no dialog of the plug-in's
    Owner,       // a dialog's owner: the wrong window, not disabled, not enabled again
    Click,       // the injected click, or a click that did not close its dialog
    Log,         // c:\log.txt
    Objects,     // objects and memory: the ledgers, stray references, bad frees
    Trace,       // a trace line owed
    Misuse,      // a rule of the browser interface broken
    Crash,       // a fault nothing handled
    Hang,        // the plug-in held its thread for longer than the hang timeout
    ProcessEnd,  // the plug-in process ended under the browser
    Seam,        // a fault at the pipe between the processes
    Limit,       // testhost's own run limit
    Shutdown,    // NP_Shutdown: threads of the plug-in still running, its timers not deleted
    Windows,     // the browser window destroyed, WM_QUIT posted to the browser's thread, a window
                 // of the plug-in still open once NP_Shutdown had returned, an unexpected
                 // top-level window of the plug-in's that is no dialog, the browser
                 // process's current directory or standard output changed under it
};

// "load", "instance", ..., as the JSON report writes the kind; ProblemKindFromName reads it
// back (false for a name of no kind).
const char* ProblemKindName(ProblemKind kind);
bool ProblemKindFromName(const std::string& name, ProblemKind& kind);

// A dialog by what the run knows it as: the call it was shown in (0 for none), its template
// (0 for a window of no template of the plug-in's) and which of that call's dialogs of that
// template it was (1 for the first). nth 0 is no dialog.
struct DialogRef {
    int call = 0;
    int templateId = 0;
    int nth = 0;
    bool operator==(const DialogRef& other) const {
        return call == other.call && templateId == other.templateId && nth == other.nth;
    }
};

// "dialog 103 of call 12", "dialog 102" (shown outside a call), "an unexpected window of
// call 1".
std::string DialogRefName(const DialogRef& dialog);

// One problem of a run. Its sentence is a pattern whose {call}, {dialog}, {window} and
// {detail} ProblemText fills from the fields, so that what a problem concerns is read from
// its fields, never searched for in its words.
struct Problem {
    ProblemKind kind = ProblemKind::Load;
    std::string sentence = "{detail}";
    int call = 0;  // the call it concerns, 0 for none
    std::string method;
    DialogRef dialog;    // the dialog it concerns
    std::string window;  // the window it concerns, by name ("the browser window")
    std::string detail;  // the words that are not a call, dialog or window
    // When it was seen: the moment of the record it concerns (a call's return, a dialog's
    // showing or close, the last log line, the early end), 0 until the checks place it.
    DWORD tick = 0;

    // A problem whose words are all its own: the kind and the sentence, with no call,
    // dialog or window to name.
    static Problem Said(ProblemKind kind, const std::string& text, DWORD tick = 0);

    bool operator==(const Problem& other) const;
    bool operator!=(const Problem& other) const { return !(*this == other); }
};

// The problem's sentence: "call 12 of TestDlg" for {call}, DialogRefName for {dialog}, the
// window's name for {window}, the detail for {detail}; the fields' words are not read again.
std::string ProblemText(const Problem& problem);
std::vector<std::string> ProblemTexts(const std::vector<Problem>& problems);

// Adds the problem unless an equal one is there already; true when it was added.
bool AddProblemOnce(std::vector<Problem>& problems, const Problem& problem, bool first = false);
