#include <chrono>
#include <thread>

#include "game/platform/timer.h"
#include "support/guest_fixture.h"

using guest::testing::GuestTest;
using namespace guest;
using namespace game::platform;

class TimerTest : public GuestTest {};

TEST_F(TimerTest, InitRecordsFrequencyAndStamp) {
    Store8(kTimerFreeze, 1);
    CallGuest<void>(0x822C8800);
    int64_t frequency = static_cast<int64_t>(Load64(kTimerFrequency));
    EXPECT_GT(frequency, 0);
    EXPECT_EQ(GetTimerFrequency(), static_cast<double>(frequency));
    EXPECT_EQ(CallGuest<double>(GUEST_ADDRESS_OF(GetTimerFrequency)), static_cast<double>(frequency));
    EXPECT_NE(Load64(kTimerStamp), 0u);
    EXPECT_EQ(Load8(kTimerFreeze), 0);
}

TEST_F(TimerTest, FreezeStopsTheReadersClock) {
    InitHighResTimer();
    double first = ReadTimerSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double second = ReadTimerSeconds();
    EXPECT_GT(second, first);
    Store8(kTimerFreeze, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(ReadTimerSeconds(), second);
}

TEST_F(TimerTest, CounterExportWritesTheStamp) {
    GuestAddress out = Alloc(8);
    EXPECT_NE(CallGuest<uint32_t>(0x82208828, out), 0u);
    uint64_t a = Load64(out);
    CallGuest<uint32_t>(0x82208828, out);
    EXPECT_GE(Load64(out), a);
}
