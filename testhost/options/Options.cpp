#include "testhost/options/Options.h"

#include <cstdlib>
#include <cstring>

#include "testhost/options/StepSyntax.h"

namespace {

// The numbers Windows gives IDOK and IDCANCEL, the ids of a dialog's standard buttons.
const int kIdOk = 1;
const int kIdCancel = 2;
// The largest coordinate or size --window takes, either way from 0.
const long kPlacementLimit = 100000;

// The match is exact, so "OK" or " ok" is refused; button then keeps its old value.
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
    // strtol returns 0 for an empty text and leaves pEnd on the terminating null, so without this
    // check "" would pass as the number 0.
    if (text.empty()) return false;
    char* pEnd = nullptr;
    long parsed = std::strtol(text.c_str(), &pEnd, 10);
    // pEnd must have reached the end, so "12x" fails on its x. A number too large for long needs
    // no errno check: strtol then returns LONG_MAX or LONG_MIN, and both lie outside the limit.
    // The timeout options parse through here too and share this bound.
    if (*pEnd != '\0' || parsed < -kPlacementLimit || parsed > kPlacementLimit) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool HasDialogTestCall(const HostOptions& options) {
    for (const ScriptStep& step : options.steps) {
        // Only a step that calls the method counts; a --has-method step with the same name does
        // not.
        if (step.kind == StepKind::Call && step.name == kDialogTestMethod) return true;
    }
    return false;
}

// What the limit that follows the steps allows for each.
const int kRunBaseSeconds = 60;
// RunLimitSeconds adds these up. The help of --run-timeout spells out the same 60, 30, 5 and 120
// seconds by hand, so a change to a constant needs one there too.
const int kDialogTestCallSeconds = 30;
const int kOtherStepSeconds = 5;
const int kLeastRunSeconds = 120;

// What the options given so far set, beyond HostOptions itself: the checks after parsing need
// to know which options were given, not only their values.
struct ParseState {
    HostOptions& options;
    bool answersGiven = false;
    // "--process-model in" sets what is also the default, so the value alone could not tell
    // CheckTogether that the option was given beside --bench.
    bool processModelGiven = false;
    bool hangTimeoutGiven = false;
};

// One option of the command line. value is the placeholder shown in --help, or null for an
// option that takes no value; an option with a value accepts it as the next argument or after
// '='. help is the text of --help, a line per '\n'. apply sets what the option sets, or gives
// the one-line reason why its value is refused.
struct Option {
    const char* name;
    const char* shortName;  // or null
    const char* value;
    const char* help;
    bool (*apply)(const std::string& name, const std::string& value, ParseState& state,
                  std::string& error);
    // An option that testhost gives itself, left out of --help.
    bool internal = false;
};

// An empty value gets this far through "--json=" or an empty argument, because ParseOptions checks
// only that a value was given, not that it has text.
bool NeedsText(const std::string& value, const std::string& reason, std::string& error) {
    if (!value.empty()) return true;
    error = reason;
    return false;
}

// A step whose text the step syntax reads (StepSyntax.h); what names the part that must be
// there, for the error of an empty value.
bool AddStep(const std::string& name, const std::string& value, const char* what,
             bool (*parse)(const std::string&, ScriptStep&, StepSyntaxError&), ParseState& state,
             std::string& error) {
    if (!NeedsText(value, name + " needs a " + what, error)) return false;
    ScriptStep step;
    StepSyntaxError syntax;
    if (!parse(value, step, syntax)) {
        error = StepSyntaxMessage(name, value, syntax);
        return false;
    }
    state.options.steps.push_back(step);
    return true;
}

// clang-format off
const Option kOptionTable[] = {
    {"--type", nullptr, "MIME",
     "the MIME type to embed (default " TESSAVOK_MIME_TYPE ")",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, "--type needs a MIME type", error)) return false;
         state.options.mimeType = value;
         return true;
     }},
    {"--call", nullptr, "NAME(ARGS)",
     "invoke method NAME on the scriptable object, with the arguments\n"
     "written as page script writes them: --call 'NAME(1, 2.5, \"a\",\n"
     "true, null, undefined)', or --call NAME for none; the browser\n"
     "asks the object first whether it has the method, and a step on\n"
     "a method it lacks fails, as the page's script would (status 5)",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         return AddStep(name, value, "method name", ParseCallStep, state, error);
     }},
    {"--get", nullptr, "NAME",
     "read property NAME of the scriptable object (it must have it)",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         return AddStep(name, value, "property name", ParseGetStep, state, error);
     }},
    {"--set", nullptr, "NAME=VALUE",
     "write property NAME of the scriptable object (it must have it);\n"
     "VALUE as for --call's arguments",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         return AddStep(name, value, "property name and value", ParseSetStep, state, error);
     }},
    {"--call-default", nullptr, nullptr,
     "call the scriptable object itself as a function",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.steps.push_back({StepKind::CallDefault, std::string()});
         return true;
     }},
    {"--has-method", nullptr, "NAME",
     "ask the scriptable object whether it has method NAME",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, name + " needs a method name", error)) return false;
         state.options.steps.push_back({StepKind::HasMethod, value});
         return true;
     }},
    {"--new", nullptr, nullptr,
     "construct on the scriptable object",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.steps.push_back({StepKind::New, std::string()});
         return true;
     }},
    {"--answer", nullptr, "A",
     "how the dialogs of a TestDlg call are answered: ok,ok (default),\n"
     "ok,cancel, cancel,ok, cancel,cancel (dialog 102, then dialog 103,\n"
     "each with a real click on the button's centre; dialog 103 only\n"
     "after its own injected click), or manual (left to a person)",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (!ParseAnswers(value, state.options.answers)) {
             error = "bad --answer '" + value +
                     "': use ok,ok, ok,cancel, cancel,ok, cancel,cancel or manual";
             return false;
         }
         state.answersGiven = true;
         return true;
     }},
    {"--window", nullptr, "X,Y,W,H",
     "place the browser window (default: 3/4 of the screen, centred)",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (!ParseWindowPlacement(value, state.options.window)) {
             error = "bad --window '" + value + "': use X,Y,W,H with X and Y from " +
                     std::to_string(-kPlacementLimit) + " to " + std::to_string(kPlacementLimit) +
                     " and W and H from 1 to " + std::to_string(kPlacementLimit);
             return false;
         }
         return true;
     }},
    {"--reenter", nullptr, nullptr,
     "while dialog 102 of the first TestDlg call is open, a timer of\n"
     "the browser window calls TestDlg again; that second call's\n"
     "dialogs are answered first (its owner is the open dialog 102),\n"
     "then the first call's, both with the same --answer",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.reenter = true;
         return true;
     }},
    {"--process-model", nullptr, "M",
     "in (default): the plug-in runs in this process; out: it runs in\n"
     "a plug-in process (pluginhost.exe beside testhost.exe) that\n"
     "loads it and makes every NP_ and NPP_ call, reached over named\n"
     "pipes, as multi-process browsers ran plug-ins",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (value != "in" && value != "out") {
             error = "bad --process-model '" + value + "': use in or out";
             return false;
         }
         state.options.processModel = value == "out" ? ProcessModel::Out : ProcessModel::In;
         state.processModelGiven = true;
         return true;
     }},
    {"--hang-timeout", nullptr, "S",
     "a plug-in that dispatches no message for S seconds (default 45)\n"
     "is hung: out of process the browser ends the plug-in process\n"
     "and goes on; in process, where it holds the browser window's\n"
     "own thread, testhost gives up on the run",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (!ParseInt(value, state.options.hangTimeoutSeconds) ||
             state.options.hangTimeoutSeconds < 1) {
             error = "bad --hang-timeout '" + value + "': use a whole number of seconds, 1 or more";
             return false;
         }
         state.hangTimeoutGiven = true;
         return true;
     }},
    {"--run-timeout", nullptr, "S",
     "testhost's own limit on the whole run (default: 60 s, 30 s\n"
     "more per TestDlg call and 5 s per other step, at least 120 s;\n"
     "none with --answer manual, unless the display is one nobody\n"
     "sees, TESSAVOK_VISIBLE_DISPLAY=0 as tools/winenv.sh sets for\n"
     "Xvfb); a run that reaches it ends with the report so far and\n"
     "no verdict on the plug-in (status 6)",
     [](const std::string&, const std::string& value, ParseState& state, std::string& error) {
         if (!ParseInt(value, state.options.runTimeoutSeconds) ||
             state.options.runTimeoutSeconds < 1) {
             error = "bad --run-timeout '" + value + "': use a whole number of seconds, 1 or more";
             return false;
         }
         return true;
     }},
    {"--input-probe", nullptr, nullptr,
     "in each pause of a call while no dialog of the plug-in is open,\n"
     "act as a person: click the plug-in window, then the page beside\n"
     "it every 50 ms, and move the focus from the plug-in window to\n"
     "the page; the report gives how late the page got each click\n"
     "and how long the focus move blocked",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.inputProbe = true;
         return true;
     }},
    {"--detach-input", nullptr, nullptr,
     "out of process: the plug-in process undoes the tie of its input\n"
     "queue to the browser's (AttachThreadInput) once it has made the\n"
     "plug-in window in the page",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.detachInput = true;
         return true;
     }},
    {"--shots", nullptr, "DIR",
     "save DIR/dialog102.png and DIR/dialog103.png as each dialog is\n"
     "shown, DIR/injection.png at the injected click (a second call's\n"
     "pictures get the suffix -call2) and DIR/timeline.png, the run in\n"
     "time, at its end",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, name + " needs a folder", error)) return false;
         state.options.shotsDir = value;
         return true;
     }},
    {"--json", nullptr, "FILE",
     "also write the report as JSON",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, name + " needs a file name", error)) return false;
         state.options.jsonPath = value;
         return true;
     }},
    {"--report-from", nullptr, "FILE",
     "print the report of an earlier run from its --json report FILE,\n"
     "loading nothing (with --shots DIR, draw its DIR/timeline.png);\n"
     "exits with the status that run ended with",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, name + " needs a file name", error)) return false;
         state.options.reportFrom = value;
         return true;
     }},
    {"--bench", nullptr, nullptr,
     "run the benchmark on the plug-in instead (both process models)",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.bench = true;
         return true;
     }},
    {"--help", "-h", nullptr,
     "this text",
     [](const std::string&, const std::string&, ParseState& state, std::string&) {
         state.options.help = true;
         return true;
     }},
    {"--browser-process", nullptr, "ADDRESS",
     "the role the judge starts testhost in: the browser process, which\n"
     "runs the page and the plug-in and tells the judge of the run over\n"
     "the record pipe at ADDRESS",
     [](const std::string& name, const std::string& value, ParseState& state, std::string& error) {
         if (!NeedsText(value, name + " needs the record pipe's address", error)) return false;
         state.options.browserProcess = value;
         return true;
     }, true},
};
// clang-format on

const Option* FindOption(const std::string& name) {
    for (const Option& option : kOptionTable) {
        // Names must match in full; abbreviations are not found. shortName is tested for null
        // first, since comparing a std::string with a null pointer is undefined.
        if (name == option.name || (option.shortName && name == option.shortName)) return &option;
    }
    return nullptr;
}

// The checks that look at the whole command line once every option is in.
bool CheckTogether(const ParseState& state, std::string& error) {
    const HostOptions& options = state.options;
    if (options.help) return true;
    bool runOptions = !options.steps.empty() || options.reenter || state.answersGiven ||
                      state.processModelGiven || state.hangTimeoutGiven ||
                      options.runTimeoutSeconds != 0 || options.window.given ||
                      !options.jsonPath.empty() || options.inputProbe || options.detachInput;
    if (!options.reportFrom.empty()) {
        if (runOptions || options.bench || !options.pluginPath.empty() ||
            options.mimeType != kTessavokMimeType) {
            error = "--report-from takes only the JSON report (and --shots)";
            return false;
        }
        return true;
    }
    if (options.pluginPath.empty()) {
        error = "no plug-in DLL or folder given";
        return false;
    }
    if (options.bench && (runOptions || !options.shotsDir.empty())) {
        error = "--bench takes only the plug-in (and --type)";
        return false;
    }
    if (options.detachInput && options.processModel != ProcessModel::Out) {
        error = "--detach-input needs --process-model out";
        return false;
    }
    if (options.reenter && !HasDialogTestCall(options)) {
        error = std::string("--reenter needs --call ") + kDialogTestMethod;
        return false;
    }
    return true;
}

// The column at which --help starts each option's text.
const size_t kHelpColumn = 23;

std::string OptionLines() {
    std::string lines;
    for (const Option& option : kOptionTable) {
        if (option.internal) continue;
        std::string head = "  ";
        if (option.shortName) head += std::string(option.shortName) + ", ";
        head += option.name;
        if (option.value) head += std::string(" ") + option.value;
        head.resize(kHelpColumn > head.size() + 1 ? kHelpColumn : head.size() + 1, ' ');
        std::string indent(kHelpColumn, ' ');
        const char* pLine = option.help;
        bool first = true;
        while (true) {
            const char* pEnd = std::strchr(pLine, '\n');
            lines += (first ? head : indent) +
                     std::string(pLine, pEnd ? static_cast<size_t>(pEnd - pLine) : strlen(pLine)) +
                     "\n";
            first = false;
            if (!pEnd) break;
            pLine = pEnd + 1;
        }
    }
    return lines;
}

}  // namespace

int RunLimitSeconds(const HostOptions& options) {
    if (options.runTimeoutSeconds != 0) return options.runTimeoutSeconds;
    if (options.answers.manual && !options.displayUnseen) return 0;
    int seconds = kRunBaseSeconds;
    for (const ScriptStep& step : options.steps) {
        bool dialogTest = step.kind == StepKind::Call && step.name == kDialogTestMethod;
        seconds += dialogTest ? kDialogTestCallSeconds : kOtherStepSeconds;
    }
    if (options.reenter) seconds += kDialogTestCallSeconds;
    return seconds > kLeastRunSeconds ? seconds : kLeastRunSeconds;
}

bool ParseAnswers(const std::string& text, DialogAnswers& answers) {
    if (text == "manual") {
        // Starts from a fresh value so that the buttons of an earlier --answer do not stay behind
        // the manual flag.
        answers = DialogAnswers();
        answers.manual = true;
        return true;
    }
    size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // Filled apart from answers, so that a bad second word, as in "cancel,maybe", leaves the
    // caller's value as it was.
    DialogAnswers parsed;
    if (!ParseButton(text.substr(0, comma), parsed.first)) return false;
    // Takes all that follows the first comma, so "ok,ok,ok" leaves "ok,ok" as the second word and
    // is refused.
    if (!ParseButton(text.substr(comma + 1), parsed.second)) return false;
    answers = parsed;
    return true;
}

bool ParseWindowPlacement(const std::string& text, WindowPlacement& placement) {
    int values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find(',', start);
        // A comma must follow each of the first three numbers and must not follow the fourth.
        // "1,2,3" fails at i = 2, where no comma is found, and "1,2,3,4,5" at i = 3, where one is.
        if ((i < 3) != (end != std::string::npos)) return false;
        if (!ParseInt(
                text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                values[i])) {
            return false;
        }
        // After the fourth number end is npos and the sum wraps to 0; the loop ends then, so that
        // start is not used.
        start = end + 1;
    }
    // Only the size must be positive. "-1920,0,800,600" is accepted, as a screen to the left of
    // the main one has negative coordinates. placement is written only below this point, so a
    // refused text leaves it unchanged.
    if (values[2] <= 0 || values[3] <= 0) return false;
    placement.given = true;
    placement.x = values[0];
    placement.y = values[1];
    placement.width = values[2];
    placement.height = values[3];
    return true;
}

bool ParseOptions(int argc, char** argv, HostOptions& options, std::string& error) {
    ParseState state{options};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool valueGiven = false;
        // Only long options are split, so a plug-in path that contains '=' stays whole and "-h=1"
        // is unknown. The split is at the first '=': "--json=a=b.txt" gives the value "a=b.txt".
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg = arg.substr(0, equals);
                // Kept apart from value, which is empty for "--json=" as well: the argument after
                // that must not be taken as the file name.
                valueGiven = true;
            }
        }
        const Option* pOption = FindOption(arg);
        if (pOption) {
            if (valueGiven && !pOption->value) {
                error = "option " + arg + " takes no value";
                return false;
            }
            if (!valueGiven && pOption->value) {
                if (i + 1 >= argc) {
                    error = "option " + arg + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like, because a value may begin
                // with a dash, as in "--window -10,0,800,600". So "--json --bench" names a file
                // "--bench" and does not start the benchmark. Moving i on keeps the value from
                // being read again as an argument.
                value = argv[++i];
            }
            if (!pOption->apply(arg, value, state, error)) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here but counts as the plug-in path, and "--" does come
            // here. A path that begins with a dash needs a prefix such as ".\".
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
    return CheckTogether(state, error);
}

const char* UsageText() {
    static const std::string text =
        "usage: testhost [options] DLL-or-folder\n"
        "\n"
        "A command-line NPAPI browser stand-in. Finds the plug-in (np*.dll of this host's\n"
        "architecture whose version block registers the MIME type), loads it, opens a browser\n"
        "window with a plug-in window, runs one instance and the script steps in order, then\n"
        "destroys the instance, shuts the plug-in down and prints a report.\n"
        "\n" +
        OptionLines() +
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
        "       the plug-in), or the plug-in process\n"
        "       failed once the plug-in had run (a pipe that broke, a reply to no request);\n"
        "       out of process a plug-in that hung (or made no window for the pings) or a\n"
        "       plug-in process that ended during a call; in process a browser window that\n"
        "       did not answer for the hang timeout\n"
        "  2    bad usage; no plug-in found or loadable; no window or hooks; an output\n"
        "       (--json, --shots) that cannot be written, or was not written in full; the\n"
        "       plug-in process could not start, connect or load the plug-in, or another\n"
        "       process took its pipe\n"
        "  4    nothing wrong seen, but c:\\log.txt cannot be written, so the log was not judged\n"
        "  5    the plug-in did nothing wrong, but a script step failed as the page's script\n"
        "       would: a method or property that the plug-in's object lacks\n"
        "  6    the run reached testhost's own run limit (--run-timeout); the report so far,\n"
        "       no verdict on the plug-in\n"
        "  70   testhost itself crashed, outside any call into the plug-in\n"
        "  130  interrupted (Ctrl-C, SIGINT, the console closed); the report so far is printed\n";
    return text.c_str();
}

const char* UsageHint() {
    return "Try 'testhost --help' for the options.";
}
