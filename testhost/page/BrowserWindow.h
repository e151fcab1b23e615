#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "testhost/base/Owned.h"
#include "testhost/options/RunSettings.h"
#include "testhost/page/ThreadProbe.h"

// The browser's side of the desktop: a visible top-level window standing for the page and,
// inside it, the child window that the plug-in instance gets through NPP_SetWindow. Made,
// used and destroyed on one thread, the page's.
class BrowserWindow {
public:
    BrowserWindow() = default;
    ~BrowserWindow();
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // Creates both windows, shows them and brings the browser window to the foreground.
    // Without withPluginWindow only the browser window is made: a plug-in process makes the
    // plug-in window itself, as a child of this one at PluginRect().
    bool Create(const WindowPlacement& placement, const std::string& title,
                bool withPluginWindow = true);
    void Destroy();

    HWND Handle() const { return window.Get(); }
    HWND PluginHandle() const { return hPluginWindow; }  // null without withPluginWindow
    // The plug-in window's place in the page (client coordinates) and size.
    RECT PluginRect() const { return pluginRect; }

    // Makes the browser window the foreground window, as when the user clicks a page button.
    void BringToFront();

    // After delayMs, dispatched by whatever message loop runs on this thread (a modal dialog's
    // included), the browser window's timer calls onTimer once, as page script would.
    void CallLater(DWORD delayMs, std::function<void()> onTimer);
    void CancelCall();

    // From now on the window answers the probe's messages.
    void AnswerProbes(ThreadProbe* pProbe) { pAnsweredProbe = pProbe; }

    // onDestroyed runs, on this thread, when anything but Destroy() destroys the window (a
    // plug-in calling DestroyWindow on it, say).
    void OnDestroyedByOther(std::function<void()> onDestroyed) {
        onDestroyedByOther = std::move(onDestroyed);
    }

    // The default placement: three quarters of the screen in each direction, centred.
    static WindowPlacement DefaultPlacement();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    OwnedUserDataWindow window;
    HWND hPluginWindow = nullptr;  // window's child, which goes with it
    RECT pluginRect = {};
    std::function<void()> pendingCall;
    ThreadProbe* pAnsweredProbe = nullptr;
    std::function<void()> onDestroyedByOther;
};
