// The browser functions of the plug-in's table that the plug-in process cannot answer itself:
// each asks the browser over the pipe. A broken pipe answers as a browser that refuses. Like
// every member of the table, each is refused on any thread but the plug-in's main thread, and
// refuses what the local browser's members refuse, before anything crosses.
#include <cstring>

#include "testhost/pluginhost/PluginServer.h"
#include "testhost/seam/TypedChannel.h"

namespace {

using seam::CallResult;
using seam::Operation;

// Each forwarded call asks this first, so that on a wrong thread neither its arguments nor the
// pipe is touched.
bool OffMainThread(const char* call) {
    return PluginServer::Current()->LocalBrowser().RefuseOffMainThread(call);
}

// The id under which the browser knows npp, or 0 when no instance matches; OnNewInstance refuses
// id 0, so 0 cannot stand for a real one. Instances are entered before NPP_New runs, so calls made
// from within it already find their id.
uint32_t InstanceOf(NPP npp) {
    return PluginServer::Current()->InstanceId(npp);
}

NPError GetValue(NPP npp, NPNVariable variable, void* value) {
    if (OffMainThread("NPN_GetValue")) return NPERR_GENERIC_ERROR;
    PluginServer* pServer = PluginServer::Current();
    // Refused here because the answer is written through this pointer once the reply is in.
    if (value == nullptr) {
        RecordingBrowser& local = pServer->LocalBrowser();
        local.NoteMisuse(NullValuePointer(
            "NPN_GetValue", GetValueArguments(local.IsInstance(npp), npp, variable, value)));
        return NPERR_INVALID_PARAM;
    }
    seam::ValueRequest request;
    request.instance = InstanceOf(npp);
    request.variable = static_cast<uint32_t>(variable);
    seam::ValueReply reply;
    if (seam::Call<Operation::GetBrowserValue>(pServer->PipeChannel(), request, reply) !=
        CallResult::Answered) {
        return NPERR_GENERIC_ERROR;
    }
    if (reply.value.kind == seam::ValueKind::Object) {
        bool ok = false;
        NPObject* pObject = pServer->Bridge().Import(reply.value.object, ok);
        *static_cast<NPObject**>(value) = pObject;
        // Every reference to the proxy here is the plug-in's.
        if (variable == NPNVWindowNPObject)
            pServer->LocalBrowser().NoteObtained(pObject, npp, Obtained::WindowObject, 0);
    } else if (reply.value.kind == seam::ValueKind::Handle) {
        // Copied at pointer width, so value must have room for a whole pointer: 4 bytes in a
        // 32-bit process.
        void* pHandle = seam::HandleFromWire(reply.value.handle);
        std::memcpy(value, &pHandle, sizeof pHandle);
    }
    // The browser's own error code goes back; when the value is neither object nor handle, what
    // value points to stays as the plug-in left it.
    return reply.error;
}

const char* UserAgent(NPP npp) {
    if (OffMainThread("NPN_UserAgent")) return nullptr;
    PluginServer* pServer = PluginServer::Current();
    seam::InstanceRequest request;
    request.instance = InstanceOf(npp);
    seam::UserAgentReply reply;
    if (seam::Call<Operation::UserAgent>(pServer->PipeChannel(), request, reply) !=
        CallResult::Answered) {
        return nullptr;
    }
    // The reply goes away on return, so the plug-in gets a pointer into the server's kept strings;
    // asking again with the same text yields the same entry.
    return reply.present ? pServer->Keep(reply.agent) : nullptr;
}

void Status(NPP npp, const char* message) {
    if (OffMainThread("NPN_Status")) return;
    seam::StatusNote note;
    note.instance = InstanceOf(npp);
    // A null message crosses as an empty one, since a std::string cannot be built from null.
    note.text = message != nullptr ? message : "";
    seam::Post<Operation::Status>(PluginServer::Current()->PipeChannel(), note);
}

void SetException(NPObject* pObject, const NPUTF8* message) {
    if (OffMainThread("NPN_SetException")) return;
    PluginServer* pServer = PluginServer::Current();
    // Asked before Export, so that a refused object is never handed to the bridge.
    if (!pServer->LocalBrowser().TakesExceptionOn(pObject)) return;
    seam::ExceptionNote note;
    note.object = pServer->Bridge().Export(pObject);
    note.message = message != nullptr ? message : "";
    seam::Post<Operation::SetException>(pServer->PipeChannel(), note);
}

bool Evaluate(NPP npp, NPObject* pObject, NPString* script, NPVariant* result) {
    if (OffMainThread("NPN_Evaluate")) return false;
    PluginServer* pServer = PluginServer::Current();
    // Set before the object check and the call, so that a failure from here on leaves a void
    // variant and not whatever the plug-in had there.
    if (result != nullptr) VOID_TO_NPVARIANT(*result);
    if (!pServer->LocalBrowser().IsLive(pObject)) {
        pServer->LocalBrowser().NoteMisuse(
            pObject == nullptr ? NullObject("NPN_Evaluate", ObjectArguments(pObject))
                               : UnknownObject("NPN_Evaluate", ObjectArguments(pObject)));
        return false;
    }
    seam::EvaluateRequest request;
    request.instance = InstanceOf(npp);
    request.object = pServer->Bridge().Export(pObject);
    // The length comes from UTF8Length, so the script needs no terminating zero; a null script
    // crosses as empty text.
    if (script != nullptr && script->UTF8Characters != nullptr)
        request.script.assign(script->UTF8Characters, script->UTF8Length);
    seam::ResultReply reply;
    if (seam::Call<Operation::Evaluate>(pServer->PipeChannel(), request, reply) !=
        CallResult::Answered) {
        return false;
    }
    NPVariant value;
    // Imported whatever the browser answered, so a false answer can still come with a value.
    if (!pServer->Bridge().ImportVariant(reply.result, value)) return false;
    if (result != nullptr) {
        *result = value;
    } else {
        // With nowhere to put the value, the plug-in could never release it, so any reference it
        // holds is given back here.
        pServer->Bridge().Runtime().ReleaseVariantValue(&value);
    }
    return reply.answer;
}

}  // namespace

// The whole local table is copied first and five members are then replaced; in the other order the
// copy would undo them. For the same reason OnStartPlugin sets version and size only after this
// call.
void FillForwardingTable(NPNetscapeFuncs& table, const NPNetscapeFuncs& local) {
    table = local;
    table.getvalue = GetValue;
    table.uagent = UserAgent;
    table.status = Status;
    table.setexception = SetException;
    table.evaluate = Evaluate;
}
