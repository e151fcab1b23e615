#include "testhost/pictures/TimelineLayout.h"

#include <algorithm>
#include <cmath>

#include "testhost/pictures/TimelineLegend.h"

namespace {

const int kTitleHeight = 32;
const int kLogHeight = 44;  // two rows of labels, for lines appended close together
const int kMarkLaneHeight = 28;
const int kStripTitleHeight = 22;
const int kStripHeight = 130;
const int kAxisHeight = 30;
const int kPanelGap = 18;
const int kCaptionHeight = 30;

// Bars that overlap in time (a call nested in another, its dialogs) go on rows of their own.
std::vector<int> AssignRows(const std::vector<TimelineBar>& bars, long long endMs, int& rows) {
    std::vector<long long> rowEnds;
    std::vector<int> assigned;
    for (const TimelineBar& bar : bars) {
        long long to = bar.toMs >= 0 ? bar.toMs : endMs;
        // Takes the first row whose last bar has ended; a bar may start just where another ends.
        // Bars of 0 to 500, 100 to 300 and 300 to 400 get rows 0, 1 and 1.
        size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] > bar.fromMs) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(0);
        // A bar without length still holds its row for 1 ms, so two at the same moment don't cover
        // each other.
        rowEnds[row] = std::max(to, bar.fromMs + 1);
        assigned.push_back(static_cast<int>(row));
    }
    rows = std::max(1, static_cast<int>(rowEnds.size()));
    return assigned;
}

long long LatestMoment(const Timeline& timeline) {
    long long latest = timeline.endMs;
    for (const TimelineBar& bar : timeline.calls) latest = std::max(latest, bar.toMs);
    for (const TimelineBar& bar : timeline.dialogs) latest = std::max(latest, bar.toMs);
    for (const TimelineMark& mark : timeline.problems) latest = std::max(latest, mark.ms);
    return std::max(latest, timeline.processEnd.ms);
}

// Where the run's first call began, 0 for a run without calls.
long long FirstCallMs(const Timeline& timeline) {
    if (timeline.calls.empty()) return 0;
    long long first = timeline.calls.front().fromMs;
    for (const TimelineBar& bar : timeline.calls) first = std::min(first, bar.fromMs);
    return first;
}

long long LongestOf(const TimelineSeries& series) {
    TimelineWait longest;
    long long length = 0;
    return LongestWait(series, longest, length) ? length : 0;
}

// A step of 1, 2 or 5 times a power of ten that puts at most about twelve ticks on the axis.
long long TickStep(long long scaleMs) {
    // Tries 10, 20, 50, 100 and so on. For 7300 ms a step of 500 would give 14 ticks, so 1000 is
    // taken.
    long long step = 10;
    while (true) {
        for (long long factor : {1LL, 2LL, 5LL}) {
            if (scaleMs / (step * factor) <= 12) return step * factor;
        }
        step *= 10;
    }
}

RECT Band(int top, int height) {
    return {TimelineLayout::kPlotLeft, top, TimelineLayout::kPlotRight, top + height};
}

}  // namespace

LONG TimelinePanelLayout::StripsBottom() const {
    // A strip the run doesn't have is an empty rectangle with bottom 0, so it can't win.
    return std::max({browser.bottom, pings.bottom, inputStrip.bottom});
}

int TimelineLayout::XOf(long long ms) const {
    long long width = kPlotRight - kPlotLeft;
    // With scaleMs 8000 the plot's 1170 pixels put 2000 ms at 190 + 292 = 482. Negative times land
    // on the left edge.
    return kPlotLeft + static_cast<int>(std::max(0LL, ms) * width / std::max(1LL, scaleMs));
}

long long TimelineLayout::MsAt(int x) const {
    return static_cast<long long>(x - kPlotLeft) * scaleMs / (kPlotRight - kPlotLeft);
}

int TimelineLayout::YOf(const RECT& strip, long long ms) const {
    double top = std::log10(static_cast<double>(stripTopMs));
    // Anything up to 1 ms sits on the floor, which keeps zero away from the logarithm, and waits
    // above the scale stop at the top. With a top of 10000, 100 ms lies halfway up.
    double at = ms <= 1 ? 0.0 : std::min(top, std::log10(static_cast<double>(ms)));
    return strip.bottom - 1 - static_cast<int>((strip.bottom - strip.top - 2) * at / top);
}

namespace {

// The time axis, shared by the runs (aligned at their first call when there are several), and
// the top of the strips' log scale, which fits the longest wait of any run.
void SetScales(const std::vector<Timeline>& timelines, TimelineLayout& layout) {
    layout.aligned = timelines.size() > 1;
    if (layout.aligned) {
        for (const Timeline& timeline : timelines)
            layout.alignMs = std::max(layout.alignMs, FirstCallMs(timeline));
    }
    long long latest = 1;
    long long longest = 1;
    for (const Timeline& timeline : timelines) {
        long long shift = layout.aligned ? layout.alignMs - FirstCallMs(timeline) : 0;
        latest = std::max(latest, LatestMoment(timeline) + shift);
        longest = std::max({longest, LongestOf(timeline.browser), timeline.browser.periodMs * 2});
        if (timeline.hasPings)
            longest = std::max({longest, LongestOf(timeline.pings), timeline.pings.periodMs * 2});
        if (timeline.hasInput)
            longest = std::max({longest, LongestOf(timeline.input), timeline.input.periodMs * 2});
    }
    layout.tickMs = TickStep(latest);
    layout.scaleMs = (latest / layout.tickMs + 1) * layout.tickMs;
    layout.stripTopMs = 100;
    while (layout.stripTopMs < longest * 11 / 10) layout.stripTopMs *= 10;
}

// One run's panel from top down: its title, lanes, strips, axis and list of problems.
TimelinePanelLayout LayOutPanel(const Timeline& timeline, const TimelineLayout& layout,
                                TimelineCanvas& canvas, int top) {
    TimelinePanelLayout panel;
    panel.shiftMs = layout.aligned ? layout.alignMs - FirstCallMs(timeline) : 0;
    int callRows = 1;
    int dialogRows = 1;
    panel.callRows = AssignRows(timeline.calls, timeline.endMs, callRows);
    panel.dialogRows = AssignRows(timeline.dialogs, timeline.endMs, dialogRows);
    panel.title = {10, top, TimelineLayout::kWidth - 10, top + kTitleHeight};
    int y = panel.title.bottom;
    panel.calls = Band(y, callRows * TimelineLayout::kRowHeight + 6);
    panel.dialogs = Band(panel.calls.bottom, dialogRows * TimelineLayout::kRowHeight + 6);
    panel.log = Band(panel.dialogs.bottom, kLogHeight);
    panel.input = Band(panel.log.bottom, kMarkLaneHeight);
    panel.problems = Band(panel.input.bottom, kMarkLaneHeight);
    panel.browser = Band(panel.problems.bottom + kStripTitleHeight, kStripHeight);
    y = panel.browser.bottom;
    if (timeline.hasPings) {
        panel.pings = Band(y + kStripTitleHeight, kStripHeight);
        y = panel.pings.bottom;
    }
    if (timeline.hasInput) {
        panel.inputStrip = Band(y + kStripTitleHeight, kStripHeight);
        y = panel.inputStrip.bottom;
    }
    panel.axis = Band(y, kAxisHeight);
    int listHeight = 0;
    for (size_t i = 0; i < timeline.problems.size(); ++i) {
        listHeight +=
            canvas.WrappedHeight(TimelineLayout::kWidth - 80, timeline.problems[i].label) + 2;
    }
    panel.problemList = {40, panel.axis.bottom, TimelineLayout::kWidth - 40,
                         panel.axis.bottom + listHeight};
    panel.whole = {0, top, TimelineLayout::kWidth, panel.problemList.bottom};
    return panel;
}

}  // namespace

TimelineLayout LayoutTimelines(const std::vector<Timeline>& timelines, TimelineCanvas& canvas) {
    TimelineLayout layout;
    SetScales(timelines, layout);
    int top = 10;
    if (layout.aligned) {
        layout.caption = {10, top, TimelineLayout::kWidth - 10, top + kCaptionHeight};
        top = layout.caption.bottom + 6;
    }
    for (const Timeline& timeline : timelines) {
        layout.panels.push_back(LayOutPanel(timeline, layout, canvas, top));
        top = layout.panels.back().whole.bottom + kPanelGap;
    }
    // The legend as high as its entries' rows.
    layout.legend = {10, top, TimelineLayout::kWidth - 10, top};
    int rows = LegendRows(LegendItems(timelines, layout.stripTopMs), canvas, layout.legend);
    layout.legend.bottom = top + 14 + rows * kTimelineLegendRowHeight;
    layout.height = layout.legend.bottom + 10;
    return layout;
}
