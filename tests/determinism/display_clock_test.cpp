// The simulation follows the frames the game steps and never the display
// clock: the headless fight run twice with the display-event words moving at
// different rates (as a display clock on host timing would move them) hashes
// alike frame by frame, while the play record's time still advances.
#include <gtest/gtest.h>

#include "game/flow/play_record.h"
#include "game/input/pad_state.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/state_hash.h"
#include "support/child_run.h"

namespace {

constexpr uint32_t kFrames = 90;

struct Stream {
    bool started = false;
    uint64_t hashes[kFrames] = {};
    uint32_t playFrames = 0;  // the play record's frames since its restore, at the end
};

// The display clock of a run: how many vertical blanks it raises before frame n.
using Clock = uint32_t (*)(uint32_t n);

Stream RunWithClock(Clock clock, bool computer) {
    return guest::testing::RunInChildProcess<Stream>([&] {
        Stream s;
        matchrun::WorldOptions options;
        options.computerFighters = computer;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return s;
        s.started = true;
        matchrun::PadScript script(11);
        uint32_t words[2];
        for (uint32_t n = 0; n < kFrames; ++n) {
            game::input::PadTimeState& time = *game::input::PadTime();
            const uint32_t blanks = clock(n);
            time.vblankCounter = time.vblankCounter + blanks;
            time.vblankCount = static_cast<uint8_t>(time.vblankCount + blanks);
            script.Next(words);
            world.Frame(words);
            s.hashes[n] = matchrun::StateHash({});
        }
        s.playFrames = game::flow::GetPlayRecord()->framesSinceRestore;
        return s;
    });
}

TEST(DisplayClock, TheFrameStepHashesAlikeWhateverTheDisplayClockDoes) {
    // A display clock in step with the frames, and one that runs unevenly
    // (a frame held for three blanks, one that saw none, one blank now and then).
    const Clock steady = [](uint32_t) -> uint32_t { return 1; };
    const Clock uneven = [](uint32_t n) -> uint32_t { return (n * 7 + 3) % 5 == 0 ? 3 : n % 4; };
    for (bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "computer fighters" : "pad script");
        const Stream a = RunWithClock(steady, computer);
        const Stream b = RunWithClock(uneven, computer);
        ASSERT_TRUE(a.started && b.started);
        for (uint32_t n = 0; n < kFrames; ++n) ASSERT_EQ(a.hashes[n], b.hashes[n]) << "frame " << n + 1;
        // The play record's time is counted, from the frames the game steps.
        EXPECT_GT(a.playFrames, 0u);
        EXPECT_EQ(a.playFrames, b.playFrames);
    }
}

}  // namespace
