// What the scene state handlers share: scaled frame counts, the skip check
// with its blinking prompt, and the booking of a bout's outcome.
#include <cmath>
#include <cstdint>
#include <limits>

#include "../flow_fixture.h"
#include "game/render/debugtext/debug_print.h"
#include "game/progress/presence.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/play_record.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/hud_wipe.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;
using fight::kFighterRecord0Address;
using fight::kFighterRecord1Address;

constexpr GuestAddress kPromptX = 0x82003D10;
constexpr GuestAddress kPromptYState4 = 0x820126DC;
constexpr GuestAddress kPromptFormat = 0x820126D0;
constexpr uint32_t kStart = 0x8000;

class SceneHandlerTest : public FlowTest {
protected:
    SceneHandlerTest() {
        StoreFloat(kPromptX, 40.0f);
        StoreFloat(kPromptYState4, 300.0f);
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
            GetFighterRecord(i)->padNumber = static_cast<int8_t>(i);
        }
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    GuestPtr<input::PadInputRecord> Pad(int p) {
        return GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + p;
    }

    guest::testing::HeldHudWipe popup_{Alloc(sizeof(framework::TaskNode)), Alloc(4)};
    FakeRoutine<void(float, float, GuestAddress, int32_t, GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
};

TEST_F(SceneHandlerTest, SkipCheck) {
    struct Case {
        const char* name;
        uint8_t kind0, kind1;
        int32_t frame;
        int16_t mode;
        int32_t state, restart, popup;
        uint8_t byte12, outcome;
        int8_t handOverSide;
        uint32_t frameCount, promptFlag;
        bool press0, press1;
        // expected
        bool skipped;
        size_t prompts;
    } cases[] = {
        {"a press on frame 9 does nothing", 0, 1, 9, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, true, false, false, 0},
        {"a press on frame 10 ends the wait", 0, 1, 10, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, true, false, true, 1},
        {"no prompt before the limit is reached", 0, 1, 99, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, false, false, false, 1},
        {"at the limit nothing happens", 0, 1, 100, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, true, false, false, 0},
        {"online outside state 20 nobody skips", 0, 0, 20, 17, 5, 0, 0, 0, 0, 0, 0x10, 0, true, true, false, 0},
        {"online in state 20", 0, 0, 20, 17, 20, 0, 0, 0, 0, 0, 0x10, 0, true, false, true, 1},
        {"the restart word stops it", 0, 0, 20, 1, 5, 1, 0, 0, 0, 0, 0x10, 0, true, true, false, 0},
        {"an open pop-up stops it", 0, 0, 20, 1, 5, 0, 1, 0, 0, 0, 0x10, 0, true, true, false, 0},
        {"computer sides never skip", 1, 2, 20, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, true, true, false, 0},
        {"the second side skips", 1, 0, 20, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, false, true, true, 1},
        {"two human sides: one prompt a frame", 0, 0, 20, 1, 5, 0, 0, 0, 0, 0, 0x10, 0, false, false, false, 1},
        {"mode 12: the hand-over side is left", 0, 0, 20, 12, 5, 0, 0, 1, 1, 0, 0x10, 0, true, false, false, 1},
        {"mode 12: the other side skips", 0, 0, 20, 12, 5, 0, 0, 1, 1, 0, 0x10, 0, false, true, true, 1},
        {"mode 12 without an outcome", 0, 0, 20, 12, 5, 0, 0, 1, 0, 0, 0x10, 0, true, false, true, 1},
        {"blink off: the button still works", 0, 1, 20, 1, 5, 0, 0, 0, 0, 0, 0x20, 0, true, false, true, 0},
        {"a prompt already drawn this frame", 0, 1, 20, 1, 5, 0, 0, 0, 0, 0, 0x10, 1, true, false, true, 0},
    };
    const int32_t limit = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetFighterRecord(0)->controlKind = c.kind0;
        GetFighterRecord(1)->controlKind = c.kind1;
        game().stateFrames = c.frame;
        game().gameMode = c.mode;
        game().sceneState = c.state;
        game().restartWord = c.restart;
        game().byte12 = c.byte12;
        game().outcomeCode = c.outcome;
        game().handOverSide = c.handOverSide;
        popup_.Set(c.popup);
        input::PadTime()->frameCounter = c.frameCount;
        Store32(flow::kDebugCaptionFlagAddress, c.promptFlag);
        Pad(0)->pressed = c.press0 ? kStart | 1 : 1;
        Pad(1)->pressed = c.press1 ? kStart : 0;
        size_t prompts = print_.callCount();
        flow::CheckSceneSkip(limit);
        EXPECT_EQ(game().stateFrames, c.skipped ? limit : c.frame);
        EXPECT_EQ(print_.callCount() - prompts, c.prompts);
        EXPECT_EQ(Load32(flow::kDebugCaptionFlagAddress), c.prompts != 0 ? 1u : c.promptFlag);
    }
}

TEST_F(SceneHandlerTest, APressOnTheFirstSideEndsTheCheckForTheSecond) {
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(1)->controlKind = 0;
    game().stateFrames = 30;
    Pad(0)->pressed = kStart;
    Pad(1)->pressed = kStart;
    input::PadTime()->frameCounter = 0;
    flow::CheckSceneSkip(50);
    EXPECT_EQ(game().stateFrames, 50);
}

TEST_F(SceneHandlerTest, ASideWithoutAPadOfTheBlockReadsNone) {
    // Words before the pad records, where pad -1 would read.
    Store32(input::kPadTimeStateAddress - 136 + 4, 0xFFFFFFFF);
    Store32(input::kPadTimeStateAddress + 13 * 136 + 4, 0xFFFFFFFF);
    GetFighterRecord(1)->controlKind = 1;
    GetFighterRecord(0)->controlKind = 0;
    input::PadTime()->frameCounter = 0;
    for (int8_t pad : {int8_t{-1}, int8_t{13}}) {
        GetFighterRecord(0)->padNumber = pad;
        game().stateFrames = 30;
        flow::CheckSceneSkip(50);
        EXPECT_EQ(game().stateFrames, 30) << int{pad};
    }
}

TEST_F(SceneHandlerTest, ThePromptSitsLowerInState4) {
    game().textLanguage = 2;
    input::PadTime()->frameCounter = 0x30;
    const GuestAddress text = text::LookupText(0x7000093, 2);
    for (int32_t state : {4, 5}) {
        game().sceneState = state;
        Store32(flow::kDebugCaptionFlagAddress, 0);
        flow::DrawSkipPrompt();
        ASSERT_FALSE(print_.calls().empty());
        EXPECT_EQ(print_.calls().back(), std::make_tuple(40.0f, state == 4 ? 300.0f : 40.0f, kPromptFormat, -1, text));
        EXPECT_EQ(Load32(flow::kDebugCaptionFlagAddress), 1u);
    }
    flow::DrawSkipPrompt();
    EXPECT_EQ(print_.callCount(), 2u) << "once a frame";
}

TEST_F(SceneHandlerTest, ScaledFrames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float factor, value;
        int32_t frames;
    } cases[] = {
        {1.0f, 60.0f, 60},         {0.5f, 2.0f, 4},
        {2.0f, 3.0f, 1},           {1.0f, 2.9f, 2},
        {1.0f, -2.9f, -2},         {0.0f, 1.0f, INT32_MAX},
        {1.0f, nan, INT32_MIN},    {0.0f, 0.0f, INT32_MIN},
        {1.0f, 3.0e9f, INT32_MAX}, {1.0f, -3.0e9f, INT32_MIN},
        {0.0f, -1.0f, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor * 1000 + c.value);
        input::PadTime()->frameStepFactor = c.factor;
        EXPECT_EQ(flow::ScaledFrames(c.value), c.frames);
        EXPECT_EQ(flow::ScaledFramesByReciprocal(c.value), c.frames);
    }
    // The two forms round differently: value / factor against (1 / factor) x value.
    input::PadTime()->frameStepFactor = 0.3f;
    const float value = 0.9f;
    EXPECT_EQ(flow::ScaledFrames(value), static_cast<int32_t>(value / 0.3f));
    EXPECT_EQ(flow::ScaledFramesByReciprocal(value), static_cast<int32_t>((1.0f / 0.3f) * value));
}

// ---- the bout's outcome ----

class BoutOutcomeTest : public SceneHandlerTest {
protected:
    BoutOutcomeTest() {
        flow::GetPlayRecord()->sideCharacter[0] = 2;
        flow::GetPlayRecord()->sideCharacter[1] = 5;
        flow::GetPlayRecord()->matchKind = 19;
        GetFighterRecord(0)->controlKind = 0;
        GetFighterRecord(1)->controlKind = 0;
        game().gameMode = 4;
        game().word160 = 7;
    }
    uint32_t Wins(int character) {
        const auto& counts = flow::GetPlayRecord()->characters[character];
        return counts.wins[0] + counts.wins[1];
    }
    FakeRoutine<int32_t(int32_t, int32_t)> presence_{GUEST_ADDRESS_OF(progress::UpdateUserPresenceContexts)};
};

TEST_F(BoutOutcomeTest, OutcomesThatOnlyBook) {
    struct Case {
        uint8_t outcome;
        int32_t modeArgument;
        bool booked;
        uint32_t kind;
    } cases[] = {{0, 0, false, 19}, {0xFF, 0, false, 19}, {14, 1, true, 17},
                 {17, 0, true, 8},  {3, 0, false, 19},    {13, 0, false, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.outcome});
        flow::GetPlayRecord()->matchKind = 19;
        game().outcomeCode = c.outcome;
        game().modeSetB = c.modeArgument;
        game().byte1A = 1;
        const uint32_t before = Wins(5);
        flow::RecordBoutOutcome();
        EXPECT_EQ(flow::GetPlayRecord()->matchKind, c.kind);
        EXPECT_EQ(Wins(5) - before, c.booked ? 1u : 0u) << "side 1's character won";
        EXPECT_EQ(game().gameMode, 4) << "nothing handed over";
        EXPECT_EQ(game().outcomeCode, c.outcome);
        EXPECT_EQ(GetFighterRecord(1)->controlKind, 0);
    }
    EXPECT_EQ(presence_.callCount(), 0u);
}

TEST_F(BoutOutcomeTest, OutcomesOneAndTwoHandTheGameToModeOne) {
    struct Case {
        uint8_t outcome;
        bool shownIsOpponent;
        // expected
        uint8_t outcomeAfter;
        int32_t word160;
    } cases[] = {{1, false, 2, 0}, {2, false, 2, 0}, {1, true, 1, 7}, {2, true, 2, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.outcome} * 10 + c.shownIsOpponent);
        const GuestAddress f = kFighterRecord1Address;
        GetFighterRecord(1)->controlKind = 0;
        GetFighterRecord(1)->controlMode = 1;
        Store32(f + flow::kFighterMatchFlags, 4);
        Store32(f + flow::kFighterMatchCount, 4);
        game().gameMode = 4;
        game().word160 = 7;
        game().outcomeCode = c.outcome;
        game().handOverSide = 1;
        game().byte1A = 0;
        game().playerSideCopy = 9;
        game().fighterE0 = c.shownIsOpponent ? kFighterRecord0Address : kFighterRecord1Address;
        const uint32_t before = Wins(2);
        size_t presence = presence_.callCount();
        flow::RecordBoutOutcome();
        EXPECT_EQ(GetFighterRecord(1)->controlKind, 1);
        EXPECT_EQ(Load32(f + flow::kFighterMatchFlags), 0u);
        EXPECT_EQ(Load32(f + flow::kFighterMatchCount), 0u);
        EXPECT_EQ(GetFighterRecord(1)->controlMode, 3);
        EXPECT_EQ(Wins(2) - before, 1u) << "side 0's character won";
        EXPECT_EQ(game().outcomeCode, c.outcomeAfter);
        EXPECT_EQ(game().word160, c.word160);
        EXPECT_EQ(game().fighterE0, kFighterRecord0Address);
        EXPECT_EQ(game().playerSideCopy, 0);
        EXPECT_EQ(game().gameMode, 1);
        EXPECT_EQ(game().controllingPlayer, kFighterRecord0Address) << "the sides assigned again";
        ASSERT_EQ(presence_.callCount(), presence + 1);
        EXPECT_EQ(presence_.calls().back(), std::make_tuple(0, 0));
    }
}

TEST_F(BoutOutcomeTest, ASideByteNamingNeitherFighterOnlyBooks) {
    game().outcomeCode = 1;
    game().handOverSide = 5;
    game().byte1A = 1;
    const uint32_t before = Wins(5);
    flow::RecordBoutOutcome();
    EXPECT_EQ(Wins(5) - before, 1u);
    EXPECT_EQ(game().gameMode, 4);
    EXPECT_EQ(game().outcomeCode, 1);
    EXPECT_EQ(presence_.callCount(), 0u);
}

}  // namespace
