// The headless fight's start: the game's start-up runs first (its session
// reset clears the fighter records), then the fight starts on its fixture
// data, so both fighters stay active and count as ready frame after frame,
// whoever plays them.
#include <gtest/gtest.h>

#include "game/fight/tasks/fighter_readiness.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"

namespace {

struct FighterState {
    int32_t active = -1;
    int32_t loads[3] = {-1, -1, -1};
    int32_t ready = -1;
    int32_t character = -1;
    int32_t controlMode = -1;
};

struct WorldState {
    bool started = false;
    int32_t scene = -1;
    FighterState fighters[2];
};

WorldState ReadFighters() {
    WorldState s;
    s.started = true;
    s.scene = game::flow::GetGameState()->sceneState;
    for (int i = 0; i < 2; ++i) {
        const auto f = game::fight::GetFighterRecord(i);
        FighterState& out = s.fighters[i];
        out.active = static_cast<int32_t>(f->active);
        out.loads[0] = f->loadState1;
        out.loads[1] = f->loadState2;
        out.loads[2] = f->loadState3;
        out.ready = game::fight::EvaluateFighterRule(f, 1);
        out.character = f->characterId;
        out.controlMode = f->controlMode;
    }
    return s;
}

// The world built and `frames` frames of the pad script run, in a child
// process of its own as the runner's checks run.
WorldState RunInChild(bool computer, uint32_t frames) {
    return guest::testing::RunInChildProcess<WorldState>([&] {
        WorldState r;
        matchrun::WorldOptions options;
        options.computerFighters = computer;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return r;
        matchrun::PadScript script(7);
        uint32_t words[2];
        for (uint32_t n = 0; n < frames; ++n) {
            script.Next(words);
            world.Frame(words);
        }
        return ReadFighters();
    });
}

TEST(MatchWorldStart, BothFightersStayReadyAfterTheGamesStartUp) {
    struct Case {
        bool computer;
        uint32_t frames;
        int32_t controlMode;
        int32_t scene;  // the session reset's 0, or the fight's, where the computer opponent thinks
    };
    const Case cases[] = {{false, 1, 0, 0}, {false, 30, 0, 0}, {true, 1, 3, 2}, {true, 30, 3, 2}};
    const int32_t characters[2] = {3, 4};
    for (const Case& c : cases) {
        const WorldState s = RunInChild(c.computer, c.frames);
        ASSERT_TRUE(s.started) << c.computer << " " << c.frames;
        EXPECT_EQ(s.scene, c.scene) << c.computer << " " << c.frames;
        for (int i = 0; i < 2; ++i) {
            const FighterState& f = s.fighters[i];
            SCOPED_TRACE(testing::Message()
                         << "computer " << c.computer << ", frames " << c.frames << ", fighter " << i);
            EXPECT_EQ(f.active, 1);
            EXPECT_EQ(f.loads[0], game::fight::kLoadStateReady);
            EXPECT_EQ(f.loads[1], game::fight::kLoadStateReady);
            EXPECT_EQ(f.loads[2], game::fight::kLoadStateReady);
            EXPECT_NE(f.ready, 0);
            EXPECT_EQ(f.character, characters[i]);
            EXPECT_EQ(f.controlMode, c.controlMode);
        }
    }
}

}  // namespace
