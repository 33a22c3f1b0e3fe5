// The lesson controller: the notices, each lesson's rule and limit, the end
// of the nine lessons and the hold.
#include "../flow_fixture.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/lessons.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "support/fake_routine.h"
#include "game/sound/sound_requests.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

class LessonTest : public FlowTest {
protected:
    LessonTest() {
        game().controllingPlayer = fight::kFighterRecord0Address;
        game().opponentFighter = fight::kFighterRecord1Address;
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    flow::NoticeState& notice() { return *flow::GetNoticeState(); }
    GuestPtr<FighterRecord> P() { return GetFighterRecord(0); }
    GuestPtr<FighterRecord> O() { return GetFighterRecord(1); }

    // Runs frames until the notice kind differs from `kind` or `limit`
    // frames; answers the frames run, -1 at the limit.
    int RunWhile(int16_t kind, int limit, const std::function<void(int)>& each = {}) {
        for (int f = 0; f < limit; ++f) {
            if (each) each(f);
            flow::RunLessonStep();
            if (notice().kind != kind) return f + 1;
        }
        return -1;
    }

    FakeRoutine<void()> box_{&flow::DrawNoticeBox};
    FakeRoutine<uint32_t(GuestAddress)> prompt_{&flow::PollStartPrompt};
    FakeRoutine<void(GuestAddress, int32_t)> kind_{&flow::SetSceneKindForMode};
    FakeRoutine<void(int32_t)> presets_{&opponent::LoadCpuPresets};
    FakeRoutine<void(GuestAddress, int32_t)> level_{&opponent::SetCpuLevel};
    FakeRoutine<void(GuestAddress, int32_t)> controller_{&opponent::InitCpuController};
    FakeRoutine<void(GuestAddress)> work_{&opponent::ResetCpuWorkAreas};
    FakeRoutine<int32_t(int32_t, int32_t)> sound_{&sound::PlayCategory3Sound};
    FakeRoutine<int32_t(GuestAddress, GuestAddress)> award_{&progress::TryAwardAchievement};
};

TEST_F(LessonTest, TheNoticeIsDismissedByThePromptOrAfter600Frames) {
    EXPECT_EQ(RunWhile(0, 1000), 601);
    EXPECT_EQ(notice().kind, 1);
    EXPECT_EQ(notice().frames, 0);
    EXPECT_EQ(P()->holdRequest, 1);
    EXPECT_EQ(O()->controlMode, 5);
    EXPECT_EQ(presets_.callCount(), 1u);
    notice().kind = 0;
    prompt_.ReturnsInOrder({0, 0, 0x8000});
    EXPECT_EQ(RunWhile(0, 1000), 3);
}

TEST_F(LessonTest, EachLessonCountsItsConditionOncePerFrameUntilItsLimitIsPassed) {
    struct Case {
        int16_t lesson;
        std::function<void()> meet;
        int32_t actionCode, level, frames;
    };
    const std::vector<Case> cases = {
        {0,
         [&] {
             P()->byteVariables[34] = 1;
             P()->actionClass = 1;
         },
         25, 0, 3},
        {0,
         [&] {
             P()->byteVariables[34] = 1;
             P()->attackValues[0] = 1;
         },
         25, 0, 3},
        {1,
         [&] {
             P()->byteVariables[34] = 1;
             P()->attackValues[1] = 2;
         },
         8, 0, 2},
        {2,
         [&] {
             P()->byteVariables[34] = 1;
             P()->actionClass = 3;
             P()->actionKind = 5;
         },
         3, 0, 2},
        {3, [&] { P()->byteVariables[15] = 1; }, 50, 5, 6},
        {4, [&] { P()->shortVariables[10] = -3; }, 9, 0, 101},
        {5, [&] { P()->byteVariables[28] = 1; }, 7, 0, 101},
        {6, [&] { P()->byteVariables[45] = 1; }, 37, 0, 4},
        {7, [&] { O()->byteVariables[45] = 1; }, 32, 6, 4},
        {8, [&] { P()->shortVariables[19] = 2; }, 9, 0, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson);
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            for (auto& b : f->byteVariables) b = 0;
            for (auto& v : f->shortVariables) v = 0;
            f->actionClass = 0;
            f->actionKind = 0;
            for (auto& v : f->attackValues) v = 0;
        }
        notice().kind = 1;
        notice().frames = 0;
        notice().lesson = c.lesson;
        notice().successes = 0;
        EXPECT_EQ(RunWhile(1, 50), -1) << "nothing counts while the condition does not hold";
        EXPECT_EQ(notice().successes, 0);
        c.meet();
        EXPECT_EQ(RunWhile(1, 1000), c.frames);
        EXPECT_EQ(notice().kind, 2);
        EXPECT_EQ(O()->controlMode, c.actionCode);
        ASSERT_GE(level_.callCount(), 1u);
        EXPECT_EQ(std::get<1>(level_.calls().back()), c.level);
    }
}

TEST_F(LessonTest, LessonOneAgainstKind28UsesActionCodeFive) {
    notice().kind = 1;
    notice().lesson = 1;
    P()->colourA = 28;
    flow::RunLessonStep();
    EXPECT_EQ(O()->controlMode, 5);
    ASSERT_EQ(controller_.callCount(), 1u);
    EXPECT_EQ(controller_.calls()[0],
              std::make_tuple(::game::opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize, 5));
}

TEST_F(LessonTest, ClearingTheLastLessonAwardsOnceAndEndsTheRound) {
    notice().kind = 2;
    notice().lesson = 8;
    prompt_.Returns(0x8000);
    flow::RunLessonStep();
    EXPECT_EQ(notice().kind, 3);
    EXPECT_EQ(notice().lesson, 9);
    ASSERT_EQ(award_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(award_.calls()[0]), 0u);
    for (int f = 0; f < 5; ++f) flow::RunLessonStep();
    EXPECT_EQ(award_.callCount(), 1u);
    EXPECT_EQ(O()->knockOutState, 4) << "the opponent's end code ends the round";
    EXPECT_EQ(P()->holdRequest, 0);
    EXPECT_EQ(notice().kind, 3);
    P()->knockOutState = 1;
    flow::RunLessonStep();
    EXPECT_EQ(notice().kind, 4) << "the player's end code turns the notice to the round's end";
}

TEST_F(LessonTest, AClearedLessonBelowTheNinthShowsTheNextNotice) {
    notice().kind = 2;
    notice().lesson = 3;
    EXPECT_EQ(RunWhile(2, 1000), 601);
    EXPECT_EQ(notice().kind, 0);
    EXPECT_EQ(notice().lesson, 4);
    EXPECT_EQ(award_.callCount(), 0u);
    ASSERT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), 21);
}

TEST_F(LessonTest, TheHoldKeepsTheCountersAndOnlyDrawsTheNotice) {
    for (int16_t kind : {int16_t{0}, int16_t{1}, int16_t{4}, int16_t{5}}) {
        const size_t drawn = box_.callCount();
        game().sceneHold = 1;
        notice().kind = kind;
        notice().frames = 7;
        notice().successes = 2;
        P()->byteVariables[34] = 1;
        P()->actionClass = 1;
        flow::RunLessonStep();
        EXPECT_EQ(notice().kind, kind);
        EXPECT_EQ(notice().frames, 7);
        EXPECT_EQ(notice().successes, 2);
        EXPECT_EQ(box_.callCount() - drawn, kind < 5 ? 1u : 0u);
    }
    EXPECT_EQ(kind_.callCount(), 0u);
}

}  // namespace
