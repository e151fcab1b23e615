/*
 * Turns the records of a run into PNG files in one folder. Each saver makes the folder, gets its
 * file name from PicturePath and leaves the drawing to the screenshot or timeline code. The
 * timeline is read back from the JSON report's text rather than from the records.
 */
#include "testhost/pictures/Pictures.h"

#include "testhost/base/Writability.h"
#include "testhost/pictures/Shots.h"
#include "testhost/pictures/TimelinePicture.h"

std::string PicturePath(const std::string& dir, const std::string& name, int call) {
    std::string path = dir;
    // An empty dir adds no separator, which leaves a relative path. "shots", "dialog102" and call
    // 2 give shots\dialog102-call2.png.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    if (call > 1) path += "-call" + std::to_string(call);
    return path + ".png";
}

bool SaveDialogPicture(const std::string& dir, const DialogRecord& dialog) {
    MakeFolders(dir);
    std::string name = "dialog" + std::to_string(dialog.templateId);
    return SaveWindowPng(dialog.hwnd, PicturePath(dir, name, dialog.call));
}

bool SaveInjectionPicture(const std::string& dir, const InjectionRecord& injection) {
    if (injection.events.empty()) return false;
    MakeFolders(dir);
    // The first event supplies the click point and the last the dialog's centre; both need the
    // list to be non-empty.
    POINT click = injection.events.front().pt;
    POINT centre = injection.events.back().pt;
    return SaveInjectionPng(PicturePath(dir, "injection", injection.call), injection.ownerRect,
                            injection.dialogRect, click, centre);
}

bool SaveTimelinePicture(const std::string& dir, const std::string& reportJson,
                         std::string& failure) {
    MakeFolders(dir);
    std::string path = PicturePath(dir, "timeline", 1);
    Timeline timeline;
    std::string error;
    if (!TimelineFromReport(reportJson, timeline, error)) {
        failure = "the timeline of the run could not be drawn: " + error;
        return false;
    }
    if (!SaveTimelinePng(path, {timeline})) {
        failure = "the timeline of the run could not be saved";
        return false;
    }
    return true;
}
