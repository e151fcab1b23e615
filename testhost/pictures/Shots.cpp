#include "testhost/pictures/Shots.h"

#include <algorithm>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"
#include "testhost/pictures/Png.h"
#include "testhost/record/CoordinateText.h"

// Screenshots are copied from the screen itself, so they show what a person in front of the
// display would have seen at that moment, other windows and all. GDI+ turns them into PNG.

namespace {

using OwnedBitmap = OwnedGdiObject<HBITMAP>;

const int kCaptionLineHeight = 22;

// A copy of the screen pixels inside rect (screen coordinates); parts beyond the screen
// come out black. Empty on failure.
OwnedBitmap CopyScreenArea(const RECT& rect) {
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return OwnedBitmap();
    OwnedScreenDc screenDc(GetDC(nullptr));
    if (!screenDc) return OwnedBitmap();
    OwnedMemoryDc memoryDc(CreateCompatibleDC(screenDc.Get()));
    if (!memoryDc) return OwnedBitmap();
    OwnedBitmap bitmap(CreateCompatibleBitmap(screenDc.Get(), width, height));
    if (!bitmap) return bitmap;
    SelectedObject selected(memoryDc.Get(), bitmap.Get());
    PatBlt(memoryDc.Get(), 0, 0, width, height, BLACKNESS);
    // Copy only what lies on the screen: a source reaching beyond it is not copied at all.
    RECT screen;
    RECT visible = {};
    GetWindowRect(GetDesktopWindow(), &screen);
    IntersectRect(&visible, &rect, &screen);
    bool copied = IsRectEmpty(&visible) ||
                  BitBlt(memoryDc.Get(), visible.left - rect.left, visible.top - rect.top,
                         visible.right - visible.left, visible.bottom - visible.top, screenDc.Get(),
                         visible.left, visible.top, SRCCOPY | CAPTUREBLT);
    return copied ? std::move(bitmap) : OwnedBitmap();
}

// The annotations are drawn with plain GDI onto the captured pixels: its text output uses the
// fonts every Windows (and Wine) has, where GDI+ may find no font family at all.
class Annotator {
public:
    Annotator(HDC dc, const RECT& screen) : dc(dc), originX(screen.left), originY(screen.top) {}

    void Outline(const RECT& rect, COLORREF colour, int thickness) {
        OwnedGdiObject<HPEN> pen(CreatePen(PS_SOLID, thickness, colour));
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rect.left - originX, rect.top - originY, rect.right - originX,
                  rect.bottom - originY);
    }

    // A ring with four arms and the exact pixel filled, so the mark shows the point itself.
    void Crosshair(POINT at, COLORREF colour, int arm) {
        const int ring = arm / 3 + 2;
        int x = at.x - originX;
        int y = at.y - originY;
        {
            OwnedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 2, colour));
            SelectedObject selectedPen(dc, pen.Get());
            SelectedObject selectedBrush(dc, GetStockObject(NULL_BRUSH));
            Line(x - arm, y, x - ring, y);
            Line(x + ring, y, x + arm, y);
            Line(x, y - arm, x, y - ring);
            Line(x, y + ring, x, y + arm);
            Ellipse(dc, x - ring, y - ring, x + ring + 1, y + ring + 1);
        }
        RECT dot = {x - 1, y - 1, x + 2, y + 2};
        Fill(dot, colour);
    }

    void Box(const RECT& rect, COLORREF fill, COLORREF frame) {
        Fill(Shifted(rect), fill);
        OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(frame));
        RECT shifted = Shifted(rect);
        FrameRect(dc, &shifted, brush.Get());
    }

    void Text(int x, int y, const std::string& text) {
        OwnedGdiObject<HFONT> font(CreateFontA(
            -14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma"));
        SelectedObject selectedFont(dc, font.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        std::wstring wide = Widen(text);
        TextOutW(dc, x - originX, y - originY, wide.c_str(), static_cast<int>(wide.size()));
    }

private:
    void Line(int x1, int y1, int x2, int y2) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    }
    void Fill(const RECT& rect, COLORREF colour) {
        OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
        FillRect(dc, &rect, brush.Get());
    }
    RECT Shifted(const RECT& rect) const {
        return {rect.left - originX, rect.top - originY, rect.right - originX,
                rect.bottom - originY};
    }

    HDC dc;
    int originX;
    int originY;
};

bool Overlaps(const RECT& a, const RECT& b) {
    RECT overlap;
    return IntersectRect(&overlap, &a, &b) != FALSE;
}

// The screen corner where the legend hides least of what the picture is about: never the
// dialog if it can be helped, then as little of the owner as possible.
RECT PlaceLegend(const RECT& screen, int width, int height, const RECT& ownerRect,
                 const RECT& dialogRect) {
    const int margin = 10;
    RECT best = {};
    int bestCost = 1 << 30;
    for (int corner = 0; corner < 4; ++corner) {
        LONG left = (corner & 1) ? screen.right - margin - width : screen.left + margin;
        LONG top = (corner & 2) ? screen.bottom - margin - height : screen.top + margin;
        RECT candidate = {left, top, left + width, top + height};
        int cost =
            (Overlaps(candidate, dialogRect) ? 2 : 0) + (Overlaps(candidate, ownerRect) ? 1 : 0);
        if (cost < bestCost) {
            bestCost = cost;
            best = candidate;
        }
    }
    return best;
}

void Annotate(Annotator& annotator, const RECT& screen, const InjectionMarks& marks) {
    bool withPlugin = !IsRectEmpty(&marks.plugin);
    if (withPlugin) {
        annotator.Outline(marks.plugin, kPluginOutlineColour, 2);
        // A line per '\n', as it stands in the note.
        int y = marks.plugin.top + 8;
        for (size_t start = 0; start < marks.pluginNote.size(); y += 20) {
            size_t end = marks.pluginNote.find('\n', start);
            if (end == std::string::npos) end = marks.pluginNote.size();
            annotator.Text(marks.plugin.left + 8, y, marks.pluginNote.substr(start, end - start));
            start = end + 1;
        }
    }
    annotator.Outline(marks.owner, kOwnerOutlineColour, 3);
    annotator.Outline(marks.dialog, kDialogOutlineColour, 3);
    annotator.Crosshair(marks.centre, kCentreMarkColour, 18);
    annotator.Crosshair(marks.click, kClickMarkColour, 18);

    enum Swatch { OwnerBox, DialogBox, PluginBox, ClickMark, CentreMark };
    struct Row {
        Swatch swatch;
        std::string text;
    };
    std::vector<Row> rows = {{OwnerBox, "owner window " + RectCornersText(marks.owner)},
                             {DialogBox, "dialog " + RectCornersText(marks.dialog)}};
    if (withPlugin) rows.push_back({PluginBox, "plug-in window " + RectCornersText(marks.plugin)});
    rows.push_back({ClickMark, "injected click " + PointText(marks.click)});
    rows.push_back({CentreMark, "dialog centre " + PointText(marks.centre)});

    const int lineHeight = 24;
    RECT box = PlaceLegend(screen, 330, static_cast<int>(rows.size()) * lineHeight + 12,
                           marks.owner, marks.dialog);
    annotator.Box(box, RGB(250, 250, 250), RGB(64, 64, 64));
    for (size_t i = 0; i < rows.size(); ++i) {
        int rowTop = box.top + 6 + static_cast<int>(i) * lineHeight;
        int swatchLeft = box.left + 10;
        RECT swatch = {swatchLeft, rowTop + 5, swatchLeft + 22, rowTop + 19};
        POINT mark = {swatchLeft + 11, rowTop + 12};
        switch (rows[i].swatch) {
        case OwnerBox:
            annotator.Outline(swatch, kOwnerOutlineColour, 3);
            break;
        case DialogBox:
            annotator.Outline(swatch, kDialogOutlineColour, 3);
            break;
        case PluginBox:
            annotator.Outline(swatch, kPluginOutlineColour, 2);
            break;
        case ClickMark:
            annotator.Crosshair(mark, kClickMarkColour, 10);
            break;
        case CentreMark:
            annotator.Crosshair(mark, kCentreMarkColour, 10);
            break;
        }
        annotator.Text(swatchLeft + 34, rowTop + 4, rows[i].text);
    }
}

}  // namespace

int CaptionBandHeight(size_t lines) {
    return lines == 0 ? 0 : 12 + static_cast<int>(lines) * kCaptionLineHeight;
}

bool SaveCaptionedWindowPng(HWND window, const std::string& path,
                            const std::vector<std::string>& caption) {
    if (!window || !IsWindow(window)) return false;
    // A window of this thread may still owe its first paint (it was just shown); have it
    // drawn now. Another thread's window is taken as it stands, since waiting for that thread
    // could block on a thread that waits for us.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    GdiplusSession session;
    if (!session.ok) return false;
    OwnedBitmap windowPixels = CopyScreenArea(rect);
    if (!windowPixels) return false;
    // The window, and below it the caption, on a white page.
    int width = rect.right - rect.left;
    int windowHeight = rect.bottom - rect.top;
    int height = windowHeight + CaptionBandHeight(caption.size());
    OwnedScreenDc screenDc(GetDC(nullptr));
    if (!screenDc) return false;
    OwnedBitmap page(CreateCompatibleBitmap(screenDc.Get(), width, height));
    OwnedMemoryDc pageDc(CreateCompatibleDC(screenDc.Get()));
    OwnedMemoryDc windowDc(CreateCompatibleDC(screenDc.Get()));
    if (!page || !pageDc || !windowDc) return false;
    {
        SelectedObject selectedPage(pageDc.Get(), page.Get());
        SelectedObject selectedWindow(windowDc.Get(), windowPixels.Get());
        PatBlt(pageDc.Get(), 0, 0, width, height, WHITENESS);
        BitBlt(pageDc.Get(), 0, 0, rect.right - rect.left, windowHeight, windowDc.Get(), 0, 0,
               SRCCOPY);
        Annotator annotator(pageDc.Get(), RECT{0, 0, width, height});
        for (size_t i = 0; i < caption.size(); ++i)
            annotator.Text(8, windowHeight + 6 + static_cast<int>(i) * kCaptionLineHeight,
                           caption[i]);
    }
    return SaveBitmapPng(page.Get(), path);
}

bool SaveInjectionPng(const std::string& path, const InjectionMarks& marks) {
    RECT screen;
    if (!GetWindowRect(GetDesktopWindow(), &screen)) return false;
    GdiplusSession session;
    if (!session.ok) return false;
    OwnedBitmap pixels = CopyScreenArea(screen);
    if (!pixels) return false;
    {
        OwnedMemoryDc memoryDc(CreateCompatibleDC(nullptr));
        if (!memoryDc) return false;
        SelectedObject selected(memoryDc.Get(), pixels.Get());
        Annotator annotator(memoryDc.Get(), screen);
        Annotate(annotator, screen, marks);
    }
    return SaveBitmapPng(pixels.Get(), path);
}
