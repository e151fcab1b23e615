#include "testhost/app/JudgeRun.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <utility>

#include "testhost/app/BrowserProcess.h"
#include "testhost/app/EarlyEnd.h"
#include "testhost/app/ReportWatch.h"
#include "testhost/app/RunOutputs.h"
#include "testhost/base/StoppableThread.h"
#include "testhost/base/WidePath.h"
#include "testhost/check/BrowserProcessEnd.h"
#include "testhost/check/Judge.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "testhost/report/ReportReader.h"
#include "testhost/stream/OutputPipe.h"
#include "testhost/stream/RecordPipe.h"

namespace {

// How long the browser process may take to start and open the record pipe (a Wine process
// start on a loaded machine takes seconds).
const DWORD kConnectMs = 60 * 1000;
// Beyond --hang-timeout, the time the browser process has to judge a hang of its own and
// send its record, before its silence is taken for one it cannot end.
const int kSilenceGraceSeconds = 5;
// Beyond the run limit, the time the browser process has to end its run at the limit and send
// its record.
const int kLimitGraceSeconds = 10;
// How long, after Ctrl-C, the browser process has to send its record of the run so far.
const DWORD kInterruptWaitMs = 800;
// How long the browser process may take to end once it has sent its last word, and the
// record pipe to give up its last bytes once the process has ended.
const DWORD kEndWaitMs = 3000;
const DWORD kTurnMs = 50;
// How long the judge may take to write its outputs past the run limit, or past the record's
// coming when that came later (the browser process's grace at the limit).
const DWORD kReportGraceMs = 2000;

HANDLE gInterrupted = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    SetEvent(gInterrupted);
    return TRUE;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::wstring wide = Widen(path);
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    full.resize(length);
    return Narrow(full);
}

// What the stream has told so far, kept by the reader thread.
struct Heard {
    DWORD startTick = 0;
    std::string during;
    std::string snapshot;
    bool ended = false;
    std::string record;  // Ended's
    bool notRun = false;
    std::string notRunBody;
    bool faultSeen = false;
    DWORD faultCode = 0;
    std::string faultWhere;
    std::string broken;
    DWORD lastTick = 0;  // the judge's tick when bytes last came
    bool closed = false;
    bool traceGiven = false;
    std::string trace;  // as given to the browser process at the run's end
};

class StreamWatch {
public:
    StreamWatch(stream::RecordPipeServer& pipe, stream::OutputPipe& output)
        : pipe(pipe), output(output) {
        heard.lastTick = GetTickCount();
    }
    ~StreamWatch() { Stop(); }

    bool Start() {
        return thread.Start([this](HANDLE) { ReadAll(); });
    }
    void Stop() {
        pipe.Cancel();
        thread.Stop();
    }
    Heard Now() {
        std::lock_guard<std::mutex> guard(lock);
        return heard;
    }
    // What was heard, taken once the watch has stopped: a record at its bounds is not copied.
    Heard Take() {
        std::lock_guard<std::mutex> guard(lock);
        return std::move(heard);
    }

private:
    void ReadAll() {
        std::string bytes;
        for (;;) {
            bytes.clear();
            bool more = pipe.Read(bytes);
            std::lock_guard<std::mutex> guard(lock);
            heard.lastTick = GetTickCount();
            if (!more) {
                heard.closed = true;
                return;
            }
            reader.Feed(bytes.data(), bytes.size());
            if (!TakeEvents()) return;
        }
    }

    // False once the stream broke or ended: what follows is not read.
    bool TakeEvents() {
        stream::Event event;
        std::string why;
        for (;;) {
            stream::StreamReader::Take take = reader.Next(event, why);
            if (take == stream::StreamReader::Take::None) return true;
            if (take == stream::StreamReader::Take::Broken) {
                heard.broken = why;
                return false;
            }
            uint32_t tick = 0;
            std::string text;
            switch (event.kind) {
            case stream::EventKind::Begin:
                heard.startTick = static_cast<DWORD>(std::stoul(event.body));
                break;
            case stream::EventKind::Progress:
                stream::SplitStamp(event.body, tick, text);
                heard.during = text;
                // A fault before this call or stage was handled, or the process would not
                // have come this far.
                heard.faultSeen = false;
                break;
            case stream::EventKind::Snapshot:
                heard.snapshot.swap(event.body);
                break;
            case stream::EventKind::Ended:
                heard.ended = true;
                heard.record.swap(event.body);
                return false;
            case stream::EventKind::NotRun:
                heard.notRun = true;
                heard.notRunBody.swap(event.body);
                return false;
            case stream::EventKind::Beat:
                break;
            case stream::EventKind::Fault:
                stream::SplitStamp(event.body, tick, text);
                heard.faultSeen = true;
                heard.faultCode = tick;
                heard.faultWhere = text;
                break;
            case stream::EventKind::TraceLine:
            case stream::EventKind::TraceWanted:
                break;
            }
            if (stream::AwaitsAnswer(event.kind) && !AnswerEvent(event)) return false;
        }
    }

    // The plug-in's output written before the event goes before what the event places.
    bool AnswerEvent(const stream::Event& event) {
        if (event.kind == stream::EventKind::TraceLine) {
            output.Drain(event.body);
        } else {
            output.Drain();
        }
        std::string answer;
        if (event.kind == stream::EventKind::TraceWanted) {
            heard.traceGiven = true;
            heard.trace = output.Text();
            answer = heard.trace;
        }
        // An answer that cannot go is a browser process gone.
        if (pipe.Answer(stream::EncodeAnswer(answer))) return true;
        heard.closed = true;
        return false;
    }

    stream::RecordPipeServer& pipe;
    stream::OutputPipe& output;
    stream::StreamReader reader;
    std::mutex lock;
    Heard heard;
    StoppableThread thread;
};

enum class Cut { None, Ended, Silent, Limit, Interrupted, Broken };

// The browser process's own "STATUS\nREASON\n" and what the plug-in printed.
// What the plug-in printed is the judge's own reading of it.
int ReportNotRun(const HostOptions& options, const std::string& body, const std::string& trace) {
    size_t line = body.find('\n');
    size_t reasonEnd = body.find('\n', line + 1);
    int status = std::stoi(body.substr(0, line));
    if (status != kExitNotRun && status != kExitMisbehaved) status = kExitNotRun;
    return NotRun(options, body.substr(line + 1, reasonEnd - line - 1), true, status, trace);
}

// The report of a run the judge cut short, or that ended unannounced: the last snapshot,
// with what ended it.
int ReportCutShort(const HostOptions& options, const Heard& heard, const std::string& trace,
                   Cut cut, DWORD exitCode, DWORD cutTick, ReportProgress& progress) {
    RunRecord run;
    JsonValue report;
    std::string error;
    if (heard.snapshot.empty() && cut == Cut::Interrupted) {
        SayInterrupted();
        return kExitInterrupted;
    }
    if (heard.snapshot.empty() || !ParseJson(heard.snapshot, report, error) ||
        !RecordFromJson(report, run, error)) {
        return NotRun(options, "the browser process ended before it told of its run (exit code " +
                                   std::to_string(exitCode) + ")");
    }
    run.trace = trace;
    DWORD tick = heard.startTick != 0 ? 1 + (cutTick - heard.startTick) : 0;
    if (cut == Cut::Interrupted) {
        run.interrupted = true;
    } else if (cut == Cut::Limit) {
        run.runLimitCause = RunLimitCause(options, heard.during);
    } else {
        BrowserProcessEnd end;
        end.during = heard.during;
        end.exitCode = exitCode;
        end.tick = tick;
        end.silentSeconds = options.hangTimeoutSeconds + kSilenceGraceSeconds;
        end.streamFault = heard.broken;
        if (cut == Cut::Silent) {
            end.kind = BrowserProcessEnd::Kind::Silent;
        } else if (cut == Cut::Broken) {
            end.kind = BrowserProcessEnd::Kind::StreamBroken;
        } else if (heard.faultSeen && exitCode != 0) {
            end.kind = BrowserProcessEnd::Kind::Crashed;
            end.fault = FaultName(heard.faultCode) + " at " + heard.faultWhere;
        } else if (exitCode >= 0xC0000000) {
            end.kind = BrowserProcessEnd::Kind::Crashed;
            end.fault = FaultName(exitCode);
        }
        run.judged.problems.insert(run.judged.problems.begin(), BrowserProcessEndProblem(end));
    }
    JudgeVerdictAgain(run);
    int status = ReportRun(options, ReportJson(run), nullptr, &progress);
    if (cut == Cut::Interrupted) SayInterrupted();
    return status;
}

// The browser process's command line: the record pipe's address, the user's options, and
// every output resolved from this working directory, whatever the plug-in does to the
// browser process's (the later option wins): the judge writes its own outputs from here.
std::vector<std::string> BrowserArgs(const HostOptions& options,
                                     const std::vector<std::string>& args,
                                     const std::string& address) {
    std::vector<std::string> browserArgs = {"--browser-process", address};
    browserArgs.insert(browserArgs.end(), args.begin(), args.end());
    if (!options.jsonPath.empty())
        browserArgs.insert(browserArgs.end(), {"--json", AbsolutePath(options.jsonPath)});
    if (!options.shotsDir.empty())
        browserArgs.insert(browserArgs.end(), {"--shots", AbsolutePath(options.shotsDir)});
    return browserArgs;
}

// How the run came to its end, and when.
struct RunEnd {
    Cut cut = Cut::None;  // None: the browser process ended unannounced
    DWORD tick = 0;
};

// Watches the stream, the browser process and Ctrl-C until the run ended, was cut short, or
// the browser process ended without telling of its end.
RunEnd AwaitRunEnd(const HostOptions& options, StreamWatch& watch, const BrowserProcess& browser,
                   stream::RecordPipeServer& pipe, HANDLE interrupted) {
    DWORD start = GetTickCount();
    DWORD silenceMs = static_cast<DWORD>(options.hangTimeoutSeconds + kSilenceGraceSeconds) * 1000;
    int limitSeconds = RunLimitSeconds(options);
    DWORD limitMs = static_cast<DWORD>(limitSeconds + kLimitGraceSeconds) * 1000;
    DWORD interruptTick = 0;
    bool interruptSeen = false;
    Cut cut = Cut::None;
    bool processEnded = false;
    DWORD processEndTick = 0;
    while (cut == Cut::None) {
        Heard heard = watch.Now();
        DWORD now = GetTickCount();
        if (heard.ended || heard.notRun) {
            cut = Cut::Ended;
        } else if (!heard.broken.empty()) {
            cut = Cut::Broken;
        } else if (processEnded && (heard.closed || now - processEndTick >= kEndWaitMs)) {
            break;
        } else if (interruptSeen && now - interruptTick >= kInterruptWaitMs) {
            cut = Cut::Interrupted;
        } else if (!processEnded && now - heard.lastTick >= silenceMs) {
            cut = Cut::Silent;
        } else if (!processEnded && limitSeconds != 0 && now - start >= limitMs) {
            cut = Cut::Limit;
        } else {
            HANDLE waits[2] = {browser.Handle(), interrupted};
            DWORD count = processEnded ? 1 : 2;
            DWORD waited =
                WaitForMultipleObjects(count, processEnded ? waits + 1 : waits, FALSE, kTurnMs);
            if (!processEnded && waited == WAIT_OBJECT_0) {
                processEnded = true;
                processEndTick = GetTickCount();
            } else if (waited == WAIT_OBJECT_0 + (processEnded ? 0 : 1)) {
                ResetEvent(interrupted);
                if (!interruptSeen) interruptTick = GetTickCount();
                interruptSeen = true;
                // Ctrl-C at a terminal reached the browser process too; a signal to the judge
                // alone did not.
                pipe.Interrupt();
            }
        }
    }
    // A browser process that ended by itself after Ctrl-C ended for it.
    if (cut == Cut::None && interruptSeen) cut = Cut::Interrupted;
    return {cut, processEnded ? processEndTick : GetTickCount()};
}

// A line on standard error that does not wait for the C runtime's lock of it, which the
// writing cut short may hold.
void SayBeneathTheRuntime(const std::string& text) {
    std::string line = "testhost: " + text + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

// The outputs written under the run limit: past the deadline the judge ends with the verdict
// it has read (none when it has not read the record yet), says that the report was cut, and
// leaves no older JSON report standing for this run.
int WriteOutputsWatched(const HostOptions& options, DWORD startTick,
                        std::function<int(ReportProgress&)> write) {
    int limitSeconds = RunLimitSeconds(options);
    if (limitSeconds == 0) {
        ReportProgress unwatched;
        return write(unwatched);
    }
    DWORD limitTick = startTick + static_cast<DWORD>(limitSeconds) * 1000;
    DWORD now = GetTickCount();
    DWORD from = static_cast<LONG>(limitTick - now) > 0 ? limitTick : now;
    ReportWatch watch(std::move(write));
    ReportWatch::Outcome outcome = watch.Await(from + kReportGraceMs, kExitRunLimit);
    if (!outcome.cut) return outcome.status;
    if (!options.jsonPath.empty() && !watch.Progress().jsonBegun)
        DeleteFileW(Widen(options.jsonPath).c_str());
    bool verdictRead = watch.Progress().verdict >= 0;
    SayBeneathTheRuntime("the report was cut at " + RunLimitCause(options, "") +
                         ": what was not written by then is missing" +
                         (verdictRead ? "; the status is the verdict's"
                                      : ", and the record was not read: no verdict"));
    // The writing may hold the C runtime's locks: the process ends without the runtime's end.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(outcome.status));
    return outcome.status;
}

}  // namespace

int RunJudge(const HostOptions& options, const std::vector<std::string>& args) {
    DWORD startTick = GetTickCount();
    std::string unwritable = WhyOutputsCannotBeWritten(options);
    if (!unwritable.empty()) return NotRun(options, unwritable);

    OwnedHandle interrupted(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    gInterrupted = interrupted.Get();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

    stream::RecordPipeServer pipe;
    std::string error;
    if (!pipe.Create(error)) return NotRun(options, error);
    // The plug-in's standard output is a pipe that the judge reads.
    stream::OutputPipe output;
    if (!output.Create(error)) return NotRun(options, error);
    BrowserProcess browser;
    if (!browser.Start(BrowserArgs(options, args, pipe.Address()), output.WriteEnd(), error))
        return NotRun(options, error);
    output.CloseWriteEnd();
    if (!output.Start()) {
        browser.EndAll();
        return NotRun(options, "cannot start the thread that reads the standard output pipe");
    }
    if (!pipe.AwaitClient(browser.Handle(), browser.Id(), kConnectMs, error)) {
        browser.EndAll();
        return NotRun(options, error);
    }
    StreamWatch watch(pipe, output);
    if (!watch.Start()) {
        browser.EndAll();
        return NotRun(options, "cannot start the thread that reads the record stream");
    }

    RunEnd end = AwaitRunEnd(options, watch, browser, pipe, interrupted.Get());
    if (end.cut == Cut::Ended) browser.AwaitEnd(kEndWaitMs);
    browser.EndAll();
    watch.Stop();
    output.Stop();
    Heard heard = watch.Take();
    // A run that ended by itself has the trace as given at its end; one cut short, all read.
    std::string trace = heard.traceGiven ? std::move(heard.trace) : output.Text();
    DWORD exitCode = browser.ExitCode();
    return WriteOutputsWatched(options, startTick, [&](ReportProgress& progress) {
        if (heard.ended) return ReportRun(options, heard.record, &trace, &progress);
        if (heard.notRun) return ReportNotRun(options, heard.notRunBody, trace);
        return ReportCutShort(options, heard, trace, end.cut, exitCode, end.tick, progress);
    });
}
