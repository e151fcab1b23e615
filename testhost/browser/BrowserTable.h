#pragma once
// The functions behind RecordingBrowser::Table(), one per NPNetscapeFuncs member. Each
// records its call on the current browser, then does what the published contract says or
// returns the result the test configured.
#include <cstdint>
#include <string>
#include <vector>

#include "testhost/browser/RecordingBrowser.h"

class BrowserTable {
public:
    static void Fill(NPNetscapeFuncs& table);

private:
    static RecordingBrowser& Browser();
    // Every member but pluginthreadasynccall begins with this: a call from another thread
    // than the plug-in's main thread, or one made when no browser is current (a thread of the
    // plug-in's still calling once the page is gone), is noted and refused before it touches
    // anything. Browser() is only reached past it.
    static bool OffMainThread(const char* call);
    static void Note(const Misuse& misuse);
    // The variants among a call's arguments: false (each bad one noted, named after context,
    // the call's other arguments) when one cannot be read, so that the call is refused.
    static bool SoundArguments(const char* call, const std::string& context, const NPVariant* args,
                               uint32_t argCount);
    // The object of a script operation: false (noted) when it is NULL or not live here.
    static bool LiveTarget(const char* call, NPObject* obj, const std::string& arguments);
    // The identifier of a script operation: false (noted) when the browser never made it.
    static bool KnownIdentifier(const char* call, NPIdentifier identifier,
                                const std::string& arguments);
    static uintptr_t PtrArg(const void* pValue);
    static uintptr_t IntArg(intptr_t value);
    static std::string Text(const char* text);
    static NPError ErrorResult(const char* member, size_t call);
    static size_t RecordMemberCall(const char* name, std::vector<uintptr_t> args,
                                   NPIdentifier member);
    static bool BoolResult(size_t call, bool answer);

    // URLs, streams, status, memory, values, drawing and the later additions.
    static NPError GetURL(NPP instance, const char* url, const char* window);
    static NPError PostURL(NPP instance, const char* url, const char* window, uint32_t len,
                           const char* buf, NPBool file);
    static NPError RequestRead(NPStream* stream, NPByteRange* rangeList);
    static NPError NewStream(NPP instance, NPMIMEType type, const char* window, NPStream** stream);
    static int32_t Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
    static NPError DestroyStream(NPP instance, NPStream* stream, NPReason reason);
    static void Status(NPP instance, const char* message);
    static const char* UserAgent(NPP instance);
    static void* MemAlloc(uint32_t size);
    static void MemFree(void* ptr);
    static uint32_t MemFlush(uint32_t size);
    static void ReloadPlugins(NPBool reloadPages);
    static void* GetJavaEnv();
    static void* GetJavaPeer(NPP instance);
    static NPError GetURLNotify(NPP instance, const char* url, const char* window,
                                void* notifyData);
    static NPError PostURLNotify(NPP instance, const char* url, const char* window, uint32_t len,
                                 const char* buf, NPBool file, void* notifyData);
    static NPError GetValue(NPP instance, NPNVariable variable, void* value);
    static NPError SetValue(NPP instance, NPPVariable variable, void* value);
    static void InvalidateRect(NPP instance, NPRect* rect);
    static void InvalidateRegion(NPP instance, NPRegion region);
    static void ForceRedraw(NPP instance);
    static void PushPopupsEnabledState(NPP npp, NPBool enabled);
    static void PopPopupsEnabledState(NPP npp);
    static void PluginThreadAsyncCall(NPP instance, void (*func)(void*), void* userData);
    static NPError GetValueForURL(NPP npp, NPNURLVariable variable, const char* url, char** value,
                                  uint32_t* len);
    static NPError SetValueForURL(NPP npp, NPNURLVariable variable, const char* url,
                                  const char* value, uint32_t len);
    static NPError GetAuthenticationInfo(NPP npp, const char* protocol, const char* host,
                                         int32_t port, const char* scheme, const char* realm,
                                         char** username, uint32_t* ulen, char** password,
                                         uint32_t* plen);
    static uint32_t ScheduleTimer(NPP instance, uint32_t interval, NPBool repeat,
                                  void (*timerFunc)(NPP npp, uint32_t timerID));
    static void UnscheduleTimer(NPP instance, uint32_t timerID);
    static NPError PopUpContextMenu(NPP instance, NPMenu* menu);
    static NPBool ConvertPoint(NPP instance, double sourceX, double sourceY,
                               NPCoordinateSpace sourceSpace, double* destX, double* destY,
                               NPCoordinateSpace destSpace);
    static NPBool HandleEvent(NPP instance, void* event, NPBool handled);
    static NPBool UnfocusInstance(NPP instance, NPFocusDirection direction);
    static void URLRedirectResponse(NPP instance, void* notifyData, NPBool allow);

    // Identifiers, objects and script operations.
    static NPIdentifier GetStringIdentifier(const NPUTF8* name);
    static void GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                                     NPIdentifier* identifiers);
    static NPIdentifier GetIntIdentifier(int32_t intid);
    static bool IdentifierIsString(NPIdentifier identifier);
    static NPUTF8* UTF8FromIdentifier(NPIdentifier identifier);
    static int32_t IntFromIdentifier(NPIdentifier identifier);
    static NPObject* CreateObject(NPP npp, NPClass* aClass);
    static NPObject* RetainObject(NPObject* obj);
    static void ReleaseObject(NPObject* obj);
    static bool Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                       uint32_t argCount, NPVariant* result);
    static bool InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                              NPVariant* result);
    static bool Evaluate(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
    static bool GetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName, NPVariant* result);
    static bool SetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName,
                            const NPVariant* value);
    static bool RemoveProperty(NPP npp, NPObject* obj, NPIdentifier propertyName);
    static bool HasProperty(NPP npp, NPObject* obj, NPIdentifier propertyName);
    static bool HasMethod(NPP npp, NPObject* obj, NPIdentifier methodName);
    static void ReleaseVariantValue(NPVariant* variant);
    static void SetException(NPObject* obj, const NPUTF8* message);
    static bool Enumerate(NPP npp, NPObject* obj, NPIdentifier** identifier, uint32_t* count);
    static bool Construct(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                          NPVariant* result);
};
