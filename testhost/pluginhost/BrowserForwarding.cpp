// The browser functions of the plug-in's table that the plug-in process cannot answer itself:
// each asks the browser over the pipe. A broken pipe answers as a browser that refuses. Like
// every member of the table, each is refused on any thread but the plug-in's main thread, and
// refuses what the local browser's members refuse, before anything crosses.
#include <cstring>

#include "testhost/pluginhost/PluginServer.h"

namespace {

using seam::Operation;

bool OffMainThread(const char* call) {
    return PluginServer::Current()->LocalBrowser().RefuseOffMainThread(call);
}

void WriteInstance(seam::WireWriter& out, NPP npp) {
    out.U32(PluginServer::Current()->InstanceId(npp));
}

NPError GetValue(NPP npp, NPNVariable variable, void* value) {
    if (OffMainThread("NPN_GetValue")) return NPERR_GENERIC_ERROR;
    PluginServer* pServer = PluginServer::Current();
    if (value == nullptr) {
        RecordingBrowser& local = pServer->LocalBrowser();
        local.NoteMisuse(NullValuePointer(
            "NPN_GetValue", GetValueArguments(local.IsInstance(npp), npp, variable, value)));
        return NPERR_INVALID_PARAM;
    }
    seam::WireWriter body;
    WriteInstance(body, npp);
    body.U32(static_cast<uint32_t>(variable));
    std::string reply;
    if (!pServer->PipeChannel().Call(Operation::GetBrowserValue, body, reply))
        return NPERR_GENERIC_ERROR;
    seam::WireReader in(reply);
    NPError result = in.I16();
    uint8_t kind = in.U8();
    if (kind == static_cast<uint8_t>(seam::ValueKind::Object)) {
        bool ok = false;
        NPObject* pObject = pServer->Bridge().ReadObject(in, ok);
        if (value != nullptr) *static_cast<NPObject**>(value) = pObject;
    } else if (kind == static_cast<uint8_t>(seam::ValueKind::Handle)) {
        void* pHandle = in.Handle();
        if (value != nullptr) std::memcpy(value, &pHandle, sizeof pHandle);
    }
    return in.Ok() ? result : NPERR_GENERIC_ERROR;
}

const char* UserAgent(NPP npp) {
    if (OffMainThread("NPN_UserAgent")) return nullptr;
    PluginServer* pServer = PluginServer::Current();
    seam::WireWriter body;
    WriteInstance(body, npp);
    std::string reply;
    if (!pServer->PipeChannel().Call(Operation::UserAgent, body, reply)) return nullptr;
    seam::WireReader in(reply);
    bool present = in.Bool();
    std::string text = in.String();
    return in.Ok() && present ? pServer->Keep(text) : nullptr;
}

void Status(NPP npp, const char* message) {
    if (OffMainThread("NPN_Status")) return;
    seam::WireWriter body;
    WriteInstance(body, npp);
    body.String(message != nullptr ? message : "");
    PluginServer::Current()->PipeChannel().Post(Operation::Status, body);
}

void SetException(NPObject* pObject, const NPUTF8* message) {
    if (OffMainThread("NPN_SetException")) return;
    PluginServer* pServer = PluginServer::Current();
    seam::WireWriter body;
    pServer->Bridge().WriteObject(body, pObject);
    body.String(message != nullptr ? message : "");
    pServer->PipeChannel().Post(Operation::SetException, body);
}

bool Evaluate(NPP npp, NPObject* pObject, NPString* script, NPVariant* result) {
    if (OffMainThread("NPN_Evaluate")) return false;
    PluginServer* pServer = PluginServer::Current();
    if (result != nullptr) VOID_TO_NPVARIANT(*result);
    if (!pServer->LocalBrowser().IsLive(pObject)) {
        pServer->LocalBrowser().NoteMisuse(
            pObject == nullptr ? NullObject("NPN_Evaluate", ObjectArguments(pObject))
                               : UnknownObject("NPN_Evaluate", ObjectArguments(pObject)));
        return false;
    }
    seam::WireWriter body;
    WriteInstance(body, npp);
    pServer->Bridge().WriteObject(body, pObject);
    if (script != nullptr && script->UTF8Characters != nullptr) {
        body.Bytes(script->UTF8Characters, script->UTF8Length);
    } else {
        body.String("");
    }
    std::string reply;
    if (!pServer->PipeChannel().Call(Operation::Evaluate, body, reply)) return false;
    seam::WireReader in(reply);
    bool answer = in.Bool();
    NPVariant value;
    if (!pServer->Bridge().ReadVariant(in, value)) return false;
    if (result != nullptr) {
        *result = value;
    } else {
        pServer->Bridge().Runtime().ReleaseVariantValue(&value);
    }
    return answer;
}

}  // namespace

void FillForwardingTable(NPNetscapeFuncs& table, const NPNetscapeFuncs& local) {
    table = local;
    table.getvalue = GetValue;
    table.uagent = UserAgent;
    table.status = Status;
    table.setexception = SetException;
    table.evaluate = Evaluate;
}
