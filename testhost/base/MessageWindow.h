#pragma once
#include <windows.h>

// A message-only window of this thread for messages posted to it from elsewhere: its class
// is registered on first use, and pOwner is kept in GWLP_USERDATA for the procedure to find
// (MessageWindowOwner). Null when refused.
HWND CreateMessageWindow(const char* className, WNDPROC procedure, void* pOwner);

template <typename Owner>
Owner* MessageWindowOwner(HWND hwnd) {
    return reinterpret_cast<Owner*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}
