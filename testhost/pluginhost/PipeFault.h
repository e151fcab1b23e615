#pragma once
#include <atomic>
#include <string>

#include "testhost/seam/Channel.h"

// A broken seam on purpose, for the tests of the browser's side: with the environment variable
// TESSAVOK_PIPE_FAULT set to "connect" the plug-in process ends before it connects; set to an
// operation's name in faults (the last column of seam/OperationTable.h: "loading the
// plug-in", "NPP_New", "invoke", ...) it closes both pipes when that request comes and then
// lingers without ending, which is the worst case for the browser: it must notice, report the
// stage and end the process itself.
class PipeFault {
public:
    static std::string FromEnvironment();
    explicit PipeFault(const std::string& stage);

    bool BeforeConnect() const;
    bool BreaksAt(seam::Operation operation) const;
    // The pipes were broken on purpose: the process lingers instead of ending.
    bool Triggered() const { return triggered; }
    void Trigger() { triggered = true; }

private:
    std::string stage;
    std::atomic<bool> triggered{false};
};

// Serves through another handler, except for the request at which the fault breaks the pipes.
class FaultyHandler : public seam::ChannelHandler {
public:
    FaultyHandler(seam::ChannelHandler& inner, PipeFault& fault, seam::Channel& channel,
                  seam::PipeTransport& transport);

    bool ServeRequest(seam::Operation operation, seam::WireReader& body,
                      seam::WireWriter& reply) override;
    bool ServePost(seam::Operation operation, seam::WireReader& body) override;
    void HandleSignal(seam::Operation operation, seam::WireReader& body) override;

private:
    seam::ChannelHandler& inner;
    PipeFault& fault;
    seam::Channel& channel;
    seam::PipeTransport& transport;
};
