// The intro caption group, the scene caption and the word row reveal,
// through the task runner.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flow/scenes/scene_support.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/elements/captions.h"
#include "game/flow/match/word_reveal.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/elements/text_popup.h"
#include "caption_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using game::text::testing::AsDouble;
using guest::testing::FakeRoutine;

namespace {

using game::text::testing::CaptionTest;

TEST_F(CaptionTest, TheKindAndTheModeByteChooseTheCaption) {
    struct Case {
        int16_t kind;
        uint8_t modeByte, selected;
        bool words;
    } cases[] = {{9, 0, 255, true},   {8, 0, 255, true}, {10, 0, 255, true}, {7, 0, 255, false},
                 {11, 0, 255, false}, {9, 17, 0, false}, {9, 14, 1, false},  {9, 17, 255, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << int(c.modeByte) << " " << int(c.selected));
        Store16(g_captionImageData.captionKindField, static_cast<uint16_t>(c.kind));
        Store8(g_captionImageData.modeByteField, c.modeByte);
        Store8(g_captionImageData.selectedFighterField, c.selected);
        SpawnIntroCaption(1);
        Frame();
        EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateWordCaption), 1), c.words ? 1 : 0);
        EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateNameCaption), 1), c.words ? 0 : 1);
        GuestPtr<TaskNode> group = MatchText()->introCaptionSlot;
        ASSERT_TRUE(group);
        EXPECT_EQ(group->command, 0);
        group->state = framework::kTaskStateFinish;
        Frame();
        EXPECT_FALSE(MatchText()->introCaptionSlot) << "the end routine frees the slot";
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(CaptionTest, TheWordsTouchAndTheLineIsCentred) {
    Store16(g_captionImageData.captionKindField, 9);
    SpawnIntroCaption(1);
    Frame();
    EXPECT_EQ(sounds_, std::vector<int32_t>{26});
    std::vector<float> centres;
    std::vector<GuestAddress> seen;
    for (int f = 0; f < 20; ++f) {
        for (GuestPtr<TaskNode> p : Popups()) {
            if (std::find(seen.begin(), seen.end(), p.Address()) != seen.end()) continue;
            seen.push_back(p.Address());
            centres.push_back(TextPopupOf(p)->x);
        }
        Frame();
    }
    // Widths 20, 40, 10, 60: total 130, left 641 - 65.
    const std::vector<float> expected = {576 + 10, 576 + 20 + 20, 576 + 60 + 5, 576 + 70 + 30};
    ASSERT_EQ(centres.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(centres[i], expected[i]) << i;
    for (GuestPtr<TaskNode> p : Popups()) {
        EXPECT_EQ(static_cast<int32_t>(TextPopupOf(p)->style), 10);
        EXPECT_EQ(float(TextPopupOf(p)->y), 503.0f);
    }
}

TEST_F(CaptionTest, GameModeElevenRunsAndSoundsButShowsNothing) {
    flow::GetGameState()->gameMode = 11;
    Store16(g_captionImageData.captionKindField, 9);
    SpawnIntroCaption(1);
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(sounds_, std::vector<int32_t>{26});
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(LiveTasks(), 2);
}

TEST_F(CaptionTest, ASecondGroupEndsTheFirstAndLeavingStateFiveEndsIt) {
    SpawnIntroCaption(0);
    Frame();
    GuestPtr<TaskNode> first = MatchText()->introCaptionSlot;
    SpawnIntroCaption(0);
    Frame();
    GuestPtr<TaskNode> second = MatchText()->introCaptionSlot;
    Frame();  // the old group, already visited in that frame, ends in the next pass
    EXPECT_NE(first.Address(), second.Address());
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateNameCaption), 1), 1) << "one group and its caption";
    flow::GetGameState()->sceneState = 4;
    Frame();
    EXPECT_EQ(LiveTasks(), 0);
    EXPECT_FALSE(MatchText()->introCaptionSlot);
    // The unbound group runs on outside state 5, until a new group replaces it.
    SpawnIntroCaptionUnbound(0);
    for (int f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateNameCaption), 1), 1);
    EXPECT_FLOAT_EQ(float(MatchText()->introCaptionSlot->float48), 5.0f);
    flow::GetGameState()->sceneState = 5;
    SpawnIntroCaption(0);
    Frame();
    Frame();
    EXPECT_EQ(CountTasks(GUEST_ADDRESS_OF(UpdateNameCaption), 1), 1) << "the new group replaced it";
    EXPECT_EQ(Load32(MatchText()->introCaptionSlot.Address() + 0x18), GUEST_ADDRESS_OF(UpdateIntroCaption));
    flow::GetGameState()->restartWord = 1;
    Frame();
    EXPECT_EQ(LiveTasks(), 0) << "the mute word ends it";
}

TEST_F(CaptionTest, TheNameCaptionsTextsSoundsAndDelays) {
    GuestPtr<fight::FighterRecord> f1 = fight::GetFighterRecord(1);
    struct Case {
        uint8_t variant, selected;
        bool own;
        int16_t character;
        const char* text;
        int32_t style;
        float drift;
        std::vector<int32_t> sounds;
        int secondAt;
    } cases[] = {
        {0, 1, true, 0, "OWN", 14, 0.011f, {22}, 0},       {0, 1, false, 0, "OTHER", 10, 0.012f, {23}, 0},
        {1, 1, false, 1, "NAME[N1]", 14, 0.013f, {24}, 2}, {1, 1, false, 23, "NAME[]", 14, 0.013f, {24}, 4},
        {1, 1, false, 2, "NAME[]", 14, 0.013f, {24}, 2},   // a null name
        {1, 1, false, 40, "NAME[]", 14, 0.013f, {24}, 2},  // past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::to_string(c.character));
        sounds_.clear();
        playerSounds_.clear();
        Store16(g_captionImageData.captionKindField, 7);
        Store8(g_captionImageData.nameVariantField, c.variant);
        Store8(g_captionImageData.selectedFighterField, c.selected);
        flow::GetGameState()->controllingPlayer = c.own ? f1.Address() : 0u;
        f1->characterId = c.character;
        SpawnIntroCaption(1);
        Frame();
        GuestPtr<TaskNode> caption = FindTask(GUEST_ADDRESS_OF(UpdateNameCaption), 1);
        ASSERT_TRUE(caption);
        EXPECT_EQ(std::string(WorkOf<NameCaption>(caption)->text), c.text);
        if (c.variant) {
            EXPECT_EQ(playerSounds_, std::vector<GuestAddress>{f1.Address()});
        }
        int second = 0;
        for (int f = 1; f <= 8; ++f) {
            Frame();
            if (!second && !sounds_.empty() && sounds_.back() == 24) second = f;
        }
        EXPECT_EQ(second, c.secondAt);
        EXPECT_EQ(sounds_, c.sounds);
        std::vector<GuestPtr<TaskNode>> popups = Popups();
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(static_cast<int32_t>(TextPopupOf(popups[0])->style), c.style);
        EXPECT_EQ(float(TextPopupOf(popups[0])->driftSpeed), c.drift);
        EXPECT_EQ(float(TextPopupOf(popups[0])->x), 641.0f);
        MatchText()->introCaptionSlot->state = framework::kTaskStateFinish;
        Frame();
        EXPECT_EQ(LiveTasks(), 0);
    }
}

TEST_F(CaptionTest, TheCaptionYByModeAndTheEffectsVariant) {
    struct Case {
        int16_t mode;
        uint8_t modeByte;
        uint32_t effects;
        float y;
    } cases[] = {{3, 14, 1, 501.0f}, {3, 13, 1, 502.0f}, {4, 14, 0, 503.0f}};
    for (const Case& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        Store8(g_captionImageData.modeByteField, c.modeByte);
        effects_.Returns(c.effects);
        Store16(g_captionImageData.captionKindField, 7);
        SpawnIntroCaption(0);
        for (int f = 0; f < 4; ++f) Frame();
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_EQ(float(TextPopupOf(Popups()[0])->y), c.y);
        MatchText()->introCaptionSlot->state = framework::kTaskStateFinish;
        Frame();
    }
}

// ---- the scene caption ----

TEST_F(CaptionTest, TheSceneCaptionShowsAfterItsDelayAndEndsOnTheThirdFrameOutside) {
    flow::GetGameState()->sceneState = 3;
    flow::GetGameState()->lastRoundResult = 1;
    SpawnSceneCaption();
    Frame();
    EXPECT_TRUE(Popups().empty()) << "elapsed 1 is not past 2";
    Frame();
    EXPECT_TRUE(Popups().empty()) << "elapsed 2 is not past 2";
    Store32(g_captionImageData.buttonWordField, 0x40000);  // upper half & M2
    Frame();
    ASSERT_EQ(Popups().size(), 1u);
    const TextPopup& p = *TextPopupOf(Popups()[0]);
    EXPECT_EQ(std::string(p.text), "<ONE 50%>") << "a doubled percent prints one";
    EXPECT_EQ(float(p.y), 601.0f) << "the button test held";
    EXPECT_EQ(static_cast<int32_t>(p.style), 14);
    EXPECT_EQ(float(p.driftSpeed), 0.021f);
    EXPECT_EQ(float(p.popHeight), 0.031f);
    GuestPtr<TaskNode> caption = FindTask(GUEST_ADDRESS_OF(SceneCaptionStart), 0);
    ASSERT_FALSE(caption) << "generic descriptor";
    // Outside state 3: two frames, back in 3, then the third frame outside ends it.
    flow::GetGameState()->sceneState = 4;
    Frame();
    Frame();
    flow::GetGameState()->sceneState = 3;
    Frame();
    EXPECT_EQ(LiveTasks(), 2);
    flow::GetGameState()->sceneState = 4;
    Frame();
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(CaptionTest, TheSceneCaptionEndsAfterThreeHundredFrames) {
    flow::GetGameState()->sceneState = 3;
    flow::GetGameState()->lastRoundResult = 5;  // past the table: no text
    g_captionImageData.sceneShowDelay = 0.0f;
    SpawnSceneCaption();
    Frame();
    ASSERT_EQ(Popups().size(), 1u) << "a delay of 0 shows in the first update";
    EXPECT_EQ(std::string(TextPopupOf(Popups()[0])->text), "<>");
    int frames = 1;
    while (LiveTasks() > 0 && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 300);
}

// ---- the word row ----

TEST_F(CaptionTest, TheRowIsCentredAsAWholeAndEachWordComesOnce) {
    flow::SpawnWordReveal();
    std::vector<float> centres;
    for (int f = 0; f < 60; ++f) {
        Frame();
        std::vector<GuestPtr<TaskNode>> popups = Popups();
        if (popups.size() > centres.size()) centres.push_back(TextPopupOf(popups.back())->x);
    }
    EXPECT_EQ(reward_.callCount(), 60u) << "the value line every frame";
    EXPECT_EQ(std::get<0>(reward_.calls()[0]), 421.0f);
    ASSERT_EQ(centres.size(), 8u);
    // Widths 10 x (i + 1): sum 360, left 641 - 180.
    float before = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const float w = 10.0f * static_cast<float>(i + 1);
        EXPECT_FLOAT_EQ(centres[i], 461.0f + before + w / 2.0f) << i;
        before += w;
    }
    for (GuestPtr<TaskNode> p : Popups()) EXPECT_EQ(static_cast<int32_t>(TextPopupOf(p)->style), 15);
}

TEST_F(CaptionTest, WordsComeIntervalOverTheStepRoundedUpPlusOneFramesApart) {
    flow::SpawnWordReveal();
    std::vector<int> at;
    for (int f = 1; f <= 20; ++f) {
        Frame();
        if (Popups().size() > at.size()) at.push_back(f);
    }
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at[0], 1);
    EXPECT_EQ(at[1] - at[0], 4) << "2.5 / 1 rounded up, plus 1";
    EXPECT_EQ(at[2] - at[1], 4);
}

}  // namespace
