// The ring of one direction and the frames taken out of it, on memory of the test's own (no
// section): bytes that wrap around the ring's end, a frame larger than the ring, and a peer
// that writes counts or lengths no honest writer would, which must be named, never followed.
// (ChannelTest sends the same hostile count through a real channel.) Nothing here calls the
// system, so these run natively under the sanitizers as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testhost/seam/Ring.h"
#include "testhost/seam/WireBuffer.h"

namespace seam {

namespace {

std::string EncodedFrame(size_t bodyBytes, char fill) {
    Frame frame;
    frame.kind = FrameKind::Post;
    frame.operation = Operation::Status;
    frame.body.assign(bodyBytes, fill);
    return EncodeFrame(frame);
}

// Moves everything from writer to reader, a turn at a time as the two processes would, and
// splits what came into frames.
struct Pipeline {
    std::vector<unsigned char> region = std::vector<unsigned char>(kRingRegionBytes, 0);
    RingWriter writer{region.data()};
    RingReader reader{region.data()};
    FrameSplitter splitter;
    std::vector<std::string> frames;
    std::string fault;

    bool Send(const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            size_t put = 0;
            if (!writer.Put(bytes.data() + done, bytes.size() - done, put, fault)) return false;
            done += put;
            if (!Receive()) return false;
        }
        return true;
    }
    bool Receive() {
        std::string taken;
        bool tookAny = false;
        if (!reader.Take(taken, kRingBytes, tookAny, fault)) return false;
        splitter.Append(taken);
        for (std::string frame;;) {
            FrameSplitter::Result result = splitter.Next(frame, fault);
            if (result == FrameSplitter::Result::Fault) return false;
            if (result == FrameSplitter::Result::NeedMore) return true;
            frames.push_back(frame);
        }
    }
};

TEST(RingTest, FramesThatWrapAroundTheEndComeWhole) {
    Pipeline pipeline;
    // 1000 frames of 1,000 bytes each and odd sizes in between: the ring's end falls inside
    // frames, inside length words and between them, and the counts pass 2^32 never (they
    // wrap separately below).
    std::vector<std::string> sent;
    for (int i = 0; i < 1000; ++i) {
        sent.push_back(EncodedFrame(1000 + i % 7, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(pipeline.Send(sent.back())) << pipeline.fault;
    }
    ASSERT_EQ(pipeline.frames.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(pipeline.frames[i], sent[i].substr(4)) << i;
    EXPECT_EQ(pipeline.splitter.PendingBytes(), 0u);
}

// After 4 GiB have crossed, both counts pass 2^32 and start again from 0.
TEST(RingTest, CountsThatPassTwoToThe32AreNoFault) {
    const uint32_t kStart = 0xFFFFF000u;
    std::vector<unsigned char> region(kRingRegionBytes, 0);
    RingWords(region.data()).StoreWritten(kStart);
    RingWords(region.data()).StoreRead(kStart);
    Pipeline pipeline;
    pipeline.region = region;
    pipeline.writer = RingWriter(pipeline.region.data(), kStart);
    pipeline.reader = RingReader(pipeline.region.data(), kStart);
    std::string frame = EncodedFrame(3000, 'w');  // three of them pass the wrap
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pipeline.Send(frame)) << pipeline.fault;
    EXPECT_LT(RingWords(pipeline.region.data()).LoadWritten(), kStart);
    ASSERT_EQ(pipeline.frames.size(), 3u);
    EXPECT_EQ(pipeline.frames[2], frame.substr(4));
}

TEST(RingTest, AFrameLargerThanTheRingCrossesInTurns) {
    Pipeline pipeline;
    std::string large = EncodedFrame(3 * kRingBytes + 12345, 'L');
    ASSERT_TRUE(pipeline.Send(large)) << pipeline.fault;
    ASSERT_EQ(pipeline.frames.size(), 1u);
    EXPECT_EQ(pipeline.frames[0], large.substr(4));
}

// What a hostile writer leaves in the ring, and the start of the fault the reader names.
struct HostileCase {
    const char* name;
    uint32_t written;   // the writer's count, as the reader finds it
    std::string bytes;  // what the ring holds from the start
    const char* fault;
};

std::string LengthWord(uint32_t length) {
    std::string word(4, '\0');
    for (int i = 0; i < 4; ++i) word[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return word;
}

const HostileCase kHostileCases[] = {
    {"count_one_beyond_the_ring", static_cast<uint32_t>(kRingBytes + 1), "",
     "a ring count beyond the ring (262145 bytes written, 262145 of them not taken"},
    {"count_moved_backwards", 0xFFFFFFFFu, "",
     "a ring count beyond the ring (4294967295 bytes written"},
    {"length_below_the_header", 4 + 3, LengthWord(3) + "abc", "a frame of 3 bytes came"},
    {"length_beyond_a_frame", 8, LengthWord(kMaxFrameBytes + 1) + "abcd",
     "a frame of 16777217 bytes came, outside the format"},
};

class RingHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(RingHostileTest, IsNamedAndNothingBeyondIsRead) {
    const HostileCase& c = GetParam();
    Pipeline pipeline;
    std::copy(c.bytes.begin(), c.bytes.end(), pipeline.region.begin() + kRingHeaderBytes);
    RingWords(pipeline.region.data()).StoreWritten(c.written);
    EXPECT_FALSE(pipeline.Receive());
    EXPECT_EQ(pipeline.fault.substr(0, std::string(c.fault).size()), c.fault) << pipeline.fault;
    EXPECT_TRUE(pipeline.frames.empty());
}

INSTANTIATE_TEST_SUITE_P(Hostile, RingHostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// A reader that says it took bytes never written: the writer names it instead of writing
// over what the reader has not taken.
TEST(RingHostileTest, AReadCountBeyondTheWrittenIsNamedByTheWriter) {
    Pipeline pipeline;
    RingWords(pipeline.region.data()).StoreRead(100);
    size_t put = 0;
    EXPECT_FALSE(pipeline.writer.Put("abc", 3, put, pipeline.fault));
    EXPECT_EQ(put, 0u);
    EXPECT_EQ(pipeline.fault, "a ring count beyond the ring (100 bytes taken, of 0 written) came");
}

}  // namespace

}  // namespace seam
