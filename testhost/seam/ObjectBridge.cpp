#include "testhost/seam/ObjectBridge.h"

#include <cstring>
#include <vector>

#include "testhost/browser/Identifiers.h"
#include "testhost/seam/ProxyObject.h"

namespace seam {

namespace {

// The NPClass member behind an operation that has a result.
const char* ResultMember(Operation operation) {
    switch (operation) {
    case Operation::GetProperty:
        return "getProperty";
    case Operation::Invoke:
        return "invoke";
    case Operation::InvokeDefault:
        return "invokeDefault";
    default:
        return "construct";
    }
}

}  // namespace

void WriteIdentifier(WireWriter& out, NPIdentifier identifier) {
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    if (pEntry != nullptr && !pEntry->isString) {
        out.U8(static_cast<uint8_t>(IdentifierKind::Integer)).I32(pEntry->value);
    } else {
        // An identifier this process never handed out crosses as the empty name.
        out.U8(static_cast<uint8_t>(IdentifierKind::String))
            .String(pEntry != nullptr ? pEntry->name : "");
    }
}

NPIdentifier ReadIdentifier(WireReader& in) {
    uint8_t kind = in.U8();
    if (kind == static_cast<uint8_t>(IdentifierKind::Integer)) return InternIntIdentifier(in.I32());
    std::string name = in.String();
    return in.Ok() && kind == static_cast<uint8_t>(IdentifierKind::String)
               ? InternStringIdentifier(name.c_str())
               : nullptr;
}

ObjectBridge::ObjectBridge(ScriptRuntime& runtimeIn, Channel& channelIn)
    : runtime(runtimeIn), channel(channelIn) {
    channel.SetAfterSend([this]() { PostPendingReleases(); });
}

ObjectBridge::~ObjectBridge() {
    channel.SetAfterSend(nullptr);
    for (auto& entry : proxies) entry.second->pBridge = nullptr;
}

void ObjectBridge::DropStubs() {
    std::map<uint32_t, Stub> dropped;
    dropped.swap(stubs);
    stubIds.clear();
    for (auto& entry : dropped) runtime.ReleaseObject(entry.second.pObject);
}

bool ObjectBridge::IsProxy(const NPObject* pObject) const {
    return pObject != nullptr && pObject->_class == &gProxyClass &&
           static_cast<const ProxyObject*>(pObject)->pBridge == this;
}

// --- Marshalling ----------------------------------------------------------------------------

void ObjectBridge::WriteObject(WireWriter& out, NPObject* pObject) {
    if (pObject == nullptr) {
        out.U8(static_cast<uint8_t>(ObjectOwner::Null));
        return;
    }
    if (IsProxy(pObject)) {
        out.U8(static_cast<uint8_t>(ObjectOwner::Receiver))
            .U32(static_cast<ProxyObject*>(pObject)->remoteId);
        return;
    }
    auto known = stubIds.find(pObject);
    uint32_t id;
    if (known != stubIds.end()) {
        id = known->second;
    } else {
        id = ++nextStubId;
        runtime.RetainObject(pObject);  // the stub's one reference for all the other side's
        stubs[id] = {pObject, 0};
        stubIds[pObject] = id;
    }
    ++stubs[id].sent;
    out.U8(static_cast<uint8_t>(ObjectOwner::Sender)).U32(id);
}

NPObject* ObjectBridge::ReadObject(WireReader& in, bool& ok) {
    uint8_t owner = in.U8();
    ok = in.Ok();
    if (!ok || owner == static_cast<uint8_t>(ObjectOwner::Null)) return nullptr;
    uint32_t id = in.U32();
    ok = in.Ok();
    if (!ok) return nullptr;
    if (owner == static_cast<uint8_t>(ObjectOwner::Receiver)) {
        auto stub = stubs.find(id);
        ok = stub != stubs.end();
        if (!ok) return nullptr;
        runtime.RetainObject(stub->second.pObject);
        return stub->second.pObject;
    }
    ok = owner == static_cast<uint8_t>(ObjectOwner::Sender);
    if (!ok) return nullptr;
    auto known = proxies.find(id);
    if (known != proxies.end()) {
        ++known->second->received;
        runtime.RetainObject(known->second);
        return known->second;
    }
    ProxyObject* pProxy = static_cast<ProxyObject*>(runtime.CreateObject(&gProxyClass));
    if (pProxy == nullptr) {
        // Out of memory here: the other side's sending is given back at once.
        PostRelease(id, 1);
        return nullptr;
    }
    pProxy->pBridge = this;
    pProxy->remoteId = id;
    pProxy->received = 1;
    proxies[id] = pProxy;
    return pProxy;
}

// A variant that cannot be read (the sender's misuse, noted where it was handed over) crosses
// as void: its characters are never read.
void ObjectBridge::WriteVariant(WireWriter& out, const NPVariant& value) {
    if (!IsSoundVariant(value)) {
        out.U8(static_cast<uint8_t>(NPVariantType_Void));
        return;
    }
    out.U8(static_cast<uint8_t>(value.type));
    switch (value.type) {
    case NPVariantType_Void:
    case NPVariantType_Null:
        break;
    case NPVariantType_Bool:
        out.Bool(value.value.boolValue);
        break;
    case NPVariantType_Int32:
        out.I32(value.value.intValue);
        break;
    case NPVariantType_Double:
        out.F64(value.value.doubleValue);
        break;
    case NPVariantType_String:
        out.Bytes(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length);
        break;
    case NPVariantType_Object:
        WriteObject(out, value.value.objectValue);
        break;
    }
}

bool ObjectBridge::ReadVariant(WireReader& in, NPVariant& value) {
    VOID_TO_NPVARIANT(value);
    uint8_t type = in.U8();
    switch (type) {
    case NPVariantType_Void:
        break;
    case NPVariantType_Null:
        NULL_TO_NPVARIANT(value);
        break;
    case NPVariantType_Bool: {
        bool flag = in.Bool();
        BOOLEAN_TO_NPVARIANT(flag, value);
        break;
    }
    case NPVariantType_Int32: {
        int32_t number = in.I32();
        INT32_TO_NPVARIANT(number, value);
        break;
    }
    case NPVariantType_Double: {
        double number = in.F64();
        DOUBLE_TO_NPVARIANT(number, value);
        break;
    }
    case NPVariantType_String: {
        std::string text = in.String();
        if (!in.Ok()) return false;
        // Terminated as well, for code that reads the characters as a C string.
        char* pCopy = static_cast<char*>(runtime.Allocate(static_cast<uint32_t>(text.size() + 1)));
        if (pCopy == nullptr) return false;
        std::memcpy(pCopy, text.c_str(), text.size() + 1);
        STRINGN_TO_NPVARIANT(pCopy, static_cast<uint32_t>(text.size()), value);
        break;
    }
    case NPVariantType_Object: {
        bool ok = false;
        NPObject* pObject = ReadObject(in, ok);
        if (!ok) return false;
        if (pObject == nullptr) {
            NULL_TO_NPVARIANT(value);
        } else {
            OBJECT_TO_NPVARIANT(pObject, value);
        }
        break;
    }
    default:
        return false;
    }
    if (in.Ok()) return true;
    runtime.ReleaseVariantValue(&value);
    return false;
}

// --- Forwarding the proxies' members --------------------------------------------------------

bool ObjectBridge::Forward(ProxyObject* pProxy, Operation operation,
                           const std::function<void(WireWriter&)>& writeArgs, NPVariant* pResult) {
    WireWriter body;
    WriteObject(body, pProxy);
    writeArgs(body);
    std::string reply;
    if (!channel.Call(operation, body, reply)) return false;
    WireReader in(reply);
    bool answer = in.Bool();
    if (pResult != nullptr) {
        NPVariant result;
        if (!ReadVariant(in, result)) {
            channel.Break(std::string("a malformed answer to ") + OperationName(operation) +
                          " came");
            return false;
        }
        *pResult = result;
    }
    return in.Ok() && answer;
}

bool ObjectBridge::ForwardEnumerate(ProxyObject* pProxy, NPIdentifier** pIdentifiers,
                                    uint32_t* pCount) {
    if (pIdentifiers == nullptr || pCount == nullptr) return false;
    WireWriter body;
    WriteObject(body, pProxy);
    std::string reply;
    if (!channel.Call(Operation::Enumerate, body, reply)) return false;
    WireReader in(reply);
    bool answer = in.Bool();
    uint32_t count = in.U32();
    std::vector<NPIdentifier> names;
    for (uint32_t i = 0; in.Ok() && i < count; ++i) names.push_back(ReadIdentifier(in));
    if (!in.Ok() || !answer) return false;
    // The caller gives the array back with NPN_MemFree.
    NPIdentifier* pArray = static_cast<NPIdentifier*>(runtime.Allocate(
        static_cast<uint32_t>((names.empty() ? 1 : names.size()) * sizeof(NPIdentifier))));
    if (pArray == nullptr) return false;
    for (size_t i = 0; i < names.size(); ++i) pArray[i] = names[i];
    *pIdentifiers = pArray;
    *pCount = count;
    return true;
}

void ObjectBridge::ForwardInvalidate(ProxyObject* pProxy) {
    WireWriter body;
    WriteObject(body, pProxy);
    channel.Post(Operation::Invalidate, body);
}

void ObjectBridge::ProxyGone(ProxyObject* pProxy) {
    proxies.erase(pProxy->remoteId);
    PostRelease(pProxy->remoteId, pProxy->received);
}

void ObjectBridge::PostRelease(uint32_t id, uint32_t received) {
    if (channel.ServingDepth() > 0) {
        pendingReleases.emplace_back(id, received);
        return;
    }
    WireWriter body;
    body.U32(id).U32(received);
    channel.Post(Operation::ReleaseObject, body);
}

void ObjectBridge::PostPendingReleases() {
    if (channel.ServingDepth() > 0 || pendingReleases.empty()) return;
    std::vector<std::pair<uint32_t, uint32_t>> releases;
    releases.swap(pendingReleases);
    for (const auto& release : releases) PostRelease(release.first, release.second);
}

// --- Serving the other side's operations on this side's objects -----------------------------

bool ObjectBridge::IsObjectOperation(Operation operation) {
    return operation >= Operation::HasMethod && operation <= Operation::ReleaseObject;
}

NPObject* ObjectBridge::Target(WireReader& in) {
    if (in.U8() != static_cast<uint8_t>(ObjectOwner::Receiver)) return nullptr;
    auto stub = stubs.find(in.U32());
    return in.Ok() && stub != stubs.end() ? stub->second.pObject : nullptr;
}

bool ObjectBridge::ReadArguments(WireReader& in, NPVariant* pArgs, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadVariant(in, pArgs[i])) {
            ReleaseArguments(pArgs, i);
            return false;
        }
    }
    return true;
}

void ObjectBridge::ReleaseArguments(NPVariant* pArgs, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) runtime.ReleaseVariantValue(&pArgs[i]);
}

bool ObjectBridge::ServeRequest(Operation operation, WireReader& in, WireWriter& reply) {
    NPObject* pObject = Target(in);
    if (pObject == nullptr) return false;
    NPClass* pClass = pObject->_class;
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    bool answer = false;
    bool hasResult = false;
    NPIdentifier resultName = nullptr;  // the member whose result it is

    switch (operation) {
    case Operation::HasMethod:
    case Operation::HasProperty:
    case Operation::RemoveProperty:
    case Operation::GetProperty: {
        NPIdentifier name = ReadIdentifier(in);
        if (!in.AtEnd()) return false;
        resultName = name;
        if (operation == Operation::HasMethod) {
            answer = pClass != nullptr && pClass->hasMethod != nullptr &&
                     pClass->hasMethod(pObject, name);
        } else if (operation == Operation::HasProperty) {
            answer = pClass != nullptr && pClass->hasProperty != nullptr &&
                     pClass->hasProperty(pObject, name);
        } else if (operation == Operation::RemoveProperty) {
            answer = pClass != nullptr && pClass->removeProperty != nullptr &&
                     pClass->removeProperty(pObject, name);
        } else {
            hasResult = true;
            answer = pClass != nullptr && pClass->getProperty != nullptr &&
                     pClass->getProperty(pObject, name, &result);
        }
        break;
    }
    case Operation::SetProperty: {
        NPIdentifier name = ReadIdentifier(in);
        NPVariant value;
        if (!ReadVariant(in, value)) return false;
        if (!in.AtEnd()) {
            runtime.ReleaseVariantValue(&value);
            return false;
        }
        answer = pClass != nullptr && pClass->setProperty != nullptr &&
                 pClass->setProperty(pObject, name, &value);
        runtime.ReleaseVariantValue(&value);
        break;
    }
    case Operation::Invoke:
    case Operation::InvokeDefault:
    case Operation::Construct: {
        NPIdentifier name = operation == Operation::Invoke ? ReadIdentifier(in) : nullptr;
        resultName = name;
        uint32_t argCount = in.U32();
        if (!in.Ok() || argCount > kMaxFrameBytes) return false;
        std::vector<NPVariant> args(argCount);
        if (!ReadArguments(in, args.data(), argCount)) return false;
        if (!in.AtEnd()) {
            ReleaseArguments(args.data(), argCount);
            return false;
        }
        hasResult = true;
        const NPVariant* pArgs = argCount != 0 ? args.data() : nullptr;
        if (pClass == nullptr) {
            answer = false;
        } else if (operation == Operation::Invoke) {
            answer = pClass->invoke != nullptr &&
                     pClass->invoke(pObject, name, pArgs, argCount, &result);
        } else if (operation == Operation::InvokeDefault) {
            answer = pClass->invokeDefault != nullptr &&
                     pClass->invokeDefault(pObject, pArgs, argCount, &result);
        } else {
            answer = NP_CLASS_STRUCT_VERSION_HAS_CTOR(pClass) && pClass->construct != nullptr &&
                     pClass->construct(pObject, pArgs, argCount, &result);
        }
        ReleaseArguments(args.data(), argCount);
        break;
    }
    case Operation::Enumerate: {
        if (!in.AtEnd()) return false;
        NPIdentifier* pNames = nullptr;
        uint32_t count = 0;
        answer = pClass != nullptr && NP_CLASS_STRUCT_VERSION_HAS_ENUM(pClass) &&
                 pClass->enumerate != nullptr && pClass->enumerate(pObject, &pNames, &count);
        reply.Bool(answer).U32(answer ? count : 0);
        for (uint32_t i = 0; answer && i < count; ++i) WriteIdentifier(reply, pNames[i]);
        if (pNames != nullptr) runtime.Free(pNames);
        return true;
    }
    default:
        return false;
    }

    if (hasResult && !IsSoundVariant(result)) {
        NPIdentifier named = operation == Operation::Invoke || operation == Operation::GetProperty
                                 ? resultName
                                 : nullptr;
        runtime.NoteMisuse(BadResult(ResultMember(operation), named, result));
        VOID_TO_NPVARIANT(result);
        answer = false;
    }
    reply.Bool(answer);
    if (hasResult) {
        // The result now belongs to the other side: what it holds crosses, this side's copy goes.
        WriteVariant(reply, result);
        runtime.ReleaseVariantValue(&result);
    }
    return true;
}

bool ObjectBridge::ServePost(Operation operation, WireReader& in) {
    if (operation == Operation::Invalidate) {
        NPObject* pObject = Target(in);
        if (pObject == nullptr || !in.AtEnd()) return false;
        if (pObject->_class != nullptr && pObject->_class->invalidate != nullptr)
            pObject->_class->invalidate(pObject);
        return true;
    }
    if (operation != Operation::ReleaseObject) return false;
    uint32_t id = in.U32();
    uint32_t count = in.U32();
    auto stub = stubs.find(id);
    if (!in.AtEnd() || stub == stubs.end() || count > stub->second.sent) return false;
    stub->second.sent -= count;
    if (stub->second.sent != 0) return true;  // sent again meanwhile: a proxy is on its way
    NPObject* pObject = stub->second.pObject;
    stubs.erase(stub);
    stubIds.erase(pObject);
    runtime.ReleaseObject(pObject);
    return true;
}

}  // namespace seam
