// The stage preview, its arrows and the stage items' drawing.
#include <cstring>
#include <vector>

#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/drawing/selection_stage_preview.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_screen.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/sprite_recorders.h"
#include "game/text/text_tables.h"
#include "../selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

using SpawnFake =
    FakeRoutine<GuestPtr<TaskNode>(GuestPtr<TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)>;

class StagePreviewTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        preview_ = GuestPtr<StagePreview>(Alloc(sizeof(TaskNode)));
        entries_ = Alloc(8 * 80);
        preview_->entries = entries_;
        SelectionImageData& d = g_selectionImageData;
        for (int i = 0; i < 8; ++i) {
            d.previewPieces[i][0] = 10.0f * float(i + 1);
            d.previewPieces[i][1] = 5.0f;
        }
        d.previewZoom[0] = 2.0f;
        d.previewZoom[1] = 0.5f;
        d.previewLevelStep = 0.25f;
        d.arrowThreshold = 0.5f;
        spawn_.Invokes([this](GuestPtr<TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
            return GuestPtr<TaskNode>(Alloc(sizeof(TaskNode)));
        });
    }
    GuestPtr<render::SpriteEntry> Entry(int i) { return GuestPtr<render::SpriteEntry>(entries_ + 80u * uint32_t(i)); }
    GuestPtr<StagePreview> preview_;
    GuestAddress entries_ = 0;
    SpawnFake spawn_{&framework::SpawnTask};
    FakeRoutine<void(GuestAddress, int32_t, float, float, float, float, float, uint32_t, uint32_t, uint32_t, float,
                     float, float, uint32_t)>
        row_{&WriteSpriteRow};
    FakeRoutine<uint32_t()> screenScale_{&framework::IsScreenScaleOn};
};

TEST_F(StagePreviewTest, StartLaysOutThePiecesMirroredForSide1) {
    flow::GetGameState()->textLanguage = 5;
    preview_->side = 1;
    preview_->textures = 0x30700000;
    StartStagePreview(preview_);
    EXPECT_EQ(preview_->group.entries, entries_);
    EXPECT_EQ(preview_->group.entryCount, 8);
    EXPECT_EQ(preview_->group.cellByte, 21);
    EXPECT_EQ(row_.callCount(), 8u);
    // Each piece's row is written through the node's own sprite list (its
    // entries word), piece i into row i.
    for (size_t i = 0; i < row_.callCount(); ++i) {
        EXPECT_EQ(std::get<0>(row_.calls()[i]), preview_.Address()) << i;
        EXPECT_EQ(std::get<1>(row_.calls()[i]), int32_t(i)) << i;
    }
    EXPECT_FLOAT_EQ(preview_->base[2][0], -30.0f);
    EXPECT_FLOAT_EQ(preview_->base[2][1], 5.0f);
    preview_->entries = 0;
    StartStagePreview(preview_);
    EXPECT_EQ(preview_->group.entries, preview_.Address() + 112u);
}

// The pieces' base x and width are narrowed by the image's factor while the
// screen-scale flag is on; a screen fade running with the flag off leaves them
// as the layout gives them.
TEST_F(StagePreviewTest, ThePiecesNarrowWhileTheScreenScaleIsOnNotWhileAFadeRuns) {
    g_selectionImageData.previewFadeWidth = 0.5f;
    struct Case {
        uint32_t screenScale;
        int32_t fadeMode;
        float x, width;
    };
    for (const Case& c : {Case{0, 1, 30.0f, 8.0f}, Case{1, 0, 15.0f, 4.0f}, Case{1, 1, 15.0f, 4.0f}}) {
        SCOPED_TRACE(::testing::Message() << "screen scale " << c.screenScale << ", fade mode " << c.fadeMode);
        screenScale_.Returns(c.screenScale);
        flow::GetModeControl()->fade.fadeMode = c.fadeMode;
        for (int i = 0; i < 8; ++i) Entry(i)->widthA = 8.0f;
        StartStagePreview(preview_);
        EXPECT_FLOAT_EQ(preview_->base[2][0], c.x);
        EXPECT_FLOAT_EQ(Entry(2)->widthA, c.width);
    }
    flow::GetModeControl()->fade.fadeMode = 0;
}

TEST_F(StagePreviewTest, LevelZoomAndPhase) {
    preview_->group.entries = entries_;
    for (int i = 0; i < 8; ++i) preview_->base[i][0] = 3.7f;
    g_selectionImageData.previewLevelStep = 0.0f;
    preview_->level = 0.0f;
    UpdateStagePreview(preview_);
    EXPECT_FLOAT_EQ(Entry(0)->widthB, 2.0f);
    EXPECT_FLOAT_EQ(Entry(0)->offset[0], 7.0f);  // rounded down
    EXPECT_FLOAT_EQ(GuestPtr<framework::Float4>(Entry(0).Address() + 32)->w, 0.0f);
    preview_->level = 1.0f;
    UpdateStagePreview(preview_);
    EXPECT_FLOAT_EQ(Entry(7)->widthB, 1.5f);
    EXPECT_FLOAT_EQ(GuestPtr<framework::Float4>(Entry(7).Address() + 32)->w, 1.0f);
    g_selectionImageData.previewPhaseStep[0] = 0.5f;
    preview_->shimmer = 0.75f;
    UpdateStagePreview(preview_);
    EXPECT_FLOAT_EQ(preview_->shimmer, 0.25f);
    // Fading out.
    g_selectionImageData.previewLevelStep = 0.25f;
    preview_->fadeOut = 1;
    UpdateStagePreview(preview_);
    EXPECT_FLOAT_EQ(preview_->level, 0.75f);
}

TEST_F(StagePreviewTest, ArrowsByFrameCounter) {
    preview_->group.entries = entries_;
    preview_->level = 1.0f;
    struct Case {
        uint32_t frame;
        int16_t arrows, confirm, fadeOut;
        size_t spawns;
    };
    const Case cases[] = {{0, 0, 0, 0, 1},  {0, 1, 0, 0, 2}, {2, 1, 0, 0, 2}, {16, 0, 0, 0, 1},
                          {18, 1, 0, 0, 2}, {1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        FakeRoutine<GuestPtr<TaskNode>(GuestPtr<TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t, uint32_t,
                                       uint32_t)>
            spawn(&framework::SpawnTask);
        spawn.Invokes([this](GuestPtr<TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t) {
            return GuestPtr<TaskNode>(Alloc(sizeof(TaskNode)));
        });
        input::PadTime()->frameCounter = c.frame;
        preview_->arrows = c.arrows;
        preview_->confirmMode = c.confirm;
        preview_->fadeOut = c.fadeOut;
        preview_->level = 1.0f;
        UpdateStagePreview(preview_);
        EXPECT_EQ(spawn.callCount(), c.spawns);
    }
}

TEST_F(StagePreviewTest, AnArrowFadesInDriftsAndEnds) {
    GuestPtr<StageArrow> arrow(Alloc(sizeof(TaskNode)));
    arrow->direction = 5;
    arrow->image = 77;
    StartStageArrow(arrow);
    EXPECT_EQ(arrow->image, 77);  // no image of its own
    for (auto [direction, image] : {std::pair{0, 28}, {1, 22}, {2, 26}, {3, 24}}) {
        arrow->direction = direction;
        StartStageArrow(arrow);
        EXPECT_EQ(arrow->image, image);
    }
    g_selectionImageData.arrowFadeIn = 0.6f;
    g_selectionImageData.arrowFadeOut = 0.6f;
    arrow->vx = 1.0f;
    UpdateStageArrow(arrow);
    EXPECT_EQ(arrow->state, 0);
    UpdateStageArrow(arrow);
    EXPECT_EQ(arrow->state, 1);
    EXPECT_FLOAT_EQ(arrow->position.x, 2.0f);
    UpdateStageArrow(arrow);
    UpdateStageArrow(arrow);
    EXPECT_EQ(GuestPtr<TaskNode>(arrow.Address())->command, framework::kTaskCommandEnd);
    EXPECT_FLOAT_EQ(arrow->position.x, 3.0f);  // no move in the frame it ends
}

// The arrow's draw routine labels it where it stood before this frame's move,
// printing its image word through the game-data format (none: no label).
TEST_F(StagePreviewTest, AnArrowsLabelIsPrintedWhereTheArrowWas) {
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print{&render::DebugPrintAtCounted};
    GuestPtr<StageArrow> arrow(Alloc(sizeof(TaskNode)));
    arrow->position.x = 10.0f;
    arrow->position.y = 20.0f;
    arrow->vx = 2.0f;
    arrow->vy = -3.0f;
    arrow->image = 7;
    g_selectionImageData.arrowLabelFormat = 0;
    CallGuest<void>(GUEST_ADDRESS_OF(DrawStageArrowLabel), arrow);
    EXPECT_EQ(print.callCount(), 0u);
    const GuestAddress format = PlaceString("$I%d");
    g_selectionImageData.arrowLabelFormat = format;
    print.Invokes([](float, float, GuestAddress, GuestAddress args, uint32_t) {
        EXPECT_EQ(Load64(args), 7u) << "the image word, in the first argument slot";
    });
    CallGuest<void>(GUEST_ADDRESS_OF(DrawStageArrowLabel), arrow);
    ASSERT_EQ(print.callCount(), 1u);
    const auto [x, y, f, args, slots] = print.calls()[0];
    EXPECT_FLOAT_EQ(x, 8.0f);
    EXPECT_FLOAT_EQ(y, 23.0f);
    EXPECT_EQ(f, format);
    EXPECT_EQ(slots, 1u);
    EXPECT_FLOAT_EQ(arrow->position.x, 10.0f);
    g_selectionImageData.arrowLabelFormat = 0;
}

// A start routine that only switches on its task's draw routine (+61).
TEST_F(StagePreviewTest, EnableTaskDrawSetsOnlyTheDrawFlag) {
    GuestPtr<TaskNode> node(Alloc(sizeof(TaskNode)));
    for (uint32_t i = 0; i < sizeof(TaskNode); ++i) Store8(node.Address() + i, static_cast<uint8_t>(i ^ 0x5A));
    Store8(node.Address() + 61, 0);
    std::vector<uint8_t> want(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode));
    want[61] = 1;
    CallGuest<void>(GUEST_ADDRESS_OF(EnableTaskDraw), node);
    EXPECT_EQ(node->hookEnabled, 1u);
    EXPECT_EQ(std::vector<uint8_t>(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(TaskNode)), want);
}

TEST_F(StagePreviewTest, EndReleasesOnlyItsTextures) {
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release(&render::ReleaseTextureSet);
    FakeRoutine<void(GuestAddress)> free(&platform::OperatorDelete);
    EndStagePreview(preview_);
    EXPECT_EQ(release.callCount(), 0u);
    preview_->textures = 0x30700000;
    EndStagePreview(preview_);
    EXPECT_EQ(free.callCount(), 1u);
    EXPECT_EQ(preview_->textures, 0u);
}

TEST_F(StagePreviewTest, StageItemMarksAndCaptions) {
    GuestPtr<StageItem> item(Alloc(sizeof(StageItem)));
    item->shown = 1;
    item->newStage = 1;
    item->y = 50.0f;
    g_selectionImageData.itemMarkRaise = 10.0f;
    g_selectionImageData.itemMarkBottom = 100.0f;
    g_selectionImageData.itemCaptionFormat = 0x8200F100;
    FakeRoutine<void(GuestAddress, float, float, int32_t)> pulse(&DrawPulsingText);
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print(&render::DebugPrintAtCounted);
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup(&text::LookupText);
    FakeRoutine<void(int32_t)> reset(&render::ResetDebugText);
    struct Case {
        int16_t mode;
        uint8_t image;
        float y;
        size_t marks, captions;
        uint32_t text;
    };
    const Case cases[] = {{1, 146, 50.0f, 1, 1, 0x0700005D}, {1, 147, 50.0f, 1, 1, 0x0700005C},
                          {3, 149, 50.0f, 1, 1, 0x0700005B}, {7, 146, 50.0f, 1, 0, 0},
                          {10, 149, 50.0f, 1, 0, 0},         {1, 12, 50.0f, 1, 0, 0},
                          {1, 146, 5.0f, 0, 1, 0x0700005D},  {1, 146, 200.0f, 0, 1, 0x0700005D}};
    size_t marks = 0, captions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        flow::GetGameState()->gameMode = c.mode;
        item->group.cellByte = c.image;
        item->y = c.y;
        DrawStageItem(item);
        marks += c.marks;
        captions += c.captions;
        EXPECT_EQ(pulse.callCount(), marks);
        EXPECT_EQ(print.callCount(), captions);
        if (c.captions != 0) {
            EXPECT_EQ(std::get<0>(lookup.calls().back()), c.text);
        }
    }
    item->shown = 0;
    DrawStageItem(item);
    EXPECT_EQ(pulse.callCount(), marks);
}

TEST_F(StagePreviewTest, TheBackingSquareOnlyBehindAShownSprite) {
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect(&render::DrawScreenRectAt);
    FakeRoutine<float(int32_t)> rate(&render::SetCommandListMode);
    GuestPtr<StageItem> node(Alloc(sizeof(StageItem)));
    node->x = 100.0f;
    node->y = 50.0f;
    g_selectionImageData.backingInset = 8.0f;
    g_selectionImageData.backingSize = 16.0f;
    DrawBackingSquare(node);
    EXPECT_EQ(rect.callCount(), 0u);
    node->shown = 1;
    DrawBackingSquare(node);
    ASSERT_EQ(rect.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<0>(rect.calls()[0]), 93.0f);
    EXPECT_FLOAT_EQ(std::get<1>(rect.calls()[0]), 43.0f);
    EXPECT_EQ(std::get<5>(rect.calls()[0]), 255u);
    EXPECT_EQ(rate.calls(), (std::vector<std::tuple<int32_t>>{{0}, {1}}));
}

}  // namespace
