/*
 * Carries NPAPI objects and variants across a channel between two sides and keeps both sides'
 * reference counts in step. Export turns a local object into a numbered stub that holds one
 * reference, and Import turns a received id into a proxy or back into the local object. Calls on a
 * proxy go out as requests, and their results come back through TakeResult. Incoming requests find
 * their object through Target, run its NPClass member and fill in the reply. Stub counts of
 * sendings are balanced by release notes, which wait while a request is being served, so a reply
 * can still name the object.
 */
#include "testhost/seam/ObjectBridge.h"

#include <cstring>
#include <vector>

#include "testhost/browser/Identifiers.h"
#include "testhost/seam/ProxyObject.h"

namespace seam {

// ExportVariant casts the NPVariant's type straight to VariantType, so a number that differed
// would make the receiver read the wrong field.
static_assert(static_cast<int>(VariantType::Void) == NPVariantType_Void &&
                  static_cast<int>(VariantType::Null) == NPVariantType_Null &&
                  static_cast<int>(VariantType::Bool) == NPVariantType_Bool &&
                  static_cast<int>(VariantType::Int32) == NPVariantType_Int32 &&
                  static_cast<int>(VariantType::Double) == NPVariantType_Double &&
                  static_cast<int>(VariantType::String) == NPVariantType_String &&
                  static_cast<int>(VariantType::Object) == NPVariantType_Object,
              "a variant crosses with its NPVariantType's number");

WireIdentifier IdentifierToWire(NPIdentifier identifier) {
    WireIdentifier wire;
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    if (pEntry != nullptr && !pEntry->isString) {
        wire.kind = IdentifierKind::Integer;
        wire.number = pEntry->value;
    } else if (pEntry != nullptr) {
        // An identifier this process never handed out crosses as the empty name.
        wire.name = pEntry->name;
    }
    return wire;
}

// Interning gives this process's own identifier for the name, so the objects here can compare it
// with identifiers they interned themselves. The other side's pointer value never crosses.
NPIdentifier IdentifierFromWire(const WireIdentifier& wire) {
    return wire.kind == IdentifierKind::Integer ? InternIntIdentifier(wire.number)
                                                : InternStringIdentifier(wire.name.c_str());
}

ObjectBridge::ObjectBridge(ScriptRuntime& runtimeIn, Channel& channelIn)
    : runtime(runtimeIn), channel(channelIn) {
    // The callback captures this, which is why the destructor clears it before the bridge goes.
    channel.SetAfterSend([this]() { PostPendingReleases(); });
}

ObjectBridge::~ObjectBridge() {
    channel.SetAfterSend(nullptr);
    // A proxy may outlive the bridge through references held elsewhere. With pBridge null it no
    // longer points at freed memory, and IsProxy no longer accepts it. The stubs' references are
    // not let go here but in DropStubs.
    for (auto& entry : proxies) entry.second->pBridge = nullptr;
}

void ObjectBridge::DropStubs() {
    std::map<uint32_t, Stub> dropped;
    // Releasing an object can run its deallocate code, which may come back into the bridge.
    // Emptying both maps first keeps that from changing the map being walked. nextStubId goes on
    // counting, so old ids are not handed out again.
    dropped.swap(stubs);
    stubIds.clear();
    for (auto& entry : dropped) runtime.ReleaseObject(entry.second.pObject);
}

bool ObjectBridge::IsProxy(const NPObject* pObject) const {
    // The class test must come before the cast. The pBridge test rules out proxies of another
    // bridge or a detached one, which Export then treats as ordinary local objects.
    return pObject != nullptr && pObject->_class == &gProxyClass &&
           static_cast<const ProxyObject*>(pObject)->pBridge == this;
}

// --- Marshalling ----------------------------------------------------------------------------

WireObject ObjectBridge::Export(NPObject* pObject) {
    WireObject wire;
    if (pObject == nullptr) return wire;
    // A proxy goes home under its owner's id and no count changes, so the owner gets its original
    // object back and not a proxy of a proxy.
    if (IsProxy(pObject)) {
        wire.owner = ObjectOwner::Receiver;
        wire.id = static_cast<ProxyObject*>(pObject)->remoteId;
        return wire;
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
    // Counts new and known objects alike: an object exported twice keeps id 1, say, while sent
    // goes from 1 to 2. Whatever is exported must therefore really be sent, or the count never
    // returns to zero.
    ++stubs[id].sent;
    wire.owner = ObjectOwner::Sender;
    wire.id = id;
    return wire;
}

NPObject* ObjectBridge::Import(const WireObject& wire, bool& ok) {
    ok = true;
    if (wire.owner == ObjectOwner::Null) return nullptr;
    if (wire.owner == ObjectOwner::Receiver) {
        // The other side names one of this side's objects. An id without a stub is a bad message,
        // reported through ok and not as a plain null.
        auto stub = stubs.find(wire.id);
        ok = stub != stubs.end();
        if (!ok) return nullptr;
        runtime.RetainObject(stub->second.pObject);
        return stub->second.pObject;
    }
    auto known = proxies.find(wire.id);
    if (known != proxies.end()) {
        // One proxy stands for an id however often it arrives, so pointer comparison works on this
        // side. received mirrors the owner's sent and goes back in one note when the proxy dies.
        ++known->second->received;
        runtime.RetainObject(known->second);
        return known->second;
    }
    ProxyObject* pProxy = static_cast<ProxyObject*>(runtime.CreateObject(&gProxyClass));
    // ok stays true here, so ImportVariant delivers a null variant and does not reject the
    // message.
    if (pProxy == nullptr) {
        // Out of memory here: the other side's sending is given back at once.
        PostRelease(wire.id, 1);
        return nullptr;
    }
    pProxy->pBridge = this;
    pProxy->remoteId = wire.id;
    pProxy->received = 1;
    // The map takes no reference of its own: the one from creation is the caller's, and ProxyGone
    // removes the entry.
    proxies[wire.id] = pProxy;
    return pProxy;
}

// A variant that cannot be read (the sender's misuse, noted where it was handed over) crosses
// as void: its characters are never read.
WireVariant ObjectBridge::ExportVariant(const NPVariant& value) {
    WireVariant wire;
    if (!IsSoundVariant(value)) return wire;
    wire.type = static_cast<VariantType>(value.type);
    switch (value.type) {
    case NPVariantType_Void:
    case NPVariantType_Null:
        break;
    case NPVariantType_Bool:
        wire.boolean = value.value.boolValue;
        break;
    case NPVariantType_Int32:
        wire.integer = value.value.intValue;
        break;
    case NPVariantType_Double:
        wire.number = value.value.doubleValue;
        break;
    case NPVariantType_String:
        // NPString characters need not be terminated and may contain zero bytes, so the length
        // decides what is copied.
        wire.text.assign(value.value.stringValue.UTF8Characters,
                         value.value.stringValue.UTF8Length);
        break;
    case NPVariantType_Object:
        wire.object = Export(value.value.objectValue);
        break;
    }
    return wire;
}

bool ObjectBridge::ImportVariant(const WireVariant& wire, NPVariant& value) {
    // Set first so that each failing return leaves a variant that owns nothing.
    VOID_TO_NPVARIANT(value);
    switch (wire.type) {
    case VariantType::Void:
        break;
    case VariantType::Null:
        NULL_TO_NPVARIANT(value);
        break;
    case VariantType::Bool:
        BOOLEAN_TO_NPVARIANT(wire.boolean, value);
        break;
    case VariantType::Int32:
        INT32_TO_NPVARIANT(wire.integer, value);
        break;
    case VariantType::Double:
        DOUBLE_TO_NPVARIANT(wire.number, value);
        break;
    case VariantType::String: {
        // Terminated as well, for code that reads the characters as a C string.
        uint32_t length = static_cast<uint32_t>(wire.text.size());
        char* pCopy = static_cast<char*>(runtime.Allocate(length + 1));
        if (pCopy == nullptr) return false;
        // Copies the terminator too: "abc" takes 4 bytes, while the variant still reports length
        // 3.
        std::memcpy(pCopy, wire.text.c_str(), length + 1);
        STRINGN_TO_NPVARIANT(pCopy, length, value);
        break;
    }
    case VariantType::Object: {
        bool ok = false;
        NPObject* pObject = Import(wire.object, ok);
        if (!ok) return false;
        if (pObject == nullptr) {
            NULL_TO_NPVARIANT(value);
        } else {
            OBJECT_TO_NPVARIANT(pObject, value);
        }
        break;
    }
    }
    return true;
}

// --- Forwarding the proxies' members --------------------------------------------------------

bool ObjectBridge::TakeResult(Operation operation, CallResult called, const ResultReply& reply,
                              NPVariant* pResult) {
    // No reply arrived to read, so *pResult is left untouched.
    if (called == CallResult::Broken) return false;
    NPVariant result;
    if (called == CallResult::Malformed || !ImportVariant(reply.result, result)) {
        channel.Break(std::string("a malformed answer to ") + OperationName(operation) + " came");
        return false;
    }
    if (pResult != nullptr) {
        *pResult = result;
    } else {
        // The import is needed even when nobody wants the result: an object in it was counted as
        // sent by its owner, and only a proxy here can give that count back.
        runtime.ReleaseVariantValue(&result);
    }
    return reply.answer;
}

bool ObjectBridge::ForwardEnumerate(ProxyObject* pProxy, NPIdentifier** pIdentifiers,
                                    uint32_t* pCount) {
    if (pIdentifiers == nullptr || pCount == nullptr) return false;
    ObjectRequest request;
    // Exporting a proxy yields the owner's id marked Receiver, which is what Target on the other
    // side accepts.
    request.object = Export(pProxy);
    EnumerateReply reply;
    if (Call<Operation::Enumerate>(channel, request, reply) != CallResult::Answered ||
        !reply.answer) {
        return false;
    }
    // The caller gives the array back with NPN_MemFree.
    size_t count = reply.names.size();
    // With no names, room for one is still allocated, so success hands the caller a real array to
    // free. The outputs are written only once nothing can fail any more.
    NPIdentifier* pArray = static_cast<NPIdentifier*>(
        runtime.Allocate(static_cast<uint32_t>((count == 0 ? 1 : count) * sizeof(NPIdentifier))));
    if (pArray == nullptr) return false;
    for (size_t i = 0; i < count; ++i) pArray[i] = IdentifierFromWire(reply.names[i]);
    *pIdentifiers = pArray;
    *pCount = static_cast<uint32_t>(count);
    return true;
}

void ObjectBridge::ForwardInvalidate(ProxyObject* pProxy) {
    ObjectRequest request;
    request.object = Export(pProxy);
    Post<Operation::Invalidate>(channel, request);
}

// The entry goes first, so a later arrival of the same id builds a new proxy with its own count.
// An object that arrived three times is given back with a single note of 3.
void ObjectBridge::ProxyGone(ProxyObject* pProxy) {
    proxies.erase(pProxy->remoteId);
    PostRelease(pProxy->remoteId, pProxy->received);
}

void ObjectBridge::PostRelease(uint32_t id, uint32_t received) {
    // Reached during serving when, for example, Answer releases a proxy it has just put into the
    // reply. If the note overtook that reply, the owner would drop its stub, fail to find the id
    // in Import and break the channel in TakeResult.
    if (channel.ServingDepth() > 0) {
        pendingReleases.emplace_back(id, received);
        return;
    }
    ReleaseNote note;
    note.id = id;
    note.received = received;
    Post<Operation::ReleaseObject>(channel, note);
}

void ObjectBridge::PostPendingReleases() {
    if (channel.ServingDepth() > 0 || pendingReleases.empty()) return;
    std::vector<std::pair<uint32_t, uint32_t>> releases;
    // Posting may run the after-send callback again. The nested call then finds an empty list and
    // returns, and the list being walked stays unchanged.
    releases.swap(pendingReleases);
    for (const auto& release : releases) PostRelease(release.first, release.second);
}

// --- Serving the other side's operations on this side's objects -----------------------------

NPObject* ObjectBridge::Target(const WireObject& object) {
    // A request must address an object of the side that receives it. The pointer is borrowed from
    // the stub, without a reference for the caller.
    if (object.owner != ObjectOwner::Receiver) return nullptr;
    auto stub = stubs.find(object.id);
    return stub != stubs.end() ? stub->second.pObject : nullptr;
}

bool ObjectBridge::ImportArguments(const std::vector<WireVariant>& wire,
                                   std::vector<NPVariant>& args) {
    args.resize(wire.size());
    for (size_t i = 0; i < wire.size(); ++i) {
        if (!ImportVariant(wire[i], args[i])) {
            // Only the arguments before the failing one own anything: if the third of three fails,
            // i is 2 and args[0] and args[1] are released.
            ReleaseArguments(args.data(), static_cast<uint32_t>(i));
            return false;
        }
    }
    return true;
}

void ObjectBridge::ReleaseArguments(NPVariant* pArgs, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) runtime.ReleaseVariantValue(&pArgs[i]);
}

// The three members share one signature, so a pointer to member selects which to call. A class
// without that member answers false in a valid reply; returning false is kept for a request whose
// object is unknown.
bool ObjectBridge::ServeQuestion(const MemberRequest& request, AnswerReply& reply,
                                 NPHasMethodFunctionPtr NPClass::*member) {
    NPObject* pObject = Target(request.object);
    if (pObject == nullptr) return false;
    NPClass* pClass = pObject->_class;
    reply.answer = pClass != nullptr && pClass->*member != nullptr &&
                   (pClass->*member)(pObject, IdentifierFromWire(request.name));
    return true;
}

bool ObjectBridge::OnHasMethod(const MemberRequest& request, AnswerReply& reply) {
    return ServeQuestion(request, reply, &NPClass::hasMethod);
}

bool ObjectBridge::OnHasProperty(const MemberRequest& request, AnswerReply& reply) {
    return ServeQuestion(request, reply, &NPClass::hasProperty);
}

bool ObjectBridge::OnRemoveProperty(const MemberRequest& request, AnswerReply& reply) {
    return ServeQuestion(request, reply, &NPClass::removeProperty);
}

bool ObjectBridge::OnGetProperty(const MemberRequest& request, ResultReply& reply) {
    NPObject* pObject = Target(request.object);
    if (pObject == nullptr) return false;
    NPClass* pClass = pObject->_class;
    NPIdentifier name = IdentifierFromWire(request.name);
    NPVariant result;
    // A getProperty that fails without writing its result would otherwise leave Answer reading an
    // uninitialised variant.
    VOID_TO_NPVARIANT(result);
    bool answer = pClass != nullptr && pClass->getProperty != nullptr &&
                  pClass->getProperty(pObject, name, &result);
    Answer(Operation::GetProperty, name, answer, result, reply);
    return true;
}

bool ObjectBridge::OnSetProperty(const SetPropertyRequest& request, AnswerReply& reply) {
    NPObject* pObject = Target(request.object);
    if (pObject == nullptr) return false;
    NPVariant value;
    if (!ImportVariant(request.value, value)) return false;
    NPClass* pClass = pObject->_class;
    reply.answer = pClass != nullptr && pClass->setProperty != nullptr &&
                   pClass->setProperty(pObject, IdentifierFromWire(request.name), &value);
    // The object had the value only for the duration of the call; setProperty must retain or copy
    // whatever it keeps.
    runtime.ReleaseVariantValue(&value);
    return true;
}

bool ObjectBridge::OnInvoke(const InvokeRequest& request, ResultReply& reply) {
    return ServeCall(Operation::Invoke, Target(request.object), &request.name, request.arguments,
                     reply);
}

bool ObjectBridge::OnInvokeDefault(const CallRequest& request, ResultReply& reply) {
    return ServeCall(Operation::InvokeDefault, Target(request.object), nullptr, request.arguments,
                     reply);
}

bool ObjectBridge::OnConstruct(const CallRequest& request, ResultReply& reply) {
    return ServeCall(Operation::Construct, Target(request.object), nullptr, request.arguments,
                     reply);
}

// Shared by invoke, invokeDefault and construct; pName is null for the two that have no name. An
// unknown object or unreadable argument returns false, while a missing member is an ordinary reply
// with answer false.
bool ObjectBridge::ServeCall(Operation operation, NPObject* pObject, const WireIdentifier* pName,
                             const std::vector<WireVariant>& arguments, ResultReply& reply) {
    if (pObject == nullptr) return false;
    NPIdentifier name = pName != nullptr ? IdentifierFromWire(*pName) : nullptr;
    std::vector<NPVariant> args;
    if (!ImportArguments(arguments, args)) return false;
    uint32_t argCount = static_cast<uint32_t>(args.size());
    const NPVariant* pArgs = argCount != 0 ? args.data() : nullptr;
    NPClass* pClass = pObject->_class;
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    bool answer = false;
    if (pClass == nullptr) {
        answer = false;
    } else if (operation == Operation::Invoke) {
        answer =
            pClass->invoke != nullptr && pClass->invoke(pObject, name, pArgs, argCount, &result);
    } else if (operation == Operation::InvokeDefault) {
        answer = pClass->invokeDefault != nullptr &&
                 pClass->invokeDefault(pObject, pArgs, argCount, &result);
    } else {
        // A class structure of an older version ends before construct, so the version is tested
        // before the field is read.
        answer = NP_CLASS_STRUCT_VERSION_HAS_CTOR(pClass) && pClass->construct != nullptr &&
                 pClass->construct(pObject, pArgs, argCount, &result);
    }
    // Arguments are released whatever the member answered. A result that is also an argument must
    // carry its own reference, as NPRuntime expects of returned objects.
    ReleaseArguments(args.data(), argCount);
    Answer(operation, name, answer, result, reply);
    return true;
}

void ObjectBridge::Answer(Operation operation, NPIdentifier name, bool answer, NPVariant& result,
                          ResultReply& reply) {
    if (!IsSoundVariant(result)) {
        runtime.NoteMisuse(BadResult(OperationName(operation), name, result));
        // Overwritten without a release, because neither the export nor the release below may
        // touch what an unsound variant points to. The answer turns false even if the member
        // reported success.
        VOID_TO_NPVARIANT(result);
        answer = false;
    }
    reply.answer = answer;
    // The result now belongs to the other side: what it holds crosses, this side's copy goes.
    reply.result = ExportVariant(result);
    // Must follow the export: a new object returned with one reference gets a second from its
    // stub, and this release takes it back to one instead of destroying it.
    runtime.ReleaseVariantValue(&result);
}

bool ObjectBridge::OnEnumerate(const ObjectRequest& request, EnumerateReply& reply) {
    NPObject* pObject = Target(request.object);
    if (pObject == nullptr) return false;
    NPClass* pClass = pObject->_class;
    NPIdentifier* pNames = nullptr;
    uint32_t count = 0;
    reply.answer = pClass != nullptr && NP_CLASS_STRUCT_VERSION_HAS_ENUM(pClass) &&
                   pClass->enumerate != nullptr && pClass->enumerate(pObject, &pNames, &count);
    for (uint32_t i = 0; reply.answer && i < count; ++i)
        reply.names.push_back(IdentifierToWire(pNames[i]));
    // Freed even when the member answered false, as it may have allocated the array before
    // failing.
    if (pNames != nullptr) runtime.Free(pNames);
    return true;
}

bool ObjectBridge::OnInvalidate(const ObjectRequest& request) {
    NPObject* pObject = Target(request.object);
    if (pObject == nullptr) return false;
    if (pObject->_class != nullptr && pObject->_class->invalidate != nullptr)
        pObject->_class->invalidate(pObject);
    return true;
}

bool ObjectBridge::OnReleaseObject(const ReleaseNote& note) {
    auto stub = stubs.find(note.id);
    // Giving back more than was sent would wrap the unsigned count around, so such a note is
    // refused, as is one for an unknown id.
    if (stub == stubs.end() || note.received > stub->second.sent) return false;
    // If an object was sent 3 times and the proxy died having received 2, sent drops to 1 and the
    // stub stays for the third sending, whose new proxy later returns the last one.
    stub->second.sent -= note.received;
    if (stub->second.sent != 0) return true;  // sent again meanwhile: a proxy is on its way
    NPObject* pObject = stub->second.pObject;
    // Both entries go before the release, which may destroy the object and re-enter the bridge. A
    // leftover stubIds entry could also match a new object at the same address and give it a dead
    // id.
    stubs.erase(stub);
    stubIds.erase(pObject);
    runtime.ReleaseObject(pObject);
    return true;
}

}  // namespace seam
