#pragma once
#include <string>
#include <utility>
#include <vector>

#include "testhost/report/JsonReader.h"

// One run in time, as its timeline picture shows it: every time in milliseconds since the
// run began, -1 for a moment that did not come. It is read from the run's JSON report, so
// the picture shows what the report says and nothing else.

struct TimelineBar {
    long long fromMs = 0;
    long long toMs = -1;  // -1: still going at the end
    std::string label;
    long long markMs = -1;  // a moment inside the bar (a dialog's answer), -1 for none
};

struct TimelineMark {
    long long ms = 0;
    std::string label;
};

// A stretch in which a thread left its probes (or pings) unanswered.
struct TimelineWait {
    long long fromMs = 0;
    long long toMs = -1;         // -1: never answered
    long long openUntilMs = -1;  // where this one, never answered, ends; -1: the series' end
};

// The waits of one thread as probed, with the probe's period and the limit beyond which
// the thread counts as hung (0: none to draw).
struct TimelineSeries {
    std::string title;
    long long periodMs = 0;
    long long limitMs = 0;
    long long openUntilMs = 0;  // where a wait never answered ends in the picture
    const char* unanswered = "never answered";
    std::vector<TimelineWait> waits;
    // When set, the longest wait counts only the parts of the waits within these stretches
    // (from, to), as the report's table counts the browser window's stalls: those of the
    // calls. where says so in the picture ("in a call").
    const char* countedWhere = nullptr;
    std::vector<std::pair<long long, long long>> countedWithin;
};

struct Timeline {
    std::string title;  // "in process", "out of process"
    long long endMs = 0;
    std::vector<TimelineBar> calls;
    std::vector<TimelineBar> dialogs;
    std::vector<TimelineMark> logLines;
    std::vector<TimelineMark> clicks;
    std::vector<TimelineMark> problems;
    TimelineMark processEnd = {-1, std::string()};  // out of process, when it hung or ended
    TimelineSeries browser;
    bool hasPings = false;  // out of process
    TimelineSeries pings;
    bool hasInput = false;  // --input-probe: its clicks on the page, and its focus moves
    TimelineSeries input;
    std::vector<TimelineMark> focusBlocks;  // when each move began, labelled with its block
    // How a run cut short ended, said at its end: "interrupted", "ended by testhost's run
    // limit"; empty for a run that ended by itself.
    std::string cutShort;
};

// The timeline of a run from its JSON report; false, with why, for a text that is not one.
bool TimelineFromReport(const std::string& jsonText, Timeline& timeline, std::string& error);
bool TimelineFromReport(const JsonValue& report, Timeline& timeline);

// The longest wait of a series, from..to, and its length; false when it has none. With
// countedWhere, the longest part of a wait within countedWithin.
bool LongestWait(const TimelineSeries& series, TimelineWait& longest, long long& lengthMs);
// The end of a wait as the picture draws it.
long long WaitEnd(const TimelineSeries& series, const TimelineWait& wait);
