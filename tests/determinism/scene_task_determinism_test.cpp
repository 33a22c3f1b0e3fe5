// The headless fight driven through the scene task: the pad script's words
// go through the pad records, and the scene task hands them to the network
// pads. The words it handed over, fed again from the same start, give the
// same hash for every frame; one changed word shows from its frame on.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/scene_task.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_pad.h"
#include "game/records/game_state.h"
#include "guest/machine.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/scene_peers.h"
#include "programs/matchrun/state_hash.h"
#include "support/fake_routine.h"
#include "zuk/process.h"

namespace {

using guest::GuestAddress;
using guest::testing::FakeRoutine;
using Words = std::array<uint32_t, 2>;

struct SceneRun {
    std::vector<uint64_t> hashes;
    std::vector<Words> handed;  // what each frame's scene task handed to network pads 0 and 1
};

// Runs `frames` frames of the fight with the scene task handing the pads'
// words over; the words come from `script(frame)`. With `playback`, the ring
// records every frame and then `playback` frames of its playback follow,
// each with its hash.
template <class Script>
SceneRun RunThroughSceneTaskHere(uint32_t frames, Script script, uint32_t playback = 0) {
    SceneRun run;
    matchrun::MatchWorld world(matchrun::WorldOptions{});
    if (!world.ok()) return run;
    // The match phase runs (phase 1) and the restart word is 0: both let
    // every frame through.
    game::flow::GetGameState()->matchPhase = 1;
    GuestAddress pads = guest::Load32(game::input::kNetPadArray);
    if (playback != 0 && !matchrun::StartRecordingRing()) return run;
    auto records = guest::GuestPtr<game::input::PadInputRecord>(game::input::kPadTimeStateAddress);
    for (uint32_t f = 0; f < frames; ++f) {
        Words words = script(f);
        records[0].held = words[0];
        records[1].held = words[1];
        game::flow::UpdateSceneTask();
        Words handed{};
        for (int p = 0; p < 2; ++p) {
            guest::GuestPtr<game::input::NetPad> pad(pads + sizeof(game::input::NetPad) * p);
            uint32_t index = pad->historyIndex;
            handed[p] = pad->history[(index + game::input::kNetPadHistory - 1) % game::input::kNetPadHistory];
        }
        run.handed.push_back(handed);
        world.StepFrame();
        if (playback != 0) matchrun::RecordReplaySlotFromFighters();
        else run.hashes.push_back(matchrun::StateHash({}));
    }
    if (playback != 0) {
        game::flow::StopReplayRecording();
        if (game::flow::StartReplayPlayback() <= 0) return run;
        for (uint32_t f = 0; f < playback; ++f) {
            game::flow::StepReplayPlayback();
            run.hashes.push_back(matchrun::StateHash({}));
        }
    }
    return run;
}

// The same in a child process of its own: nothing a run leaves in host
// memory reaches the next (as the headless runner's checks run).
template <class Script>
SceneRun RunThroughSceneTask(uint32_t frames, Script script, uint32_t playback = 0) {
    SceneRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        SceneRun r = RunThroughSceneTaskHere(frames, script, playback);
        for (size_t f = 0; f < r.hashes.size(); ++f) {
            struct {
                uint64_t hash;
                uint32_t words[2];
            } row{r.hashes[f], {r.handed[f][0], r.handed[f][1]}};
            if (write(fds[1], &row, sizeof row) != static_cast<ssize_t>(sizeof row)) std::_Exit(2);
        }
        close(fds[1]);
        zuk::WriteCoverageProfile();
        std::_Exit(0);
    }
    close(fds[1]);
    struct {
        uint64_t hash;
        uint32_t words[2];
    } row;
    while (pid > 0 && read(fds[0], &row, sizeof row) == static_cast<ssize_t>(sizeof row)) {
        run.hashes.push_back(row.hash);
        run.handed.push_back({row.words[0], row.words[1]});
    }
    close(fds[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run's process";
    return run;
}

TEST(SceneTaskDeterminism, HandedWordsReplayToTheSameHashes) {
    constexpr uint32_t kFrames = 240;
    matchrun::PadScript script(44);
    SceneRun first = RunThroughSceneTask(kFrames, [&](uint32_t) {
        Words w;
        script.Next(w.data());
        return w;
    });
    ASSERT_EQ(first.hashes.size(), kFrames);
    // The pads got the script's words.
    matchrun::PadScript again(44);
    for (uint32_t f = 0; f < kFrames; ++f) {
        Words w;
        again.Next(w.data());
        ASSERT_EQ(first.handed[f], w) << "frame " << f;
    }
    SceneRun replay = RunThroughSceneTask(kFrames, [&](uint32_t f) { return first.handed[f]; });
    EXPECT_EQ(matchrun::FirstMismatch(first.hashes, replay.hashes), std::nullopt);

    constexpr uint32_t kChanged = 150;
    SceneRun changed = RunThroughSceneTask(kFrames, [&](uint32_t f) {
        Words w = first.handed[f];
        if (f == kChanged) w[1] ^= 0x00000400u;
        return w;
    });
    std::optional<uint32_t> at = matchrun::FirstMismatch(first.hashes, changed.hashes);
    ASSERT_TRUE(at.has_value()) << "a changed word shows";
    EXPECT_GE(*at, kChanged) << "and not before its frame";
}

TEST(SceneTaskDeterminism, ARingRecordedInTheFightPlaysBackAlike) {
    constexpr uint32_t kFrames = 120;
    constexpr uint32_t kPlayback = 90;
    auto script = [](uint32_t f) {
        return Words{0x00040000u * (f / 16 % 4) | (f / 7 % 3 == 0 ? 0x0001u : 0u),
                     0x00080000u | (f % 5 == 0 ? 2u : 0u)};
    };
    SceneRun a = RunThroughSceneTask(kFrames, script, kPlayback);
    SceneRun b = RunThroughSceneTask(kFrames, script, kPlayback);
    ASSERT_EQ(a.hashes.size(), kPlayback) << "the playback ran";
    EXPECT_EQ(matchrun::FirstMismatch(a.hashes, b.hashes), std::nullopt);
    // The playback moves the state frame by frame.
    std::vector<uint64_t> distinct = a.hashes;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), static_cast<std::ptrdiff_t>(kPlayback));
}

}  // namespace
