// The camera depth range task: the distance it measures, its smoothing, the
// far value's wave and the bounds, run through the task runner.
#include <cmath>
#include <cstring>

#include "../element_fixture.h"
#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/framework/math/math_angle.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/text/elements/depth_range.h"
#include "game/text/hud_popup.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace game;
using namespace game::text;
using framework::TaskNode;
using guest::testing::FakeRoutine;

namespace {

class DepthRangeTest : public game::text::testing::ElementTest {
protected:
    DepthRangeTest() : ElementTest(8, 41) {
        DepthRangeImageData& k = g_depthRangeImageData;
        k.start = 7.5f;
        k.distanceBound = 90.0f;
        k.gainNew = 0.25f;
        k.gainOld = 0.75f;
        k.phaseRate = 0.0625f;
        k.amplitude = 0.0f;
        k.offset = 3.0f;
        k.lower = 2.0f;
        k.upper = 60.0f;
        environment_ = GuestPtr<render::LightEnvironment>(Alloc(sizeof(render::LightEnvironment)));
        Store32(render::kLightEnvironmentPointerAddress, environment_.Address());
        controller_ = GuestPtr<camera::CameraController>(Alloc(sizeof(camera::CameraController)));
        controller_->blendSet = GuestPtr<camera::CameraBlendSet>(Alloc(sizeof(camera::CameraBlendSet)));
        Store32(camera::kActiveCameraControllerAddress, controller_.Address());
        blend_.Invokes([this](camera::BlendSetPtr, GuestPtr<framework::Float4> out) { *out = camera_; });
        for (int i = 0; i < 2; ++i) fight::GetFighterRecord(i)->active = 0u;
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    }
    ~DepthRangeTest() override { g_depthRangeImageData = DepthRangeImageData{}; }
    GuestPtr<TaskNode> Spawned() {
        SpawnDepthRangeTask(0, parent_);
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<TaskNode> n = Node(i);
            if (!framework::IsFreeTask(n) && n.Address() != parent_.Address()) return n;
        }
        return GuestPtr<TaskNode>();
    }
    static void PlaceFighter(int i, bool active, float x, float y, float z) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->active = active ? 1u : 0u;
        f->position[0] = x;
        f->position[1] = y;
        f->position[2] = z;
        f->position[3] = 1.0f;
    }
    float Near() { return environment_->fogNear; }
    float Far() { return environment_->fogFar; }

    GuestPtr<TaskNode> parent_;
    GuestPtr<render::LightEnvironment> environment_;
    GuestPtr<camera::CameraController> controller_;
    framework::Float4 camera_{0.0f, 0.0f, 0.0f, 1.0f};
    FakeRoutine<decltype(camera::BlendCameraChildPositions)> blend_{&camera::BlendCameraChildPositions};
};

TEST_F(DepthRangeTest, OneTaskUnderItsParentStartsFromItsStartValue) {
    GuestPtr<TaskNode> node = Spawned();
    ASSERT_TRUE(node);
    EXPECT_EQ(uint16_t(node->flags), kDepthRangeFlags);
    EXPECT_EQ(node->parent.Address(), parent_.Address());
    EXPECT_EQ(Load32(node->descriptor.Address()), GUEST_ADDRESS_OF(DepthRangeStart));
    EXPECT_EQ(Load32(node->descriptor.Address() + 4), GUEST_ADDRESS_OF(DepthRangeUpdate));
    Frame();  // the start and the first update: the camera at the origin, no fighter
    EXPECT_EQ(float(DepthRangeOf(node)->smoothed), 7.5f * g_depthRangeImageData.gainOld);
    const float phase = DepthRangeOf(node)->phase;
    EXPECT_GE(phase, 0.0f);
    EXPECT_LT(phase, 1.0f);
    // The parent ends it; it never ends itself.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(framework::IsFreeTask(node));
    parent_->command = uint16_t{framework::kTaskCommandEnd};
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
}

TEST_F(DepthRangeTest, MeasuresTheFartherActiveFighterElseTheCameraFromTheOrigin) {
    struct Case {
        const char* what;
        bool active0, active1;
        float camX, camY;
        float distance;
    } cases[] = {
        {"no active fighter: the camera from the origin", false, false, 3.0f, 4.0f, 5.0f},
        {"fighter 0 only", true, false, 0.0f, 0.0f, 10.0f},
        {"fighter 1 only", false, true, 0.0f, 0.0f, 20.0f},
        {"the larger of the two", true, true, 0.0f, 0.0f, 20.0f},
        {"both at the camera: the camera's own length", true, true, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera_ = framework::Float4{c.camX, c.camY, 0.0f, 1.0f};
        const bool atCamera = c.distance == 0.0f;
        PlaceFighter(0, c.active0, atCamera ? 0.0f : 10.0f, 0.0f, 0.0f);
        PlaceFighter(1, c.active1, 0.0f, 0.0f, atCamera ? 0.0f : -20.0f);
        GuestPtr<TaskNode> node = LooseNode();
        DepthRangeStart(node);
        DepthRangeUpdate(node);
        const DepthRangeImageData& k = g_depthRangeImageData;
        const float f = std::fmax(c.distance - 1.0f, 0.0f);
        const float n = f * k.gainNew + k.start * k.gainOld;
        EXPECT_FLOAT_EQ(float(DepthRangeOf(node)->smoothed), n);
        EXPECT_FLOAT_EQ(Near(), std::fmax(n, k.lower));
        EXPECT_FLOAT_EQ(Far(), n + k.offset) << "no wave with amplitude 0";
    }
}

TEST_F(DepthRangeTest, NearAndFarStayWithinTheBoundsAndACutMovesNearByTheGain) {
    const DepthRangeImageData& k = g_depthRangeImageData;
    g_depthRangeImageData.amplitude = 5.0f;
    PlaceFighter(0, true, 0.0f, 0.0f, 500.0f);
    GuestPtr<TaskNode> node = Spawned();
    DepthRangeStart(node);
    EXPECT_EQ(float(DepthRangeOf(node)->smoothed), k.start);
    // Far beyond the distance bound: N climbs towards the bound, near and
    // far stop at the upper bound.
    float previous = k.start;
    for (int i = 0; i < 40; ++i) {
        Frame();
        const float n = DepthRangeOf(node)->smoothed;
        EXPECT_FLOAT_EQ(n, k.distanceBound * k.gainNew + previous * k.gainOld);
        previous = n;
        EXPECT_GE(Near(), k.lower);
        EXPECT_LE(Near(), k.upper);
        EXPECT_GE(Far(), k.lower);
        EXPECT_LE(Far(), k.upper);
        const float phase = DepthRangeOf(node)->phase;
        EXPECT_GE(phase, 0.0f);
        EXPECT_LT(phase, 1.0f);
    }
    EXPECT_EQ(Near(), k.upper);
    // A cut to the camera: the first frame moves N by G1 x the change.
    PlaceFighter(0, true, 0.0f, 0.0f, 1.0f);
    const float before = DepthRangeOf(node)->smoothed;
    Frame();
    EXPECT_FLOAT_EQ(float(DepthRangeOf(node)->smoothed), 0.0f * k.gainNew + before * k.gainOld);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(Near(), k.lower) << "raised to the lower bound";
    EXPECT_GE(Far(), k.lower);
}

TEST_F(DepthRangeTest, TheFarValueWobblesAroundNPlusBWithAmplitudeA) {
    g_depthRangeImageData.amplitude = 4.0f;
    g_depthRangeImageData.start = 20.0f;
    g_depthRangeImageData.gainNew = 0.0f;
    g_depthRangeImageData.gainOld = 1.0f;  // N stays at 20
    GuestPtr<TaskNode> node = Spawned();
    Frame();
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 200; ++i) {
        Frame();
        EXPECT_EQ(Near(), 20.0f);
        const float phase = DepthRangeOf(node)->phase;
        EXPECT_FLOAT_EQ(Far(), 20.0f + framework::AngleSin(phase) * 4.0f + 3.0f);
        low = std::fmin(low, Far());
        high = std::fmax(high, Far());
    }
    EXPECT_GE(low, 19.0f - 0.001f);
    EXPECT_LE(high, 27.0f + 0.001f);
    EXPECT_GT(high - low, 4.0f) << "it does waver";
}

TEST_F(DepthRangeTest, WithoutAnActiveCameraItMeasuresFromTheOrigin) {
    Store32(camera::kActiveCameraControllerAddress, 0);
    PlaceFighter(0, true, 0.0f, 6.0f, 8.0f);
    GuestPtr<TaskNode> node = LooseNode();
    DepthRangeStart(node);
    DepthRangeUpdate(node);
    EXPECT_EQ(blend_.callCount(), 0u);
    const DepthRangeImageData& k = g_depthRangeImageData;
    EXPECT_FLOAT_EQ(float(DepthRangeOf(node)->smoothed), 9.0f * k.gainNew + k.start * k.gainOld);
}

}  // namespace
