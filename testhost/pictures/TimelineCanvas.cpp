/*
 * Wraps the GDI calls for boxes, lines and text on a DC handed in by the caller. The three fonts
 * are made once in the constructor, and both the measuring and the drawing methods pick theirs
 * through FontOf, so a measured width holds for the text drawn later. Text is widened from UTF-8
 * before each call.
 */
#include "testhost/pictures/TimelineCanvas.h"

#include "testhost/base/WidePath.h"

namespace {

HFONT MakeFont(int pixels, int weight) {
    // A negative height asks GDI for the height of the characters themselves; a positive one would
    // include the internal leading and give smaller letters.
    return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

}  // namespace

TimelineCanvas::TimelineCanvas(HDC dcIn)
    : dc(dcIn),
      label(MakeFont(kLabelPx, FW_NORMAL)),
      small(MakeFont(kSmallPx, FW_NORMAL)),
      title(MakeFont(kTitlePx, FW_BOLD)) {
    // Text leaves the pixels between its strokes alone; Label fills a box of its own where a
    // background is wanted.
    SetBkMode(dc, TRANSPARENT);
}

HFONT TimelineCanvas::FontOf(Font font) {
    switch (font) {
    case Font::Small:
        return small.Get();
    case Font::Title:
        return title.Get();
    case Font::Label:
        break;
    }
    return label.Get();
}

void TimelineCanvas::Fill(const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

void TimelineCanvas::Frame(const RECT& rect, COLORREF colour) {
    OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    FrameRect(dc, &rect, brush.Get());
}

void TimelineCanvas::Line(int x1, int y1, int x2, int y2, COLORREF colour, int width, bool dashed) {
    if (dashed) {
        // A dashed pen is one pixel wide at most; dashes of a solid pen keep the width.
        int dx = x2 - x1;
        int dy = y2 - y1;
        int length = dx > dy ? (dx > -dx ? dx : -dx) : (dy > -dy ? dy : -dy);
        const int dash = 8;
        for (int at = 0; at < length; at += 2 * dash) {
            int end = at + dash < length ? at + dash : length;
            Line(x1 + dx * at / length, y1 + dy * at / length, x1 + dx * end / length,
                 y1 + dy * end / length, colour, width, false);
        }
        return;
    }
    OwnedGdiObject<HPEN> pen(CreatePen(PS_SOLID, width, colour));
    // Declared after the pen, so it is destroyed before the pen is.
    SelectedObject selected(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void TimelineCanvas::Text(int x, int y, const std::string& text, COLORREF colour, Font font) {
    std::wstring wide = Widen(text);
    SelectedObject selected(dc, FontOf(font));
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

void TimelineCanvas::Label(int x, int y, const std::string& text, COLORREF colour,
                           COLORREF background, Font font) {
    int height = font == Font::Small ? kSmallPx : font == Font::Title ? kTitlePx : kLabelPx;
    // The box goes down before the text and is two pixels wider on either side; Small text at y
    // 100 gets a box down to 116.
    Fill({x - 2, y, x + TextWidth(text, font) + 2, y + height + 3}, background);
    Text(x, y, text, colour, font);
}

void TimelineCanvas::TextLeftOf(int x, int y, const std::string& text, COLORREF colour, Font font) {
    Text(x - TextWidth(text, font), y, text, colour, font);
}

int TimelineCanvas::Wrapped(const RECT& rect, const std::string& text, COLORREF colour, Font font) {
    std::wstring wide = Widen(text);
    SelectedObject selected(dc, FontOf(font));
    SetTextColor(dc, colour);
    // DrawTextW takes a rectangle it may write to, so it gets a copy. DT_NOPREFIX keeps an
    // ampersand in the text from becoming an underline.
    RECT box = rect;
    return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
                     DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

int TimelineCanvas::TextWidth(const std::string& text, Font font) {
    std::wstring wide = Widen(text);
    SelectedObject selected(dc, FontOf(font));
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

int TimelineCanvas::WrappedHeight(int width, const std::string& text, Font font) {
    std::wstring wide = Widen(text);
    SelectedObject selected(dc, FontOf(font));
    RECT box = {0, 0, width, 0};
    // DT_CALCRECT measures without drawing. The other flags equal those of Wrapped, so the same
    // text breaks alike at the same width.
    return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
                     DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
}
