#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/pictures/Timeline.h"
#include "testhost/pictures/TimelineCanvas.h"

// The timeline picture's legend: an entry for each kind of thing the picture draws, and none
// for what it does not (a run without pings has no ping entry).

struct LegendItem {
    enum Kind { Bar, Mark, Dashed, Line, Shade, Box } kind;
    COLORREF colour;
    std::string text;
};

// stripTopMs: the top of the strips' scale, above which a --hang-timeout line is not drawn.
std::vector<LegendItem> LegendItems(const std::vector<Timeline>& timelines, long long stripTopMs);

// Where each item's swatch goes in the legend's box, rows filled left to right.
std::vector<POINT> LegendPlaces(const std::vector<LegendItem>& items, TimelineCanvas& canvas,
                                const RECT& box);
int LegendRows(const std::vector<LegendItem>& items, TimelineCanvas& canvas, const RECT& box);

const int kTimelineLegendRowHeight = 26;
