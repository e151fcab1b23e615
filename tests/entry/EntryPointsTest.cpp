// NP_GetEntryPoints: what it writes into the browser's NPPluginFuncs, what it leaves as the
// browser set it, and how it treats a table too short for its members.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "host/HostFuncs.h"
#include "npapi/npapi_layout_checks.h"
#include "tests/entry/SizeCase.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

// Not zero, so that a null the plug-in writes, as for javaClass, can be told from a byte it never
// touched.
const unsigned char kSentinel = 0xA5;
// Serves both as the smallest table size the plug-in accepts and as the offset of the first byte
// it must leave alone.
const size_t kEndOfSetValue = NPAPI_TABLE_END(NPPluginFuncs, setvalue);

// Offsets and untyped pointers let callbacks of different function types share one table and one
// loop.
struct Member {
    const char* name;
    size_t offset;
    const void* expected;
};

// The member's name gives both the text for failure messages and the offset. A null member needs
// its row written out, since reinterpret_cast does not turn nullptr into a pointer.
#define MEMBER(member, function) \
    { #member, offsetof(NPPluginFuncs, member), reinterpret_cast < const void*>(function) }

// Every member the plug-in fills, with the callback it must hold.
const Member kMembers[] = {
    MEMBER(newp, NPP_New),
    MEMBER(destroy, NPP_Destroy),
    MEMBER(setwindow, NPP_SetWindow),
    MEMBER(newstream, NPP_NewStream),
    MEMBER(destroystream, NPP_DestroyStream),
    MEMBER(asfile, NPP_StreamAsFile),
    MEMBER(writeready, NPP_WriteReady),
    MEMBER(write, NPP_Write),
    MEMBER(print, NPP_Print),
    MEMBER(event, NPP_HandleEvent),
    MEMBER(urlnotify, NPP_URLNotify),
    {"javaClass", offsetof(NPPluginFuncs, javaClass), nullptr},
    MEMBER(getvalue, NPP_GetValue),
    MEMBER(setvalue, NPP_SetValue),
};

#undef MEMBER

// A browser's table as raw bytes, every byte a sentinel except size, with room past the end
// of our NPPluginFuncs for a browser that knows a longer one.
std::vector<unsigned char> BrowserTable(size_t tableSize, size_t bufferSize) {
    // The buffer may be larger than the size the table claims, so a write past the claimed end
    // lands in sentinel bytes where a test can see it.
    std::vector<unsigned char> bytes(bufferSize, kSentinel);
    uint16_t size = static_cast<uint16_t>(tableSize);
    // Relies on size being the first member of NPPluginFuncs. It has 16 bits, so tableSize must
    // stay below 65536.
    memcpy(bytes.data(), &size, sizeof size);
    return bytes;
}

// A view of the vector's own storage, valid until the vector is resized or destroyed.
NPPluginFuncs* AsFuncs(std::vector<unsigned char>& bytes) {
    return reinterpret_cast<NPPluginFuncs*>(bytes.data());
}

const void* PointerAt(const std::vector<unsigned char>& bytes, size_t offset) {
    const void* pValue;
    memcpy(&pValue, bytes.data() + offset, sizeof pValue);
    return pValue;
}

TEST(GetEntryPointsTest, NullTableIsAnInvalidFunctionTableAndPrintsNothing) {
    // The capture has to exist before the call, or output from the call would go unseen.
    StdoutCapture output;
    EXPECT_EQ(NP_GetEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(output.Text(), "");
}

TEST(GetEntryPointsTest, WritesVersionAndEveryCallbackAndPrintsNothing) {
    std::vector<unsigned char> bytes = BrowserTable(sizeof(NPPluginFuncs), sizeof(NPPluginFuncs));
    StdoutCapture output;
    ASSERT_EQ(NP_GetEntryPoints(AsFuncs(bytes)), NPERR_NO_ERROR);
    EXPECT_EQ(output.Text(), "");

    EXPECT_EQ(AsFuncs(bytes)->version, 27);
    // The major number is the high byte and the minor the low one: 27 is 0x001B, so major 0 and
    // minor 27. The literal above pins the value, and this line ties it to the plug-in's
    // constants.
    EXPECT_EQ(AsFuncs(bytes)->version, (kPluginVersionMajor << 8) | kPluginVersionMinor);
    for (const Member& member : kMembers) {
        EXPECT_EQ(PointerAt(bytes, member.offset), member.expected) << member.name;
    }
}

TEST(GetEntryPointsTest, LeavesSizeAndEveryMemberAfterSetValueAsTheBrowserSetThem) {
    // A browser that knows more members than this plug-in: 64 bytes past our table.
    const size_t bufferSize = sizeof(NPPluginFuncs) + 64;
    std::vector<unsigned char> bytes = BrowserTable(bufferSize, bufferSize);
    const std::vector<unsigned char> before = bytes;
    ASSERT_EQ(NP_GetEntryPoints(AsFuncs(bytes)), NPERR_NO_ERROR);

    EXPECT_EQ(AsFuncs(bytes)->size, bufferSize);
    // Starts right after setvalue, so it covers the later members of NPPluginFuncs as well as the
    // 64 extra bytes.
    for (size_t offset = kEndOfSetValue; offset < bufferSize; ++offset) {
        EXPECT_EQ(bytes[offset], before[offset]) << "byte " << offset << " after setvalue";
    }
}

TEST(GetEntryPointsTest, WritesTheSameMembersAtEveryCall) {
    std::vector<unsigned char> first = BrowserTable(sizeof(NPPluginFuncs), sizeof(NPPluginFuncs));
    // Both tables start with identical bytes, so comparing the whole buffers also shows a
    // difference in padding or in a member that was left unset.
    std::vector<unsigned char> second = first;
    ASSERT_EQ(NP_GetEntryPoints(AsFuncs(first)), NPERR_NO_ERROR);
    ASSERT_EQ(NP_GetEntryPoints(AsFuncs(second)), NPERR_NO_ERROR);
    EXPECT_EQ(first, second);
    // And again over a table it has filled already.
    ASSERT_EQ(NP_GetEntryPoints(AsFuncs(second)), NPERR_NO_ERROR);
    EXPECT_EQ(first, second);
}

class GetEntryPointsSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Runs for accepted sizes too: the expected result in the case decides whether the filled members
// or the untouched bytes are checked.
TEST_P(GetEntryPointsSizeTest, RefusesATableThatEndsBeforeSetValueAndWritesNothing) {
    const SizeCase& sizeCase = GetParam();
    // The 16 extra bytes give the largest case, sizeof(NPPluginFuncs) + 16, real memory behind its
    // claimed size.
    const size_t bufferSize = sizeof(NPPluginFuncs) + 16;
    std::vector<unsigned char> bytes = BrowserTable(sizeCase.size, bufferSize);
    const std::vector<unsigned char> before = bytes;

    EXPECT_EQ(NP_GetEntryPoints(AsFuncs(bytes)), sizeCase.expected) << sizeCase.what;
    if (sizeCase.expected == NPERR_NO_ERROR) {
        EXPECT_EQ(AsFuncs(bytes)->version, 27);
        // setvalue is the last member the plug-in fills, so in the case that ends exactly after
        // it, this pointer occupies the table's final bytes.
        EXPECT_EQ(PointerAt(bytes, offsetof(NPPluginFuncs, setvalue)),
                  reinterpret_cast<const void*>(NPP_SetValue));
    } else {
        // Compares every byte, so neither version nor a callback may be written before the size is
        // checked.
        EXPECT_EQ(bytes, before) << "a refused table must not be touched";
    }
}

// The limit lies at kEndOfSetValue: one byte less is refused, exactly that is accepted. The offset
// of setvalue is the size of a table whose last member is getvalue, one whole pointer too short.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GetEntryPointsSizeTest,
    ::testing::Values(SizeCase{"zero", 0, NPERR_INCOMPATIBLE_VERSION_ERROR},
                      SizeCase{"one byte short of setvalue", kEndOfSetValue - 1,
                               NPERR_INCOMPATIBLE_VERSION_ERROR},
                      SizeCase{"ends at getvalue", offsetof(NPPluginFuncs, setvalue),
                               NPERR_INCOMPATIBLE_VERSION_ERROR},
                      SizeCase{"ends exactly after setvalue", kEndOfSetValue, NPERR_NO_ERROR},
                      SizeCase{"the whole table", sizeof(NPPluginFuncs), NPERR_NO_ERROR},
                      SizeCase{"longer than the whole table", sizeof(NPPluginFuncs) + 16,
                               NPERR_NO_ERROR}),
    SizeCaseName);

}  // namespace
