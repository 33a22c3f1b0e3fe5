// The fight frame: its set-up, the box between the fighters, the camera it
// copies from the view, and the cloud its start spawns.
#include <array>
#include <cmath>
#include <cstring>

#include "../particles/particle_fixture.h"
#include "game/camera/blend_set.h"
#include "game/framework/math/math_matrix.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"

namespace particle_testing {
namespace {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

constexpr float kMargin = 0.5f, kScaleY = 0.25f, kScaleZ = 2.0f;

class FightFrameTest : public ParticleTest {
protected:
    FightFrameTest() {
        StoreFloat(0x82003F4C, kMargin);
        StoreFloat(0x8200EDB4, kScaleY);
        StoreFloat(0x82008830, kScaleZ);
        StoreFloat(0x82004110, 0.75f);  // default sprite size
        StoreFloat(0x82000938, 1.5f);   // the cloud's speed
        StoreFloat(0x82003F88, 2.5f);   // its life scale
        PlaceDescriptor4(::game::image::kFightFrameDescriptor, GUEST_ADDRESS_OF(StartFightFrameTask),
                         GUEST_ADDRESS_OF(UpdateFightFrameTask), 0, 0);
        // The view's matrix (the word at +1644), identity until a test sets it.
        viewMatrix_ = Alloc(64);
        framework::Mat44Identity(GuestPtr<Matrix44>(viewMatrix_));
        Store32(Load32(render::kCurrentViewAddress) + 1644, viewMatrix_);
    }
    static void Place(int fighter, float x, float y, float z) {
        GuestPtr<Float4> p(fight::GetFighterRecord(fighter).Address() + offsetof(fight::FighterRecord, bodyX));
        p->x = x, p->y = y, p->z = z, p->w = 1.0f;
    }
    GuestPtr<FightFrameTask> NewFrame(uint32_t owner) {
        GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        InitFightFrameTask(node, owner);
        return GuestPtr<FightFrameTask>(node.Address());
    }
    // p x box, with p's w 1.
    static std::array<float, 4> Map(GuestPtr<FightFrameTask> f, float x, float y, float z) {
        const float p[4] = {x, y, z, 1.0f};
        std::array<float, 4> out{};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) out[j] += p[i] * f->box.m[i][j];
        return out;
    }
    // The live nodes whose descriptor is `descriptor`.
    std::vector<GuestAddress> WithDescriptor(GuestAddress descriptor) {
        std::vector<GuestAddress> out;
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<TaskNode> n(manager_->nodes.Address() + i * sizeof(TaskNode));
            if (!framework::IsFreeTask(n) && Load32(n.Address()) == descriptor) out.push_back(n.Address());
        }
        return out;
    }
    GuestAddress viewMatrix_ = 0;
};

TEST_F(FightFrameTest, SetUpWritesTheDescriptorOwnerPointsAndAnIdentityBox) {
    GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    std::memset(HostPtr(node.Address() + 80), 0xAB, 336);
    InitFightFrameTask(node, 0x12345678);
    GuestPtr<FightFrameTask> f(node.Address());
    EXPECT_EQ(Load32(node.Address()), ::game::image::kFightFrameDescriptor);
    EXPECT_EQ(f->owner, 0x12345678u);
    for (const Float4* v : {&f->midpoint, &f->camera, &f->viewAxis}) {
        EXPECT_EQ(float(v->x), 0.0f);
        EXPECT_EQ(float(v->y), 0.0f);
        EXPECT_EQ(float(v->z), 0.0f);
        EXPECT_EQ(float(v->w), 1.0f);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(float(f->box.m[i][j]), i == j ? 1.0f : 0.0f) << i << j;
}

TEST_F(FightFrameTest, TheBoxCentresOnTheMidpointAndSpansTheFighterLine) {
    struct Case {
        float f0[3], f1[3];
    } cases[] = {
        {{3.0f, 0.0f, 5.0f}, {3.0f, 0.0f, 5.0f}},  // on one spot: the line is (0, 1, 0), its length 1
        {{-2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
        {{0.0f, 1.0f, -1.0f}, {3.0f, 2.0f, 3.0f}},
        {{4.0f, 0.0f, 4.0f}, {-4.0f, 0.0f, -4.0f}},
    };
    for (const auto& c : cases) {
        Place(0, c.f0[0], c.f0[1], c.f0[2]);
        Place(1, c.f1[0], c.f1[1], c.f1[2]);
        GuestPtr<FightFrameTask> f = NewFrame(0);
        f->midpoint.w = 7.0f;
        UpdateFightFrameTask(GuestPtr<TaskNode>(f.Address()));
        const float mid[3] = {(c.f1[0] + c.f0[0]) * 0.5f, (c.f1[1] + c.f0[1]) * 0.5f, (c.f1[2] + c.f0[2]) * 0.5f};
        EXPECT_EQ(float(f->midpoint.x), mid[0]);
        EXPECT_EQ(float(f->midpoint.y), mid[1]);
        EXPECT_EQ(float(f->midpoint.z), mid[2]);
        EXPECT_EQ(float(f->midpoint.w), 7.0f) << "w untouched";
        const auto origin = Map(f, mid[0], mid[1], mid[2]);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(origin[j], 0.0f, 1e-5f) << j;
        EXPECT_FLOAT_EQ(origin[3], 1.0f);
        // Column norms of the turn-and-scale part: 1/X, kScaleY, kScaleZ.
        const float dx = c.f1[0] - c.f0[0], dz = c.f1[2] - c.f0[2];
        const float x = std::sqrt(dx * dx + 1.0f + dz * dz) * 0.5f + kMargin;
        const float expected[3] = {1.0f / x, kScaleY, kScaleZ};
        for (int j = 0; j < 3; ++j) {
            float sq = 0.0f;
            for (int i = 0; i < 3; ++i) sq += float(f->box.m[i][j]) * float(f->box.m[i][j]);
            EXPECT_NEAR(std::sqrt(sq), expected[j], 1e-5f) << j;
        }
        // The fighter line lies along the box's x: both fighters at x = +-half
        // their XZ distance over X, z = 0.
        const auto a = Map(f, c.f0[0], mid[1], c.f0[2]), b = Map(f, c.f1[0], mid[1], c.f1[2]);
        const float half = std::sqrt(dx * dx + dz * dz) * 0.5f / x;
        EXPECT_NEAR(std::fabs(a[0]), half, 1e-5f);
        EXPECT_NEAR(a[0], -b[0], 1e-5f);
        EXPECT_NEAR(a[2], 0.0f, 1e-5f);
        EXPECT_NEAR(b[2], 0.0f, 1e-5f);
    }
}

TEST_F(FightFrameTest, TheCameraComesFromTheViewMatrixColumnAndTheBlendSet) {
    GuestPtr<Matrix44> m(viewMatrix_);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m->m[i][j] = static_cast<float>(10 * i + j);
    // One child camera at (4, 5, 6) with weight 0.5.
    guest::testing::FakeRoutine<float(GuestAddress)> px(0x82300200), py(0x82300210), pz(0x82300220);
    px.Returns(4.0f), py.Returns(5.0f), pz.Returns(6.0f);
    std::vector<GuestAddress> slots(32, 0);
    slots[camera::kSlotGetPositionX] = 0x82300200, slots[camera::kSlotGetPositionY] = 0x82300210;
    slots[camera::kSlotGetPositionZ] = 0x82300220;
    const GuestAddress vtable = Alloc(4 * 32);
    for (uint32_t i = 0; i < 32; ++i) Store32(vtable + 4 * i, slots[i]);
    const GuestAddress child = Alloc(sizeof(camera::CameraNode));
    Store32(child, vtable);
    GuestPtr<camera::CameraNode>(child)->weight = 0.5f;
    const GuestAddress view = Load32(render::kCurrentViewAddress);
    Store32(view + 1700 + offsetof(camera::CameraBlendSet, children), child);
    Place(0, 0.0f, 0.0f, 0.0f);
    Place(1, 1.0f, 0.0f, 0.0f);
    GuestPtr<FightFrameTask> f = NewFrame(0);
    UpdateFightFrameTask(GuestPtr<TaskNode>(f.Address()));
    EXPECT_EQ(float(f->viewAxis.x), 2.0f);
    EXPECT_EQ(float(f->viewAxis.y), 12.0f);
    EXPECT_EQ(float(f->viewAxis.z), 22.0f);
    EXPECT_EQ(float(f->viewAxis.w), 1.0f);
    EXPECT_EQ(float(f->camera.x), 2.0f);
    EXPECT_EQ(float(f->camera.y), 2.5f);
    EXPECT_EQ(float(f->camera.z), 3.0f);
    EXPECT_EQ(float(f->camera.w), 1.0f);
}

TEST_F(FightFrameTest, StartSpawnsTheCloudWithTheSetSizeOrTheDefault) {
    StoreFloat(0x82005004, 2.0f);  // the cloud's speed factor
    struct Case {
        bool set, header;
        float headerSize, expected;
    } cases[] = {
        {true, true, 1.25f, 1.25f}, {true, true, 0.0f, 0.75f},   {true, true, -2.0f, 0.75f},
        {true, false, 0.0f, 0.75f}, {false, false, 0.0f, 0.75f},
    };
    for (const auto& c : cases) {
        GuestAddress set = 0;
        if (c.set) {
            set = BuildPointSet(2);
            StoreFloat(Load32(set) + 4, c.headerSize);
            if (!c.header) Store32(set, 0);
        }
        GuestPtr<FightFrameTask> f = NewFrame(set);
        StartFightFrameTask(GuestPtr<TaskNode>(f.Address()));
        const std::vector<GuestAddress> clouds = Children(GuestPtr<TaskNode>(f.Address()));
        ASSERT_EQ(clouds.size(), 1u);
        GuestPtr<CloudTask> cloud(clouds[0]);
        EXPECT_EQ(Load32(cloud.Address()), ::game::image::kCloudDescriptor);
        EXPECT_EQ(float(cloud->sprite.sizes[0]), c.expected) << c.set << c.header << c.headerSize;
        EXPECT_EQ(float(cloud->sprite.sizes[1]), c.expected);
        EXPECT_EQ(float(cloud->speedScale), 1.5f * 2.0f);
        EXPECT_EQ(float(cloud->lifeScale), 2.5f);
        EXPECT_EQ(cloud->frame.Address(), f.Address());
    }
}

TEST_F(FightFrameTest, WithoutANodeNoCloudIsMadeAndTheFrameKeepsRunning) {
    Place(0, -1.0f, 0.0f, 0.0f);
    Place(1, 1.0f, 0.0f, 0.0f);
    SpawnSwarmHost(BuildPointSet(2), GuestPtr<TaskNode>(0u));
    while (framework::SpawnTask(GuestPtr<TaskNode>(0u), 0, 0, 0, 0, 0, 0)) {}
    Frame();
    EXPECT_TRUE(WithDescriptor(::game::image::kCloudDescriptor).empty());
    const auto frames = WithDescriptor(::game::image::kFightFrameDescriptor);
    ASSERT_EQ(frames.size(), 1u);
    Frame();
    EXPECT_FLOAT_EQ(float(GuestPtr<FightFrameTask>(frames[0])->midpoint.x), 0.0f);
    EXPECT_GT(float(GuestPtr<FightFrameTask>(frames[0])->box.m[0][0]), 0.0f);
}

}  // namespace
}  // namespace particle_testing
