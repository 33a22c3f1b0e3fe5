// The mesh renderers' geometry routines and per-frame updates (motion
// streaks, discs, rings, ray bursts, streak quads), and the driven objects'
// particle system.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/spawned/driven_particles.h"
#include "game/effects/spawned/mesh_renderers.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_curves.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/flow/match/fighter_fields.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/image_constants.h"
#include "game/effects/spawned/sprite_renderer.h"
#include "spawned_fixture.h"
#include "support/guest_snapshot.h"

namespace game::effects {
namespace {

using fight::ObjectControl;
using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using testing::SpawnedView;

constexpr float kPolarU = 0.5f, kPolarV = 0.25f;

class MeshRendererTest : public fight::testing::ObjectTest {
protected:
    MeshRendererTest() {
        Store32(framework::kTausStateAddress, 0x12345678);
        Store32(framework::kTausStateAddress + 4, 0x9ABCDEF0);
        Store32(framework::kTausStateAddress + 8, 0x0F1E2D3C);
        StoreFloat(image::kRadiansToAngle, 0.159154943f);
        SpawnedImageData& d = g_spawnedImageData;
        axes_ = Alloc(48, 16);
        StoreFloat(axes_, 1.0f), StoreFloat(axes_ + 20, 1.0f), StoreFloat(axes_ + 40, 1.0f);
        d.unitAxisTable = axes_;
        d.sideTurnAngle = 0.25f;
        d.polarScaleU = kPolarU, d.polarScaleV = kPolarV;
        d.latitudeScale = 0.125f, d.bandWidth = 0.25f;
        d.rayWidthScale = 2.0f, d.streakExtendFactor = 0.5f, d.minStreakFactor = 4.0f;
        for (int i = 0; i < 3; ++i)
            d.discAxisScale[i] = 1.0f, d.ringSecondScale[i] = 1.0f, d.burstSecondScale[i] = 1.0f;
        // An identity view, so view space is world space.
        view_->viewMatrix = GuestPtr<Matrix44>(Alloc(sizeof(Matrix44), 16));
        framework::Mat44Identity(view_->viewMatrix);
        // Frames: frame i has corners (i, 10 + i), (i + 1, 10 + i), (i, 11 + i), (i + 1, 11 + i).
        frames_ = Alloc(64 * 32, 16);
        for (uint32_t i = 0; i < 32; ++i)
            for (uint32_t k = 0; k < 4; ++k) {
                StoreFloat(frames_ + 64 * i + 16 * k, static_cast<float>(i + (k & 1)));
                StoreFloat(frames_ + 64 * i + 16 * k + 4, static_cast<float>(10 + i + k / 2));
            }
        // Style 6: no frames; style 7: frames, element 7 its only element.
        GuestPtr<StyleRecord>(spawned_.styles + 16 * 6)->frames = 0;
        GuestPtr<StyleRecord>(spawned_.styles + 16 * 6)->drawSlot = 0x0121;
        GuestPtr<StyleRecord> framed(spawned_.styles + 16 * 7);
        framed->frames = frames_, framed->firstFrame = 4, framed->frameCount = 4;
    }

    void Frame() { framework::RunTaskList(manager_); }
    // An object of `type` from factory A that emits nothing by itself, started.
    SpawnedView Object(int32_t type, int32_t count, int32_t style = 6, uint32_t flags = 0) {
        ObjectFactoryA(type, count, 5.0f, style, 2, 0, Vec(0, 0, 0), flags, 0, 0);
        SpawnedView v = testing::SpawnedObjects(manager_).back();
        Frame();  // the start routines
        return v;
    }
    // A live particle with its newest position at `at`, not new.
    GuestPtr<Particle> Take(const SpawnedView& v, Float4 at) {
        GuestPtr<Particle> p = TakeParticle(v.system, 10.0f, 0.0f, 0.0f);
        EXPECT_TRUE(p);
        for (int k = 0; k < 8; ++k) p->positionRing[k] = at;
        p->velocity = Float4{};
        p->isNew = 0;
        return p;
    }
    static uint16_t EntryCount(const SpawnedView& v) { return Load16(v.renderer + 8); }
    static bool SlotBit(uint32_t slot) {
        return (static_cast<uint64_t>(ObjectControl()->slotBits[slot / 64]) >> (slot % 64)) & 1u;
    }
    static void ClearSlotBits() {
        for (auto& w : ObjectControl()->slotBits) w = 0;
    }
    GuestPtr<ParticleChannelBlock> Block() { return GuestPtr<ParticleChannelBlock>(spawned_.channelBlock); }
    static GuestPtr<MeshVertex> Vertices(GuestAddress at) { return GuestPtr<MeshVertex>(at); }

    GuestAddress axes_ = 0, frames_ = 0;
};

void ExpectNear3(const MeshVertex& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// ---- geometry routines ---------------------------------------------------------------------------------

// The renderer kinds' idle routines, which the kinds' data names by address:
// each returns at once and writes nothing, not into its node and not anywhere else.
TEST_F(MeshRendererTest, TheIdleRoutinesOfTheRendererKindsChangeNothing) {
    struct Case {
        const char* name;
        GuestAddress routine;
    } cases[] = {
        {"disc (10)", GUEST_ADDRESS_OF(IdleRendererType10)},   {"ribbon (12)", GUEST_ADDRESS_OF(IdleRendererType12)},
        {"streak (17)", GUEST_ADDRESS_OF(IdleRendererType17)}, {"ring (36)", GUEST_ADDRESS_OF(IdleRendererType36)},
        {"ray (37)", GUEST_ADDRESS_OF(IdleRendererType37)},    {"sprite", GUEST_ADDRESS_OF(IdleSpriteRenderer)},
    };
    const GuestAddress node = Alloc(0x400);
    for (uint32_t i = 0; i < 0x400; ++i) Store8(node + i, static_cast<uint8_t>(i * 5 + 1));
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (const Case& c : cases) {
        CallGuest<void>(c.routine, node);
        EXPECT_EQ(before.Changes(), "") << c.name;
    }
}

TEST_F(MeshRendererTest, SweepPointsSamplesEachPointInOrder) {
    GuestPtr<Float4> in(Alloc(32, 16)), out(Alloc(16 * 12, 16));
    in[0] = Float4{1.0f, 0.0f, 0.0f, 9.0f};
    in[1] = Float4{0.0f, 0.0f, 2.0f, 9.0f};
    struct Case {
        int32_t inclusive, samples;
        float lastW;
    };
    for (const Case& c : {Case{1, 5, 1.0f}, Case{0, 4, 0.75f}}) {
        for (int i = 0; i < 12; ++i) out[i] = Float4{-7.0f, -7.0f, -7.0f, -7.0f};
        SweepPoints(out, in, 2, 2, 4, c.inclusive, 0.0f, 1.0f);
        for (int k = 0; k < c.samples; ++k) {
            EXPECT_FLOAT_EQ(out[k].w, 0.25f * k) << k;
            // The X point turns about Z; the Z point stays on the axis.
            EXPECT_NEAR(std::hypot(float(out[k].x), float(out[k].y)), 1.0f, 1e-6f);
            EXPECT_NEAR(out[c.samples + k].z, 2.0f, 1e-6f);
        }
        EXPECT_FLOAT_EQ(out[c.samples - 1].w, c.lastW);
        EXPECT_NEAR(out[1].y * out[1].y, 1.0f, 1e-6f);  // a quarter turn
        EXPECT_FLOAT_EQ(out[2 * c.samples].x, -7.0f);   // nothing past the samples
    }
    out[0] = Float4{-7.0f, -7.0f, -7.0f, -7.0f};
    SweepPoints(out, in, 0, 2, 4, 1, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(out[0].x, -7.0f);
}

TEST_F(MeshRendererTest, SphereBandIsRowsOfRingsAroundTheAxis) {
    GuestPtr<Float4> out(Alloc(16 * 64, 16)), scratch(Alloc(32, 16));
    BuildSphereBandZ(out, scratch, 32, 1, 0.0f, 0.25f);
    for (int i = 0; i < 32; ++i) {
        // Ring 0 at latitude 0 is the pole; ring 1 a quarter turn down, on the equator.
        EXPECT_NEAR(out[i].z, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(out[32 + i].z, 0.0f, 1e-6f) << i;
        EXPECT_NEAR(std::hypot(float(out[32 + i].x), float(out[32 + i].y)), 1.0f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(out[32 + i].w, i / 32.0f);
    }
    EXPECT_FLOAT_EQ(out[0].w, 0.0f);
}

TEST_F(MeshRendererTest, DirectionToAnglesTable) {
    GuestPtr<Float4> out(Alloc(16, 16));
    struct Case {
        float x, y, z, pitch, yaw;
    };
    const Case cases[] = {{0, 0, 1, 0, 0}, {0, -1, 0, 0.25f, 0}, {1, 0, 0, 0, 0.25f}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        out->z = 5.0f;
        DirectionToAngles(out, c.x, c.y, c.z);
        EXPECT_NEAR(out->x, c.pitch, 1e-6f) << c.x << c.y << c.z;
        EXPECT_NEAR(out->y, c.yaw, 1e-6f) << c.x << c.y << c.z;
        EXPECT_FLOAT_EQ(out->z, 0.0f);
    }
}

TEST_F(MeshRendererTest, ComposeObjectTransformAppliesBothLevels) {
    GuestPtr<Matrix44> m(Alloc(64, 16)), a(Alloc(64, 16)), b(Alloc(64, 16));
    GuestPtr<Float4> v(Alloc(16 * 8, 16));
    v[0] = Float4{0.1f, 0.2f, 0.3f, 0.0f};   // angles
    v[1] = Float4{1.0f, 2.0f, 3.0f, 0.0f};   // offset
    v[2] = Float4{0.05f, 0.0f, 0.2f, 0.0f};  // angles 2
    v[3] = Float4{4.0f, 5.0f, 6.0f, 0.0f};   // position
    v[4] = Float4{2.0f, 3.0f, 4.0f, 0.0f};   // scale
    v[5] = Float4{0.5f, 1.0f, 2.0f, 0.0f};   // scale 2
    v[6] = Float4{1.0f, -1.0f, 0.5f, 1.0f};  // a point
    // Without scales: the two rigid transforms one after the other.
    ComposeObjectTransform(m, v + 0, v + 1, GuestPtr<Float4>(), v + 2, v + 3, GuestPtr<Float4>());
    framework::Mat44FromEulerXYZ(a, 0.1f, 0.2f, 0.3f);
    a->m[3][0] = 1.0f, a->m[3][1] = 2.0f, a->m[3][2] = 3.0f, a->m[3][3] = 1.0f;
    framework::Mat44FromEulerXYZ(b, 0.05f, 0.0f, 0.2f);
    b->m[3][0] = 4.0f, b->m[3][1] = 5.0f, b->m[3][2] = 6.0f, b->m[3][3] = 1.0f;
    framework::TransformPoint(v + 7, m, v + 6);
    framework::TransformPoint(v + 4 + 0, a, v + 6);  // through a, then b
    framework::TransformPoint(v + 4 + 0, b, v + 4);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(LoadFloat(v.Address() + 16 * 7 + 4 * c), LoadFloat(v.Address() + 16 * 4 + 4 * c), 1e-4f) << c;
    v[4] = Float4{2.0f, 3.0f, 4.0f, 0.0f};  // the scale again
    // With scales: ((p R(a) + t) s) R(a2) s2 + t2.
    ComposeObjectTransform(m, v + 0, v + 1, v + 4, v + 2, v + 3, v + 5);
    framework::TransformPoint(v + 7, m, v + 6);
    framework::Mat44FromEulerXYZ(a, 0.1f, 0.2f, 0.3f);
    a->m[3][0] = 1.0f, a->m[3][1] = 2.0f, a->m[3][2] = 3.0f, a->m[3][3] = 1.0f;
    Float4 p{};
    framework::TransformPoint(GuestPtr<Float4>(v.Address() + 16 * 6), a, v + 6);  // p R(a) + t, in place
    p = v[6];
    const float q[3] = {p.x * 2.0f, p.y * 3.0f, p.z * 4.0f};
    framework::Mat44FromEulerXYZ(b, 0.05f, 0.0f, 0.2f);
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (int r = 0; r < 3; ++r) sum += q[r] * b->m[r][c];
        const float expected = sum * LoadFloat(v.Address() + 16 * 5 + 4 * c) + LoadFloat(v.Address() + 16 * 3 + 4 * c);
        EXPECT_NEAR(LoadFloat(v.Address() + 16 * 7 + 4 * c), expected, 1e-4f) << c;
    }
}

TEST_F(MeshRendererTest, TransformPointsKeepWInPlace) {
    GuestPtr<Float4> pts(Alloc(48, 16));
    GuestPtr<Matrix44> m(Alloc(64, 16));
    framework::Mat44Identity(m);
    m->m[3][0] = 10.0f;
    pts[0] = Float4{1, 2, 3, 0.5f}, pts[1] = Float4{4, 5, 6, 0.75f}, pts[2] = Float4{7, 7, 7, 7};
    TransformPointsKeepW(pts, pts, 2, m);
    EXPECT_FLOAT_EQ(pts[0].x, 11.0f);
    EXPECT_FLOAT_EQ(pts[0].w, 0.5f);
    EXPECT_FLOAT_EQ(pts[1].x, 14.0f);
    EXPECT_FLOAT_EQ(pts[1].w, 0.75f);
    EXPECT_FLOAT_EQ(pts[2].x, 7.0f);
    TransformPointsKeepW(pts, pts, 0, m);
    EXPECT_FLOAT_EQ(pts[0].x, 11.0f);
}

TEST_F(MeshRendererTest, TextureFramesAndChannelTables) {
    GuestPtr<Particle> p(Alloc(sizeof(Particle), 16));
    const GuestAddress styles = spawned_.styles + 16 * 6;  // element 0 plain, element 1 framed
    EXPECT_EQ(PickTextureFrame(p, Block(), styles, 1), 0u);
    const GuestAddress framed = spawned_.styles + 16 * 7;
    GuestPtr<StyleRecord>(framed)->variantCount = 2;
    struct Case {
        float phase;
        uint32_t frame;
    };
    for (const Case& c : {Case{-0.3f, 4}, Case{0.0f, 4}, Case{0.5f, 6}, Case{0.99f, 7}}) {
        p->channels.channels[5].value = c.phase;
        EXPECT_EQ(PickTextureFrame(p, Block(), framed, 0), frames_ + 64 * c.frame) << c.phase;
    }
    // A table on the phase channel: 2.9 reads entry 2.
    const GuestAddress table = Alloc(16);
    StoreFloat(table + 8, 0.25f);
    Store32(spawned_.channelBlock + 16 * 5 + 12, table);
    p->channels.channels[5].value = 2.9f;
    EXPECT_EQ(PickTextureFrame(p, Block(), framed, 0), frames_ + 64 * 5);
}

// ---- motion streaks (type 4) ---------------------------------------------------------------------------

TEST_F(MeshRendererTest, MotionStreaksRunFromThreeFramesAgoToNow) {
    GuestPtr<StyleRecord>(spawned_.styles + 16 * 6)->variantCount = 3;
    SpawnedView v = Object(4, 4);
    GuestPtr<MatrixRenderer> r(v.renderer);
    StoreFloat(spawned_.colours + 16 * 2 + 12, 0.5f);  // the colour's alpha
    Block()->channels[6].start = 1.5f;                 // fade above 1
    v.system->ringIndex = 6;
    // New particles go to the front of the live chain: taken last, drawn first.
    GuestPtr<Particle> still = Take(v, Float4{5, 6, 7, 1});
    still->randomValues.x = 2.0f;
    GuestPtr<Particle> fresh = Take(v, Float4{9, 9, 9, 1});
    fresh->isNew = 1;
    GuestPtr<Particle> moving = Take(v, Float4{0, 0, 0, 1});
    moving->positionRing[6] = Float4{3.0f, 0.0f, 0.0f, 1.0f};  // now
    moving->positionRing[1] = Float4{0.0f, 0.0f, 0.0f, 1.0f};  // three frames ago: (6 + 3) mod 8
    moving->randomValues.x = 0.5f;
    ClearSlotBits();
    UpdateRendererType4(r);
    EXPECT_EQ(EntryCount(v), 8);
    EXPECT_TRUE(SlotBit(0x21));
    EXPECT_EQ(fresh->isNew, 0);
    EXPECT_LT(fresh->styleVariant, 3);
    GuestPtr<MeshVertex> q = Vertices(r->records);
    // The side is the motion turned a quarter about Z, half a unit long.
    const float side = q[1].y - q[0].y;
    EXPECT_NEAR(std::fabs(side), 1.0f, 1e-5f);
    ExpectNear3(*q, 0.0f, -side / 2, 0.0f, "older -");
    ExpectNear3(q[3], 3.0f, side / 2, 0.0f, "newer +");
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(q[k].a, 0.75f);
    // A particle that has not moved collapses onto its position.
    for (int k = 4; k < 8; ++k) ExpectNear3(q[k], 5.0f, 6.0f, 7.0f, "still");
    // The unit corners of the start routine stay (no frames).
    EXPECT_FLOAT_EQ(q[3].u, 1.0f);
    // No live particle: no vertices, no slot bit.
    fight::EndObjectPoolTasks(1);
    Frame();
    SpawnedView empty = Object(4, 2);
    ClearSlotBits();
    UpdateRendererType4(GuestPtr<MatrixRenderer>(empty.renderer));
    EXPECT_EQ(EntryCount(empty), 0);
    EXPECT_FALSE(SlotBit(0x21));
}

TEST_F(MeshRendererTest, MotionStreakFramesComeFromTheParticlesVariant) {
    // Style 6 plain, style 7 framed: factory A's style 7 with element 8 as a second variant.
    GuestPtr<StyleRecord> framed(spawned_.styles + 16 * 7);
    framed->variantCount = 1;
    SpawnedView v = Object(4, 2, 7);
    GuestPtr<Particle> p = Take(v, Float4{0, 0, 0, 1});
    p->channels.channels[5].value = 0.5f;
    UpdateRendererType4(GuestPtr<MatrixRenderer>(v.renderer));
    GuestPtr<MeshVertex> q = Vertices(GuestPtr<MatrixRenderer>(v.renderer)->records);
    // Frame 4 + 2 = 6: corners (6, 16), (7, 16), (6, 17), (7, 17).
    EXPECT_FLOAT_EQ(q[0].u, 6.0f);
    EXPECT_FLOAT_EQ(q[1].u, 7.0f);
    EXPECT_FLOAT_EQ(q[2].v, 17.0f);
    EXPECT_FLOAT_EQ(q[3].v, 17.0f);
}

// ---- discs (type 10) --------------------------------------------------------------------------------------

TEST_F(MeshRendererTest, DiscsFanAroundTheirParticle) {
    // The shared rim: point k at (k + 1, 0, 0), its angle k / 16 in w.
    GuestPtr<fight::PointList> rim(fight::kObjectStateWordsAddress);
    ASSERT_EQ(rim->count, 16);
    for (int k = 0; k < 16; ++k) rim->points[k] = Float4{k + 1.0f, 0.0f, 0.0f, k / 16.0f};
    SpawnedView v = Object(10, 3);
    GuestPtr<PlainRenderer> r(v.renderer);
    Block()->channels[2].start = 1.0f;  // growth
    Block()->channels[6].start = 0.5f;  // fade
    GuestPtr<Particle> b = Take(v, Float4{4, 5, 6, 1});
    b->channels.channels[2].value = 0.0f;                // no growth: all at the centre
    GuestPtr<Particle> a = Take(v, Float4{1, 2, 3, 1});  // drawn first
    a->randomValues.y = 2.0f;
    ClearSlotBits();
    UpdateRendererType10(r);
    EXPECT_EQ(EntryCount(v), 68);
    EXPECT_TRUE(SlotBit(0x21));
    GuestPtr<MeshVertex> d = Vertices(r->records);
    for (int j = 0; j <= 16; ++j) {
        ExpectNear3(d[2 * j], 1.0f, 2.0f, 3.0f, "centre");
        EXPECT_FLOAT_EQ(d[2 * j].u, kPolarU);
        EXPECT_FLOAT_EQ(d[2 * j].v, kPolarU);
        EXPECT_FLOAT_EQ(d[2 * j + 1].a, 0.5f);
    }
    // The rim: the shared points times the size, around the centre; the
    // last pair repeats the first.
    ExpectNear3(d[1], 3.0f, 2.0f, 3.0f, "rim 0");
    ExpectNear3(d[3], 5.0f, 2.0f, 3.0f, "rim 1");
    EXPECT_FLOAT_EQ(d[33].x, d[1].x);
    EXPECT_FLOAT_EQ(d[33].u, d[1].u);
    EXPECT_FLOAT_EQ(d[33].v, d[1].v);
    // Rim point 0 lies at angle 0: (PolarScaleU, 0).
    EXPECT_NEAR(d[1].u, kPolarU, 1e-6f);
    EXPECT_NEAR(d[1].v, 0.0f, 1e-6f);
    for (int k = 34; k < 68; ++k) ExpectNear3(d[k], 4.0f, 5.0f, 6.0f, "collapsed");
    // None live: nothing.
    fight::EndObjectPoolTasks(1);
    Frame();
    SpawnedView empty = Object(10, 1);
    ClearSlotBits();
    UpdateRendererType10(GuestPtr<PlainRenderer>(empty.renderer));
    EXPECT_EQ(EntryCount(empty), 0);
    EXPECT_FALSE(SlotBit(0x21));
}

// ---- rings (type 36) -----------------------------------------------------------------------------------------

TEST_F(MeshRendererTest, RingStartWritesItsHeaderAndStrips) {
    SpawnedView v = Object(36, 2, 6, 0x01000000);
    EXPECT_EQ(GuestPtr<TaskNode>(v.renderer - framework::kTaskWorkOffset)->wordA,
              GUEST_ADDRESS_OF(StartRendererType36));
    EXPECT_EQ(Load32(v.renderer + 4), 2u);
    EXPECT_EQ(Load8(v.renderer + 10), 1);
    EXPECT_EQ(Load32(v.renderer + 16), 0u);
    EXPECT_EQ(Load8(v.renderer + 24), 0x21);
    EXPECT_EQ(Load8(v.renderer + 29), 0);
    EXPECT_EQ(Load8(v.renderer + 30), 1);
    EXPECT_FLOAT_EQ(LoadFloat(v.renderer + 40), 1.0f);
    GuestPtr<MeshVertex> d = Vertices(GuestPtr<PlainRenderer>(v.renderer)->records);
    for (int rec = 0; rec < 2; ++rec)
        for (int k = 0; k < 66; ++k) {
            EXPECT_EQ(d[66 * rec + k].stripStart, k < 2 ? 1u : 0u);
            EXPECT_FLOAT_EQ(d[66 * rec + k].w, 1.0f);
            EXPECT_FLOAT_EQ(d[66 * rec + k].g, 2.25f);
        }
    GuestPtr<Float4> colour(Alloc(16));
    EXPECT_EQ(InitStripPairs(0x1000, colour, 32, 0), 0x1000u);
    EXPECT_EQ(InitStripPairs(0x1000, colour, -1, 1), 0x1000u);
}

TEST_F(MeshRendererTest, RingsAreBandsAroundTheirParticle) {
    SpawnedView v = Object(36, 4);
    GuestPtr<PlainRenderer> r(v.renderer);
    Block()->channels[6].start = 0.5f;
    StoreFloat(spawned_.colours + 16 * 2 + 12, 0.5f);
    GuestPtr<MeshVertex> d = Vertices(r->records);
    d[3 * 66].x = -42.0f;  // the fourth record keeps what it held
    std::vector<GuestPtr<Particle>> ps;
    for (int i = 2; i >= 0; --i) {  // drawn in the opposite order
        ps.push_back(Take(v, Float4{10.0f * i, 1, 2, 1}));
        ps.back()->randomValues.y = 2.0f;
    }
    ClearSlotBits();
    UpdateRendererType36(r);
    EXPECT_EQ(EntryCount(v), 198);
    EXPECT_TRUE(SlotBit(0x21));
    EXPECT_FLOAT_EQ(d[3 * 66].x, -42.0f);
    for (int rec = 0; rec < 3; ++rec) {
        const float cx = 10.0f * rec;
        for (int i = 0; i < 33; ++i) {
            const MeshVertex& in = d[66 * rec + 2 * i];
            const MeshVertex& out = d[66 * rec + 2 * i + 1];
            // Growth 0: the inner ring is the pole, two above the particle;
            // the outer ring a quarter turn of latitude on, on its level.
            ExpectNear3(in, cx, 1.0f, 4.0f, "inner");
            EXPECT_NEAR(std::hypot(out.x - cx, out.y - 1.0f), 2.0f, 1e-5f);
            EXPECT_NEAR(out.z, 2.0f, 1e-5f);
            EXPECT_FLOAT_EQ(in.a, 0.25f);
        }
        // Pair 32 repeats pair 0.
        EXPECT_FLOAT_EQ(d[66 * rec + 65].x, d[66 * rec + 1].x);
        EXPECT_FLOAT_EQ(d[66 * rec + 65].u, d[66 * rec + 1].u);
    }
    // No frames: radius 0 gives (U, -V), radius 1 at angle 0 gives (U, 0).
    EXPECT_NEAR(d[0].u, kPolarU, 1e-6f);
    EXPECT_NEAR(d[0].v, -kPolarV, 1e-6f);
    EXPECT_NEAR(d[1].u, kPolarU, 1e-6f);
    EXPECT_NEAR(d[1].v, 0.0f, 1e-6f);
}

TEST_F(MeshRendererTest, RingStripsMapTheFrameRectangle) {
    GuestPtr<Float4> points(Alloc(16 * 4, 16));
    for (int i = 0; i < 4; ++i) points[i] = Float4{float(i), 0, 0, 0.0f};
    const GuestAddress out = Alloc(64 * 6, 16);
    const GuestAddress frame = frames_ + 64 * 2;  // (2, 12) .. (3, 13)
    EXPECT_EQ(WriteRingStrip(out, points, frame, 2, 1, 0.5f, 0.0f, 1.0f), out + 64 * 6);
    GuestPtr<MeshVertex> d(out);
    EXPECT_NEAR(d[0].u, 2.0f + kPolarU, 1e-6f);
    EXPECT_NEAR(d[0].v, 12.0f - kPolarV, 1e-6f);
    EXPECT_NEAR(d[1].v, 12.0f, 1e-6f);
    EXPECT_FLOAT_EQ(d[1].x, 2.0f);  // the outer ring's point
    EXPECT_FLOAT_EQ(d[4].x, 0.0f);  // the closing pair
    EXPECT_EQ(WriteRingStrip(out, points, 0, 2, 0, 0.5f, 0.0f, 1.0f), out);
}

// ---- ray bursts (type 37) ------------------------------------------------------------------------------------

TEST_F(MeshRendererTest, RayBurstsUseTheirOwnRaySets) {
    SpawnedView v = Object(37, 3);
    GuestPtr<MatrixRenderer> r(v.renderer);
    Block()->channels[2].start = 1.0f;  // growth
    Block()->channels[6].start = 0.5f;
    StoreFloat(spawned_.colours + 16 * 2 + 12, 0.5f);
    GuestPtr<Particle> first = Take(v, Float4{0, 0, 0, 1});
    GuestPtr<Particle> second = Take(v, Float4{10, 0, 0, 1});
    first->randomValues.y = 1.0f;
    second->randomValues.y = 3.0f;
    // Ray set of the second particle's index: all rays along +y, width 0.5.
    const GuestAddress sets = r->records + 3 * 3072;
    for (int k = 0; k < 16; ++k) *GuestPtr<Float4>(sets + 256 * second->index + 16 * k) = Float4{0, 1, 0, 0.5f};
    ClearSlotBits();
    UpdateRendererType37(r);
    EXPECT_EQ(EntryCount(v), 96);
    EXPECT_TRUE(SlotBit(0x21));
    GuestPtr<MeshVertex> d = Vertices(r->records);  // taken last, drawn first
    for (int k = 0; k < 16; ++k) {
        ExpectNear3(d[3 * k], 10.0f, 0.0f, 0.0f, "centre");
        EXPECT_FLOAT_EQ(d[3 * k].u, kPolarU);
        EXPECT_FLOAT_EQ(d[3 * k].v, kPolarU);
        // The corners at the ray's end, across it by width x growth x 2.
        EXPECT_NEAR(d[3 * k + 1].y, 3.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(d[3 * k + 2].x - d[3 * k + 1].x), 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(d[3 * k + 2].a, 0.25f);
    }
    // Growth 0 collapses every ray onto its centre.
    first->channels.channels[2].value = 0.0f;
    second->channels.channels[2].value = 0.0f;
    UpdateRendererType37(r);
    for (int k = 0; k < 48; ++k) ExpectNear3(d[k], 10.0f, 0.0f, 0.0f, "collapsed");
}

// ---- streak quads (type 17) ------------------------------------------------------------------------------------

class StreakQuadTest : public MeshRendererTest {
protected:
    StreakQuadTest() {
        SpawnedImageData& d = g_spawnedImageData;
        // Point 5 (bone 5): from (0, 0, 0) to (0, 4, 0), width 0.5.
        points_ = Alloc(4 * 23, 16);
        record_ = GuestPtr<AttachPointRecord>(Alloc(32, 16));
        record_->second[1] = 4.0f;
        record_->width = 0.5f;
        for (uint32_t i = 0; i < 23; ++i) Store32(points_ + 4 * i, record_.Address());
        d.attachPointTable = points_;
        widths_ = Alloc(4 * 4);
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(widths_ + 4 * i, 2.0f);
        d.characterWidthScale = widths_, d.characterWidthCount = 4;
        bones_ = Alloc(64 * 80, 16);
        for (uint32_t b = 0; b < 80; ++b) framework::Mat44Identity(GuestPtr<Matrix44>(bones_ + 64 * b));
        f0->boneMatrices = bones_;
        f0->characterId = 1;
    }
    SpawnedView Streaks(GuestAddress owner, uint32_t flags = 0) {
        ObjectFactoryB(17, 2, 5.0f, 6, 8, 0, 0, owner, 5, flags, 1.0f, 0);
        SpawnedView v = testing::SpawnedObjects(manager_).back();
        Frame();
        return v;
    }
    GuestAddress points_ = 0, widths_ = 0, bones_ = 0;
    GuestPtr<AttachPointRecord> record_;
};

TEST_F(StreakQuadTest, AStreakRunsBetweenThePointsEnds) {
    SpawnedView v = Streaks(f0.Address());
    GuestPtr<MatrixRenderer> r(v.renderer);
    GuestPtr<Particle> fresh = Take(v, Float4{});
    fresh->isNew = 1;
    fresh->lane = 5;
    GuestPtr<Particle> p = Take(v, Float4{});
    p->lane = 5;
    ClearSlotBits();
    UpdateRendererType17(r);
    EXPECT_EQ(EntryCount(v), 4);
    EXPECT_EQ(fresh->isNew, 0);
    EXPECT_TRUE(SlotBit(0x21));
    GuestPtr<MeshVertex> q = Vertices(r->records);
    // Half width 0.5 x 2 = 1; each end pushed out by 0.5 x 1; vertices 0 and
    // 1 at the second end (y 4 + 0.5), 2 and 3 at the first (y -0.5), the
    // side across the view direction.
    EXPECT_NEAR(q[0].y, 4.5f, 1e-5f);
    EXPECT_NEAR(q[3].y, -0.5f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[1].x - q[0].x), 2.0f, 1e-5f);
    EXPECT_NEAR(q[0].z, 0.0f, 1e-5f);
}

TEST_F(StreakQuadTest, AShortStreakStandsUpright) {
    // Both ends along the view direction: the same screen point.
    record_->second[1] = 0.0f;
    record_->second[2] = 3.0f;
    SpawnedView v = Streaks(f0.Address());
    GuestPtr<Particle> p = Take(v, Float4{});
    p->lane = 5;
    UpdateRendererType17(GuestPtr<MatrixRenderer>(v.renderer));
    EXPECT_EQ(EntryCount(v), 4);
    GuestPtr<MeshVertex> q = Vertices(GuestPtr<MatrixRenderer>(v.renderer)->records);
    // Middle of the lengthened ends (z -0.5 .. 3.5) at the midpoint factor 0.5: z 1.5.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k].z, 1.5f, 1e-5f) << k;
    EXPECT_NEAR(q[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(q[3].y, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[1].x - q[0].x), 2.0f, 1e-5f);
}

TEST_F(StreakQuadTest, WithoutAnOwnerOrALaneNothingIsDrawn) {
    struct Case {
        GuestAddress owner;
        int16_t lane;
    };
    for (const Case& c : {Case{0, 5}, Case{f0.Address(), -1}}) {
        SpawnedView v = Streaks(c.owner);
        GuestPtr<Particle> p = Take(v, Float4{});
        p->lane = c.lane;
        ClearSlotBits();
        UpdateRendererType17(GuestPtr<MatrixRenderer>(v.renderer));
        EXPECT_EQ(EntryCount(v), 0) << c.lane;
        EXPECT_FALSE(SlotBit(0x21));
        fight::EndObjectPoolTasks(1);
        fight::EndObjectPoolTasks(2);
        Frame();
    }
}

TEST_F(StreakQuadTest, TheAlphaFlagClampsTheFade) {
    const GuestAddress table = Alloc(16);
    StoreFloat(table, 1.4f);
    Store32(spawned_.channelBlock + 16 * 6 + 12, table);
    for (uint32_t flags : {0u, 0x02000000u}) {
        SpawnedView v = Streaks(f0.Address(), flags);
        GuestPtr<Particle> p = Take(v, Float4{});
        p->lane = 5;
        UpdateRendererType17(GuestPtr<MatrixRenderer>(v.renderer));
        const float colourAlpha = GuestPtr<Float4>(GuestPtr<MatrixRenderer>(v.renderer)->colour)->w;
        EXPECT_FLOAT_EQ(Vertices(GuestPtr<MatrixRenderer>(v.renderer)->records)->a,
                        (flags ? 1.0f : 1.4f) * colourAlpha);
        fight::EndObjectPoolTasks(2);
        Frame();
    }
}

// ---- the run gate and the kinds' end ----------------------------------------------------------------------------

TEST_F(MeshRendererTest, MeshObjectsLiveAndEndThroughTheTaskRunner) {
    Block()->channels[0].rate = -0.5f;
    const uint32_t before = spawned_.UsedUnits();
    for (int32_t type : {4, 10, 17, 36, 37}) ObjectFactoryA(type, 4, 3.0f, 6, 2, 0, Vec(0, 0, 0), 0x1 | 0x8, 0, 0);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(testing::SpawnedObjects(manager_).empty());
    EXPECT_EQ(spawned_.UsedUnits(), before);
}

// ---- driven objects ---------------------------------------------------------------------------------------------

class DrivenTest : public MeshRendererTest {
protected:
    DrivenTest() {
        SpawnedImageData& d = g_spawnedImageData;
        d.drivenAvailableScale = 10.0f;
        d.drivenMidpoint = 0.5f;
        d.drivenLife[0] = 0.0f, d.drivenLife[1] = 6.0f;  // absorbed
        d.drivenLife[2] = 0.0f, d.drivenLife[3] = 7.0f;  // launched again
        d.drivenLife[4] = 0.0f, d.drivenLife[5] = 8.0f;  // recycled
        d.drivenSpread = 0.0f, d.drivenSpreadHalf = 0.0f, d.drivenRespawnHeight = 30.0f;
        d.drivenDrop = 0.0f, d.drivenBurstFactor = 2.0f, d.drivenBurstScale = 0.0f, d.drivenBurstBase = 5.0f;
        d.drivenFloor = 1.0f, d.drivenFallStep = 0.5f, d.drivenRiseStep = 0.25f;
        StoreFloat(0x820126A4, 1.0f);  // the effect scale factor
        StoreFloat(f0.Address() + flow::kFighterEffectBase, 0.25f);
        bones_ = Alloc(64 * 32, 16);
        for (uint32_t b = 0; b < 32; ++b) framework::Mat44Identity(GuestPtr<Matrix44>(bones_ + 64 * b));
        f0->boneMatrices = bones_;
        words_ = DrivenEmission();
        *words_.lane = -1;
        *words_.request = 0, *words_.consumed = 0, *words_.available = 0, *words_.trackedCount = 0;
    }
    // A driven object of f0 with no emission of its own, started.
    SpawnedView Driven() {
        ObjectFactoryB(50, 4, 5.0f, -1, 8, 0, 0, f0.Address(), 0, 0x00200000, 1.0f, 0);
        SpawnedView v = testing::SpawnedObjects(manager_).back();
        EXPECT_EQ(GuestPtr<TaskNode>(v.node)->wordB, GUEST_ADDRESS_OF(UpdateDrivenParticleSystem));
        Frame();
        return v;
    }
    void Update(const SpawnedView& v) {
        RunAs(GuestPtr<TaskNode>(v.node), [](GuestPtr<TaskNode> n) { UpdateDrivenParticleSystem(n); });
    }
    GuestAddress bones_ = 0;
    DrivenWords words_;
};

TEST_F(DrivenTest, TheGaugeSetsTheAvailableCountEveryFrame) {
    SpawnedView v = Driven();
    Update(v);
    EXPECT_EQ(*words_.available, 7);  // (1 - 0.25) x 10, truncated
    StoreFloat(f0.Address() + flow::kFighterEffectBase, 1.25f);
    Update(v);
    EXPECT_EQ(*words_.available, -2);
}

TEST_F(DrivenTest, ParticlesAreTriggeredByLaneOrRequest) {
    SpawnedView v = Driven();
    GuestPtr<Particle> mine = Take(v, Float4{0, 5, 0, 1});
    mine->lane = 3;
    GuestPtr<Particle> other = Take(v, Float4{0, 5, 0, 1});
    other->lane = 4;
    *words_.lane = 3;
    Update(v);  // available 7
    EXPECT_EQ(mine->phase, 1);
    EXPECT_EQ(other->phase, 0);
    EXPECT_EQ(*words_.consumed, 1);
    EXPECT_EQ(*words_.lane, 3);
    *words_.request = 1;
    StoreFloat(f0.Address() + flow::kFighterEffectBase, 0.75f);  // available 2
    Update(v);
    EXPECT_EQ(other->phase, 1);
    EXPECT_EQ(*words_.consumed, 2);
    EXPECT_EQ(*words_.lane, -1);  // every trigger now taken
}

TEST_F(DrivenTest, LaunchedParticlesFallRestAndRise) {
    SpawnedView v = Driven();
    GuestPtr<Particle> p = Take(v, Float4{2, 2.2f, 3, 1});
    p->phase = 1;
    p->velocity = Float4{};
    int32_t ring = v.system->ringIndex;
    Update(v);  // 2.2 - 0.5 = 1.7
    ring = (ring + 7) & 7;
    EXPECT_FLOAT_EQ(p->positionRing[ring].y, 1.7f);
    EXPECT_EQ(p->phase, 1);
    Update(v);  // 1.2
    Update(v);  // 0.7: landed
    ring = (ring + 6) & 7;
    EXPECT_EQ(p->phase, 2);
    EXPECT_FLOAT_EQ(p->auxVector.y, 1.0f);
    EXPECT_FLOAT_EQ(p->auxVector.x, 2.0f);
    EXPECT_FLOAT_EQ(p->velocity.x, 0.0f);
    Update(v);  // resting: rises
    ring = (ring + 7) & 7;
    EXPECT_NEAR(p->positionRing[ring].y, 0.95f, 1e-6f);
}

TEST_F(DrivenTest, AbsorbRequestsAndTheirRelease) {
    SpawnedView v = Driven();
    GuestPtr<Particle> waiting = Take(v, Float4{0, 5, 0, 1});
    waiting->lane = 9;
    GuestPtr<Particle> resting = Take(v, Float4{0, 5, 0, 1});
    resting->phase = 2;
    resting->lane = 3;
    *words_.request = 3;
    *words_.consumed = 1;
    Update(v);
    EXPECT_EQ(waiting->phase, 0);  // a waiting particle is not absorbed
    EXPECT_EQ(resting->phase, 3);
    EXPECT_NEAR(resting->channels.channels[0].value, 1.0f - 1.0f / 6.0f, 1e-6f);  // a new life of 6
    // Its life runs out: released, the count and the request go back to 0.
    resting->channels.channels[0].value = 0.01f;
    Update(v);
    EXPECT_EQ(*words_.consumed, 0);
    EXPECT_EQ(*words_.request, 0);
    EXPECT_EQ(v.system->firstLive, waiting.Address());
}

TEST_F(DrivenTest, AbsorbedParticlesOfLanesZeroAndOneStayWhereTheyAre) {
    // Every entry of the driven point table names a record whose first end
    // is (7, 8, 9): the two entries before the attachment point table too.
    const GuestAddress record = Alloc(sizeof(AttachPointRecord), 16);
    std::memset(HostPtr(record), 0, sizeof(AttachPointRecord));
    StoreFloat(record, 7.0f), StoreFloat(record + 4, 8.0f), StoreFloat(record + 8, 9.0f);
    const GuestAddress table = Alloc(4 * kAttachPointTableLength, 16);
    for (int32_t i = 0; i < kAttachPointTableLength; ++i) Store32(table + 4 * i, record);
    g_spawnedImageData.drivenPointTable = table;
    SpawnedView v = Driven();
    struct Case {
        int16_t lane;
        Float4 expected;
    } cases[] = {{0, {0, 5, 0, 1}}, {1, {0, 5, 0, 1}}, {2, {7, 8, 9, 1}}, {22, {7, 8, 9, 1}}};
    for (const Case& c : cases) {
        GuestPtr<Particle> p = Take(v, Float4{0, 5, 0, 1});
        p->phase = 3;
        p->lane = c.lane;
        p->velocity = Float4{};
        p->channels.channels[3].value = 1.0f;  // all the way to the point
        const int32_t ring = (v.system->ringIndex + 7) & 7;
        Update(v);
        EXPECT_FLOAT_EQ(p->positionRing[ring].x, c.expected.x) << c.lane;
        EXPECT_FLOAT_EQ(p->positionRing[ring].y, c.expected.y) << c.lane;
        EXPECT_FLOAT_EQ(p->positionRing[ring].z, c.expected.z) << c.lane;
        p->phase = 0;
        p->lane = 9;  // no longer absorbed
    }
}

TEST_F(DrivenTest, RecycledParticlesMarkAndTrackTheirPlace) {
    SpawnedImageData& d = g_spawnedImageData;
    const GuestAddress descriptor = Alloc(16);
    d.drivenBurstTask = descriptor;
    d.drivenModeRecord = Vec(0.1f, 0.2f, 0.3f, 0.4f);
    // The fighters' bone 14 at x 0 and 10: the midpoint at 5.
    GuestPtr<Matrix44>(bones_ + 64 * 14)->m[3][0] = 0.0f;
    const GuestAddress otherBones = Alloc(64 * 32, 16);
    for (uint32_t b = 0; b < 32; ++b) framework::Mat44Identity(GuestPtr<Matrix44>(otherBones + 64 * b));
    GuestPtr<Matrix44>(otherBones + 64 * 14)->m[3][0] = 10.0f;
    f1->boneMatrices = otherBones;
    SpawnedView v = Driven();
    GuestPtr<Particle> p = Take(v, Float4{0, 5, 0, 1});
    p->phase = 2;
    p->channels.channels[0].value = 0.01f;
    p->velocity = Float4{};
    const int32_t old = v.system->ringIndex;
    Update(v);
    EXPECT_EQ(p->phase, 2);
    EXPECT_FLOAT_EQ(p->positionRing[old].x, 5.0f);
    EXPECT_FLOAT_EQ(p->positionRing[old].y, -1.0f);  // 0 x k - the floor
    // The mark task under the particle system with its six words.
    GuestPtr<TaskNode> mark;
    for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
        if (!framework::IsFreeTask(t) && t->descriptor.Address() == descriptor) mark = t;
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->parent.Address(), v.node);
    const GuestAddress w = mark.Address() + framework::kTaskWorkOffset + 96;
    EXPECT_FLOAT_EQ(LoadFloat(w), 5.0f);
    EXPECT_FLOAT_EQ(LoadFloat(w + 4), 30.0f);
    EXPECT_FLOAT_EQ(LoadFloat(w + 12), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(w + 16), 16.0f);
    EXPECT_FLOAT_EQ(LoadFloat(w + 20), 5.0f);
    // A tracked object (a kind-4 glow) counted; none once 16 are live.
    EXPECT_EQ(*words_.trackedCount, 1);
    *words_.trackedCount = 16;
    p->channels.channels[0].value = 0.01f;
    Update(v);
    EXPECT_EQ(*words_.trackedCount, 16);
}

TEST_F(DrivenTest, DrivenEmittersTakeTheirCountAndLane) {
    *words_.consumed = 4;  // 7 available (the particle system runs first)
    *words_.lane = 6;
    ObjectFactoryB(50, 8, 5.0f, -1, 8, 0, 0, f0.Address(), 0, 0x00200000 | 0x1, 1.0f, 0);
    SpawnedView v = testing::SpawnedObjects(manager_).back();
    Frame();
    int n = 0;
    for (GuestPtr<Particle> p(v.system->firstLive); p; p = GuestPtr<Particle>(p->next), ++n) EXPECT_EQ(p->lane, 6);
    EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace game::effects

// ---- the ribbon renderer (types 12 and 13) -------------------------------------------------------------------

namespace game::effects {
namespace {

class RibbonTest : public MeshRendererTest {
protected:
    RibbonTest() { fight::BuildSplineBasisTables(); }
};

TEST_F(RibbonTest, TheRingUnrollsNewestFirstWithBothEndsDoubled) {
    GuestPtr<Float4> ring(Alloc(16 * 8, 16)), out(Alloc(16 * 12, 16));
    for (int i = 0; i < 8; ++i) ring[i] = Float4{0.0f, 0.0f, 0.0f, static_cast<float>(i)};
    for (int i = 0; i < 12; ++i) out[i] = Float4{0.0f, 0.0f, 0.0f, -1.0f};
    UnrollPositionRing(out, ring, 5, 8, 8);
    const float expected[] = {5, 5, 6, 7, 0, 1, 2, 3, 4, 4, -1};
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(out[i].w, expected[i]) << i;
}

TEST_F(RibbonTest, ArcLengthsRunFromZeroToOne) {
    GuestPtr<Float4> p(Alloc(16 * 4, 16));
    p[0] = Float4{0, 0, 0, 9}, p[1] = Float4{3, 4, 0, 9}, p[2] = Float4{3, 4, 5, 9};
    NormalizeArcLength(p, 3);
    EXPECT_FLOAT_EQ(p[0].w, 0.0f);
    EXPECT_FLOAT_EQ(p[1].w, 0.5f);
    EXPECT_FLOAT_EQ(p[2].w, 1.0f);
    // Points that coincide (a bone that stood still): every w 0, not a NaN.
    for (int i = 0; i < 4; ++i) p[i] = Float4{2, 2, 2, 9};
    NormalizeArcLength(p, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<float>(p[i].w), 0.0f) << i;
    // One point: only its w.
    p[1].w = 9.0f;
    NormalizeArcLength(p, 1);
    EXPECT_FLOAT_EQ(p[0].w, 0.0f);
    EXPECT_FLOAT_EQ(p[1].w, 9.0f);
}

TEST_F(RibbonTest, EdgesStandSidewaysAtHalfTheWidth) {
    GuestPtr<Float4> points(Alloc(16 * 3, 16)), view(Alloc(16 * 3, 16));
    GuestPtr<Float4> a(Alloc(16 * 3, 16)), b(Alloc(16 * 3, 16));
    for (int i = 0; i < 3; ++i) points[i] = Float4{static_cast<float>(i), 0, 0, 1};
    BuildRibbonEdges(a, b, view, points, 3, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i].x, static_cast<float>(i), 1e-5f) << i;
        EXPECT_NEAR(b[i].x, static_cast<float>(i), 1e-5f) << i;
        EXPECT_NEAR(std::fabs(static_cast<float>(a[i].y)), 0.5f, 1e-5f) << i;
        EXPECT_NEAR(a[i].y + b[i].y, 0.0f, 1e-5f) << i;  // on opposite sides
        EXPECT_NEAR(view[i].x, static_cast<float>(i), 1e-5f) << i;
    }
}

TEST_F(RibbonTest, VertexPairsFadeAndStartTheirStrip) {
    GuestPtr<Float4> a(Alloc(16 * 9, 16)), b(Alloc(16 * 9, 16));
    for (int i = 0; i < 9; ++i) {
        a[i] = Float4{static_cast<float>(i), 1, 0, i / 8.0f};
        b[i] = Float4{static_cast<float>(i), -1, 0, 0};
    }
    const GuestAddress out = Alloc(sizeof(MeshVertex) * 18, 16);
    EXPECT_EQ(WriteRibbonVertices(out, b, a, 0, 9, 0.9f), out + 128 * 9);
    for (int i = 0; i < 9; ++i) {
        const MeshVertex& centre = *Vertices(out + 128 * i);
        const MeshVertex& rim = *Vertices(out + 128 * i + 64);
        EXPECT_NEAR(centre.a, 0.9f - 0.1f * i, 1e-5f) << i;
        EXPECT_FLOAT_EQ(rim.a, centre.a) << i;
        EXPECT_EQ(centre.stripStart, i == 0 ? 1u : 0u) << i;
        EXPECT_EQ(rim.stripStart, i == 0 ? 1u : 0u) << i;
        ExpectNear3(centre, static_cast<float>(i), -1, 0, "edge B");
        ExpectNear3(rim, static_cast<float>(i), 1, 0, "edge A");
        EXPECT_FLOAT_EQ(centre.u, kPolarU);  // the texture's centre
        EXPECT_FLOAT_EQ(centre.v, kPolarU);
    }
}

TEST_F(RibbonTest, LiveParticlesDrawRibbonsFromTheNextFrameOn) {
    SpawnedView v = Object(12, 4);
    ASSERT_EQ(GuestPtr<TaskNode>(v.node + 0)->wordB, GUEST_ADDRESS_OF(UpdateParticleSystem));
    GuestPtr<MatrixRenderer> r(v.renderer);
    EXPECT_EQ(GuestPtr<TaskNode>(r.Address() - framework::kTaskWorkOffset)->wordB, GUEST_ADDRESS_OF(RunRendererType12));
    std::vector<GuestPtr<Particle>> ps;
    for (int i = 0; i < 3; ++i) {
        GuestPtr<Particle> p = Take(v, Float4{0, 0, 0, 1});
        for (int k = 0; k < 8; ++k) p->positionRing[k] = Float4{static_cast<float>(k), static_cast<float>(i), 0, 1};
        p->randomValues.x = 0.25f;
        ps.push_back(p);
    }
    ClearSlotBits();
    UpdateRendererType12(r);
    EXPECT_EQ(EntryCount(v), 54);  // three ribbons of 9 pairs
    EXPECT_TRUE(SlotBit(0x21));
    // The ribbons follow one another: the second starts its strip at vertex 18.
    EXPECT_EQ(Vertices(r->records + 64 * 18)->stripStart, 1u);
    EXPECT_EQ(Vertices(r->records + 64 * 17)->stripStart, 0u);
    // Subdivision 2: 23 pairs each.
    r->variant = 2;
    UpdateRendererType12(r);
    EXPECT_EQ(EntryCount(v), 3 * 46);
    // A particle taken in this frame is not drawn yet, but gets its variant.
    r->variant = 0;
    ps[1]->isNew = 1;
    ps[1]->styleVariant = 0xBEEF;
    UpdateRendererType12(r);
    EXPECT_EQ(EntryCount(v), 36);
    EXPECT_NE(ps[1]->styleVariant, 0xBEEF);
    // A level past 2 would overrun the records: nothing is drawn.
    r->variant = 3;
    ClearSlotBits();
    UpdateRendererType12(r);
    EXPECT_EQ(EntryCount(v), 0);
    EXPECT_FALSE(SlotBit(0x21));
}

}  // namespace
}  // namespace game::effects
