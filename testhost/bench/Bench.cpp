#include "testhost/bench/Bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "testhost/base/FileText.h"
#include "testhost/base/DiscardPipe.h"
#include "testhost/base/StdoutRedirect.h"
#include "testhost/bench/BenchDialogTest.h"
#include "testhost/bench/PrivateBytes.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/PluginFinder.h"
#include "testhost/load/PluginModule.h"
#include "testhost/plugin/PluginUnderTest.h"
#include "testhost/page/BrowserWindow.h"
#include "testhost/page/EmbeddedPage.h"
#include "testhost/pluginprocess/PluginProcess.h"
#include "testhost/seam/RawRoundTrip.h"
#include "testhost/seam/Spin.h"

// The benchmark measures the plug-in against yardsticks taken in the same process and the
// same run, so the ratios say something on any machine: the cheap calls against an empty
// indirect call, the dialog test against the two seconds its pause and timer take by design.
// Memory is the exception: its growth must be zero, whatever the machine.

namespace {

struct BenchCounts {
    int scriptCalls;     // HasMethod and the empty call, each
    int instanceCycles;  // NPP_New + NPP_Destroy
    int traceLines;      // printf of one trace line
    int defaultCalls;    // InvokeDefault + release
    int memoryCycles;    // whole instance lives, for the memory growth
    int warmupCycles;    // before the memory baseline is taken
    DWORD crossBatchMs;  // each batch of each figure out of process
};

const BenchCounts kFullCounts = {10000000, 100000, 100000, 200000, 100000, 2000, 400};
// TESSAVOK_BENCH_QUICK=1: a smoke run, still enough cycles for a leak to show.
const BenchCounts kQuickCounts = {200000, 2000, 2000, 5000, 10000, 500, 40};

// The calls across and the raw round trips, taking turns in this many batches, each made of
// chunks of calls until it lasted crossBatchMs: long enough for the process times, which
// Wine counts in steps of 10 ms, to say something.
const int kCrossBatches = 5;
const int kChunkCalls = 256;

const size_t kAllowedGrowth = 1024 * 1024;
// The call record of the browser grows with every call the plug-in makes; it is emptied
// this often, so that the browser's own bookkeeping does not pass for the plug-in's memory.
const int kClearCallsEvery = 1024;

bool EmptyHasMethod(NPObject*, NPIdentifier) {
    return false;
}
// Read anew for every call, so the compiler can neither inline the call nor drop it.
bool (*volatile gEmptyCall)(NPObject*, NPIdentifier) = EmptyHasMethod;

class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    double ElapsedNs() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return double(now.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart);
    }

private:
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
};

// InvokeDefault through the class record, and the result given back as a browser does.
bool CallDefaultMethod(RecordingBrowser& browser, NPObject* pScriptable) {
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    bool called = pScriptable->_class->invokeDefault(pScriptable, nullptr, 0, &result);
    browser.ReleaseVariantValue(&result);
    return called;
}

// The time per call of HasMethod (TestDlg) and of InvokeDefault on one object, the two calls
// measured in both process models; answered counts the calls that said yes.
double TimeHasMethod(NPObject* pScriptable, NPIdentifier name, int count, int& answered) {
    Stopwatch watch;
    for (int i = 0; i < count; ++i) answered += pScriptable->_class->hasMethod(pScriptable, name);
    return watch.ElapsedNs() / count;
}

double TimeDefaultCalls(RecordingBrowser& browser, NPObject* pScriptable, int count,
                        int& answered) {
    Stopwatch watch;
    for (int i = 0; i < count; ++i) {
        answered += CallDefaultMethod(browser, pScriptable);
        if (i % kClearCallsEvery == 0) browser.ClearCalls();
    }
    return watch.ElapsedNs() / count;
}

struct ScriptFigures {
    double emptyCallNs = 0;
    double traceLineNs = 0;
    double hasMethodNs = 0;
    double instanceCycleNs = 0;
    double defaultCallNs = 0;
};

bool MeasureScriptCalls(const NPPluginFuncs& plugin, RecordingBrowser& browser,
                        const BrowserWindow& window, const BenchCounts& counts,
                        ScriptFigures& figures) {
    EmbeddedPage page(plugin, browser, kTessavokMimeType, window.PluginRect());
    NPObject* pScriptable = page.Embed(window.PluginHandle());
    if (pScriptable == nullptr) {
        page.Destroy();
        return false;
    }
    NPIdentifier testDlg = browser.Identifier(kDialogTestMethod);
    int answered = 0;

    Stopwatch emptyWatch;
    for (int i = 0; i < counts.scriptCalls; ++i) answered += gEmptyCall(pScriptable, testDlg);
    figures.emptyCallNs = emptyWatch.ElapsedNs() / counts.scriptCalls;

    // Every callback prints a trace line first; under some C runtimes that costs more than
    // all the rest, so its price is the second yardstick.
    volatile int variable = NPPVpluginScriptableNPObject;
    Stopwatch traceWatch;
    for (int i = 0; i < counts.traceLines; ++i) std::printf("NPP_GetValue(%d)...\n", variable);
    figures.traceLineNs = traceWatch.ElapsedNs() / counts.traceLines;

    figures.hasMethodNs = TimeHasMethod(pScriptable, testDlg, counts.scriptCalls, answered);
    figures.defaultCallNs = TimeDefaultCalls(browser, pScriptable, counts.defaultCalls, answered);

    browser.ReleaseObject(pScriptable);
    page.Destroy();

    Stopwatch instanceWatch;
    for (int i = 0; i < counts.instanceCycles; ++i) {
        EmbeddedPage cycle(plugin, browser, kTessavokMimeType, window.PluginRect());
        if (cycle.New() != NPERR_NO_ERROR) return false;
        cycle.Destroy();
        if (i % kClearCallsEvery == 0) browser.ClearCalls();
    }
    figures.instanceCycleNs = instanceWatch.ElapsedNs() / counts.instanceCycles;
    browser.ClearCalls();
    // HasMethod answers true for TestDlg and InvokeDefault succeeds: every call counted.
    return answered == counts.scriptCalls + counts.defaultCalls;
}

// The same two calls with the plug-in in a plug-in process: each is a round trip between the
// processes, set against the in-process figures and against the two raw loops of the same
// run (RawRoundTrip.h): the floor, which is what the platform allows, and the message wait.
// Each figure has its CPU time per call beside it: the process times of testhost and of the
// far process over the batch (the wineserver's are not among them).
struct Timed {
    double ns = 0;     // wall time per call
    double cpuNs = 0;  // CPU time per call, both processes
};

struct CrossProcessFigures {
    bool measured = false;
    std::string why;  // when not measured
    Timed hasMethod;
    Timed defaultCall;
    bool rawMeasured = false;  // both loops, only together with the calls
    std::string rawWhy = "the plug-in process did not run";
    Timed floorTrip;
    Timed waitTrip;
    long long hasMethodCalls = 0;
    long long defaultCalls = 0;
    // The plug-in process's CPU use while nobody calls it, and over a TestDlg call (most of
    // which its dialogs and its pause take), in ms per second.
    double idleMsPerS = -1;
    DialogTestFigures dialogTest;
    double dialogMsPerS = -1;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long long CpuNs(HANDLE hProcess) {
    FILETIME created, exited, kernel, user;
    if (hProcess == nullptr || !GetProcessTimes(hProcess, &created, &exited, &kernel, &user))
        return 0;
    auto ns = [](const FILETIME& time) {
        return 100 * ((static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return ns(kernel) + ns(user);
}

// The batches of one figure: the time per call is the median of theirs, the CPU time per
// call that of all of them together (this process and the far one).
struct Batches {
    std::vector<double> ns;
    long long calls = 0;
    long long cpuNs = 0;
    Timed Figures() const { return {Median(ns), calls > 0 ? double(cpuNs) / calls : 0}; }
};

// One batch: chunk(kChunkCalls) until batchMs have passed; false when a chunk failed.
template <class Chunk>
bool RunBatch(Batches& batches, HANDLE hFar, DWORD batchMs, Chunk chunk) {
    long long cpuBefore = CpuNs(GetCurrentProcess()) + CpuNs(hFar);
    Stopwatch watch;
    long long calls = 0;
    do {
        if (!chunk(kChunkCalls)) return false;
        calls += kChunkCalls;
    } while (watch.ElapsedNs() < batchMs * 1e6);
    double elapsedNs = watch.ElapsedNs();
    batches.cpuNs += CpuNs(GetCurrentProcess()) + CpuNs(hFar) - cpuBefore;
    batches.calls += calls;
    batches.ns.push_back(elapsedNs / double(calls));
    return true;
}

// The plug-in process's CPU over a stretch in which this side makes no call.
const DWORD kIdleMs = 4000;
const double kCpuStepMs = 10.0;

double IdleMsPerS(HANDLE hProcess) {
    long long before = CpuNs(hProcess);
    Sleep(kIdleMs);
    return double(CpuNs(hProcess) - before) / 1e6 / (kIdleMs / 1000.0);
}

// The batches of the four figures across the processes, and how many calls said yes.
struct CrossBatches {
    Batches floorTrips, waitTrips, hasMethods, defaultCalls;
    long long answered = 0;
};

// In batches that take turns, so that a change in the machine's load meanwhile falls on the
// raw trips and on the calls alike; each figure is the median of its batches. Returns whether
// the raw loops still run.
bool RunCrossBatches(seam::RawRoundTrip& floorLoop, seam::RawRoundTrip& waitLoop, bool rawRunning,
                     std::string& rawWhy, RecordingBrowser& browser, NPObject* pScriptable,
                     HANDLE hPluginProcess, const BenchCounts& counts, CrossBatches& batches) {
    NPIdentifier testDlg = browser.Identifier(kDialogTestMethod);
    for (int batch = 0; batch < kCrossBatches; ++batch) {
        for (seam::RawRoundTrip* pLoop : {&floorLoop, &waitLoop}) {
            double ns = 0;
            rawRunning = rawRunning &&
                         RunBatch(pLoop == &floorLoop ? batches.floorTrips : batches.waitTrips,
                                  pLoop->FarProcess(), counts.crossBatchMs,
                                  [&](int trips) { return pLoop->Measure(trips, ns, rawWhy); });
        }
        RunBatch(batches.hasMethods, hPluginProcess, counts.crossBatchMs, [&](int calls) {
            int yes = 0;
            TimeHasMethod(pScriptable, testDlg, calls, yes);
            batches.answered += yes;
            return true;
        });
        RunBatch(batches.defaultCalls, hPluginProcess, counts.crossBatchMs, [&](int calls) {
            int yes = 0;
            TimeDefaultCalls(browser, pScriptable, calls, yes);
            batches.answered += yes;
            return true;
        });
    }
    return rawRunning;
}

// The TestDlg call on an instance of its own: its dialogs and its pause, and the plug-in
// process's CPU over it.
void MeasureDialogTestAcross(PluginUnderTest& plugin, const std::string& pluginPath,
                             RecordingBrowser& browser, BrowserWindow& window,
                             HANDLE hPluginProcess, CrossProcessFigures& figures) {
    long long dialogCpuBefore = CpuNs(hPluginProcess);
    figures.dialogTest = MeasureDialogTest(
        plugin.Callbacks(), pluginPath, browser, window,
        plugin.WindowForSetWindow(window.Handle(), window.PluginHandle()), plugin.Remote());
    if (figures.dialogTest.measured) {
        figures.dialogMsPerS = double(CpuNs(hPluginProcess) - dialogCpuBefore) / 1e6 /
                               (figures.dialogTest.callMs / 1000.0);
    }
}

CrossProcessFigures MeasureOutOfProcess(const std::string& pluginPath, RecordingBrowser& browser,
                                        BrowserWindow& window, const BenchCounts& counts) {
    CrossProcessFigures figures;
    seam::RawRoundTrip floorLoop(seam::RawLoop::Floor);
    seam::RawRoundTrip waitLoop(seam::RawLoop::MessageWait);
    std::string rawWhy;
    bool rawRunning = floorLoop.Start(PluginProcess::HostPath(), rawWhy) &&
                      waitLoop.Start(PluginProcess::HostPath(), rawWhy);
    PluginUnderTest plugin(ProcessModel::Out, browser);
    if (!plugin.Load(pluginPath, figures.why) || !plugin.Start(browser.Table(), figures.why))
        return figures;
    EmbeddedPage page(plugin.Callbacks(), browser, kTessavokMimeType, window.PluginRect());
    NPObject* pScriptable =
        page.Embed(plugin.WindowForSetWindow(window.Handle(), window.PluginHandle()));
    if (pScriptable == nullptr) {
        figures.why = "the plug-in process gave no scriptable object";
        return figures;
    }
    HANDLE hPluginProcess = plugin.Remote()->Process().Handle();
    CrossBatches batches;
    rawRunning = RunCrossBatches(floorLoop, waitLoop, rawRunning, rawWhy, browser, pScriptable,
                                 hPluginProcess, counts, batches);
    figures.idleMsPerS = IdleMsPerS(hPluginProcess);
    MeasureDialogTestAcross(plugin, pluginPath, browser, window, hPluginProcess, figures);
    figures.rawMeasured = rawRunning;
    figures.rawWhy = rawWhy;
    figures.floorTrip = batches.floorTrips.Figures();
    figures.waitTrip = batches.waitTrips.Figures();
    figures.hasMethod = batches.hasMethods.Figures();
    figures.defaultCall = batches.defaultCalls.Figures();
    figures.hasMethodCalls = batches.hasMethods.calls;
    figures.defaultCalls = batches.defaultCalls.calls;
    browser.ReleaseObject(pScriptable);
    page.Destroy();
    plugin.Unload();
    browser.ClearCalls();
    figures.measured = batches.answered == batches.hasMethods.calls + batches.defaultCalls.calls;
    if (!figures.measured)
        figures.why = "a call across the pipes failed: " + plugin.Remote()->Fault();
    return figures;
}

// A page's whole life with the plug-in: embed, attach, script object, the default method,
// unload. Returns false when the plug-in refused a step.
bool InstanceLife(const NPPluginFuncs& plugin, RecordingBrowser& browser,
                  const BrowserWindow& window) {
    EmbeddedPage page(plugin, browser, kTessavokMimeType, window.PluginRect());
    NPObject* pScriptable = page.Embed(window.PluginHandle());
    bool called = false;
    if (pScriptable != nullptr) {
        called = CallDefaultMethod(browser, pScriptable);
        browser.ReleaseObject(pScriptable);
    }
    page.Destroy();
    return called;
}

bool InstanceLives(const NPPluginFuncs& plugin, RecordingBrowser& browser,
                   const BrowserWindow& window, int cycles) {
    for (int i = 0; i < cycles; ++i) {
        if (!InstanceLife(plugin, browser, window)) return false;
        if (i % kClearCallsEvery == 0) browser.ClearCalls();
    }
    return true;
}

struct MemorySample {
    size_t privateBytes = 0;
    // The browser's own objects (the page's window object) stay; the plug-in's must not.
    size_t liveObjects = 0;
    size_t outstandingBlocks = 0;
};

// Taken with the call record emptied and standard output's buffer written out, so that
// neither counts as the plug-in's memory.
MemorySample TakeMemorySample(RecordingBrowser& browser) {
    browser.ClearCalls();
    std::fflush(stdout);
    MemorySample sample;
    sample.privateBytes = CommittedPrivateBytes();
    sample.liveObjects = browser.LiveObjectCount();
    sample.outstandingBlocks = browser.OutstandingBlocks();
    return sample;
}

struct MemoryFigures {
    MemorySample before;
    MemorySample after;
};

bool MeasureMemory(const NPPluginFuncs& plugin, RecordingBrowser& browser,
                   const BrowserWindow& window, const BenchCounts& counts, MemoryFigures& figures) {
    if (!InstanceLives(plugin, browser, window, counts.warmupCycles)) return false;
    figures.before = TakeMemorySample(browser);
    if (!InstanceLives(plugin, browser, window, counts.memoryCycles)) return false;
    figures.after = TakeMemorySample(browser);
    return true;
}

// One line of the table: the time per operation and its ratios to both yardsticks.
void PrintFigure(const char* what, double ns, const ScriptFigures& yardsticks, int count,
                 const char* unit) {
    std::printf("  %-36s %9.1f ns %9.1fx %13.2fx   (%d %s)\n", what, ns,
                ns / yardsticks.emptyCallNs, ns / yardsticks.traceLineNs, count, unit);
}

// One line of the out-of-process table: the time, the ratios to the same call in process
// (none for a raw loop) and to both raw loops, the CPU time per call.
void PrintCrossFigure(const char* what, const Timed& figure, double inProcessNs,
                      const CrossProcessFigures& figures) {
    std::string vsIn =
        inProcessNs > 0 ? std::to_string(long(figure.ns / inProcessNs + 0.5)) + "x" : std::string();
    if (figures.rawMeasured) {
        std::printf("  %-34s %8.1f us %8s %8.2fx %8.2fx %8.1f us\n", what, figure.ns / 1000.0,
                    vsIn.c_str(), figure.ns / figures.floorTrip.ns, figure.ns / figures.waitTrip.ns,
                    figure.cpuNs / 1000.0);
    } else {
        std::printf("  %-34s %8.1f us %8s %9s %9s %8.1f us\n", what, figure.ns / 1000.0,
                    vsIn.c_str(), "-", "-", figure.cpuNs / 1000.0);
    }
}

void Progress(const char* text) {
    std::fprintf(stderr, "testhost: bench: %s\n", text);
}

// Everything the benchmark measured in process and across the processes.
struct BenchResults {
    ScriptFigures script;
    MemoryFigures memory;
    DialogTestFigures dialogTest;
    CrossProcessFigures crossProcess;
    bool scriptOk = false;
    bool memoryOk = false;
};

// Leaves error set when the plug-in did not load or start.
void MeasureAll(const std::string& pluginPath, const BenchCounts& counts, BrowserWindow& window,
                RecordingBrowser& browser, PluginModule& module, BenchResults& results,
                std::string& error) {
    // The plug-in prints a trace line in every callback; during the loops that goes into a
    // pipe that is kept empty, as the judge keeps a run's, so the figures include the
    // printing but not a terminal or a file growing. The plug-in process inherits it too.
    // Fully buffered, as a browser's redirected output would be: unbuffered, every line is
    // a system call that costs ten times the rest of the callback.
    DiscardPipe discard;
    std::unique_ptr<StdoutRedirect> quiet(discard.Start() ? new StdoutRedirect(discard.WriteEnd())
                                                          : new StdoutRedirect("NUL"));
    setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (!module.Load(pluginPath, error) || !module.Start(browser.Table(), error)) {
        return;  // told by the caller, once standard output is back
    }
    Progress("script calls and instance cycles");
    results.scriptOk =
        MeasureScriptCalls(module.Callbacks(), browser, window, counts, results.script);
    Progress("memory over create/destroy and default-method cycles");
    results.memoryOk = MeasureMemory(module.Callbacks(), browser, window, counts, results.memory);
    Progress("one TestDlg call, answered ok, ok");
    results.dialogTest =
        MeasureDialogTest(module.Callbacks(), pluginPath, browser, window, window.PluginHandle());
    module.Unload();
    Progress(
        "raw round trips, and HasMethod and InvokeDefault with the plug-in in a plug-in "
        "process");
    results.crossProcess = MeasureOutOfProcess(pluginPath, browser, window, counts);
}

// The printers below return false for a figure not measured or out of bounds.
bool PrintScriptTable(const BenchResults& results, const BenchCounts& counts) {
    const ScriptFigures& script = results.script;
    if (!results.scriptOk) {
        std::printf("  script calls: the plug-in refused an instance or a call\n");
        return false;
    }
    std::printf("  %-36s %12s %10s %14s\n", "", "time", "vs empty", "vs trace line");
    PrintFigure("empty indirect call", script.emptyCallNs, script, counts.scriptCalls, "calls");
    PrintFigure("printf of one trace line", script.traceLineNs, script, counts.traceLines, "lines");
    PrintFigure("HasMethod through the class record", script.hasMethodNs, script,
                counts.scriptCalls, "calls");
    PrintFigure("InvokeDefault, variant released", script.defaultCallNs, script,
                counts.defaultCalls, "calls");
    PrintFigure("NPP_New + NPP_Destroy", script.instanceCycleNs, script, counts.instanceCycles,
                "cycles");
    return true;
}

bool PrintRawLoops(const CrossProcessFigures& crossProcess) {
    if (!crossProcess.rawMeasured) {
        std::printf("  raw round trips: not measured, %s\n", crossProcess.rawWhy.c_str());
        return false;
    }
    std::printf(
        "  raw round trips, %zu bytes over shared memory and two events between testhost and "
        "a second process:\n"
        "    floor: each side looks at the memory, then spins on the count for at most %u us, "
        "then blocks;\n"
        "           the writer sets the event only for a side that blocks\n"
        "    message wait: SetEvent and MsgWaitForMultipleObjectsEx on every trip, both "
        "sides\n",
        seam::kRawTripBytes, seam::kMostSpinUs);
    return true;
}

// The plug-in process's CPU while idle and over a TestDlg call.
bool PrintPluginProcessCpu(const CrossProcessFigures& crossProcess) {
    // Wine counts process times in steps of kCpuStepMs: the figure is that coarse.
    std::printf("  plug-in process's CPU while idle: %.2f ms/s (over %lu ms, in steps of %.2f)\n",
                crossProcess.idleMsPerS, static_cast<unsigned long>(kIdleMs),
                kCpuStepMs * 1000.0 / kIdleMs);
    if (!crossProcess.dialogTest.measured) {
        std::printf("  plug-in process's CPU over a TestDlg call: not measured, %s\n",
                    crossProcess.dialogTest.why.c_str());
        return false;
    }
    std::printf(
        "  plug-in process's CPU over a TestDlg call: %.2f ms/s (over %.0f ms, in steps of "
        "%.2f)\n",
        crossProcess.dialogMsPerS, crossProcess.dialogTest.callMs,
        kCpuStepMs * 1000.0 / crossProcess.dialogTest.callMs);
    return true;
}

bool PrintOutOfProcess(const BenchResults& results, const BenchCounts& counts) {
    const CrossProcessFigures& crossProcess = results.crossProcess;
    if (!crossProcess.measured) {
        std::printf("  out of process: not measured, %s\n", crossProcess.why.c_str());
        return false;
    }
    std::printf(
        "  out of process, each call a round trip between the processes, against the same "
        "call in process and both raw loops;\n"
        "  each the median of %d batches of %lu ms (%lld HasMethod and %lld InvokeDefault "
        "calls "
        "in all);\n"
        "  CPU: the process times of testhost and the far process per call\n",
        kCrossBatches, static_cast<unsigned long>(counts.crossBatchMs), crossProcess.hasMethodCalls,
        crossProcess.defaultCalls);
    std::printf("  %-34s %11s %8s %9s %9s %11s\n", "", "time", "vs in", "vs floor", "vs wait",
                "CPU");
    PrintCrossFigure("raw floor", crossProcess.floorTrip, 0, crossProcess);
    PrintCrossFigure("raw message wait", crossProcess.waitTrip, 0, crossProcess);
    if (results.scriptOk) {
        PrintCrossFigure("HasMethod through the proxy", crossProcess.hasMethod,
                         results.script.hasMethodNs, crossProcess);
        PrintCrossFigure("InvokeDefault, variant released", crossProcess.defaultCall,
                         results.script.defaultCallNs, crossProcess);
        std::printf("  InvokeDefault / HasMethod out of process: %.2fx\n",
                    crossProcess.defaultCall.ns / crossProcess.hasMethod.ns);
    }
    return PrintPluginProcessCpu(crossProcess);
}

bool PrintDialogTest(const DialogTestFigures& dialogTest) {
    if (!dialogTest.measured) {
        std::printf("  TestDlg call: not measured, %s\n", dialogTest.why.c_str());
        return false;
    }
    double beyond = dialogTest.callMs - dialogTest.answerWaitMs;
    std::printf(
        "  TestDlg call %.0f ms, of which the dialogs waited %.0f ms for their answers;\n"
        "    the other %.0f ms are %.2fx the %.0f ms that the pause and the timer take by "
        "design\n",
        dialogTest.callMs, dialogTest.answerWaitMs, beyond, beyond / kDesignedDialogTestMs,
        kDesignedDialogTestMs);
    return true;
}

bool PrintMemory(const BenchResults& results, const BenchCounts& counts) {
    if (!results.memoryOk) {
        std::printf("  memory: the plug-in refused an instance or the default method\n");
        return false;
    }
    const MemoryFigures& memory = results.memory;
    long long growth = static_cast<long long>(memory.after.privateBytes) -
                       static_cast<long long>(memory.before.privateBytes);
    bool bounded = growth <= static_cast<long long>(kAllowedGrowth) &&
                   growth >= -static_cast<long long>(kAllowedGrowth);
    std::printf(
        "  private bytes over %d create/destroy and default-method cycles: %zu -> %zu, growth "
        "%lld bytes"
        " (allowed: 0 within 1 MiB): %s\n",
        counts.memoryCycles, memory.before.privateBytes, memory.after.privateBytes, growth,
        bounded ? "ok" : "TOO MUCH");
    if (memory.after.liveObjects != memory.before.liveObjects ||
        memory.after.outstandingBlocks != memory.before.outstandingBlocks) {
        std::printf("  left behind: script objects %zu -> %zu, browser memory blocks %zu -> %zu\n",
                    memory.before.liveObjects, memory.after.liveObjects,
                    memory.before.outstandingBlocks, memory.after.outstandingBlocks);
        bounded = false;
    }
    return bounded;
}

}  // namespace

int RunBench(const HostOptions& options) {
    FinderResult found = FindPluginOrSay(options.pluginPath, options.mimeType);
    if (!found.found) return 2;
    return RunBenchmark(found.plugin.path);
}

int RunBenchmark(const std::string& pluginPath) {
    const char* pQuick = std::getenv("TESSAVOK_BENCH_QUICK");
    bool quick = pQuick != nullptr && pQuick[0] == '1';
    const BenchCounts& counts = quick ? kQuickCounts : kFullCounts;
    long long dllSize = FileSize(pluginPath);

    BrowserWindow window;
    if (!window.Create(WindowPlacement(), "testhost - benchmark")) {
        std::fprintf(stderr, "testhost: cannot create the browser window (is there a display?)\n");
        return 2;
    }
    RecordingBrowser browser;
    PluginModule module;
    std::string error;
    BenchResults results;
    MeasureAll(pluginPath, counts, window, browser, module, results, error);
    window.Destroy();
    if (!error.empty()) {
        std::fprintf(stderr, "testhost: %s\n", error.c_str());
        return 2;
    }

    std::printf("benchmark of %s (%s host%s)\n", pluginPath.c_str(),
                MachineName(HostMachine()).c_str(), quick ? ", quick run" : "");
    std::printf("  DLL size: %lld bytes (%.1f KiB)\n", dllSize, double(dllSize) / 1024.0);
    // Every part is printed, whichever failed before it.
    bool ok = PrintScriptTable(results, counts);
    ok = PrintRawLoops(results.crossProcess) && ok;
    ok = PrintOutOfProcess(results, counts) && ok;
    ok = PrintDialogTest(results.dialogTest) && ok;
    ok = PrintMemory(results, counts) && ok;
    std::fflush(stdout);
    return ok ? 0 : 1;
}
