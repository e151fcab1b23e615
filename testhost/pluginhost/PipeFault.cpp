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

bool PipeFault::BreaksAt(wire::Operation operation) const {
    return !stage.empty() && stage == wire::OperationName(operation);
}

FaultyHandler::FaultyHandler(ChannelHandler& innerIn, PipeFault& faultIn, Channel& channelIn,
                             PipeTransport& transportIn)
    : inner(innerIn), fault(faultIn), channel(channelIn), transport(transportIn) {}

bool FaultyHandler::ServeRequest(wire::Operation operation, WireReader& body, WireWriter& reply) {
    if (fault.BreaksAt(operation)) {
        fault.Trigger();
        channel.Stop();  // the reader thread first, so that nothing reads a closed pipe
        transport.Close();
        for (;;) Sleep(INFINITE);
    }
    return inner.ServeRequest(operation, body, reply);
}

bool FaultyHandler::ServePost(wire::Operation operation, WireReader& body) {
    return inner.ServePost(operation, body);
}

void FaultyHandler::HandleSignal(wire::Operation operation, WireReader& body) {
    inner.HandleSignal(operation, body);
}
