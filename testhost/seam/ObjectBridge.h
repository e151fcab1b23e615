#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "npruntime.h"
#include "testhost/seam/Handlers.h"
#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/ScriptRuntime.h"
#include "testhost/seam/TypedChannel.h"

namespace seam {

struct ProxyObject;

// Identifiers cross by name (Wire.h); the receiver interns them in this process's table.
WireIdentifier IdentifierToWire(NPIdentifier identifier);
NPIdentifier IdentifierFromWire(const WireIdentifier& identifier);

// One side's share of the objects that cross the pipe (Wire.h, "Objects"): stubs for its own
// objects that the other side holds proxies of, and proxies of the other side's objects.
// Marshals objects and variants, forwards the NPClass members of its proxies as requests and
// serves the other side's requests on its own objects (ObjectHandler, which the side's
// ChannelHandler hands them to). Owner thread only.
class ObjectBridge : public ObjectHandler {
public:
    ObjectBridge(ScriptRuntime& runtime, Channel& channel);
    // Proxies still referenced stay usable as objects but forward nothing any more.
    ~ObjectBridge();
    ObjectBridge(const ObjectBridge&) = delete;
    ObjectBridge& operator=(const ObjectBridge&) = delete;

    // --- Marshalling ---------------------------------------------------------------------
    // The object as it crosses; each sending of one of this side's objects counts (Wire.h).
    WireObject Export(NPObject* pObject);
    // The object with one reference for the caller, or null (ok tells a Null from a bad id).
    NPObject* Import(const WireObject& object, bool& ok);
    WireVariant ExportVariant(const NPVariant& value);
    // value owns its string (from the runtime's memory) or object reference; void on failure.
    bool ImportVariant(const WireVariant& wire, NPVariant& value);

    // --- The proxies' members ------------------------------------------------------------
    // The answer of an operation with a result that a proxy's member sent: the result goes
    // to pResult (or is let go without one). A reply that does not read, or names an object
    // it cannot, ends the channel.
    bool TakeResult(Operation operation, CallResult called, const ResultReply& reply,
                    NPVariant* pResult);
    bool ForwardEnumerate(ProxyObject* pProxy, NPIdentifier** pIdentifiers, uint32_t* pCount);
    void ForwardInvalidate(ProxyObject* pProxy);
    void ProxyGone(ProxyObject* pProxy);

    // The other side is gone, and its proxies with it: the references its stubs held go.
    void DropStubs();

    bool IsProxy(const NPObject* pObject) const;
    size_t StubCount() const { return stubs.size(); }
    size_t ProxyCount() const { return proxies.size(); }
    ScriptRuntime& Runtime() { return runtime; }
    Channel& PipeChannel() { return channel; }

private:
    struct Stub {
        NPObject* pObject;
        uint32_t sent;
    };

    NPObject* Target(const WireObject& object);  // the stub's object addressed, or null
    bool ImportArguments(const std::vector<WireVariant>& wire, std::vector<NPVariant>& args);
    // --- Serving the other side's operations on this side's objects ---------------------
    bool OnHasMethod(const MemberRequest& request, AnswerReply& reply) override;
    bool OnInvoke(const InvokeRequest& request, ResultReply& reply) override;
    bool OnInvokeDefault(const CallRequest& request, ResultReply& reply) override;
    bool OnHasProperty(const MemberRequest& request, AnswerReply& reply) override;
    bool OnGetProperty(const MemberRequest& request, ResultReply& reply) override;
    bool OnSetProperty(const SetPropertyRequest& request, AnswerReply& reply) override;
    bool OnRemoveProperty(const MemberRequest& request, AnswerReply& reply) override;
    bool OnEnumerate(const ObjectRequest& request, EnumerateReply& reply) override;
    bool OnConstruct(const CallRequest& request, ResultReply& reply) override;
    bool OnInvalidate(const ObjectRequest& request) override;
    bool OnReleaseObject(const ReleaseNote& note) override;
    // hasMethod, hasProperty, removeProperty: the object and a name, a bool back.
    bool ServeQuestion(const MemberRequest& request, AnswerReply& reply,
                       NPHasMethodFunctionPtr NPClass::*member);
    bool ServeCall(Operation operation, NPObject* pObject, const WireIdentifier* pName,
                   const std::vector<WireVariant>& arguments, ResultReply& reply);
    // The reply of a member with a result; a result the plug-in cannot send is its misuse.
    void Answer(Operation operation, NPIdentifier name, bool answer, NPVariant& result,
                ResultReply& reply);
    void ReleaseArguments(NPVariant* pArgs, uint32_t count);

    ScriptRuntime& runtime;
    void PostRelease(uint32_t id, uint32_t received);
    void PostPendingReleases();

    Channel& channel;
    // Releases of proxies that went while a request was being served: they leave after its
    // reply, which may still name the object to its owner.
    std::vector<std::pair<uint32_t, uint32_t>> pendingReleases;
    std::map<uint32_t, Stub> stubs;
    std::map<NPObject*, uint32_t> stubIds;
    std::map<uint32_t, ProxyObject*> proxies;  // by the other side's id
    uint32_t nextStubId = 0;
};

}  // namespace seam
