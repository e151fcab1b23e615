#include "testhost/check/TraceRule.h"

#include "testhost/base/FileText.h"

namespace {

// NP_Initialize's banner ends in a carriage return before its line feed.
const char kInitializeBanner[] = "============================\r";

// A line ends at its line feed, with or without a carriage return before it (a C runtime
// whose standard output is in text mode writes each "\n" as CR LF). The banner keeps its own
// rule: its carriage return is part of it, so it is compared as it was written.
bool IsTraceLineOf(const std::string& line, const std::string& call) {
    std::string wanted = TraceLineOf(call);
    if (call == "NP_Initialize") return line == wanted;
    return line == wanted || line == wanted + "\r";
}

}  // namespace

std::string TraceLineOf(const std::string& call) {
    return call == "NP_Initialize" ? kInitializeBanner : call + "...";
}

std::vector<std::string> CallsMissingTheirTraceLine(const std::string& trace,
                                                    const std::vector<std::string>& calls) {
    std::vector<std::string> lines = SplitLines(trace);
    std::vector<std::string> missing;
    size_t next = 0;
    for (const std::string& call : calls) {
        size_t at = next;
        while (at < lines.size() && !IsTraceLineOf(lines[at], call)) ++at;
        if (at == lines.size()) {
            missing.push_back(call);
        } else {
            next = at + 1;
        }
    }
    return missing;
}
