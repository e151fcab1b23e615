// The bookkeeping of probes: an answer ends the stretch the waiting probes make and settles
// every probe posted before it, stale answers count for nothing, and a stuck thread gets no
// more than the most allowed.
#include <gtest/gtest.h>

#include "testhost/desktop/ProbeQueue.h"

namespace {

TEST(ProbeQueueTest, AnAnswerEndsTheStretchFromTheOldestWaitingProbe) {
    ProbeQueue probes(8);
    ASSERT_EQ(1u, probes.NextNumber());
    probes.Posted(100);
    probes.Posted(120);
    probes.Posted(140);
    EXPECT_EQ(100u, probes.UnansweredSince(150));
    ProbeWait ended;
    ASSERT_TRUE(probes.Answered(1, 160, ended));
    EXPECT_EQ(100u, ended.postedTick);
    EXPECT_EQ(160u, ended.answeredTick);
    // Probe 2 went before the answer to 1; its stretch starts at that answer.
    ASSERT_TRUE(probes.Waiting());
    EXPECT_EQ(160u, probes.UnansweredSince(170));
}

TEST(ProbeQueueTest, ALaterAnswerSettlesADroppedProbe) {
    ProbeQueue probes(8);
    probes.Posted(100);  // dropped by the thread, never answered
    probes.Posted(120);
    ProbeWait ended;
    ASSERT_TRUE(probes.Answered(2, 125, ended));
    EXPECT_EQ(100u, ended.postedTick);
    EXPECT_FALSE(probes.Waiting());
    EXPECT_EQ(2u, probes.AnsweredUpTo());
}

TEST(ProbeQueueTest, RefusesStaleAndUnknownAnswers) {
    ProbeQueue probes(8);
    probes.Posted(100);
    probes.Posted(120);
    ProbeWait ended;
    EXPECT_FALSE(probes.Answered(3, 130, ended)) << "no probe 3 was posted";
    ASSERT_TRUE(probes.Answered(2, 130, ended));
    EXPECT_FALSE(probes.Answered(1, 140, ended)) << "probe 1 was settled by the answer to 2";
    EXPECT_FALSE(probes.Answered(2, 140, ended)) << "probe 2 was answered already";
}

TEST(ProbeQueueTest, LetsNoMoreThanTheMostWait) {
    ProbeQueue probes(2);
    probes.Posted(100);
    EXPECT_TRUE(probes.CanPost());
    probes.Posted(120);
    EXPECT_FALSE(probes.CanPost());
    ProbeWait ended;
    ASSERT_TRUE(probes.Answered(1, 130, ended));
    EXPECT_TRUE(probes.CanPost());
}

TEST(ProbeQueueTest, CountsAcrossTheTickCounterWrapping) {
    ProbeQueue probes(8);
    probes.Posted(0xFFFFFFF0);
    ProbeWait ended;
    ASSERT_TRUE(probes.Answered(1, 0x10, ended));
    probes.Posted(0x08);  // posted before that answer came
    EXPECT_EQ(0x10u, probes.UnansweredSince(0x20));
    EXPECT_EQ(0x20u, ended.answeredTick - ended.postedTick);
}

}  // namespace
