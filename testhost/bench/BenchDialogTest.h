#pragma once
#include <string>

#include "npfunctions.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/page/BrowserWindow.h"
#include "testhost/pluginprocess/RemotePlugin.h"

// The pause between the two dialogs and dialog 103's timer: what a TestDlg call takes by
// design, beyond the time its dialogs wait for answers.
const double kDesignedDialogTestMs = 2000.0;

struct DialogTestFigures {
    bool measured = false;
    std::string why;  // when not measured
    double callMs = 0;
    double answerWaitMs =
        0;  // dialog 102 until answered, dialog 103 from its injection until answered
};

// One TestDlg call on a fresh instance, its dialogs answered OK, OK by the host's own
// answerer, and timed from the host's records of the dialogs and the injected click.
// pluginPath is the plug-in's file, whose dialog templates tell its dialogs. Out of process,
// pRemote is the plug-in process, which tells of its dialogs, and hEmbed the window that
// NPP_SetWindow hands over (the plug-in window in process).
DialogTestFigures MeasureDialogTest(const NPPluginFuncs& plugin, const std::string& pluginPath,
                                    RecordingBrowser& browser, BrowserWindow& window, HWND hEmbed,
                                    RemotePlugin* pRemote = nullptr);
