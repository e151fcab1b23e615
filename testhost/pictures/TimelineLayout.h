#pragma once
#include <windows.h>

#include <vector>

#include "testhost/pictures/Timeline.h"
#include "testhost/pictures/TimelineCanvas.h"

// Where everything of the timeline picture goes: the runs one above another, each a panel
// of lanes (calls, dialogs, log lines, the injected click, problems) over its strip charts
// (the browser window's probes, out of process the plug-in process's pings, with
// --input-probe the probe's clicks) and its time
// axis, all on one time scale; the legend at the bottom.

// The colours, as the legend names them.
constexpr COLORREF kTimelineCallColour = RGB(120, 144, 184);
constexpr COLORREF kTimelineDialogColour = RGB(255, 176, 64);
constexpr COLORREF kTimelineAnswerColour = RGB(0, 140, 0);
constexpr COLORREF kTimelineLogColour = RGB(140, 0, 190);
constexpr COLORREF kTimelineClickColour = RGB(230, 0, 0);
constexpr COLORREF kTimelineProbeColour = RGB(0, 96, 255);
constexpr COLORREF kTimelinePingColour = RGB(0, 160, 150);
constexpr COLORREF kTimelineInputProbeColour = RGB(210, 100, 0);
constexpr COLORREF kTimelineFocusBlockColour = RGB(0, 60, 130);
constexpr COLORREF kTimelinePeriodColour = RGB(40, 40, 40);
constexpr COLORREF kTimelineLimitColour = RGB(220, 0, 170);
constexpr COLORREF kTimelineStallColour = RGB(255, 208, 208);
constexpr COLORREF kTimelineStallLaneColour = RGB(255, 232, 232);
constexpr COLORREF kTimelineProblemColour = RGB(176, 0, 32);
constexpr COLORREF kTimelineProcessEndColour = RGB(110, 70, 0);
constexpr COLORREF kTimelineBackgroundColour = RGB(255, 255, 255);

// A wait longer than this many periods of its probe is a stall, and shaded.
const int kTimelineStallPeriods = 3;

struct TimelinePanelLayout {
    RECT whole = {};
    RECT title = {};
    RECT calls = {};
    RECT dialogs = {};
    RECT log = {};
    RECT input = {};
    RECT problems = {};
    RECT browser = {};     // the strip chart itself, without its title row
    RECT pings = {};       // empty in process
    RECT inputStrip = {};  // empty without --input-probe
    RECT axis = {};
    RECT problemList = {};
    // Added to the run's times: aligns the runs of a comparison at their first call.
    long long shiftMs = 0;
    std::vector<int> callRows;    // the row of each call's bar
    std::vector<int> dialogRows;  // the row of each dialog's bar

    // The bottom of the lowest strip chart.
    LONG StripsBottom() const;
};

struct TimelineLayout {
    static const int kWidth = 1400;
    static const int kPlotLeft = 190;
    static const int kPlotRight = kWidth - 40;
    static const int kRowHeight = 24;

    int height = 0;
    long long scaleMs = 1;      // the time at the plot's right edge
    long long tickMs = 100;     // the step of the time axis
    long long stripTopMs = 10;  // the top of every strip chart (a power of ten)
    // The runs of a comparison (more than one) are aligned at the start of their first call,
    // which is 0 on their axes at alignMs of the plot; a single run keeps its own times.
    bool aligned = false;
    long long alignMs = 0;
    RECT caption = {};  // empty for a single run
    std::vector<TimelinePanelLayout> panels;
    RECT legend = {};

    int XOf(long long ms) const;
    long long MsAt(int x) const;
    // The height in the strip for a wait of ms (log scale from 1 ms to stripTopMs).
    int YOf(const RECT& strip, long long ms) const;
};

TimelineLayout LayoutTimelines(const std::vector<Timeline>& timelines, TimelineCanvas& canvas);
