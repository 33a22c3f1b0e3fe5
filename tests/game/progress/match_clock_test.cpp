// The match clock: counting up to its cap, counting down with borrows, its text.
#include <gtest/gtest.h>

#include <string>

#include "game/progress/match_clock.h"
#include "support/guest_fixture.h"

namespace game::progress {
namespace {

class MatchClockTest : public guest::testing::GuestTest {
protected:
    MatchClockTest() : clock_(Alloc(sizeof(MatchClock), 16)) {
        g_matchClockImageData.clockFormat = PlaceString("%02d:%02d.%02d");
    }
    ~MatchClockTest() override { g_matchClockImageData = {}; }

    void Set(int32_t rate, int32_t hours, int32_t minutes, int32_t seconds, int32_t frames) {
        clock_->rate = rate;
        clock_->hours = hours;
        clock_->minutes = minutes;
        clock_->seconds = seconds;
        clock_->frames = frames;
        clock_->capped = 0;
        for (auto& w : clock_->reserved) w = 7;
    }
    std::string Text() { return reinterpret_cast<const char*>(HostPtr(FormatClock(clock_))); }

    GuestPtr<MatchClock> clock_;
};

TEST_F(MatchClockTest, CountsUpWithCarries) {
    struct Case {
        int32_t minutes, seconds, frames, n;
        int32_t wantMinutes, wantSeconds, wantFrames, result;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0, 1, 0},     {0, 0, 59, 1, 0, 1, 0, 0},      {0, 59, 30, 90, 1, 1, 0, 0},
        {5, 10, 0, 600, 5, 20, 0, 0}, {99, 59, 59, 1, 99, 59, 99, 1},  // 100 minutes caps to 99:59 with frames 99
    };
    for (const Case& c : cases) {
        Set(60, 0, c.minutes, c.seconds, c.frames);
        EXPECT_EQ(AddClockFrames(clock_, c.n), c.result) << c.minutes << ":" << c.seconds << "+" << c.n;
        EXPECT_EQ(clock_->minutes, c.wantMinutes);
        EXPECT_EQ(clock_->seconds, c.wantSeconds);
        EXPECT_EQ(clock_->frames, c.wantFrames);
        EXPECT_EQ(clock_->capped, c.result);
    }
}

TEST_F(MatchClockTest, TheCappedClockShows99Hundredths) {
    Set(60, 0, 99, 59, 59);
    ASSERT_EQ(AddClockFrames(clock_, 1), 1);
    EXPECT_EQ(Text(), "99:59.99");
    // Even when a caller moved the fields, the capped clock shows its limit.
    clock_->minutes = 3;
    clock_->frames = 0;
    EXPECT_EQ(Text(), "99:59.99");
    EXPECT_EQ(clock_->minutes, 99);
}

TEST_F(MatchClockTest, FormatsHundredthsFromTheRate) {
    Set(60, 0, 1, 2, 30);
    EXPECT_EQ(Text(), "01:02.50");
    Set(60, 0, 12, 34, 59);
    EXPECT_EQ(Text(), "12:34.98");
    EXPECT_EQ(FormatClock(clock_), clock_.Address() + offsetof(MatchClock, text));
}

TEST_F(MatchClockTest, CountsDownWithBorrows) {
    struct Case {
        int32_t hours, minutes, seconds, frames, n;
        int32_t wantHours, wantMinutes, wantSeconds, wantFrames, result;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 70, 0, 0, 8, 60, 0},  // the same total time: frames 60, seconds 8
        {0, 0, 10, 10, 5, 0, 0, 10, 5, 0},  {0, 1, 0, 0, 1, 0, 0, 59, 59, 0},
        {1, 0, 0, 0, 1, 0, 59, 59, 59, 0},  {0, 0, 2, 0, 60, 0, 0, 0, 60, 0},  // a borrow leaves frames in 1..rate
        {0, 0, 0, 10, 10, 0, 0, 0, 0, 1},                                      // exactly zero: run out, nothing cleared
    };
    for (const Case& c : cases) {
        Set(60, c.hours, c.minutes, c.seconds, c.frames);
        EXPECT_EQ(CountDownClock(clock_, c.n), c.result) << c.minutes << ":" << c.seconds << "-" << c.n;
        EXPECT_EQ(clock_->hours, c.wantHours);
        EXPECT_EQ(clock_->minutes, c.wantMinutes);
        EXPECT_EQ(clock_->seconds, c.wantSeconds);
        EXPECT_EQ(clock_->frames, c.wantFrames);
        EXPECT_EQ(clock_->reserved[4], 7);
    }
}

TEST_F(MatchClockTest, GoingBelowZeroHoursClearsTheRecord) {
    Set(60, 0, 0, 0, 5);
    clock_->capped = 3;
    EXPECT_EQ(CountDownClock(clock_, 6), 1);
    EXPECT_EQ(clock_->rate, 60);
    EXPECT_EQ(clock_->hours, 0);
    EXPECT_EQ(clock_->minutes, 0);
    EXPECT_EQ(clock_->seconds, 0);
    EXPECT_EQ(clock_->frames, 0);
    EXPECT_EQ(clock_->capped, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(clock_->reserved[i], 0);
}

TEST_F(MatchClockTest, NoFramesOnACountDownAnswers0EvenAtZero) {
    Set(60, 0, 0, 0, 0);
    EXPECT_EQ(CountDownClock(clock_, 0), 0);
    EXPECT_EQ(CountDownClock(clock_, 1), 1);  // below zero hours: run out
}

// A clock whose rate is 0 would divide by it: every routine leaves it alone.
TEST_F(MatchClockTest, ARateOf0LeavesTheClockUnchanged) {
    Set(0, 1, 2, 3, 4);
    EXPECT_EQ(AddClockFrames(clock_, 100), 0);
    EXPECT_EQ(CountDownClock(clock_, 100), 0);
    EXPECT_EQ(clock_->hours, 1);
    EXPECT_EQ(clock_->minutes, 2);
    EXPECT_EQ(clock_->seconds, 3);
    EXPECT_EQ(clock_->frames, 4);
    EXPECT_EQ(Text(), "02:03.00");
}

TEST_F(MatchClockTest, RoutinesAnswerThroughTheirAddresses) {
    Set(60, 0, 0, 0, 59);
    EXPECT_EQ(CallGuest<int32_t>(0x821E19B0, clock_, int32_t{1}), 0);
    EXPECT_EQ(clock_->seconds, 1);
    EXPECT_EQ(CallGuest<int32_t>(0x821E1A68, clock_, int32_t{61}), 1);
    EXPECT_EQ(CallGuest<GuestAddress>(0x821E1928, clock_), clock_.Address() + offsetof(MatchClock, text));
}

}  // namespace
}  // namespace game::progress
