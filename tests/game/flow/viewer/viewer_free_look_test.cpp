// The viewer's free-look page: the bone point, the dead zone, the view-angle
// bits and limits, the pitch limits, the entry floor and the legend's width.
#include <gtest/gtest.h>

#include "game/camera/camera_node.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/viewer/viewer_free_look.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::flow {
namespace {

using guest::testing::FakeRoutine;

class ViewerFreeLookTest : public guest::testing::GuestTest {
protected:
    ViewerFreeLookTest() {
        ViewerFreeLookImageData& k = g_viewerFreeLookImageData;
        k = ViewerFreeLookImageData{};
        k.deadZone = 0.25f, k.negativeDirection = -0.5f, k.pitchRate = 0.1f, k.yawRate = 0.2f;
        k.narrowStep = -1.0f, k.lowerViewAngle = 5.0f, k.wideStep = 1.0f, k.upperViewAngle = 9.0f;
        k.entryViewAngleFloor = 6.0f, k.upperPitch = 0.2f, k.lowerPitch = -0.2f;
        k.legendRight = 600.0f, k.legendMargin = 10.0f;
        k.plainMeasureFormat = PlaceString("PM");
        k.numberMeasureFormat = PlaceString("NM");
        g_viewerPagesImageData = ViewerPagesImageData{};
        work_ = GuestPtr<ViewerWork>(Alloc(sizeof(ViewerWork)));
        fighter_ = Alloc(sizeof(fight::FighterRecord));
        pad_ = GuestPtr<input::PadInputRecord>(Alloc(sizeof(input::PadInputRecord)));
        camera_ = camera::NodePtr(Alloc(sizeof(camera::CameraNode)));
        context_ = ViewerContext{camera_, fighter_, work_, pad_, 0};
        work_->state = kViewerFreeLook;
        spawn_.Returns(0x6000);
        // Row widths 40, 70, 55, 20 in the table's order.
        extent_.Invokes([this](GuestAddress width, GuestAddress, GuestAddress, GuestAddress, uint32_t) {
            static constexpr float kWidths[4] = {40, 70, 55, 20};
            StoreFloat(width, kWidths[measured_++ % 4]);
        });
    }
    void Enter(float viewAngle = 7.0f) {
        camera_->targetDistance = viewAngle;
        RunViewerFreeLook(context_);
        work_->windowStatus = kWindowOpen;
    }
    void Frame(uint32_t held, float x = 0, float y = 0, uint32_t pressed = 0) {
        pad_->held = held, pad_->pressed = pressed, pad_->directionX = x, pad_->directionY = y;
        RunViewerFreeLook(context_);
    }

    GuestPtr<ViewerWork> work_;
    GuestAddress fighter_ = 0;
    GuestPtr<input::PadInputRecord> pad_;
    camera::NodePtr camera_;
    ViewerContext context_;
    int measured_ = 0;
    FakeRoutine<decltype(frontend::SpawnScreenElementTask)> spawn_{&frontend::SpawnScreenElementTask};
    FakeRoutine<decltype(frontend::RequestObjectClose)> close_{&frontend::RequestObjectClose};
    FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    FakeRoutine<decltype(render::DebugPrintCounted)> print_{&render::DebugPrintCounted};
    FakeRoutine<decltype(render::DebugTextExtentCounted)> extent_{&render::DebugTextExtentCounted};
};

TEST_F(ViewerFreeLookTest, TheLegendIsAsWideAsItsWidestRowPlusTheMarginAndEndsAtTheRightEdge) {
    Enter();
    EXPECT_FLOAT_EQ(float(work_->legendX), 600.0f - 80.0f);
    ASSERT_EQ(spawn_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<4>(spawn_.calls()[0]), 80.0f);
    const auto calls = extent_.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(std::get<4>(calls[2]), 1u);  // the row without a number
    EXPECT_EQ(std::get<2>(calls[2]), g_viewerFreeLookImageData.plainMeasureFormat);
    EXPECT_EQ(std::get<0>(lookup_.calls()[3]), 0x06000002u);
}

TEST_F(ViewerFreeLookTest, EntryRaisesTheViewAngleToItsFloor) {
    for (float start : {3.0f, 8.0f}) {
        SCOPED_TRACE(start);
        work_->entered = 0;
        Enter(start);
        EXPECT_FLOAT_EQ(camera_->targetDistance, std::max(start, 6.0f));
    }
}

TEST_F(ViewerFreeLookTest, TheStickOverridesTheBitsOutsideTheDeadZone) {
    struct Case {
        uint32_t held;
        float y;
        float pitch;
    };
    const Case cases[] = {
        {0x2000, 0.1f, -0.05f},  // inside the dead zone: the bit's -0.5
        {0x1000, 0.1f, 0.05f},   // 0.5
        {0x2000, 1.0f, 0.1f},    // the stick wins
        {0, 0.1f, 0.01f},        // the small stick value
    };
    Enter();
    for (const Case& c : cases) {
        camera_->targetPitch = 0.0f;
        Frame(c.held, 0.0f, c.y);
        EXPECT_NEAR(float(camera_->targetPitch), c.pitch, 1e-6f);
    }
    camera_->targetYaw = 0.0f;
    Frame(0x0800);
    EXPECT_NEAR(float(camera_->targetYaw), -0.1f, 1e-6f);
}

TEST_F(ViewerFreeLookTest, ViewAngleBitsStopAtTheirLimitsAndTheNarrowBitWins) {
    Enter();
    Frame(0x0200 | 0x0100);
    EXPECT_FLOAT_EQ(camera_->targetDistance, 6.0f);
    Frame(0x0200), Frame(0x0200);
    EXPECT_FLOAT_EQ(camera_->targetDistance, 5.0f);
    for (int i = 0; i < 6; ++i) Frame(0x0100);
    EXPECT_FLOAT_EQ(camera_->targetDistance, 9.0f);
}

TEST_F(ViewerFreeLookTest, PitchStaysInsideItsLimitsAndYawIsFree) {
    Enter();
    for (int i = 0; i < 10; ++i) Frame(0x1000 | 0x0400);
    EXPECT_FLOAT_EQ(camera_->targetPitch, 0.2f);
    EXPECT_NEAR(float(camera_->targetYaw), 1.0f, 1e-5f);
    for (int i = 0; i < 10; ++i) Frame(0x2000);
    EXPECT_FLOAT_EQ(camera_->targetPitch, -0.2f);
}

TEST_F(ViewerFreeLookTest, TheLookPointFollowsBoneFiveAndStaysWithoutASet) {
    camera_->targetLookAt.x = 9.0f;
    RunViewerFreeLook(context_);
    EXPECT_FLOAT_EQ(camera_->targetLookAt.x, 9.0f);  // no set: no move
    const GuestAddress set = Alloc(6 * 64);
    StoreFloat(set + 5 * 64 + 48, 1.0f), StoreFloat(set + 5 * 64 + 52, 2.0f), StoreFloat(set + 5 * 64 + 56, 3.0f);
    GuestPtr<fight::FighterRecord>(fighter_)->boneMatrices = set;
    RunViewerFreeLook(context_);  // window still opening: the point follows anyway
    EXPECT_FLOAT_EQ(camera_->targetLookAt.x, 1.0f);
    EXPECT_FLOAT_EQ(camera_->targetLookAt.y, 2.0f);
    EXPECT_FLOAT_EQ(camera_->targetLookAt.z, 3.0f);
    EXPECT_FLOAT_EQ(camera_->targetLookAt.w, 1.0f);
}

TEST_F(ViewerFreeLookTest, BackBitsCloseThePageAfterDrawingTheLegendOnceMore) {
    Enter();
    Frame(0, 0, 0, 0x0020);
    EXPECT_EQ(work_->state, kViewerReturning);
    EXPECT_EQ(close_.callCount(), 1u);
    EXPECT_EQ(print_.callCount(), 5u);  // the style and four rows
}

TEST_F(ViewerFreeLookTest, AMissingCameraNodeIsSkipped) {
    context_.camera = camera::NodePtr();
    Enter();
    Frame(0x2000 | 0x0200, 0, 0, 0x4000);
    EXPECT_EQ(work_->state, kViewerReturning);
}

}  // namespace
}  // namespace game::flow
