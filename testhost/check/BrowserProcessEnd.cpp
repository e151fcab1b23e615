/*
 * Turns the judge's outside view of a browser process that went too early into one Problem, with
 * the kind and the sentence chosen by how the process went. Two helpers word what the sentences
 * share, the call or stage that was running and the exit code, and the tick at which the judge saw
 * the end goes along unchanged.
 */
#include "testhost/check/BrowserProcessEnd.h"

#include <cstdio>

namespace {

// The text brings its own leading space, so it is appended straight after a word.
std::string During(const std::string& during) {
    return during.empty() ? std::string(" outside any call into the plug-in") : " during " + during;
}

// Small codes stay decimal and those from 0x10000 up become eight hex digits, the usual way to
// write an NTSTATUS: 3 gives "3", 0xC0000005 gives "0xC0000005". That takes 11 characters with the
// terminator, so the buffer has room.
std::string ExitCodeText(DWORD code) {
    if (code < 0x10000) return std::to_string(code);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return hex;
}

}  // namespace

Problem BrowserProcessEndProblem(const BrowserProcessEnd& end) {
    switch (end.kind) {
    case BrowserProcessEnd::Kind::Ended:
        // A call to exit is suspected only when something was running in the plug-in as the
        // process went.
        return Problem::Said(ProblemKind::ProcessEnd,
                             "the browser process ended" + During(end.during) + " with exit code " +
                                 ExitCodeText(end.exitCode) +
                                 (end.during.empty() ? "" : " (the plug-in called exit?)"),
                             end.tick);
    case BrowserProcessEnd::Kind::Crashed:
        return Problem::Said(ProblemKind::Crash,
                             "the browser process crashed: " + end.fault + During(end.during) +
                                 " (exit code " + ExitCodeText(end.exitCode) + ")",
                             end.tick);
    case BrowserProcessEnd::Kind::Silent:
        return Problem::Said(ProblemKind::Hang,
                             "the browser process stopped answering (no event for " +
                                 std::to_string(end.silentSeconds) + " s)" + During(end.during) +
                                 ": ended by testhost",
                             end.tick);
    case BrowserProcessEnd::Kind::StreamBroken:
        break;
    }
    return Problem::Said(ProblemKind::Seam,
                         "the record stream broke its format: " + end.streamFault +
                             During(end.during) + "; testhost ended the browser process",
                         end.tick);
}
