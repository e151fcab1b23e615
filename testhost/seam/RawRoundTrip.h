#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The floor the seam is measured against: 64 bytes there and back between this process and a
// second one, over shared memory and two auto-reset events, each side waiting in
// MsgWaitForMultipleObjectsEx as the channel does (so that it still dispatches its window
// messages). Nothing of the channel, the ring or the pipes takes part.

namespace seam {

// pluginhost's first argument for the far side of the measurement; the handles follow.
constexpr char kEchoOption[] = "--echo-round-trips";
constexpr size_t kRawTripBytes = 64;

// This side of the measurement. Start begins the far side (hostPath, pluginhost.exe);
// Measure runs round trips and gives the time per trip, as often as asked, so that batches
// can alternate with the calls measured against them. The far process is ended and every
// handle closed when the object goes, on every path.
class RawRoundTrip {
public:
    RawRoundTrip() = default;
    ~RawRoundTrip();
    RawRoundTrip(const RawRoundTrip&) = delete;
    RawRoundTrip& operator=(const RawRoundTrip&) = delete;

    bool Start(const std::string& hostPath, std::string& why);
    bool Measure(int trips, double& nsPerTrip, std::string& why);

private:
    bool Trip(unsigned trip, DWORD timeoutMs);
    void End();

    OwnedHandle section;
    OwnedHandle request;
    OwnedHandle reply;
    OwnedHandle self;
    OwnedView view;
    OwnedHandle farProcess;
    unsigned nextTrip = 0;
};

// The far side, in pluginhost: argc/argv as main has them, argv[1] being kEchoOption.
// Answers until told to stop or until the measuring process ends; returns the exit status.
int RunEchoRoundTrips(int argc, char** argv);

}  // namespace seam
