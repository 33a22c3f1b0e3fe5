// Two simulations of an online fight, each in a process of its own and each
// through the real scene task, joined by the transport's in-memory pair with
// seeded delay and loss: the same hash for every frame both completed, and a
// frame that waits for the peer keeps the scene state and holds both
// fighters. A ring recorded from those frames plays back alike twice from
// one saved state (and tools/determinism_builds.sh compares the same
// playback between the optimised and the sanitizer build).
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "programs/matchrun/match_run.h"
#include "programs/matchrun/scene_peers.h"

namespace {

TEST(ScenePeersDeterminism, BothPeersAgreeOnEveryFrameBothCompleted) {
    matchrun::RunOptions run;
    run.seed = 45;
    run.frames = 240;
    const matchrun::ScenePeersResult r = matchrun::RunScenePeers(matchrun::DefaultScenePeersOptions(run, 0));
    const matchrun::ScenePeerSide& a = r.side[0];
    const matchrun::ScenePeerSide& b = r.side[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.hashes.size(), run.frames) << "the lock step got going and kept going";
    ASSERT_EQ(b.hashes.size(), run.frames);
    EXPECT_EQ(matchrun::FirstMismatch(a.hashes, b.hashes), std::nullopt);
    // The pair's delay and loss made frames wait on both sides; each waiting
    // frame left the scene state alone with both fighters held.
    EXPECT_GT(a.stalls, 0u);
    EXPECT_GT(b.stalls, 0u);
    EXPECT_EQ(a.stallFaults, 0u) << a.firstStallFault;
    EXPECT_EQ(b.stallFaults, 0u) << b.firstStallFault;
    // Every loop frame until the side was done either completed or waited.
    EXPECT_LE(a.hashes.size() + a.stalls, a.steps);
    EXPECT_GT(a.hashes.size() + a.stalls + 8, a.steps) << "a done side waits only for its peer";
    // The state moves from frame to frame.
    EXPECT_NE(a.hashes.front(), a.hashes.back());
}

// Both fighters played by the computer on both machines: the scene task
// runs the round loop from its start there too (a round's start spawns the
// match's tasks at the top of the task tree, not under a task of the last
// frame that may have ended), and the two streams agree.
TEST(ScenePeersDeterminism, TheComputersFightAgreesOnBothPeersToo) {
    matchrun::RunOptions run;
    run.seed = 47;
    run.frames = 240;
    run.world.computerFighters = true;
    const matchrun::ScenePeersResult r = matchrun::RunScenePeers(matchrun::DefaultScenePeersOptions(run, 0));
    const matchrun::ScenePeerSide& a = r.side[0];
    const matchrun::ScenePeerSide& b = r.side[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.hashes.size(), run.frames) << "the lock step got going and kept going";
    ASSERT_EQ(b.hashes.size(), run.frames);
    EXPECT_EQ(matchrun::FirstMismatch(a.hashes, b.hashes), std::nullopt);
    EXPECT_EQ(a.stallFaults, 0u) << a.firstStallFault;
    EXPECT_EQ(b.stallFaults, 0u) << b.firstStallFault;
    EXPECT_NE(a.hashes.front(), a.hashes.back());
}

TEST(ScenePeersDeterminism, ARingFromThoseFramesPlaysBackAlikeFromOneSavedState) {
    constexpr uint32_t kPlayback = 90;
    matchrun::RunOptions run;
    run.seed = 46;
    run.frames = 150;
    const matchrun::ScenePeersResult r = matchrun::RunScenePeers(matchrun::DefaultScenePeersOptions(run, kPlayback));
    const matchrun::ScenePeerSide& a = r.side[0];
    const matchrun::ScenePeerSide& b = r.side[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.hashes.size(), run.frames) << "the ring holds more frames than the playback shows";
    ASSERT_EQ(b.hashes.size(), run.frames);
    EXPECT_EQ(matchrun::FirstMismatch(a.hashes, b.hashes), std::nullopt);
    ASSERT_EQ(a.playback[0].size(), kPlayback) << "the playback ran";
    EXPECT_EQ(matchrun::FirstMismatch(a.playback[0], a.playback[1]), std::nullopt) << "twice from one saved state";
    EXPECT_EQ(matchrun::FirstMismatch(b.playback[0], b.playback[1]), std::nullopt);
    // Both machines' rings hold the same frames: the same playback.
    EXPECT_EQ(matchrun::FirstMismatch(a.playback[0], b.playback[0]), std::nullopt);
    // The playback moves the state: every frame of it is a state of its own.
    std::vector<uint64_t> distinct = a.playback[0];
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), static_cast<std::ptrdiff_t>(kPlayback));
}

}  // namespace
