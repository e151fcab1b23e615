#include "testhost/page/BrowserWindow.h"

#include <algorithm>

#include "testhost/base/WidePath.h"
#include "testhost/desktop/PluginWindow.h"

namespace {

const char kBrowserClass[] = "TessavokBrowserWindow";
const UINT_PTR kScriptTimerId = 1;
// Where the embedded object sits on the page, as an <embed width=400 height=300> would.
const int kPluginLeft = 24;
const int kPluginTop = 48;
const int kPluginWidth = 400;
const int kPluginHeight = 300;

}  // namespace

BrowserWindow::~BrowserWindow() {
    Destroy();
}

// A 1920 by 1080 screen gives a 1440 by 810 window at 240,135.
WindowPlacement BrowserWindow::DefaultPlacement() {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    WindowPlacement placement;
    placement.width = screenWidth * 3 / 4;
    placement.height = screenHeight * 3 / 4;
    placement.x = (screenWidth - placement.width) / 2;
    placement.y = (screenHeight - placement.height) / 2;
    return placement;
}

bool BrowserWindow::Create(const WindowPlacement& placementIn, const std::string& title,
                           bool withPluginWindow) {
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(kBrowserClass, WindowProc, WHITE_BRUSH)) return false;
    WindowPlacement placement = placementIn.given ? placementIn : DefaultPlacement();
    window.Reset(CreateWindowExW(0, Widen(kBrowserClass).c_str(), Widen(title).c_str(),
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, placement.x, placement.y,
                                 placement.width, placement.height, nullptr, nullptr, hInstance,
                                 this));
    if (!window) return false;
    HWND hwnd = window.Get();
    // Messages sent while CreateWindowExW runs arrive before this is set, so WindowProc finds null
    // and must leave them to DefWindowProcW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    // A small browser window shows only part of the embedded object, as a page would.
    RECT client;
    GetClientRect(hwnd, &client);
    pluginRect.left = kPluginLeft;
    pluginRect.top = kPluginTop;
    // Clipped to the client area but at least one pixel: a client 300 wide gives width 276, one 10
    // wide gives 1 instead of -14.
    pluginRect.right =
        kPluginLeft + std::max(1L, std::min<LONG>(kPluginWidth, client.right - kPluginLeft));
    pluginRect.bottom =
        kPluginTop + std::max(1L, std::min<LONG>(kPluginHeight, client.bottom - kPluginTop));
    if (withPluginWindow) hPluginWindow = CreatePluginWindow(hwnd, pluginRect);
    if (withPluginWindow && hPluginWindow == nullptr) {
        Destroy();
        return false;
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    BringToFront();
    return true;
}

void BrowserWindow::Destroy() {
    if (!window) return;
    // The timer is killed through the window handle, so this comes before the handle is released.
    CancelCall();
    window.Reset();
    hPluginWindow = nullptr;
}

void BrowserWindow::BringToFront() {
    SetForegroundWindow(window.Get());
    SetActiveWindow(window.Get());
}

void BrowserWindow::CallLater(DWORD delayMs, std::function<void()> onTimer) {
    // A second call before the timer fires replaces the first, since both use the same timer id.
    pendingCall = std::move(onTimer);
    SetTimer(window.Get(), kScriptTimerId, delayMs, nullptr);
}

void BrowserWindow::CancelCall() {
    if (window) KillTimer(window.Get(), kScriptTimerId);
    pendingCall = nullptr;
}

void BrowserWindow::Paint() {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(window.Get(), &paint);
    SetBkMode(hdc, TRANSPARENT);
    static const char kCaption[] = "testhost: the page embeds the plug-in below";
    TextOutA(hdc, kPluginLeft, kPluginTop / 3, kCaption, sizeof kCaption - 1);
    EndPaint(window.Get(), &paint);
}

LRESULT CALLBACK BrowserWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    BrowserWindow* pWindow =
        reinterpret_cast<BrowserWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT:
        if (pWindow != nullptr) {
            pWindow->Paint();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kScriptTimerId && pWindow != nullptr) {
            KillTimer(hwnd, kScriptTimerId);
            std::function<void()> call = std::move(pWindow->pendingCall);
            pWindow->pendingCall = nullptr;
            if (call) call();
            return 0;
        }
        break;
    case ThreadProbe::kProbeMessage:
        if (pWindow != nullptr && pWindow->pAnsweredProbe != nullptr)
            pWindow->pAnsweredProbe->Answer(wParam);
        return 0;
    case WM_CLOSE:
        return 0;  // the run ends the window, not the user
    case WM_DESTROY:
        // Destroy() takes the object away first; with it still here, someone else did it.
        if (pWindow != nullptr) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            pWindow->hPluginWindow = nullptr;
            if (pWindow->onDestroyedByOther) pWindow->onDestroyedByOther();
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
