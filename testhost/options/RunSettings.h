#pragma once
#include <string>
#include <vector>

#include "res/MimeType.h"
#include "testhost/record/Settings.h"

// What one run of testhost is to do, as the command line gives it; the later stages take
// these settings as they are.

struct WindowPlacement {
    bool given = false;  // false: a window smaller than the screen, centred
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The hang timeout multi-process browsers gave a plug-in by default.
constexpr int kDefaultHangTimeoutSeconds = 45;

struct HostOptions {
    std::string pluginPath;  // a DLL or a folder
    std::string mimeType = kTessavokMimeType;
    std::vector<ScriptStep> steps;
    DialogAnswers answers;
    WindowPlacement window;
    bool reenter = false;
    ProcessModel processModel = ProcessModel::In;
    // How long the plug-in may go without dispatching a message before it counts as hung.
    int hangTimeoutSeconds = kDefaultHangTimeoutSeconds;
    // testhost's own limit on the whole run (--run-timeout); 0: it follows the steps
    // (RunLimitSeconds).
    int runTimeoutSeconds = 0;
    // The environment says that nobody can see the display (kVisibleDisplayVariable is 0), so
    // nobody can answer dialogs left to a person: such a run gets a run limit all the same.
    bool displayUnseen = false;
    // Act as a person at the screen during the pauses of a call (InputProbe.h).
    bool inputProbe = false;
    // Out of process: the plug-in process unties its input queue from the browser's.
    bool detachInput = false;
    std::string shotsDir;
    std::string jsonPath;
    std::string reportFrom;  // --report-from: the JSON report to print again
    bool bench = false;
    bool help = false;
    // Set by the judge for the process it starts (--browser-process): the record pipe's
    // address. Empty in the judge, which parses the user's command line.
    std::string browserProcess;
};

// The method whose call runs the dialog test, so whose dialogs the host answers and checks.
constexpr char kDialogTestMethod[] = "TestDlg";

// Set by the project's Wine runner (tools/winenv.sh): 1 when its display is one a person can
// see, 0 when it is a virtual one (Xvfb). Unset elsewhere, where the display is taken as seen.
constexpr wchar_t kVisibleDisplayVariable[] = L"TESSAVOK_VISIBLE_DISPLAY";

// testhost's own limit on a run: --run-timeout when given, else what the steps need with
// room to spare (a dialog test call takes about 3 s, another step milliseconds), and never
// less than 120 s. 0 for no limit: dialogs answered by hand on a display that a person can
// see, without --run-timeout.
int RunLimitSeconds(const HostOptions& options);
