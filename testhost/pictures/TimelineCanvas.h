#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// Plain GDI drawing on a memory DC in the few shapes the timeline needs, text in UTF-8. It
// measures text on any DC, so the layout and the drawing use the same fonts.
class TimelineCanvas {
public:
    enum class Font { Label, Small, Title };
    static const int kLabelPx = 15;
    static const int kSmallPx = 13;
    static const int kTitlePx = 19;

    explicit TimelineCanvas(HDC dc);

    void Fill(const RECT& rect, COLORREF colour);
    void Frame(const RECT& rect, COLORREF colour);
    void Line(int x1, int y1, int x2, int y2, COLORREF colour, int width = 1, bool dashed = false);
    void Text(int x, int y, const std::string& text, COLORREF colour, Font font = Font::Label);
    // On a box of the background colour, so that it reads over lines and fills.
    void Label(int x, int y, const std::string& text, COLORREF colour, COLORREF background,
               Font font = Font::Label);
    // Ending at x instead of starting there.
    void TextLeftOf(int x, int y, const std::string& text, COLORREF colour,
                    Font font = Font::Label);
    // Wrapped at the rectangle's width; returns the height it took.
    int Wrapped(const RECT& rect, const std::string& text, COLORREF colour,
                Font font = Font::Label);

    int TextWidth(const std::string& text, Font font = Font::Label);
    int WrappedHeight(int width, const std::string& text, Font font = Font::Label);

private:
    HFONT FontOf(Font font);

    HDC dc;
    OwnedGdiObject<HFONT> label;
    OwnedGdiObject<HFONT> small;
    OwnedGdiObject<HFONT> title;
};
