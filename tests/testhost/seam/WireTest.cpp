// The message format of Wire.h: values, frames and identifiers as bytes.
#include <gtest/gtest.h>

#include "testhost/browser/Identifiers.h"
#include "testhost/seam/Messages.h"
#include "testhost/seam/ObjectBridge.h"
#include "testhost/seam/WireBuffer.h"
#include "tests/testhost/seam/Bytes.h"

namespace seam {

namespace {

// The bytes carry no tag for a value's type, so a reader has to ask for the values in the order
// and widths they were written. AtEnd at the close shows that the widths added up, the empty
// string having left nothing but its count of zero.
TEST(WireTest, EveryValueReadsBackAsWritten) {
    WireWriter out;
    int marker = 0;
    out.U8(0xFE)
        .U16(0xBEEF)
        .U32(0xDEADBEEF)
        .I16(-2)
        .I32(-70000)
        .U64(0x0102030405060708ull)
        .F64(-2.5)
        .Bool(true)
        .String("h\xC3\xA9llo")
        .String("")
        .U64(HandleToWire(&marker));
    WireReader in(out.Data());
    EXPECT_EQ(in.U8(), 0xFE);
    EXPECT_EQ(in.U16(), 0xBEEF);
    EXPECT_EQ(in.U32(), 0xDEADBEEFu);
    EXPECT_EQ(in.I16(), -2);
    EXPECT_EQ(in.I32(), -70000);
    EXPECT_EQ(in.U64(), 0x0102030405060708ull);
    EXPECT_EQ(in.F64(), -2.5);
    EXPECT_TRUE(in.Bool());
    EXPECT_EQ(in.String(), "h\xC3\xA9llo");
    EXPECT_EQ(in.String(), "");
    EXPECT_EQ(HandleFromWire(in.U64()), &marker);
    EXPECT_TRUE(in.AtEnd());
}

TEST(WireTest, NumbersAreLittleEndianAndStringsCountedWithoutTerminator) {
    WireWriter out;
    out.U32(0x01020304).I16(-1).String("ab");
    // -1 goes as the two bytes FF FF, and "ab" as a count of 2 in four bytes and then its letters,
    // with no zero after them.
    EXPECT_EQ(out.Data(), Bytes({4, 3, 2, 1, 0xFF, 0xFF, 2, 0, 0, 0, 'a', 'b'}));
}

// Three bytes cannot fill a U32, so the read gives 0 and the reader stays failed. Since 0 is also
// a good value, only Ok tells the two apart.
TEST(WireTest, ReadingPastTheEndFailsForGood) {
    std::string data = Bytes({1, 2, 3});
    WireReader in(data);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.U8(), 0) << "a later read that would fit still fails";
    EXPECT_FALSE(in.Ok());
    EXPECT_FALSE(in.AtEnd());
}

// The count promises 5 bytes and 2 follow. The reader gives an empty string, not the "ab" it has,
// so a caller never works on part of a string.
TEST(WireTest, AStringLongerThanTheBodyFails) {
    std::string data = Bytes({5, 0, 0, 0, 'a', 'b'});
    WireReader in(data);
    EXPECT_EQ(in.String(), "");
    EXPECT_FALSE(in.Ok());
}

TEST(WireTest, FrameCarriesItsLengthKindSequenceAndOperation) {
    Frame frame;
    frame.kind = FrameKind::Reply;
    frame.sequence = 0x11223344;
    frame.operation = Operation::NewInstance;
    frame.body = "xyz";
    std::string bytes = EncodeFrame(frame);
    // The length, 10, leaves out its own four bytes: 1 for the kind, 4 for the sequence, 2 for the
    // operation and 3 for the body.
    EXPECT_EQ(bytes, Bytes({10, 0, 0, 0, 2, 0x44, 0x33, 0x22, 0x11, 4, 0}) + "xyz");

    Frame back;
    // DecodeFrame starts at the kind, so the four bytes of the length are taken off first.
    ASSERT_TRUE(DecodeFrame(bytes.substr(4), back));
    EXPECT_EQ(back.kind, FrameKind::Reply);
    EXPECT_EQ(back.sequence, 0x11223344u);
    EXPECT_EQ(back.operation, Operation::NewInstance);
    EXPECT_EQ(back.body, "xyz");
}

TEST(WireTest, FramesOfNoKnownKindOrTooShortAreRejected) {
    // The first two are whole headers of seven bytes with an empty body, so their kind alone can
    // refuse them; the third has six bytes.
    Frame frame;
    EXPECT_FALSE(DecodeFrame(Bytes({0, 0, 0, 0, 0, 1, 0}), frame)) << "kind 0";
    EXPECT_FALSE(DecodeFrame(Bytes({6, 0, 0, 0, 0, 1, 0}), frame)) << "kind 6";
    EXPECT_FALSE(DecodeFrame(Bytes({1, 0, 0, 0, 0, 1}), frame)) << "header one byte short";
}

TEST(WireTest, IdentifiersCrossByNameAndAreInternedOnReading) {
    WireWriter out;
    IdentifierToWire(InternStringIdentifier("TestDlg")).Write(out);
    IdentifierToWire(InternIntIdentifier(-3)).Write(out);
    // A leading 0 marks a name, sent as a counted string, and a leading 1 a number, sent in four
    // bytes: -3 is FD FF FF FF.
    EXPECT_EQ(out.Data(), Bytes({0, 7, 0, 0, 0}) + "TestDlg" + Bytes({1, 0xFD, 0xFF, 0xFF, 0xFF}));

    WireReader in(out.Data());
    WireIdentifier name;
    WireIdentifier number;
    ASSERT_TRUE(name.Read(in));
    ASSERT_TRUE(number.Read(in));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(IdentifierFromWire(name), InternStringIdentifier("TestDlg"));
    EXPECT_EQ(IdentifierFromWire(number), InternIntIdentifier(-3));
}

TEST(WireTest, EveryOperationHasAName) {
    for (int value = 1; value <= 48; ++value) {
        std::string name = OperationName(static_cast<Operation>(value));
        bool known = name != "an unknown operation";
        // The numbers have gaps, 9 to 19 and 31 to 39, which must stay without a name. A new
        // operation needs its number added here, and the loop's end raised if it lies beyond 48.
        bool listed = (value >= 1 && value <= 8) || (value >= 20 && value <= 30) ||
                      (value >= 40 && value <= 48);
        EXPECT_EQ(known, listed) << value;
    }
}

// The plug-in process looks for a WM_QUIT after the plug-in's entry points alone, by this.
TEST(WireTest, EachOperationNamesTheSideThatReceivesIt) {
    struct Row {
        const char* name;
        Operation operation;
        Direction receiver;
    };
    const Row rows[] = {
        {"an entry point", Operation::DestroyInstance, Direction::ToPlugin},
        {"the first entry point", Operation::LoadPlugin, Direction::ToPlugin},
        {"the end of the plug-in process", Operation::Quit, Direction::ToPlugin},
        {"a call on an object", Operation::HasMethod, Direction::Either},
        {"a release", Operation::ReleaseObject, Direction::Either},
        {"a browser function", Operation::GetBrowserValue, Direction::ToBrowser},
        {"a note", Operation::QuitPosted, Direction::ToBrowser},
    };
    // Compared as ints, so that a failure prints both sides as plain numbers.
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<int>(ReceiverOf(row.operation)), static_cast<int>(row.receiver))
            << row.name;
}

}  // namespace

}  // namespace seam
