#pragma once
#include <string>
#include <vector>

// The command line of testhost, parsed. Nothing here touches the plug-in or the desktop.

enum class StepKind {
    Call,         // --call NAME: invoke the method NAME on the scriptable object
    CallDefault,  // --call-default: call the scriptable object itself as a function
    HasMethod,    // --has-method NAME
    New,          // --new: construct on the scriptable object
};

struct ScriptStep {
    StepKind kind;
    std::string name;  // the method name for Call and HasMethod
};

// How the dialogs of each dialog test are answered. IDOK (1) or IDCANCEL (2) per dialog.
struct DialogAnswers {
    bool manual = false;  // leave them to a person
    int first = 1;        // dialog 102
    int second = 1;       // dialog 103
};

struct WindowPlacement {
    bool given = false;  // false: a window smaller than the screen, centred
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct HostOptions {
    std::string pluginPath;  // a DLL or a folder
    std::string mimeType = "application/duvodad-tessavok";
    std::vector<ScriptStep> steps;
    DialogAnswers answers;
    WindowPlacement window;
    bool reenter = false;
    std::string shotsDir;
    std::string jsonPath;
    bool bench = false;
    bool help = false;
};

// The method whose call runs the dialog test, so whose dialogs the host answers and checks.
extern const char* const kDialogTestMethod;

// Fills options from argv[1..]; returns false with a one-line reason on bad usage.
bool ParseOptions(int argc, char** argv, HostOptions& options, std::string& error);

// Parses "ok,ok", "ok,cancel", "cancel,ok", "cancel,cancel" or "manual".
bool ParseAnswers(const std::string& text, DialogAnswers& answers);

// Parses "X,Y,W,H" (X and Y may be negative, W and H must be positive).
bool ParseWindowPlacement(const std::string& text, WindowPlacement& placement);

const char* UsageText();
