#include <vector>

#include "support/fake_routine.h"

#include "../objects/spawn_group_recorder.h"
#include "../records/fighter_fixture.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/skeleton/side_nodes.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class MotionCommandTest : public FighterTest {
protected:
    MotionCommandTest() {
        InitFighterMotionSlots(f0);
        buffer = Alloc(256);
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), buffer, 256);
        f0->currentSlot = FighterSlot(f0, 0);
        record = GuestPtr<CommandRecord>(Alloc(sizeof(CommandRecord)));
        // Command 40 starts a layer motion: every layer block reads a bank of one motion.
        const GuestAddress bank = Alloc(32);
        Store32(bank + 8, 16);
        Store16(bank + 16, 10);
        GuestPtr<SideNodeRecord> side(f0.Address() + offsetof(FighterRecord, poseState) +
                                      offsetof(FighterPoseState, side));
        for (SideLayer& layer : side->layers) layer.reference.motionBank = bank;
    }
    ~MotionCommandTest() override {
        game::flow::GetGameState()->eventStreamMode = 0;
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), 0, 0);
    }
    // Runs command n; answers whether it was recorded.
    bool Run(int32_t n, int32_t count = 1) {
        record->words[0] = static_cast<int16_t>(n);
        auto stream = game::effects::GetDeferredEventStream();
        uint32_t before = stream->writePos;
        EXPECT_EQ(RunFighterCommand(f0, count, record), 0);
        EXPECT_EQ(f0->commandNumber, static_cast<int16_t>(n));
        return stream->writePos != before;
    }
    void Mode(uint16_t m) { game::flow::GetGameState()->eventStreamMode = m; }

    GuestAddress buffer = 0;
    // The object commands spawn tasks and glows: their surroundings, the stream left alone.
    game::fight::testing::SpawnGroupRecorder objects_{false};
    GuestPtr<CommandRecord> record;
};

TEST_F(MotionCommandTest, RecordableSetWhileRecording) {
    Mode(1);
    const int32_t recordable[] = {0,    15,   16,   17,   49,   53,   1000, 1017, 1029,
                                  2000, 2001, 2004, 2005, 2007, 2013, 2018, 2025};
    const int32_t not_recordable[] = {1,    2,    14,   18,   48,   50,   52,   54,    58, 60,    999,
                                      1030, 2002, 2003, 2006, 2014, 2017, 2026, 32767, -1, -32768};
    for (int32_t n : recordable) EXPECT_TRUE(Run(n, 1)) << n;
    for (int32_t n : not_recordable) EXPECT_FALSE(Run(n, 1)) << n;
    // the record holds the fighter index, the count and the words
    record->words[1] = 77;
    uint32_t at = game::effects::GetDeferredEventStream()->writePos;
    Run(0, 2);
    EXPECT_EQ(Load8(at), 0);
    EXPECT_EQ(Load8(at + 1), 0);
    EXPECT_EQ(Load8(at + 2), 2);
    EXPECT_EQ(Load16(at + 5), 77);
}

TEST_F(MotionCommandTest, HoldFilterDropsObjectEffectAndSoundCommands) {
    struct Case {
        uint16_t mode;
        int16_t hold;
        int32_t n;
        bool recorded;
    };
    const Case cases[] = {
        {1, 1, 2001, false}, {1, 1, 1000, false}, {1, 1, 1019, true},
        {1, 1, 17, true},    {1, 0, 2001, true},  {3, 1, 2001, false},  // mode 3 runs everything but records nothing
        {0, 1, 1019, false},
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        FighterSlot(f0, 0)->holdFlag = c.hold;
        EXPECT_EQ(Run(c.n), c.recorded) << c.n << " mode " << c.mode << " hold " << c.hold;
    }
}

// Every fighter-state number goes through its own table entry: each answers
// 0 (also those that stop early, such as 11 and 19 with one word), and only
// the recordable numbers reach the stream. Command 59 with a value already
// set stops before the recording step.
TEST_F(MotionCommandTest, EveryStateNumberAnswersZeroAndOnlyTheRecordableOnesAreRecorded) {
    Mode(1);
    for (int32_t count = 1; count <= 2; ++count) {
        for (int32_t n = 0; n <= 60; ++n) {
            if (n == 59) continue;
            EXPECT_EQ(Run(n, count), IsRecordableCommand(n)) << n << " count " << count;
        }
    }
    f0->shortVariables[26] = 7;
    record->words[1] = 7;
    EXPECT_FALSE(Run(59, 2));
    record->words[1] = 8;
    EXPECT_TRUE(Run(59, 2));
    EXPECT_EQ(f0->shortVariables[26], 8);
}

TEST_F(MotionCommandTest, WordCountsOutsideOneToEightAreNeitherRunNorRecorded) {
    Mode(1);
    EXPECT_FALSE(Run(0, 0));
    EXPECT_FALSE(Run(0, 9));
    EXPECT_FALSE(Run(1000, -1));
    EXPECT_TRUE(Run(1000, 8));
}

// The condition that command 43 builds is destroyed through slot 0 of its
// class: its own class word, then the base class's, and the memory freed only
// when bit 0 of the flags asks for it.
TEST_F(MotionCommandTest, TheMotionConditionsDeletingDestructor) {
    guest::testing::FakeRoutine<void(GuestAddress)> free(0x82300100);
    Store32(game::platform::kFreeHook, 0x82300100);
    for (uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        const GuestAddress object = Alloc(16);
        game::progress::ConstructMotionAchievementCondition(object);
        ASSERT_EQ(Load32(object), game::image::kMotionAchievementConditionClass);
        EXPECT_EQ(Load32(Load32(object)), GUEST_ADDRESS_OF(DeleteMotionAchievementCondition));
        EXPECT_EQ(Load32(object + 4), 12u);
        const size_t freesBefore = free.callCount();
        EXPECT_EQ(CallVirtual<GuestAddress>(object, 0, flags), object);
        EXPECT_EQ(Load32(object), game::progress::kBaseObjectVtable);
        EXPECT_EQ(Load32(object + 4), 12u);
        ASSERT_EQ(free.callCount() - freesBefore, (flags & 1u) != 0 ? 1u : 0u);
        if (flags & 1u) EXPECT_EQ(std::get<0>(free.calls().back()), object);
    }
}

}  // namespace
