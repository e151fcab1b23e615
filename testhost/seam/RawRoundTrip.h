#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"
#include "testhost/seam/Spin.h"

// The yardsticks the seam is measured against: 64 bytes there and back between this process
// and a second one over shared memory and two auto-reset events, nothing of the channel, the
// ring or the pipes taking part. Two loops:
// - the floor: each side looks at the shared memory before it waits, spins on the other's
//   count as the channel does (Spin.h), and says in the shared memory whether it spins or
//   blocks; a writer sets the other's event only when that side blocks in its wait. The
//   fastest trip the platform allows a side that must still block when nothing comes.
// - the message wait: each side sets the other's event on every trip and always waits in
//   MsgWaitForMultipleObjectsEx, as the channel once did (so that it still dispatches its
//   window messages), never looking first.

namespace seam {

// pluginhost's first argument for the far side of the measurement; the loop and the
// handles follow.
constexpr char kEchoOption[] = "--echo-round-trips";
constexpr size_t kRawTripBytes = 64;

enum class RawLoop { Floor, MessageWait };

// This side of the measurement. Start begins the far side (hostPath, pluginhost.exe);
// Measure runs round trips and gives the time per trip, as often as asked, so that batches
// can alternate with the calls measured against them. The far process is ended and every
// handle closed when the object goes, on every path.
class RawRoundTrip {
public:
    explicit RawRoundTrip(RawLoop loop) : loop(loop) {}
    ~RawRoundTrip();
    RawRoundTrip(const RawRoundTrip&) = delete;
    RawRoundTrip& operator=(const RawRoundTrip&) = delete;

    bool Start(const std::string& hostPath, std::string& why);
    bool Measure(int trips, double& nsPerTrip, std::string& why);
    // The far side's process, for its CPU times; null when it does not run.
    HANDLE FarProcess() const { return farProcess.Get(); }

private:
    bool Trip(DWORD timeoutMs);
    void End();

    RawLoop loop;
    OwnedHandle section;
    OwnedHandle request;
    OwnedHandle reply;
    OwnedHandle self;
    OwnedView view;
    OwnedHandle farProcess;
    uint32_t nextTrip = 1;
    Spinner spinner;
};

// The far side, in pluginhost: argc/argv as main has them, argv[1] being kEchoOption.
// Answers until told to stop or until the measuring process ends; returns the exit status.
int RunEchoRoundTrips(int argc, char** argv);

}  // namespace seam
