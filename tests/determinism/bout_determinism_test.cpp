// The headless bout through the round loop: two runs give one hash stream, a
// trail of two rounds (one ended by time-up, one by a life that ran out, its
// finishing blow replayed) and an outcome. Each run in a process of its own
// and with a fill pattern of its own, as the runner's fill comparison does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/records/fighter_record.h"
#include "programs/matchrun/bout_run.h"
#include "support/child_run.h"

namespace {

// What a child hands back: the stream's hashes folded, and the trail.
struct BoutSummary {
    bool ran;
    uint32_t frames;
    uint64_t hashes[4096];
    int32_t trail[32];
    uint32_t trailLength;
    int32_t rounds[8];
    uint32_t roundCount;
    int32_t outcome;
    uint32_t standIns;
};

BoutSummary RunInChild(int fill, bool series = false) {
    return guest::testing::RunInChildProcess<BoutSummary>([fill, series] {
        matchrun::RunOptions run;
        run.series = series;
        run.seed = 47;
        run.frames = 3000;
        run.world.fillByte = fill;
        run.marks = {0xA5, 0x5A};
        const matchrun::BoutResult r = matchrun::RunBout(run);
        BoutSummary s;
        std::memset(&s, 0, sizeof s);
        s.ran = r.ran;
        s.frames = static_cast<uint32_t>(std::min<size_t>(r.hashes.size(), 4096));
        std::copy(r.hashes.begin(), r.hashes.begin() + s.frames, s.hashes);
        s.trailLength = static_cast<uint32_t>(std::min<size_t>(r.trail.size(), 32));
        std::copy(r.trail.begin(), r.trail.begin() + s.trailLength, s.trail);
        s.roundCount = static_cast<uint32_t>(std::min<size_t>(r.rounds.size(), 8));
        std::copy(r.rounds.begin(), r.rounds.begin() + s.roundCount, s.rounds);
        s.outcome = r.outcome;
        s.standIns = static_cast<uint32_t>(r.standIns.size());
        return s;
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
    const BoutSummary a = RunInChild(0xA5);
    const BoutSummary b = RunInChild(0x5A);
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    uint32_t firstMismatch = a.frames;
    for (uint32_t f = 0; f < a.frames && firstMismatch == a.frames; ++f)
        if (a.hashes[f] != b.hashes[f]) firstMismatch = f;
    EXPECT_EQ(firstMismatch, a.frames) << "identical streams";
    const std::vector<int32_t> trail(a.trail, a.trail + a.trailLength);
    // The preparation's first frame (idle, while the dim the boot's end asked for runs out), the opening, the
    // entrance, then two rounds with the transition between them.
    EXPECT_EQ(trail, (std::vector<int32_t>{0, 6, 7, 1, 2, 3, 5, 11, 1, 2, 3, 4, 5}));
    EXPECT_EQ(std::vector<int32_t>(b.trail, b.trail + b.trailLength), trail);
    EXPECT_EQ(std::vector<int32_t>(a.rounds, a.rounds + a.roundCount), (std::vector<int32_t>{4, 1}))
        << "a time-up, then a life that ran out";
    EXPECT_NE(a.outcome, 0);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_GT(a.standIns, 0u);
}

// A first round whose opponent is beaten with end code 7 goes through the
// beaten-opponent series and back to the fight; the stream is the same with
// both fills.
TEST(BoutDeterminism, TheBeatenOpponentSeriesRunsWithinTheRoundAndKeepsOneStream) {
    const BoutSummary a = RunInChild(0xA5, true);
    const BoutSummary b = RunInChild(0x5A, true);
    ExpectOneStream(a, b);
    EXPECT_EQ(std::vector<int32_t>(a.trail, a.trail + a.trailLength),
              (std::vector<int32_t>{0, 6, 7, 1, 2, 16, 18, 17, 2, 3, 5, 11, 1, 2, 3, 4, 5}));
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

}  // namespace
