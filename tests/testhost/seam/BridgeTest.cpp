// Objects and variants across the channel: two sides in one program, each with its own
// runtime and bridge. The far side plays the plug-in with an echoing object; the near side
// plays the browser with a window-like object that the far side calls back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testhost/browser/Identifiers.h"
#include "testhost/seam/ObjectBridge.h"
#include "testhost/seam/ObjectLedger.h"
#include "tests/testhost/seam/CountingRuntime.h"
#include "tests/testhost/seam/TwoSides.h"

namespace seam {

namespace {

// The class functions below are plain functions with no place for the fixture, so they reach the
// far side's runtime through this pointer. SetUp points it at the current test's runtime before
// the far side starts.
CountingRuntime* gFarRuntime = nullptr;

// An unknown identifier gives a null entry and an integer identifier has isString false. Both are
// checked before the name is compared, so either simply does not match.
bool Named(NPIdentifier name, const char* text) {
    const IdentifierEntry* pEntry = FindIdentifier(name);
    return pEntry != nullptr && pEntry->isString && pEntry->name == text;
}

// Makes a copy that can be released independently of the original. The plain assignment is enough
// for numbers, booleans, void and null; a string needs its own characters and an object a further
// reference, or releasing both variants would give the same thing back twice.
void CopyVariant(ScriptRuntime& runtime, const NPVariant& from, NPVariant* pTo) {
    *pTo = from;
    if (NPVARIANT_IS_STRING(from)) {
        uint32_t length = from.value.stringValue.UTF8Length;
        // The characters are copied by length, since the text may contain a NUL. The extra byte
        // holds a closing NUL that is not counted in the variant's length.
        char* pCopy = static_cast<char*>(runtime.Allocate(length + 1));
        std::memcpy(pCopy, from.value.stringValue.UTF8Characters, length);
        pCopy[length] = '\0';
        STRINGN_TO_NPVARIANT(pCopy, length, *pTo);
    } else if (NPVARIANT_IS_OBJECT(from)) {
        runtime.RetainObject(from.value.objectValue);
    }
}

// The far side's object: echo(x) gives x back, callBack(o) gives o.ping(7), make() a new one;
// calling it gives "default"; property "answer" is 42 and integer property 3 is "three";
// enumerate names echo and make.
bool EchoHasMethod(NPObject*, NPIdentifier name) {
    return Named(name, "echo") || Named(name, "callBack") || Named(name, "make");
}

// The table starts zeroed and SetUp fills it in. Its construct member is left null, which the test
// of the class members relies on.
NPClass gEchoClass = {};

bool EchoInvoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                NPVariant* result) {
    if (Named(name, "echo") && argCount == 1) {
        CopyVariant(*gFarRuntime, args[0], result);
        return true;
    }
    if (Named(name, "callBack") && argCount == 1 && NPVARIANT_IS_OBJECT(args[0])) {
        // The argument came from the near side, so this is the far side's proxy and the invoke
        // goes back across the channel while the near side still waits for its own call. The
        // argument is the caller's, so it is not released here.
        NPObject* pOther = args[0].value.objectValue;
        NPVariant seven;
        INT32_TO_NPVARIANT(7, seven);
        return pOther->_class->invoke(pOther, InternStringIdentifier("ping"), &seven, 1, result);
    }
    if (Named(name, "make")) {
        // The reference that CreateObject gives goes to the result, so whoever releases the result
        // lets go of the new object.
        OBJECT_TO_NPVARIANT(gFarRuntime->CreateObject(&gEchoClass), *result);
        return true;
    }
    return false;
}

bool EchoInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* result) {
    // Eight bytes are the seven letters and the closing NUL. The block comes from the runtime
    // because the receiver of the result releases it there.
    char* pText = static_cast<char*>(gFarRuntime->Allocate(8));
    std::memcpy(pText, "default", 8);
    STRINGZ_TO_NPVARIANT(pText, *result);
    return true;
}

bool EchoHasProperty(NPObject*, NPIdentifier name) {
    return Named(name, "answer");
}

bool EchoGetProperty(NPObject*, NPIdentifier name, NPVariant* result) {
    const IdentifierEntry* pEntry = FindIdentifier(name);
    // Identifiers are strings or integers, and value counts just for the integers, hence the test
    // of isString first. Everything else falls through to the name "answer".
    if (pEntry != nullptr && !pEntry->isString && pEntry->value == 3) {
        char* pText = static_cast<char*>(gFarRuntime->Allocate(6));
        std::memcpy(pText, "three", 6);
        STRINGZ_TO_NPVARIANT(pText, *result);
        return true;
    }
    if (!Named(name, "answer")) return false;
    INT32_TO_NPVARIANT(42, *result);
    return true;
}

bool EchoSetProperty(NPObject*, NPIdentifier name, const NPVariant* value) {
    // Only the integer 43 is accepted, so a true result shows that the value itself arrived.
    // Nothing is stored: "answer" still reads 42 afterwards.
    return Named(name, "answer") && NPVARIANT_IS_INT32(*value) && value->value.intValue == 43;
}

bool EchoRemoveProperty(NPObject*, NPIdentifier name) {
    return Named(name, "answer");
}

bool EchoEnumerate(NPObject*, NPIdentifier** identifiers, uint32_t* count) {
    // The array is allocated from the far runtime and handed to the caller, who has to free it. If
    // it were not given back, it would count among the far side's outstanding blocks.
    NPIdentifier* pNames =
        static_cast<NPIdentifier*>(gFarRuntime->Allocate(2 * sizeof(NPIdentifier)));
    pNames[0] = InternStringIdentifier("echo");
    pNames[1] = InternStringIdentifier("make");
    *identifiers = pNames;
    *count = 2;
    return true;
}

// The near side's object: ping(n) gives n + 1.
bool PingInvoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                NPVariant* result) {
    // The count is tested before args[0] is read, as a call with no arguments may pass a null
    // pointer.
    if (!Named(name, "ping") || argCount != 1 || !NPVARIANT_IS_INT32(args[0])) return false;
    INT32_TO_NPVARIANT(args[0].value.intValue + 1, *result);
    return true;
}

NPClass gPingClass = {};

// Joins the two sides for each test: SetUp starts the far side and fetches its root object as
// pEcho, the tests work through that proxy, and TearDown takes things apart again. Both sides
// answer requests from the other, so a call can lead to a call back. FarLedger asks the far side
// to count what it still holds, which is how the tests find a reference or block that was not
// given back.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Version CTOR covers the class structure up to and including enumerate and construct.
        // With an older version, those members could not be relied on to be looked at.
        gEchoClass.structVersion = NP_CLASS_STRUCT_VERSION_CTOR;
        gEchoClass.hasMethod = EchoHasMethod;
        gEchoClass.invoke = EchoInvoke;
        gEchoClass.invokeDefault = EchoInvokeDefault;
        gEchoClass.hasProperty = EchoHasProperty;
        gEchoClass.getProperty = EchoGetProperty;
        gEchoClass.setProperty = EchoSetProperty;
        gEchoClass.removeProperty = EchoRemoveProperty;
        gEchoClass.enumerate = EchoEnumerate;
        gPingClass.structVersion = NP_CLASS_STRUCT_VERSION_CTOR;
        gPingClass.invoke = PingInvoke;
        gFarRuntime = &farRuntime;

        // The near bridge has to exist before the far side starts, since the near handlers use it
        // as soon as a request or post comes in. They hold this and look the bridge up when
        // called, which is why the far handlers can be set up before pFarBridge is made.
        pNearBridge.reset(new ObjectBridge(nearRuntime, sides.Near()));
        nearHandler.request = [this](Operation operation, WireReader& in, WireWriter& reply) {
            return ServeRequestTo(*pNearBridge, operation, in, reply);
        };
        nearHandler.post = [this](Operation operation, WireReader& in) {
            return ServePostTo(*pNearBridge, operation, in);
        };
        // The far side's root object comes with GetPluginValue; Quit reports its ledger.
        farHandler.request = [this](Operation operation, WireReader& in, WireWriter& reply) {
            if (operation == Operation::GetPluginValue) {
                pFarBridge->Export(pFarRoot).Write(reply);
                return true;
            }
            if (operation == Operation::Quit) {
                // The counts are taken inside the handler, while the far side is serving the
                // request, and travel in the reply. The near side thus reads them without touching
                // the far runtime or bridge itself.
                farLedger.liveObjects = static_cast<uint32_t>(farRuntime.LiveObjects());
                farLedger.stubs = static_cast<uint32_t>(pFarBridge->StubCount());
                farLedger.proxies = static_cast<uint32_t>(pFarBridge->ProxyCount());
                farLedger.strayReferences = static_cast<uint32_t>(farRuntime.Errors());
                farLedger.outstandingBlocks = static_cast<uint32_t>(farRuntime.Blocks());
                farLedger.Write(reply);
                return true;
            }
            return ServeRequestTo(*pFarBridge, operation, in, reply);
        };
        farHandler.post = [this](Operation operation, WireReader& in) {
            return ServePostTo(*pFarBridge, operation, in);
        };
        // The first function makes the far bridge and then the root object, which GetPluginValue
        // exports. The second undoes it in reverse: the root is released while the bridge still
        // exists.
        ASSERT_TRUE(sides.Start(
            nearHandler, farHandler,
            [this](Channel& farChannel) {
                pFarBridge.reset(new ObjectBridge(farRuntime, farChannel));
                pFarRoot = farRuntime.CreateObject(&gEchoClass);
            },
            [this]() {
                farRuntime.ReleaseObject(pFarRoot);
                pFarBridge.reset();
            }));
        // Fetching the root is the first exchange of every test. The reply holds a description of
        // an object, and Import turns it into a proxy with a reference that the fixture must
        // release.
        std::string reply;
        ASSERT_TRUE(sides.Near().Call(Operation::GetPluginValue, WireWriter(), reply));
        WireObject root;
        ASSERT_TRUE(ReadBody(reply, root));
        bool ok = false;
        pEcho = pNearBridge->Import(root, ok);
        ASSERT_TRUE(ok);
        ASSERT_NE(pEcho, nullptr);
    }

    void TearDown() override {
        // The proxy is released first, while the far side is still there to be told, and the near
        // bridge goes after the far side has stopped. A test that released pEcho itself sets it to
        // null so that it is not released again here.
        if (pEcho != nullptr) nearRuntime.ReleaseObject(pEcho);
        sides.StopFar();
        pNearBridge.reset();
    }

    bool Invoke(NPObject* pObject, const char* name, const NPVariant* args, uint32_t argCount,
                NPVariant* result) {
        // The result starts as void, so it is a valid variant to look at or release even if the
        // call fails without writing to it.
        VOID_TO_NPVARIANT(*result);
        return pObject->_class->invoke(pObject, InternStringIdentifier(name), args, argCount,
                                       result);
    }

    // The far side's ledger, read after every post the near side sent before it.
    ObjectLedger FarLedger() {
        // The reply can come only after the far side has reached this request, so releases posted
        // earlier have been counted. If the call fails, the ledger keeps its default values.
        std::string reply;
        ObjectLedger ledger;
        if (sides.Near().Call(Operation::Quit, WireWriter(), reply)) {
            WireReader answer(reply);
            ledger.Read(answer);
        }
        return ledger;
    }

    // Members are destroyed in reverse order, so the bridges go before the channel and the
    // runtimes they refer to. Keep the runtimes and sides above the bridges.
    CountingRuntime nearRuntime;
    CountingRuntime farRuntime;
    TwoSides sides;
    FunctionHandler nearHandler;
    FunctionHandler farHandler;
    std::unique_ptr<ObjectBridge> pNearBridge;
    std::unique_ptr<ObjectBridge> pFarBridge;  // made and used on the far thread
    NPObject* pFarRoot = nullptr;
    NPObject* pEcho = nullptr;  // the near side's proxy of pFarRoot
    ObjectLedger farLedger;
};

TEST_F(BridgeTest, TheFarSidesObjectArrivesAsAProxy) {
    EXPECT_TRUE(pNearBridge->IsProxy(pEcho));
    EXPECT_TRUE(pEcho->_class->hasMethod(pEcho, InternStringIdentifier("echo")));
    // The name differs only in its capital letter. A proxy that answered true for whatever it was
    // asked, without asking the object, would fail here.
    EXPECT_FALSE(pEcho->_class->hasMethod(pEcho, InternStringIdentifier("Echo")));
}

struct VariantCase {
    const char* name;
    NPVariant value;
};

TEST_F(BridgeTest, VariantsOfEveryTypeCrossBothWays) {
    // The text is 13 bytes long with the NUL at index 9, so anything that measured it as a C
    // string would cut it to 9 bytes. The length is therefore taken from sizeof, less the closing
    // NUL.
    static const char kText[] = "h\xC3\xA9llo, w\0rld";  // UTF-8, with a NUL inside
    VariantCase cases[6];
    cases[0].name = "void";
    VOID_TO_NPVARIANT(cases[0].value);
    cases[1].name = "null";
    NULL_TO_NPVARIANT(cases[1].value);
    cases[2].name = "bool";
    BOOLEAN_TO_NPVARIANT(true, cases[2].value);
    cases[3].name = "int32";
    // This is the smallest 32-bit integer. It is written as a subtraction because 2147483648 does
    // not fit an int, so its negative would not be an int literal.
    INT32_TO_NPVARIANT(-2147483647 - 1, cases[3].value);
    cases[4].name = "double";
    // -0.125 is an exact binary fraction, and the value should cross unchanged, so the test can
    // compare for plain equality.
    DOUBLE_TO_NPVARIANT(-0.125, cases[4].value);
    cases[5].name = "string";
    STRINGN_TO_NPVARIANT(kText, sizeof kText - 1, cases[5].value);

    for (const VariantCase& c : cases) {
        NPVariant result;
        ASSERT_TRUE(Invoke(pEcho, "echo", &c.value, 1, &result)) << c.name;
        ASSERT_EQ(result.type, c.value.type) << c.name;
        switch (c.value.type) {
        case NPVariantType_Bool:
            EXPECT_EQ(result.value.boolValue, c.value.value.boolValue);
            break;
        case NPVariantType_Int32:
            EXPECT_EQ(result.value.intValue, c.value.value.intValue);
            break;
        case NPVariantType_Double:
            EXPECT_EQ(result.value.doubleValue, c.value.value.doubleValue);
            break;
        case NPVariantType_String:
            EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters,
                                  result.value.stringValue.UTF8Length),
                      std::string(kText, sizeof kText - 1));
            // The argument's text is static and earlier results have been released, so the one
            // block counted is this result's copy.
            EXPECT_EQ(nearRuntime.Blocks(), 1u)
                << "the result's characters are the near side's memory";
            break;
        default:
            break;
        }
        nearRuntime.ReleaseVariantValue(&result);
    }
    EXPECT_EQ(nearRuntime.Blocks(), 0u);
    ObjectLedger farSide = FarLedger();
    EXPECT_EQ(farSide.outstandingBlocks, 0u) << "the far side's copies of strings were given back";
}

TEST_F(BridgeTest, ANearObjectSentOverComesBackAsItself) {
    NPObject* pPing = nearRuntime.CreateObject(&gPingClass);
    NPVariant arg;
    OBJECT_TO_NPVARIANT(pPing, arg);
    NPVariant result;
    ASSERT_TRUE(Invoke(pEcho, "echo", &arg, 1, &result));
    ASSERT_TRUE(NPVARIANT_IS_OBJECT(result));
    // The far side sends back its proxy of pPing, and the near bridge has to recognise its own
    // object in it and give the original pointer.
    EXPECT_EQ(result.value.objectValue, pPing) << "not a proxy of a proxy";
    ObjectLedger farSide = FarLedger();  // by now the far side's release has come back
    EXPECT_EQ(farSide.proxies, 0u)
        << "the far side's proxy of the argument went when the call ended";
    EXPECT_EQ(pNearBridge->StubCount(), 0u);
    EXPECT_EQ(pPing->referenceCount, 2u) << "the test's reference and the result's";
    nearRuntime.ReleaseVariantValue(&result);
    EXPECT_EQ(pPing->referenceCount, 1u);
    nearRuntime.ReleaseObject(pPing);
    EXPECT_FALSE(nearRuntime.IsLive(pPing));
}

// The far side's release of the first sending comes behind the first reply, and is served
// during the second call, when the object is on its way again: the stub stays for the proxy
// that the second sending makes, and goes with that one's release.
TEST_F(BridgeTest, ANearObjectSentAgainBeforeItsReleaseCameKeepsItsStub) {
    NPObject* pPing = nearRuntime.CreateObject(&gPingClass);
    NPVariant arg;
    OBJECT_TO_NPVARIANT(pPing, arg);
    // The far ledger is not asked for between the two calls, as that exchange would let the first
    // release arrive before the second sending and the overlap would not occur.
    for (int call = 1; call <= 2; ++call) {
        NPVariant result;
        ASSERT_TRUE(Invoke(pEcho, "echo", &arg, 1, &result))
            << "call " << call << ": " << sides.Near().Fault();
        EXPECT_TRUE(NPVARIANT_IS_OBJECT(result) && result.value.objectValue == pPing)
            << "call " << call;
        nearRuntime.ReleaseVariantValue(&result);
    }
    ObjectLedger farSide = FarLedger();
    EXPECT_EQ(farSide.proxies, 0u);
    EXPECT_EQ(farSide.strayReferences, 0u);
    EXPECT_EQ(pNearBridge->StubCount(), 0u);
    EXPECT_EQ(nearRuntime.Errors(), 0u);
    EXPECT_EQ(pPing->referenceCount, 1u) << "the test's own";
    nearRuntime.ReleaseObject(pPing);
    EXPECT_FALSE(nearRuntime.IsLive(pPing));
}

TEST_F(BridgeTest, TheFarSideCallsBackIntoTheWaitingNearSide) {
    NPObject* pPing = nearRuntime.CreateObject(&gPingClass);
    NPVariant arg;
    OBJECT_TO_NPVARIANT(pPing, arg);
    NPVariant result;
    ASSERT_TRUE(Invoke(pEcho, "callBack", &arg, 1, &result));
    ASSERT_TRUE(NPVARIANT_IS_INT32(result));
    // The 7 comes from EchoInvoke and PingInvoke adds 1. An 8 thus shows that the nested call
    // reached the near object and that its result went back through both replies.
    EXPECT_EQ(result.value.intValue, 8);
    nearRuntime.ReleaseObject(pPing);
}

TEST_F(BridgeTest, EveryClassMemberOfAProxyReachesTheObject) {
    NPVariant result;
    // The members are tried on a newly made object rather than the root, so its release can be
    // followed in the ledger at the end.
    ASSERT_TRUE(Invoke(pEcho, "make", nullptr, 0, &result));
    ASSERT_TRUE(NPVARIANT_IS_OBJECT(result));
    NPObject* pMade = result.value.objectValue;
    EXPECT_TRUE(pNearBridge->IsProxy(pMade));
    EXPECT_NE(pMade, pEcho);

    NPVariant value;
    VOID_TO_NPVARIANT(value);
    ASSERT_TRUE(pMade->_class->invokeDefault(pMade, nullptr, 0, &value));
    EXPECT_EQ(
        std::string(value.value.stringValue.UTF8Characters, value.value.stringValue.UTF8Length),
        "default");
    nearRuntime.ReleaseVariantValue(&value);

    NPIdentifier answer = InternStringIdentifier("answer");
    EXPECT_TRUE(pMade->_class->hasProperty(pMade, answer));
    EXPECT_FALSE(pMade->_class->hasProperty(pMade, InternStringIdentifier("question")));
    ASSERT_TRUE(pMade->_class->getProperty(pMade, answer, &value));
    EXPECT_TRUE(NPVARIANT_IS_INT32(value) && value.value.intValue == 42);
    ASSERT_TRUE(pMade->_class->getProperty(pMade, InternIntIdentifier(3), &value))
        << "an integer identifier";
    // This reads the characters up to the NUL and ignores the length, so it also needs the near
    // side's copy to be closed with a NUL.
    EXPECT_EQ(std::string(value.value.stringValue.UTF8Characters), "three");
    nearRuntime.ReleaseVariantValue(&value);
    NPVariant fortyThree;
    INT32_TO_NPVARIANT(43, fortyThree);
    EXPECT_TRUE(pMade->_class->setProperty(pMade, answer, &fortyThree));
    EXPECT_TRUE(pMade->_class->removeProperty(pMade, answer));

    NPIdentifier* pNames = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(pMade->_class->enumerate(pMade, &pNames, &count));
    ASSERT_EQ(count, 2u);
    // Identifiers are compared as pointers: the same name is interned to the same identifier, and
    // these have to be the near side's valid ones after the crossing.
    EXPECT_EQ(pNames[0], InternStringIdentifier("echo"));
    EXPECT_EQ(pNames[1], InternStringIdentifier("make"));
    // The far side allocated its own array, but the one received here belongs to the near runtime
    // and is freed there.
    nearRuntime.Free(pNames);
    EXPECT_FALSE(pMade->_class->construct(pMade, nullptr, 0, &value))
        << "the echo class constructs nothing";

    nearRuntime.ReleaseVariantValue(&result);
    ObjectLedger farSide = FarLedger();
    // Two objects lived on the far side, the root and the made one. Releasing the result drops the
    // last proxy of the made one, which leaves one object and one stub.
    EXPECT_EQ(farSide.liveObjects, 1u) << "the made object went with its proxy; the root stays";
    EXPECT_EQ(farSide.stubs, 1u) << "only the root's, for pEcho";
}

// The far side sends its root again while the near side already holds a proxy: the same
// proxy gains a reference, and one release with both receipts lets the stub go.
TEST_F(BridgeTest, AnObjectSentTwiceIsReleasedOnceWithBothReceipts) {
    NPVariant arg;
    // The argument is itself a proxy of the far root, so it arrives there as the root, and the
    // echoed result is the root sent for a second time after the one in SetUp.
    OBJECT_TO_NPVARIANT(pEcho, arg);
    NPVariant result;
    ASSERT_TRUE(Invoke(pEcho, "echo", &arg, 1, &result));
    ASSERT_TRUE(NPVARIANT_IS_OBJECT(result));
    EXPECT_EQ(result.value.objectValue, pEcho);
    EXPECT_EQ(pEcho->referenceCount, 2u);
    // Both references have to go: the result's takes the count from 2 to 1, and the fixture's
    // takes it to 0, when the far side is told. Setting pEcho to null keeps TearDown from
    // releasing it once more.
    nearRuntime.ReleaseVariantValue(&result);
    nearRuntime.ReleaseObject(pEcho);
    pEcho = nullptr;

    ObjectLedger farSide = FarLedger();
    EXPECT_EQ(farSide.stubs, 0u);
    EXPECT_EQ(farSide.proxies, 0u);
    EXPECT_EQ(farSide.liveObjects, 1u) << "the root, which the far side keeps itself";
    EXPECT_EQ(farSide.strayReferences, 0u);
    EXPECT_EQ(pNearBridge->ProxyCount(), 0u);
    EXPECT_EQ(pNearBridge->StubCount(), 0u);
    EXPECT_EQ(nearRuntime.LiveObjects(), 0u);
    EXPECT_EQ(nearRuntime.Errors(), 0u);
}

}  // namespace

}  // namespace seam
