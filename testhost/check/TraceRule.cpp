/*
 * Checks the captured trace against the calls made, in one forward pass that matches whole lines
 * exactly.
 */
#include "testhost/check/TraceRule.h"

#include "testhost/base/FileText.h"

namespace {

// NP_Initialize's banner ends in a carriage return before its line feed.
const char kInitializeBanner[] = "============================\r";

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
        std::string wanted = TraceLineOf(call);
        // The search starts at next but moves it only on a match, so one missing line does not use
        // up the lines of later calls. With calls A, B, C and lines "A...", "C...", only B is
        // missing.
        size_t at = next;
        while (at < lines.size() && lines[at] != wanted) ++at;
        if (at == lines.size()) {
            missing.push_back(call);
        } else {
            next = at + 1;
        }
    }
    return missing;
}
