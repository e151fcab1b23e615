#include "testhost/options/Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kIdOk = 1;
const int kIdCancel = 2;
// The largest coordinate or size --window takes, either way from 0.
const long kPlacementLimit = 100000;

bool ParseButton(const std::string& word, int& button) {
    if (word == "ok") {
        button = kIdOk;
    } else if (word == "cancel") {
        button = kIdCancel;
    } else {
        return false;
    }
    return true;
}

bool ParseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    long parsed = std::strtol(text.c_str(), &pEnd, 10);
    if (*pEnd != '\0' || parsed < -kPlacementLimit || parsed > kPlacementLimit) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool HasDialogTestCall(const HostOptions& options) {
    for (const ScriptStep& step : options.steps) {
        if (step.kind == StepKind::Call && step.name == kDialogTestMethod) return true;
    }
    return false;
}

}  // namespace

bool ParseAnswers(const std::string& text, DialogAnswers& answers) {
    if (text == "manual") {
        answers = DialogAnswers();
        answers.manual = true;
        return true;
    }
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    DialogAnswers parsed;
    if (!ParseButton(text.substr(0, comma), parsed.first)) return false;
    if (!ParseButton(text.substr(comma + 1), parsed.second)) return false;
    answers = parsed;
    return true;
}

bool ParseWindowPlacement(const std::string& text, WindowPlacement& placement) {
    int values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find(',', start);
        if ((i < 3) != (end != std::string::npos)) return false;
        if (!ParseInt(
                text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                values[i])) {
            return false;
        }
        start = end + 1;
    }
    if (values[2] <= 0 || values[3] <= 0) return false;
    placement.given = true;
    placement.x = values[0];
    placement.y = values[1];
    placement.width = values[2];
    placement.height = values[3];
    return true;
}

bool ParseOptions(int argc, char** argv, HostOptions& options, std::string& error) {
    // Each option that takes a value accepts it as the next argument or after '='.
    auto takesValue = [](const std::string& name) {
        return name == "--type" || name == "--call" || name == "--has-method" ||
               name == "--answer" || name == "--window" || name == "--shots" || name == "--json" ||
               name == "--process-model" || name == "--hang-timeout";
    };
    bool answersGiven = false;
    bool processModelGiven = false;
    bool hangTimeoutGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                if (!takesValue(arg)) {
                    error = "option " + arg + " takes no value";
                    return false;
                }
            } else if (takesValue(arg)) {
                if (i + 1 >= argc) {
                    error = "option " + arg + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
        }

        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--type") {
            if (value.empty()) {
                error = "--type needs a MIME type";
                return false;
            }
            options.mimeType = value;
        } else if (arg == "--call" || arg == "--has-method") {
            if (value.empty()) {
                error = arg + " needs a method name";
                return false;
            }
            options.steps.push_back(
                {arg == "--call" ? StepKind::Call : StepKind::HasMethod, value});
        } else if (arg == "--call-default") {
            options.steps.push_back({StepKind::CallDefault, std::string()});
        } else if (arg == "--new") {
            options.steps.push_back({StepKind::New, std::string()});
        } else if (arg == "--answer") {
            if (!ParseAnswers(value, options.answers)) {
                error = "bad --answer '" + value +
                        "': use ok,ok, ok,cancel, cancel,ok, cancel,cancel or manual";
                return false;
            }
            answersGiven = true;
        } else if (arg == "--window") {
            if (!ParseWindowPlacement(value, options.window)) {
                error = "bad --window '" + value + "': use X,Y,W,H with X and Y from " +
                        std::to_string(-kPlacementLimit) + " to " +
                        std::to_string(kPlacementLimit) + " and W and H from 1 to " +
                        std::to_string(kPlacementLimit);
                return false;
            }
        } else if (arg == "--process-model") {
            if (value != "in" && value != "out") {
                error = "bad --process-model '" + value + "': use in or out";
                return false;
            }
            options.processModel = value == "out" ? ProcessModel::Out : ProcessModel::In;
            processModelGiven = true;
        } else if (arg == "--reenter") {
            options.reenter = true;
        } else if (arg == "--hang-timeout") {
            if (!ParseInt(value, options.hangTimeoutSeconds) || options.hangTimeoutSeconds < 1) {
                error =
                    "bad --hang-timeout '" + value + "': use a whole number of seconds, 1 or more";
                return false;
            }
            hangTimeoutGiven = true;
        } else if (arg == "--shots" || arg == "--json") {
            if (value.empty()) {
                error = arg + (arg == "--shots" ? " needs a folder" : " needs a file name");
                return false;
            }
            (arg == "--shots" ? options.shotsDir : options.jsonPath) = value;
        } else if (arg == "--bench") {
            options.bench = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.pluginPath.empty()) {
            options.pluginPath = arg;
        } else {
            error = "only one plug-in DLL or folder, got '" + options.pluginPath + "' and '" + arg +
                    "'";
            return false;
        }
    }
    if (options.help) return true;
    if (options.pluginPath.empty()) {
        error = "no plug-in DLL or folder given";
        return false;
    }
    if (options.bench && (!options.steps.empty() || options.reenter || answersGiven ||
                          processModelGiven || hangTimeoutGiven || options.window.given ||
                          !options.shotsDir.empty() || !options.jsonPath.empty())) {
        error = "--bench takes only the plug-in (and --type)";
        return false;
    }
    if (options.reenter && !HasDialogTestCall(options)) {
        error = std::string("--reenter needs --call ") + kDialogTestMethod;
        return false;
    }
    return true;
}

const char* UsageText() {
    return "usage: testhost [options] DLL-or-folder\n"
           "\n"
           "A command-line NPAPI browser stand-in. Finds the plug-in (np*.dll of this host's\n"
           "architecture whose version block registers the MIME type), loads it, opens a browser\n"
           "window with a plug-in window, runs one instance and the script steps in order, then\n"
           "destroys the instance, shuts the plug-in down and prints a report.\n"
           "\n"
           "  --type MIME          the MIME type to embed (default " TESSAVOK_MIME_TYPE
           ")\n"
           "  --call NAME          invoke method NAME on the scriptable object\n"
           "  --call-default       call the scriptable object itself as a function\n"
           "  --has-method NAME    ask the scriptable object whether it has method NAME\n"
           "  --new                construct on the scriptable object\n"
           "  --answer A           how the dialogs of a TestDlg call are answered: ok,ok "
           "(default),\n"
           "                       ok,cancel, cancel,ok, cancel,cancel (dialog 102, then dialog "
           "103,\n"
           "                       each with a real click on the button's centre; dialog 103 only\n"
           "                       after its own injected click), or manual (left to a person)\n"
           "  --window X,Y,W,H     place the browser window (default: 3/4 of the screen, centred)\n"
           "  --reenter            while dialog 102 of the first TestDlg call is open, a timer of\n"
           "                       the browser window calls TestDlg again; that second call's\n"
           "                       dialogs are answered first (its owner is the open dialog 102),\n"
           "                       then the first call's, both with the same --answer\n"
           "  --process-model M    in (default): the plug-in runs in this process; out: it runs "
           "in\n"
           "                       a plug-in process (pluginhost.exe beside testhost.exe) that\n"
           "                       loads it and makes every NP_ and NPP_ call, reached over named\n"
           "                       pipes, as multi-process browsers ran plug-ins\n"
           "  --hang-timeout S     a plug-in that dispatches no message for S seconds (default "
           "45)\n"
           "                       is hung: out of process the browser ends the plug-in process\n"
           "                       and goes on; in process, where it holds the browser window's\n"
           "                       own thread, testhost gives up on the run\n"
           "  --shots DIR          save DIR/dialog102.png and DIR/dialog103.png as each dialog is\n"
           "                       shown and DIR/injection.png at the injected click (a second\n"
           "                       call's pictures get the suffix -call2)\n"
           "  --json FILE          also write the report as JSON\n"
           "  --bench              run the benchmark on the plug-in instead (both process models)\n"
           "  -h, --help           this text\n"
           "\n"
           "Standard output is the report. Everything before the line \"measured:\" is the same\n"
           "on every run with the same options: the plug-in line, the trace (what the plug-in\n"
           "printed, with a \"step:\" line for each script step where it ran; a carriage return\n"
           "is shown as \\r), the lines this run appended to c:\\log.txt, the dialogs and the\n"
           "injected clicks as seen, the calls, the problems found and the result. After\n"
           "\"measured:\" come the rectangles, pointer positions and timings, which vary, among\n"
           "them how long the browser window's thread went without answering during each call:\n"
           "a thread of testhost's posts the window a probe message every 20 ms and notes when\n"
           "it is dispatched.\n"
           "Progress (loading, each dialog seen and answered) goes to standard error.\n"
           "\n"
           "Exit status (a one-line reason goes to standard error):\n"
           "  0    the run went as expected\n"
           "  1    the plug-in misbehaved: a problem line (wrong log lines, no injected click, a\n"
           "       dialog with the wrong owner, an owner not disabled, a failed call, a crash in\n"
           "       the plug-in, a run that did not finish within 120 s), or the plug-in process\n"
           "       failed once the plug-in had run (a pipe that broke, a reply to no request);\n"
           "       out of process a plug-in that hung (or made no window for the pings) or a\n"
           "       plug-in process that ended during a call; in process a browser window that\n"
           "       did not answer for the hang timeout\n"
           "  2    bad usage; no plug-in found or loadable; the plug-in refused to start\n"
           "       (NP_Initialize failed); no window or hooks; an output (--json, --shots) that\n"
           "       cannot be written; the plug-in process could not start, connect or load the\n"
           "       plug-in, hung while loading it, or another process took its pipe\n"
           "  4    nothing wrong seen, but c:\\log.txt cannot be written, so the log was not "
           "judged\n"
           "  70   testhost itself crashed, outside any call into the plug-in\n"
           "  130  interrupted (Ctrl-C, SIGINT, the console closed); the report so far is "
           "printed\n";
}
