// The headless fight's start: the game's start-up runs first (its session
// reset clears the fighter records), then the fight starts and the fighters
// load the fixture game's files, so both fighters stay active and count as
// ready frame after frame, whoever plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <filesystem>
#include <string>

#include "game/fight/records/character_info.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/bout_scenes.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/replay_state.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/series_scenes.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/platform/files/archive.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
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

// The frames after which a run's state is read.
constexpr uint32_t kReadAfter[] = {1, 30};

// What the game's archive mount made of the data folder at start-up.
struct MountedArchives {
    bool started = false;
    uint32_t count = 0;
    int32_t parents[8] = {};
    int32_t members[8] = {};
    uint32_t memberCounts[8] = {};
};

// The mounted archives of the world that has just started.
MountedArchives ReadArchives() {
    MountedArchives m;
    m.started = true;
    const auto set = game::platform::TheArchiveSet();
    m.count = set->count;
    for (uint32_t a = 0; a < 8 && a < m.count; ++a) {
        m.parents[a] = set->entries[a].parentIndex;
        m.members[a] = set->entries[a].memberIndex;
        const guest::GuestAddress contents = set->entries[a].contents;
        m.memberCounts[a] = contents ? guest::Load32(contents) : 0;
    }
    return m;
}

// A world started on `folder` (the fixture game when empty), in a child process.
MountedArchives ReadMountedArchives(const std::string& folder) {
    return guest::testing::RunInChildProcess<MountedArchives>([&] {
        matchrun::WorldOptions options;
        if (!folder.empty()) options.dataFolder = folder;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return MountedArchives{};
        return ReadArchives();
    });
}

// The fixture image's scene-state handler table, as the started world holds it.
struct HandlerWords {
    bool started = false;
    uint32_t words[19] = {};
};

HandlerWords ReadHandlerWords() {
    HandlerWords r;
    r.started = true;
    for (uint32_t s = 0; s < 19; ++s) r.words[s] = guest::Load32(game::flow::kSceneStateHandlerTableAddress + 4 * s);
    return r;
}

// One run's world: what the start-up made (read before the first frame),
// then its state after each of kReadAfter's frames.
struct WorldStates {
    MountedArchives archives;
    HandlerWords handlers;
    WorldState after[2];
};

// The world built and the pad script's frames run, in a child process of its
// own as the runner's checks run.
WorldStates RunInChild(bool computer) {
    return guest::testing::RunInChildProcess<WorldStates>([&] {
        WorldStates r;
        matchrun::WorldOptions options;
        options.computerFighters = computer;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return r;
        r.archives = ReadArchives();
        r.handlers = ReadHandlerWords();
        matchrun::PadScript script(7);
        uint32_t words[2];
        size_t next = 0;
        for (uint32_t n = 1; next < std::size(kReadAfter); ++n) {
            script.Next(words);
            world.Frame(words);
            if (n == kReadAfter[next]) r.after[next++] = ReadFighters();
        }
        return r;
    });
}

// The run of each who plays the fighters, made the first time a test asks
// for it and kept for the others (the plain one starts the fixture game as
// every default world does).
const WorldStates& Started(bool computer) {
    static std::optional<WorldStates> runs[2];
    std::optional<WorldStates>& run = runs[computer ? 1 : 0];
    if (!run) run = RunInChild(computer);
    return *run;
}

TEST(MatchWorldStart, BothFightersStayReadyAfterTheGamesStartUp) {
    struct Case {
        bool computer;
        uint32_t frames;
        int32_t controlMode;
        int32_t scene;  // the fight's, which the match's flow runs (and where the computer opponent thinks)
    };
    const Case cases[] = {{false, 1, 0, 2}, {false, 30, 0, 2}, {true, 1, 3, 2}, {true, 30, 3, 2}};
    const int32_t characters[2] = {3, 4};
    for (const Case& c : cases) {
        const size_t read = std::find(std::begin(kReadAfter), std::end(kReadAfter), c.frames) - std::begin(kReadAfter);
        ASSERT_LT(read, std::size(kReadAfter)) << "no state read after " << c.frames << " frames";
        const WorldState& s = Started(c.computer).after[read];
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

// What the fighters' own loaders made of their files, and whether the fight
// that follows keeps the fighters where a number can say.
struct LoadedFighters {
    bool started = false;
    int32_t loads[2][3] = {};
    uint32_t bodyBones[2] = {};
    uint32_t partBones[2] = {};
    int32_t partFileIds[2] = {};
    bool paramsInAppearance[2] = {};
    bool secondNamed[2] = {};
    bool finite = true;
};

LoadedFighters LoadFighters(int16_t a, int16_t b, uint32_t frames) {
    return guest::testing::RunInChildProcess<LoadedFighters>([&] {
        LoadedFighters out;
        matchrun::WorldOptions options;
        options.characters[0] = a;
        options.characters[1] = b;
        matchrun::MatchWorld world(options);
        if (!world.ok()) return out;
        out.started = true;
        using namespace game::fight;
        for (int i = 0; i < 2; ++i) {
            const auto f = GetFighterRecord(i);
            out.loads[i][0] = f->loadState1;
            out.loads[i][1] = f->loadState2;
            out.loads[i][2] = f->loadState3;
            out.bodyBones[i] = game::render::GetInstancePartCount(f.Address() + offsetof(FighterRecord, bodyModel));
            out.partBones[i] = game::render::GetInstancePartCount(f.Address() + offsetof(FighterRecord, partModels));
            out.partFileIds[i] = FighterShared()->partFileIds[i];
            out.paramsInAppearance[i] = f->params.Address() == f.Address() + offsetof(FighterRecord, appearance);
            out.secondNamed[i] =
                IsFighterDataNameLoaded(guest::GuestPtr<game::framework::NamedArena>(f->characterData.Address()), i,
                                        GetCharacterFileNumber(f->colourA)) != 0;
        }
        matchrun::PadScript script(11);
        uint32_t words[2];
        for (uint32_t n = 0; n < frames && out.finite; ++n) {
            script.Next(words);
            world.Frame(words);
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 3; ++k)
                    out.finite = out.finite && std::isfinite(static_cast<float>(GetFighterRecord(i)->position[k]));
        }
        return out;
    });
}

// Each fixture character's files come in through the fighter loaders: the
// body (a skeleton of 22 bones, its controllers' nodes after them) and the
// part (one bone) from the character data and part files, the parameters in
// the fighter's own appearance block, the second data file's arena named
// after its file; and the fight that follows keeps every position a number.
TEST(MatchWorldStart, TheFightersLoadTheirFilesThroughTheirLoaders) {
    struct Case {
        int16_t a, b;
        int32_t partFiles[2];  // base number + 16
    };
    const Case cases[] = {{3, 4, {112, 48}}, {4, 6, {48, 80}}, {6, 3, {80, 112}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "characters " << c.a << " and " << c.b);
        const LoadedFighters s = LoadFighters(c.a, c.b, 600);
        ASSERT_TRUE(s.started);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(s.loads[i][k], game::fight::kLoadStateReady);
            // The body's 22 bones and its controllers' 64 node records after them.
            EXPECT_EQ(s.bodyBones[i], 86u);
            EXPECT_EQ(s.partBones[i], 1u);
            EXPECT_EQ(s.partFileIds[i], c.partFiles[i]);
            EXPECT_TRUE(s.paramsInAppearance[i]);
            EXPECT_TRUE(s.secondNamed[i]);
        }
        EXPECT_TRUE(s.finite);
    }
}

// The fixture game's main archive and the five archives inside it are
// mounted by the game's own mount task during the start-up: the main archive
// by name, archive n from member n - 1 of it.
TEST(MatchWorldStart, TheGamesStartUpMountsTheFixtureGamesArchives) {
    const MountedArchives& m = Started(false).archives;
    ASSERT_TRUE(m.started);
    ASSERT_EQ(m.count, 6u);
    EXPECT_EQ(m.parents[0], -1);
    EXPECT_EQ(m.members[0], -1);
    EXPECT_EQ(m.memberCounts[0], 5u);
    for (int a = 1; a <= 5; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(m.parents[a], 0);
        EXPECT_EQ(m.members[a], a - 1);
        EXPECT_GT(m.memberCounts[a], 0u);
    }
}

// The fixture image's scene-state handler table names the round loop's
// handlers by the addresses they are registered at, so a bout's scene task
// runs them from the image as a match of the game does.
TEST(MatchWorldStart, TheImagesSceneStateTableNamesTheRoundLoopsHandlers) {
    const HandlerWords& h = Started(false).handlers;
    ASSERT_TRUE(h.started);
    using namespace game::flow;
    const struct {
        int state;
        guest::GuestAddress routine;
    } expected[] = {
        {1, GUEST_ADDRESS_OF(SceneStateRoundStart)},      {2, GUEST_ADDRESS_OF(SceneStateFight)},
        {3, GUEST_ADDRESS_OF(SceneStateRoundResult)},     {4, GUEST_ADDRESS_OF(SceneStateReplay)},
        {5, GUEST_ADDRESS_OF(SceneStateRoundDecision)},   {6, GUEST_ADDRESS_OF(SceneStateBoutOpening)},
        {7, GUEST_ADDRESS_OF(SceneStateFighterEntrance)}, {8, GUEST_ADDRESS_OF(SceneStateCountdown)},
        {11, GUEST_ADDRESS_OF(SceneStateTransition)},     {16, GUEST_ADDRESS_OF(SceneStateOpponentWait)},
        {17, GUEST_ADDRESS_OF(SceneStateOpponentSetup)},  {18, GUEST_ADDRESS_OF(SceneStateOpponentIntro)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.state);
        EXPECT_EQ(h.words[e.state], e.routine);
    }
}

// A data folder without a game image starts no world: the
// default folder is the fixture game, --data names another.
TEST(MatchWorldStart, AFolderWithoutAnImageStartsNoWorld) {
    const std::string folder = ::testing::TempDir() + "match_world_no_image";
    std::filesystem::create_directories(folder);
    const MountedArchives m = ReadMountedArchives(folder);
    EXPECT_FALSE(m.started);
}

}  // namespace
