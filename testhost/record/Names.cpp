#include "testhost/record/Names.h"

std::string TemplateName(int templateId) {
    return templateId != 0 ? "dialog " + std::to_string(templateId)
                           : std::string("an unexpected window");
}

std::string NameWindow(HWND hwnd, const HostWindows& windows,
                       const std::vector<DialogRecord>& dialogs, const std::string& knownClass) {
    if (hwnd == nullptr) return "no window";
    if (hwnd == windows.browser) return "the browser window";
    if (hwnd == windows.plugin) return "the plug-in window";
    if (hwnd == windows.desktop) return "the desktop";
    for (const DialogRecord& dialog : dialogs) {
        if (dialog.hwnd != hwnd) continue;
        std::string name = TemplateName(dialog.templateId);
        if (dialog.call != 0) name += " of call " + std::to_string(dialog.call);
        return name;
    }
    if (!knownClass.empty()) return "a window of class " + knownClass;
    return "another window";
}

const char* AnswerName(int button) {
    return button == IDOK ? "ok" : button == IDCANCEL ? "cancel" : "?";
}

int AnswerFromName(const std::string& name) {
    return name == "ok" ? IDOK : name == "cancel" ? IDCANCEL : 0;
}

namespace {

const UINT kEventKinds[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                            WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_MOUSEWHEEL};

}  // namespace

UINT EventKindFromName(const std::string& name) {
    for (UINT message : kEventKinds) {
        if (name == EventKindName(message)) return message;
    }
    return 0;
}

const char* EventKindName(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
        return "move";
    case WM_LBUTTONDOWN:
        return "left down";
    case WM_LBUTTONUP:
        return "left up";
    case WM_RBUTTONDOWN:
        return "right down";
    case WM_RBUTTONUP:
        return "right up";
    case WM_MOUSEWHEEL:
        return "wheel";
    default:
        return "other";
    }
}

std::string DescribeEventKinds(const std::vector<InjectedEvent>& events) {
    std::vector<std::string> kinds;
    for (const InjectedEvent& event : events) kinds.push_back(EventKindName(event.message));
    return JoinList(kinds);
}

std::string JoinList(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text.empty() ? "nothing" : text;
}
