/*
 * Compares a stage name from the environment with the connection step and with each request's
 * operation. At a match the handler breaks the pipes and never returns; everything else passes to
 * the inner handler.
 */
#include "testhost/pluginhost/PipeFault.h"

#include <windows.h>

#include <cstdlib>

namespace {

const char kFaultVariable[] = "TESSAVOK_PIPE_FAULT";
const char kBeforeConnect[] = "connect";

}  // namespace

std::string PipeFault::FromEnvironment() {
    const char* pValue = std::getenv(kFaultVariable);
    return pValue != nullptr ? pValue : "";
}

PipeFault::PipeFault(const std::string& stageIn) : stage(stageIn) {}

bool PipeFault::BeforeConnect() const {
    return stage == kBeforeConnect;
}

bool PipeFault::BreaksAt(seam::Operation operation) const {
    // An empty stage, as when the variable is unset, matches no operation.
    return !stage.empty() && stage == seam::OperationName(operation);
}

FaultyHandler::FaultyHandler(seam::ChannelHandler& innerIn, PipeFault& faultIn,
                             seam::Channel& channelIn, seam::PipeTransport& transportIn)
    : inner(innerIn), fault(faultIn), channel(channelIn), transport(transportIn) {}

bool FaultyHandler::ServeRequest(seam::Operation operation, seam::WireReader& body,
                                 seam::WireWriter& reply) {
    if (fault.BreaksAt(operation)) {
        // Set before the pipes break, because the channel's broken callback ends the process
        // unless it finds this flag.
        fault.Trigger();
        channel.Stop();  // the reader thread first, so that nothing reads a closed pipe
        transport.Close();
        // No reply is ever written, and the process stays until something outside ends it.
        for (;;) Sleep(INFINITE);
    }
    return inner.ServeRequest(operation, body, reply);
}

bool FaultyHandler::ServePost(seam::Operation operation, seam::WireReader& body) {
    // Posts and signals are not compared with the stage, so naming one of them breaks nothing.
    return inner.ServePost(operation, body);
}

void FaultyHandler::HandleSignal(seam::Operation operation, seam::WireReader& body) {
    inner.HandleSignal(operation, body);
}
