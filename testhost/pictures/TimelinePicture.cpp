/*
 * Paints the timelines into a bitmap in memory and saves it as a PNG. SaveTimelinePng has the
 * layout computed first, since that gives the picture's height, then creates the bitmap, selects
 * it into the device context and lets TimelinePainter draw the caption, a panel for each timeline
 * and the legend. The painter takes lanes, rows and scales from the layout, and turns a run's
 * times into pixels through the shift of the panel being drawn. Within a panel the order of
 * drawing matters, because later fills cover earlier ones.
 */
#include "testhost/pictures/TimelinePicture.h"

#include <algorithm>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/pictures/Png.h"
#include "testhost/pictures/TimelineLegend.h"
#include "testhost/pictures/TimelineLayout.h"

namespace {

const COLORREF kTextColour = RGB(0, 0, 0);
const COLORREF kQuietTextColour = RGB(90, 90, 90);
const COLORREF kGridColour = RGB(226, 226, 226);
const COLORREF kFrameColour = RGB(150, 150, 150);
const COLORREF kStripColour = RGB(250, 250, 250);
const int kProblemBoxWidth = 17;
using Font = TimelineCanvas::Font;

bool IsStall(const TimelineSeries& series, const TimelineWait& wait) {
    return WaitEnd(series, wait) - wait.fromMs > kTimelineStallPeriods * series.periodMs;
}

// Keeps references to the canvas and the layout, so both must outlive it. The private methods that
// place a run's moments depend on shiftMs, which Panel sets before it calls them; called on their
// own they would use the shift of the panel drawn before.
class TimelinePainter {
public:
    TimelinePainter(TimelineCanvas& canvas, const TimelineLayout& layout)
        : canvas(canvas), layout(layout) {}

    // Works from back to front: the stall bands lie under the grid, the grid under the bars and
    // marks. Strip fills its own background and so hides the grid lines inside it. The lines for
    // the process end and for a cut-short run come after the strips, so that they cross them
    // unbroken.
    void Panel(const Timeline& timeline, const TimelinePanelLayout& panel) {
        shiftMs = panel.shiftMs;
        Heading(timeline, panel);
        StallBands(timeline, panel);
        Grid(panel);
        Bars(timeline.calls, panel.callRows, panel.calls, kTimelineCallColour, timeline.endMs);
        Bars(timeline.dialogs, panel.dialogRows, panel.dialogs, kTimelineDialogColour,
             timeline.endMs);
        LogLines(timeline, panel.log);
        Clicks(timeline, panel.input);
        Problems(timeline, panel);
        Strip(timeline.browser, panel.browser, kTimelineProbeColour, "probe every");
        if (timeline.hasPings)
            Strip(timeline.pings, panel.pings, kTimelinePingColour, "ping every");
        if (timeline.hasInput) {
            Strip(timeline.input, panel.inputStrip, kTimelineInputProbeColour, "click every");
            FocusBlocks(timeline, panel.inputStrip);
        }
        ProcessEnd(timeline, panel);
        CutShort(timeline, panel);
        Axis(panel.axis);
    }

    // A run cut short says so where it ended: what is drawn is the run so far.
    void CutShort(const Timeline& timeline, const TimelinePanelLayout& panel) {
        if (timeline.cutShort.empty()) return;
        int x = X(timeline.endMs);
        canvas.Line(x, panel.calls.top, x, panel.StripsBottom(), kTimelineProblemColour, 3);
        std::string text = timeline.cutShort + " at " + SecondsText(timeline.endMs);
        int width = canvas.TextWidth(text);
        // The text stands right of the line if it fits before the plot's edge at 1360, else left
        // of it: at x 1300 a text 100 wide would reach 1406, so it starts at 1194.
        int textX = x + width + 6 <= TimelineLayout::kPlotRight ? x + 6 : x - 6 - width;
        canvas.Label(textX, panel.calls.top + 5, text, kTimelineProblemColour,
                     kTimelineBackgroundColour);
    }

    void Caption(const std::vector<Timeline>& timelines) {
        if (IsRectEmpty(&layout.caption)) return;
        std::string text = "Compared: " + std::to_string(timelines.size()) +
                           " runs, each titled above its lanes, aligned at the start of their "
                           "first call (0 s on every axis)";
        canvas.Text(layout.caption.left, layout.caption.top + 6, text, kTextColour);
    }

    void Legend(const std::vector<LegendItem>& items) {
        canvas.Frame(layout.legend, kFrameColour);
        std::vector<POINT> places = LegendPlaces(items, canvas, layout.legend);
        for (size_t i = 0; i < items.size(); ++i) Swatch(items[i], places[i].x, places[i].y);
    }

private:
    // For times of the run: with a shift of 300 the run's 200 ms lies at 500 ms of the plot. Grid
    // and Axis step through times of the plot and call layout.XOf directly, as the shift would
    // move their ticks.
    int X(long long ms) const { return layout.XOf(ms + shiftMs); }

    // The plot's first tick: the ticks fall on whole steps from alignMs.
    long long FirstTick() const { return layout.alignMs % layout.tickMs; }

    void Swatch(const LegendItem& item, int x, int y) {
        RECT swatch = {x, y + 3, x + 24, y + 15};
        switch (item.kind) {
        case LegendItem::Bar:
        case LegendItem::Shade:
            canvas.Fill(swatch, item.colour);
            break;
        case LegendItem::Mark:
            canvas.Fill({x + 10, y, x + 13, y + 18}, item.colour);
            break;
        case LegendItem::Dashed:
            canvas.Line(x, y + 9, x + 24, y + 9, item.colour, 2, true);
            break;
        case LegendItem::Line:
            canvas.Line(x, y + 9, x + 24, y + 9, item.colour, 3);
            break;
        case LegendItem::Box:
            canvas.Fill({x + 5, y, x + 19, y + 18}, item.colour);
            break;
        }
        canvas.Text(x + 32, y + 1, item.text, kTextColour, Font::Small);
    }

    void Heading(const Timeline& timeline, const TimelinePanelLayout& panel) {
        canvas.Text(panel.title.left, panel.title.top + 6, timeline.title, kTextColour,
                    Font::Title);
        canvas.TextLeftOf(
            panel.title.right, panel.title.top + 10,
            timeline.cutShort.empty()
                ? "the run took " + SecondsText(timeline.endMs)
                : timeline.cutShort + " after " + SecondsText(timeline.endMs) + ": the run so far",
            kQuietTextColour);
        const int labelX = 14;
        canvas.Text(labelX, panel.calls.top + 5, "calls", kTextColour);
        canvas.Text(labelX, panel.dialogs.top + 5, "dialogs", kTextColour);
        canvas.Text(labelX, panel.log.top + 5, "c:\\log.txt", kTextColour);
        canvas.Text(labelX, panel.input.top + 5, "input", kTextColour);
        canvas.Text(labelX, panel.problems.top + 5, "problems", kTextColour);
    }

    // The browser window's stalls, shaded across the lanes, so they stand against the calls
    // and the dialogs that caused them.
    void StallBands(const Timeline& timeline, const TimelinePanelLayout& panel) {
        for (const TimelineWait& wait : timeline.browser.waits) {
            if (!IsStall(timeline.browser, wait)) continue;
            canvas.Fill({X(wait.fromMs), panel.calls.top, X(WaitEnd(timeline.browser, wait)) + 1,
                         panel.problems.bottom},
                        kTimelineStallLaneColour);
        }
    }

    void Grid(const TimelinePanelLayout& panel) {
        int bottom = panel.StripsBottom();
        for (long long at = FirstTick(); at <= layout.scaleMs; at += layout.tickMs)
            canvas.Line(layout.XOf(at), panel.calls.top, layout.XOf(at), bottom, kGridColour);
        for (const RECT* pLane : {&panel.calls, &panel.dialogs, &panel.log, &panel.input})
            canvas.Line(10, pLane->bottom, TimelineLayout::kPlotRight, pLane->bottom, kGridColour);
    }

    void Bars(const std::vector<TimelineBar>& bars, const std::vector<int>& rows, const RECT& lane,
              COLORREF colour, long long endMs) {
        for (size_t i = 0; i < bars.size(); ++i) {
            const TimelineBar& bar = bars[i];
            // rows[i] belongs to bars[i], so both vectors must run in parallel. Row 2 starts 3 + 2
            // * 24 = 51 below the lane's top, and a bar is 20 high, which leaves 4 between rows.
            int top = lane.top + 3 + rows[i] * TimelineLayout::kRowHeight;
            long long to = bar.toMs >= 0 ? bar.toMs : endMs;
            // At least 2 pixels wide, so that a call too short for the scale still shows.
            RECT rect = {X(bar.fromMs), top, std::max(X(to), X(bar.fromMs) + 2),
                         top + TimelineLayout::kRowHeight - 4};
            canvas.Fill(rect, colour);
            if (bar.markMs >= 0) {
                int x = X(bar.markMs);
                canvas.Fill({x - 1, top - 2, x + 2, rect.bottom + 2}, kTimelineAnswerColour);
            }
            std::string label = bar.label + (bar.toMs < 0 ? " (still open at the end)" : "");
            int labelWidth = canvas.TextWidth(label);
            int x = static_cast<int>(rect.left) + 4;
            // A label that the answer's mark would cross starts after the mark.
            if (bar.markMs >= 0) {
                int markX = X(bar.markMs);
                // Moves the label only if the mark's three pixels meet the label's span; a mark
                // beyond the end of the text leaves it at the bar's start.
                if (markX + 2 > x && markX - 1 < x + labelWidth) x = markX + 5;
            }
            // A label that would run off the picture ends at its edge instead.
            x = std::min(x, TimelineLayout::kWidth - 8 - labelWidth);
            // The left limit is applied last and so wins: a label too wide for the picture starts
            // at 192 and runs off on the right, not over the lane names.
            canvas.Text(std::max(x, TimelineLayout::kPlotLeft + 2), top + 2, label, kTextColour);
        }
    }

    // Labels that would run into the previous one go on the second row.
    void LogLines(const Timeline& timeline, const RECT& lane) {
        int rowEnds[2] = {0, 0};
        for (const TimelineMark& mark : timeline.logLines) {
            int x = X(mark.ms);
            canvas.Fill({x - 1, lane.top + 2, x + 2, lane.bottom - 2}, kTimelineLogColour);
            // A label 100 wide at mark 200 fills the first row up to 309, so a mark at 250 writes
            // on the second row, and one at 306 on the first again, as 306 + 4 is past 309. If
            // neither row is free, the label goes on the first.
            int row = x + 4 >= rowEnds[0] ? 0 : x + 4 >= rowEnds[1] ? 1 : 0;
            int y = lane.top + 3 + row * 19;
            canvas.Text(x + 5, y, mark.label, kTimelineLogColour);
            rowEnds[row] = x + 5 + canvas.TextWidth(mark.label) + 4;
        }
    }

    void Clicks(const Timeline& timeline, const RECT& lane) {
        for (const TimelineMark& mark : timeline.clicks) {
            int x = X(mark.ms);
            int middle = (lane.top + lane.bottom) / 2;
            canvas.Fill({x - 1, lane.top + 2, x + 2, lane.bottom - 2}, kTimelineClickColour);
            canvas.Fill({x - 6, middle - 1, x + 7, middle + 2}, kTimelineClickColour);
            canvas.Text(x + 9, lane.top + 5, mark.label + " at " + SecondsText(mark.ms),
                        kTimelineClickColour);
        }
    }

    // Each problem a numbered box where it was seen, its text listed under the axis.
    void Problems(const Timeline& timeline, const TimelinePanelLayout& panel) {
        const RECT& lane = panel.problems;
        if (timeline.problems.empty())
            canvas.Text(lane.left + 4, lane.top + 5, "none", kQuietTextColour);
        // Boxes of problems seen close together stand side by side, and within the picture.
        std::vector<int> lefts;
        // First pass, left to right: a box is centred on its moment, unless the box before it
        // reaches there; then it moves right, leaving a gap of 2.
        int nextFree = 0;
        for (const TimelineMark& mark : timeline.problems) {
            lefts.push_back(std::max(X(mark.ms) - 8, nextFree));
            nextFree = lefts.back() + kProblemBoxWidth + 2;
        }
        int rightmost = TimelineLayout::kWidth - 10;
        // Second pass, from the last box back: boxes past 1390 move left and push their neighbours
        // along. Two problems at x 1385 get 1377 and 1396 at first, then 1354 and 1373. Testing i
        // before the decrement lets the unsigned index reach 0 and stop there, and skips an empty
        // list.
        for (size_t i = lefts.size(); i-- > 0;) {
            lefts[i] = std::min(lefts[i], rightmost - kProblemBoxWidth);
            rightmost = lefts[i] - 2;
        }
        int listY = panel.problemList.top;
        for (size_t i = 0; i < timeline.problems.size(); ++i) {
            const TimelineMark& mark = timeline.problems[i];
            std::string number = std::to_string(i + 1);
            canvas.Fill({lefts[i], lane.top + 4, lefts[i] + kProblemBoxWidth, lane.bottom - 4},
                        kTimelineProblemColour);
            canvas.Text(lefts[i] + 4, lane.top + 5, number, kTimelineBackgroundColour);
            std::string text = number + "  at " + SecondsText(mark.ms) + ": " + mark.label;
            // The result of Wrapped is used as the height the text took, so a problem that fills
            // several lines moves the later ones down.
            listY += canvas.Wrapped({panel.problemList.left, listY, panel.problemList.right,
                                     panel.problemList.bottom},
                                    text, kTimelineProblemColour) +
                     2;
        }
    }

    // Draws from back to front: background, stall shading, scale lines, the waits, then the period
    // and limit lines, which would vanish under the waits if drawn sooner. The frame comes last
    // because the background and the lines reach the strip's edges.
    void Strip(const TimelineSeries& series, const RECT& strip, COLORREF colour,
               const char* periodWord) {
        canvas.Text(strip.left, strip.top - 20, series.title + " (log scale)", kTextColour);
        canvas.Fill(strip, kStripColour);
        for (const TimelineWait& wait : series.waits) {
            if (IsStall(series, wait))
                canvas.Fill(
                    {X(wait.fromMs), strip.top + 1, X(WaitEnd(series, wait)) + 1, strip.bottom - 1},
                    kTimelineStallColour);
        }
        // As stripTopMs is a power of ten, the last line falls on the top of the scale: 1000 gives
        // lines at 1, 10, 100 and 1000 ms, the last written as 1 s.
        for (long long ms = 1; ms <= layout.stripTopMs; ms *= 10) {
            int y = layout.YOf(strip, ms);
            canvas.Line(strip.left, y, strip.right, y, kGridColour);
            canvas.TextLeftOf(strip.left - 6, y - 8,
                              ms < 1000 ? std::to_string(ms) + " ms" : SecondsText(ms),
                              kQuietTextColour, Font::Small);
        }
        Waits(series, strip, colour);
        int periodY = layout.YOf(strip, series.periodMs);
        canvas.Line(strip.left, periodY, strip.right, periodY, kTimelinePeriodColour, 2, true);
        std::string period =
            std::string(periodWord) + " " + std::to_string(series.periodMs) + " ms";
        canvas.Label(strip.right - 6 - canvas.TextWidth(period, Font::Small), periodY - 18, period,
                     kTimelinePeriodColour, kStripColour, Font::Small);
        // Filled only when the limit is too high for the scale and so has no line; Longest then
        // adds it to the note above the strip. A limitMs of 0 or less means no limit, and nothing
        // is said.
        std::string limit;
        if (series.limitMs > 0 && series.limitMs <= layout.stripTopMs) {
            int y = layout.YOf(strip, series.limitMs);
            canvas.Line(strip.left, y, strip.right, y, kTimelineLimitColour, 2);
            std::string text = "--hang-timeout " + SecondsText(series.limitMs);
            canvas.Label(strip.right - 6 - canvas.TextWidth(text, Font::Small), y + 3, text,
                         kTimelineLimitColour, kStripColour, Font::Small);
        } else if (series.limitMs > 0) {
            limit = "--hang-timeout " + SecondsText(series.limitMs) + " lies above this scale";
        }
        Longest(series, strip, limit);
        canvas.Frame(strip, kFrameColour);
    }

    // Each pixel column shows the longest any wait had lasted by the column's end.
    void Waits(const TimelineSeries& series, const RECT& strip, COLORREF colour) {
        for (int x = strip.left; x < strip.right; ++x) {
            // MsAt gives a time of the plot; taking the shift off undoes what X adds, so the
            // column can be compared with the waits' own times.
            long long from = layout.MsAt(x) - shiftMs;
            long long to = layout.MsAt(x + 1) - shiftMs;
            long long deepest = 0;
            for (const TimelineWait& wait : series.waits) {
                long long end = WaitEnd(series, wait);
                if (wait.fromMs >= to || end <= from) continue;
                deepest = std::max(deepest, std::min(to, end) - wait.fromMs);
            }
            // The log scale starts at 1 ms, so a column without a wait that long stays empty.
            if (deepest >= 1)
                canvas.Fill({x, layout.YOf(strip, deepest), x + 1, strip.bottom - 1}, colour);
        }
    }

    // Puts the space after the words here, so that callers can set the number straight behind it
    // even when countedWhere is null.
    static std::string Where(const TimelineSeries& series) {
        return series.countedWhere != nullptr ? std::string(series.countedWhere) + " " : "";
    }

    // A stall is written as a label inside the strip, near the moment it began; a shorter longest
    // wait becomes a quiet note above the strip. At a period of 100 ms, 300 ms reads as no stall
    // and 301 ms gets the label. The limit text joins the note in each case, after a semicolon if
    // the note already has words.
    void Longest(const TimelineSeries& series, const RECT& strip, const std::string& limit) {
        TimelineWait longest;
        long long length = 0;
        std::string note;
        if (!LongestWait(series, longest, length)) {
            note = series.countedWhere == nullptr ? "no waits recorded"
                                                  : std::string("no waits ") + series.countedWhere;
        } else if (length > kTimelineStallPeriods * series.periodMs) {
            std::string text = "longest stall " + Where(series) + std::to_string(length) + " ms" +
                               (longest.toMs < 0 ? std::string(", ") + series.unanswered : "");
            int x = X(longest.fromMs) + 4;
            int width = canvas.TextWidth(text);
            if (x + width > strip.right - 4) x = strip.right - 4 - width;
            canvas.Label(x, strip.top + 4, text, kTimelineProblemColour, kTimelineStallColour);
        } else {
            note = "longest wait " + Where(series) + std::to_string(length) + " ms: no stall";
        }
        if (!limit.empty()) note += (note.empty() ? "" : "; ") + limit;
        canvas.TextLeftOf(strip.right, strip.top - 20, note, kQuietTextColour, Font::Small);
    }

    // A mark through the strip where each focus move began, its block written beside it low
    // in the strip, clear of the longest stall's label at the top.
    void FocusBlocks(const Timeline& timeline, const RECT& strip) {
        for (const TimelineMark& mark : timeline.focusBlocks) {
            int x = X(mark.ms);
            canvas.Fill({x - 1, strip.top + 1, x + 2, strip.bottom - 1}, kTimelineFocusBlockColour);
            int width = canvas.TextWidth(mark.label, Font::Small);
            int textX = x + width + 6 <= strip.right ? x + 5 : x - 5 - width;
            canvas.Label(textX, strip.bottom - 22, mark.label, kTimelineFocusBlockColour,
                         kStripColour, Font::Small);
        }
    }

    void ProcessEnd(const Timeline& timeline, const TimelinePanelLayout& panel) {
        if (timeline.processEnd.ms < 0) return;
        int x = X(timeline.processEnd.ms);
        int bottom = panel.StripsBottom();
        canvas.Line(x, panel.calls.top, x, bottom, kTimelineProcessEndColour, 3);
        std::string text = timeline.processEnd.label + " at " + SecondsText(timeline.processEnd.ms);
        int width = canvas.TextWidth(text);
        int textX = x + width + 6 <= TimelineLayout::kPlotRight ? x + 6 : x - 6 - width;
        // Stands in the input lane, while CutShort writes in the calls lane, so the two texts keep
        // apart when both moments lie close together.
        canvas.Text(textX, panel.input.top + 5, text, kTimelineProcessEndColour);
    }

    // Aligned runs count from the start of their first call, at alignMs of the plot.
    void Axis(const RECT& axis) {
        canvas.Line(axis.left, axis.top, axis.right, axis.top, kTextColour);
        for (long long at = FirstTick(); at <= layout.scaleMs; at += layout.tickMs) {
            int x = layout.XOf(at);
            canvas.Line(x, axis.top, x, axis.top + 6, kTextColour);
            // The tick is placed by the plot's time but labelled from alignMs, so the one at
            // alignMs itself reads 0 s.
            std::string text = SecondsText(at - layout.alignMs);
            canvas.Text(x - canvas.TextWidth(text) / 2, axis.top + 8, text, kTextColour);
        }
        canvas.Text(14, axis.top + 8, layout.aligned ? "from its first call" : "time in the run",
                    kQuietTextColour);
    }

    TimelineCanvas& canvas;
    const TimelineLayout& layout;
    long long shiftMs = 0;  // the panel's, added to its run's times
};

}  // namespace

std::string SecondsText(long long ms) {
    std::string text = std::to_string(ms / 1000);
    long long rest = (ms < 0 ? -ms : ms) % 1000;
    // A rest of 0 must skip this, as the loop would strip all three zeros and then call back() on
    // an empty string.
    if (rest != 0) {
        std::string digits = std::to_string(1000 + rest).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text + " s";
}

bool SaveTimelinePng(const std::string& path, const std::vector<Timeline>& timelines) {
    // Declared first so that it is destroyed last, after the bitmap and the device context, on the
    // early returns too.
    GdiplusSession session;
    if (!session.ok) return false;
    OwnedMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return false;
    TimelineCanvas canvas(dc.Get());
    // Takes the canvas before the bitmap exists, because the bitmap's height comes out of this
    // step.
    TimelineLayout layout = LayoutTimelines(timelines, canvas);
    std::vector<LegendItem> legend = LegendItems(timelines, layout.stripTopMs);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = TimelineLayout::kWidth;
    info.bmiHeader.biHeight = -layout.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    OwnedGdiObject<HBITMAP> bitmap(
        CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &pBits, nullptr, 0));
    if (!bitmap) return false;
    {
        // The block destroys this selection before the bitmap is handed on for saving.
        SelectedObject selected(dc.Get(), bitmap.Get());
        canvas.Fill({0, 0, TimelineLayout::kWidth, layout.height}, kTimelineBackgroundColour);
        TimelinePainter painter(canvas, layout);
        painter.Caption(timelines);
        for (size_t i = 0; i < timelines.size(); ++i) painter.Panel(timelines[i], layout.panels[i]);
        painter.Legend(legend);
        // GDI may still hold drawing calls in its batch; they must reach the bitmap's memory
        // before its pixels are read.
        GdiFlush();
    }
    return SaveBitmapPng(bitmap.Get(), path);
}
