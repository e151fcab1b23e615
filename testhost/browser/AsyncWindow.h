#pragma once
#include "testhost/base/Owned.h"

class RecordingBrowser;

// The message-only window through which NPN_PluginThreadAsyncCall reaches the plug-in's main
// thread: posted to from any thread, it runs the browser's pending calls when that thread
// dispatches it. Made and destroyed on that thread.
class AsyncWindow {
public:
    explicit AsyncWindow(RecordingBrowser* pBrowser);

    // Wakes the window's thread; false when the window is gone.
    bool Wake() const;
    // Dispatches the wake-ups posted so far, and only those; on the window's thread.
    void DispatchWakes() const;

private:
    OwnedUserDataWindow window;
};
