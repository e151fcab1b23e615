#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Pictures for people: written with the platform's own image encoder, no extra library.

// Saves a PNG of the window as it is shown on the screen (frame and caption included), over a
// band with the caption's lines, so the picture says what it shows.
bool SaveCaptionedWindowPng(HWND window, const std::string& path,
                            const std::vector<std::string>& caption);
// The height of that band for so many lines (0 for none).
int CaptionBandHeight(size_t lines);

// What the injection picture marks, in screen pixels. pluginNote, when not empty, is written
// inside the plug-in window's outline, a line per '\n': why that window shows as it does.
struct InjectionMarks {
    RECT owner = {};
    RECT dialog = {};
    RECT plugin = {};  // empty: not outlined
    POINT click = {};
    POINT centre = {};
    std::string pluginNote;
};

// Saves a PNG of the whole screen with the owner's, the dialog's and the plug-in window's
// rectangles outlined and the injected click point and the dialog's centre marked.
bool SaveInjectionPng(const std::string& path, const InjectionMarks& marks);

// The colours of the annotations, as the legend of the picture names them.
constexpr COLORREF kOwnerOutlineColour = RGB(0, 96, 255);
constexpr COLORREF kDialogOutlineColour = RGB(255, 144, 0);
constexpr COLORREF kClickMarkColour = RGB(230, 0, 0);
constexpr COLORREF kCentreMarkColour = RGB(0, 176, 0);
constexpr COLORREF kPluginOutlineColour = RGB(110, 110, 110);
