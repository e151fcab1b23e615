#pragma once
#include <windows.h>

#include <string>

#include "testhost/report/JsonReader.h"
#include "testhost/watch/DialogPictures.h"
#include "testhost/watch/Names.h"
#include "testhost/watch/Observations.h"

// --shots: the pictures of one run, named after the dialog and the call they belong to
// (dialog102.png, dialog103.png and injection.png for the first call; a later call's names
// get the suffix -callN), and the run's timeline. Each returns false when the picture could not be
// written.
bool SaveDialogPicture(const std::string& dir, const DialogRecord& dialog);
// The plug-in window, when there is one, is outlined; out of process the picture says why it
// shows blank.
bool SaveInjectionPicture(const std::string& dir, const InjectionRecord& injection,
                          HWND pluginWindow, bool pluginOutOfProcess);
// timeline.png, drawn from the run's JSON report as read (a long one is not read twice); false,
// with the failure as the run's outputs name it, when it could not be drawn or saved.
bool SaveTimelinePicture(const std::string& dir, const JsonValue& report, std::string& failure);

// DIR\NAME[-callN].png
std::string PicturePath(const std::string& dir, const std::string& name, int call);

// The pictures the dialog answerer asks for, saved in one folder.
class ShotsFolder : public DialogPictures {
public:
    // windows is the run's, read at each picture: the plug-in window is made after this.
    ShotsFolder(const std::string& dir, const HostWindows& windows, bool pluginOutOfProcess)
        : dir(dir), windows(windows), pluginOutOfProcess(pluginOutOfProcess) {}
    bool DialogChecked(const DialogRecord& dialog) override {
        return SaveDialogPicture(dir, dialog);
    }
    bool InjectionSettled(const InjectionRecord& injection) override {
        return SaveInjectionPicture(dir, injection, windows.plugin, pluginOutOfProcess);
    }

private:
    std::string dir;
    const HostWindows& windows;
    bool pluginOutOfProcess;
};
