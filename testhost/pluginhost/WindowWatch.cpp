#include "testhost/pluginhost/WindowWatch.h"

#include "testhost/pluginprocess/Channel.h"

WindowWatch::WindowWatch(Channel& channelIn) : channel(channelIn) {}

void WindowWatch::DialogShown(HWND dialog, DWORD tick) {
    WireWriter body;
    body.Handle(dialog).U32(tick);
    channel.Signal(wire::Operation::DialogShown, body);
}

void WindowWatch::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    WireWriter body;
    body.Handle(dialog).U32(tick).U32(static_cast<uint32_t>(owner));
    channel.Signal(wire::Operation::DialogClosed, body);
}

void WindowWatch::PressDelivered(HWND hwnd, int hitTest, const std::string& className) {
    WireWriter body;
    body.Handle(hwnd).I32(hitTest).String(className);
    channel.Signal(wire::Operation::PressTarget, body);
}
