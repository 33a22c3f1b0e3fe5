// The trail ribbons: creation under a trail object, the edge ribbon's
// vertices, the band's edges and its update, and their end.
#include <gtest/gtest.h>

#include <cmath>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trail_ribbons.h"
#include "game/effects/trails/trails.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/image_constants.h"

namespace game::effects {
namespace {

using fight::ObjectControl;
using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

constexpr float kU = 0.5f, kV = 0.25f;

class TrailRibbonTest : public fight::testing::ObjectTest {
protected:
    TrailRibbonTest() {
        SpawnedImageData& d = g_spawnedImageData;
        d.polarScaleU = kU, d.polarScaleV = kV, d.sideTurnAngle = 0.25f, d.minNormalLength = 0.001f;
        StoreFloat(image::kRadiansToAngle, 0.159154943f);
        view_->viewMatrix = GuestPtr<Matrix44>(Alloc(sizeof(Matrix44), 16));
        framework::Mat44Identity(view_->viewMatrix);
        g_trailImageData.bandPeakArcLength = 0.5f;
        ObjectControl()->effectTextureSet = 0x20ABC000u;
        object_ = framework::SpawnTask(fight::PoolRoot(2), 0x380, 8, 0, 0, 0, 0);
        colours_ = GuestPtr<Float4>(Alloc(64, 16));
        colours_[0] = Float4{1, 0, 0, 1}, colours_[1] = Float4{0, 1, 0, 0.5f};
        colours_[2] = Float4{0, 0, 1, 0}, colours_[3] = Float4{1, 1, 1, 0.25f};
    }
    ~TrailRibbonTest() override { g_trailImageData = {}; }
    static bool SlotBit(uint32_t slot) {
        return (static_cast<uint64_t>(ObjectControl()->slotBits[slot / 64]) >> (slot % 64)) & 1u;
    }
    static void ClearSlotBits() {
        for (auto& w : ObjectControl()->slotBits) w = 0;
    }
    GuestPtr<TaskNode> object_;
    GuestPtr<Float4> colours_;
};

TEST_F(TrailRibbonTest, RibbonsAreCreatedWithTheirHeaderAndBlock) {
    const uint32_t before = spawned_.UsedUnits();
    GuestPtr<TaskNode> edge = CreateEdgeRibbon(object_);
    ASSERT_TRUE(edge);
    EXPECT_EQ(GetEdgeRibbon(object_).Address(), edge.Address());
    EXPECT_EQ(GetBandRibbon(object_).Address(), 0u);
    EXPECT_EQ(edge->parent.Address(), object_.Address());
    EXPECT_EQ(edge->flags, 0x0389);
    GuestPtr<TrailRibbon> r = TrailRibbonOf(edge);
    EXPECT_EQ(r->listMode, 2u);
    EXPECT_EQ(r->entryCount, 0);
    EXPECT_EQ(r->listTable, 0u);
    EXPECT_EQ(r->textureEntry, 0x20ABC000u);
    EXPECT_EQ(r->listFlag2, 0);
    EXPECT_FLOAT_EQ(r->drawParam2, 1.0f);
    EXPECT_GT(spawned_.UsedUnits(), before);
    for (uint32_t i : {0u, 275u}) {
        GuestPtr<MeshVertex> v(r->entries + 64 * i);
        EXPECT_FLOAT_EQ(v->u, kU);
        EXPECT_FLOAT_EQ(v->v, kU);
        EXPECT_FLOAT_EQ(v->w, 1.0f);
        EXPECT_EQ(v->stripStart, 0u);
    }
    // A band replaces the edge word with its own; its transform is its table.
    GuestPtr<TaskNode> band = CreateBandRibbon(object_, 3.0f);
    ASSERT_TRUE(band);
    EXPECT_EQ(GetBandRibbon(object_).Address(), band.Address());
    EXPECT_EQ(GetEdgeRibbon(object_).Address(), 0u);
    GuestPtr<TrailRibbon> b = TrailRibbonOf(band);
    EXPECT_EQ(b->listTable, band.Address() + 80 + offsetof(TrailRibbon, transform));
    EXPECT_FLOAT_EQ(b->transform.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(b->width, 3.0f);
    EXPECT_EQ(b->listFlag2, 2);
    EXPECT_EQ(GetBandCurve(band), b->entries + 17664);
    // Their ends give the blocks back and clear the object's words, the
    // edge's even though the object names the band by now.
    SetEdgeRibbon(object_, GuestPtr<TaskNode>(0x20DD0000u));
    object_->command = framework::kTaskCommandEnd;
    for (int i = 0; i < 3; ++i) framework::RunTaskList(manager_);
    EXPECT_EQ(spawned_.UsedUnits(), before);
    EXPECT_EQ(GetEdgeRibbon(object_).Address(), 0u);
    EXPECT_EQ(GetBandRibbon(object_).Address(), 0u);
}

TEST_F(TrailRibbonTest, TheEdgeRibbonRunsFromTheHeadColoursToTheTailColours) {
    GuestPtr<TaskNode> edge = CreateEdgeRibbon(object_);
    ASSERT_TRUE(edge);
    GuestPtr<TrailRibbon> r = TrailRibbonOf(edge);
    ClearSlotBits();
    FillEdgeRibbon(edge, GuestPtr<Float4>(), GuestPtr<Float4>(), 0, colours_, 0x44, 1.0f);
    EXPECT_EQ(r->entryCount, 0);  // too short to draw, but its slot is raised
    EXPECT_TRUE(SlotBit(0x44));
    EXPECT_EQ(r->listSlot, 0x44);
    GuestPtr<Float4> polar(Alloc(16 * 3, 16)), centre(Alloc(16 * 3, 16));
    for (int i = 0; i < 3; ++i) {
        polar[i] = Float4{static_cast<float>(i), 1, 0, i / 2.0f};
        centre[i] = Float4{static_cast<float>(i), -1, 0, 0};
    }
    FillEdgeRibbon(edge, polar, centre, 3, colours_, 0x45, 0.5f);
    EXPECT_EQ(r->entryCount, 6);
    GuestPtr<MeshVertex> v(r->entries);
    // Pair 0: head colours c1 (centre edge) and c0 (polar edge), times alpha.
    EXPECT_FLOAT_EQ(v[0].g, 1.0f);
    EXPECT_FLOAT_EQ(v[0].a, 0.25f);
    EXPECT_FLOAT_EQ(v[1].r, 1.0f);
    EXPECT_FLOAT_EQ(v[1].a, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, kU);  // angle 0
    EXPECT_NEAR(v[1].v, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[0].u, kU);  // the centre keeps the texture's centre
    // The last pair: tail colours c3 and c2.
    EXPECT_NEAR(v[4].r, 1.0f, 1e-6f);
    EXPECT_NEAR(v[4].a, 0.125f, 1e-6f);
    EXPECT_NEAR(v[5].b, 1.0f, 1e-6f);
    EXPECT_NEAR(v[5].a, 0.0f, 1e-6f);
    EXPECT_NEAR(v[5].u, kU, 1e-5f);  // angle 1.0: a whole turn
    EXPECT_NEAR(v[5].x, 2.0f, 1e-6f);
    EXPECT_NEAR(v[4].y, -1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[3].w, 1.0f);  // w and stripStart are not written again
}

TEST_F(TrailRibbonTest, ABandWithoutAPeakGrowsToItsEnd) {
    GuestPtr<Float4> centre(Alloc(16 * 4, 16)), view(Alloc(16 * 4, 16));
    GuestPtr<Float4> a(Alloc(16 * 4, 16)), b(Alloc(16 * 4, 16));
    for (int i = 0; i < 4; ++i) centre[i] = Float4{static_cast<float>(i), 0, 0, 1};
    g_trailImageData.bandPeakArcLength = 2.0f;  // never reached
    BuildBandEdges(a, b, centre, view, 4, 2.0f);
    const float half[] = {0.0f, 0.5f, 1.0f, 1.5f};  // width / count per segment
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::fabs(static_cast<float>(a[i].y)), half[i], 1e-5f) << i;
        EXPECT_NEAR(a[i].y + b[i].y, 0.0f, 1e-5f) << i;
    }
    EXPECT_FLOAT_EQ(a[0].w, 0.0f);
    EXPECT_FLOAT_EQ(a[3].w, 1.0f);  // the arc length
    // With a peak at half the length: up to the width, back to nothing.
    g_trailImageData.bandPeakArcLength = 0.5f;
    for (int i = 0; i < 4; ++i) centre[i] = Float4{static_cast<float>(i), 0, 0, 1};
    BuildBandEdges(a, b, centre, view, 4, 2.0f);
    const float peaked[] = {0.0f, 1.0f, 2.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::fabs(static_cast<float>(a[i].y)), peaked[i], 1e-5f) << i;
}

TEST_F(TrailRibbonTest, TheBandBuildsItsVerticesInItsOwnUpdate) {
    GuestPtr<TaskNode> band = CreateBandRibbon(object_, 1.0f);
    ASSERT_TRUE(band);
    GuestPtr<TrailRibbon> r = TrailRibbonOf(band);
    framework::RunTaskList(manager_);  // started
    GuestPtr<Float4> curve(GetBandCurve(band));
    for (int i = 0; i < 5; ++i) curve[i] = Float4{static_cast<float>(i), 0, 0, 1};
    ClearSlotBits();
    SetBandRibbonInput(band, 0, colours_, 0x46, 1.0f);
    EXPECT_TRUE(SlotBit(0x46));
    framework::RunTaskList(manager_);
    EXPECT_EQ(r->entryCount, 0);
    SetBandRibbonInput(band, 5, colours_, 0x46, 0.5f);
    EXPECT_EQ(r->colours, colours_.Address());
    EXPECT_FLOAT_EQ(r->alpha, 0.5f);
    framework::RunTaskList(manager_);
    EXPECT_EQ(r->entryCount, 10);
    GuestPtr<MeshVertex> v(r->entries);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(v[8].x, 4.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[1].a, 0.5f);
}

}  // namespace
}  // namespace game::effects
