#pragma once
#include <string>

// The floor the seam is measured against: 64 bytes there and back between this process and a
// second one, over shared memory and two auto-reset events, each side waiting in
// MsgWaitForMultipleObjectsEx as the channel does (so that it still dispatches its window
// messages). Nothing of the channel, the ring or the pipes takes part.

namespace seam {

// pluginhost's first argument for the far side of the measurement; the handles follow.
constexpr char kEchoOption[] = "--echo-round-trips";
constexpr size_t kRawTripBytes = 64;

// This side: starts hostPath (pluginhost.exe) as the far side, runs `trips` round trips and
// gives the time per trip. False with why when it could not; the far process is ended and
// every handle closed either way.
bool MeasureRawRoundTrip(const std::string& hostPath, int trips, double& nsPerTrip,
                         std::string& why);

// The far side, in pluginhost: argc/argv as main has them, argv[1] being kEchoOption.
// Answers until told to stop or until the measuring process ends; returns the exit status.
int RunEchoRoundTrips(int argc, char** argv);

}  // namespace seam
