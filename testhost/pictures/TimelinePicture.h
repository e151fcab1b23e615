#pragma once
#include <string>
#include <vector>

#include "testhost/pictures/Timeline.h"

// Draws the timelines one above another on one time scale (TimelineLayout) and saves them as
// a PNG; false when the picture could not be made or saved. A timeline without probes,
// calls or anything else still draws, with empty lanes.
bool SaveTimelinePng(const std::string& path, const std::vector<Timeline>& timelines);

// "0 s", "0.5 s", "1.25 s": a moment or a length on the picture.
std::string SecondsText(long long ms);
