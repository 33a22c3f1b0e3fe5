// The notice panel: its edge, its blink ranges and sweep, its draw and its
// end, through the task runner.
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/notice_panel.h"
#include "caption_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using game::text::testing::AsDouble;
using guest::testing::FakeRoutine;

namespace {

using game::text::testing::CaptionTest;

class NoticePanelTest : public CaptionTest {
protected:
    NoticePanelTest() {
        NoticePanelImageData& k = g_noticePanelImageData;
        k.textFormat = PlaceString("<%s>");
        k.printFormat = PlaceString("PRINT");
        k.printValues[0] = 1.25;
        k.printValues[1] = 2.5;
        k.measureValue = 0.75;
        k.width = 1281.0f;
        k.halfHeight = 41.0f;
        k.centreY = 362.0f;
        k.depth = 0.5f;
        k.openRate = 0.125f;
        k.slideRate = 0.0625f;
        k.sweepRate = 0.3f;
        k.angle = 0.25f;
        k.offset = 0.75f;
        k.green = 0.375f;
        k.alpha1 = 0.8125f;
        k.alpha2 = 0.5625f;
        k.textChannel = 0.9375f;
        k.trailingAlpha = 0.4375f;
        counted_.Invokes([this](float x, float, GuestAddress text, GuestAddress slots, uint32_t count) {
            panelPrints_.push_back(
                {x, Text(text), static_cast<int32_t>(Load64(slots)), AsDouble(Load64(slots + 8)), count});
        });
        countedExtent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress, uint32_t) {
            StoreFloat(w, 100.0f);
            StoreFloat(h, 20.0f);
        });
        triangle_.Invokes([this](GuestPtr<framework::Float4> a, GuestPtr<framework::Float4>,
                                 GuestPtr<framework::Float4>, GuestPtr<framework::Float4> ca,
                                 GuestPtr<framework::Float4>, GuestPtr<framework::Float4>, uint32_t mode, float) {
            triangles_.push_back({a->x, a->y, ca->w, mode});
        });
    }
    ~NoticePanelTest() override { g_noticePanelImageData = NoticePanelImageData{}; }
    struct PanelPrint {
        float x;
        std::string text;
        int32_t colour;
        double value;
        uint32_t count;
    };
    struct Triangle {
        float x, y, alpha;
        uint32_t mode;
    };
    GuestPtr<TaskNode> Panel() { return FindTask(GUEST_ADDRESS_OF(NoticePanelUpdate), 1); }
    std::vector<PanelPrint> panelPrints_;
    std::vector<Triangle> triangles_;
    FakeRoutine<decltype(render::DebugPrintAtCounted)> counted_{&render::DebugPrintAtCounted};
    FakeRoutine<decltype(render::DebugTextExtentCounted)> countedExtent_{&render::DebugTextExtentCounted};
    FakeRoutine<decltype(render::DrawTriangleFloatColours)> triangle_{&render::DrawTriangleFloatColours};
    FakeRoutine<decltype(render::SetCommandListMode)> mode_{&render::SetCommandListMode};
};

TEST_F(NoticePanelTest, TheSideByteChoosesTheEdge) {
    struct Case {
        uint8_t side;
        int32_t panelSide;
        float edge, firstTarget;
    } cases[] = {{1, 0, 0.0f, 641.0f - 691.0f}, {0, 1, 1281.0f, 641.0f + 691.0f}, {7, 6, 1281.0f, 641.0f + 691.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        flow::GetGameState()->sceneSide = c.side;
        SpawnNoticePanel();
        Frame();
        GuestPtr<TaskNode> node = Panel();
        ASSERT_TRUE(node);
        const NoticePanel& p = *WorkOf<NoticePanel>(node);
        EXPECT_EQ(std::string(p.text), "<iiiiiiiii>");
        EXPECT_EQ(static_cast<int32_t>(p.side), c.panelSide);
        EXPECT_EQ(float(p.edgeX), c.edge);
        EXPECT_EQ(node->priority, -100);
        EXPECT_EQ(node->hookEnabled, 1);
        // First update: slide 1/16, s1 = sin((1 + 1/16) / 4) ~ 0.995; offset (50 + 641) x s1.
        const float s1 = framework::AngleSin((0.0625f + 1.0f) * 0.25f);
        const float target = c.panelSide != 0 ? 641.0f + 691.0f * s1 : 641.0f - 691.0f * s1;
        EXPECT_FLOAT_EQ(float(p.targetX), target);
        EXPECT_EQ(float(p.smoothedX), float(p.targetX)) << "no jump from 0 in the first update";
        (void)c.firstTarget;
        node->command = uint16_t{framework::kTaskCommandEnd};
        Frame();
    }
}

TEST_F(NoticePanelTest, BlinkRangesSweepWrapAndTheDraw) {
    flow::GetGameState()->sceneSide = 1;
    SpawnNoticePanel();
    std::vector<int32_t> colours;
    for (int f = 0; f < 12; ++f) {
        Frame();
        GuestPtr<TaskNode> node = Panel();
        const NoticePanel& p = *WorkOf<NoticePanel>(node);
        EXPECT_GE(float(p.open), 0.0f);
        EXPECT_LE(float(p.open), 1.0f);
        EXPECT_GE(float(p.sweep), 0.0f);
        EXPECT_LT(float(p.sweep), 1.0f);
        WorkOf<NoticePanel>(node)->blink = f;
        panelPrints_.clear();
        triangles_.clear();
        DrawNoticePanel(node);
        ASSERT_EQ(panelPrints_.size(), 2u);
        colours.push_back(panelPrints_[0].colour);
        EXPECT_EQ(panelPrints_[0].count, 3u);
        EXPECT_EQ(panelPrints_[0].x, float(p.targetX));
        EXPECT_FLOAT_EQ(static_cast<float>(panelPrints_[1].value), float(p.previousOpen) * 0.4375f);
        ASSERT_EQ(triangles_.size(), 4u);
        EXPECT_EQ(triangles_[0].x, 0.0f) << "vertex 0 at the edge";
        EXPECT_FLOAT_EQ(triangles_[0].y, 362.0f - float(p.nearHalfHeight));
        EXPECT_FLOAT_EQ(triangles_[0].alpha, 0.8125f * float(p.open));
        EXPECT_EQ(triangles_[0].mode, 3u);
    }
    EXPECT_EQ(colours, (std::vector<int32_t>{8, 8, 8, 8, 14, 14, 14, 14, 8, 8, 8, 8}));
}

TEST_F(NoticePanelTest, ItEndsAfterTwelveHundredFrames) {
    g_noticePanelImageData.slideRate = 0.0001f;
    SpawnNoticePanel();
    int frames = 0;
    while (LiveTasks() > 0 && frames < 1300) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 1200);
}

// Mended: the panel text was written with no bound into its 64-byte field.
TEST_F(NoticePanelTest, ALongPanelTextIsCutToSixtyThreeCharacters) {
    const std::string longText(200, 'q');
    Store32(g_captionImageData.revealWords + 32, PlaceString(longText));
    SpawnNoticePanel();
    Frame();
    const NoticePanel& p = *WorkOf<NoticePanel>(Panel());
    EXPECT_EQ(std::string(p.text), "<" + std::string(62, 'q'));
    EXPECT_EQ(float(p.open), 0.125f) << "the field after the text is intact";
}

}  // namespace
