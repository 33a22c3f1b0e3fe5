// Stage choice of the game modes: the course stages of mode 1 with their use
// counts, the scripted stages of modes 2 and 6, the random stage with its
// cooldowns and variants, the mode filters and the draw bounds.
#include <set>
#include <vector>

#include "../../fight/records/fighter_fixture.h"
#include "game/fight/records/character_info.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/random.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

class StageRulesTest : public FighterTest {
protected:
    StageRulesTest() {
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        StoreFloat(game::flow::kStageDrawRangeAddress, 17.0f);
        StoreFloat(game::flow::kStageCooldownDrawRangeAddress, 10.0f);
        StoreFloat(game::flow::kStageVariantRange12Address, 3.0f);
        StoreFloat(game::flow::kStageVariantRange14Address, 4.0f);
        StoreFloat(::game::image::kStageVariantRange15, 3.0f);
        StoreFloat(game::flow::kStageVariantRange16Address, 3.0f);
        game().controllingPlayer = f0.Address();
        game().opponentFighter = f1.Address();
        for (be<int16_t>& m : tables().pickTable) m = -1;
        framework::MersenneTwisterSeed(1234);
        framework::CrtSrand(77);
        available_.Invokes([this](int32_t stage, int32_t, int32_t) { return open_.count(stage) != 0 ? 1 : 0; });
    }

    static flow::GameState& game() { return *flow::GetGameState(); }
    static game::flow::StageTables& tables() { return *game::flow::GetStageTables(); }

    std::set<int32_t> open_ = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available_{&progress::GetThreeColumnEntry};
    FakeRoutine<int16_t(int32_t, int32_t)> homes_{&GetCharacterModeValue};
    FakeRoutine<void()> sides_{&flow::AssignPlayerSides};
};

TEST_F(StageRulesTest, CourseStepsSevenAndLaterUseTheirFixedStages) {
    game().gameMode = 1;
    struct Case {
        int32_t step;
        int32_t stage;
    };
    for (const Case c : {Case{7, 4}, Case{8, 11}, Case{9, 11}}) {
        SCOPED_TRACE(c.step);
        game().word204 = c.step;
        EXPECT_EQ(game::flow::ChooseMatchStage(-1), c.stage);
        EXPECT_EQ(tables().pickTable[c.step], c.stage);
    }
    EXPECT_EQ(tables().useCount[11], 2);  // step 9 counts stage 11 again
    EXPECT_EQ(tables().useCount[4], 1);
    EXPECT_EQ(sides_.callCount(), 0u);
}

TEST_F(StageRulesTest, CourseStepKeepsItsStageOnAReplay) {
    game().gameMode = 1;
    game().word204 = 3;
    homes_.Returns(9);
    const int32_t first = game::flow::ChooseMatchStage(0x205);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(tables().pickTable[1], 5);  // the requested id only
    homes_.Returns(10);
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), first);  // a continue: the earlier attempt's stage
    EXPECT_EQ(tables().useCount[9], 2);
    EXPECT_EQ(sides_.callCount(), 2u);
}

TEST_F(StageRulesTest, CourseTakesTheFirstUnusedAvailableHomeStage) {
    game().gameMode = 1;
    game().word204 = 2;
    f1->characterId = 6;
    homes_.ReturnsInOrder({40, 5, 3, 8});  // 40 is no stage id
    tables().useCount[5] = 1;
    open_.erase(3);
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 8);
    ASSERT_EQ(homes_.callCount(), 4u);
    EXPECT_EQ(std::get<0>(homes_.calls()[0]), 6);
    EXPECT_EQ(std::get<1>(homes_.calls()[3]), 3);
}

TEST_F(StageRulesTest, CourseDrawSkipsStepStagesAndUsedOnes) {
    game().gameMode = 1;
    homes_.Returns(4);  // the home stage is a scripted step's, and used
    tables().useCount[4] = 1;
    std::set<int32_t> seen;
    for (int32_t step = 1; step <= 6; ++step) {
        game().word204 = step;
        seen.insert(game::flow::ChooseMatchStage(-1));
    }
    EXPECT_EQ(seen.size(), 6u);  // each stage once per run
    EXPECT_EQ(seen.count(4) + seen.count(11), 0u);
}

TEST_F(StageRulesTest, CourseWithNoStageLeftStopsAtTheDrawBound) {
    game().gameMode = 1;
    game().word204 = 2;
    homes_.Returns(-1);
    for (be<int16_t>& count : tables().useCount) count = 1;
    open_ = {4, 7, 11};
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 7);  // the first available stage, counts ignored
    open_ = {4, 11};
    game().word204 = 3;
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 0);  // nothing at all: stage 0
}

TEST_F(StageRulesTest, ScriptedModesFollowTheirTables) {
    const GuestAddress steps = Alloc(8);
    Store16(steps + 2, 0x30C);
    Store16(steps + 6, 2);
    GuestPtr<game::flow::CourseRecord> course(game::flow::kCourseRecordTableAddress + 12 * 4);
    course->stepCount = 2;
    course->stepList = steps;
    game().gameMode = 2;
    game().word24 = 4;
    game().word204 = 1;
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 0x30C);
    game().word204 = 2;
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 2);

    game().gameMode = 6;
    game().word24 = 1;
    game().word204 = 5;
    flow::CurrentStage()->stageKind = 0x10D;
    GuestPtr<game::flow::Mode6StepEntry> entry = game::flow::GetMode6StepEntry(5);
    entry->stageCode = 0;
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 0x10D);  // the stage stays
    entry->stageCode = 9;
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 9);
    entry->stageCode = -2;
    const int32_t drawn = game::flow::ChooseMatchStage(-1);
    EXPECT_EQ(tables().cooldown[drawn & 0xFF], 8);
}

TEST_F(StageRulesTest, SoloModesTakeThePlayersStageAndOthersKeepARequest) {
    FakeRoutine music(&flow::GetCharacterSceneMusicId);
    music.Returns(14);
    f0->characterId = 21;
    for (int16_t mode : {9, 15}) {
        game().gameMode = mode;
        EXPECT_EQ(game::flow::ChooseMatchStage(3), 14);
    }
    EXPECT_EQ(std::get<0>(music.calls()[0]), 21);
    game().gameMode = 11;
    EXPECT_EQ(game::flow::ChooseMatchStage(0x80F), 0x80F);  // variant bits kept
    EXPECT_EQ(tables().pickTable[1], 15);                   // the id only
    const int32_t drawn = game::flow::ChooseMatchStage(-1);
    EXPECT_EQ(tables().cooldown[drawn & 0xFF], 8);
}

TEST_F(StageRulesTest, ModeFiltersRejectTheirCodes) {
    struct Case {
        int16_t mode;
        int32_t extended;
        int32_t code;
        int32_t allowed;
    };
    const Case cases[] = {
        {3, 0, 15, 0},    {5, 1, 0x30F, 0}, {3, 0, 14, 1},    {6, 1, 4, 0},  {6, 1, 6, 0},  {6, 1, 0x110, 0},
        {6, 1, 0x20E, 0}, {6, 1, 0x810, 0}, {6, 1, 0x710, 1}, {6, 0, 15, 1}, {8, 1, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        game().gameMode = c.mode;
        game().modeSetB = c.extended;
        EXPECT_EQ(game::flow::IsStageAllowedForMode(c.code), c.allowed);
    }
}

TEST_F(StageRulesTest, ExtendedModeSixNeverDrawsItsExcludedStages) {
    game().gameMode = 6;
    game().modeSetB = 1;
    for (int i = 0; i < 300; ++i) {
        const int32_t code = game::flow::PickRandomStage();
        const int32_t id = code & 0xFF;
        EXPECT_TRUE(id != 4 && id != 6 && id != 15) << code;
        EXPECT_TRUE(code != 0x110 && code != 0x20E && code != 0x810) << code;
        EXPECT_EQ(std::get<1>(available_.calls().back()), 2);  // the extended column
    }
}

TEST_F(StageRulesTest, VariantsFollowTheirStages) {
    game().gameMode = 11;
    std::set<int32_t> codes;
    for (int i = 0; i < 400; ++i) codes.insert(game::flow::PickRandomStage());
    for (int32_t code : codes) {
        const int32_t id = code & 0xFF;
        const int32_t v = code >> 8;
        SCOPED_TRACE(code);
        if (id == 12 || id == 13) EXPECT_LT(v, 3);
        else if (id == 14) EXPECT_LT(v, 4);
        else if (id == 15) EXPECT_TRUE(v >= 4 && v <= 6);
        else if (id == 16) EXPECT_TRUE(v == 1 || v == 7 || v == 8);
        else EXPECT_EQ(v, 0);
    }
    EXPECT_TRUE(codes.count(0x810) != 0 || codes.count(0x710) != 0);
}

TEST_F(StageRulesTest, CooldownsCountDownAndTeamStepsRememberTheirStage) {
    game().gameMode = 10;
    open_ = {5};
    EXPECT_EQ(game::flow::PickRandomStage(), 5);
    EXPECT_EQ(tables().cooldown[5], 8);
    tables().cooldown[2] = 3;
    game::flow::PickRandomStage();
    EXPECT_EQ(tables().cooldown[2], 2);
    game::flow::ClearStageCooldowns();
    for (uint8_t c : tables().cooldown) EXPECT_EQ(c, 0);

    game().gameMode = 4;
    game().word204 = 2;
    open_ = {9};
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 9);
    EXPECT_EQ(tables().pickTable[2], 9);
    EXPECT_EQ(std::get<2>(available_.calls().back()), 1);  // the unlock check is skipped
    open_ = {3};
    EXPECT_EQ(game::flow::ChooseMatchStage(-1), 9);  // a replayed step
}

TEST_F(StageRulesTest, DrawsOutsideTheStageIdsAreRefusedAndTheBoundAnswersAFallback) {
    game().gameMode = 11;
    StoreFloat(game::flow::kStageDrawRangeAddress, 200.0f);  // most draws name no stage
    for (int i = 0; i < 50; ++i) EXPECT_LT(game::flow::PickRandomStage() & 0xFF, game::flow::kStageIds);
    for (const auto& call : available_.calls()) EXPECT_LT(std::get<0>(call), game::flow::kStageIds);

    StoreFloat(game::flow::kStageDrawRangeAddress, 17.0f);
    open_ = {};
    const size_t before = available_.callCount();
    EXPECT_EQ(game::flow::PickRandomStage(), 0);  // nothing available: stage 0
    EXPECT_EQ(available_.callCount() - before,
              static_cast<size_t>(game::flow::kMaxSelectionDraws) + game::flow::kStageIds);

    // Every stage cooling down: the first available one, cooldowns ignored.
    open_ = {6, 9};
    for (uint8_t& c : tables().cooldown) c = 200;
    StoreFloat(game::flow::kStageCooldownDrawRangeAddress, 1.0f);
    EXPECT_EQ(game::flow::PickRandomStage(), 6);
}

TEST_F(StageRulesTest, TheSameGeneratorStateGivesTheSameStages) {
    game().gameMode = 11;
    auto run = [] {
        game::flow::ClearStageCooldowns();
        framework::MersenneTwisterSeed(99);
        framework::CrtSrand(5);
        std::vector<int32_t> codes;
        for (int i = 0; i < 40; ++i) codes.push_back(game::flow::PickRandomStage());
        return codes;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
