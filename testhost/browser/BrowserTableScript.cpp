// The scripting members of the table: identifiers, object references and script
// operations, each recorded and then done as a browser does them.
#include <cstring>
#include <utility>

#include "testhost/browser/BrowserTable.h"
#include "testhost/browser/Identifiers.h"

// Script operations on one named member record that member's name with the call.
size_t BrowserTable::RecordMemberCall(const char* name, std::vector<uintptr_t> args,
                                      NPIdentifier member) {
    // The name is asked for before KnownIdentifier has run, because a call that will be refused is
    // recorded too. IdentifierName must therefore cope with an identifier the browser never made.
    RecordingBrowser& browser = Browser();
    return browser.Record(name, std::move(args), browser.IdentifierName(member));
}

void BrowserTable::Note(const Misuse& misuse) {
    // Goes through Browser(), so like the checks below it may be used only after OffMainThread has
    // let the call pass.
    Browser().NoteMisuse(misuse);
}

bool BrowserTable::SoundArguments(const char* call, const std::string& context,
                                  const NPVariant* args, uint32_t argCount) {
    // NULL arguments are fine with a count of 0. With any other count the loop below would read
    // through the null pointer, so the call is refused here.
    if (argCount != 0 && args == nullptr) {
        Note({call, "(" + context + ", arguments NULL, count " + NumberText(argCount) + ")",
              "the arguments are NULL but counted"});
        return false;
    }
    // The loop goes on after a bad variant so that each one is noted: if arguments 0 and 2 of
    // three are bad, two notes are made and the answer is false. Numbers in the notes count from
    // 0.
    bool sound = true;
    for (uint32_t i = 0; i < argCount; ++i) {
        if (IsSoundVariant(args[i])) continue;
        Note(BadVariant(call, context + ", argument " + NumberText(i), args[i]));
        sound = false;
    }
    return sound;
}

bool BrowserTable::LiveTarget(const char* call, NPObject* obj, const std::string& arguments) {
    // Null is told apart from an object that is not live because the two are noted as different
    // misuses, and IsLive is then asked only about real pointers. A false answer has made exactly
    // one note, so callers need not add their own.
    if (obj == nullptr) {
        Note(NullObject(call, arguments));
        return false;
    }
    if (!Browser().IsLive(obj)) {
        Note(UnknownObject(call, arguments));
        return false;
    }
    return true;
}

bool BrowserTable::KnownIdentifier(const char* call, NPIdentifier identifier,
                                   const std::string& arguments) {
    // A known identifier passes silently. The lookup compares the identifier with those handed
    // out, so it may be given any pointer value.
    if (FindIdentifier(identifier) != nullptr) return true;
    Note(UnknownIdentifier(call, arguments));
    return false;
}

namespace {

// Shows the identifier as a bare pointer, for the calls whose only argument is the identifier.
std::string IdentifierArguments(NPIdentifier identifier) {
    return "(" + PointerText(identifier) + ")";
}

// "object 0x..., \"name\"": the object and member a call names, for its argument lists.
std::string MemberContext(NPObject* obj, NPIdentifier member) {
    // Left without brackets because SoundArguments and SoundValue append to it before it is shown;
    // MemberArguments adds them for the checks that take a finished list.
    return "object " + PointerText(obj) + ", " + IdentifierText(member);
}

std::string MemberArguments(NPObject* obj, NPIdentifier member) {
    return "(" + MemberContext(obj, member) + ")";
}

// The value of NPN_SetProperty.
bool SoundValue(const char* call, const std::string& context, const NPVariant* value) {
    // Noted through Current() because Browser() and Note are private to BrowserTable and this
    // helper is outside the class. Like them, it needs OffMainThread to have passed. A null value
    // is refused, so a property can be set to void only with a variant that says so.
    if (value == nullptr) {
        RecordingBrowser::Current()->NoteMisuse(
            NullValuePointer(call, "(" + context + ", value NULL)"));
        return false;
    }
    if (IsSoundVariant(*value)) return true;
    RecordingBrowser::Current()->NoteMisuse(BadVariant(call, context + ", value", *value));
    return false;
}

void SetVoidResult(NPVariant* result) {
    // A refused call still leaves the plug-in a readable result. The old contents are overwritten
    // without being released, as this is an output the caller need not have initialised. A null
    // result pointer is tolerated.
    if (result != nullptr) VOID_TO_NPVARIANT(*result);
}

}  // namespace

bool BrowserTable::BoolResult(size_t call, bool answer) {
    // Stores the answer as 1 or 0 and hands it back, so that each return of a script operation can
    // record and answer in one step.
    Browser().SetCallResult(call, answer);
    return answer;
}

NPIdentifier BrowserTable::GetStringIdentifier(const NPUTF8* name) {
    if (OffMainThread("NPN_GetStringIdentifier")) return nullptr;
    size_t call = Browser().Record("getstringidentifier", {PtrArg(name)}, Text(name));
    // Checked after Record, so a null name leaves a call with empty text as well as a note. No
    // result is stored for it.
    if (name == nullptr) {
        Note(NullName("NPN_GetStringIdentifier", "(NULL)"));
        return nullptr;
    }
    NPIdentifier result = InternStringIdentifier(name);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

// The text is the names joined with commas.
void BrowserTable::GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                                        NPIdentifier* identifiers) {
    if (OffMainThread("NPN_GetStringIdentifiers")) return;
    std::string joined;
    // A null entry adds empty text but keeps its comma, so "a", NULL, "b" is recorded as "a,,b"
    // and positions stay readable. With a null array, or a count of 0 or less, none of the three
    // loops runs.
    for (int32_t i = 0; names != nullptr && i < nameCount; ++i)
        joined += (i == 0 ? "" : ",") + Text(names[i]);
    Browser().Record("getstringidentifiers",
                     {PtrArg(names), IntArg(nameCount), PtrArg(identifiers)}, joined);
    // One note for each null name, numbered from 0: the second of three reads "(name 1 of 3)".
    for (int32_t i = 0; names != nullptr && i < nameCount; ++i) {
        if (names[i] != nullptr) continue;
        Note(NullName("NPN_GetStringIdentifiers",
                      "(name " + NumberText(i) + " of " + NumberText(nameCount) + ")"));
    }
    // Each identifier goes to the index of its name, so the caller must provide nameCount slots. A
    // null output array is skipped, after the call and its null names have been recorded.
    for (int32_t i = 0; names != nullptr && identifiers != nullptr && i < nameCount; ++i)
        identifiers[i] = InternStringIdentifier(names[i]);
}

NPIdentifier BrowserTable::GetIntIdentifier(int32_t intid) {
    if (OffMainThread("NPN_GetIntIdentifier")) return nullptr;
    size_t call = Browser().Record("getintidentifier", {IntArg(intid)});
    // Any 32-bit number, negative ones included, can be an identifier, so there is nothing to
    // refuse.
    NPIdentifier result = InternIntIdentifier(intid);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

bool BrowserTable::IdentifierIsString(NPIdentifier identifier) {
    if (OffMainThread("NPN_IdentifierIsString")) return false;
    size_t call = Browser().Record("identifierisstring", {PtrArg(identifier)});
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    // Called only for its note: the answer is dropped because pEntry already tells whether the
    // identifier is known. An unknown one counts as not a string.
    KnownIdentifier("NPN_IdentifierIsString", identifier, IdentifierArguments(identifier));
    return BoolResult(call, pEntry != nullptr && pEntry->isString);
}

// The caller owns the copy and gives it back with memfree. Null for an integer identifier.
NPUTF8* BrowserTable::UTF8FromIdentifier(NPIdentifier identifier) {
    if (OffMainThread("NPN_UTF8FromIdentifier")) return nullptr;
    RecordingBrowser& browser = Browser();
    // Looked up before Record, unlike in the two neighbouring queries, because the name is stored
    // as the call's text.
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    bool isString = pEntry != nullptr && pEntry->isString;
    size_t call = browser.Record("utf8fromidentifier", {PtrArg(identifier)},
                                 isString ? pEntry->name : std::string());
    KnownIdentifier("NPN_UTF8FromIdentifier", identifier, IdentifierArguments(identifier));
    if (!isString) return nullptr;
    // One byte more for the closing zero, which memcpy takes over from c_str(): "play" needs 5
    // bytes.
    uint32_t size = static_cast<uint32_t>(pEntry->name.size() + 1);
    // Taken from the same allocator as memalloc, so that memfree can accept it. Going to it
    // directly means no memalloc call is recorded, lastAllocSize does not change and memAllocFails
    // is not consulted here.
    NPUTF8* pCopy = static_cast<NPUTF8*>(browser.AllocateBlock(size));
    if (pCopy != nullptr) std::memcpy(pCopy, pEntry->name.c_str(), size);
    browser.SetCallResult(call, PtrArg(pCopy));
    return pCopy;
}

// 0 for a string identifier, whose number the interface leaves undefined.
int32_t BrowserTable::IntFromIdentifier(NPIdentifier identifier) {
    if (OffMainThread("NPN_IntFromIdentifier")) return 0;
    size_t call = Browser().Record("intfromidentifier", {PtrArg(identifier)});
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    KnownIdentifier("NPN_IntFromIdentifier", identifier, IdentifierArguments(identifier));
    // An unknown identifier gives 0 as well, and so does the integer 0 itself; only
    // IdentifierIsString and the note tell these cases apart.
    int32_t result = pEntry != nullptr && !pEntry->isString ? pEntry->value : 0;
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPObject* BrowserTable::CreateObject(NPP npp, NPClass* aClass) {
    if (OffMainThread("NPN_CreateObject")) return nullptr;
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("createobject", {PtrArg(npp), PtrArg(aClass)});
    if (aClass == nullptr) {
        Note(NullClass("NPN_CreateObject",
                       CreateObjectArguments(browser.IsInstance(npp), npp, aClass)));
        return nullptr;
    }
    // The configured failure is asked about only once the class has passed, so a call with a null
    // class never gets as far as that question.
    NPObject* pObject =
        browser.CreateObjectShouldFail() ? nullptr : browser.CreateObject(npp, aClass);
    // Also called when creation failed, with a null object. The final 0 says the browser keeps no
    // reference of its own, against 1 for the window object in GetValue.
    browser.NoteObtained(pObject, npp, Obtained::Created, 0);
    browser.SetCallResult(call, PtrArg(pObject));
    return pObject;
}

NPObject* BrowserTable::RetainObject(NPObject* obj) {
    if (OffMainThread("NPN_RetainObject")) return nullptr;
    size_t call = Browser().Record("retainobject", {PtrArg(obj)});
    if (obj == nullptr) {
        Note(NullObject("NPN_RetainObject", "(NULL)"));
        return nullptr;
    }
    // Only null is caught here. Whether the object is live is not asked with LiveTarget; the
    // pointer goes to the browser as it is, and its answer is what gets recorded.
    NPObject* result = Browser().RetainObject(obj);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

void BrowserTable::ReleaseObject(NPObject* obj) {
    if (OffMainThread("NPN_ReleaseObject")) return;
    // Recorded before the release, after which the object may no longer exist. Just the address is
    // stored, so the record stays readable.
    Browser().Record("releaseobject", {PtrArg(obj)});
    if (obj == nullptr) {
        Note(NullObject("NPN_ReleaseObject", "(NULL)"));
        return;
    }
    Browser().ReleaseObject(obj);
}

bool BrowserTable::Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                          uint32_t argCount, NPVariant* result) {
    // This refusal leaves result untouched, whereas the refusals further down set it to void.
    if (OffMainThread("NPN_Invoke")) return false;
    size_t call = RecordMemberCall("invoke",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(methodName), PtrArg(args),
                                    IntArg(argCount), PtrArg(result)},
                                   methodName);
    std::string arguments = MemberArguments(obj, methodName);
    // The order matters: the object is judged first, then the identifier, then the arguments, and
    // the first failure stops the rest. A call with both a dead object and an unknown identifier
    // is noted for the object only.
    if (!LiveTarget("NPN_Invoke", obj, arguments) ||
        !KnownIdentifier("NPN_Invoke", methodName, arguments) ||
        !SoundArguments("NPN_Invoke", MemberContext(obj, methodName), args, argCount)) {
        SetVoidResult(result);
        return BoolResult(call, false);
    }
    // The instance is recorded but not passed on; the operation depends on the object, the member
    // and the arguments.
    return BoolResult(call, Browser().InvokeById(obj, methodName, args, argCount, result));
}

bool BrowserTable::InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result) {
    if (OffMainThread("NPN_InvokeDefault")) return false;
    size_t call = Browser().Record("invokeDefault", {PtrArg(npp), PtrArg(obj), PtrArg(args),
                                                     IntArg(argCount), PtrArg(result)});
    // No member is named, so there is no identifier to check and the notes name the object alone.
    if (!LiveTarget("NPN_InvokeDefault", obj, ObjectArguments(obj)) ||
        !SoundArguments("NPN_InvokeDefault", "object " + PointerText(obj), args, argCount)) {
        SetVoidResult(result);
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().InvokeDefault(obj, args, argCount, result));
}

// No script engine here: the script is recorded, the result is void and the answer is the
// configured one.
bool BrowserTable::Evaluate(NPP npp, NPObject* obj, NPString* script, NPVariant* result) {
    if (OffMainThread("NPN_Evaluate")) return false;
    std::string text;
    // An NPString need not end in a zero, so exactly UTF8Length bytes are taken: the characters
    // "1+1;" with length 3 are recorded as "1+1". A missing script is recorded as empty text.
    if (script != nullptr && script->UTF8Characters != nullptr)
        text.assign(script->UTF8Characters, script->UTF8Length);
    size_t call = Browser().Record(
        "evaluate", {PtrArg(npp), PtrArg(obj), PtrArg(script), PtrArg(result)}, text);
    // Done before the target is checked, so the result is void on both paths below.
    SetVoidResult(result);
    if (!LiveTarget("NPN_Evaluate", obj, ObjectArguments(obj))) return BoolResult(call, false);
    // Any configured value other than 0 counts as success.
    return BoolResult(call, Browser().ResultFor("evaluate") != 0);
}

bool BrowserTable::GetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName,
                               NPVariant* result) {
    if (OffMainThread("NPN_GetProperty")) return false;
    size_t call = RecordMemberCall("getproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName), PtrArg(result)},
                                   propertyName);
    std::string arguments = MemberArguments(obj, propertyName);
    if (!LiveTarget("NPN_GetProperty", obj, arguments) ||
        !KnownIdentifier("NPN_GetProperty", propertyName, arguments)) {
        // The plug-in may look at the result without testing the answer, so a refused read gives
        // it void and not leftover memory.
        SetVoidResult(result);
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().GetPropertyById(obj, propertyName, result));
}

bool BrowserTable::SetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName,
                               const NPVariant* value) {
    if (OffMainThread("NPN_SetProperty")) return false;
    size_t call = RecordMemberCall("setproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName), PtrArg(value)},
                                   propertyName);
    std::string arguments = MemberArguments(obj, propertyName);
    // The value is checked last and, as there is no output variant, a refusal has nothing to set
    // to void.
    if (!LiveTarget("NPN_SetProperty", obj, arguments) ||
        !KnownIdentifier("NPN_SetProperty", propertyName, arguments) ||
        !SoundValue("NPN_SetProperty", MemberContext(obj, propertyName), value)) {
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().SetPropertyById(obj, propertyName, value));
}

bool BrowserTable::RemoveProperty(NPP npp, NPObject* obj, NPIdentifier propertyName) {
    if (OffMainThread("NPN_RemoveProperty")) return false;
    size_t call = RecordMemberCall("removeproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName)}, propertyName);
    std::string arguments = MemberArguments(obj, propertyName);
    // A refusal returns before RemovePropertyById, so nothing is removed from the object.
    if (!LiveTarget("NPN_RemoveProperty", obj, arguments) ||
        !KnownIdentifier("NPN_RemoveProperty", propertyName, arguments)) {
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().RemovePropertyById(obj, propertyName));
}

bool BrowserTable::HasProperty(NPP npp, NPObject* obj, NPIdentifier propertyName) {
    if (OffMainThread("NPN_HasProperty")) return false;
    size_t call = RecordMemberCall("hasproperty", {PtrArg(npp), PtrArg(obj), PtrArg(propertyName)},
                                   propertyName);
    std::string arguments = MemberArguments(obj, propertyName);
    // False can mean a refusal as well as a missing property; only the refusal leaves a note.
    if (!LiveTarget("NPN_HasProperty", obj, arguments) ||
        !KnownIdentifier("NPN_HasProperty", propertyName, arguments)) {
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().HasPropertyById(obj, propertyName));
}

bool BrowserTable::HasMethod(NPP npp, NPObject* obj, NPIdentifier methodName) {
    if (OffMainThread("NPN_HasMethod")) return false;
    size_t call =
        RecordMemberCall("hasmethod", {PtrArg(npp), PtrArg(obj), PtrArg(methodName)}, methodName);
    std::string arguments = MemberArguments(obj, methodName);
    // As with HasProperty, the noted misuse is what separates a refusal from an object that lacks
    // the method.
    if (!LiveTarget("NPN_HasMethod", obj, arguments) ||
        !KnownIdentifier("NPN_HasMethod", methodName, arguments)) {
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().HasMethodById(obj, methodName));
}

void BrowserTable::ReleaseVariantValue(NPVariant* variant) {
    if (OffMainThread("NPN_ReleaseVariantValue")) return;
    Browser().Record("releasevariantvalue", {PtrArg(variant)});
    // A variant that is not sound is noted and left alone, because releasing it would mean relying
    // on contents that cannot be read. Null is not a misuse here and is passed on.
    if (variant != nullptr && !IsSoundVariant(*variant)) {
        Note(BadVariant("NPN_ReleaseVariantValue", "variant", *variant));
        return;
    }
    Browser().ReleaseVariantValue(variant);
}

void BrowserTable::SetException(NPObject* obj, const NPUTF8* message) {
    if (OffMainThread("NPN_SetException")) return;
    Browser().Record("setexception", {PtrArg(obj), PtrArg(message)}, Text(message));
    // The message lives on only as the record's text; the browser is told just which object it was
    // raised on. The object is passed without a LiveTarget check, so null reaches the browser too.
    Browser().TakesExceptionOn(obj);
}

bool BrowserTable::Enumerate(NPP npp, NPObject* obj, NPIdentifier** identifier, uint32_t* count) {
    if (OffMainThread("NPN_Enumerate")) return false;
    size_t call = Browser().Record("enumerate",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(identifier), PtrArg(count)});
    // On refusal neither output is written, so the caller must look at the answer before using the
    // array or the count.
    if (!LiveTarget("NPN_Enumerate", obj, ObjectArguments(obj))) return BoolResult(call, false);
    return BoolResult(call, Browser().Enumerate(obj, identifier, count));
}

bool BrowserTable::Construct(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                             NPVariant* result) {
    if (OffMainThread("NPN_Construct")) return false;
    size_t call = Browser().Record(
        "construct", {PtrArg(npp), PtrArg(obj), PtrArg(args), IntArg(argCount), PtrArg(result)});
    // Checked in the same way as InvokeDefault: the object first, then the arguments, with a void
    // result on refusal.
    if (!LiveTarget("NPN_Construct", obj, ObjectArguments(obj)) ||
        !SoundArguments("NPN_Construct", "object " + PointerText(obj), args, argCount)) {
        SetVoidResult(result);
        return BoolResult(call, false);
    }
    return BoolResult(call, Browser().Construct(obj, args, argCount, result));
}
