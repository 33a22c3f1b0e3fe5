#include <cmath>
#include <limits>

#include "game/input/frame_counters.h"
#include "game/render/frame/render_startup.h"
#include "input_fixture.h"
#include "support/fake_routine.h"
#include "support/guest_snapshot.h"
#include "runtime/input/system_services.h"
#include "zuk/cvar.h"

namespace game::input_testing {
namespace {

class PadStateTest : public FrameTest {};

TEST_F(PadStateTest, StartUpClearsTheRecordAndWritesItsDefaults) {
    DestroyPadDeviceManager();
    for (uint32_t i = 0; i < sizeof(PadTimeState); ++i) Store8(kPadTimeStateAddress + i, 0xAA);
    InitPadTimeState(0x107);  // the low byte is kept
    // The renderer's start-up step comes last: both screen-effect words point
    // at the set-up record.
    EXPECT_EQ(Load32(0x825A1EA0), render::kScreenEffectStateAddress);
    EXPECT_EQ(Load32(0x825A1EA4), render::kScreenEffectStateAddress);
    EXPECT_EQ(Load32(render::kScreenEffectStateAddress + 328), 16u);
    PadTimeState& s = state();
    EXPECT_EQ(s.startOption, 7);
    EXPECT_EQ(Load8(0x825B3A6A), 7);  // byte 1826 of the record
    EXPECT_EQ(s.padInputSelector, 3);
    const uint32_t masks[] = {0x00000011, 0x11110100, 0x01010100, 0x10101000, 0x11111100};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(s.input.slotMasks[p], masks[p]);
    EXPECT_FLOAT_EQ(s.input.repeatDelay, g_padTimeImageData.defaultRepeatDelay);
    EXPECT_FLOAT_EQ(s.input.repeatInterval, g_padTimeImageData.defaultRepeatInterval);
    EXPECT_EQ(s.framesPerSecond, 60);
    EXPECT_EQ(s.frameCounter, 0u);
    EXPECT_EQ(s.input.slots[5].held, 0u);
    EXPECT_EQ(s.language, 0);
    EXPECT_NE(Load32(kPadManager), 0u);
}

TEST_F(PadStateTest, CountersAdvanceEveryFrameAndEverySecondFourthEighthSixteenth) {
    struct Row {
        uint32_t frame, every2, every4, every8, every16;
    } rows[] = {{1, 0, 0, 0, 0}, {2, 1, 0, 0, 0},  {3, 1, 0, 0, 0},  {4, 2, 1, 0, 0},
                {8, 4, 2, 1, 0}, {15, 7, 3, 1, 0}, {16, 8, 4, 2, 1}, {32, 16, 8, 4, 2}};
    uint32_t frame = 0;
    for (const Row& r : rows) {
        while (frame < r.frame) {
            AdvanceFrameCounters();
            ++frame;
        }
        EXPECT_EQ(state().frameCounter, r.frame);
        EXPECT_EQ(state().every2Frames, r.every2) << "frame " << r.frame;
        EXPECT_EQ(state().every4Frames, r.every4) << "frame " << r.frame;
        EXPECT_EQ(state().every8Frames, r.every8) << "frame " << r.frame;
        EXPECT_EQ(state().every16Frames, r.every16) << "frame " << r.frame;
    }
}

TEST_F(PadStateTest, FrameCounterWraps) {
    state().frameCounter = 0xFFFFFFFFu;
    AdvanceFrameCounters();
    EXPECT_EQ(state().frameCounter, 0u);
    EXPECT_EQ(state().every2Frames, 1u);
    EXPECT_EQ(state().every16Frames, 1u);
}

TEST_F(PadStateTest, ModeWordTakesItsLowBitsFromTheModeTable) {
    g_padTimeImageData.modeTable[2] = 0x00123456;
    g_padTimeImageData.modeTable[1] = 0x00000042;
    state().modeWord = 0x02FFFFFFu;
    AdvanceFrameCounters();
    AdvanceFrameCounters();
    EXPECT_EQ(state().modeWord, 0x02123456u);
    EXPECT_EQ(state().mode2Frames, 2u);
    state().modeWord = 0x01000000u;
    AdvanceFrameCounters();
    EXPECT_EQ(state().modeWord, 0x01000042u);
    EXPECT_EQ(state().mode2Frames, 2u);
}

TEST_F(PadStateTest, RepeatTimingZeroSelectsTheDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float d = g_padTimeImageData.defaultRepeatDelay, i = g_padTimeImageData.defaultRepeatInterval;
    struct Case {
        float delay, interval, storedDelay, storedInterval;
    } cases[] = {{0.0f, 7.0f, d, 7.0f}, {-0.0f, 1.0f, d, 1.0f}, {12.0f, 0.0f, 12.0f, i}, {nan, 2.0f, nan, 2.0f}};
    for (const Case& c : cases) {
        SetInputRepeatTiming(c.delay, c.interval);
        float delay = state().input.repeatDelay, interval = state().input.repeatInterval;
        if (std::isnan(c.storedDelay)) EXPECT_TRUE(std::isnan(delay));
        else EXPECT_EQ(delay, c.storedDelay);
        EXPECT_EQ(interval, c.storedInterval);
    }
    EXPECT_EQ(Load32(0x825B3A48), std::bit_cast<uint32_t>(2.0f));  // the interval word
}

TEST_F(PadStateTest, LanguageAndRegionComeFromTheSystemSettings) {
    struct Case {
        const char* language;
        uint8_t gameLanguage;
        const char* region;
        uint8_t gameRegion;
    } cases[] = {
        {"2", 0, "255", 2}, {"3", 3, "257", 1}, {"4", 4, "766", 3}, {"5", 5, "767", 3},
        {"6", 6, "513", 0}, {"0", 1, "0", 0},   {"1", 1, "1", 0},   {"9", 1, "65535", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(zuk::cvar::SetFlag("system_language", c.language), zuk::cvar::SetResult::kOk);
        ASSERT_EQ(zuk::cvar::SetFlag("system_game_region", c.region), zuk::cvar::SetResult::kOk);
        InitRegionSettings();
        EXPECT_EQ(state().language, c.gameLanguage) << c.language;
        EXPECT_EQ(state().region, c.gameRegion) << c.region;
    }
    zuk::cvar::SetFlag("system_language", "1");
    zuk::cvar::SetFlag("system_game_region", "255");
    InitRegionSettings();
    EXPECT_EQ(state().language, 1);  // the defaults: English, North America
    EXPECT_EQ(state().region, 2);
}

TEST_F(PadStateTest, PackedDateTime) {
    zuk::input::LocalTime t;
    t.year = 2099;
    t.month = 12;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    t.second = 58;
    zuk::input::SetLocalTimeOverride(t);
    GuestAddress out = Alloc(8);
    GetPackedDateTime(out);
    zuk::input::SetLocalTimeOverride(std::nullopt);
    const uint8_t expected[] = {58, 59, 23, 0, 31, 12, 99};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Load8(out + i), expected[i]) << i;
    GuestAddress systemTime = Alloc(16);
    zuk::input::GetLocalTimeGuest(systemTime);
    EXPECT_GE(Load16(systemTime), 2000);
    EXPECT_GE(Load16(systemTime + 2), 1);
}

TEST_F(PadStateTest, PairLookupsUseBitsTenToThirteen) {
    for (int e = 0; e < 16; ++e) {
        g_padTimeImageData.pairTable[e][0] = static_cast<int8_t>(e - 8);
        g_padTimeImageData.pairTable[e][1] = static_cast<int8_t>(-e);
    }
    struct Case {
        uint32_t word;
        int32_t entry;
    } cases[] = {{0x00003C00, 15}, {0x00000400, 1}, {0xFFFFC3FF, 0}, {0xFFFFFBFF, 14}, {0x00001000, 4}};
    GuestAddress a = Alloc(4), b = Alloc(4);
    for (const Case& c : cases) {
        EXPECT_EQ(GetPairTableFirst(c.word), c.entry - 8) << std::hex << c.word;
        EXPECT_EQ(GetPairTableSecond(c.word), -c.entry) << std::hex << c.word;
        GetPairTableBoth(c.word, a, b);
        EXPECT_EQ(static_cast<int32_t>(Load32(a)), c.entry - 8);
        EXPECT_EQ(static_cast<int32_t>(Load32(b)), -c.entry);
    }
}

TEST_F(PadStateTest, CopyIfPositiveCopiesOnlyPositiveCounts) {
    GuestAddress src = PlaceString("abcdef"), dst = Alloc(8);
    for (int32_t count : {0, -5, static_cast<int32_t>(0x80000000)}) {
        CopyIfPositive(dst, src, count);
        EXPECT_EQ(Load8(dst), 0) << count;
    }
    CopyIfPositive(dst, src, 3);
    EXPECT_EQ(Load8(dst + 2), 'c');
    EXPECT_EQ(Load8(dst + 3), 0);
}

TEST_F(PadStateTest, FrameDefaultsOfTheSystemState) {
    GuestAddress s = Alloc(sizeof(PadTimeState));
    for (uint32_t i = 0; i < sizeof(PadTimeState); ++i) Store8(s + i, 0xAA);
    framework::g_systemStateImageData.frameTimeStep = 0.5f;
    framework::InitSystemStateDefaults(s);
    struct Byte {
        uint32_t offset;
        uint8_t value;
    } bytes[] = {{1811, 1}, {1812, 1}, {1813, 1}, {1819, 1},    {1820, 2},    {1827, 60},
                 {1829, 0}, {1831, 0}, {1888, 0}, {1810, 0xAA}, {1814, 0xAA}, {1828, 0xAA}};
    for (const Byte& b : bytes) EXPECT_EQ(Load8(s + b.offset), b.value) << b.offset;
    EXPECT_EQ(Load16(s + 1832), 0);
    EXPECT_EQ(LoadFloat(s + 1836), 0.5f);
    EXPECT_EQ(LoadFloat(s + 1840), 1.0f);
    EXPECT_EQ(LoadFloat(s + 1844), 1.0f);
    EXPECT_EQ(Load32(s + 1856), 0xAAAAAAAAu);  // the frame counter is not a default
}

// The module's two empty routines, reached only by address from task and
// table entries: each returns at once and writes nothing.
TEST_F(PadStateTest, TheTwoEmptyRoutinesChangeNothing) {
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (GuestAddress routine : {GUEST_ADDRESS_OF(PadTimeNoOpA), GUEST_ADDRESS_OF(PadTimeNoOpB)}) {
        CallGuest<void>(routine);
        EXPECT_EQ(before.Changes(), "") << routine;
    }
}

}  // namespace
}  // namespace game::input_testing
