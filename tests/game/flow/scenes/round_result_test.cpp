// The round result state (its bank, announcer call, waits and exits) and the
// next bout's set-up.
#include "../flow_fixture.h"
#include "game/camera/directed_works.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match_records.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class RoundResultTest : public FlowTest {
protected:
    RoundResultTest() {
        game().sceneState = 3;
        for (int r = 0; r <= 10; ++r) Store16(flow::kAnnouncerTableAddress + 2 * r, static_cast<uint16_t>(40 + r));
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    // Runs the state from frame `from` until it leaves (or `limit` frames); the frames it ran.
    int RunUntilLeft(int limit) {
        game().stateFrames = 0;
        for (int f = 0; f < limit; ++f) {
            game().stateFrames = f;
            flow::SceneStateRoundResult();
            if (game().sceneState != 3) return f;
        }
        return -1;
    }
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void()> close_{&frontend::CloseTopScreenAlt};
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress)> bank_{&sound::LoadSoundBank};
    FakeRoutine<void()> caption_{&text::SpawnSceneCaption};
    FakeRoutine<void()> histories_{&flow::ClearFighterHistoriesForMode};
    FakeRoutine<void(GuestAddress)> gauge_{&fight::MarkFighterLifeGaugeOut};
    FakeRoutine<int32_t(int32_t, int32_t)> announcer_{&sound::PlayCategory3Sound};
    FakeRoutine<uint32_t()> stop_{&flow::StopReplayRecording};
    FakeRoutine<int32_t()> playback_{&flow::StartReplayPlayback};
    FakeRoutine<void()> outcome_{&flow::RecordBoutOutcome};
    FakeRoutine<void()> matchStart_{&flow::EnterMatchStartState};
    FakeRoutine<void(GuestAddress, float)> transition_{&render::StartScreenEffectTask};
};

TEST_F(RoundResultTest, WaitsByResultAndWhileAFighterHoldsIt) {
    struct Case {
        const char* name;
        int32_t code0, code1;
        uint8_t winner;
        int leftOn;
    } cases[] = {
        {"a loss by code 3: 120", 3, 0, 1, 121},
        {"a drawn round: 90", 1, 1, 0xFF, 91},
        {"any other: 180", 1, 0, 1, 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().sceneState = 3;
        game().roundResult = 4;
        GetFighterRecord(0)->knockOutState = c.code0;
        GetFighterRecord(1)->knockOutState = c.code1;
        game().byte1A = c.winner;
        EXPECT_EQ(RunUntilLeft(400), c.leftOn);
        EXPECT_EQ(game().sceneState, 5);
    }
    // The +0xBC byte holds the state however long the wait.
    game().sceneState = 3;
    GetFighterRecord(1)->byteVariables[28] = 1;
    EXPECT_EQ(RunUntilLeft(400), -1);
    GetFighterRecord(1)->byteVariables[28] = 0;
    game().stateFrames = 400;
    flow::SceneStateRoundResult();
    EXPECT_EQ(game().sceneState, 5);
}

TEST_F(RoundResultTest, FirstFramesLoadTheBankShowTheResultAndCallIt) {
    struct Case {
        int16_t mode;
        uint8_t winner, outcome;
        int16_t attract;
        GuestAddress record;
        int32_t variant;
    } cases[] = {
        {3, 1, 0, 0, fight::kFighterRecord1Address, 1},  {3, 0xFF, 3, 0, fight::kFighterRecord0Address, 1},
        {3, 1, 5, 0, fight::kFighterRecord1Address, 2},  {3, 1, 3, 0, fight::kFighterRecord1Address, 1},
        {3, 0, 11, 1, fight::kFighterRecord0Address, 1}, {13, 0, 5, 0, fight::kFighterRecord1Address, 1},
    };
    game().controllingPlayer = fight::kFighterRecord1Address;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " outcome " << int(c.outcome));
        const uint32_t captions = caption_.callCount(), calls = announcer_.callCount();
        game().gameMode = c.mode;
        game().byte1A = c.winner;
        game().outcomeCode = c.outcome;
        game().attractFlag = c.attract;
        game().lastRoundResult = 3;
        game().pairMidpoint[2] = 7.0f;
        for (int f : {0, 1, 2}) {
            game().stateFrames = f;
            flow::SceneStateRoundResult();
        }
        EXPECT_EQ(std::get<0>(bank_.calls().back()), c.record);
        EXPECT_EQ(std::get<1>(bank_.calls().back()), c.variant);
        EXPECT_EQ(static_cast<float>(game().savedCentre[2]), 7.0f);
        EXPECT_EQ(caption_.callCount() - captions, c.attract ? 0u : 1u) << "no result element in demo play";
        ASSERT_EQ(announcer_.callCount() - calls, c.attract ? 0u : 1u);
        if (!c.attract) {
            EXPECT_EQ(std::get<0>(announcer_.calls().back()), 43) << "the call of result 3";
        }
    }
    EXPECT_EQ(gauge_.callCount(), 12u);
}

TEST_F(RoundResultTest, ExitsByModeResultAndOutcome) {
    struct Case {
        const char* name;
        int16_t mode;
        int16_t result;
        uint8_t outcome;
        int32_t slots;
        int32_t state;  // -1: the match start state was entered
        int32_t argument;
        bool booked;
        bool afterSpecialBout = false;
    } cases[] = {
        {"finishing blow replayed", 3, 1, 0, 30, 4, -1, true},
        {"no slots to play", 3, 2, 0, 0, 5, -1, true},
        {"result 4 never replays", 3, 4, 0, 30, 5, -1, true},
        {"outcome 5: match start", 3, 3, 5, 30, -1, 0, false},
        {"outcome 5 after a time up", 3, 4, 5, 30, -1, 0, false},
        {"mode 7: transition to the round start", 7, 1, 0, 30, 11, 1, false},
        {"mode 13: transition", 13, 1, 3, 30, 11, 1, false},
        {"mode 13 outcome 6: state 19", 13, 4, 6, 30, 19, -1, false},
        {"mode 7 outcome 6 goes on by the result", 7, 1, 6, 30, 4, -1, true},
        {"outcome 5 after the special bout: the preset entrance", 1, 4, 5, 30, 21, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t booked = outcome_.callCount(), starts = matchStart_.callCount();
        game().sceneState = 3;
        game().gameMode = c.mode;
        game().roundResult = c.result;
        game().outcomeCode = c.outcome;
        game().byte1A = 0;
        Store32(flow::kSpecialBoutSetUpAddress, c.afterSpecialBout ? 1u : 0u);
        playback_.Returns(c.slots);
        game().stateFrames = 181;
        flow::SceneStateRoundResult();
        if (c.state < 0) {
            EXPECT_EQ(matchStart_.callCount() - starts, 1u);
        } else {
            EXPECT_EQ(matchStart_.callCount() - starts, 0u);
            EXPECT_EQ(game().sceneState, c.state);
            EXPECT_EQ(game().stateArgument, c.argument);
        }
        EXPECT_EQ(Load32(flow::kSpecialBoutSetUpAddress), 0u) << "the mark is taken once";
        EXPECT_EQ(outcome_.callCount() - booked, c.booked ? 1u : 0u);
    }
}

// ---- the next bout ----

class NextBoutTest : public FlowTest {
protected:
    NextBoutTest() {
        game().opponentFighter = fight::kFighterRecord1Address;
        game().controllingPlayer = fight::kFighterRecord0Address;
        flow::CurrentStage()->stageKind = 12;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    FakeRoutine<void(int32_t)> dim_{&framework::DimStart};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(int32_t)> stopAll_{&sound::StopAllPlayerSounds};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(int32_t)> reset_{&flow::ResetRoundState};
    FakeRoutine<int32_t(GuestAddress)> resolve_{&flow::ResolveRandomSelections};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t)> look_{&fight::SetFighterLook};
    FakeRoutine<int32_t(int32_t)> entries_{&flow::SelectEntriesForMode};
    FakeRoutine<int32_t(int32_t)> stage_{&flow::ChooseMatchStage};
    FakeRoutine<void(int32_t, int32_t)> select_{&progress::SelectStage};
    FakeRoutine<void(int32_t)> phase_{&flow::SetMatchPhase};
    FakeRoutine<int32_t(int32_t, int32_t)> pick_{&flow::PickRandomCharacter};
    FakeRoutine<int32_t(GuestAddress, int32_t)> choice_{&flow::GetCharacterChoice};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, int32_t)> allowed_{&flow::PickRandomAllowedEntry};
    FakeRoutine<int32_t(int32_t, uint32_t, uint32_t)> status_{&flow::PickRandomByStatus};
    FakeRoutine<void(int32_t, int32_t)> startFighters_{&flow::StartFightersForMatch};
    FakeRoutine<void(GuestPtr<FighterRecord>, GuestPtr<FighterRecord>)> round_{&fight::ResetFighterForRound};
};

TEST_F(NextBoutTest, ResetResolvesTheOpponentSelectsTheStageAndSetsPhaseTwo) {
    resolve_.Invokes([](GuestAddress look) {
        Store16(look, 3);
        return 9;
    });
    entries_.Returns(4);
    stage_.Returns(-1);
    flow::ResetForNextBout();
    EXPECT_EQ(std::get<0>(dim_.calls()[0]), 30);
    EXPECT_EQ(std::get<3>(music_.calls()[0]), 1);
    EXPECT_EQ(std::get<0>(reset_.calls()[0]), 0);
    ASSERT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(look_.calls()[0], std::make_tuple(fight::kFighterRecord1Address, 9, 3, -1));
    EXPECT_EQ(GetFighterRecord(1)->short8C, 4);
    EXPECT_EQ(select_.calls()[0], std::make_tuple(12, 0)) << "no stage from the mode record: the stage word";
    EXPECT_EQ(std::get<0>(phase_.calls()[0]), 2);
    // -1 keeps the opponent's look; mode 10 resolves nothing; a named stage is selected.
    resolve_.Invokes([](GuestAddress) { return -1; });
    stage_.Returns(6);
    flow::ResetForNextBout();
    EXPECT_EQ(look_.callCount(), 1u);
    EXPECT_EQ(select_.calls()[1], std::make_tuple(6, 0));
    game().gameMode = 10;
    flow::ResetForNextBout();
    EXPECT_EQ(resolve_.callCount(), 2u);
    EXPECT_EQ(phase_.callCount(), 3u);
    // Mode 4 with the opponent ahead puts the player's first history look back.
    game().gameMode = 4;
    GetFighterRecord(1)->progressIndex = 1;
    GetFighterRecord(0)->teamMembers[0].character = 5;
    GetFighterRecord(0)->teamMembers[0].entry = 2;
    GetFighterRecord(0)->teamMembers[0].item = 1;
    flow::ResetForNextBout();
    EXPECT_EQ(look_.calls().back(), std::make_tuple(fight::kFighterRecord0Address, 5, 2, 1));
}

TEST_F(NextBoutTest, TheContinuationKindChoosesTheFighters) {
    resolve_.Returns(-1);  // the opponent keeps its look in the reset
    // Kind 0 restarts the loaded fighters only.
    game().word2E0 = 0;
    game().word204 = 3;
    flow::StartNextBout();
    EXPECT_EQ(game().word204, 4);
    EXPECT_EQ(startFighters_.calls()[0], std::make_tuple(2, -1));
    EXPECT_EQ(GetFighterRecord(1)->word4BDC, 2);
    EXPECT_EQ(round_.callCount(), 2u);
    EXPECT_EQ(phase_.callCount(), 0u) << "no reset for the next bout";
    // Kind 6 keeps characters and looks, draws new entry choices.
    game().word2E0 = 6;
    GetFighterRecord(0)->characterId = 3;
    GetFighterRecord(0)->appearanceSelector = 1;
    GetFighterRecord(1)->characterId = 8;
    GetFighterRecord(1)->appearanceSelector = 2;
    GetFighterRecord(1)->colourA = 11;
    status_.Returns(5);
    flow::StartNextBout();
    EXPECT_EQ(look_.calls()[0], std::make_tuple(fight::kFighterRecord0Address, 3, 1, -1));
    EXPECT_EQ(look_.calls()[1], std::make_tuple(fight::kFighterRecord1Address, 8, 2, -1));
    EXPECT_EQ(status_.calls()[1], std::make_tuple(11, 0u, 0u));
    EXPECT_EQ(GetFighterRecord(0)->short8C, 5);
    EXPECT_EQ(phase_.callCount(), 1u);
    // Kinds 8, 9 and others pick with rules 2, 1 and 0, each pick depending on the last.
    struct Case {
        int32_t kind, rule;
    } cases[] = {{8, 2}, {9, 1}, {3, 0}};
    for (const Case& c : cases) {
        FakeRoutine<int32_t(int32_t, int32_t)> pick(&flow::PickRandomCharacter);
        pick.ReturnsInOrder({4, 7});
        choice_.Returns(2);
        allowed_.Returns(1);
        game().word2E0 = c.kind;
        flow::StartNextBout();
        EXPECT_EQ(pick.calls()[0], std::make_tuple(-1, c.rule));
        EXPECT_EQ(pick.calls()[1], std::make_tuple(4, c.rule));
        EXPECT_EQ(choice_.calls().back(), std::make_tuple(fight::kFighterRecord0Address, 4));
        EXPECT_EQ(allowed_.calls().back(), std::make_tuple(4, 2, 7, -1));
        EXPECT_EQ(look_.calls().back(), std::make_tuple(fight::kFighterRecord1Address, 7, 1, -1));
    }
}

}  // namespace
