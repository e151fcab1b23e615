// The table itself, and the members of the core plug-in interface. Apart from memory, the
// user agent and getvalue, which behave as a browser's, these only record and answer with
// the configured result.
#include "testhost/browser/BrowserTable.h"

// Points the function members of an NPNetscapeFuncs table at this class's static functions, so
// that calls a plug-in makes through the table land here. Nearly all of them follow one path:
// OffMainThread decides on refusal, Record stores the raw arguments as integers, and a function
// with a result stores it against that record before returning it. The functions hold no state of
// their own: everything is kept by the current RecordingBrowser, reached through Browser(). Where
// the result is configured, ResultFor is asked under the same name the call was recorded with.
// Only function pointers are set, so the table's size and version stay as the caller left them.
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

// Reached only once OffMainThread has found a browser current.
RecordingBrowser& BrowserTable::Browser() {
    // Current() is dereferenced unchecked, so a new table function must ask OffMainThread first
    // and return when it answers true.
    return *RecordingBrowser::Current();
}

// A call after the browser is gone is the plug-in's misuse, answered as a refusal: the
// browser's process must not end for it, whoever judges the run.
bool BrowserTable::OffMainThread(const char* call) {
    // True means refused: the caller returns at once with the failure value of its type, such as
    // NPERR_GENERIC_ERROR, null, 0, -1 or false. The question is a static one because there may be
    // no browser object to ask. The name passed is the NPN_ spelling, while Record and ResultFor
    // take the table member's spelling.
    return RecordingBrowser::RefuseForCurrent(call);
}

uintptr_t BrowserTable::PtrArg(const void* pValue) {
    // Only the address is kept. A test can compare it with a pointer later, but the data behind it
    // may be gone by then, so text that has to outlive the call is copied with Text().
    return reinterpret_cast<uintptr_t>(pValue);
}

uintptr_t BrowserTable::IntArg(intptr_t value) {
    // Signed values are sign-extended to pointer width: with 64-bit pointers an int32_t of -1 is
    // recorded as 0xFFFFFFFFFFFFFFFF, while a uint32_t of 0xFFFFFFFF stays 4294967295. A test must
    // convert its expected value the same way.
    return static_cast<uintptr_t>(value);
}

std::string BrowserTable::Text(const char* text) {
    // A std::string must not be built from null, so null becomes empty text. The text alone
    // therefore does not tell null from ""; the pointer recorded among the arguments does.
    return text != nullptr ? std::string(text) : std::string();
}

NPError BrowserTable::ErrorResult(const char* member, size_t call) {
    // The configured value is narrowed to NPError before it is stored, so the record holds exactly
    // what the plug-in receives. The call argument has to be the number Record returned for this
    // same call, or the result lands on another entry.
    NPError result = static_cast<NPError>(Browser().ResultFor(member));
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::GetURL(NPP instance, const char* url, const char* window) {
    if (OffMainThread("NPN_GetURL")) return NPERR_GENERIC_ERROR;
    // The URL is kept both as an address and as copied text. The window name is kept as an address
    // only.
    size_t call =
        Browser().Record("geturl", {PtrArg(instance), PtrArg(url), PtrArg(window)}, Text(url));
    return ErrorResult("geturl", call);
}

NPError BrowserTable::PostURL(NPP instance, const char* url, const char* window, uint32_t len,
                              const char* buf, NPBool file) {
    if (OffMainThread("NPN_PostURL")) return NPERR_GENERIC_ERROR;
    // The buffer is neither read nor opened as a file, whatever the file flag says: the record
    // holds its address, the length and the flag.
    size_t call = Browser().Record(
        "posturl",
        {PtrArg(instance), PtrArg(url), PtrArg(window), IntArg(len), PtrArg(buf), IntArg(file)},
        Text(url));
    return ErrorResult("posturl", call);
}

NPError BrowserTable::RequestRead(NPStream* stream, NPByteRange* rangeList) {
    if (OffMainThread("NPN_RequestRead")) return NPERR_GENERIC_ERROR;
    // Only the head of the range list is recorded; the list is not walked.
    size_t call = Browser().Record("requestread", {PtrArg(stream), PtrArg(rangeList)});
    return ErrorResult("requestread", call);
}

NPError BrowserTable::NewStream(NPP instance, NPMIMEType type, const char* window,
                                NPStream** stream) {
    if (OffMainThread("NPN_NewStream")) return NPERR_GENERIC_ERROR;
    // The record's text is the MIME type here, as a new stream has no URL to show.
    size_t call = Browser().Record(
        "newstream", {PtrArg(instance), PtrArg(type), PtrArg(window), PtrArg(stream)}, Text(type));
    return ErrorResult("newstream", call);
}

int32_t BrowserTable::Write(NPP instance, NPStream* stream, int32_t len, void* buffer) {
    // The return value is a byte count and not an NPError, so refusal is a negative number.
    if (OffMainThread("NPN_Write")) return -1;
    size_t call =
        Browser().Record("write", {PtrArg(instance), PtrArg(stream), IntArg(len), PtrArg(buffer)});
    // The count comes from the configuration and not from len: with 10 configured, a write of 100
    // bytes reports 10. The buffer is not read.
    int32_t result = static_cast<int32_t>(Browser().ResultFor("write"));
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
    if (OffMainThread("NPN_DestroyStream")) return NPERR_GENERIC_ERROR;
    size_t call =
        Browser().Record("destroystream", {PtrArg(instance), PtrArg(stream), IntArg(reason)});
    return ErrorResult("destroystream", call);
}

void BrowserTable::Status(NPP instance, const char* message) {
    if (OffMainThread("NPN_Status")) return;
    // A void function has no result to store, so the number Record returns is dropped.
    Browser().Record("status", {PtrArg(instance), PtrArg(message)}, Text(message));
}

const char* BrowserTable::UserAgent(NPP instance) {
    if (OffMainThread("NPN_UserAgent")) return nullptr;
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("uagent", {PtrArg(instance)});
    // The pointer belongs to the browser's userAgent string: the plug-in must not free it, and it
    // stays valid only while that string is neither changed nor destroyed. When userAgentNull is
    // set the answer is null even if userAgent holds text.
    const char* result = browser.userAgentNull ? nullptr : browser.userAgent.c_str();
    browser.SetCallResult(call, PtrArg(result));
    return result;
}

void* BrowserTable::MemAlloc(uint32_t size) {
    if (OffMainThread("NPN_MemAlloc")) return nullptr;
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("memalloc", {IntArg(size)});
    // Set before the outcome is decided, so the size asked for can be read even when memAllocFails
    // makes the call return null.
    browser.lastAllocSize = size;
    // Blocks come from the browser's AllocateBlock because MemFree hands them back to its
    // FreeBlock; the two must stay a pair.
    void* pBlock = browser.memAllocFails ? nullptr : browser.AllocateBlock(size);
    browser.SetCallResult(call, PtrArg(pBlock));
    return pBlock;
}

void BrowserTable::MemFree(void* ptr) {
    if (OffMainThread("NPN_MemFree")) return;
    Browser().Record("memfree", {PtrArg(ptr)});
    // The record is made first and holds just the address, which can be matched with the result
    // stored for the memalloc call that gave the block. Null is passed on to FreeBlock like any
    // other pointer.
    Browser().FreeBlock(ptr);
}

uint32_t BrowserTable::MemFlush(uint32_t size) {
    if (OffMainThread("NPN_MemFlush")) return 0;
    size_t call = Browser().Record("memflush", {IntArg(size)});
    // Nothing is flushed here; the number reported is the configured one.
    uint32_t result = static_cast<uint32_t>(Browser().ResultFor("memflush"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::ReloadPlugins(NPBool reloadPages) {
    if (OffMainThread("NPN_ReloadPlugins")) return;
    Browser().Record("reloadplugins", {IntArg(reloadPages)});
}

void* BrowserTable::GetJavaEnv() {
    if (OffMainThread("NPN_GetJavaEnv")) return nullptr;
    Browser().Record("getJavaEnv", {});
    // Null is fixed here and no result is stored with the call, so configuring one for getJavaEnv
    // would change nothing. GetJavaPeer works the same way.
    return nullptr;
}

void* BrowserTable::GetJavaPeer(NPP instance) {
    if (OffMainThread("NPN_GetJavaPeer")) return nullptr;
    Browser().Record("getJavaPeer", {PtrArg(instance)});
    return nullptr;
}

NPError BrowserTable::GetURLNotify(NPP instance, const char* url, const char* window,
                                   void* notifyData) {
    if (OffMainThread("NPN_GetURLNotify")) return NPERR_GENERIC_ERROR;
    // No notification is sent from here. The address in notifyData is recorded as the fourth
    // argument, after the three that geturl also records.
    size_t call = Browser().Record(
        "geturlnotify", {PtrArg(instance), PtrArg(url), PtrArg(window), PtrArg(notifyData)},
        Text(url));
    return ErrorResult("geturlnotify", call);
}

NPError BrowserTable::PostURLNotify(NPP instance, const char* url, const char* window, uint32_t len,
                                    const char* buf, NPBool file, void* notifyData) {
    if (OffMainThread("NPN_PostURLNotify")) return NPERR_GENERIC_ERROR;
    // The first six arguments keep the positions they have for posturl, and notifyData follows at
    // index 6.
    size_t call = Browser().Record("posturlnotify",
                                   {PtrArg(instance), PtrArg(url), PtrArg(window), IntArg(len),
                                    PtrArg(buf), IntArg(file), PtrArg(notifyData)},
                                   Text(url));
    return ErrorResult("posturlnotify", call);
}

NPError BrowserTable::GetValue(NPP instance, NPNVariable variable, void* value) {
    if (OffMainThread("NPN_GetValue")) return NPERR_GENERIC_ERROR;
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("getvalue", {PtrArg(instance), IntArg(variable), PtrArg(value)});
    // Checked after Record, so the misuse shows among the calls too, and before anything writes
    // through the pointer. The refusal is stored as the call's result like any other answer.
    if (value == nullptr) {
        browser.NoteMisuse(NullValuePointer(
            "NPN_GetValue",
            GetValueArguments(browser.IsInstance(instance), instance, variable, value)));
        browser.SetCallResult(call, IntArg(NPERR_INVALID_PARAM));
        return NPERR_INVALID_PARAM;
    }
    // What value points to depends on the variable. For NPNVWindowNPObject it is an NPObject*,
    // which is why the cast below needs both tests: the right variable, and a success that filled
    // it in.
    NPError result = browser.GetValue(instance, variable, value);
    // The browser keeps one reference of its own to its window object.
    if (result == NPERR_NO_ERROR && variable == NPNVWindowNPObject)
        browser.NoteObtained(*static_cast<NPObject**>(value), instance, Obtained::WindowObject, 1);
    browser.SetCallResult(call, IntArg(result));
    return result;
}

NPError BrowserTable::SetValue(NPP instance, NPPVariable variable, void* value) {
    if (OffMainThread("NPN_SetValue")) return NPERR_GENERIC_ERROR;
    // The value is recorded as raw bits and not followed, since some variables carry a flag in the
    // pointer itself.
    size_t call = Browser().Record("setvalue", {PtrArg(instance), IntArg(variable), PtrArg(value)});
    return ErrorResult("setvalue", call);
}

void BrowserTable::InvalidateRect(NPP instance, NPRect* rect) {
    if (OffMainThread("NPN_InvalidateRect")) return;
    // The coordinates are not copied. The address may be that of a local variable of the plug-in,
    // so a test should compare it and not read through it later.
    Browser().Record("invalidaterect", {PtrArg(instance), PtrArg(rect)});
}

void BrowserTable::InvalidateRegion(NPP instance, NPRegion region) {
    if (OffMainThread("NPN_InvalidateRegion")) return;
    Browser().Record("invalidateregion", {PtrArg(instance), PtrArg(region)});
}

void BrowserTable::ForceRedraw(NPP instance) {
    if (OffMainThread("NPN_ForceRedraw")) return;
    Browser().Record("forceredraw", {PtrArg(instance)});
}

void BrowserTable::PushPopupsEnabledState(NPP npp, NPBool enabled) {
    if (OffMainThread("NPN_PushPopupsEnabledState")) return;
    // No stack is kept here. Whether pushes and pops balance can be told only from the order of
    // the recorded calls.
    Browser().Record("pushpopupsenabledstate", {PtrArg(npp), IntArg(enabled)});
}

void BrowserTable::PopPopupsEnabledState(NPP npp) {
    if (OffMainThread("NPN_PopPopupsEnabledState")) return;
    Browser().Record("poppopupsenabledstate", {PtrArg(npp)});
}

// Allowed from any thread. The call record belongs to the main thread, so only a request made
// there is recorded; every request is counted, and its function runs on the main thread.
void BrowserTable::PluginThreadAsyncCall(NPP instance, void (*func)(void*), void* userData) {
    // The static entry is used because this path skips OffMainThread, so Browser() must not be
    // called here. The three values go in twice, once to act on and once as record arguments. A
    // function pointer does not convert to const void*, hence the cast in place of PtrArg.
    RecordingBrowser::AskAsyncCallOfCurrent(
        instance, func, userData,
        {PtrArg(instance), reinterpret_cast<uintptr_t>(func), PtrArg(userData)});
}

NPError BrowserTable::GetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                     char** value, uint32_t* len) {
    if (OffMainThread("NPN_GetValueForURL")) return NPERR_GENERIC_ERROR;
    // The output pointers are recorded as addresses, beside the URL as text.
    size_t call = Browser().Record(
        "getvalueforurl", {PtrArg(npp), IntArg(variable), PtrArg(url), PtrArg(value), PtrArg(len)},
        Text(url));
    return ErrorResult("getvalueforurl", call);
}

NPError BrowserTable::SetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                     const char* value, uint32_t len) {
    if (OffMainThread("NPN_SetValueForURL")) return NPERR_GENERIC_ERROR;
    // Only the URL is copied as text; the value being set is kept as address and length.
    size_t call = Browser().Record(
        "setvalueforurl", {PtrArg(npp), IntArg(variable), PtrArg(url), PtrArg(value), IntArg(len)},
        Text(url));
    return ErrorResult("setvalueforurl", call);
}

NPError BrowserTable::GetAuthenticationInfo(NPP npp, const char* protocol, const char* host,
                                            int32_t port, const char* scheme, const char* realm,
                                            char** username, uint32_t* ulen, char** password,
                                            uint32_t* plen) {
    if (OffMainThread("NPN_GetAuthenticationInfo")) return NPERR_GENERIC_ERROR;
    // All ten arguments are recorded in parameter order, so the port is at index 3 and the four
    // output pointers fill 6 to 9. The text is the host.
    size_t call = Browser().Record(
        "getauthenticationinfo",
        {PtrArg(npp), PtrArg(protocol), PtrArg(host), IntArg(port), PtrArg(scheme), PtrArg(realm),
         PtrArg(username), PtrArg(ulen), PtrArg(password), PtrArg(plen)},
        Text(host));
    return ErrorResult("getauthenticationinfo", call);
}

uint32_t BrowserTable::ScheduleTimer(NPP instance, uint32_t interval, NPBool repeat,
                                     void (*timerFunc)(NPP npp, uint32_t timerID)) {
    if (OffMainThread("NPN_ScheduleTimer")) return 0;
    size_t call =
        Browser().Record("scheduletimer", {PtrArg(instance), IntArg(interval), IntArg(repeat),
                                           reinterpret_cast<uintptr_t>(timerFunc)});
    // No timer is started here and the ID is the configured number. The callback is recorded at
    // index 3, where a test can find it.
    uint32_t result = static_cast<uint32_t>(Browser().ResultFor("scheduletimer"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::UnscheduleTimer(NPP instance, uint32_t timerID) {
    if (OffMainThread("NPN_UnscheduleTimer")) return;
    // The ID is recorded as given, without comparing it with those handed out by ScheduleTimer.
    Browser().Record("unscheduletimer", {PtrArg(instance), IntArg(timerID)});
}

NPError BrowserTable::PopUpContextMenu(NPP instance, NPMenu* menu) {
    if (OffMainThread("NPN_PopUpContextMenu")) return NPERR_GENERIC_ERROR;
    size_t call = Browser().Record("popupcontextmenu", {PtrArg(instance), PtrArg(menu)});
    return ErrorResult("popupcontextmenu", call);
}

// The coordinates are recorded as whole numbers.
NPBool BrowserTable::ConvertPoint(NPP instance, double sourceX, double sourceY,
                                  NPCoordinateSpace sourceSpace, double* destX, double* destY,
                                  NPCoordinateSpace destSpace) {
    if (OffMainThread("NPN_ConvertPoint")) return false;
    // The casts drop the fraction toward zero: 10.9 is recorded as 10 and -0.5 as 0.
    size_t call = Browser().Record(
        "convertpoint", {PtrArg(instance), IntArg(static_cast<intptr_t>(sourceX)),
                         IntArg(static_cast<intptr_t>(sourceY)), IntArg(sourceSpace), PtrArg(destX),
                         PtrArg(destY), IntArg(destSpace)});
    // NPBool is one byte wide, so the cast keeps the low byte: 1 stays 1, but 256 would become 0.
    // Configure 0 or 1.
    NPBool result = static_cast<NPBool>(Browser().ResultFor("convertpoint"));
    Browser().SetCallResult(call, result);
    return result;
}

NPBool BrowserTable::HandleEvent(NPP instance, void* event, NPBool handled) {
    if (OffMainThread("NPN_HandleEvent")) return false;
    size_t call =
        Browser().Record("handleevent", {PtrArg(instance), PtrArg(event), IntArg(handled)});
    // The plug-in's own handled flag is recorded but has no part in the answer.
    NPBool result = static_cast<NPBool>(Browser().ResultFor("handleevent"));
    Browser().SetCallResult(call, result);
    return result;
}

NPBool BrowserTable::UnfocusInstance(NPP instance, NPFocusDirection direction) {
    if (OffMainThread("NPN_UnfocusInstance")) return false;
    size_t call = Browser().Record("unfocusinstance", {PtrArg(instance), IntArg(direction)});
    // The direction does not affect the answer, which is the configured one.
    NPBool result = static_cast<NPBool>(Browser().ResultFor("unfocusinstance"));
    Browser().SetCallResult(call, result);
    return result;
}

void BrowserTable::URLRedirectResponse(NPP instance, void* notifyData, NPBool allow) {
    if (OffMainThread("NPN_URLRedirectResponse")) return;
    // The plug-in's decision is only recorded; no request is resumed or dropped here.
    Browser().Record("urlredirectresponse", {PtrArg(instance), PtrArg(notifyData), IntArg(allow)});
}
