// The host's command line: what each argument list parses to, and the one-line reason for
// each usage error (the host then prints the usage and exits with 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/options/Options.h"
#include "testhost/options/StepSyntax.h"

namespace {

using Args = std::vector<std::string>;

// Builds what main would receive: the program name first, then the case's arguments, then a null
// pointer. The pointers in argv lead into the strings of storage, so storage has to be complete
// before the first one is taken; a later insert could move the strings and leave argv dangling.
// Both vectors end with this call.
bool Parse(const Args& args, HostOptions& options, std::string& error) {
    std::vector<std::string> storage = {"testhost.exe"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // An empty argument, such as the value in {"--get", "", "p"}, is fine here: element 0 of an
    // empty string is its terminating null, so the parser sees an empty C string.
    for (std::string& arg : storage) argv.push_back(&arg[0]);
    // The closing null is not part of the count, which is why the call passes the size of storage
    // and not that of argv. For {"p"} the count is 2 and argv has 3 entries.
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(storage.size()), argv.data(), options, error);
}

// A number other than 1 or 2 is printed as it is, so an unexpected answer shows up in the failed
// comparison instead of passing for one of the two buttons.
std::string ButtonName(int button) {
    return button == 1 ? "ok" : button == 2 ? "cancel" : std::to_string(button);
}

// Every parsed field in one line, so a case states all it expects.
std::string Describe(const HostOptions& options) {
    // Steps are joined by commas in the order they were parsed, so a change of order fails the
    // comparison. Arguments inside a step have commas of their own, followed by a space, as in
    // "call F(-1, 2500.0, ...)".
    std::string steps;
    for (const ScriptStep& step : options.steps) {
        if (!steps.empty()) steps += ",";
        switch (step.kind) {
        // These three share StepName, whose text already holds the leading word and any value,
        // such as "call TestDlg", "get x" or "set y=\"\"". The remaining kinds get their words
        // here.
        case StepKind::Call:
        case StepKind::Get:
        case StepKind::Set:
            steps += StepName(step);
            break;
        case StepKind::CallDefault:
            steps += "default";
            break;
        case StepKind::HasMethod:
            steps += "has " + step.name;
            break;
        case StepKind::New:
            steps += "new";
            break;
        }
    }
    // With manual answers the two buttons are left out, so a case cannot depend on what they hold
    // then.
    std::string answers = options.answers.manual ? "manual"
                                                 : ButtonName(options.answers.first) + "," +
                                                       ButtonName(options.answers.second);
    // The numbers count only when a placement was given; otherwise a dash stands for it, so that
    // no coordinates can be mistaken for a missing option.
    const WindowPlacement& window = options.window;
    std::string place = window.given
                            ? std::to_string(window.x) + "," + std::to_string(window.y) + "," +
                                  std::to_string(window.width) + "," + std::to_string(window.height)
                            : "-";
    // The first five fields are printed for every case, the rest only when they differ from their
    // default, so a new option with a silent default leaves the existing expectations alone. The
    // order is fixed here and not by the arguments: "--report-from=r.json --shots d" still gives
    // "shots=d report-from=r.json". A hang timeout equal to the default prints nothing, so a case
    // that is to show one must use another number.
    return "plugin=" + options.pluginPath + " type=" + options.mimeType + " steps=[" + steps +
           "] answer=" + answers + " window=" + place + (options.reenter ? " reenter" : "") +
           (options.processModel == ProcessModel::Out ? " out-of-process" : "") +
           (options.hangTimeoutSeconds != kDefaultHangTimeoutSeconds
                ? " hang-timeout=" + std::to_string(options.hangTimeoutSeconds)
                : "") +
           (options.runTimeoutSeconds != 0
                ? " run-timeout=" + std::to_string(options.runTimeoutSeconds)
                : "") +
           (options.shotsDir.empty() ? "" : " shots=" + options.shotsDir) +
           (options.jsonPath.empty() ? "" : " json=" + options.jsonPath) +
           (options.reportFrom.empty() ? "" : " report-from=" + options.reportFrom) +
           (options.inputProbe ? " input-probe" : "") +
           (options.detachInput ? " detach-input" : "") + (options.bench ? " bench" : "") +
           (options.help ? " help" : "");
}

// Starts with a space because it is appended straight after the plug-in path. With no path at all,
// as for help or a reprinted report, the line begins "plugin= type=".
const char kDefaults[] = " type=application/duvodad-tessavok steps=[] answer=ok,ok window=-";

// The expected text is the parsed form and not an echo of the input: blanks around arguments go,
// 2.5e3 becomes 2500.0, and "F()" stays distinct from a bare "F". In "--set=y = \"\"" the first
// '=' ends the option's name and the second belongs to the step. Where an option that holds one
// value is repeated, as with --answer and --process-model, the later one replaces the earlier,
// while steps add up.
TEST(OptionsTest, ParsesArgumentLists) {
    struct {
        Args args;
        std::string parsed;
    } const cases[] = {
        {{"np.dll"}, std::string("plugin=np.dll") + kDefaults},
        {{"C:\\plugins"}, std::string("plugin=C:\\plugins") + kDefaults},
        // The steps keep their order; a value comes as the next argument or after '='.
        {{"--call", "TestDlg", "--call-default", "--has-method=Foo", "--new", "--call=Other", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[call TestDlg,default,has Foo,new,call "
         "Other] "
         "answer=ok,ok window=-"},
        // Steps with values, written as page script writes them.
        {{"--call", "F( -1 , 2.5e3,\"a\\\"b\", true,false, null , undefined)", "--get", "x",
          "--set=y = \"\"", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[call F(-1, 2500.0, \"a\\\"b\", "
         "true, false, null, undefined),get x,set y=\"\"] answer=ok,ok window=-"},
        {{"--call", "F()", "--call", "F", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[call F(),call F] answer=ok,ok "
         "window=-"},
        {{"--type", "application/x-a", "p"},
         "plugin=p type=application/x-a steps=[] answer=ok,ok window=-"},
        {{"--type=text/x-b", "p"}, "plugin=p type=text/x-b steps=[] answer=ok,ok window=-"},
        {{"--answer", "cancel,ok", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=cancel,ok window=-"},
        {{"--answer=ok,cancel", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,cancel window=-"},
        {{"--answer", "cancel,cancel", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=cancel,cancel window=-"},
        {{"--answer", "manual", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=manual window=-"},
        // The last --answer counts.
        {{"--answer", "manual", "--answer", "ok,cancel", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,cancel window=-"},
        {{"--window", "-6,-6,1292,1036", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=-6,-6,1292,1036"},
        {{"--window=100000,-100000,1,1", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok "
         "window=100000,-100000,1,1"},
        {{"p", "--call", "TestDlg", "--reenter"},
         "plugin=p type=application/duvodad-tessavok steps=[call TestDlg] answer=ok,ok window=- "
         "reenter"},
        {{"--shots", "C:\\shots", "--json=r.json", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "shots=C:\\shots json=r.json"},
        {{"--hang-timeout", "3", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "hang-timeout=3"},
        {{"--hang-timeout=600", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "hang-timeout=600"},
        {{"--run-timeout", "4", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "run-timeout=4"},
        {{"--run-timeout=3600", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "run-timeout=3600"},
        {{"--bench", "--type", "application/x-a", "p"},
         "plugin=p type=application/x-a steps=[] answer=ok,ok window=- bench"},
        // The last --process-model counts; in is the default.
        {{"--process-model", "out", "p"},
         "plugin=p type=application/duvodad-tessavok steps=[] answer=ok,ok window=- "
         "out-of-process"},
        {{"--process-model=out", "--process-model", "in", "p"},
         std::string("plugin=p") + kDefaults},
        {{"--input-probe", "p"}, std::string("plugin=p") + kDefaults + " input-probe"},
        // --detach-input may come before the process model it needs.
        {{"--detach-input", "--input-probe", "--process-model", "out", "p"},
         std::string("plugin=p") + kDefaults + " out-of-process input-probe detach-input"},
        // A report printed again needs no plug-in; its timeline may be drawn again.
        {{"--report-from", "r.json"}, "plugin=" + std::string(kDefaults) + " report-from=r.json"},
        {{"--report-from=r.json", "--shots", "d"},
         "plugin=" + std::string(kDefaults) + " shots=d report-from=r.json"},
        // Help needs no plug-in, and the usual checks do not apply to it.
        {{"-h"}, "plugin=" + std::string(kDefaults) + " help"},
        {{"--help", "--reenter"}, "plugin=" + std::string(kDefaults) + " reenter help"},
    };
    for (const auto& c : cases) {
        // The trace carries the argument list, so a failure in this loop tells which case it came
        // from.
        std::string joined;
        for (const std::string& arg : c.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        // Made anew for each case, so nothing parsed earlier can carry over into the next
        // description.
        HostOptions options;
        std::string error;
        // A refusal does not end the test: its reason is printed, the description is still
        // compared and the remaining cases run.
        EXPECT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(c.parsed, Describe(options));
    }
}

// Messages are compared whole, so any change of wording has to be made here too. A missing value
// and an empty one are told apart: "--call" at the end "needs a value", while "--call=" "needs a
// method name". An option that takes a value takes the next argument whatever it is, so in
// {"--process-model", "p"} the plug-in's path is read as the model.
TEST(OptionsTest, RefusesBadUsageWithItsReason) {
    // This ending and the ones after it begin with the closing quote, because each is appended to
    // a message that stops right after the refused value: "bad --answer 'ok" plus this.
    const std::string kBadAnswer = "': use ok,ok, ok,cancel, cancel,ok, cancel,cancel or manual";
    // The limits are inclusive: the parsing test accepts 100000,-100000,1,1, while a case below
    // refuses 100001 as X and another refuses 0 as W.
    const std::string kBadWindow =
        "': use X,Y,W,H with X and Y from -100000 to 100000 and W and H from 1 to 100000";
    const std::string kBadHangTimeout = "': use a whole number of seconds, 1 or more";
    const std::string kBadRunTimeout = kBadHangTimeout;
    // Syntax errors in a step count characters from 1 and put a caret under that character on a
    // third line, after an indent of two. In "TestDlg(1 2)" the 2 is character 11, so twelve
    // spaces come before the caret. For "x" the fault is the missing '=', so it points to
    // character 2, one past the end. Under --bench and --report-from it is giving an option that
    // is refused, not its value: "--answer ok,ok" is the default answer and fails all the same.
    // --reenter wants a call step with the exact name, so neither "testdlg" nor a --has-method
    // step will do.
    struct {
        Args args;
        std::string error;
    } const cases[] = {
        {{}, "no plug-in DLL or folder given"},
        {{"--call", "TestDlg"}, "no plug-in DLL or folder given"},
        {{"a.dll", "b.dll"}, "only one plug-in DLL or folder, got 'a.dll' and 'b.dll'"},
        {{"--bogus", "p"}, "unknown option --bogus"},
        {{"-x", "p"}, "unknown option -x"},
        // An option that does not exist is unknown, with or without a value.
        {{"--bogus=1", "p"}, "unknown option --bogus"},
        {{"--call"}, "option --call needs a value"},
        {{"p", "--json"}, "option --json needs a value"},
        {{"--new=1", "p"}, "option --new takes no value"},
        {{"--bench=yes", "p"}, "option --bench takes no value"},
        {{"--call=", "p"}, "--call needs a method name"},
        {{"--has-method", "", "p"}, "--has-method needs a method name"},
        {{"--type=", "p"}, "--type needs a MIME type"},
        {{"--get", "", "p"}, "--get needs a property name"},
        {{"--set=", "p"}, "--set needs a property name and value"},
        // A malformed step points at the character where it went wrong.
        {{"--call", "TestDlg(1 2)", "p"},
         "bad --call 'TestDlg(1 2)': a ',' or ')' was expected after an argument (character "
         "11)\n  TestDlg(1 2)\n            ^"},
        {{"--set", "x", "p"},
         "bad --set 'x': a '=' and the value were expected: NAME=VALUE (character 2)\n  x\n   ^"},
        {{"--get", "a.b", "p"},
         "bad --get 'a.b': nothing may follow the property name (character 2)\n  a.b\n   ^"},
        {{"--answer", "ok", "p"}, "bad --answer 'ok" + kBadAnswer},
        {{"--answer", "ok,maybe", "p"}, "bad --answer 'ok,maybe" + kBadAnswer},
        {{"--answer", "ok,ok,ok", "p"}, "bad --answer 'ok,ok,ok" + kBadAnswer},
        {{"--answer", "OK,OK", "p"}, "bad --answer 'OK,OK" + kBadAnswer},
        {{"--answer=", "p"}, "bad --answer '" + kBadAnswer},
        {{"--window", "1,2,3", "p"}, "bad --window '1,2,3" + kBadWindow},
        {{"--window", "1,2,3,4,5", "p"}, "bad --window '1,2,3,4,5" + kBadWindow},
        {{"--window", "1,2,0,4", "p"}, "bad --window '1,2,0,4" + kBadWindow},
        {{"--window", "1,2,3,-4", "p"}, "bad --window '1,2,3,-4" + kBadWindow},
        {{"--window", "1,,3,4", "p"}, "bad --window '1,,3,4" + kBadWindow},
        {{"--window", "a,2,3,4", "p"}, "bad --window 'a,2,3,4" + kBadWindow},
        {{"--window", "1,2,3,4x", "p"}, "bad --window '1,2,3,4x" + kBadWindow},
        {{"--window", "100001,0,10,10", "p"}, "bad --window '100001,0,10,10" + kBadWindow},
        {{"--window", "0,0,999999,999999", "p"}, "bad --window '0,0,999999,999999" + kBadWindow},
        {{"--shots=", "p"}, "--shots needs a folder"},
        {{"--shots", "", "p"}, "--shots needs a folder"},
        {{"--json=", "p"}, "--json needs a file name"},
        {{"--report-from="}, "--report-from needs a file name"},
        {{"--report-from", "r.json", "p"},
         "--report-from takes only the JSON report (and --shots)"},
        {{"--report-from", "r.json", "--call", "TestDlg"},
         "--report-from takes only the JSON report (and --shots)"},
        {{"--report-from", "r.json", "--json", "s.json"},
         "--report-from takes only the JSON report (and --shots)"},
        {{"--report-from", "r.json", "--type", "application/x-a"},
         "--report-from takes only the JSON report (and --shots)"},
        {{"--bench", "--call", "TestDlg", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--answer", "ok,ok", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--window", "0,0,10,10", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--json", "r.json", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--shots", "d", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--hang-timeout", "3", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--hang-timeout", "0", "p"}, "bad --hang-timeout '0" + kBadHangTimeout},
        {{"--hang-timeout", "-3", "p"}, "bad --hang-timeout '-3" + kBadHangTimeout},
        {{"--hang-timeout", "2.5", "p"}, "bad --hang-timeout '2.5" + kBadHangTimeout},
        {{"--hang-timeout=", "p"}, "bad --hang-timeout '" + kBadHangTimeout},
        {{"p", "--hang-timeout"}, "option --hang-timeout needs a value"},
        {{"--run-timeout", "0", "p"}, "bad --run-timeout '0" + kBadRunTimeout},
        {{"--run-timeout", "1.5", "p"}, "bad --run-timeout '1.5" + kBadRunTimeout},
        {{"p", "--run-timeout"}, "option --run-timeout needs a value"},
        {{"--bench", "--run-timeout", "9", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--process-model", "out", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--input-probe", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--bench", "--detach-input", "p"}, "--bench takes only the plug-in (and --type)"},
        {{"--report-from", "r.json", "--detach-input"},
         "--report-from takes only the JSON report (and --shots)"},
        {{"--detach-input", "p"}, "--detach-input needs --process-model out"},
        {{"--detach-input", "--process-model", "in", "p"},
         "--detach-input needs --process-model out"},
        {{"--input-probe=yes", "p"}, "option --input-probe takes no value"},
        {{"--process-model", "p"}, "bad --process-model 'p': use in or out"},
        {{"--process-model=", "p"}, "bad --process-model '': use in or out"},
        {{"--process-model", "OUT", "p"}, "bad --process-model 'OUT': use in or out"},
        {{"--reenter", "p"}, "--reenter needs --call TestDlg"},
        {{"--reenter", "--call", "testdlg", "--has-method", "TestDlg", "p"},
         "--reenter needs --call TestDlg"},
    };
    for (const auto& c : cases) {
        std::string joined;
        // Each argument is quoted so that an empty one can be seen in the trace, as in '--get' ''
        // 'p'.
        for (const std::string& arg : c.args) joined += "'" + arg + "' ";
        SCOPED_TRACE(joined);
        HostOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error));
        // Checked even if the arguments were wrongly accepted, so the trace then shows both
        // failures of that case.
        EXPECT_EQ(c.error, error);
    }
}

}  // namespace

namespace {

// testhost's own limit follows the run's steps, so that a long run of dialog tests is not
// ended by it; --run-timeout sets it outright.
TEST(OptionsTest, TheRunLimitFollowsTheSteps) {
    // A hundred arguments for fifty steps. At 60 s and 30 s a call they come to 60 + 50 * 30 =
    // 1560 s, far above the least limit of 120 s, so the sum itself is tested.
    std::vector<std::string> fiftyCalls;
    for (int i = 0; i < 50; ++i) {
        fiftyCalls.push_back("--call");
        fiftyCalls.push_back("TestDlg");
    }
    Args fifty = fiftyCalls;
    fifty.push_back("p");
    // The same fifty steps with the option put in front. The expected 7 s shows that a limit given
    // outright replaces the sum of 1560 s and is not raised to the least limit either.
    Args fiftyWithLimit = fifty;
    fiftyWithLimit.insert(fiftyWithLimit.begin(), {"--run-timeout", "7"});
    // The expected seconds follow from 60 s, plus 30 s for each TestDlg call and 5 s for each
    // other step, and never less than 120 s unless --run-timeout is given. One call makes 90 and
    // is raised to 120; four other steps make 80 and are raised too. Three calls make 150, and
    // --reenter adds another 30 to give 180.
    struct {
        const char* name;
        Args args;
        // 0 stands for no limit at all, which is what manual answers give unless --run-timeout
        // sets one or nobody can see the display.
        int seconds;
        bool displayUnseen;
    } const cases[] = {
        {"no steps: the least limit", {"p"}, 120, false},
        {"one dialog test call", {"--call", "TestDlg", "p"}, 120, false},
        {"fifty dialog test calls: 60 s and 30 s each", fifty, 1560, false},
        {"other steps take 5 s each",
         {"--call-default", "--has-method", "x", "--new", "--call", "Other", "p"},
         120,
         false},
        {"a reentered call counts as one more",
         {"--call", "TestDlg", "--call", "TestDlg", "--call", "TestDlg", "--reenter", "p"},
         180,
         false},
        {"dialogs answered by hand: no limit",
         {"--answer", "manual", "--call", "TestDlg", "p"},
         0,
         false},
        // Nobody can answer them on a display nobody sees.
        {"answered by hand on a display nobody sees: the steps' limit",
         {"--answer", "manual", "--call", "TestDlg", "p"},
         120,
         true},
        {"on a display nobody sees, the steps' limit follows them",
         {"--answer", "manual", "--call", "TestDlg", "--call", "TestDlg", "--call", "TestDlg", "p"},
         150,
         true},
        {"--run-timeout outright", fiftyWithLimit, 7, false},
        {"--run-timeout with manual answers",
         {"--answer", "manual", "--run-timeout", "30", "p"},
         30,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        std::string error;
        // A refused case ends the whole test here, since a limit worked out from options that did
        // not parse would say nothing.
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        // Set by hand after parsing, as none of the argument lists expresses it, and before the
        // limit is asked for. With manual answers it decides between no limit and the steps' own:
        // the same single call gives 0 when false and 120 when true.
        options.displayUnseen = c.displayUnseen;
        EXPECT_EQ(c.seconds, RunLimitSeconds(options));
    }
}

}  // namespace
