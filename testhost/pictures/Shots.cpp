#include "testhost/pictures/Shots.h"

#include <string>

#include "testhost/base/Owned.h"
#include "testhost/base/WidePath.h"
#include "testhost/pictures/Png.h"
#include "testhost/record/CoordinateText.h"

// Screenshots are copied from the screen itself, so they show what a person in front of the
// display would have seen at that moment, other windows and all. GDI+ turns them into PNG.

namespace {

using OwnedBitmap = OwnedGdiObject<HBITMAP>;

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

    void Text(int x, int y, const char* text) {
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

void Annotate(Annotator& annotator, const RECT& screen, const RECT& ownerRect,
              const RECT& dialogRect, POINT clickPoint, POINT centrePoint) {
    annotator.Outline(ownerRect, kOwnerOutlineColour, 3);
    annotator.Outline(dialogRect, kDialogOutlineColour, 3);
    annotator.Crosshair(centrePoint, kCentreMarkColour, 18);
    annotator.Crosshair(clickPoint, kClickMarkColour, 18);

    const std::string lines[4] = {
        "owner window " + RectCornersText(ownerRect), "dialog " + RectCornersText(dialogRect),
        "injected click " + PointText(clickPoint), "dialog centre " + PointText(centrePoint)};

    const int lineHeight = 24;
    RECT box = PlaceLegend(screen, 320, 4 * lineHeight + 12, ownerRect, dialogRect);
    annotator.Box(box, RGB(250, 250, 250), RGB(64, 64, 64));
    for (int i = 0; i < 4; ++i) {
        int rowTop = box.top + 6 + i * lineHeight;
        int swatchLeft = box.left + 10;
        if (i == 0)
            annotator.Outline({swatchLeft, rowTop + 5, swatchLeft + 22, rowTop + 19},
                              kOwnerOutlineColour, 3);
        if (i == 1)
            annotator.Outline({swatchLeft, rowTop + 5, swatchLeft + 22, rowTop + 19},
                              kDialogOutlineColour, 3);
        if (i == 2) annotator.Crosshair({swatchLeft + 11, rowTop + 12}, kClickMarkColour, 10);
        if (i == 3) annotator.Crosshair({swatchLeft + 11, rowTop + 12}, kCentreMarkColour, 10);
        annotator.Text(swatchLeft + 34, rowTop + 4, lines[i].c_str());
    }
}

}  // namespace

bool SaveWindowPng(HWND window, const std::string& path) {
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
    OwnedBitmap pixels = CopyScreenArea(rect);
    if (!pixels) return false;
    return SaveBitmapPng(pixels.Get(), path);
}

bool SaveInjectionPng(const std::string& path, const RECT& ownerRect, const RECT& dialogRect,
                      POINT clickPoint, POINT centrePoint) {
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
        Annotate(annotator, screen, ownerRect, dialogRect, clickPoint, centrePoint);
    }
    return SaveBitmapPng(pixels.Get(), path);
}
