// The referee of a round (end codes, results, booking, outcomes, drawn
// matches, the per-mode statistics and achievements) and the fight state.
#include "../flow_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/viewer_cameras.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_support.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/match_clock.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class RoundEndTest : public FlowTest {
protected:
    RoundEndTest() {
        StoreFloat(::game::image::kRoundResultHealthThreshold, 100.0f);
        game().sceneState = 2;
        game().gameMode = 3;
        game().computerSide = 0;
        game().soloFighter = 1;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->pauseGateSide = static_cast<int8_t>(1 - i);
            f->health = 50.0f;
            f->progressCount = 2;
        }
        game().controllingPlayer = fight::kFighterRecord0Address;
        game().opponentFighter = fight::kFighterRecord1Address;
        tries_.Invokes([this](GuestAddress condition, GuestAddress argument) {
            tried_.push_back({static_cast<int32_t>(Load32(condition + 4)), argument});
            return 0;
        });
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    GuestPtr<FighterRecord> F(int i) { return GetFighterRecord(i); }
    void Codes(int32_t a, int32_t b) {
        F(0)->knockOutState = a;
        F(1)->knockOutState = b;
    }
    struct Tried {
        int32_t id;
        GuestAddress argument;
    };
    std::vector<Tried> tried_;
    FakeRoutine<int32_t(GuestAddress, GuestAddress)> tries_{&progress::TryAwardAchievement};
    FakeRoutine<void()> settle_{&flow::SettleMatchKind};
};

TEST_F(RoundEndTest, NoCodeNoForcedResultChangesNothing) {
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 0);
    EXPECT_EQ(game().sceneState, 2);
    EXPECT_EQ(game().word1F0, 0);
}

TEST_F(RoundEndTest, RoundResultsFromTheEndCodes) {
    struct Case {
        const char* name;
        int32_t a, b;
        float h0, h1;
        int16_t result;
        int32_t state;
        int32_t codeA, codeB;  // written back (modes other than 4 and 5 clear the winner's)
        uint8_t winner;
    } cases[] = {
        {"both 1: drawn round", 1, 1, 50, 50, 8, 3, 0, 0, 0xFF},
        {"fighter 1 lost by 1", 0, 1, 50, 50, 1, 3, 0, 1, 0},
        {"one 1 at the health threshold", 0, 1, 100, 20, 2, 3, 0, 1, 0},
        {"fighter 0 lost by 3", 3, 0, 50, 50, 3, 3, 3, 0, 1},
        {"both 3", 3, 3, 50, 50, 9, 3, 0, 0, 0xFF},
        {"time up, fighter 0 healthier", 4, 4, 60, 40, 4, 3, 0, 4, 0},
        {"time up, fighter 1 healthier", 4, 4, 40, 60, 4, 3, 4, 0, 1},
        {"time up at equal health", 4, 4, 50, 50, 10, 3, 0, 0, 0xFF},
        {"code 7: state 16", 7, 0, 50, 50, 0, 16, 7, 0, 0},
        {"a lone 4 decides nothing", 4, 0, 50, 50, 0, 2, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().roundResult = 0;
        game().sceneState = 2;
        game().byte1A = 0;
        game().word1F0 = 0;
        for (int i = 0; i < 2; ++i) F(i)->progressIndex = 0;
        Codes(c.a, c.b);
        F(0)->health = c.h0;
        F(1)->health = c.h1;
        flow::CheckRoundEnd();
        EXPECT_EQ(game().roundResult, c.result);
        EXPECT_EQ(game().sceneState, c.state);
        if (c.result == 0) {
            EXPECT_EQ(game().word1F0, 0);
            continue;
        }
        EXPECT_EQ(game().previousState, 2);
        EXPECT_EQ(game().stateFrames, -1);
        EXPECT_EQ(game().lastRoundResult, c.result);
        EXPECT_EQ(F(0)->knockOutState, c.codeA);
        EXPECT_EQ(F(1)->knockOutState, c.codeB);
        EXPECT_EQ(game().byte1A, c.winner);
        EXPECT_EQ(game().word1F0, 1) << "the round number counts";
    }
}

TEST_F(RoundEndTest, ForcedResultsAndThePageRule) {
    game().short0A = 1;
    Store32(flow::kForcedResultAddress, 5);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 5);
    EXPECT_EQ(F(0)->knockOutState, 5) << "the first side loses";
    EXPECT_EQ(Load32(flow::kForcedResultAddress), 0u);
    EXPECT_EQ(game().byte1A, 1);

    game().roundResult = 0;
    game().computerSide = 1;
    game().soloFighter = 0;
    Codes(0, 0);
    Store32(flow::kForcedResultAddress, 6);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 6);
    EXPECT_EQ(F(0)->knockOutState, 6) << "the second side (fighter 0 here) loses";

    // With a page open a lone time-up decides the round; page 35 and a lost opponent make it 2.
    game().roundResult = 0;
    game::fight::GetPlayerSetupTable()->entries[0].mask = 1;
    *game::fight::PlayerItemWord(0, 35) = 1;
    Codes(0, 4);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 2);
    game().roundResult = 0;
    Codes(4, 0);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 4);
}

TEST_F(RoundEndTest, AttractPlayBooksNothing) {
    game().attractFlag = 1;
    Codes(0, 1);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 1);
    EXPECT_EQ(game().sceneState, 3);
    EXPECT_EQ(game().byte1A, 0);
    EXPECT_EQ(game().handOverSide, 1);
    EXPECT_EQ(F(1)->knockOutState, 1);
    EXPECT_EQ(F(0)->progressIndex, 0);
    EXPECT_EQ(game().word1F0, 0);
}

TEST_F(RoundEndTest, EachModesOutcomeWhenTheMatchIsWon) {
    struct Case {
        const char* name;
        int16_t mode;
        int lost;  // the fighter that lost the round
        int32_t boutCount, bout;
        uint8_t outcome;
    } cases[] = {
        {"mode 1, player wins", 1, 1, 5, 0, 3},
        {"mode 1, player wins the last bout", 1, 1, 0, 0, 5},
        {"mode 2, player loses", 2, 0, 5, 0, 4},
        {"mode 4, player wins", 4, 1, 5, 0, 3},
        {"mode 6, player wins", 6, 1, 0, 0, 10},
        {"mode 6, player loses", 6, 0, 0, 0, 4},
        {"mode 3", 3, 1, 0, 0, 14},
        {"mode 5", 5, 1, 0, 0, 15},
        {"mode 10", 10, 0, 0, 0, 16},
        {"mode 12", 12, 1, 0, 0, 1},
        {"mode 14, player wins", 14, 1, 0, 0, 11},
        {"mode 14, player loses", 14, 0, 0, 0, 13},
        {"mode 17", 17, 1, 0, 0, 17},
        {"mode 8: no outcome", 8, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoutine<void(GuestAddress)> pushA(&fight::PushOpponentToListA);
        FakeRoutine<void(GuestAddress)> pushB(&fight::PushOpponentToListB);
        FakeRoutine<void()> recover(&flow::RecoverPlayerLifeForStep);
        tried_.clear();
        game().gameMode = c.mode;
        game().roundResult = 0;
        game().outcomeCode = 0;
        game().boutCount = c.boutCount;
        game().word204 = c.bout;
        game().word220 = -1;
        for (int i = 0; i < 2; ++i) {
            F(i)->progressIndex = 1;
            F(i)->progressCount = 2;
        }
        Codes(c.lost == 0 ? 1 : 0, c.lost == 1 ? 1 : 0);
        flow::CheckRoundEnd();
        EXPECT_EQ(game().outcomeCode, c.outcome);
        EXPECT_EQ(game().byte1A, 1 - c.lost);
        EXPECT_EQ(F(1 - c.lost)->progressIndex, 2) << "the round win is booked";
        if (c.outcome == 4 && (c.mode == 1 || c.mode == 2)) {
            EXPECT_EQ(game().word220, c.lost);
        }
        if (c.outcome == 3) {
            EXPECT_EQ(game().word204, c.bout + 1) << "outcome 3 counts the bout";
        }
        if (c.mode == 6 && c.outcome == 10) {
            EXPECT_EQ(pushA.callCount(), 1u);
            EXPECT_EQ(recover.callCount(), 1u);
        }
        if (c.mode == 3 || c.mode == 5 || c.mode == 10 || c.mode == 12) {
            ASSERT_EQ(pushB.callCount(), 1u);
            EXPECT_EQ(std::get<0>(pushB.calls()[0]), F(1 - c.lost).Address());
            EXPECT_EQ(game().fighterE0, F(1 - c.lost).Address());
            EXPECT_EQ(game().playerSideCopy, 1 - c.lost);
        }
        const bool achieves = c.outcome == 3 || c.outcome == 5 || c.outcome == 10 || c.outcome == 11 || c.outcome == 17;
        ASSERT_EQ(tried_.size(), achieves ? 4u : 0u);
        if (achieves) {
            EXPECT_EQ(tried_[0].id, 25);
            EXPECT_EQ(tried_[0].argument, fight::kFighterRecord0Address);
            EXPECT_EQ(tried_[1].argument, fight::kFighterRecord1Address);
            EXPECT_EQ(tried_[3].id, 26);
        }
    }
}

TEST_F(RoundEndTest, RoundAchievementsOfResultsThreeAndTwo) {
    Codes(3, 0);
    flow::CheckRoundEnd();
    ASSERT_EQ(tried_.size(), 1u);
    EXPECT_EQ(tried_[0].id, 5);
    EXPECT_EQ(tried_[0].argument, fight::kFighterRecord1Address) << "the winner's record";
    tried_.clear();
    game().roundResult = 0;
    for (int i = 0; i < 2; ++i) F(i)->progressIndex = 0;
    Codes(0, 1);
    F(0)->health = 100.0f;
    flow::CheckRoundEnd();
    ASSERT_EQ(tried_.size(), 1u);
    EXPECT_EQ(tried_[0].id, 14);
}

TEST_F(RoundEndTest, DrawnMatchGetsOneExtraRoundThenIsResolved) {
    game().gameMode = 1;
    for (int i = 0; i < 2; ++i) {
        F(i)->progressIndex = 1;
        F(i)->progressCount = 2;
    }
    F(0)->damageUnit = 1.0f;
    Codes(1, 1);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 8);
    EXPECT_EQ(game().word21C, 1) << "one more round";
    EXPECT_EQ(game().byte1A, 0xFF);
    EXPECT_EQ(game().outcomeCode, 0);
    // The extra round drawn again: the second side (fighter 1) is given the match.
    game().roundResult = 0;
    Codes(1, 1);
    tried_.clear();
    flow::CheckRoundEnd();
    EXPECT_EQ(game().byte1A, 1);
    EXPECT_EQ(game().handOverSide, 0);
    EXPECT_EQ(F(1)->word1530, 1);
    EXPECT_EQ(F(1)->knockOutState, 0);
    EXPECT_EQ(game().outcomeCode, 4) << "the player (fighter 0) lost the bout";
    // The player's +0x1560 at 0.0 gives the match to the first side instead.
    game().roundResult = 0;
    for (int i = 0; i < 2; ++i) F(i)->progressIndex = 1;
    F(0)->damageUnit = 0.0f;
    Codes(1, 1);
    game().boutCount = 5;
    flow::CheckRoundEnd();
    EXPECT_EQ(game().byte1A, 0);
    EXPECT_EQ(game().outcomeCode, 3);
    ASSERT_EQ(tried_.size(), 6u) << "25, 26 and, after an extra round in mode 1, 8";
    EXPECT_EQ(tried_[4].id, 8);
}

TEST_F(RoundEndTest, ModeThreeDrawnMatchStaysDrawn) {
    for (int i = 0; i < 2; ++i) {
        F(i)->progressIndex = 1;
        F(i)->progressCount = 2;
    }
    Codes(4, 4);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 10);
    EXPECT_EQ(game().outcomeCode, 14);
    EXPECT_EQ(F(0)->listB.short02, 1);
    EXPECT_EQ(F(1)->listB.short02, 1);
    EXPECT_EQ(game().word258, 1);
}

TEST_F(RoundEndTest, ModeThirteenBooksStatisticsAndClampsItsLevel) {
    game().gameMode = 13;
    struct Case {
        int32_t a, b;
        int32_t level, expectLevel;
        int16_t wins, draws, losses;
    } cases[] = {
        {0, 1, 3, 3, 1, 0, 0},  // the player (fighter 0) won: the level stays at 3
        {1, 0, 0, 0, 0, 0, 1},  // lost: the level stays at 0
        {0, 1, 1, 2, 1, 0, 0},
        {1, 1, 2, 2, 0, 1, 0},  // a drawn round
    };
    for (const Case& c : cases) {
        game().roundResult = 0;
        game().mode13Level = c.level;
        F(0)->listA.pushCount = 0;
        F(0)->listA.short02 = 0;
        F(0)->listA.short04 = 0;
        Codes(c.a, c.b);
        flow::CheckRoundEnd();
        EXPECT_EQ(game().mode13Level, c.expectLevel);
        EXPECT_EQ(F(0)->listA.pushCount, c.wins);
        EXPECT_EQ(F(0)->listA.short02, c.draws);
        EXPECT_EQ(F(0)->listA.short04, c.losses);
        EXPECT_EQ(game().outcomeCode, 0) << "mode 13 wins its match only on a time-up";
    }
    game().roundResult = 0;
    F(0)->health = 90.0f;
    Codes(4, 4);
    flow::CheckRoundEnd();
    EXPECT_EQ(game().roundResult, 4);
    EXPECT_EQ(game().byte1A, 0) << "the time-up winner, the first side, holds the match";
    EXPECT_EQ(game().outcomeCode, 0);
}

TEST_F(RoundEndTest, HistoryBytesAreWrittenOnlyForTheEightEntries) {
    game().gameMode = 4;
    struct Case {
        int16_t roundsWon;
        bool written;
    } cases[] = {{0, true}, {7, true}, {8, false}, {30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundsWon);
        game().roundResult = 0;
        F(0)->progressIndex = c.roundsWon;
        F(0)->progressCount = 100;
        F(1)->progressIndex = 3;
        // Guard bytes just past the list.
        const GuestAddress list = F(1).Address() + offsetof(FighterRecord, teamMembers);
        for (uint32_t b = 0; b < 8 * 40; ++b) Store8(list + b, 0xAA);
        Codes(0, 1);
        flow::CheckRoundEnd();
        const GuestAddress entry = list + 8 * static_cast<uint32_t>(c.roundsWon);
        if (c.written) {
            EXPECT_EQ(Load8(entry + 6), 3);
        } else {
            for (uint32_t b = 64; b < 8 * 40; ++b) ASSERT_EQ(Load8(list + b), 0xAA) << "byte " << b;
        }
        EXPECT_EQ(F(1)->knockOutState, 1) << "modes 4 and 5 keep the loser's code";
    }
}

// ---- the fight state ----

class FightStateTest : public RoundEndTest {
protected:
    FightStateTest() {
        game().timerSetting = 60;
        game().stateFrames = 5;
    }
    FakeRoutine<int32_t(GuestPtr<progress::MatchClock>, int32_t)> down_{&progress::CountDownClock};
    FakeRoutine<int32_t(GuestPtr<progress::MatchClock>, int32_t)> up_{&progress::AddClockFrames};
    FakeRoutine<void()> notice_{&flow::DrawNoticeBox};  // the lesson step's notice
    FakeRoutine<void(GuestAddress)> mode14_{&fight::SetUpMode14Opponent};
    FakeRoutine<void(float, float, int32_t, int32_t)> music_{&sound::SetMusicVolume};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, GuestAddress)> camera_{&camera::RunCameraCommand};
    FakeRoutine<void()> viewer_{&camera::RestartViewerCamera};
    FakeRoutine<void()> cpu_{&flow::StartComputerOpponents};
};

TEST_F(FightStateTest, FirstFrameSetsTheFightUpAndRunsTheFrame) {
    game().stateFrames = 0;
    down_.Returns(1);
    EXPECT_EQ(flow::SceneStateFight(), 0);
    EXPECT_EQ(game().sceneLength, flow::kNoEndFrame);
    ASSERT_EQ(kind_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(kind_.calls()[0]), 3);
    ASSERT_EQ(camera_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(camera_.calls()[0]), 4);
    EXPECT_EQ(mode14_.callCount(), 2u);
    EXPECT_EQ(Load32(flow::kInputReleaseFlagAddress), 1u);
    EXPECT_EQ(game().roundResult, 10) << "a round can be decided on the state's first frame";
    // Attract play and game mode 10 choose other cameras.
    game().stateFrames = 0;
    game().roundResult = 0;
    game().attractFlag = 1;
    down_.Returns(0);
    flow::SceneStateFight();
    EXPECT_EQ(std::get<1>(camera_.calls()[1]), 7);
    EXPECT_EQ(cpu_.callCount(), 1u);
    game().stateFrames = 0;
    game().attractFlag = 0;
    game().gameMode = 10;
    flow::SceneStateFight();
    EXPECT_EQ(viewer_.callCount(), 1u);
    EXPECT_EQ(camera_.callCount(), 2u);
}

TEST_F(FightStateTest, TimerAndTimeUpByMode) {
    struct Case {
        const char* name;
        int16_t mode;
        int32_t setting;
        int16_t hold;
        int32_t codeA, codeB;  // before
        int32_t downAmount;    // -1: not called
        uint32_t ups;
        int32_t afterA, afterB;
    } cases[] = {
        {"mode 3 time up", 3, 60, 0, 0, 0, 1, 1, 4, 4},
        {"negative setting: amount 0", 3, -1, 0, 0, 0, 0, 1, 4, 4},
        {"hold stops the clocks", 3, 60, 1, 0, 0, -1, 0, 0, 0},
        {"time up with a code set keeps it", 3, 60, 0, 3, 0, 1, 1, 3, 0},
        {"mode 6", 6, 60, 0, 0, 0, 1, 1, 4, 4},
        {"mode 7 gives no time-up code", 7, 60, 0, 0, 0, 1, 0, 0, 0},
        {"mode 13 overwrites both", 13, 60, 0, 3, 0, 1, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRoutine<int32_t(GuestPtr<progress::MatchClock>, int32_t)> down(&progress::CountDownClock);
        FakeRoutine<int32_t(GuestPtr<progress::MatchClock>, int32_t)> up(&progress::AddClockFrames);
        FakeRoutine<void()> check(&flow::CheckRoundEnd);
        down.Returns(1);
        game().gameMode = c.mode;
        game().timerSetting = c.setting;
        game().sceneHold = c.hold;
        game().timerSeconds = 42;
        Codes(c.codeA, c.codeB);
        flow::SceneStateFight();
        if (c.downAmount < 0) {
            EXPECT_EQ(down.callCount(), 0u);
        } else {
            ASSERT_EQ(down.callCount(), 1u);
            EXPECT_EQ(std::get<0>(down.calls()[0]).Address(), flow::kGameStateAddress + 0x9C);
            EXPECT_EQ(std::get<1>(down.calls()[0]), c.downAmount);
        }
        EXPECT_EQ(up.callCount(), c.ups);
        if (c.ups) {
            EXPECT_EQ(std::get<0>(up.calls()[0]).Address(), fight::kFighterRecord0Address + 0x456C);
        }
        EXPECT_EQ(F(0)->knockOutState, c.afterA);
        EXPECT_EQ(F(1)->knockOutState, c.afterB);
        EXPECT_EQ(check.callCount(), 1u);
        if (c.mode == 13) {
            EXPECT_EQ(game().timerSetting, 42);
        }
    }
}

TEST_F(FightStateTest, RestartWordSuspendsTheRoundButTheHudShowsTheSeconds) {
    GuestAddress hud = Alloc(sizeof(frontend::HudTask));
    GuestAddress timer = Alloc(0x100);
    GuestPtr<frontend::HudTask>(hud)->timer = GuestPtr<frontend::SpriteTask>(timer);
    Store32(frontend::kHudTaskPointerAddress, hud);
    game().restartWord = 1;
    game().timerSeconds = 37;
    flow::SceneStateFight();
    EXPECT_EQ(down_.callCount(), 0u);
    EXPECT_FLOAT_EQ(LoadFloat(timer + 0xC0), 37.0f);
}

TEST_F(FightStateTest, ModeFourteenPages) {
    game().gameMode = 14;
    down_.Returns(1);
    game::fight::GetPlayerSetupTable()->entries[0].mask = 0x00010001;
    struct Case {
        const char* name;
        int page0, page1;  // open pages on side 0 and side 1 (-1 none)
        int16_t rule28;
        int32_t afterA, afterB;
    } cases[] = {
        {"page 21 on both sides: fighter 1 loses", 21, 21, 0, 0, 4},
        {"page 21 on side 0", 21, -1, 0, 4, 0},
        {"page 28, short negative: the player loses", 28, -1, -1, 4, 0},
        {"page 28: the opponent loses", -1, 28, 0, 0, 4},
        {"page 69: the player loses", 69, -1, 0, 4, 0},
        {"page 70: the opponent loses", -1, 70, 0, 0, 4},
        {"no page: both", -1, -1, 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int p = 0; p < game::fight::kPlayerItemCount; ++p) {
            *game::fight::PlayerItemWord(0, p) = p == c.page0 ? 1 : 0;
            *game::fight::PlayerItemWord(1, p) = p == c.page1 ? 1 : 0;
        }
        Store16(0x8257DAFE, static_cast<uint16_t>(c.rule28));
        game().roundResult = 0;
        game().sceneHold = 1;  // the hold is not tested in mode 14
        Codes(0, 0);
        FakeRoutine<void()> check(&flow::CheckRoundEnd);
        flow::SceneStateFight();
        EXPECT_EQ(F(0)->knockOutState, c.afterA);
        EXPECT_EQ(F(1)->knockOutState, c.afterB);
    }
    // Page 35 runs the lesson step every frame; under the hold it only draws its notice.
    *game::fight::PlayerItemWord(0, 35) = 1;
    const auto before = flow::GetNoticeState()->frames;
    flow::SceneStateFight();
    EXPECT_EQ(notice_.callCount(), 1u);
    EXPECT_EQ(flow::GetNoticeState()->frames, before) << "the hold keeps the lesson's counters";
}

}  // namespace
