// The paused overlay's two variants through the task runner, and its entry
// point.
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task_end.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/paused_overlay.h"
#include "../popup_fixture.h"
#include "support/fake_routine.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class PausedOverlayTest : public game::text::testing::PopupTest {
protected:
    PausedOverlayTest() {
        PausedOverlayImageData& k = g_pausedOverlayImageData;
        k.xm = 641.0f;
        k.xr = 1279.0f;
        k.quadY1 = 301.0f;
        k.barHeight = 121.0f;
        k.barZ = 0.25f;
        k.captionX = 642.0f;
        k.captionY = 363.0f;
        k.captionFormat = PlaceString("PAUSED");
        k.pulseStep = 0.3f;
        k.pulseScale = 0.125f;
        k.pulseBase = 0.625f;
        caption_.Invokes(
            [this](float, float, GuestAddress, GuestAddress colour) { levels_.push_back(LoadFloat(colour)); });
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    }
    ~PausedOverlayTest() override { g_pausedOverlayImageData = PausedOverlayImageData{}; }

    GuestPtr<TaskNode> Overlay() {
        for (uint32_t i = 0; i < nodeCount_; ++i)
            if (!framework::IsFreeTask(Node(i)) && Node(i)->wordB == GUEST_ADDRESS_OF(UpdatePausedOverlay))
                return Node(i);
        return GuestPtr<TaskNode>(nullptr);
    }
    GuestPtr<TaskNode> parent_;
    std::vector<float> levels_;
    FakeRoutine<decltype(render::DrawTriangle)> triangle_{&render::DrawTriangle};
    FakeRoutine<decltype(render::DrawPolygonPackedColours)> quad_{&render::DrawPolygonPackedColours};
    FakeRoutine<decltype(render::DrawScreenRectAt)> rect_{&render::DrawScreenRectAt};
    FakeRoutine<decltype(render::SetCommandListMode)> mode_{&render::SetCommandListMode};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> caption_{GUEST_ADDRESS_OF(render::DebugPrintAt)};
};

TEST_F(PausedOverlayTest, BothVariantsFrameByFrame) {
    struct Case {
        int32_t captionOnly;
        int tasks;
        size_t triangles, quads;
        int16_t counter;
    } cases[] = {{0, 3, 16, 2, 0}, {1, 2, 0, 0, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captionOnly);
        SpawnPausedOverlay(parent_, c.captionOnly);
        EXPECT_EQ(LiveTasks(), c.tasks) << "the parent, the overlay and, for the full overlay, its companion";
        GuestPtr<TaskNode> overlay = Overlay();
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->flags, kPausedOverlayFlags);
        levels_.clear();
        const size_t t0 = triangle_.callCount(), q0 = quad_.callCount(), r0 = rect_.callCount();
        for (int f = 1; f <= 5; ++f) {
            Frame();
            EXPECT_EQ(uint32_t(overlay->word44), static_cast<uint32_t>(f));
            EXPECT_EQ(overlay->counter, c.counter) << "the variant stays";
            EXPECT_GE(float(overlay->float48), 0.0f);
            EXPECT_LT(float(overlay->float48), 1.0f);
        }
        EXPECT_EQ(triangle_.callCount() - t0, 5 * c.triangles);
        EXPECT_EQ(quad_.callCount() - q0, 5 * c.quads);
        EXPECT_EQ(rect_.callCount() - r0, 5u) << "the bar in both variants";
        ASSERT_EQ(levels_.size(), 5u);
        // Phases 0.3, 0.6, 0.9, 0.2, 0.5: the wrap has no jump in the sine.
        const float phases[5] = {0.3f, 0.6f, 0.9f, 0.2f, 0.5f};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(levels_[i], framework::AngleSin(phases[i]) * 0.125f + 0.625f, 1e-5f) << i;
        const auto bar = rect_.calls().back();
        EXPECT_EQ(std::get<0>(bar), 0.0f);
        EXPECT_EQ(std::get<1>(bar), 301.0f);
        EXPECT_EQ(std::get<3>(bar), 1279.0f);
        EXPECT_EQ(std::get<4>(bar), 121.0f);
        EXPECT_EQ(std::get<5>(bar), 255u);
        framework::EndTaskDescendants(parent_);
        Frame();
        EXPECT_EQ(LiveTasks(), 1);
    }
}

TEST_F(PausedOverlayTest, TheBandsColoursAndModes) {
    SpawnPausedOverlay(parent_, 0);
    Frame();
    const auto calls = triangle_.calls();
    ASSERT_EQ(calls.size(), 16u);
    EXPECT_EQ(std::get<3>(calls[0]), 255u);
    EXPECT_EQ(std::get<6>(calls[0]), 2u);
    EXPECT_EQ(std::get<5>(calls[4]), 208u);
    EXPECT_EQ(std::get<6>(calls[4]), 1u);
    EXPECT_EQ(std::get<5>(calls[11]), 255u);
    EXPECT_EQ(std::get<0>(calls[0])->x, 0.0f);
    EXPECT_EQ(std::get<1>(calls[0])->x, 641.0f) << "vertex 2 at XM";
    const auto modes = mode_.calls();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(std::get<0>(modes[0]), 0);
    EXPECT_EQ(std::get<0>(modes[1]), 1);
    const auto q = quad_.calls();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(Load32(std::get<2>(q[0]).Address()), kOverlayTintOpaque);
    EXPECT_EQ(Load32(std::get<2>(q[0]).Address() + 12), kOverlayTintClear);
}

}  // namespace
