/*
 * Builds display text from handles, ids and message numbers. A value it does not know gets a
 * fallback wording instead of an error: "?" for a button, "other" for a message, "another window"
 * for a handle that nothing identifies. NameWindow tries the host's own windows first, then the
 * recorded dialogs, and falls back on class names.
 */
#include "testhost/watch/Names.h"

#include "testhost/base/WidePath.h"

std::string TemplateName(int templateId) {
    return templateId != 0 ? "dialog " + std::to_string(templateId)
                           : std::string("an unexpected window");
}

std::string WindowTitle(HWND hwnd) {
    // Room for 255 characters and the terminator: a longer title is cut, and a failed read leaves
    // the text empty.
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return Narrow(text);
}

std::string NameWindow(HWND hwnd, const HostWindows& windows,
                       const std::vector<DialogRecord>& dialogs, const std::string& knownClass) {
    if (hwnd == nullptr) return "no window";
    if (hwnd == windows.browser) return "the browser window";
    if (hwnd == windows.plugin) return "the plug-in window";
    if (hwnd == GetDesktopWindow()) return "the desktop";
    // The records are searched before the window itself is asked, so a dialog that has closed
    // still gets its own name.
    for (const DialogRecord& dialog : dialogs) {
        if (dialog.hwnd != hwnd) continue;
        std::string name = TemplateName(dialog.templateId);
        if (dialog.call != 0) name += " of call " + std::to_string(dialog.call);
        return name;
    }
    // The class read now wins over knownClass, which serves only when the window no longer gives
    // one.
    std::string className = WindowClassName(hwnd);
    if (!className.empty()) return "a window of class " + className;
    if (!knownClass.empty()) return "a window of class " + knownClass;
    return "another window";
}

const char* AnswerName(int button) {
    return button == IDOK ? "ok" : button == IDCANCEL ? "cancel" : "?";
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
    // The separator depends on the text so far, not on the position, so a leading empty part adds
    // no comma.
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text.empty() ? "nothing" : text;
}
