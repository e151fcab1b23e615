#pragma once
#include <windows.h>

#include <string>

// Pictures for people: written with the platform's own image encoder, no extra library.

// Saves a PNG of the window as it is shown on the screen (frame and caption included).
bool SaveWindowPng(HWND window, const std::string& path);

// Saves a PNG of the whole screen with the owner's and the dialog's rectangles outlined and
// the injected click point and the dialog's centre marked (all in screen pixels).
bool SaveInjectionPng(const std::string& path, const RECT& ownerRect, const RECT& dialogRect,
                      POINT clickPoint, POINT centrePoint);

// The colours of the annotations, as the legend of the picture names them.
constexpr COLORREF kOwnerOutlineColour = RGB(0, 96, 255);
constexpr COLORREF kDialogOutlineColour = RGB(255, 144, 0);
constexpr COLORREF kClickMarkColour = RGB(230, 0, 0);
constexpr COLORREF kCentreMarkColour = RGB(0, 176, 0);
