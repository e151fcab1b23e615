/*
 * Feeds encoded and deliberately broken bytes to a StreamReader and checks which events come out
 * and what reason is given for a break. TakeAll drives the reader as its user would, feeding a
 * part and then taking events until none is whole. Events go out as a header and a body with a
 * limit for its kind, and a break of the format is final. Answers are simpler, a length followed
 * by the body, and are checked without the reader.
 */
#include "testhost/stream/StreamFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using stream::EncodeEvent;
using stream::Event;
using stream::EventKind;
using stream::StreamReader;

// A header as a hostile writer makes it: any kind, any length.
std::string Header(uint32_t kind, uint32_t length) {
    // EncodeEvent cuts a body to its limit, so a header that claims too much has to be built here
    // directly.
    std::string header(stream::kHeaderBytes, '\0');
    stream::EncodeHeader(static_cast<EventKind>(kind), length,
                         reinterpret_cast<unsigned char*>(&header[0]));
    return header;
}

// Events taken before a break are kept beside its reason, so a test can check both.
struct Taken {
    std::vector<Event> events;
    std::string broken;  // why, once broken
};

// Feeds the bytes in parts of `part` bytes, taking every event as it becomes whole.
Taken TakeAll(const std::string& bytes, size_t part) {
    StreamReader reader;
    Taken taken;
    // The part must not be 0, or the loop would never advance. The last part may be shorter than
    // the rest, and feeding stops at the first break.
    for (size_t at = 0; at < bytes.size() && taken.broken.empty(); at += part) {
        reader.Feed(bytes.data() + at, std::min(part, bytes.size() - at));
        Event event;
        std::string why;
        // One feed may complete several events, or none, so Next is asked until it says None.
        for (;;) {
            StreamReader::Take take = reader.Next(event, why);
            if (take == StreamReader::Take::None) break;
            if (take == StreamReader::Take::Broken) {
                taken.broken = why;
                break;
            }
            taken.events.push_back(event);
        }
    }
    return taken;
}

const std::string kRun = EncodeEvent(EventKind::Begin, "1000") +
                         EncodeEvent(EventKind::Progress, "1010 call 1 of TestDlg") +
                         EncodeEvent(EventKind::Beat, "1020") +
                         EncodeEvent(EventKind::Snapshot, "{\"a\":1}") +
                         EncodeEvent(EventKind::Ended, "{\"a\":2}");

TEST(StreamFormatTest, GivesBackEveryEventWhateverPartsTheBytesComeIn) {
    // The full size hands over all five events in one feed, while parts of 1 split every header
    // and body. Parts of 3 and 9 cut the events at shifting places.
    for (size_t part : {kRun.size(), size_t(1), size_t(3), size_t(9)}) {
        Taken taken = TakeAll(kRun, part);
        ASSERT_EQ(taken.broken, "") << "parts of " << part;
        ASSERT_EQ(taken.events.size(), 5u) << "parts of " << part;
        EXPECT_EQ(taken.events[1].kind, EventKind::Progress);
        EXPECT_EQ(taken.events[1].body, "1010 call 1 of TestDlg");
        EXPECT_EQ(taken.events[4].kind, EventKind::Ended);
        EXPECT_EQ(taken.events[4].body, "{\"a\":2}");
    }
}

// Bytes that break the format, each after a good event, and the words of the break.
struct BrokenCase {
    const char* name;
    std::string bytes;
    const char* why;
};

TEST(StreamFormatTest, NamesEachBreakOfTheFormatAndTakesNothingAfterIt) {
    const std::string good = EncodeEvent(EventKind::Beat, "5");
    // Where a header claims 1000 bytes they never come, so a reader that waited for them would
    // report no break and fail the test. 4294967296 is 2 to the power of 32, one more than the
    // largest tick that 32 bits hold.
    const BrokenCase cases[] = {
        {"unknown kind", Header(10, 0), "an event of unknown kind 10"},
        {"kind zero", Header(0, 4) + "abcd", "an event of unknown kind 0"},
        // Refused from the header alone: the judge never waits for, or keeps, the body.
        {"over its limit", Header(6, 1000), "an event of kind 6 of 1000 bytes, over its limit"},
        {"record over its limit", Header(4, 0x7FFFFFFF), "over its limit of 268435456"},
        {"beat that is no tick", EncodeEvent(EventKind::Beat, "12a"), "a stamp that is no tick"},
        {"progress without a tick", EncodeEvent(EventKind::Progress, " call 1"),
         "progress with no tick"},
        {"tick beyond 32 bits", EncodeEvent(EventKind::Progress, "4294967296 x"),
         "progress with no tick"},
        {"not run without a reason", EncodeEvent(EventKind::NotRun, "2\nno end of line"),
         "a run that never began, with no status and reason"},
        {"empty record", EncodeEvent(EventKind::Ended, ""), "an empty record"},
        {"trace line with no end", EncodeEvent(EventKind::TraceLine, "step: x"),
         "a trace line with no end"},
        {"request for the trace with a body", EncodeEvent(EventKind::TraceWanted, "1"),
         "a request for the trace with a body"},
    };
    for (const BrokenCase& test : cases) {
        // A good event stands on both sides of the bad bytes. Exactly one event taken means that
        // the break spared the first and let nothing through after it.
        Taken taken = TakeAll(good + test.bytes + good, 1);
        EXPECT_EQ(taken.events.size(), 1u) << test.name;
        // Only part of the reason is looked for, so the words around it may change.
        EXPECT_NE(taken.broken.find(test.why), std::string::npos)
            << test.name << ": " << taken.broken;
    }
}

TEST(StreamFormatTest, AnAnswersLengthIsFourLittleEndianBytes) {
    const unsigned char header[stream::kAnswerHeaderBytes] = {0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(stream::AnswerLength(header), 0x01020304u);
    // The size 10, 4 for the length and 6 for the text, has to be given, since the string would
    // otherwise end at the first zero byte.
    EXPECT_EQ(stream::EncodeAnswer("trace\n"), std::string("\x06\0\0\0trace\n", 10));
}

TEST(StreamFormatTest, AnAnswerGivesItsLengthBack) {
    // The empty body makes an answer of the header alone, and 70000, which is 0x11170, needs a
    // third byte of the length.
    for (const std::string& body :
         {std::string(), std::string("trace\n"), std::string(70000, 'x')}) {
        std::string answer = stream::EncodeAnswer(body);
        ASSERT_EQ(answer.size(), stream::kAnswerHeaderBytes + body.size());
        EXPECT_EQ(stream::AnswerLength(reinterpret_cast<const unsigned char*>(answer.data())),
                  body.size());
        EXPECT_EQ(answer.substr(stream::kAnswerHeaderBytes), body);
    }
}

TEST(StreamFormatTest, StaysBrokenWhateverComesAfter) {
    StreamReader reader;
    std::string bytes = Header(42, 0);
    reader.Feed(bytes.data(), bytes.size());
    Event event;
    std::string why;
    ASSERT_EQ(reader.Next(event, why), StreamReader::Take::Broken);
    // A run that is good by itself follows the break, so only the remembered break can refuse it.
    reader.Feed(kRun.data(), kRun.size());
    EXPECT_EQ(reader.Next(event, why), StreamReader::Take::Broken);
    EXPECT_EQ(why, "an event of unknown kind 42");
    // Nothing of the run fed after the break is kept, so a broken reader does not pile up input.
    EXPECT_EQ(reader.Pending(), 0u);
}

TEST(StreamFormatTest, CutsABodyOverItsLimitWhenEncoding) {
    std::string event = EncodeEvent(EventKind::Progress, "1 " + std::string(10000, 'x'));
    // The body of 10002 bytes is cut to the limit of kind 2, Progress. The tick stands at its
    // front and outlives the cut, so the reader still takes the event.
    EXPECT_EQ(event.size(), stream::kHeaderBytes + stream::BodyLimit(2));
    Taken taken = TakeAll(event, event.size());
    ASSERT_EQ(taken.events.size(), 1u);
    EXPECT_EQ(taken.broken, "");
}

}  // namespace
