// Lightning strips: the spawner and singletons, the strip's quads and their
// one placement rule, the billboard burst, bolts (block, path, ribbon,
// branches, steps), the flash and the manager, alone and through the runner.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_strips.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/random.h"
#include "game/framework/task_end.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "particle_fixture.h"
#include "runtime/function_table.h"
#include "support/host_allocations.h"

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using particle_testing::ParticleTest;

namespace {

class StripTest : public ParticleTest {
protected:
    StripTest() {
        StoreFloat(0x820007D8, 1.0f);   // base intensity; bolt point factor
        StoreFloat(0x820007DC, 0.25f);  // flicker step; ribbon floor
        StoreFloat(0x82003F68, 0.8f);   // life spread; ribbon narrowing
        StoreFloat(0x82003F90, 0.4f);   // life base; spawn-point base
        StoreFloat(0x82004194, 6.0f), StoreFloat(0x82005080, 7.0f);
        StoreFloat(0x8200B768, 3.0f), StoreFloat(0x82003E60, 2.0f);
        StoreFloat(0x82003FB0, 0.625f);
        StoreFloat(0x82006F18, 0.5f), StoreFloat(0x82006F1C, 0.5f), StoreFloat(0x82000958, 0.01f);
        StoreFloat(0x82003F84, 0.0f);  // no re-flare in the decay
        StoreFloat(0x82000944, 0.5f);
        StoreFloat(0x820007C4, 0.15915494f), StoreFloat(0x82009F00, 0.01f);
        StoreFloat(0x82003F2C, 0.0f), StoreFloat(0x82003FE0, 0.0f), StoreFloat(0x82000930, 0.5f);
        ParticleImageData& d = g_particleImageData;
        d.burstOffsetBase = 0.1f, d.burstOffsetSpread = 0.2f, d.burstRingBase = 0.3f, d.burstRingSpread = 0.1f;
        d.burstAlphaBase = 0.5f, d.burstSpreadConstant = 0.25f, d.burstCountScale = 1.0f;
        d.burstDirConstantB = -0.05f, d.quadYawConstant = 0.75f, d.radiansToAngle = 0.15915494f;
        d.arcDefaultParam3 = 0.9f, d.arcAngleSpread = 0.1f, d.arcAngleOffset = 0.05f;
        d.billboardQuadDescriptor = Alloc(16);
        PlaceDescriptor4(::game::image::kStripManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateStripManagerTask),
                         GUEST_ADDRESS_OF(EndStripManagerTask), 0);
        PlaceDescriptor4(::game::image::kQuadStripDescriptor, GUEST_ADDRESS_OF(StartQuadStripTask),
                         GUEST_ADDRESS_OF(UpdateFlashEmitterTask), GUEST_ADDRESS_OF(EndFreeEntryBlock), 0);
        PlaceDescriptor4(::game::image::kStripHostDescriptor, 0, GUEST_ADDRESS_OF(UpdatePulseTimer),
                         GUEST_ADDRESS_OF(EndStripHostTask), 0);
        PlaceDescriptor4(::game::image::kBoltDescriptor, GUEST_ADDRESS_OF(StartBoltTask),
                         GUEST_ADDRESS_OF(UpdateBoltTask), GUEST_ADDRESS_OF(EndFreeSizedBlock),
                         GUEST_ADDRESS_OF(UpdateArcFade));
        PlaceDescriptor4(d.billboardQuadDescriptor, GUEST_ADDRESS_OF(StartStripQuadTask),
                         GUEST_ADDRESS_OF(UpdateStripQuadWait), 0, GUEST_ADDRESS_OF(UpdateStripQuadAlpha));
        for (uint32_t w = 0; w < 256; w += 4) Store32(kQuadElementTemplateAddress + w, 0x3F000000u + w);
        Store32(kStripManagerNodeAddress, 0);
        Store32(kStripHostNodeAddress, 0);
        input::PadTime()->framesPerSecond = 60;
        root_ = SpawnTaskWith(0);
    }

    GuestPtr<StripManagerTaskNode> Manager() {
        return GuestPtr<StripManagerTaskNode>(Load32(kStripManagerNodeAddress));
    }

    // A strip spawned and started directly.
    GuestPtr<QuadStripNode> StartedStrip(GuestAddress set) {
        SpawnQuadStripEffect(GuestPtr<RenderSet>(set), root_);
        std::vector<GuestAddress> strips = Children(GuestPtr<TaskNode>(Manager().Address()));
        GuestPtr<TaskNode> strip(strips.back());
        StartQuadStripTask(strip);
        return GuestPtr<QuadStripNode>(strip.Address());
    }

    // Fills `bytes` from `at` with 0xA5 and tells whether they still hold it.
    static void FillGuard(GuestAddress at, uint32_t bytes) {
        for (uint32_t i = 0; i < bytes; ++i) Store8(at + i, 0xA5);
    }
    static bool GuardIntact(GuestAddress at, uint32_t bytes) {
        for (uint32_t i = 0; i < bytes; ++i)
            if (Load8(at + i) != 0xA5) return false;
        return true;
    }

    GuestPtr<TaskNode> root_;
};

// ---- strips ----

TEST_F(StripTest, FirstSpawnMakesHostManagerAndStripThenOnlyStrips) {
    const uint32_t before = LiveTasks();
    SpawnQuadStripEffect(GuestPtr<RenderSet>(set_), root_);
    EXPECT_EQ(LiveTasks(), before + 3);
    ASSERT_NE(Load32(kStripHostNodeAddress), 0u);
    ASSERT_NE(Load32(kStripManagerNodeAddress), 0u);
    SpawnQuadStripEffect(GuestPtr<RenderSet>(set_), root_);
    EXPECT_EQ(LiveTasks(), before + 4);
    std::vector<GuestAddress> strips = Children(GuestPtr<TaskNode>(Manager().Address()));
    ASSERT_EQ(strips.size(), 2u);
    GuestPtr<QuadStripNode> s(strips[0]);
    EXPECT_EQ(Load32(strips[0]), ::game::image::kQuadStripDescriptor);
    EXPECT_EQ(s->previousPoint, 0xFFFFu);
    EXPECT_FLOAT_EQ(s->start.x, 0.0f);  // point 0 of the set
    EXPECT_FLOAT_EQ(s->start.y, 10.0f);
    EXPECT_FLOAT_EQ(s->boltParam4, 0.5f);
    EXPECT_GE(s->frameCounter, 0);
    EXPECT_LT(s->frameCounter, std::max<int32_t>(s->life, 1));
}

TEST_F(StripTest, OnePointAndHeaderlessSourcesTakeTheDefaultsAndZeroScalesAreReplaced) {
    GuestAddress one = BuildPointSet(1);
    // Row scales: x 4, y 0 (replaced), z tiny (kept).
    GuestAddress header = Load32(one);
    StoreFloat(header + 16, 4.0f), StoreFloat(header + 16 + 40, 1.0e-20f);
    GuestAddress none = Alloc(sizeof(RenderSet));
    for (GuestAddress source : {one, none}) {
        SpawnQuadStripEffect(GuestPtr<RenderSet>(source), root_);
        GuestPtr<QuadStripNode> s(Children(GuestPtr<TaskNode>(Manager().Address())).back());
        EXPECT_FLOAT_EQ(s->start.x, 0.0f);
        EXPECT_FLOAT_EQ(s->start.y, 6.0f);
        EXPECT_FLOAT_EQ(s->start.z, 7.0f);
        EXPECT_FLOAT_EQ(s->chosenPoint.z, 7.0f);
        EXPECT_FLOAT_EQ(s->quadHeight, 2.0f);  // exactly 0.0: replaced
        if (source == one) {
            EXPECT_FLOAT_EQ(s->boltWidth, 4.0f);
            EXPECT_NEAR(s->quadWidth, 1.0e-20f, 1.0e-24f);  // tiny: kept
        } else {
            EXPECT_FLOAT_EQ(s->quadWidth, 3.0f);
            EXPECT_EQ(s->mode, 0);
        }
    }
}

TEST_F(StripTest, ANinthStripGetsABufferButNoRegistrySlot) {
    std::vector<GuestPtr<QuadStripNode>> strips;
    for (int i = 0; i < 9; ++i) strips.push_back(StartedStrip(set_));
    EXPECT_EQ(Manager()->count, 8);
    EXPECT_NE(strips[8]->buffer, 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Manager()->registry[i], strips[i].Address());
    EXPECT_EQ(Load32(strips[8]->buffer + 1024 + 4), Load32(kQuadElementTemplateAddress + 4));
}

TEST_F(StripTest, AZeroFrameRateGivesLifeAndPhaseZero) {
    input::PadTime()->framesPerSecond = 0;
    SpawnQuadStripEffect(GuestPtr<RenderSet>(set_), root_);
    GuestPtr<QuadStripNode> s(Children(GuestPtr<TaskNode>(Manager().Address())).back());
    EXPECT_EQ(s->life, 0);
    EXPECT_EQ(s->frameCounter, 0);
}

// ---- quads ----

TEST_F(StripTest, AQuadIsBufferPlusQuarterKilobyteTimesIndexAndOutsideIndicesWriteNothing) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestAddress guard = s->buffer + kStripBufferBytes;
    FillGuard(guard, 256);
    float level = 0.5f;
    StoreFloat(s.Address() + offsetof(QuadStripNode, publishedIntensity), level);
    for (int32_t index : {0, 4, 5, -1, 100}) {
        GuestPtr<TaskNode> q = framework::SpawnTask(GuestPtr<TaskNode>(s.Address()), 0x0309, 0, 0, 0, 0, 0);
        GuestPtr<BillboardQuadNode> b(q.Address());
        b->index = index;
        b->ownFactor = 0.5f;
        b->intensitySource = s.Address() + offsetof(QuadStripNode, publishedIntensity);
        StartStripQuadTask(q);
        UpdateStripQuadAlpha(q);
        const bool inside = index >= 0 && index <= 4;
        EXPECT_EQ(b->head.draw.elements, inside ? s->buffer + 256u * static_cast<uint32_t>(index) : 0u) << index;
        if (inside) {
            EXPECT_FLOAT_EQ(LoadFloat(s->buffer + 256 * index + 3 * 64 + 44), 0.25f);
        }
    }
    EXPECT_TRUE(GuardIntact(guard, 256));
}

TEST_F(StripTest, AQuadWaitsUntilEveryChildOfItsStripIsReady) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestPtr<TaskNode> q = framework::SpawnTask(GuestPtr<TaskNode>(s.Address()), 0x0309, 0, 0, 0, 0, 0);
    GuestPtr<BillboardQuadNode> b(q.Address());
    s->childrenStarted = 2, s->childrenReady = 1;
    UpdateStripQuadWait(q);
    EXPECT_EQ(b->ready, 0u);
    EXPECT_EQ(b->frameCounter, 1u);
    s->childrenReady = 2;
    UpdateStripQuadWait(q);
    EXPECT_EQ(b->ready, 1u);
    EXPECT_EQ(b->head.draw.shown, 1);
    EXPECT_EQ(b->frameCounter, 0u);
    UpdateStripQuadWait(q);
    EXPECT_EQ(b->frameCounter, 1u);
}

// ---- the burst ----

TEST_F(StripTest, BurstCountsFollowTheDensityAndIndicesStayGapless) {
    struct Case {
        float density;
        uint32_t most;
    } cases[] = {{2.0f, 1}, {0.0f, 3}, {-3.0f, 6}, {-2147483646.0f, 1}, {NAN, 1}};
    for (const Case& c : cases) {
        GuestPtr<QuadStripNode> s = StartedStrip(set_);
        s->boltBudget = c.density;
        s->start.x = 0.0f, s->start.y = 0.0f, s->start.z = -10.0f, s->start.w = 1.0f;
        SpawnBillboardBurst(GuestPtr<TaskNode>(s.Address()));
        std::vector<GuestAddress> quads = Children(GuestPtr<TaskNode>(s.Address()));
        EXPECT_GE(quads.size(), 1u) << c.density;
        EXPECT_LE(quads.size(), c.most) << c.density;
        std::vector<int32_t> indices;
        for (GuestAddress q : quads) indices.push_back(GuestPtr<BillboardQuadNode>(q)->index);
        std::sort(indices.begin(), indices.end());
        for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], static_cast<int32_t>(i)) << c.density;
        GuestPtr<BillboardQuadNode> first(quads[0]);
        EXPECT_FLOAT_EQ(first->ownFactor, 1.0f);
        EXPECT_FLOAT_EQ(first->world.m[3][3], 1.0f);
        EXPECT_EQ(Load8(quads[0] + 61), 1);
    }
}

TEST_F(StripTest, ABurstStartingOnTheEyeOrStraightBelowItPlacesItsQuadsAtNumbers) {
    // With no view the eye is the origin: a start there, or on the vertical
    // through it, gives no direction to face the quads along.
    const float starts[][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, -10.0f, 0.0f}, {0.0f, 10.0f, 0.0f}};
    for (const auto& at : starts) {
        SCOPED_TRACE(at[1]);
        GuestPtr<QuadStripNode> s = StartedStrip(set_);
        s->boltBudget = -100.0f;
        s->start.x = at[0], s->start.y = at[1], s->start.z = at[2], s->start.w = 1.0f;
        SpawnBillboardBurst(GuestPtr<TaskNode>(s.Address()));
        std::vector<GuestAddress> quads = Children(GuestPtr<TaskNode>(s.Address()));
        ASSERT_GE(quads.size(), 1u);
        for (GuestAddress q : quads)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(GuestPtr<BillboardQuadNode>(q)->world.m[r][c]));
    }
}

TEST_F(StripTest, ASixQuadBurstRunsWithoutWritingPastTheBuffer) {
    // Enough draws that some burst makes six quads; the sixth writes no element.
    bool six = false;
    for (int attempt = 0; attempt < 20 && !six; ++attempt) {
        GuestPtr<QuadStripNode> s = StartedStrip(set_);
        s->boltBudget = -100.0f;
        s->start.z = -10.0f, s->start.w = 1.0f;
        const GuestAddress guard = s->buffer + kStripBufferBytes;
        FillGuard(guard, 256);
        SpawnBillboardBurst(GuestPtr<TaskNode>(s.Address()));
        std::vector<GuestAddress> quads = Children(GuestPtr<TaskNode>(s.Address()));
        for (GuestAddress q : quads) {
            StartStripQuadTask(GuestPtr<TaskNode>(q));
            UpdateStripQuadAlpha(GuestPtr<TaskNode>(q));
        }
        six = quads.size() == 6;
        EXPECT_TRUE(GuardIntact(guard, 256));
        for (GuestAddress q : quads)
            if (GuestPtr<BillboardQuadNode>(q)->index == 5) {
                EXPECT_EQ(GuestPtr<BillboardQuadNode>(q)->head.draw.elements, 0u);
            }
    }
    EXPECT_TRUE(six);
}

// ---- bolts ----

class BoltTest : public StripTest {
protected:
    GuestPtr<BoltNode> Bolt(GuestPtr<TaskNode> parent, Float4 a, Float4 b, float spacing, uint32_t mode = 1) {
        GuestPtr<TaskNode> n = framework::SpawnTask(parent, 0x0309, 0, 0, 0, 0, 0);
        GuestPtr<Float4> pa(Alloc(16, 16)), pb(Alloc(16, 16));
        *pa = a, *pb = b;
        level_ = Alloc(4);
        StoreFloat(level_, 0.8f);
        SetUpLightningArc(n, mode, pa, pb, spacing, 2.0f, 0.5f, 0.0f, level_, 0.5f, GuestPtr<RenderSet>(set_));
        return GuestPtr<BoltNode>(n.Address());
    }
    static Float4 P(float x, float y, float z) {
        Float4 f;
        f.x = x, f.y = y, f.z = z, f.w = 1.0f;
        return f;
    }
    GuestAddress level_ = 0;
};

TEST_F(BoltTest, SetUpDefaultsAndBlockSizing) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestPtr<TaskNode> strip(s.Address());
    struct Case {
        float length, spacing;
        uint32_t capacity;
        bool block;
    } cases[] = {
        {10.0f, 1.0f, 10, true},      // d / spacing x 1.0
        {2.5f, 1.0f, 2, false},       // below three points
        {10.0f, 1.0e-30f, 0, false},  // huge count: size past 32 bits
        {10.0f, -1.0f, 0, false},     // negative spacing: a wrapped count
        {10.0f, 0.02f, 500, false},   // 72,000 bytes: more than the pool hands out at once
    };
    for (const Case& c : cases) {
        GuestPtr<BoltNode> b = Bolt(strip, P(0, 0, -5), P(c.length, 0, -5), c.spacing);
        const uint32_t started = s->childrenStarted;
        StartBoltTask(GuestPtr<TaskNode>(b.Address()));
        EXPECT_EQ(s->childrenStarted, started + 1);
        if (c.capacity != 0) {
            EXPECT_EQ(b->capacity, c.capacity) << c.spacing;
        }
        EXPECT_EQ(b->block != 0, c.block) << c.spacing;
        if (c.block) {
            EXPECT_EQ(b->blockSize, 144u * c.capacity);
            EXPECT_EQ(b->elements, b->block + 16 * c.capacity);
            EXPECT_EQ(b->head.draw.elements, b->elements);
        }
    }
    // A step and a width of 0 take the defaults; a budget of 0 the default budget.
    GuestPtr<TaskNode> n = framework::SpawnTask(strip, 0x0309, 0, 0, 0, 0, 0);
    GuestPtr<Float4> pa(Alloc(16, 16));
    SetUpLightningArc(n, 2, pa, pa, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, GuestPtr<RenderSet>(set_));
    GuestPtr<BoltNode> d(n.Address());
    EXPECT_FLOAT_EQ(d->spacing, 0.5f);
    EXPECT_FLOAT_EQ(d->width, 1.0f);
    EXPECT_FLOAT_EQ(d->budget, 0.9f);
    EXPECT_EQ(d->endShape, 2u);
    EXPECT_EQ(Load32(n.Address()), ::game::image::kBoltDescriptor);
}

TEST_F(BoltTest, PathWithTwoSlotsIsTheSegmentAndEndsCloseTogetherStopAtOnce) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestPtr<BoltNode> b = Bolt(GuestPtr<TaskNode>(s.Address()), P(0, 0, -5), P(10, 0, -5), 1.0f);
    StartBoltTask(GuestPtr<TaskNode>(b.Address()));
    ASSERT_NE(b->block, 0u);
    b->capacity = 2;
    BuildLightningPath(GuestPtr<TaskNode>(b.Address()));
    EXPECT_EQ(b->pointCount, 2u);
    GuestPtr<Float4> p(b->points);
    EXPECT_FLOAT_EQ(p[1].x, 10.0f);
    // A gap of 20 steps: ends 10 apart stop at once.
    b->capacity = 10;
    g_particleImageData.pulseScale = 20.0f;
    BuildLightningPath(GuestPtr<TaskNode>(b.Address()));
    EXPECT_EQ(b->pointCount, 2u);
    EXPECT_FLOAT_EQ(p[1].x, 10.0f);
    // A gap of one step: the path fills and runs from start to end.
    g_particleImageData.pulseScale = 1.0f;
    BuildLightningPath(GuestPtr<TaskNode>(b.Address()));
    ASSERT_GE(b->pointCount, 3u);
    EXPECT_FLOAT_EQ(p[0].x, 0.0f);
    EXPECT_FLOAT_EQ(p[b->pointCount - 1].x, 10.0f);
}

TEST_F(BoltTest, RibbonGivesTwoElementsPerPointWithItsEndShapes) {
    GuestPtr<Float4> pts(Alloc(16 * 6, 16));
    for (int i = 0; i < 6; ++i) pts[i] = P(static_cast<float>(i), 0, -5);
    GuestPtr<EffectElement> out(Alloc(64 * 12, 16));
    for (uint32_t shape : {0u, 1u, 2u}) {
        GuestPtr<BoltNode> b = Bolt(GuestPtr<TaskNode>(root_.Address()), P(0, 0, 0), P(1, 0, 0), 1.0f, shape);
        EXPECT_EQ(BuildRibbonStrip(GuestPtr<TaskNode>(b.Address()), out, 2.0f, pts, 6), 12);
        const bool pointed = shape != 1;
        EXPECT_EQ(out[10].position.y == out[11].position.y, pointed) << shape;
        EXPECT_FLOAT_EQ(out[1].u, 1.0f);
        EXPECT_FLOAT_EQ(out[2].v, 1.0f);
        const float half0 = std::fabs(out[2].position.y - out[3].position.y);
        const float late = std::fabs(out[8].position.y - out[9].position.y);
        if (shape == 2) {
            EXPECT_LT(late, half0) << shape;  // narrows after the first third
        }
        if (shape == 0) {
            EXPECT_FLOAT_EQ(late, half0);
        }
    }
    // One point with a square end: both elements at the point.
    GuestPtr<BoltNode> b = Bolt(GuestPtr<TaskNode>(root_.Address()), P(0, 0, 0), P(1, 0, 0), 1.0f, 1);
    EXPECT_EQ(BuildRibbonStrip(GuestPtr<TaskNode>(b.Address()), out, 2.0f, pts + 3, 1), 2);
    EXPECT_FLOAT_EQ(out[0].position.x, 3.0f);
    EXPECT_FLOAT_EQ(out[1].position.x, 3.0f);
}

TEST_F(BoltTest, FewerThanThreePointsThrowNoBranchesButStillReport) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    for (uint32_t count : {0u, 1u, 2u}) {
        GuestPtr<BoltNode> b = Bolt(GuestPtr<TaskNode>(s.Address()), P(0, 0, -5), P(10, 0, -5), 1.0f);
        StartBoltTask(GuestPtr<TaskNode>(b.Address()));
        const size_t before = Children(GuestPtr<TaskNode>(s.Address())).size();
        b->pointCount = count;
        EmitBoltBranches(GuestPtr<TaskNode>(b.Address()));
        EXPECT_EQ(Children(GuestPtr<TaskNode>(s.Address())).size(), before) << count;
    }
}

TEST_F(BoltTest, StepsTakeTheManagersBudgetAndASmallBlockIsNotOverrun) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestPtr<BoltNode> b = Bolt(GuestPtr<TaskNode>(s.Address()), P(0, 0, -5), P(3, 0, -5), 1.0f);
    GuestPtr<TaskNode> node(b.Address());
    StartBoltTask(node);
    ASSERT_EQ(b->capacity, 3u);
    const GuestAddress guard = b->block + 3 * 144;
    FillGuard(guard, 512 - 3 * 144 + 256);
    Manager()->boltBudget = 0;
    AsRunning(node, [&] { UpdateBoltTask(node); });
    EXPECT_EQ(b->step, 0u);  // no budget: waits
    for (int i = 0; i < 4; ++i) {
        Manager()->boltBudget = 5;
        AsRunning(node, [&] { UpdateBoltTask(node); });
    }
    EXPECT_EQ(b->step, 4u);
    EXPECT_EQ(b->head.draw.shown, 1);
    EXPECT_EQ(b->head.draw.elementCount, 2 * b->pointCount);
    EXPECT_EQ(s->childrenReady, s->childrenStarted);
    EXPECT_TRUE(GuardIntact(guard, 512 - 3 * 144 + 256));
    UpdateArcFade(node);
    EXPECT_FLOAT_EQ(LoadFloat(b->elements + 44), 0.4f);
    // Without a block: reports and ends.
    GuestPtr<BoltNode> none = Bolt(GuestPtr<TaskNode>(s.Address()), P(0, 0, -5), P(1, 0, -5), 1.0f);
    StartBoltTask(GuestPtr<TaskNode>(none.Address()));
    const uint32_t ready = s->childrenReady;
    AsRunning(GuestPtr<TaskNode>(none.Address()), [&] { UpdateBoltTask(GuestPtr<TaskNode>(none.Address())); });
    EXPECT_EQ(s->childrenReady, ready + 1);
    EXPECT_EQ(GuestPtr<TaskNode>(none.Address())->command, framework::kTaskCommandEnd);
}

// ---- the manager ----

TEST_F(StripTest, ManagerBudgetFirstFiringAndTheEmptyPick) {
    GuestPtr<QuadStripNode> s = StartedStrip(set_);
    GuestPtr<StripManagerTaskNode> m = Manager();
    GuestPtr<TaskNode> node(m.Address());
    m->boltBudget = 0;
    UpdateStripManagerTask(node);
    EXPECT_EQ(m->boltBudget, 5);
    m->frameCounter = 6 * 60;
    UpdateStripManagerTask(node);
    EXPECT_EQ(m->state, 1);
    UpdateStripManagerTask(node);
    EXPECT_EQ(s->phase, 1u);
    EXPECT_EQ(m->running, 1);
    EXPECT_EQ(m->state, 5);
    // State 3 with no registered strip picks nothing and waits as state 8.
    m->count = 0, m->state = 3, m->frameCounter = 40;
    UpdateStripManagerTask(node);
    EXPECT_EQ(m->state, 10);
    EXPECT_EQ(m->target, 180);
    EXPECT_EQ(m->frameCounter, 1);
}

TEST_F(StripTest, ManagerPicksOneStripPerPickAndWrapsItsGeneration) {
    std::vector<GuestPtr<QuadStripNode>> strips;
    for (int i = 0; i < 3; ++i) strips.push_back(StartedStrip(set_));
    GuestPtr<StripManagerTaskNode> m = Manager();
    GuestPtr<TaskNode> node(m.Address());
    m->generation = 254;
    m->marks[0] = 255, m->marks[1] = 7, m->marks[2] = 255;
    m->state = 3;
    UpdateStripManagerTask(node);
    EXPECT_EQ(m->generation, 1);
    int picked = 0;
    for (int k = 0; k < 3; ++k) picked += m->delays[k] != 65535;
    EXPECT_EQ(picked, 1);
    for (int f = 0; f < 300 && m->state == 4; ++f) UpdateStripManagerTask(node);
    int fired = 0;
    for (auto& s : strips) fired += s->phase == 1;
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(m->state, 5);
}

// ---- the flash, phase by phase ----

TEST_F(StripTest, FlashPhasesFansAndADecayToExactlyZero) {
    struct Case {
        uint32_t mode, seed;
    } cases[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 5}};
    const float base = 1.0f, step = 0.25f;  // the fixture's base intensity and flicker step
    for (const Case& c : cases) {
        framework::Tt800Seed(c.seed);
        GuestPtr<QuadStripNode> s = StartedStrip(set_);
        GuestPtr<TaskNode> node(s.Address());
        GuestPtr<TaskNode> manager(Manager().Address());
        s->mode = c.mode;
        s->phase = 1;
        AsRunning(node, [&] { UpdateFlashEmitterTask(node); });
        ASSERT_EQ(s->phase, 2u) << c.seed;
        // Phase 2 waits for every child to report, then fans out (mode 1).
        const size_t before = Children(manager).size();
        s->childrenReady = s->childrenStarted - 1;
        AsRunning(node, [&] { UpdateFlashEmitterTask(node); });
        EXPECT_EQ(s->phase, 2u);
        s->childrenReady = s->childrenStarted;
        const size_t kidsBefore = Children(node).size();
        AsRunning(node, [&] { UpdateFlashEmitterTask(node); });
        EXPECT_EQ(s->phase, 3u);
        const size_t flakes = Children(manager).size() - before;
        if (c.mode == 1) {
            EXPECT_GE(flakes, 4u) << c.seed;  // two fans of 2..4
            EXPECT_LE(flakes, 8u) << c.seed;
            EXPECT_EQ(Children(node).size(), kidsBefore + 1);  // the glow
        } else {
            EXPECT_EQ(flakes, 0u);
            EXPECT_EQ(Children(node).size(), kidsBefore);
        }
        // Phase 3 flickers for fps / 8 frames among base x {1..4} x step.
        int flicker = 0;
        while (s->phase == 3u && flicker < 100) {
            AsRunning(node, [&] { UpdateFlashEmitterTask(node); });
            if (s->phase == 3u) {
                const float k = s->intensity / (base * step);
                EXPECT_TRUE(k == 1.0f || k == 2.0f || k == 3.0f || k == 4.0f) << s->intensity;
                EXPECT_EQ(s->publishedIntensity, s->intensity);
                ++flicker;
            }
        }
        EXPECT_EQ(flicker, 60 / 8 - 1);
        EXPECT_EQ(s->phase, 4u);
        EXPECT_EQ(s->intensity, base);
        // Phase 4 halves down to exactly 0.0 below the floor, then ends the children.
        int decay = 0;
        while (s->phase == 4u && decay < 100) {
            AsRunning(node, [&] { UpdateFlashEmitterTask(node); });
            ++decay;
            if (s->phase == 4u && s->intensity < 0.01f) {
                EXPECT_EQ(s->intensity, 0.0f);
            }
        }
        EXPECT_EQ(s->phase, 0u);
        EXPECT_EQ(s->intensity, 0.0f);
        EXPECT_EQ(decay, 8);  // 0.5 .. 1/64, then 0.0 (1/128 lies below the floor), then the end
    }
}

TEST_F(StripTest, TheManagersCounterAndTargetsWrapInThirtyTwoBits) {
    StartedStrip(set_);
    GuestPtr<StripManagerTaskNode> m = Manager();
    GuestPtr<TaskNode> node(m.Address());
    StoreFloat(0x82000944, 0.5f);
    struct Case {
        int32_t state, counter, target;
        int32_t nextTarget, nextCounter;
    } cases[] = {
        {10, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN},               // the counter wraps
        {7, INT32_MAX, INT32_MIN + 5, INT32_MIN + 59 - 30, INT32_MIN},  // target - counter, counter + r wrap
        {5, INT32_MIN, 0, INT32_MIN + 60, INT32_MIN + 1},               // 4r - counter wraps
    };
    for (const Case& c : cases) {
        m->running = 0;
        m->state = c.state, m->frameCounter = c.counter, m->target = c.target;
        UpdateStripManagerTask(node);
        EXPECT_EQ(m->target, c.nextTarget) << c.state;
        EXPECT_EQ(m->frameCounter, c.nextCounter) << c.state;
    }
}

// ---- a whole flash through the runner ----

TEST_F(StripTest, AFlashCycleEndsTheStripsChildrenAndReturnsEveryBoltBlock) {
    GuestAddress set = BuildPointSet(4);
    StoreFloat(Load32(set) + 4, 1.0f);                 // bolt spacing
    StoreFloat(Load32(set) + 8, 0.5f);                 // budget and density
    StoreFloat(Load32(set) + kSetTranslationX, 1.0f);  // mode 1: glow and fans
    for (int i = 0; i < 4; ++i) StoreFloat(Load32(set + 8) + 32 * i + 8, -20.0f);
    SpawnQuadStripEffect(GuestPtr<RenderSet>(set), root_);
    const uint32_t idle = UsedUnits();
    Frame();  // starts: the strip takes its buffer
    GuestPtr<QuadStripNode> s(Children(GuestPtr<TaskNode>(Manager().Address())).back());
    const uint32_t withBuffer = UsedUnits();
    EXPECT_GT(withBuffer, idle);
    s->phase = 1;
    bool sawDecay = false;
    for (int f = 0; f < 400 && !(sawDecay && s->phase == 0); ++f) {
        Frame();
        sawDecay |= s->phase == 4;
    }
    EXPECT_TRUE(sawDecay);
    EXPECT_EQ(s->phase, 0u);
    EXPECT_FLOAT_EQ(s->intensity, 0.0f);
    Frame();
    EXPECT_TRUE(Children(GuestPtr<TaskNode>(s.Address())).empty());
    EXPECT_EQ(UsedUnits(), withBuffer);
    // Ending the singletons' parent frees everything and clears both words.
    framework::FreeTaskTree(root_);
    EXPECT_EQ(Load32(kStripManagerNodeAddress), 0u);
    EXPECT_EQ(Load32(kStripHostNodeAddress), 0u);
    EXPECT_EQ(UsedUnits(), idle);
}

// ---- a seeded scene ----

}  // namespace

namespace strip_scene_testing {

// The splash's own update is not built: the scene's splashes end at once.
void EndSceneSplash(GuestPtr<TaskNode>) { EndRunningTask(); }
GUEST_ROUTINE(EndSceneSplash);
// Installed as the game's allocation hook: counts, and hands out nothing.
long g_sceneGuestAllocations = 0;
guest::GuestAddress CountSceneGuestAllocation(uint32_t, uint32_t) {
    ++g_sceneGuestAllocations;
    return 0;
}
GUEST_ROUTINE(CountSceneGuestAllocation);

}  // namespace strip_scene_testing

namespace {

using namespace strip_scene_testing;

// Eight strips that the manager fires at random (mode 1: glows and fans) and
// twenty drip emitters whose drops land as splashes.
class StripSceneTest : public StripTest {
public:
    // Runs `frames` frames from `seed` over pool blocks filled with `fill`;
    // answers a digest of the task nodes (and, with `withPool`, of the pool's
    // blocks and the singleton words).
    uint64_t Run(uint32_t seed, int frames, uint8_t fill, bool withPool, long* allocations) {
        GuestPtr<fight::BlockPool> pool(pool_);
        std::memset(HostPtr(pool->data), fill, pool_ + pool->size - pool->data);
        PlaceDescriptor4(g_particleImageData.splashDescriptor, 0, GUEST_ADDRESS_OF(EndSceneSplash), 0, 0);
        framework::ResetRandomState();
        framework::SeedRandomGenerators(seed);
        framework::Tt800Seed(seed);
        GuestAddress strips = BuildPointSet(4);
        StoreFloat(Load32(strips) + 4, 1.0f);                 // bolt spacing
        StoreFloat(Load32(strips) + 8, 0.5f);                 // budget and density
        StoreFloat(Load32(strips) + kSetTranslationX, 1.0f);  // glows and fans
        for (int i = 0; i < 4; ++i) StoreFloat(Load32(strips + 8) + 32 * i + 8, -20.0f);
        for (int i = 0; i < 8; ++i) SpawnQuadStripEffect(GuestPtr<RenderSet>(strips), root_);
        GuestAddress drips = BuildPointSet(40);
        StoreFloat(Load32(drips) + kSetTranslationX, 0.2f);  // release interval
        StoreFloat(Load32(drips) + 8, 3.0f);                 // streak length
        for (int i = 0; i < 40; ++i) StoreFloat(Load32(drips + 8) + 32 * i + 4, (i & 1) ? -1.0f : 1.5f);
        SpawnWordTask(drips, root_);
        Frame();  // the strips take their buffers; the emitter spawns its twenty
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountSceneGuestAllocation));
        g_sceneGuestAllocations = 0;
        if (allocations) guest::testing::StartCountingHostAllocations();
        for (int f = 1; f < frames; ++f) Frame();
        if (allocations) *allocations = guest::testing::StopCountingHostAllocations() + g_sceneGuestAllocations;
        Store32(platform::kAllocationHook, 0);
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        };
        mix(HostPtr(manager_->nodes.Address()), nodeCount_ * sizeof(TaskNode));
        if (withPool) {
            mix(HostPtr(pool_), pool->size);
            mix(HostPtr(kStripManagerNodeAddress), 8);
        }
        return h;
    }
    // How many live tasks run each kind's update.
    uint32_t Live(GuestAddress update) {
        uint32_t n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->descriptor && t->descriptor->update == update) ++n;
        return n;
    }
};

TEST_F(StripSceneTest, SixHundredFramesAllocateNothingAndEveryKindRuns) {
    long allocations = -1;
    Run(7, 600, 0x00, true, &allocations);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(Manager()->count, 8);
    EXPECT_EQ(Live(GUEST_ADDRESS_OF(UpdateDripEmitter)), 20u);
    EXPECT_NE(Manager()->state, 0);  // past the first firing
}

class StripSceneRepeatTest : public ::testing::Test {
protected:
    static uint64_t Fresh(uint32_t seed, uint8_t fill, bool withPool) {
        struct World : StripSceneTest {
            void TestBody() override {}
        };
        World w;
        return w.Run(seed, 600, fill, withPool, nullptr);
    }
};

TEST_F(StripSceneRepeatTest, TwoRunsEndIdenticalWhateverThePoolHeld) {
    EXPECT_EQ(Fresh(11, 0x00, true), Fresh(11, 0x00, true));
    // Blocks filled with 0x00 or 0xFF: every task ends the same.
    EXPECT_EQ(Fresh(11, 0x00, false), Fresh(11, 0xFF, false));
    EXPECT_NE(Fresh(11, 0x00, false), Fresh(12, 0x00, false));  // another seed, another scene
}

}  // namespace
