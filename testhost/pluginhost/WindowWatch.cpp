#include "testhost/pluginhost/WindowWatch.h"

#include "testhost/seam/Channel.h"

WindowWatch::WindowWatch(seam::Channel& channelIn) : channel(channelIn) {}

void WindowWatch::DialogShown(HWND dialog, DWORD tick) {
    seam::WireWriter body;
    body.Handle(dialog).U32(tick);
    channel.Signal(seam::Operation::DialogShown, body);
}

void WindowWatch::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    seam::WireWriter body;
    body.Handle(dialog).U32(tick).U32(static_cast<uint32_t>(owner));
    channel.Signal(seam::Operation::DialogClosed, body);
}

void WindowWatch::PressDelivered(HWND hwnd, int hitTest, const std::string& className) {
    seam::WireWriter body;
    body.Handle(hwnd).I32(hitTest).String(className);
    channel.Signal(seam::Operation::PressTarget, body);
}
