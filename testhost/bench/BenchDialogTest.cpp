#include "testhost/bench/BenchDialogTest.h"

#include "testhost/options/RunSettings.h"
#include "testhost/page/EmbeddedPage.h"
#include "testhost/script/ScriptSteps.h"
#include "testhost/watch/DialogAnswerer.h"
#include "testhost/watch/InputMonitor.h"
#include "testhost/watch/MessageWatch.h"
#include "testhost/watch/Observations.h"

namespace {

// The call's time less the time its dialogs waited for the answerer.
DialogTestFigures FiguresFrom(const ObservedRun& run) {
    // Starts with measured false, so both early returns need to fill in only why.
    DialogTestFigures figures;
    if (run.calls.size() != 1 || !run.calls[0].returned) {
        figures.why = "the call did not run or did not return";
        return figures;
    }
    const DialogRecord* pFirst = nullptr;
    const DialogRecord* pSecond = nullptr;
    // An answeredTick of 0 marks a dialog nobody answered, which is passed over. If a template was
    // shown twice, the later answered record wins.
    for (const DialogRecord& dialog : run.dialogs) {
        if (dialog.templateId == kFirstDialog && dialog.answeredTick != 0) pFirst = &dialog;
        if (dialog.templateId == kAutoClickDialog && dialog.answeredTick != 0) pSecond = &dialog;
    }
    const InjectionRecord* pInjection =
        pSecond != nullptr ? InjectionOf(run, pSecond->hwnd) : nullptr;
    if (pFirst == nullptr || pSecond == nullptr || pInjection == nullptr ||
        pInjection->events.empty()) {
        figures.why = "the dialogs were not both answered, or dialog 103 injected nothing";
        return figures;
    }
    figures.callMs = double(run.calls[0].endTick - run.calls[0].startTick);
    // The first dialog waits from being shown, the second only from its last injected event. Shown
    // at 100 and answered at 130, then injected at 1500 and answered at 1520, gives 30 + 20 = 50.
    figures.answerWaitMs = double(pFirst->answeredTick - pFirst->shownTick) +
                           double(pSecond->answeredTick - pInjection->events.back().tick);
    figures.measured = true;
    return figures;
}

}  // namespace

DialogTestFigures MeasureDialogTest(const NPPluginFuncs& plugin, const std::string& pluginPath,
                                    RecordingBrowser& browser, BrowserWindow& window, HWND hEmbed,
                                    RemotePlugin* pRemote) {
    HostWindows windows;
    windows.browser = window.Handle();
    windows.plugin = window.PluginHandle();
    Observations observations;
    DialogAnswers okOk;
    DialogAnswerer answerer(observations, okOk, nullptr, windows,
                            ReadDialogTemplates(pluginPath, DialogTestTemplateIds()));
    InputMonitor input(observations, answerer);
    MessageWatch watch(observations, answerer);
    if (!answerer.Start() || !input.Start() || !watch.Install()) {
        DialogTestFigures figures;
        figures.why = "a window or input hook was refused";
        return figures;
    }
    if (pRemote != nullptr) pRemote->SetWindowNotes(&watch);
    {
        EmbeddedPage page(plugin, browser, kTessavokMimeType, window.PluginRect());
        NPObject* pScriptable = page.Embed(hEmbed);
        if (pScriptable != nullptr) {
            ScriptSteps steps(browser, pScriptable, observations, answerer, window, false);
            steps.Run({ScriptStep{StepKind::Call, kDialogTestMethod}});
            browser.ReleaseObject(pScriptable);
        }
    }
    if (pRemote != nullptr) pRemote->SetWindowNotes(nullptr);
    // The answerer takes the notes still queued (the last dialog's close) before it stops.
    watch.Remove();
    input.Stop();
    answerer.Stop();
    browser.ClearCalls();
    return FiguresFrom(observations.Snapshot());
}
