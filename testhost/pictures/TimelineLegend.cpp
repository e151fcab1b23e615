/*
 * Decides which entries the legend carries and where each one stands. LegendItems goes through the
 * timelines, noting which kinds of thing occur, and then appends the matching entries in a fixed
 * order. LegendPlaces flows those entries into rows by their measured text width. LegendRows
 * counts rows from that same placement, so a box sized by it agrees with what is later drawn.
 */
#include "testhost/pictures/TimelineLegend.h"

#include "testhost/pictures/TimelineLayout.h"

namespace {

// Must make the same strict test as IsStall in the painter, or the legend and the shading would
// disagree. With a period of 100 ms a wait of 300 ms is no stall, one of 301 ms is.
bool HasStall(const TimelineSeries& series) {
    for (const TimelineWait& wait : series.waits) {
        if (WaitEnd(series, wait) - wait.fromMs > kTimelineStallPeriods * series.periodMs)
            return true;
    }
    return false;
}

// The series a timeline draws as strips.
std::vector<const TimelineSeries*> StripsOf(const Timeline& timeline) {
    // The pointers lead into the timeline, so the result must not outlive it.
    std::vector<const TimelineSeries*> strips = {&timeline.browser};
    if (timeline.hasPings) strips.push_back(&timeline.pings);
    if (timeline.hasInput) strips.push_back(&timeline.input);
    return strips;
}

}  // namespace

std::vector<LegendItem> LegendItems(const std::vector<Timeline>& timelines, long long stripTopMs) {
    bool calls = false, dialogs = false, answers = false, log = false, clicks = false,
         problems = false, pings = false, input = false, focus = false, limit = false,
         stalls = false, processEnd = false;
    for (const Timeline& timeline : timelines) {
        calls = calls || !timeline.calls.empty();
        dialogs = dialogs || !timeline.dialogs.empty();
        // A markMs below 0 means there is no answer to mark; Bars makes the same test.
        for (const TimelineBar& bar : timeline.dialogs) answers = answers || bar.markMs >= 0;
        log = log || !timeline.logLines.empty();
        clicks = clicks || !timeline.clicks.empty();
        problems = problems || !timeline.problems.empty();
        pings = pings || timeline.hasPings;
        input = input || timeline.hasInput;
        focus = focus || !timeline.focusBlocks.empty();
        processEnd = processEnd || timeline.processEnd.ms >= 0;
        for (const TimelineSeries* pSeries : StripsOf(timeline)) {
            // Matches the condition in Strip: with a top of 1000 ms a limit of 5000 ms gets no
            // line there and so no entry here.
            limit = limit || (pSeries->limitMs > 0 && pSeries->limitMs <= stripTopMs);
            stalls = stalls || HasStall(*pSeries);
        }
    }
    // Ends up as "probe", "probe or ping", "probe or click" or "probe, ping or click".
    std::string periods = "probe";
    if (pings) periods += input ? ", ping" : " or ping";
    if (input) periods += " or click";
    std::vector<LegendItem> items;
    if (calls) items.push_back({LegendItem::Bar, kTimelineCallColour, "script call"});
    if (dialogs)
        items.push_back({LegendItem::Bar, kTimelineDialogColour, "dialog, shown to closed"});
    if (answers) items.push_back({LegendItem::Mark, kTimelineAnswerColour, "dialog answered"});
    if (log)
        items.push_back({LegendItem::Mark, kTimelineLogColour, "line appended to c:\\log.txt"});
    if (clicks) items.push_back({LegendItem::Mark, kTimelineClickColour, "injected click"});
    if (problems)
        items.push_back(
            {LegendItem::Box, kTimelineProblemColour, "problem seen (listed below its run)"});
    items.push_back(
        {LegendItem::Bar, kTimelineProbeColour, "browser window: time its probes waited"});
    if (pings)
        items.push_back({LegendItem::Bar, kTimelinePingColour,
                         "plug-in process's main thread: time its pings waited"});
    if (input)
        items.push_back({LegendItem::Bar, kTimelineInputProbeColour,
                         "input probe: how long each click on the page waited"});
    if (focus)
        items.push_back({LegendItem::Mark, kTimelineFocusBlockColour,
                         "input probe's focus move, with its block"});
    items.push_back({LegendItem::Dashed, kTimelinePeriodColour, periods + " period"});
    if (limit) items.push_back({LegendItem::Line, kTimelineLimitColour, "--hang-timeout"});
    if (stalls)
        items.push_back(
            {LegendItem::Shade, kTimelineStallColour,
             "stall: a wait of more than " + std::to_string(kTimelineStallPeriods) + " periods"});
    if (processEnd)
        items.push_back(
            {LegendItem::Line, kTimelineProcessEndColour, "end of the plug-in process"});
    return items;
}

std::vector<POINT> LegendPlaces(const std::vector<LegendItem>& items, TimelineCanvas& canvas,
                                const RECT& box) {
    std::vector<POINT> places;
    int x = box.left + 12;
    int y = box.top + 10;
    for (const LegendItem& item : items) {
        // 34 covers the swatch and the gap before the text, which Swatch starts 32 to the right;
        // 24 keeps the next entry apart. A text 100 wide takes 158.
        int width = 34 + canvas.TextWidth(item.text, TimelineCanvas::Font::Small) + 24;
        if (x + width > box.right) {
            x = box.left + 12;
            y += kTimelineLegendRowHeight;
        }
        places.push_back({x, y});
        x += width;
    }
    return places;
}

// Needs just the box's left, top and right, so its height may still be unknown. If the last place
// is 52 below the first, that makes 52 / 26 + 1 = 3 rows; an empty list counts as one.
int LegendRows(const std::vector<LegendItem>& items, TimelineCanvas& canvas, const RECT& box) {
    std::vector<POINT> places = LegendPlaces(items, canvas, box);
    return places.empty() ? 1 : (places.back().y - places.front().y) / kTimelineLegendRowHeight + 1;
}
