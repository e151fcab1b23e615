// The table itself, and the members of the core plug-in interface. Apart from memory, the
// user agent and getvalue, which behave as a browser's, these only record and answer with
// the configured result.
#include "testhost/browser/BrowserTable.h"

#include <cstdio>
#include <cstdlib>

void BrowserTable::Fill(NPNetscapeFuncs& table) {
    table.geturl = GetURL;
    table.posturl = PostURL;
    table.requestread = RequestRead;
    table.newstream = NewStream;
    table.write = Write;
    table.destroystream = DestroyStream;
    table.status = Status;
    table.uagent = UserAgent;
    table.memalloc = MemAlloc;
    table.memfree = MemFree;
    table.memflush = MemFlush;
    table.reloadplugins = ReloadPlugins;
    table.getJavaEnv = GetJavaEnv;
    table.getJavaPeer = GetJavaPeer;
    table.geturlnotify = GetURLNotify;
    table.posturlnotify = PostURLNotify;
    table.getvalue = GetValue;
    table.setvalue = SetValue;
    table.invalidaterect = InvalidateRect;
    table.invalidateregion = InvalidateRegion;
    table.forceredraw = ForceRedraw;
    table.getstringidentifier = GetStringIdentifier;
    table.getstringidentifiers = GetStringIdentifiers;
    table.getintidentifier = GetIntIdentifier;
    table.identifierisstring = IdentifierIsString;
    table.utf8fromidentifier = UTF8FromIdentifier;
    table.intfromidentifier = IntFromIdentifier;
    table.createobject = CreateObject;
    table.retainobject = RetainObject;
    table.releaseobject = ReleaseObject;
    table.invoke = Invoke;
    table.invokeDefault = InvokeDefault;
    table.evaluate = Evaluate;
    table.getproperty = GetProperty;
    table.setproperty = SetProperty;
    table.removeproperty = RemoveProperty;
    table.hasproperty = HasProperty;
    table.hasmethod = HasMethod;
    table.releasevariantvalue = ReleaseVariantValue;
    table.setexception = SetException;
    table.pushpopupsenabledstate = PushPopupsEnabledState;
    table.poppopupsenabledstate = PopPopupsEnabledState;
    table.enumerate = Enumerate;
    table.pluginthreadasynccall = PluginThreadAsyncCall;
    table.construct = Construct;
    table.getvalueforurl = GetValueForURL;
    table.setvalueforurl = SetValueForURL;
    table.getauthenticationinfo = GetAuthenticationInfo;
    table.scheduletimer = ScheduleTimer;
    table.unscheduletimer = UnscheduleTimer;
    table.popupcontextmenu = PopUpContextMenu;
    table.convertpoint = ConvertPoint;
    table.handleevent = HandleEvent;
    table.unfocusinstance = UnfocusInstance;
    table.urlredirectresponse = URLRedirectResponse;
}

// A plug-in that calls the table after its browser is gone has a fault the test should
// see at once, not as a crash somewhere later.
RecordingBrowser& BrowserTable::Browser() {
    RecordingBrowser* pBrowser = RecordingBrowser::Current();
    if (pBrowser == nullptr) {
        std::fprintf(stderr, "RecordingBrowser: the table was called with no browser current\n");
        std::abort();
    }
    return *pBrowser;
}

uintptr_t BrowserTable::PtrArg(const void* pValue) {
    return reinterpret_cast<uintptr_t>(pValue);
}

uintptr_t BrowserTable::IntArg(intptr_t value) {
    return static_cast<uintptr_t>(value);
}

std::string BrowserTable::Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

NPError BrowserTable::ErrorResult(const char* member, size_t call) {
    NPError result = static_cast<NPError>(Browser().ResultFor(member));
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::GetURL(NPP instance, const char* url, const char* window) {
    size_t call =
        Browser().Record("geturl", {PtrArg(instance), PtrArg(url), PtrArg(window)}, Text(url));
    return ErrorResult("geturl", call);
}

NPError BrowserTable::PostURL(NPP instance, const char* url, const char* window, uint32_t len,
                              const char* buf, NPBool file) {
    size_t call = Browser().Record(
        "posturl",
        {PtrArg(instance), PtrArg(url), PtrArg(window), IntArg(len), PtrArg(buf), IntArg(file)},
        Text(url));
    return ErrorResult("posturl", call);
}

NPError BrowserTable::RequestRead(NPStream* stream, NPByteRange* rangeList) {
    size_t call = Browser().Record("requestread", {PtrArg(stream), PtrArg(rangeList)});
    return ErrorResult("requestread", call);
}

NPError BrowserTable::NewStream(NPP instance, NPMIMEType type, const char* window,
                                NPStream** stream) {
    size_t call = Browser().Record(
        "newstream", {PtrArg(instance), PtrArg(type), PtrArg(window), PtrArg(stream)}, Text(type));
    return ErrorResult("newstream", call);
}

int32_t BrowserTable::Write(NPP instance, NPStream* stream, int32_t len, void* buffer) {
    size_t call =
        Browser().Record("write", {PtrArg(instance), PtrArg(stream), IntArg(len), PtrArg(buffer)});
    int32_t result = static_cast<int32_t>(Browser().ResultFor("write"));
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
    size_t call =
        Browser().Record("destroystream", {PtrArg(instance), PtrArg(stream), IntArg(reason)});
    return ErrorResult("destroystream", call);
}

void BrowserTable::Status(NPP instance, const char* message) {
    Browser().Record("status", {PtrArg(instance), PtrArg(message)}, Text(message));
}

const char* BrowserTable::UserAgent(NPP instance) {
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("uagent", {PtrArg(instance)});
    const char* result = browser.userAgentNull ? nullptr : browser.userAgent.c_str();
    browser.SetCallResult(call, PtrArg(result));
    return result;
}

void* BrowserTable::MemAlloc(uint32_t size) {
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("memalloc", {IntArg(size)});
    browser.lastAllocSize = size;
    void* pBlock = browser.memAllocFails ? nullptr : browser.AllocateBlock(size);
    browser.SetCallResult(call, PtrArg(pBlock));
    return pBlock;
}

void BrowserTable::MemFree(void* ptr) {
    Browser().Record("memfree", {PtrArg(ptr)});
    Browser().FreeBlock(ptr);
}

uint32_t BrowserTable::MemFlush(uint32_t size) {
    size_t call = Browser().Record("memflush", {IntArg(size)});
    uint32_t result = static_cast<uint32_t>(Browser().ResultFor("memflush"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::ReloadPlugins(NPBool reloadPages) {
    Browser().Record("reloadplugins", {IntArg(reloadPages)});
}

void* BrowserTable::GetJavaEnv() {
    Browser().Record("getJavaEnv", {});
    return nullptr;
}

void* BrowserTable::GetJavaPeer(NPP instance) {
    Browser().Record("getJavaPeer", {PtrArg(instance)});
    return nullptr;
}

NPError BrowserTable::GetURLNotify(NPP instance, const char* url, const char* window,
                                   void* notifyData) {
    size_t call = Browser().Record(
        "geturlnotify", {PtrArg(instance), PtrArg(url), PtrArg(window), PtrArg(notifyData)},
        Text(url));
    return ErrorResult("geturlnotify", call);
}

NPError BrowserTable::PostURLNotify(NPP instance, const char* url, const char* window, uint32_t len,
                                    const char* buf, NPBool file, void* notifyData) {
    size_t call = Browser().Record("posturlnotify",
                                   {PtrArg(instance), PtrArg(url), PtrArg(window), IntArg(len),
                                    PtrArg(buf), IntArg(file), PtrArg(notifyData)},
                                   Text(url));
    return ErrorResult("posturlnotify", call);
}

NPError BrowserTable::GetValue(NPP instance, NPNVariable variable, void* value) {
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("getvalue", {PtrArg(instance), IntArg(variable), PtrArg(value)});
    NPError result = browser.GetValue(instance, variable, value);
    browser.SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::SetValue(NPP instance, NPPVariable variable, void* value) {
    size_t call = Browser().Record("setvalue", {PtrArg(instance), IntArg(variable), PtrArg(value)});
    return ErrorResult("setvalue", call);
}

void BrowserTable::InvalidateRect(NPP instance, NPRect* rect) {
    Browser().Record("invalidaterect", {PtrArg(instance), PtrArg(rect)});
}

void BrowserTable::InvalidateRegion(NPP instance, NPRegion region) {
    Browser().Record("invalidateregion", {PtrArg(instance), PtrArg(region)});
}

void BrowserTable::ForceRedraw(NPP instance) {
    Browser().Record("forceredraw", {PtrArg(instance)});
}

void BrowserTable::PushPopupsEnabledState(NPP npp, NPBool enabled) {
    Browser().Record("pushpopupsenabledstate", {PtrArg(npp), IntArg(enabled)});
}

void BrowserTable::PopPopupsEnabledState(NPP npp) {
    Browser().Record("poppopupsenabledstate", {PtrArg(npp)});
}

// Recorded only: the function is never run, as nothing here waits for it.
void BrowserTable::PluginThreadAsyncCall(NPP instance, void (*func)(void*), void* userData) {
    Browser().Record("pluginthreadasynccall",
                     {PtrArg(instance), reinterpret_cast<uintptr_t>(func), PtrArg(userData)});
}

NPError BrowserTable::GetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                     char** value, uint32_t* len) {
    size_t call = Browser().Record(
        "getvalueforurl", {PtrArg(npp), IntArg(variable), PtrArg(url), PtrArg(value), PtrArg(len)},
        Text(url));
    return ErrorResult("getvalueforurl", call);
}

NPError BrowserTable::SetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                     const char* value, uint32_t len) {
    size_t call = Browser().Record(
        "setvalueforurl", {PtrArg(npp), IntArg(variable), PtrArg(url), PtrArg(value), IntArg(len)},
        Text(url));
    return ErrorResult("setvalueforurl", call);
}

NPError BrowserTable::GetAuthenticationInfo(NPP npp, const char* protocol, const char* host,
                                            int32_t port, const char* scheme, const char* realm,
                                            char** username, uint32_t* ulen, char** password,
                                            uint32_t* plen) {
    size_t call = Browser().Record(
        "getauthenticationinfo",
        {PtrArg(npp), PtrArg(protocol), PtrArg(host), IntArg(port), PtrArg(scheme), PtrArg(realm),
         PtrArg(username), PtrArg(ulen), PtrArg(password), PtrArg(plen)},
        Text(host));
    return ErrorResult("getauthenticationinfo", call);
}

uint32_t BrowserTable::ScheduleTimer(NPP instance, uint32_t interval, NPBool repeat,
                                     void (*timerFunc)(NPP npp, uint32_t timerID)) {
    size_t call =
        Browser().Record("scheduletimer", {PtrArg(instance), IntArg(interval), IntArg(repeat),
                                           reinterpret_cast<uintptr_t>(timerFunc)});
    uint32_t result = static_cast<uint32_t>(Browser().ResultFor("scheduletimer"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::UnscheduleTimer(NPP instance, uint32_t timerID) {
    Browser().Record("unscheduletimer", {PtrArg(instance), IntArg(timerID)});
}

NPError BrowserTable::PopUpContextMenu(NPP instance, NPMenu* menu) {
    size_t call = Browser().Record("popupcontextmenu", {PtrArg(instance), PtrArg(menu)});
    return ErrorResult("popupcontextmenu", call);
}

// The coordinates are recorded as whole numbers.
NPBool BrowserTable::ConvertPoint(NPP instance, double sourceX, double sourceY,
                                  NPCoordinateSpace sourceSpace, double* destX, double* destY,
                                  NPCoordinateSpace destSpace) {
    size_t call = Browser().Record(
        "convertpoint", {PtrArg(instance), IntArg(static_cast<intptr_t>(sourceX)),
                         IntArg(static_cast<intptr_t>(sourceY)), IntArg(sourceSpace), PtrArg(destX),
                         PtrArg(destY), IntArg(destSpace)});
    NPBool result = static_cast<NPBool>(Browser().ResultFor("convertpoint"));
    Browser().SetCallResult(call, result);
    return result;
}

NPBool BrowserTable::HandleEvent(NPP instance, void* event, NPBool handled) {
    size_t call =
        Browser().Record("handleevent", {PtrArg(instance), PtrArg(event), IntArg(handled)});
    NPBool result = static_cast<NPBool>(Browser().ResultFor("handleevent"));
    Browser().SetCallResult(call, result);
    return result;
}

NPBool BrowserTable::UnfocusInstance(NPP instance, NPFocusDirection direction) {
    size_t call = Browser().Record("unfocusinstance", {PtrArg(instance), IntArg(direction)});
    NPBool result = static_cast<NPBool>(Browser().ResultFor("unfocusinstance"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::URLRedirectResponse(NPP instance, void* notifyData, NPBool allow) {
    Browser().Record("urlredirectresponse", {PtrArg(instance), PtrArg(notifyData), IntArg(allow)});
}
