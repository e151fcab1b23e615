#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "npruntime.h"
#include "testhost/seam/Channel.h"
#include "testhost/seam/ScriptRuntime.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

struct ProxyObject;

// Identifiers cross by name (Wire.h); the reader interns them in this process's table.
void WriteIdentifier(WireWriter& out, NPIdentifier identifier);
NPIdentifier ReadIdentifier(WireReader& in);

// One side's share of the objects that cross the pipe (Wire.h, "Objects"): stubs for its own
// objects that the other side holds proxies of, and proxies of the other side's objects.
// Marshals objects and variants, forwards the NPClass members of its proxies as requests and
// serves the other side's requests on its own objects. Owner thread only.
class ObjectBridge {
public:
    ObjectBridge(ScriptRuntime& runtime, Channel& channel);
    // Proxies still referenced stay usable as objects but forward nothing any more.
    ~ObjectBridge();
    ObjectBridge(const ObjectBridge&) = delete;
    ObjectBridge& operator=(const ObjectBridge&) = delete;

    // --- Marshalling ---------------------------------------------------------------------
    void WriteObject(WireWriter& out, NPObject* pObject);
    // The object with one reference for the caller, or null (ok tells a Null from a bad id).
    NPObject* ReadObject(WireReader& in, bool& ok);
    void WriteVariant(WireWriter& out, const NPVariant& value);
    // value owns its string (from the runtime's memory) or object reference; void on failure.
    bool ReadVariant(WireReader& in, NPVariant& value);

    // --- Serving -------------------------------------------------------------------------
    static bool IsObjectOperation(Operation operation);
    // An object operation of the other side on one of this side's objects.
    bool ServeRequest(Operation operation, WireReader& in, WireWriter& reply);
    bool ServePost(Operation operation, WireReader& in);

    // --- The proxies' members ------------------------------------------------------------
    // Sends operation on the proxy's object, with what writeArgs adds after the object; the
    // reply's leading bool is the answer, and when pResult is given a variant follows.
    bool Forward(ProxyObject* pProxy, Operation operation,
                 const std::function<void(WireWriter&)>& writeArgs, NPVariant* pResult);
    bool ForwardEnumerate(ProxyObject* pProxy, NPIdentifier** pIdentifiers, uint32_t* pCount);
    void ForwardInvalidate(ProxyObject* pProxy);
    void ProxyGone(ProxyObject* pProxy);

    // The other side is gone, and its proxies with it: the references its stubs held go.
    void DropStubs();

    bool IsProxy(const NPObject* pObject) const;
    size_t StubCount() const { return stubs.size(); }
    size_t ProxyCount() const { return proxies.size(); }
    ScriptRuntime& Runtime() { return runtime; }

private:
    struct Stub {
        NPObject* pObject;
        uint32_t sent;
    };

    NPObject* Target(WireReader& in);  // the stub's object a request addresses, or null
    bool ReadArguments(WireReader& in, NPVariant* pArgs, uint32_t count);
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
