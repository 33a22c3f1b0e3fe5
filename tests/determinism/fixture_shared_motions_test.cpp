// The fixture's shared motions on a loaded fixture fighter in the fight: with
// the shared motion block's entry 0 in place of the fighter's banks (as a
// round's preparation puts it), each bank's motion started on slot 0 plays
// its clip of the shared clip bank (the fighter's clip bank 2) to the clip's
// length, and its script then puts the slot on the stance, which starts
// itself again. Before the fixture gave shared motions, the block's entry 0
// held 16 bytes: its banks named offsets past the block and every slot
// started on whatever lay there.
#include <gtest/gtest.h>

#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/framework/offset_table.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"
#include "tools/fixture_game/fighter_motions.h"

namespace shared_motions_testing {

using game::fight::FighterRecord;

constexpr int kMotions = 4;
constexpr uint32_t kFrameLimit = 120;

struct Played {
    bool ran = false;
    int32_t clip[kMotions] = {};
    float clipFrames[kMotions] = {};
    float endFrame[kMotions] = {};
    int32_t next[kMotions] = {};           // the motion slot 0 went on to
    uint32_t framesPlayed[kMotions] = {};  // frames before it did
    uint32_t stanceRestarts = 0;           // the stance starting itself again
};

Played PlayEach() {
    Played out;
    matchrun::MatchWorld world(matchrun::WorldOptions{});
    if (!world.ok()) return out;
    const uint32_t none[2] = {0, 0};
    // The fight's first frame: the match's flow and the round's reset.
    world.Frame(none);
    const guest::GuestPtr<FighterRecord> f = game::fight::GetFighterRecord(0);
    const guest::GuestAddress shared =
        game::framework::GetOffsetTableEntry(game::fight::FighterShared()->sharedMotionBlock, 0);
    if (shared == 0) return out;
    out.ran = true;
    for (int k = 0; k < kMotions; ++k) {
        const int32_t motion = k << 12;
        game::fight::InitFighterPartBlock(f, shared);
        game::fight::ResetMotionSlot(f, 1, game::fight::kNoMotion, 0, -1, -1, 0, 1, 0.0f);
        game::fight::ResetMotionSlot(f, 0, motion, 0, -1, -1, 0, 1, 0.0f);
        const auto slot = game::fight::FighterSlot(f, 0);
        out.clip[k] = slot->tracks[0] ? int32_t{slot->tracks[0]->clipId} : -100;
        out.clipFrames[k] = slot->tracks[0] ? float{slot->tracks[0]->clipFrames} : -1.0f;
        out.endFrame[k] = slot->endFrame;
        out.next[k] = motion;
        float clock = slot->clock;
        for (uint32_t n = 1; n <= kFrameLimit; ++n) {
            world.Frame(none);
            const int32_t now = slot->motionId;
            if (now == motion && slot->clock < clock) {
                // Started again: only the stance does.
                if (motion == fixture::kSharedStanceMotion) ++out.stanceRestarts;
                out.framesPlayed[k] = n;
                break;
            }
            clock = slot->clock;
            if (now != motion) {
                out.next[k] = now;
                out.framesPlayed[k] = n;
                break;
            }
        }
    }
    return out;
}

TEST(FixtureSharedMotions, EachBanksMotionPlaysItsClipOnceAndEndsInTheStance) {
    const Played p = guest::testing::RunInChildProcess<Played>([] { return PlayEach(); });
    ASSERT_TRUE(p.ran);
    struct Case {
        int32_t clip;
        float frames;
    };
    // Banks 0 and 3 the stance, bank 1 the bow, bank 2 the slump.
    const Case cases[kMotions] = {{fixture::kSharedClipStance, 32.0f},
                                  {fixture::kSharedClipBow, 40.0f},
                                  {fixture::kSharedClipSlump, 36.0f},
                                  {fixture::kSharedClipStance, 32.0f}};
    for (int k = 0; k < kMotions; ++k) {
        SCOPED_TRACE(testing::Message() << "motion " << (k << 12));
        EXPECT_EQ(p.clip[k], fixture::kSharedClipBankBits | cases[k].clip);
        EXPECT_EQ(p.clipFrames[k], cases[k].frames);
        EXPECT_EQ(p.endFrame[k], cases[k].frames - 1.0f);
        // Played to its end (a frame a clip frame), then the stance.
        EXPECT_NEAR(static_cast<double>(p.framesPlayed[k]), static_cast<double>(cases[k].frames), 2.0);
        EXPECT_EQ(p.next[k], fixture::kSharedStanceMotion);
    }
    EXPECT_EQ(p.stanceRestarts, 1u);
}

}  // namespace shared_motions_testing
