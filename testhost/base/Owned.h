#pragma once
#include <windows.h>

#include <utility>

// Owners of the Win32 resources that testhost and the tests make: each holds one handle, gives
// it back with the matching close function when it goes, and can be moved but not copied.
// A kind of handle is a small traits struct naming the handle type, its "none" value and its
// close function. Closing keeps the thread's last error, so that a failure can be reported
// after what was opened for it has gone:
//     if (!ReadFile(file.Get(), ...)) { file.Reset(); return SystemMessage(GetLastError()); }
template <typename Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle handle) : handle(handle) {}
    ~Owned() { Reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : handle(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Handle Get() const { return handle; }
    bool Valid() const { return handle != Traits::None(); }
    explicit operator bool() const { return Valid(); }

    // Closes what is held and takes the new handle; GetLastError is as it was before.
    void Reset(Handle next = Traits::None()) {
        if (Valid()) {
            DWORD lastError = GetLastError();
            Traits::Close(handle);
            SetLastError(lastError);
        }
        handle = next;
    }
    // Gives up ownership without closing.
    Handle Release() { return std::exchange(handle, Traits::None()); }

private:
    Handle handle = Traits::None();
};

struct KernelHandleTraits {  // events, threads
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};
struct FileHandleTraits {  // CreateFile's, a snapshot's: their failure is INVALID_HANDLE_VALUE
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseHandle(handle); }
};
struct FindHandleTraits {  // FindFirstFile's search, whose failure is INVALID_HANDLE_VALUE
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { FindClose(handle); }
};
struct HookTraits {
    using Handle = HHOOK;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { UnhookWindowsHookEx(handle); }
};
struct WinEventHookTraits {
    using Handle = HWINEVENTHOOK;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { UnhookWinEvent(handle); }
};
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { FreeLibrary(handle); }
};
template <typename GdiHandle>
struct GdiObjectTraits {  // bitmaps, pens, brushes, fonts
    using Handle = GdiHandle;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DeleteObject(handle); }
};
struct MemoryDcTraits {  // CreateCompatibleDC's
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DeleteDC(handle); }
};
struct ScreenDcTraits {  // GetDC(nullptr)'s
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { ReleaseDC(nullptr, handle); }
};
// Windows. DestroyWindow works only on the thread that made the window, so an owned window
// is reset or goes out of scope on that thread: its owner lives on the thread that made it.
struct WindowTraits {  // windows whose GWLP_USERDATA is not ours to clear: the plug-in window
    using Handle = HWND;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DestroyWindow(handle); }
};
// A window whose procedure finds its object through GWLP_USERDATA (MessageWindow.h, the
// browser window): the pointer is cleared first, so that the messages of the window's end
// (WM_DESTROY, WM_NCDESTROY, ...) find no object, which may be half gone by then.
struct UserDataWindowTraits : WindowTraits {
    static void Close(Handle handle) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        DestroyWindow(handle);
    }
};

struct MappedViewTraits {  // MapViewOfFile's
    using Handle = void*;
    static Handle None() { return nullptr; }
    static void Close(Handle view) { UnmapViewOfFile(view); }
};

using OwnedHandle = Owned<KernelHandleTraits>;
using OwnedFile = Owned<FileHandleTraits>;
using OwnedFind = Owned<FindHandleTraits>;
using OwnedHook = Owned<HookTraits>;
using OwnedWinEventHook = Owned<WinEventHookTraits>;
using OwnedModule = Owned<ModuleTraits>;
template <typename GdiHandle>
using OwnedGdiObject = Owned<GdiObjectTraits<GdiHandle>>;
using OwnedMemoryDc = Owned<MemoryDcTraits>;
using OwnedScreenDc = Owned<ScreenDcTraits>;
using OwnedWindow = Owned<WindowTraits>;
using OwnedUserDataWindow = Owned<UserDataWindowTraits>;
using OwnedView = Owned<MappedViewTraits>;

// An object selected into a DC for a while: the DC gets its previous object back at the end,
// before the selected object itself may be deleted.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc(dc), previous(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc, previous); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc;
    HGDIOBJ previous;
};
