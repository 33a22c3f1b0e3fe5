// The end of a match sequence (who controls the fighters next, the scene
// states reset, the way back to fighter selection) and the match
// configuration the demos and menus write.
#include "../flow_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/music.h"
#include "support/fake_routine.h"
#include "support/online_world.h"
#include "support/sound_request_probe.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;
using fight::kFighterRecord0Address;
using fight::kFighterRecord1Address;

class MatchRestartTest : public FlowTest {
protected:
    MatchRestartTest() {
        ReadyFightersForReset();
        Store32(camera::kActiveCameraControllerAddress, Alloc(0x400));
        StoreFloat(0x820007E8, 0.7f);
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
            GetFighterRecord(i)->padNumber = static_cast<int8_t>(i);
        }
        GetFighterRecord(0)->opponent = GetFighterRecord(1);
        GetFighterRecord(1)->opponent = GetFighterRecord(0);
        flow::GetModeControl()->currentMode = 7;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    void Dirty() {
        for (int i = 0; i < 2; ++i) {
            Store32(FighterAt(i) + flow::kFighterWord19420, 0);
            GetFighterRecord(i)->controlKind = 1;
        }
        flow::GetModeWorkBlock()->fighterRestart = 5;
        flow::GetModeControl()->requestedMode = 0;
        game().word160 = 7;
        game().sceneState = 9;
        game().stateArgument = 3;
        game().opener = 1;
        sound::Music()->levels.stopWhenDone = 0;
    }
    // What every restart leaves, whatever its arguments.
    void ExpectCommonSteps() {
        EXPECT_EQ(flow::GetModeWorkBlock()->fighterRestart, 0);
        EXPECT_EQ(game().sceneState, 0);
        EXPECT_EQ(game().stateArgument, -1);
        EXPECT_EQ(game().opener, -1) << "the scene-kind fields cleared";
        EXPECT_EQ(sound::Music()->levels.level, 0.7f);
        EXPECT_EQ(sound::Music()->levels.target, 0.0f);
        EXPECT_EQ(sound::Music()->levels.stopWhenDone, 1);
    }

    // The game mode's start leaves its mark in the match counter (1) and the
    // mode's limit words.
    static constexpr GuestAddress kMatchCounter = 0x825A03A0;
    static constexpr GuestAddress kLimitA = 0x825A03B8;
};

TEST_F(MatchRestartTest, OfflineRestarts) {
    struct Case {
        const char* name;
        int16_t mode;
        int32_t code, side;
        // expected
        int32_t word160;
        uint32_t restartKind;
        bool controlSetUp;
        uint8_t kind0, kind1;
    } cases[] = {
        {"(2, -1) changes no control kinds", 1, 2, -1, 2, 2, false, 1, 1},
        {"(-1, -1) keeps the return code", 1, -1, -1, 7, 0, false, 1, 1},
        {"(0, -1) from the match flow", 6, 0, -1, 0, 0, false, 1, 1},
        {"side 1 takes fighter 1", 1, 2, 1, 2, 2, true, 1, 0},
        {"side 2 takes fighter 0", 1, 2, 2, 2, 2, true, 0, 1},
        {"mode 3: both fighters end human", 3, 2, 0, 2, 2, true, 0, 0},
        {"mode 5: both fighters end human", 5, 2, 1, 2, 2, true, 0, 0},
    };
    Store32(flow::kMemoryModeAddress, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dirty();
        game().gameMode = c.mode;
        game().modeSetB = 3;
        game().restartWord = 0;
        Store32(kMatchCounter, 7);
        Store32(kLimitA, 0);
        flow::StartFightersForMatch(c.code, c.side);
        ExpectCommonSteps();
        EXPECT_EQ(game().word160, c.word160);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterWord19420), c.restartKind);
        EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterWord19420), c.restartKind);
        EXPECT_EQ(GetFighterRecord(0)->controlKind, c.kind0);
        EXPECT_EQ(GetFighterRecord(1)->controlKind, c.kind1);
        // The game mode starts again with the second value set's flag.
        EXPECT_EQ(Load32(kMatchCounter), c.controlSetUp ? 1u : 7u);
        EXPECT_EQ(game().modeSetB, 3);
        if (c.controlSetUp) {
            EXPECT_EQ(game().gameMode, c.mode);
            EXPECT_EQ(Load32(kLimitA), c.mode == 1 ? 8u : 9999u) << "the mode's limit words";
        }
        EXPECT_EQ(flow::GetModeControl()->requestedMode, 10) << "back to fighter selection";
        EXPECT_EQ(flow::GetModeControl()->currentMode, 7);
    }
}

TEST_F(MatchRestartTest, BothHumanModesHandTheOpponentOverSilently) {
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    Store32(flow::kMemoryModeAddress, 4);
    struct Case {
        int16_t mode;
        size_t jingles;  // sound effect 10: once per hand-over that is not silent
    } cases[] = {{3, 1}, {5, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Dirty();
        game().gameMode = c.mode;
        game().restartWord = 0;
        probe.Take();
        flow::StartFightersForMatch(2, 0);
        size_t jingles = 0;
        for (const auto& r : probe.Take())
            if (r.pool == 0 && r.sound == 10) ++jingles;
        EXPECT_EQ(jingles, c.jingles);
    }
}

TEST_F(MatchRestartTest, OnlineThePadsAreAlwaysRewritten) {
    struct Case {
        uint32_t host;
        int32_t side;
        int8_t pad0, pad1;
        int local;
    } cases[] = {{1, 2, 2, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 1}, {0, 0, 1, 0, 1}, {1, -1, -1, 0, 0}};
    // Online the mode change is a request even in memory mode 2.
    Store32(flow::kMemoryModeAddress, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host * 100 + c.side);
        Dirty();
        game().gameMode = 17;
        game().restartWord = 1;
        guest::testing::PlaceOnlineWorld(2, c.host == 1);
        flow::StartFightersForMatch(2, c.side);
        ExpectCommonSteps();
        EXPECT_EQ(GetFighterRecord(0)->padNumber, c.pad0);
        EXPECT_EQ(GetFighterRecord(1)->padNumber, c.pad1);
        // The local player's fighter is readied by the pair set-up: human, its
        // opponent handed to the peer (kind 3); no offline computer step.
        EXPECT_EQ(GetFighterRecord(c.local)->controlKind, 0);
        EXPECT_EQ(GetFighterRecord(1 - c.local)->controlKind, 3);
        EXPECT_EQ(flow::GetModeControl()->requestedMode, 10);
    }
}

TEST_F(MatchRestartTest, InMemoryMode2TheRunningTaskBecomesFighterSelection) {
    PlaceModeTable({{10, GUEST_ADDRESS_OF(flow::EmptyModeRoutine), GUEST_ADDRESS_OF(flow::EmptyModeRoutine),
                     GUEST_ADDRESS_OF(flow::EmptyModeRoutine)},
                    {-1, 0, 0, 0}});
    Store32(flow::kMemoryModeAddress, 2);
    game().gameMode = 1;
    Dirty();
    GuestPtr<framework::TaskNode> task = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(task);
    AsRunning(task, [] { flow::StartFightersForMatch(2, -1); });
    ExpectCommonSteps();
    EXPECT_EQ(flow::GetModeControl()->currentMode, 10);
    EXPECT_EQ(flow::GetModeControl()->previousMode, 7);
    EXPECT_EQ(flow::GetModeControl()->requestedMode, -1);
}

// ---- the match configuration ----

TEST_F(MatchRestartTest, ConfigureMatchWritesTheWholeConfiguration) {
    struct Case {
        int32_t mode, setup0, setup1, stage;
        // expected
        int16_t setupAfter0, setupAfter1;
        uint8_t kind0, kind1;
        int32_t stageKind;
    } cases[] = {
        {1, 0, 3, 0x0412, 1, 3, 1, 0, -7}, {2, -5, 1, 0x0001, 1, 1, 1, 0, -7},   {2, 2, 0x10002, 3, 2, 2, 1, 0, -7},
        {9, 4, 1, 0x0210, 4, 1, 0, 2, -7}, {14, 1, 1, 0x0312, 1, 1, 1, 0, 0x12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.setup0);
        GetFighterRecord(0)->controlKind = 1;
        GetFighterRecord(1)->controlKind = 0;
        GetFighterRecord(0)->active = 0;
        GetFighterRecord(1)->active = 0;
        GetFighterRecord(0)->controlMode = 0;
        GetFighterRecord(1)->controlMode = 0;
        Store32(kFighterRecord0Address + flow::kFighterMatchCount, 4);
        Store32(kFighterRecord1Address + flow::kFighterMatchCount, 4);
        game().controllingPlayer = kFighterRecord1Address;
        game().opponentFighter = kFighterRecord0Address;
        game().matchPhase = 1;
        game().word2BC = 0;
        flow::CurrentStage()->stageKind = -7;
        flow::ConfigureMatch(4, 1, c.mode, 0x15, 2, c.setup0, 0x16, 3, c.setup1, c.stage);
        const flow::MatchConfiguration& m = *flow::GetMatchConfiguration();
        EXPECT_EQ(m.character0, 0x15);
        EXPECT_EQ(m.variant0, 2);
        EXPECT_EQ(m.setup0, c.setupAfter0);
        EXPECT_EQ(m.character1, 0x16);
        EXPECT_EQ(m.variant1, 3);
        EXPECT_EQ(m.setup1, c.setupAfter1);
        EXPECT_EQ(m.stage, static_cast<int16_t>(c.stage));
        EXPECT_EQ(GetFighterRecord(0)->characterId, 0x15);
        EXPECT_EQ(GetFighterRecord(1)->characterId, 0x16);
        EXPECT_EQ(game().modeSetB, 1);
        EXPECT_EQ(game().attractFlag, 4);
        EXPECT_EQ(game().boutNumber, 1);
        EXPECT_EQ(game().word204, 1);
        EXPECT_EQ(game().playerCount, 1);
        EXPECT_EQ(game().gameMode, c.mode);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterMatchCount), 0u);
        EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterMatchCount), 0u);
        EXPECT_EQ(GetFighterRecord(0)->controlKind, c.kind0);
        EXPECT_EQ(GetFighterRecord(1)->controlKind, c.kind1);
        const bool roster = c.mode == 14;
        EXPECT_EQ(GetFighterRecord(0)->active, roster ? 1u : 0u);
        EXPECT_EQ(GetFighterRecord(1)->active, roster ? 1u : 0u);
        EXPECT_EQ(GetFighterRecord(0)->controlMode, roster ? 3 : 0);
        EXPECT_EQ(GetFighterRecord(1)->controlMode, roster ? 1 : 0);
        EXPECT_EQ(flow::CurrentStage()->stageKind, c.stageKind);
        // The match progress was reset and the next match prepared.
        EXPECT_EQ(game().matchPhase, 0);
        EXPECT_EQ(game().previousPhase, 1);
        EXPECT_EQ(game().word2BC, 1);
    }
}

TEST_F(MatchRestartTest, ConfigureMatchInMode14WithoutNamedSidesWritesNothingThroughZero) {
    game().controllingPlayer = 0;
    game().opponentFighter = 0;
    GetFighterRecord(0)->controlKind = 1;
    GetFighterRecord(1)->controlKind = 0;
    GetFighterRecord(0)->controlMode = 5;
    GetFighterRecord(1)->controlMode = 5;
    flow::ConfigureMatch(0, 1, 14, 3, 0, 1, 4, 0, 1, 0x0207);
    EXPECT_EQ(GetFighterRecord(0)->active, 1u);
    EXPECT_EQ(GetFighterRecord(1)->active, 1u);
    EXPECT_EQ(GetFighterRecord(0)->controlMode, 5) << "no side was named";
    EXPECT_EQ(GetFighterRecord(1)->controlMode, 5);
    EXPECT_EQ(flow::CurrentStage()->stageKind, 7);
}

TEST_F(MatchRestartTest, ConfigureMatchTakesItsLastTwoValuesFromTheArgumentArea) {
    CallGuest<void>(GUEST_ADDRESS_OF(flow::ConfigureMatch), int32_t{0}, int32_t{2}, int32_t{3}, int32_t{4}, int32_t{5},
                    int32_t{6}, int32_t{7}, int32_t{8}, int32_t{9}, int32_t{0x0A0B});
    const flow::MatchConfiguration& m = *flow::GetMatchConfiguration();
    EXPECT_EQ(m.character0, 4);
    EXPECT_EQ(m.variant0, 5);
    EXPECT_EQ(m.setup0, 6);
    EXPECT_EQ(m.character1, 7);
    EXPECT_EQ(m.variant1, 8);
    EXPECT_EQ(m.setup1, 9);
    EXPECT_EQ(m.stage, 0x0A0B);
    EXPECT_EQ(game().gameMode, 3);
    EXPECT_EQ(game().playerCount, 2);
}

}  // namespace
