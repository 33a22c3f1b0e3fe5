// The statistics of the frames presented: frame times from one present to the
// next, the newest ones kept oldest first, and the rate over them.
#include <gtest/gtest.h>

#include "zuk/frame_stats.h"

namespace {

constexpr int64_t kMs = 1'000'000;  // nanoseconds

TEST(FrameStatsTest, FrameTimesAreTheGapsBetweenPresents) {
    zuk::ResetFrameStats();
    EXPECT_EQ(zuk::ReadFrameStats().frame_count, 0u);
    int64_t now = 1000 * kMs;
    zuk::NoteFramePresentedAt(now);
    zuk::FrameStats stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.frame_count, 1u);
    EXPECT_EQ(stats.history_count, 0u);  // one present has no frame time yet
    EXPECT_EQ(stats.frames_per_second, 0.0);
    for (int64_t gap : {10, 30, 20}) zuk::NoteFramePresentedAt(now += gap * kMs);
    stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.frame_count, 4u);
    ASSERT_EQ(stats.history_count, 3u);
    EXPECT_FLOAT_EQ(stats.frame_times_ms[0], 10.0f);
    EXPECT_FLOAT_EQ(stats.frame_times_ms[1], 30.0f);
    EXPECT_FLOAT_EQ(stats.frame_times_ms[2], 20.0f);
    EXPECT_DOUBLE_EQ(stats.frame_time_ms, 20.0);
    EXPECT_NEAR(stats.frames_per_second, 50.0, 1e-9);  // three frames in 60 ms
    zuk::ResetFrameStats();
    EXPECT_EQ(zuk::ReadFrameStats().frame_count, 0u);
    EXPECT_EQ(zuk::ReadFrameStats().history_count, 0u);
}

TEST(FrameStatsTest, TheRingKeepsTheNewestTimesOldestFirst) {
    zuk::ResetFrameStats();
    constexpr uint32_t kFrames = zuk::FrameStats::kHistory + 31;
    int64_t now = 0;
    zuk::NoteFramePresentedAt(now);
    // Frame i (from 1) takes i tenths of a millisecond.
    for (uint32_t i = 1; i < kFrames; ++i) zuk::NoteFramePresentedAt(now += int64_t(i) * kMs / 10);
    const zuk::FrameStats stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.frame_count, kFrames);
    ASSERT_EQ(stats.history_count, zuk::FrameStats::kHistory);
    const uint32_t first = kFrames - zuk::FrameStats::kHistory;
    double total_ms = 0.0;
    for (uint32_t k = 0; k < stats.history_count; ++k) {
        EXPECT_NEAR(stats.frame_times_ms[k], (first + k) / 10.0, 1e-4) << k;
        total_ms += (first + k) / 10.0;
    }
    EXPECT_NEAR(stats.frame_time_ms, (kFrames - 1) / 10.0, 1e-4);
    EXPECT_NEAR(stats.frames_per_second, 1000.0 * zuk::FrameStats::kHistory / total_ms, 1e-3);
    zuk::ResetFrameStats();
}

// The frames the game steps are counted apart from the frames it presents: a game whose swaps
// present nothing still shows its frames and their rate.
TEST(FrameStatsTest, SteppedFramesAreCountedApartFromPresentedOnes) {
    zuk::ResetFrameStats();
    int64_t now = 0;
    zuk::NoteFrameSteppedAt(now);
    for (int i = 0; i < 4; ++i) zuk::NoteFrameSteppedAt(now += 16 * kMs);
    zuk::NoteFramePresentedAt(now);
    zuk::FrameStats stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.step_count, 5u);
    ASSERT_EQ(stats.step_history_count, 4u);
    EXPECT_FLOAT_EQ(stats.step_times_ms[3], 16.0f);
    EXPECT_DOUBLE_EQ(stats.step_time_ms, 16.0);
    EXPECT_NEAR(stats.steps_per_second, 62.5, 1e-9);
    EXPECT_EQ(stats.frame_count, 1u);
    EXPECT_EQ(stats.history_count, 0u);
    zuk::ResetFrameStats();
    stats = zuk::ReadFrameStats();
    EXPECT_EQ(stats.step_count, 0u);
    EXPECT_EQ(stats.step_history_count, 0u);
}

}  // namespace
