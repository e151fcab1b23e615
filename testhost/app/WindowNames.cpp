/*
 * Words a window handle for reports, trying null, the host's windows and then the dialog records,
 * where the first match wins.
 */
#include "testhost/app/WindowNames.h"

std::string NameWindow(HWND hwnd, const HostWindows& windows, const std::vector<DialogRecord>& dialogs) {
    if (hwnd == nullptr) return "no window";
    if (hwnd == windows.browser) return "the browser window";
    if (hwnd == windows.plugin) return "the plug-in window";
    for (const DialogRecord& dialog : dialogs) {
        if (dialog.hwnd != hwnd) continue;
        std::string name = dialog.templateId != 0 ? "dialog " + std::to_string(dialog.templateId)
                                                  : std::string("an unknown dialog");
        // Template 102 with call 1 gives "dialog 102 of call 1"; call 0 adds nothing.
        if (dialog.call != 0) name += " of call " + std::to_string(dialog.call);
        return name;
    }
    return "another window";
}
