// The framework with classes of the tests' own, made with the same mechanism as the
// plug-in's: class records, forwarding to the right override, the right destructor and
// the right memory, and the defaults of a class that overrides nothing.
#include <cstddef>
#include <functional>

#include "script/ConstructablePluginObject.h"
#include "script/ScriptablePluginObject.h"
#include "tests/instance/FailingNew.h"
#include "tests/script/ScriptTestBase.h"

namespace {

// Overrides nothing.
class BareObject : public ScriptablePluginObjectBase {
public:
    explicit BareObject(NPP npp) : ScriptablePluginObjectBase(npp) {}
};

// The record must outlive its objects, since each one points to it through _class. The tests
// compare that address to tell which class an object has.
NPClass gBareClass = MakePluginClass(AllocatePluginObject<BareObject>);

// Notes where it was built, which object a call reached, its destruction, and the memory it
// was given and gave back, so the tests see the whole path from the class record.
struct Traces {
    // Kept as void pointers so that comparisons are of plain addresses. Comparing typed pointers
    // would let the compiler adjust them between base and derived class and hide the offset under
    // test.
    const void* pConstructed = nullptr;
    const void* pReached = nullptr;
    int derivedDestructions = 0;
    const void* pAllocated = nullptr;
    const void* pFreed = nullptr;
    size_t freedSize = 0;
};
// Global because the destructor and operator delete write to it while the object is going away,
// and the tests read it afterwards.
Traces gTraces;

// Data ahead of the script base, so that the NPObject part lies well inside the object.
struct Leading {
    char bytes[24] = {};
};

// Its NPObject part does not start where the object starts. An entry function that cast the
// NPObject pointer straight to the object's type, without the offset, would reach the wrong
// address.
class TracedObject : public Leading, public ScriptablePluginObjectBase {
public:
    explicit TracedObject(NPP npp) : ScriptablePluginObjectBase(npp) {
        gTraces.pConstructed = this;
    }
    // Counts only if deletion goes through a virtual destructor; destroying just the base part
    // would leave the count at 0.
    ~TracedObject() override { ++gTraces.derivedDestructions; }

    // Inside an override, this is the start of the whole TracedObject, so it can be compared with
    // the address noted by the constructor.
    bool HasMethod(NPIdentifier) override {
        gTraces.pReached = this;
        return true;
    }

    // Declaring this form hides the global ones, so TracedObject can be made only with new
    // (std::nothrow). Being noexcept, it may return null, and the new expression then skips the
    // constructor.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        void* pMemory = ::operator new(size, std::nothrow);
        gTraces.pAllocated = pMemory;
        return pMemory;
    }
    // With a virtual destructor the size passed here is that of the real class, even when the
    // delete is written on a base pointer. That makes freedSize a check on which destructor ran.
    static void operator delete(void* pMemory, std::size_t size) {
        gTraces.pFreed = pMemory;
        gTraces.freedSize = size;
        ::operator delete(pMemory);
    }
};

NPClass gTracedClass = MakePluginClass(AllocatePluginObject<TracedObject>);

class FrameworkTest : public ScriptTestBase {
protected:
    // googletest builds a new fixture for each test, so every test starts with null pointers and
    // zero counts.
    FrameworkTest() { gTraces = Traces(); }
};

TEST_F(FrameworkTest, EveryRecordHoldsItsAllocateAndTheSharedEntryFunctions) {
    // Pairs each record with its own allocate function, the one entry that differs between
    // classes. The other functions are shared and find the right override through the object.
    struct {
        const char* label;
        const NPClass* pRecord;
        NPAllocateFunctionPtr allocate;
    } const records[] = {
        {"ScriptablePluginObjectClass", &ScriptablePluginObjectClass, NewScriptablePluginObject},
        {"ConstructablePluginObjectClass", &ConstructablePluginObjectClass,
         NewConstructablePluginObject},
        {"a test class", &gBareClass, AllocatePluginObject<BareObject>},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.label);
        // Version 3 of NPClass is the one that includes construct; version 2 brought enumerate. A
        // browser may ignore those members in a record with a lower number.
        EXPECT_EQ(3u, r.pRecord->structVersion);
        EXPECT_EQ(r.allocate, r.pRecord->allocate);
        EXPECT_EQ(ClassDeallocate, r.pRecord->deallocate);
        EXPECT_EQ(ClassInvalidate, r.pRecord->invalidate);
        EXPECT_EQ(ClassHasMethod, r.pRecord->hasMethod);
        EXPECT_EQ(ClassInvoke, r.pRecord->invoke);
        EXPECT_EQ(ClassInvokeDefault, r.pRecord->invokeDefault);
        EXPECT_EQ(ClassHasProperty, r.pRecord->hasProperty);
        EXPECT_EQ(ClassGetProperty, r.pRecord->getProperty);
        EXPECT_EQ(ClassSetProperty, r.pRecord->setProperty);
        EXPECT_EQ(ClassRemoveProperty, r.pRecord->removeProperty);
        EXPECT_EQ(ClassEnumerate, r.pRecord->enumerate);
        EXPECT_EQ(ClassConstruct, r.pRecord->construct);
    }
}

TEST_F(FrameworkTest, CreationGivesOwnerAndClass) {
    for (NPClass* pClass :
         {&gBareClass, &ScriptablePluginObjectClass, &ConstructablePluginObjectClass}) {
        NPObject* pObject = NPN_CreateObject(npp, pClass);
        ASSERT_NE(nullptr, pObject);
        EXPECT_EQ(pClass, pObject->_class);
        EXPECT_EQ(1u, pObject->referenceCount);
        // static_cast moves the pointer from the NPObject part back to the start of the base. A
        // reinterpret_cast would read ownerNpp from the wrong place.
        EXPECT_EQ(npp, static_cast<ScriptablePluginObjectBase*>(pObject)->ownerNpp);
        NPN_ReleaseObject(pObject);
        // The object is gone by now: its address serves as a key to look up and is not
        // dereferenced.
        EXPECT_FALSE(browser.IsLive(pObject));
    }
}

TEST_F(FrameworkTest, EntryFunctionsReachTheConstructedObjectWhereverItsNPObjectLies) {
    NPObject* pObject = NPN_CreateObject(npp, &gTracedClass);
    ASSERT_NE(nullptr, pObject);
    // Both the leading data and the virtual table come before the NPObject part.
    ASSERT_NE(static_cast<const void*>(pObject), gTraces.pConstructed);
    ASSERT_NE(static_cast<const void*>(pObject), gTraces.pAllocated);
    // Lives on the stack and is unknown to the browser. It shows that even a class without leading
    // data has its NPObject part away from its start, because of the virtual table pointer.
    BareObject bare(npp);
    ASSERT_NE(static_cast<void*>(static_cast<NPObject*>(&bare)), static_cast<void*>(&bare));

    EXPECT_TRUE(ClassHasMethod(pObject, browser.Identifier("anything")));
    // Equal addresses prove that the call arrived at the object as constructed, although it was
    // made with the differing NPObject address.
    EXPECT_EQ(gTraces.pConstructed, gTraces.pReached);
    EXPECT_EQ(npp, static_cast<ScriptablePluginObjectBase*>(pObject)->ownerNpp);
    NPN_ReleaseObject(pObject);
}

TEST_F(FrameworkTest, DeallocateRunsTheDerivedDestructorAndFreesTheWholeObject) {
    NPObject* pObject = NPN_CreateObject(npp, &gTracedClass);
    ASSERT_NE(nullptr, pObject);
    EXPECT_EQ(0, gTraces.derivedDestructions);

    NPN_ReleaseObject(pObject);  // the last reference: the browser calls deallocate
    EXPECT_EQ(1, gTraces.derivedDestructions);
    // The block must be given back at the address operator new returned, not at that of the
    // NPObject part, which the test above shows to be different.
    EXPECT_EQ(gTraces.pAllocated, gTraces.pFreed);
    // The full size includes the 24 leading bytes; the size of the base alone would mean that the
    // derived part was missed.
    EXPECT_EQ(sizeof(TracedObject), gTraces.freedSize);
    EXPECT_EQ(1u, browser.DeallocationCount());
}

// The fixture has cleared the traces, so 0 and null here mean that no destructor and no delete of
// TracedObject ran.
TEST_F(FrameworkTest, DeallocateOfNullDoesNothing) {
    ClassDeallocate(nullptr);
    EXPECT_EQ(0, gTraces.derivedDestructions);
    EXPECT_EQ(nullptr, gTraces.pFreed);
}

// One call per entry function other than deallocate, with out-parameters the tests watch.
struct OutParameters {
    NPVariant result = UntouchedVariant();
    // A marker that is not null, compared but not read through, so that even writing null would
    // show. It points into this same struct, so a copy would still point to the first one; the
    // tests build each one in place.
    NPIdentifier* pIdentifiers = reinterpret_cast<NPIdentifier*>(&result);
    // An arbitrary count other than 0, so that an entry function reporting no identifiers by
    // writing 0 is noticed.
    uint32_t count = 4711;
};

struct EntryCase {
    const char* name;
    // One signature for all the entry functions: each lambda passes on what its function takes and
    // ignores the rest. The argument array must hold at least two elements, because three of the
    // calls pass a count of 2.
    std::function<bool(NPObject*, NPIdentifier, const NPVariant*, OutParameters&)> call;
};

const EntryCase kEntryCases[] = {
    {"invalidate",
     [](NPObject* pObject, NPIdentifier, const NPVariant*, OutParameters&) {
         ClassInvalidate(pObject);
         // ClassInvalidate returns nothing, so false is supplied to let this row pass the same
         // check as the others.
         return false;
     }},
    {"hasMethod", [](NPObject* pObject, NPIdentifier name, const NPVariant*,
                     OutParameters&) { return ClassHasMethod(pObject, name); }},
    {"invoke",
     [](NPObject* pObject, NPIdentifier name, const NPVariant* pArgs, OutParameters& out) {
         return ClassInvoke(pObject, name, pArgs, 2, &out.result);
     }},
    {"invokeDefault",
     [](NPObject* pObject, NPIdentifier, const NPVariant* pArgs, OutParameters& out) {
         return ClassInvokeDefault(pObject, pArgs, 2, &out.result);
     }},
    {"hasProperty", [](NPObject* pObject, NPIdentifier name, const NPVariant*,
                       OutParameters&) { return ClassHasProperty(pObject, name); }},
    {"getProperty",
     [](NPObject* pObject, NPIdentifier name, const NPVariant*, OutParameters& out) {
         return ClassGetProperty(pObject, name, &out.result);
     }},
    {"setProperty", [](NPObject* pObject, NPIdentifier name, const NPVariant* pArgs,
                       OutParameters&) { return ClassSetProperty(pObject, name, pArgs); }},
    {"removeProperty", [](NPObject* pObject, NPIdentifier name, const NPVariant*,
                          OutParameters&) { return ClassRemoveProperty(pObject, name); }},
    {"enumerate",
     [](NPObject* pObject, NPIdentifier, const NPVariant*, OutParameters& out) {
         return ClassEnumerate(pObject, &out.pIdentifiers, &out.count);
     }},
    {"construct",
     [](NPObject* pObject, NPIdentifier, const NPVariant* pArgs, OutParameters& out) {
         return ClassConstruct(pObject, pArgs, 2, &out.result);
     }},
};

TEST_F(FrameworkTest, AClassThatOverridesNothingAnswersFalseAndWritesNothing) {
    NPObject* pObject = NPN_CreateObject(npp, &gBareClass);
    ASSERT_NE(nullptr, pObject);
    NPVariant args[2];
    INT32_TO_NPVARIANT(1, args[0]);
    BOOLEAN_TO_NPVARIANT(true, args[1]);
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so that a value written by one entry function cannot be blamed on
        // the next.
        OutParameters out;
        EXPECT_FALSE(c.call(pObject, browser.Identifier("name"), args, out));
        ExpectUntouched(out.result);
        EXPECT_EQ(reinterpret_cast<NPIdentifier*>(&out.result), out.pIdentifiers);
        EXPECT_EQ(4711u, out.count);
        // Invalidate included: the object is as the browser made it.
        EXPECT_EQ(&gBareClass, pObject->_class);
        EXPECT_EQ(1u, pObject->referenceCount);
        EXPECT_EQ(npp, static_cast<ScriptablePluginObjectBase*>(pObject)->ownerNpp);
    }
    // The entry functions are called directly and not through the browser, so a second record
    // would mean that a default had called back into it.
    EXPECT_EQ(1u, browser.Calls().size());  // only the createobject above
    NPN_ReleaseObject(pObject);
}

// Runs the same rows with no object at all: each must notice the null before it looks for an
// override, and still leave the result and the count alone.
TEST_F(FrameworkTest, NullObjectAnswersFalseAndWritesNothing) {
    NPVariant args[2];
    INT32_TO_NPVARIANT(1, args[0]);
    INT32_TO_NPVARIANT(2, args[1]);
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.name);
        OutParameters out;
        EXPECT_FALSE(c.call(nullptr, browser.Identifier("TestDlg"), args, out));
        ExpectUntouched(out.result);
        EXPECT_EQ(4711u, out.count);
    }
}

// Invalidation is not destruction: the object still reaches its override and has run no destructor
// until the reference is released.
TEST_F(FrameworkTest, InvalidatedObjectKeepsAnswering) {
    NPObject* pObject = NPN_CreateObject(npp, &gTracedClass);
    ASSERT_NE(nullptr, pObject);
    browser.Invalidate(pObject);
    EXPECT_TRUE(browser.HasMethod(pObject, "anything"));
    EXPECT_EQ(gTraces.pConstructed, gTraces.pReached);
    EXPECT_EQ(0, gTraces.derivedDestructions);
    NPN_ReleaseObject(pObject);
}

TEST_F(FrameworkTest, NoMemoryForAnObjectGivesNull) {
    for (NPClass* pClass : {&ScriptablePluginObjectClass, &ConstructablePluginObjectClass}) {
        // Armed again before each attempt, as one call covers one allocation. The first attempt
        // calls allocate directly, the second goes through the browser, which must pass the null
        // on.
        FailNextNothrowNew();
        EXPECT_EQ(nullptr, pClass->allocate(npp, pClass));
        FailNextNothrowNew();
        EXPECT_EQ(nullptr, NPN_CreateObject(npp, pClass));
    }
    // The failed creations must not have been counted as live objects.
    EXPECT_EQ(0u, browser.LiveObjectCount());
}

}  // namespace
