#pragma once
// A rule of the browser interface that the plug-in broke, as a debug build of a browser names
// it: the call, its arguments as the plug-in passed them, and what was wrong. The browser
// refused such a call without acting on it. The texts live here alone, so that the browser
// process and the plug-in process name the same misuse the same way.
#include <cstdint>
#include <string>

#include "npruntime.h"
#include "testhost/record/Misuse.h"

// How many instances of one kind of misuse are quoted in full before the rest are counted.
const size_t kQuotedOfAKind = 3;
// How many kinds are kept at all. A rule may carry a value that changes (the number of the
// thread that called), so a plug-in can make ever-new kinds; past these, misuse of a kind not
// kept is only counted.
const size_t kKeptMisuseKinds = 100;

// The pieces of an argument list: a pointer as 0x... or NULL, a number, a text quoted (the
// first kQuotedBytes of a longer one, followed by its length and "cut").
const size_t kQuotedBytes = 200;
std::string PointerText(const void* pValue);
std::string NumberText(long long value);
std::string QuotedText(const std::string& text);

// The misuses, one function per rule.
// otherThread: 1 for the first thread other than the main one that called, 2 for the next...;
// a system thread id would differ from run to run, and the report before "measured:" may not.
Misuse CalledOffMainThread(const char* call, size_t otherThread);
Misuse NullName(const char* call, const std::string& arguments);
Misuse UnknownIdentifier(const char* call, const std::string& arguments);
Misuse NullObject(const char* call, const std::string& arguments);
Misuse UnknownObject(const char* call, const std::string& arguments);
Misuse NullValuePointer(const char* call, const std::string& arguments);
Misuse NullClass(const char* call, const std::string& arguments);
// NPP_GetValue answered, as the instance's scriptable object, one that no NPN_CreateObject made.
Misuse ForeignScriptable();
// A variant the plug-in handed over (an argument, a result) that cannot be read: a string
// with NULL characters but a length, or a type the interface does not have. Empty rule when
// the variant is sound.
Misuse BadVariant(const std::string& call, const std::string& role, const NPVariant& variant);
bool IsSoundVariant(const NPVariant& variant);
// A result of an NPClass member (invoke, invokeDefault, getProperty, construct) that cannot be
// read; name is the member's identifier, or null for those without one.
Misuse BadResult(const char* member, NPIdentifier name, const NPVariant& result);
// An identifier in an argument list: its name quoted or its number when the browser made it.
std::string IdentifierText(NPIdentifier identifier);
// "(object 0x...)"
std::string ObjectArguments(const void* pObject);
// NPN_GetValue's arguments; the instance by its pointer only when it is not the browser's.
std::string GetValueArguments(bool knownInstance, const void* npp, int variable, const void* value);
// NPN_CreateObject's, the same way.
std::string CreateObjectArguments(bool knownInstance, const void* npp, const void* aClass);
