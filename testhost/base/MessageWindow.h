#pragma once
#include <windows.h>

#include "testhost/base/Owned.h"

// A message-only window of this thread for messages posted to it from elsewhere: its class
// is registered on first use, and pOwner is kept in GWLP_USERDATA for the procedure to find
// (MessageWindowOwner) until the window is reset, which clears it first. Empty when refused.
// Destroy it on this thread.
OwnedUserDataWindow CreateMessageWindow(const char* className, WNDPROC procedure, void* pOwner);

template <typename Owner>
Owner* MessageWindowOwner(HWND hwnd) {
    return reinterpret_cast<Owner*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}
