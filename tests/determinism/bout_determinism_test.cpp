// The headless bout through the round loop: two runs give one hash stream, a
// trail of two rounds (one ended by time-up, one by a life that ran out to
// hits, its finishing blow replayed) and an outcome. Each run in a process of its own
// and with a fill pattern of its own, as the runner's fill comparison does
// (the two fills' bouts are shared with the HUD test, filled_bout.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/flow/match_records.h"
#include "game/framework/offset_table.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/game_state.h"
#include "game/records/fighter_record.h"
#include "programs/matchrun/bout_run.h"
#include "determinism/filled_bout.h"
#include "determinism/plain_bout.h"
#include "support/child_run.h"
#include "tools/fixture_game/fighter_motions.h"

namespace {

using filled_bout::BoutSummary;

// The bout of seed 47 with a fill byte, a first round's opponent beaten with
// end code 7, in a process of its own.
BoutSummary RunSeriesInChild(int fill) {
    return guest::testing::RunInChildProcess<BoutSummary>([fill] {
        matchrun::RunOptions run = filled_bout::FilledBoutOptions(fill);
        run.series = true;
        return filled_bout::Summarise(matchrun::RunBout(run));
    });
}

// The two streams agree frame by frame, and so do the trails and outcomes.
void ExpectOneStream(const BoutSummary& a, const BoutSummary& b) {
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    uint32_t firstMismatch = a.frames;
    for (uint32_t f = 0; f < a.frames && firstMismatch == a.frames; ++f)
        if (a.hashes[f] != b.hashes[f]) firstMismatch = f;
    EXPECT_EQ(firstMismatch, a.frames) << "identical streams";
    EXPECT_EQ(std::vector<int32_t>(a.trail, a.trail + a.trailLength),
              std::vector<int32_t>(b.trail, b.trail + b.trailLength));
    EXPECT_EQ(a.outcome, b.outcome);
}

TEST(BoutDeterminism, TwoRunsOneStreamTwoRoundsAndAnOutcome) {
    const BoutSummary& a = filled_bout::FilledBout(0xA5).summary;
    const BoutSummary& b = filled_bout::FilledBout(0x5A).summary;
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    uint32_t firstMismatch = a.frames;
    for (uint32_t f = 0; f < a.frames && firstMismatch == a.frames; ++f)
        if (a.hashes[f] != b.hashes[f]) firstMismatch = f;
    EXPECT_EQ(firstMismatch, a.frames) << "identical streams";
    const std::vector<int32_t> trail(a.trail, a.trail + a.trailLength);
    // Opening, entrance, then two rounds with the transition between them.
    EXPECT_EQ(trail, (std::vector<int32_t>{6, 7, 1, 2, 3, 5, 11, 1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<int32_t>(b.trail, b.trail + b.trailLength), trail);
    EXPECT_EQ(std::vector<int32_t>(a.rounds, a.rounds + a.roundCount), (std::vector<int32_t>{4, 1}))
        << "a time-up, then a life that ran out";
    EXPECT_NE(a.outcome, 0);
    EXPECT_EQ(a.outcome, b.outcome);
    // Nothing in the bout is answered by hand.
    EXPECT_EQ(a.standIns, 0u);
}

// A first round whose opponent is beaten with end code 7 goes through the
// beaten-opponent series and back to the fight; the stream is the same with
// both fills.
TEST(BoutDeterminism, TheBeatenOpponentSeriesRunsWithinTheRoundAndKeepsOneStream) {
    const BoutSummary a = RunSeriesInChild(0xA5);
    const BoutSummary b = RunSeriesInChild(0x5A);
    ExpectOneStream(a, b);
    EXPECT_EQ(std::vector<int32_t>(a.trail, a.trail + a.trailLength),
              (std::vector<int32_t>{6, 7, 1, 2, 16, 18, 17, 2, 3, 5, 11, 1, 2, 3, 4, 5}));
}

// The fighters' places stay numbers through the whole bout: the fixture
// fighters have no skeleton model, and foot planting after their resets solved
// the foot IK with bone lengths of 0 (0/0), which made every bone, the
// position and the follow point NaN from the first frame step; the sign of
// that NaN differs between builds.
struct PlaceSummary {
    bool ran;
    uint32_t frames;
    uint32_t firstNonFinite;  // 0: none
};

TEST(BoutDeterminism, FighterPlacesStayFiniteThroughTheBout) {
    const PlaceSummary s = guest::testing::RunInChildProcess<PlaceSummary>([] {
        matchrun::RunOptions run;
        run.seed = 40;
        run.frames = 3000;
        run.world.fillByte = 0xA5;
        PlaceSummary out{false, 0, 0};
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, [&out](uint32_t frame, bool after) {
            if (!after || out.firstNonFinite != 0) return;
            for (int i = 0; i < 2; ++i) {
                const auto f = game::fight::GetFighterRecord(i);
                for (int a = 0; a < 3; ++a)
                    if (!std::isfinite(static_cast<float>(f->position[a])) ||
                        !std::isfinite(static_cast<float>(f->followPoint[a])))
                        out.firstNonFinite = frame;
            }
        });
        out.ran = r.ran;
        out.frames = static_cast<uint32_t>(r.hashes.size());
        return out;
    });
    ASSERT_TRUE(s.ran);
    EXPECT_GT(s.frames, 100u);
    EXPECT_EQ(s.firstNonFinite, 0u) << "the first frame with a position or follow point that is not a number";
}

// The rounds end by what the fight does, on the fixture image's values: the
// first by the game's own round clock after the image's versus round time of
// fight frames, with fighter 0 ahead by the hit it landed; the second by
// fighter 1's life run out to hits fighter 0 landed, well before its clock.
// Nobody's life regenerates or drains, and every round starts at the image's
// most life. (The bout used to run on a 3 s clock it set itself, start
// fighter 1 on 50 life and drain it 4 a frame.)
// The bout is the plain one the allocation test counts too (plain_bout.h).
// The test comes after those that make runs of their own: the ThreadSanitizer
// pass deals an entry's tests to its four shards in turn, and so this one goes
// to the allocation test's shard, which then makes the bout once for both.
TEST(BoutDeterminism, TheRoundsEndByTheClockAndByHitsOnTheImagesValues) {
    const plain_bout::BoutSeen& bout = plain_bout::PlainBout();
    const plain_bout::RoundSummary& s = bout.rounds;
    ASSERT_TRUE(bout.ran);
    ASSERT_EQ(s.roundCount, 2u);
    EXPECT_FALSE(s.regenerates);
    EXPECT_GT(s.mostLife, 0.0f);
    for (uint32_t k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(s.lifeAtStart[k][i], s.mostLife) << "round " << k + 1;
    // The clock's round: its whole time of fight frames (the clock counts
    // from the fight's first frame), fighter 1 struck and fighter 0 not.
    EXPECT_EQ(s.results[0], 4);
    EXPECT_GT(s.roundSeconds, 0);
    EXPECT_NEAR(static_cast<double>(s.fightFrames[0]), 60.0 * s.roundSeconds, 2.0);
    EXPECT_LT(s.lifeAtEnd[0][1], s.lifeAtEnd[0][0]);
    EXPECT_GT(s.lifeDrops[0][1], 0u);
    EXPECT_GT(s.lifeAtEnd[0][1], 0.0f);
    // The knock-out: fighter 1's life gone, step by step, to hits; fighter 0
    // struck once, so the round is not won unhurt.
    EXPECT_EQ(s.results[1], 1);
    EXPECT_LT(s.fightFrames[1], s.fightFrames[0]);
    EXPECT_LE(s.lifeAtEnd[1][1], 0.0f);
    EXPECT_GE(s.lifeDrops[1][1], 5u);
    EXPECT_GT(s.lifeAtEnd[1][0], 0.0f);
    EXPECT_LT(s.lifeAtEnd[1][0], s.mostLife);
}

// The round's preparation puts the shared motion block's entry 0 in place of
// each fighter's motion banks and starts motion 0 on both slots: the fixture's
// shared stance, whose clip comes from the shared clip bank (a fighter's clip
// bank 2) with its own length, and whose script keeps it going. Before the
// fixture gave shared motions, the block's entry 0 held 16 bytes: its banks
// pointed nowhere and every slot started on nothing.
struct PreparationMotions {
    bool ran;
    bool sharedBanks[2];
    int32_t motion[2][2];  // by fighter and slot
    int32_t clip[2][2];
    float clipFrames[2][2];
    float endFrame[2][2];
};

TEST(BoutDeterminism, ThePreparationStartsTheSharedStanceOnBothSlots) {
    const PreparationMotions p = guest::testing::RunInChildProcess<PreparationMotions>([] {
        PreparationMotions out{};
        matchrun::RunOptions run;
        run.seed = 47;
        run.frames = 1;
        const matchrun::BoutResult r = matchrun::RunBout(run, {}, [&out](uint32_t frame, bool after) {
            if (!after || frame != 1) return;
            const guest::GuestAddress shared =
                game::framework::GetOffsetTableEntry(game::fight::FighterShared()->sharedMotionBlock, 0);
            for (int i = 0; i < 2; ++i) {
                const auto f = game::fight::GetFighterRecord(i);
                out.sharedBanks[i] = shared != 0 && f->motionBanks == shared;
                for (int k = 0; k < 2; ++k) {
                    const auto slot = game::fight::FighterSlot(f, k);
                    out.motion[i][k] = slot->motionId;
                    out.endFrame[i][k] = slot->endFrame;
                    const auto track = slot->tracks[0];
                    out.clip[i][k] = track ? int32_t{track->clipId} : -100;
                    out.clipFrames[i][k] = track ? float{track->clipFrames} : -1.0f;
                }
            }
        });
        out.ran = r.ran;
        return out;
    });
    ASSERT_TRUE(p.ran);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(p.sharedBanks[i]) << "fighter " << i;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(testing::Message() << "fighter " << i << ", slot " << k);
            EXPECT_EQ(p.motion[i][k], fixture::kSharedStanceMotion);
            EXPECT_EQ(p.clip[i][k], fixture::kSharedClipBankBits | fixture::kSharedClipStance);
            EXPECT_EQ(p.clipFrames[i][k], 32.0f);
            EXPECT_EQ(p.endFrame[i][k], 31.0f);
        }
    }
}

}  // namespace
