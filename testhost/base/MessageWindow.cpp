/*
 * Registers the window class if needed, creates a window under HWND_MESSAGE and stores the owner
 * pointer in it.
 */
#include "testhost/base/MessageWindow.h"

OwnedUserDataWindow CreateMessageWindow(const char* className, WNDPROC procedure, void* pOwner) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return OwnedUserDataWindow();
    OwnedUserDataWindow window(CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                               nullptr, windowClass.hInstance, nullptr));
    // Messages sent during CreateWindowExA reach the procedure before this line, so it finds a
    // null owner then.
    if (window) SetWindowLongPtrA(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pOwner));
    return window;
}
