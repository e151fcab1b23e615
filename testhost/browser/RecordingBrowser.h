#pragma once
// A browser's side of the plug-in interface for tests and for the command-line host: a full
// NPNetscapeFuncs table that keeps the published NPAPI contract (identifiers, objects with
// reference counts, memory, the page's window object) and records every call the plug-in
// makes through it. Results are configurable, so a test can play an old browser, one out of
// memory or one that answers with errors.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "npapi.h"
#include "npfunctions.h"
#include "npruntime.h"
#include "testhost/browser/HeldObjects.h"
#include "testhost/browser/Misuse.h"

class AsyncWindow;

// One call the plug-in made through the table.
struct BrowserCall {
    std::string name;             // the table member, e.g. "getvalue", "createobject"
    std::vector<uintptr_t> args;  // every argument in order; signed values sign-extended
    std::string text;             // the string argument (identifier name, URL, message), if any
    uintptr_t result = 0;         // what the call returned to the plug-in; 0 for none
};

// Only one exists at a time: the table's functions are plain C functions and reach the
// browser that is current. The constructor makes the new browser current; the destructor
// leaves none current.
class RecordingBrowser {
public:
    RecordingBrowser();
    ~RecordingBrowser();
    RecordingBrowser(const RecordingBrowser&) = delete;
    RecordingBrowser& operator=(const RecordingBrowser&) = delete;

    // The browser the table's functions reach; null when none exists, or once it left.
    static RecordingBrowser* Current();
    // The page went away: from now on the table's calls find no browser current, as they do
    // once it is destroyed, though its records stay to be read.
    void Leave();

    // --- The function table -------------------------------------------------------------
    // Every member filled; size = sizeof(NPNetscapeFuncs), version 0.27 unless set below.
    NPNetscapeFuncs* Table();
    void SetVersion(int major, int minor);
    void SetTableSize(uint16_t size);

    // --- The call record ----------------------------------------------------------------
    // Only calls through Table() are recorded; the operations below that act for the
    // browser itself (its script engine, its page) are not. A plug-in may call millions of
    // times in one call (memalloc and memfree in a loop), so only the first kKeptCalls are
    // kept whole; every call is counted by name.
    static constexpr size_t kKeptCalls = 100000;
    const std::vector<BrowserCall>& Calls() const;
    std::vector<std::string> CallNames() const;
    size_t Count(const std::string& name) const;
    // Calls counted but not kept, past the first kKeptCalls.
    size_t CallsNotKept() const;
    void ClearCalls();

    // The result of a member that only records (geturl, posturl, requestread, newstream,
    // write, destroystream, memflush, geturlnotify, posturlnotify, setvalue, evaluate,
    // getvalueforurl, setvalueforurl, getauthenticationinfo, scheduletimer,
    // popupcontextmenu, convertpoint, handleevent, unfocusinstance). Default 0 (or false).
    void SetResult(const std::string& member, intptr_t value);

    // --- Misuse -------------------------------------------------------------------------
    // The interface allows its functions only on the plug-in's main thread, the thread that
    // made this browser (NPN_PluginThreadAsyncCall excepted). A call from any other thread is
    // refused: it answers an error, changes nothing and is noted as misuse. The table's
    // functions also refuse, and note, arguments that break the interface's rules (a NULL
    // name, an identifier or object the browser never made, a variant it cannot read).
    // Thread-safe.
    bool OnMainThread() const;
    // True when the caller is not on the main thread: the call is then noted and refused.
    bool RefuseOffMainThread(const char* call);
    // A plug-in may misuse the browser millions of times (a worker calling in a loop): of
    // each kind (call and rule) the first kQuotedOfAKind are kept, the rest counted in the
    // last one's more. A record noted stands for itself and its own more after it.
    // Of the first kKeptMisuseKinds kinds only; misuse of any later kind is counted alone.
    void NoteMisuse(const Misuse& misuse);
    std::vector<Misuse> Misuses() const;
    // Instances of kinds past the kept ones; out of process the plug-in process tells them.
    void NoteMisuseOfOtherKinds(uint64_t count);
    uint64_t MisuseOfOtherKinds() const;
    // NPN_SetException's object: NULL (the script that called) or a live object of the
    // browser's. Any other is noted as misuse and the exception dropped: false.
    bool TakesExceptionOn(NPObject* pObject);
    // The object NPP_GetValue answered as an instance's scriptable object, when the browser
    // made it; one that no NPN_CreateObject made is noted as misuse and never used (nothing is
    // called on it, no reference taken or dropped): null.
    NPObject* AcceptScriptable(NPObject* pObject);
    bool RefusedScriptable() const;
    // A call through the table when no browser is current (a thread of the plug-in's that
    // outlived the page) is refused with the member's error answer and counted here, for the
    // whole process. Thread-safe.
    static void NoteCallWithNoBrowser(const char* call);
    // The current browser's RefuseOffMainThread, or true once no browser is current; the
    // browser found stays whole until the call is noted. Thread-safe.
    static bool RefuseForCurrent(const char* call);
    // NPN_PluginThreadAsyncCall on the current browser (recorded on the main thread), or
    // counted as a call with no browser. Thread-safe.
    static void AskAsyncCallOfCurrent(NPP npp, void (*func)(void*), void* userData,
                                      const std::vector<uintptr_t>& arguments);
    static size_t CallsWithNoBrowser();
    // The member of the first such call ("NPN_MemAlloc"), or empty.
    static std::string FirstCallWithNoBrowser();

    // --- NPN_PluginThreadAsyncCall --------------------------------------------------------
    // The function runs on the main thread as its messages are dispatched (a modal loop's
    // too), as a browser runs it, unless its instance is gone by then. Thread-safe.
    void RunPendingAsyncCalls();
    // What a browser's event loop does once a call into the plug-in has returned to it: the
    // async window's message is dispatched, so that a function asked for during the call runs
    // before the page goes on (and before NPP_Destroy makes it a call for a gone instance).
    // On the main thread only.
    void DispatchAsyncCalls();
    size_t AsyncCallsAsked() const;
    size_t AsyncCallsRun() const;

    // --- Instances ----------------------------------------------------------------------
    // An NPP owned by the browser: pdata null, ndata pointing at this browser.
    NPP NewInstance();
    // Frees the NPP (the plug-in must have been told with NPP_Destroy first). With a window
    // object per instance, the browser drops its own reference to that instance's object.
    void DeleteInstance(NPP npp);
    bool IsInstance(NPP npp) const;

    // --- Identifiers --------------------------------------------------------------------
    // Interned for the whole process, like a browser's: the same string (case-sensitive) or
    // integer gives the same value, from any RecordingBrowser. Not recorded.
    NPIdentifier Identifier(const char* name);
    NPIdentifier IntIdentifier(int32_t value);
    // The string of a string identifier; empty for an integer or unknown one.
    std::string IdentifierName(NPIdentifier identifier) const;

    // --- Objects ------------------------------------------------------------------------
    // Creation as createobject does it (allocate, _class, referenceCount 1), not recorded
    // and never failed by the settings below.
    NPObject* CreateObject(NPP npp, NPClass* pClass);
    // Reference changes made by the browser itself (its script engine dropping a value the
    // plug-in handed over); not recorded.
    NPObject* RetainObject(NPObject* pObject);
    void ReleaseObject(NPObject* pObject);
    // What releasevariantvalue does, not recorded: a string's characters go back to the
    // browser's allocator, an object loses a reference, then the variant is void.
    void ReleaseVariantValue(NPVariant* pVariant);

    bool IsLive(NPObject* pObject) const;
    size_t LiveObjectCount() const;
    // The count of a live object; 0 for one that is gone or was never created here.
    uint32_t ReferenceCount(NPObject* pObject) const;
    // Objects whose last reference went, so that deallocate (or the plain free) ran.
    size_t DeallocationCount() const;
    // retainobject/releaseobject calls on objects that are not live here (already gone,
    // never created): each is a reference error of the caller, ignored but counted.
    size_t StrayReferenceCount() const;

    // An object the plug-in got for instance npp (the table's createobject and getvalue note
    // theirs; out of process the plug-in process's forwarding notes the window object's
    // proxy). ownReferences are the browser's own references to it, which the plug-in does
    // not hold. Noted once per object.
    void NoteObtained(NPObject* pObject, NPP npp, Obtained how, uint32_t ownReferences);
    // Once NPP_Destroy has returned: the objects of npp that the plug-in still holds, each
    // with the references it holds; the notes of npp are forgotten.
    std::vector<HeldObject> TakeHeldObjects(NPP npp);

    // A browser out of memory: createobject returns null without calling allocate, for the
    // next count calls, or for all while set.
    void FailNextCreateObjects(int count);
    void SetCreateObjectFails(bool fails);

    // --- Script operations, as the page's script engine makes them ----------------------
    // Each goes through pObject->_class like a browser (checking structVersion for
    // enumerate and construct; a missing member answers false), after setting a result
    // variant to void. The table's invoke, getproperty, ... members do the same.
    bool HasMethod(NPObject* pObject, const char* name);
    bool Invoke(NPObject* pObject, const char* name, const NPVariant* args, uint32_t argCount,
                NPVariant* result);
    bool InvokeDefault(NPObject* pObject, const NPVariant* args, uint32_t argCount,
                       NPVariant* result);
    bool Construct(NPObject* pObject, const NPVariant* args, uint32_t argCount, NPVariant* result);
    bool HasProperty(NPObject* pObject, const char* name);
    bool GetProperty(NPObject* pObject, const char* name, NPVariant* result);
    bool SetProperty(NPObject* pObject, const char* name, const NPVariant* value);
    bool RemoveProperty(NPObject* pObject, const char* name);
    bool Enumerate(NPObject* pObject, NPIdentifier** identifiers, uint32_t* count);
    void Invalidate(NPObject* pObject);

    // --- The page's window object (getvalue with NPNVWindowNPObject) --------------------
    // The browser keeps one reference of its own and adds one for each caller of getvalue.
    // With npp null, or while one object serves all instances, this is the shared object.
    // Made on first use, so a test can take it before the plug-in asks.
    NPObject* WindowObject(NPP npp = nullptr);
    // A fresh window object per instance instead of one for all (default false).
    void SetWindowObjectPerInstance(bool perInstance);
    // getvalue(NPNVWindowNPObject) returns result. Unless it is NPERR_NO_ERROR or
    // storeAnyway is set, nothing is stored and no reference is added. Every other
    // variable is unknown here: nothing stored, NPERR_GENERIC_ERROR (or result, if an error).
    void SetGetValueResult(NPError result, bool storeAnyway = false);
    // Without a window object getvalue(NPNVWindowNPObject) stores nothing and returns
    // NPERR_GENERIC_ERROR (or the result set above, when that is an error).
    void SetProvidesWindowObject(bool provides);

    // --- The user-agent string (uagent) -------------------------------------------------
    void SetUserAgent(const std::string& userAgent);
    void SetUserAgentNull(bool returnsNull);
    static const char* DefaultUserAgent();

    // --- Memory (memalloc/memfree) ------------------------------------------------------
    // Blocks handed out and not yet freed, whether by memalloc or inside the browser
    // (utf8fromidentifier copies).
    size_t OutstandingBlocks() const;
    bool IsOutstandingBlock(const void* pBlock) const;
    // The size asked for at the last memalloc call, failed or not.
    size_t LastAllocSize() const;
    void SetMemAllocFails(bool fails);
    // memfree (or a variant release) of a pointer the browser did not hand out, or freed
    // twice: ignored but counted. Freeing null is allowed and not counted.
    size_t BadFreeCount() const;

private:
    friend class BrowserTable;  // the table's functions work on the current browser

    size_t Record(const char* name, std::vector<uintptr_t> args, std::string text = "");
    void SetCallResult(size_t index, uintptr_t result);
    intptr_t ResultFor(const std::string& member) const;

    bool CreateObjectShouldFail();
    void ForgetObtained(NPObject* pObject);
    void* AllocateBlock(uint32_t size);
    void FreeBlock(void* pBlock);
    NPError GetValue(NPP npp, NPNVariable variable, void* pValue);

    bool InvokeById(NPObject* pObject, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                    NPVariant* result);
    bool HasMethodById(NPObject* pObject, NPIdentifier name);
    bool HasPropertyById(NPObject* pObject, NPIdentifier name);
    bool GetPropertyById(NPObject* pObject, NPIdentifier name, NPVariant* result);
    bool SetPropertyById(NPObject* pObject, NPIdentifier name, const NPVariant* value);
    bool RemovePropertyById(NPObject* pObject, NPIdentifier name);

    struct AsyncCall {
        NPP npp;
        void (*func)(void*);
        void* userData;
    };
    void AskAsyncCall(NPP npp, void (*func)(void*), void* userData);
    bool KeepSoundResult(const char* member, NPIdentifier name, NPVariant* result);

    NPNetscapeFuncs table;
    std::vector<BrowserCall> calls;
    std::map<std::string, size_t> callCounts;
    size_t callsNotKept = 0;

    unsigned long mainThread = 0;
    std::unique_ptr<AsyncWindow> asyncWindow;  // a message-only window of the main thread
    mutable std::mutex sharedLock;  // what other threads may reach: misuse, other threads,
                                    // async calls
    std::vector<Misuse> misuse;
    struct MisuseKind {
        size_t quoted = 0;
        size_t last = 0;  // the index in misuse of the kind's last quoted instance
    };
    std::map<std::pair<std::string, std::string>, MisuseKind> misuseKinds;  // call, rule
    uint64_t misuseOfOtherKinds = 0;
    std::vector<unsigned long> otherThreads;  // that called, in the order they first did
    std::deque<AsyncCall> pendingAsync;
    size_t asyncAsked = 0;
    size_t asyncRun = 0;
    std::map<std::string, intptr_t> results;

    std::vector<NPP> instances;

    std::set<NPObject*> liveObjects;
    size_t deallocations = 0;
    size_t strayReferences = 0;
    int failNextCreates = 0;
    bool createFails = false;

    struct ObtainedObject {
        NPObject* pObject;
        NPP npp;
        Obtained how;
        uint32_t ownReferences;
    };
    std::vector<ObtainedObject> obtained;  // in the order the plug-in got them

    std::map<NPP, NPObject*> windowObjects;  // key null: the object shared by all instances
    bool windowPerInstance = false;
    bool providesWindow = true;
    NPError getValueResult = NPERR_NO_ERROR;
    bool getValueStoresAnyway = false;

    std::string userAgent;
    bool userAgentNull = false;

    std::map<void*, size_t> blocks;
    size_t lastAllocSize = 0;
    bool memAllocFails = false;
    size_t badFrees = 0;
};
