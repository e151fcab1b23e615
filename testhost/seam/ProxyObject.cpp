// The class of proxies: each member sends its operation to the object's own process.
#include "testhost/seam/ProxyObject.h"

#include "testhost/seam/ObjectBridge.h"

namespace seam {

namespace {

ProxyObject* AsProxy(NPObject* pObject) {
    return static_cast<ProxyObject*>(pObject);
}

// A proxy whose bridge has ended answers nothing.
bool Usable(NPObject* pObject) {
    return pObject != nullptr && AsProxy(pObject)->pBridge != nullptr;
}

NPObject* Allocate(NPP, NPClass*) {
    return new ProxyObject();
}

void Deallocate(NPObject* pObject) {
    ProxyObject* pProxy = AsProxy(pObject);
    if (pProxy->pBridge != nullptr) pProxy->pBridge->ProxyGone(pProxy);
    delete pProxy;
}

void Invalidate(NPObject* pObject) {
    if (Usable(pObject)) AsProxy(pObject)->pBridge->ForwardInvalidate(AsProxy(pObject));
}

// The members that name one member of the object and carry nothing else.
bool ForwardNamed(NPObject* pObject, Operation operation, NPIdentifier name, NPVariant* result) {
    return Usable(pObject) && AsProxy(pObject)->pBridge->Forward(
                                  AsProxy(pObject), operation,
                                  [&](WireWriter& out) { WriteIdentifier(out, name); }, result);
}

// The members that call the object with arguments: invoke (after the name), invokeDefault,
// construct.
bool ForwardCall(NPObject* pObject, Operation operation, const NPIdentifier* pName,
                 const NPVariant* args, uint32_t argCount, NPVariant* result) {
    if (!Usable(pObject)) return false;
    ObjectBridge& bridge = *AsProxy(pObject)->pBridge;
    return bridge.Forward(
        AsProxy(pObject), operation,
        [&](WireWriter& out) {
            if (pName != nullptr) WriteIdentifier(out, *pName);
            out.U32(args != nullptr ? argCount : 0);
            for (uint32_t i = 0; args != nullptr && i < argCount; ++i)
                bridge.WriteVariant(out, args[i]);
        },
        result);
}

bool HasMethod(NPObject* pObject, NPIdentifier name) {
    return ForwardNamed(pObject, Operation::HasMethod, name, nullptr);
}

bool Invoke(NPObject* pObject, NPIdentifier name, const NPVariant* args, uint32_t argCount,
            NPVariant* result) {
    return ForwardCall(pObject, Operation::Invoke, &name, args, argCount, result);
}

bool InvokeDefault(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return ForwardCall(pObject, Operation::InvokeDefault, nullptr, args, argCount, result);
}

bool HasProperty(NPObject* pObject, NPIdentifier name) {
    return ForwardNamed(pObject, Operation::HasProperty, name, nullptr);
}

bool GetProperty(NPObject* pObject, NPIdentifier name, NPVariant* result) {
    return ForwardNamed(pObject, Operation::GetProperty, name, result);
}

bool SetProperty(NPObject* pObject, NPIdentifier name, const NPVariant* value) {
    if (!Usable(pObject) || value == nullptr) return false;
    ObjectBridge& bridge = *AsProxy(pObject)->pBridge;
    return bridge.Forward(
        AsProxy(pObject), Operation::SetProperty,
        [&](WireWriter& out) {
            WriteIdentifier(out, name);
            bridge.WriteVariant(out, *value);
        },
        nullptr);
}

bool RemoveProperty(NPObject* pObject, NPIdentifier name) {
    return ForwardNamed(pObject, Operation::RemoveProperty, name, nullptr);
}

bool Enumerate(NPObject* pObject, NPIdentifier** identifiers, uint32_t* count) {
    return Usable(pObject) &&
           AsProxy(pObject)->pBridge->ForwardEnumerate(AsProxy(pObject), identifiers, count);
}

bool Construct(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return ForwardCall(pObject, Operation::Construct, nullptr, args, argCount, result);
}

}  // namespace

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
