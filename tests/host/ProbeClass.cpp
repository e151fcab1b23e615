/*
 * Supplies the callbacks of a script class that write into one global log, gProbe. MakeProbeClass
 * clears the log and returns a record pointing at these functions; whoever holds an object of that
 * class calls them through the record, and the test reads the log afterwards. Apart from the
 * running counts of allocations and deallocations, a later call overwrites what an earlier one
 * left, so a test checks the log before it goes on.
 */
#include "tests/host/ProbeClass.h"

ProbeLog gProbe;

namespace {

// The defaults clear name, arguments and count, so nothing of an earlier call survives there;
// resultTypeOnEntry alone keeps its old value when a member has no result.
void Note(const char* member, NPObject* pObject, NPIdentifier name = nullptr,
          const NPVariant* args = nullptr, uint32_t argCount = 0, NPVariant* result = nullptr) {
    gProbe.lastMember = member;
    gProbe.lastObject = pObject;
    gProbe.lastName = name;
    // Only the address is kept. It can be compared after the call, but the variants still belong
    // to the caller.
    gProbe.lastArgs = args;
    gProbe.lastArgCount = argCount;
    if (result != nullptr) gProbe.resultTypeOnEntry = result->type;
}

NPObject* ProbeAllocate(NPP npp, NPClass* pClass) {
    gProbe.allocateNpp = npp;
    gProbe.allocateClass = pClass;
    // The arguments are noted first, so a test can tell a failed allocation from allocate never
    // being called.
    if (gProbe.allocateFails) return nullptr;
    ++gProbe.allocations;
    // Zeroed, without class or reference count; createobject fills in both.
    return new NPObject();
}

void ProbeDeallocate(NPObject* pObject) {
    ++gProbe.deallocations;
    delete pObject;
}

void ProbeInvalidate(NPObject* pObject) {
    Note("invalidate", pObject);
}

bool ProbeHasMethod(NPObject* pObject, NPIdentifier name) {
    Note("hasMethod", pObject, name);
    return true;
}

bool ProbeInvoke(NPObject* pObject, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                 NPVariant* result) {
    Note("invoke", pObject, name, args, argCount, result);
    return true;
}

bool ProbeInvokeDefault(NPObject* pObject, const NPVariant* args, uint32_t argCount,
                        NPVariant* result) {
    Note("invokeDefault", pObject, nullptr, args, argCount, result);
    return true;
}

bool ProbeHasProperty(NPObject* pObject, NPIdentifier name) {
    Note("hasProperty", pObject, name);
    return true;
}

bool ProbeGetProperty(NPObject* pObject, NPIdentifier name, NPVariant* result) {
    Note("getProperty", pObject, name, nullptr, 0, result);
    return true;
}

bool ProbeSetProperty(NPObject* pObject, NPIdentifier name, const NPVariant* value) {
    Note("setProperty", pObject, name, value, 1);
    return true;
}

bool ProbeRemoveProperty(NPObject* pObject, NPIdentifier name) {
    Note("removeProperty", pObject, name);
    return true;
}

bool ProbeEnumerate(NPObject* pObject, NPIdentifier**, uint32_t*) {
    Note("enumerate", pObject);
    return true;
}

bool ProbeConstruct(NPObject* pObject, const NPVariant* args, uint32_t argCount,
                    NPVariant* result) {
    Note("construct", pObject, nullptr, args, argCount, result);
    return true;
}

}  // namespace

NPClass MakeProbeClass(uint32_t structVersion) {
    // A second class made in the same test therefore wipes what the first one recorded.
    gProbe = ProbeLog();
    return NPClass{structVersion,    ProbeAllocate,    ProbeDeallocate,     ProbeInvalidate,
                   ProbeHasMethod,   ProbeInvoke,      ProbeInvokeDefault,  ProbeHasProperty,
                   ProbeGetProperty, ProbeSetProperty, ProbeRemoveProperty, ProbeEnumerate,
                   ProbeConstruct};
}
