/*
 * Puts the recorded end of the plug-in process into one line of text, chosen by its kind and, for
 * an exit, by whether the code names a known fault. An end of kind None gives an empty string.
 */
#include "testhost/pluginprocess/PluginProcessEnd.h"

#include <cstdio>

#include "testhost/load/PluginFaults.h"

std::string DescribePluginProcessEnd(const PluginProcessEnd& end, int hangTimeoutSeconds) {
    // Both forms begin with a space, since they are appended straight after other words.
    std::string during =
        end.during.empty() ? std::string(" outside any call") : " during " + end.during;
    switch (end.kind) {
    case PluginProcessEnd::Kind::None:
        return std::string();
    case PluginProcessEnd::Kind::Hung:
        if (end.unpingable) {
            return "plug-in hung" + during +
                   ": the plug-in process made no window for the browser's pings within " +
                   std::to_string(hangTimeoutSeconds) +
                   " s (--hang-timeout); testhost ended the plug-in process";
        }
        return "plug-in hung" + during +
               ": its main thread dispatched no message for longer than " +
               std::to_string(hangTimeoutSeconds) +
               " s (--hang-timeout); testhost ended the plug-in process";
    case PluginProcessEnd::Kind::Ended: {
        // A recognised fault is told by its cause alone. Another code appears twice, so 3 reads
        // "code 3 (0x00000003)".
        std::string cause = FaultCauseOfExitCode(end.exitCode);
        if (!cause.empty()) return cause + during + " (the plug-in process ended)";
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(end.exitCode));
        return "plug-in process ended with code " + std::to_string(end.exitCode) + " (" + hex +
               ")" + during;
    }
    }
    return std::string();
}
