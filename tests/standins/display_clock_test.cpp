// The recording device's display clock: it ticks on a guest thread of its own,
// a wait returns at the next tick, and stopping it joins the thread.
#include <gtest/gtest.h>

#include "standins/graphics/d3d.h"
#include "standins/graphics/display_clock.h"

namespace {

TEST(DisplayClockTest, TicksAreWaitedForAndTheClockStops) {
    d3d::Reset();
    EXPECT_FALSE(d3d::DisplayClockRunning());
    d3d::WaitForNextDisplayTick();  // not running: returns at once
    d3d::StartDisplayClock(200);
    ASSERT_TRUE(d3d::DisplayClockRunning());
    const uint64_t before = d3d::DisplayTicks();
    for (int i = 0; i < 3; ++i) d3d::WaitForNextDisplayTick();
    EXPECT_GE(d3d::DisplayTicks(), before + 1);
    d3d::StartDisplayClock(200);  // already running: nothing changes
    d3d::StopDisplayClock();
    EXPECT_FALSE(d3d::DisplayClockRunning());
    const uint64_t stopped = d3d::DisplayTicks();
    d3d::WaitForNextDisplayTick();
    EXPECT_EQ(d3d::DisplayTicks(), stopped);
    d3d::Reset();
}

}  // namespace
