// The class of proxies: each member sends its operation to the object's own process.
#include "testhost/seam/ProxyObject.h"

#include "testhost/seam/ObjectBridge.h"

namespace seam {

namespace {

// The cast is unchecked. It holds because gProxyClass makes its objects through Allocate, which
// creates a ProxyObject; an NPObject of another class must not come here.
ProxyObject* AsProxy(NPObject* pObject) {
    return static_cast<ProxyObject*>(pObject);
}

// A proxy whose bridge has ended answers nothing.
bool Usable(NPObject* pObject) {
    return pObject != nullptr && AsProxy(pObject)->pBridge != nullptr;
}

// A new proxy has a null bridge, so Usable refuses it and its members answer nothing until a
// bridge has been set.
NPObject* Allocate(NPP, NPClass*) {
    return new ProxyObject();
}

void Deallocate(NPObject* pObject) {
    ProxyObject* pProxy = AsProxy(pObject);
    // The bridge is told before the delete, while the proxy's fields can still be read. A proxy
    // that outlived its bridge has nobody to tell and is just freed.
    if (pProxy->pBridge != nullptr) pProxy->pBridge->ProxyGone(pProxy);
    delete pProxy;
}

void Invalidate(NPObject* pObject) {
    if (Usable(pObject)) AsProxy(pObject)->pBridge->ForwardInvalidate(AsProxy(pObject));
}

// Dereferences the bridge without a test, so callers check Usable first. In the one-line members
// the && takes care of it: Member, and the Export inside it, run only for a usable proxy.
ObjectBridge& BridgeOf(NPObject* pObject) {
    return *AsProxy(pObject)->pBridge;
}

// The object and the member a request names.
MemberRequest Member(NPObject* pObject, NPIdentifier name) {
    MemberRequest request;
    request.object = BridgeOf(pObject).Export(pObject);
    request.name = IdentifierToWire(name);
    return request;
}

std::vector<WireVariant> Arguments(NPObject* pObject, const NPVariant* args, uint32_t argCount) {
    std::vector<WireVariant> wire;
    // Null args with a nonzero argCount give an empty list instead of a read through null.
    for (uint32_t i = 0; args != nullptr && i < argCount; ++i)
        wire.push_back(BridgeOf(pObject).ExportVariant(args[i]));
    return wire;
}

// The members whose answer is a bool alone.
template <Operation operation>
bool AskAnswer(NPObject* pObject, const BodyOf<operation>& request) {
    // False stands for a call that was not answered as well as for an answer of no; the caller
    // cannot tell the two apart.
    AnswerReply reply;
    return Call<operation>(BridgeOf(pObject).PipeChannel(), request, reply) ==
               CallResult::Answered &&
           reply.answer;
}

// The members with a result.
template <Operation operation>
bool AskResult(NPObject* pObject, const BodyOf<operation>& request, NPVariant* result) {
    // The bridge is fetched once, ahead of the call, so the proxy itself is not read again after
    // the call returns.
    ObjectBridge& bridge = BridgeOf(pObject);
    ResultReply reply;
    CallResult called = Call<operation>(bridge.PipeChannel(), request, reply);
    // The outcome goes to the bridge even when the call failed, so what becomes of result is
    // decided there in both cases.
    return bridge.TakeResult(operation, called, reply, result);
}

// invokeDefault and construct: the object and the arguments.
template <Operation operation>
bool AskCall(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    // This test must come before Export, which already goes through the bridge.
    if (!Usable(pObject)) return false;
    CallRequest request;
    request.object = BridgeOf(pObject).Export(pObject);
    request.arguments = Arguments(pObject, args, argCount);
    return AskResult<operation>(pObject, request, result);
}

bool HasMethod(NPObject* pObject, NPIdentifier name) {
    return Usable(pObject) && AskAnswer<Operation::HasMethod>(pObject, Member(pObject, name));
}

bool Invoke(NPObject* pObject, NPIdentifier name, const NPVariant* args, uint32_t argCount,
            NPVariant* result) {
    if (!Usable(pObject)) return false;
    InvokeRequest request;
    request.object = BridgeOf(pObject).Export(pObject);
    request.name = IdentifierToWire(name);
    request.arguments = Arguments(pObject, args, argCount);
    return AskResult<Operation::Invoke>(pObject, request, result);
}

bool InvokeDefault(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return AskCall<Operation::InvokeDefault>(pObject, args, argCount, result);
}

bool HasProperty(NPObject* pObject, NPIdentifier name) {
    return Usable(pObject) && AskAnswer<Operation::HasProperty>(pObject, Member(pObject, name));
}

bool GetProperty(NPObject* pObject, NPIdentifier name, NPVariant* result) {
    return Usable(pObject) &&
           AskResult<Operation::GetProperty>(pObject, Member(pObject, name), result);
}

bool SetProperty(NPObject* pObject, NPIdentifier name, const NPVariant* value) {
    // A null value is refused here because ExportVariant is given the dereferenced value below.
    if (!Usable(pObject) || value == nullptr) return false;
    SetPropertyRequest request;
    request.object = BridgeOf(pObject).Export(pObject);
    request.name = IdentifierToWire(name);
    request.value = BridgeOf(pObject).ExportVariant(*value);
    return AskAnswer<Operation::SetProperty>(pObject, request);
}

bool RemoveProperty(NPObject* pObject, NPIdentifier name) {
    return Usable(pObject) && AskAnswer<Operation::RemoveProperty>(pObject, Member(pObject, name));
}

bool Enumerate(NPObject* pObject, NPIdentifier** identifiers, uint32_t* count) {
    // No request is built here: the bridge runs the whole exchange and is handed both output
    // pointers.
    return Usable(pObject) &&
           AsProxy(pObject)->pBridge->ForwardEnumerate(AsProxy(pObject), identifiers, count);
}

bool Construct(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return AskCall<Operation::Construct>(pObject, args, argCount, result);
}

}  // namespace

// The entries are matched to NPClass by position. HasMethod, HasProperty and RemoveProperty share
// one signature, as do InvokeDefault and Construct, so swapping two of them would still compile
// and send the wrong operation.
NPClass gProxyClass = {NP_CLASS_STRUCT_VERSION_CTOR,
                       Allocate,
                       Deallocate,
                       Invalidate,
                       HasMethod,
                       Invoke,
                       InvokeDefault,
                       HasProperty,
                       GetProperty,
                       SetProperty,
                       RemoveProperty,
                       Enumerate,
                       Construct};

}  // namespace seam
