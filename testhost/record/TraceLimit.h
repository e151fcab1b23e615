#pragma once
#include <cstddef>
#include <string>

// The most of the plug-in's standard output that a run keeps as its trace; the judge reads and
// drops the rest, so that however much a plug-in prints, neither process holds more than a
// few copies of this. A normal trace is a few kilobytes.
constexpr size_t kTraceLimit = 16u * 1024 * 1024;

// A trace that long was cut there: what the plug-in wrote after it is not known, so no line
// is missing from it for certain.
inline bool TraceWasCut(const std::string& trace) {
    return trace.size() >= kTraceLimit;
}
