// The fighter captions: the two entries, the caption task's phases and alpha
// through the task runner, its band and text, and its early fade-out.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/fighters/fighter_captions.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/hud_popup.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "support/effects_harness.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr float kFadeIn = 0.125f;
constexpr float kFadeOut = 0.0625f;
constexpr float kBandAlphaFactor = 0.75f;

constexpr effects_testing::ImageConstant kCaptionConstants[] = {
    {0x82000954, 0.5f},      // command time factor
    {0x82003D10, 64.0f},     // default x
    {0x820089C8, 600.0f},    // default y
    {0x82003C10, 96.0f},     // x with a height
    {0x82003F4C, 2.75f},     // height factor
    {0x82003FF4, kFadeIn},   // fade-in step
    {0x820079F4, kFadeOut},  // fade-out step
    {0x8200680C, 24.0f},     // band line height
    {0x8200729C, 0.25f},     // band depth
    {0x82008A24, 1100.0f},   // band right
    {0x82008A28, 180.0f},    // band left
    {0x82003EA4, 1280.0f},   // screen right
    {0x82000950, 0.1f},      // band red and green
    {0x82003FB4, 0.2f},      // band blue
    {0x820040E8, kBandAlphaFactor},
    {0x820042F0, 0.875f},  // text blue
    {0x82008A18, 3.0f},    // text drop
};

class FighterCaptionTest : public effects_testing::EffectsTest {
protected:
    FighterCaptionTest() : EffectsTest(32) {
        for (const effects_testing::ImageConstant& c : kCaptionConstants) StoreFloat(c.address, c.value);
        // The descriptor's four words (the image constants follow it).
        const GuestAddress words[4] = {0, GUEST_ADDRESS_OF(UpdateFighterCaption), 0, 0};
        for (uint32_t i = 0; i < 4; ++i) Store32(::game::image::kCaptionTaskDescriptor + 4 * i, words[i]);
        root_ = framework::SpawnTask(GuestPtr<TaskNode>(GuestAddress{0}), 0, 0, 0, 0, 0, 0);
        fighter_ = fight::GetFighterRecord(0);
        fighter_->bodyNumber = 3;
        flow::GetGameState()->sceneState = 5;
        flow::GetGameState()->textLanguage = 2;
        input::PadTime()->frameStep = 0.25f;
        gate_.Returns(1);
        text_ = PlaceString("Hold on");
        lookup_.Returns(text_);
        printAt_.Invokes([this](float, float, GuestAddress) {
            // The arguments after the format: 8, the colour, the text.
            textAlphas_.push_back(LoadFloat(static_cast<GuestAddress>(CurrentContext().r(7)) + 12));
            printed_.push_back(static_cast<GuestAddress>(CurrentContext().r(8)));
        });
    }

    std::vector<GuestPtr<TaskNode>> Captions() {
        std::vector<GuestPtr<TaskNode>> out;
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->descriptor.Address() == ::game::image::kCaptionTaskDescriptor)
                out.push_back(n);
        return out;
    }
    // The entries run inside the running task, whose child a caption becomes.
    void Show(int32_t frames, int32_t height = -1) {
        AsRunning(root_, [&] { ShowFighterCaption(fighter_, 4, frames, -1, height); });
    }
    // Runs the caption to its end; the text alpha of every drawn frame.
    std::vector<float> RunToEnd() {
        textAlphas_.clear();
        for (int i = 0; i < 400 && !Captions().empty(); ++i) Frame();
        return textAlphas_;
    }

    GuestPtr<TaskNode> root_;
    GuestPtr<fight::FighterRecord> fighter_;
    GuestAddress text_ = 0;
    FakeRoutine<decltype(text::CheckGameStateForEffects)> gate_{&text::CheckGameStateForEffects};
    FakeRoutine<decltype(text::GetTextKind13)> lookup_{&text::GetTextKind13};
    FakeRoutine<decltype(text::GetCurrentHudObjectState)> hud_{&text::GetCurrentHudObjectState};
    FakeRoutine<decltype(render::DrawPolygonFloatColours)> polygons_{&render::DrawPolygonFloatColours};
    FakeRoutine<decltype(render::ResetDebugText)> reset_{&render::ResetDebugText};
    FakeRoutine<decltype(render::DebugPrint)> print_{&render::DebugPrint};
    FakeRoutine<decltype(render::DebugPrintAt)> printAt_{&render::DebugPrintAt};
    std::vector<float> textAlphas_;
    std::vector<GuestAddress> printed_;
};

TEST_F(FighterCaptionTest, RefusedCaptionsSpawnNothing) {
    struct Case {
        const char* what;
        int32_t text;
        int16_t body;
        int32_t gate;
        int32_t sceneState;
        int32_t hudState;
        const char* caption;
        size_t expected;
    };
    const Case cases[] = {
        {"a caption", 4, 3, 1, 5, 0, "Hold on", 1},
        {"text \"(\"", 4, 3, 1, 5, 0, "(breathes)", 0},
        {"text 0", 0, 3, 1, 5, 0, "Hold on", 0},
        {"body 24", 4, 24, 1, 5, 0, "Hold on", 0},
        {"captions off", 4, 3, 0, 5, 0, "Hold on", 0},
        {"state 12 with a pop-up", 4, 3, 1, 12, 1, "Hold on", 0},
        {"state 12 without one", 4, 3, 1, 12, 0, "Hold on", 1},
        {"a pop-up in another state", 4, 3, 1, 5, 1, "Hold on", 1},
    };
    for (const Case& c : cases) {
        for (GuestPtr<TaskNode> n : Captions()) n->command = framework::kTaskCommandEnd;
        Frame();
        fighter_->bodyNumber = c.body;
        gate_.Returns(static_cast<uint32_t>(c.gate));
        flow::GetGameState()->sceneState = c.sceneState;
        hud_.Returns(c.hudState);
        lookup_.Returns(PlaceString(c.caption));
        AsRunning(root_, [&] { ShowFighterCaption(fighter_, c.text, 40, -1, -1); });
        EXPECT_EQ(Captions().size(), c.expected) << c.what;
    }
}

TEST_F(FighterCaptionTest, HeightPlacesTheTextOnAWholeNumber) {
    Show(40);
    Show(40, 7);
    Show(40, -3);
    std::vector<GuestPtr<TaskNode>> c = Captions();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_FLOAT_EQ(CaptionOf(c[0])->x, 64.0f);
    EXPECT_FLOAT_EQ(CaptionOf(c[0])->y, 600.0f) << "height -1: the default place";
    EXPECT_FLOAT_EQ(CaptionOf(c[1])->x, 96.0f);
    EXPECT_FLOAT_EQ(CaptionOf(c[1])->y, 19.0f) << "7 x 2.75 truncated";
    EXPECT_FLOAT_EQ(CaptionOf(c[2])->y, -8.0f) << "towards zero";
    EXPECT_EQ(CaptionOf(c[0])->fighter.Address(), fighter_.Address());
    EXPECT_EQ(CaptionOf(c[0])->text, text_);
    EXPECT_EQ(CaptionOf(c[0])->duration, 40);
    EXPECT_EQ(CaptionOf(c[0])->sceneState, 5);
    EXPECT_EQ(std::get<1>(lookup_.calls()[0]), 4u);
    EXPECT_EQ(std::get<2>(lookup_.calls()[0]), 2) << "the game's language";
}

TEST_F(FighterCaptionTest, CommandConvertsItsTimeIntoFrames) {
    FakeRoutine<decltype(ShowFighterCaption)> caption(&ShowFighterCaption);
    ShowCaptionCommand(fighter_, 3, 10, -1, 5);  // 10 x 0.5 / 0.25
    ShowCaptionCommand(fighter_, -1, 10, -1, -1);
    lookup_.Returns(PlaceString("(sighs)"));
    ShowCaptionCommand(fighter_, 3, 10, -1, -1);
    lookup_.Returns(text_);
    input::PadTime()->frameStep = 0.0f;
    ShowCaptionCommand(fighter_, 0, 10, -1, -1);
    ASSERT_EQ(caption.callCount(), 2u) << "text index -1 and a '(' text show nothing";
    EXPECT_EQ(caption.calls()[0], std::make_tuple(fighter_, 4, 20, -1, 5)) << "the index + 1";
    EXPECT_EQ(std::get<2>(caption.calls()[1]), INT32_MAX) << "a time divided by 0 saturates";
    gate_.Returns(0);
    ShowCaptionCommand(fighter_, 3, 10, -1, 5);
    EXPECT_EQ(caption.callCount(), 2u);
}

TEST_F(FighterCaptionTest, CaptionFadesInOverEightAndOutOverTwelveFrames) {
    Show(40);
    const std::vector<float> alpha = RunToEnd();
    ASSERT_EQ(alpha.size(), 40u) << "drawn for its duration, then ended";
    for (int i = 0; i <= 8; ++i) EXPECT_FLOAT_EQ(alpha[i], i * kFadeIn) << i;
    for (int i = 9; i <= 28; ++i) EXPECT_FLOAT_EQ(alpha[i], 1.0f) << i;
    for (int i = 29; i < 40; ++i) EXPECT_FLOAT_EQ(alpha[i], (40 - i) * kFadeOut) << i;
    EXPECT_EQ(printed_.front(), text_);
    EXPECT_TRUE(Captions().empty());
}

TEST_F(FighterCaptionTest, ShortCaptionsHoldOnceAndFadeOutAtOnce) {
    struct Case {
        int32_t duration;
        std::vector<float> alphas;
    };
    const Case cases[] = {
        {12,
         {0, 1 * kFadeIn, 2 * kFadeIn, 3 * kFadeIn, 4 * kFadeIn, 5 * kFadeIn, 6 * kFadeIn, 7 * kFadeIn, 8 * kFadeIn,
          1.0f, 2 * kFadeOut, 1 * kFadeOut}},
        {9,
         {0, 1 * kFadeIn, 2 * kFadeIn, 3 * kFadeIn, 4 * kFadeIn, 5 * kFadeIn, 6 * kFadeIn, 7 * kFadeIn, 8 * kFadeIn}},
        {3, {0, 1 * kFadeIn, 2 * kFadeIn}},
        {0, {}},
    };
    for (const Case& c : cases) {
        Show(c.duration);
        const std::vector<float> alpha = RunToEnd();
        ASSERT_EQ(alpha.size(), c.alphas.size()) << c.duration;
        for (size_t i = 0; i < alpha.size(); ++i) EXPECT_FLOAT_EQ(alpha[i], c.alphas[i]) << c.duration << " " << i;
    }
}

TEST_F(FighterCaptionTest, BandIsThreePiecesAroundTheTextLines) {
    lookup_.Returns(PlaceString("two\nlines"));
    Show(40);
    Frames(10);  // holding
    struct Piece {
        float x0, x1, top, bottom, a0, a1;
    };
    std::vector<Piece> pieces;
    polygons_.Invokes([&pieces](int32_t count, GuestPtr<Float4> p, GuestPtr<Float4> c, uint32_t mode, float divisor) {
        EXPECT_EQ(count, 4);
        EXPECT_EQ(mode, 1u);
        EXPECT_FLOAT_EQ(divisor, 1.0f);
        EXPECT_FLOAT_EQ(p[0].x, p[1].x);
        EXPECT_FLOAT_EQ(p[2].x, p[3].x);
        EXPECT_FLOAT_EQ(p[0].y, p[2].y);
        EXPECT_FLOAT_EQ(p[1].y, p[3].y);
        EXPECT_FLOAT_EQ(p[0].z, 0.25f);
        EXPECT_FLOAT_EQ(p[0].w, 1.0f);
        EXPECT_FLOAT_EQ(c[0].x, 0.1f);
        EXPECT_FLOAT_EQ(c[0].y, 0.1f);
        EXPECT_FLOAT_EQ(c[0].z, 0.2f);
        EXPECT_FLOAT_EQ(c[0].w, c[1].w);
        EXPECT_FLOAT_EQ(c[2].w, c[3].w);
        pieces.push_back({p[0].x, p[2].x, p[0].y, p[1].y, c[0].w, c[2].w});
    });
    Frame();
    ASSERT_EQ(pieces.size(), 3u);
    const float h = text::GetTextLineHeight();
    const float lift = h * 0.5f - 600.0f;  // two lines
    const float a = kBandAlphaFactor;
    const Piece expected[3] = {{180.0f, 1100.0f, -lift, 48.0f - lift, a, a},
                               {0.0f, 180.0f, -lift, 48.0f - lift, 0.0f, a},
                               {1100.0f, 1280.0f, -lift, 48.0f - lift, a, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pieces[i].x0, expected[i].x0) << i;
        EXPECT_FLOAT_EQ(pieces[i].x1, expected[i].x1) << i;
        EXPECT_FLOAT_EQ(pieces[i].top, expected[i].top) << i;
        EXPECT_FLOAT_EQ(pieces[i].bottom, expected[i].bottom) << i;
        EXPECT_FLOAT_EQ(pieces[i].a0, expected[i].a0) << i;
        EXPECT_FLOAT_EQ(pieces[i].a1, expected[i].a1) << i;
    }
    EXPECT_EQ(std::get<0>(reset_.calls().back()), 0);
    EXPECT_EQ(std::get<0>(print_.calls().back()), GuestAddress{0x82008A1C});
    EXPECT_FLOAT_EQ(std::get<1>(printAt_.calls().back()), 603.0f) << "y + the text drop";
}

TEST_F(FighterCaptionTest, ChangedGameStateFadesTheCaptionOutEarly) {
    Show(100);
    Frames(20);
    flow::GetGameState()->sceneState = 7;
    Frame();
    GuestPtr<TaskNode> c = Captions().at(0);
    EXPECT_EQ(CaptionOf(c)->phase, 2);
    EXPECT_EQ(CaptionCounter(c), 88);
    const std::vector<float> alpha = RunToEnd();
    ASSERT_EQ(alpha.size(), 12u) << "the last twelve frames";
    EXPECT_FLOAT_EQ(alpha[0], 12 * kFadeOut);
    // Captions switched off do the same.
    flow::GetGameState()->sceneState = 5;
    Show(100);
    Frames(20);
    gate_.Returns(0);
    Frame();
    EXPECT_EQ(CaptionCounter(Captions().at(0)), 88);
    EXPECT_EQ(RunToEnd().size(), 12u);
}

}  // namespace
