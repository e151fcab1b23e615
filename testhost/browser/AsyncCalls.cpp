// NPN_PluginThreadAsyncCall as a browser serves it: the request may come from any thread, the
// function runs later on the plug-in's main thread, and never for an instance that is gone.
#include <windows.h>

#include "testhost/base/MessageWindow.h"
#include "testhost/browser/AsyncWindow.h"
#include "testhost/browser/RecordingBrowser.h"

namespace {

const char kAsyncWindowClass[] = "TessavokBrowserAsyncCalls";
const UINT kRunAsyncCalls = WM_APP + 0x41;

LRESULT CALLBACK AsyncWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunAsyncCalls) {
        RecordingBrowser* pBrowser = MessageWindowOwner<RecordingBrowser>(hwnd);
        if (pBrowser != nullptr) pBrowser->RunPendingAsyncCalls();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

AsyncWindow::AsyncWindow(RecordingBrowser* pBrowser)
    : window(CreateMessageWindow(kAsyncWindowClass, AsyncWindowProc, pBrowser)) {}

bool AsyncWindow::Wake() const {
    return window && PostMessageA(window.Get(), kRunAsyncCalls, 0, 0);
}

void AsyncWindow::DispatchWakes() const {
    if (!window) return;
    MSG msg;
    while (PeekMessageA(&msg, window.Get(), kRunAsyncCalls, kRunAsyncCalls, PM_REMOVE))
        DispatchMessageA(&msg);
}

void RecordingBrowser::AskAsyncCall(NPP npp, void (*func)(void*), void* userData) {
    {
        std::lock_guard<std::mutex> hold(sharedLock);
        ++asyncAsked;
        if (func == nullptr) return;
        pendingAsync.push_back({npp, func, userData});
    }
    if (asyncWindow) asyncWindow->Wake();
}

void RecordingBrowser::RunPendingAsyncCalls() {
    if (!OnMainThread()) return;
    for (;;) {
        AsyncCall call;
        {
            std::lock_guard<std::mutex> hold(sharedLock);
            if (pendingAsync.empty()) return;
            call = pendingAsync.front();
            pendingAsync.pop_front();
        }
        // Run without the lock: the function may ask for more calls.
        if (!IsInstance(call.npp)) continue;
        {
            std::lock_guard<std::mutex> hold(sharedLock);
            ++asyncRun;
        }
        call.func(call.userData);
    }
}

void RecordingBrowser::DispatchAsyncCalls() {
    if (!OnMainThread()) return;
    if (asyncWindow) asyncWindow->DispatchWakes();
    // A wake-up that could not be posted leaves its call pending all the same.
    RunPendingAsyncCalls();
}

size_t RecordingBrowser::AsyncCallsAsked() const {
    std::lock_guard<std::mutex> hold(sharedLock);
    return asyncAsked;
}

size_t RecordingBrowser::AsyncCallsRun() const {
    std::lock_guard<std::mutex> hold(sharedLock);
    return asyncRun;
}
