#include <vector>

#include "../objects/object_fixture.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/setup_options.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::ObjectTest;
using guest::testing::FakeRoutine;

namespace {

// The console generator's steps, to know the draws.
struct Lcg {
    uint32_t seed;
    uint32_t Next() {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    }
};

class SetupOptionTest : public ObjectTest {
protected:
    SetupOptionTest() {
        // Types up to 510 and lanes up to 210 reach the factory here.
        spawned_.typeCount = 512;
        spawned_.laneTableLength = 256;
        spawned_.Install([this](uint32_t size) { return Alloc(size, 16); });
        for (int k = 0; k < 11; ++k) Store16(kOptionTypes11Address + 2 * k, static_cast<uint16_t>(100 + k));
        for (int k = 0; k < 8; ++k) Store16(kOptionTypes8Address + 2 * k, static_cast<uint16_t>(200 + k));
        for (int k = 0; k < 3; ++k) Store16(kOptionParams3Address + 2 * k, static_cast<uint16_t>(300 + k));
        StoreFloat(kCommandConstantsAddress + 4 * 13, 0.75f);
        auto table = GetPlayerSetupTable();
        for (int i = 0; i < 2; ++i)
            for (int L = 0; L < 8; ++L) table->optionValues[i][L] = 0.125f * static_cast<float>(L + 8 * i);
        game::framework::CrtSrand(7);
        // Timed kinds 3 and 10: their types and counts.
        g_objectImageData.timedTypes[3] = 503;
        g_objectImageData.timedTypes[10] = 510;
        g_objectImageData.timedCounts[3] = g_objectImageData.timedCounts[10] = 40;
    }
    // The frame step's count; the display's ticks run their own way.
    void Frame(uint32_t n) {
        game::input::PadTime()->frameCounter = n;
        game::input::PadTime()->vblankCounter = 2 * n + 1;
    }
    PlayerSetupEntry& Entry(int i) { return GetPlayerSetupTable()->entries[i]; }
};

TEST_F(SetupOptionTest, NoOptionGivesNothingAndDrawsNothing) {
    Frame(21);
    Entry(0).drain = 4;  // not in the mask
    EXPECT_EQ(GetSetupOptionDelta(f0), 0.0f);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(game::framework::CrtRand(), static_cast<int32_t>(Lcg{7}.Next()));
}

TEST_F(SetupOptionTest, TheSpawnsFollowTheFrameCountNotTheDisplayTicks) {
    GetPlayerSetupTable()->entries[0].mask = 0x0006;
    Entry(0).drain = 4;
    Entry(0).feed = 2;
    auto& time = *game::input::PadTime();
    time.frameCounter = 22;  // neither a third nor a seventh frame
    for (uint32_t ticks : {21u, 42u, 63u}) {
        time.vblankCounter = ticks;  // ticks that would have spawned
        GetSetupOptionDelta(f0);
    }
    EXPECT_TRUE(Objects().empty());
    time.frameCounter = 21;  // both
    time.vblankCounter = 22;
    GetSetupOptionDelta(f0);
    EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(SetupOptionTest, DrainAndFeedSpawnInTheirFramesInOrder) {
    GetPlayerSetupTable()->entries[0].mask = 0x0006;
    Entry(0).drain = 4;  // V = 0.5
    Entry(0).feed = 2;   // V = 0.25
    struct Case {
        uint32_t frame;
        size_t spawns;
    };
    const Case cases[] = {{31, 0}, {30, 1}, {28, 1}, {21, 2}};
    Lcg lcg{7};
    size_t seen = 0;
    for (const Case& c : cases) {
        Frame(c.frame);
        EXPECT_EQ(GetSetupOptionDelta(f0), -0.5f + 0.25f) << c.frame;
        const auto spawned = Objects();
        ASSERT_EQ(spawned.size(), seen + c.spawns) << c.frame;
        std::vector<int32_t> expected;
        if (c.frame % 3 == 0) expected.push_back(100 + static_cast<int32_t>(lcg.Next() % 11));
        int32_t parameter = 0;
        if (c.frame % 7 == 0) {
            parameter = 300 + static_cast<int32_t>(lcg.Next() % 3);
            expected.push_back(200 + static_cast<int32_t>(lcg.Next() % 8));
        }
        for (size_t k = 0; k < c.spawns; ++k) {
            // SpawnTimedObject(f, type, 7, kind 3 or 10, index, scale, 0) as the factory made it.
            const auto& call = spawned[seen + k];
            EXPECT_EQ(LaneOf(call), expected[k]);  // the lane
            EXPECT_EQ(call.lifetime, 7.0f);        // the time
            const bool feed = expected[k] >= 200;
            EXPECT_EQ(call.type, feed ? 503 : 510);  // the kind's type
            EXPECT_TRUE(SameColour(call.OwnColour(), ColourOf(feed ? parameter : 0x90, feed ? 3.5f : 10.5f)));
            EXPECT_EQ(call.count, 30);  // 40 x 0.75
            EXPECT_EQ(call.flags, 0u);
        }
        seen += c.spawns;
    }
}

TEST_F(SetupOptionTest, VariableDrainAndGroundFeeds) {
    GetPlayerSetupTable()->entries[0].mask = 0x0003u << 16;  // fighter 1's half
    Frame(1);
    Entry(1).drainB = 1;   // V = (1 + 8) / 8
    Entry(1).groundA = 2;  // V = 1.25
    Entry(1).groundB = 3;  // V = 1.375
    f1->groundBlend = 0.0f;
    EXPECT_EQ(GetSetupOptionDelta(f1), 0.0f);  // variable 1 clear, no ground blend
    f1->byteVariables[1] = 1;
    f1->groundBlend = 2.0f;
    EXPECT_EQ(GetSetupOptionDelta(f1), -1.125f + 1.25f * 2.0f + 1.375f * 2.0f);
    Frame(3);
    GetSetupOptionDelta(f1);
    EXPECT_EQ(Objects().size(), 1u);
    EXPECT_EQ(GetSetupOptionDelta(f0), 0.0f);  // fighter 0's half of the mask is empty
}

}  // namespace
