#include "testhost/pictures/Pictures.h"

#include "testhost/base/Writability.h"
#include "testhost/pictures/Shots.h"
#include "testhost/pictures/TimelinePicture.h"
#include "testhost/watch/Names.h"

std::string PicturePath(const std::string& dir, const std::string& name, int call) {
    std::string path = dir;
    // An empty dir adds no separator, which leaves a relative path. "shots", "dialog102" and call
    // 2 give shots\dialog102-call2.png.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += name;
    if (call > 1) path += "-call" + std::to_string(call);
    return path + ".png";
}

namespace {

// What the buttons of the plug-in's dialogs say: they were made for a Chinese (Simplified)
// system, and a reader of the picture may not read Chinese.
const char kButtonMeanings[] =
    "its buttons: \xE7\xA1\xAE\xE5\xAE\x9A (OK), "
    "\xE5\x8F\x96\xE6\xB6\x88 (Cancel)";

}  // namespace

bool SaveDialogPicture(const std::string& dir, const DialogRecord& dialog) {
    MakeFolders(dir);
    std::string name = "dialog" + std::to_string(dialog.templateId);
    std::vector<std::string> caption = {TemplateName(dialog.templateId) + " of call " +
                                            std::to_string(dialog.call) +
                                            ", as the screen showed it when it appeared",
                                        kButtonMeanings};
    return SaveCaptionedWindowPng(dialog.hwnd, PicturePath(dir, name, dialog.call), caption);
}

bool SaveInjectionPicture(const std::string& dir, const InjectionRecord& injection,
                          HWND pluginWindow, bool pluginOutOfProcess) {
    if (injection.events.empty()) return false;
    MakeFolders(dir);
    InjectionMarks marks;
    marks.owner = injection.ownerRect;
    marks.dialog = injection.dialogRect;
    marks.click = injection.events.front().pt;
    marks.centre = injection.events.back().pt;
    if (pluginWindow && GetWindowRect(pluginWindow, &marks.plugin) && pluginOutOfProcess) {
        // Seen under Wine: a copy of the screen leaves a child window of another process
        // blank, though the screen shows it.
        marks.pluginNote = "a window of the plug-in process, which\nthe screen copy leaves blank";
    }
    return SaveInjectionPng(PicturePath(dir, "injection", injection.call), marks);
}

bool SaveTimelinePicture(const std::string& dir, const JsonValue& report, std::string& failure) {
    MakeFolders(dir);
    std::string path = PicturePath(dir, "timeline", 1);
    Timeline timeline;
    if (!TimelineFromReport(report, timeline)) {
        failure = "the timeline of the run could not be drawn: not a report of a run";
        return false;
    }
    if (!SaveTimelinePng(path, {timeline})) {
        failure = "the timeline of the run could not be saved";
        return false;
    }
    return true;
}
