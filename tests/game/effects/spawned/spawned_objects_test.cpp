// The spawned objects: the factories and their pools, channels and lanes,
// the emitter and particle-system tasks, the shared particle routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../../fight/ground/ground_fixture.h"
#include "../../fight/objects/object_fixture.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/effects/spawned/emitter.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/renderers.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/spawned/sprite_renderer.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/effects/point_sources.h"
#include "game/platform/chain_pool.h"
#include "game/framework/task_end.h"
#include "game/framework/task_runner.h"
#include "spawned_fixture.h"

namespace game::effects {
namespace {

using fight::ObjectControl;
using fight::PoolRoot;
using framework::Float4;
using framework::TaskNode;
using testing::SpawnedObjects;
using testing::SpawnedView;

class SpawnedTest : public fight::testing::ObjectTest {
protected:
    SpawnedTest() { SeedTaus(); }
    static void SeedTaus() {
        Store32(framework::kTausStateAddress, 0x12345678);
        Store32(framework::kTausStateAddress + 4, 0x9ABCDEF0);
        Store32(framework::kTausStateAddress + 8, 0x0F1E2D3C);
    }
    GuestPtr<SpawnedObjectType> Type(int32_t id) {
        return GuestPtr<SpawnedObjectType>(spawned_.types + sizeof(SpawnedObjectType) * id);
    }
    void Frame() { framework::RunTaskList(manager_); }
    // Live (not ended) objects.
    std::vector<SpawnedView> Live() { return SpawnedObjects(manager_); }
    int LiveTasks() {
        int n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t)) ++n;
        return n;
    }
    GuestAddress B(int32_t type, int32_t count, int32_t colour = 8, GuestAddress owner = 0, int32_t lane = 0,
                   uint32_t flags = 0, float life = 5.0f, GuestAddress cell = 0) {
        return ObjectFactoryB(type, count, life, -1, colour, 0, 0, owner, lane, flags, 1.0f, cell);
    }
    GuestPtr<ParticleSystem> SystemOf(GuestAddress handle) {
        return GuestPtr<ParticleSystem>(handle + framework::kTaskWorkOffset);
    }
};

// ---- factories and pools -------------------------------------------------------------------------------

TEST_F(SpawnedTest, PoolChoiceFollowsTheOwnerAndTheFamilyBit) {
    struct Case {
        GuestAddress owner;
        uint32_t flags;
        int32_t pool;
    };
    const Case cases[] = {{0, 0, 1},
                          {0, 0x00100000, 6},
                          {f0.Address(), 0, 2},
                          {f1.Address(), 0, 3},
                          {f1.Address(), 0x00100000, 8},
                          {f0.Address(), 0x00100000, 7}};
    for (const Case& c : cases) {
        const GuestAddress handle = B(50, 4, 8, c.owner, 0, c.flags);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(GuestPtr<TaskNode>(handle)->parent.Address(), ObjectControl()->poolTable[c.pool]) << c.pool;
        // The three tasks hang under the same root, by priority 3, 4, 5.
        SpawnedView v = Live().back();
        EXPECT_EQ(v.emitter->ownNode->parent.Address(), v.parent);
        EXPECT_EQ(GuestPtr<TaskNode>(v.renderer - 80)->parent.Address(), v.parent);
        EXPECT_EQ(GuestPtr<TaskNode>(handle)->priority, 3);
        EXPECT_EQ(v.emitter->ownNode->priority, 4);
        EXPECT_EQ(GuestPtr<TaskNode>(v.renderer - 80)->priority, 5);
    }
    // Factory A: the same rule.
    ObjectFactoryA(50, 2, 1.0f, -1, -1, 0, Vec(1, 2, 3), 0, f1.Address(), 0);
    EXPECT_EQ(Live().back().parent, ObjectControl()->poolTable[3]);
}

TEST_F(SpawnedTest, FactoryAFillsTheThreeWorkAreas) {
    GuestPtr<SpawnedObjectType> t = Type(40);
    t->typeFlags = 0x11;
    t->emitValueB = 2.0f;
    t->valueBase.x = 1.5f, t->valueRange.x = 0.5f, t->valueRange.w = 0.25f;
    const GuestAddress cell = Alloc(4);
    ObjectFactoryA(40, 6, 9.0f, -1, 0, Vec(4, 5, 6), Vec(7, 8, 9), 0x100, 0, cell);
    SpawnedView v = Live().back();
    EXPECT_EQ(v.type, 40);
    EXPECT_EQ(v.flags, 0x111u);
    EXPECT_EQ(v.emitter->flags, 0x111u);
    EXPECT_EQ(v.emitter->totalCount, 6);
    EXPECT_EQ(v.emitter->emittedCount, 0);
    EXPECT_FLOAT_EQ(v.lifetime, 9.0f);
    EXPECT_FLOAT_EQ(v.emitter->emitValueB, 2.0f);
    EXPECT_FLOAT_EQ(v.emitter->valueSource.base.x, 1.5f);
    EXPECT_FLOAT_EQ(v.emitter->valueSource.range.w, 0.25f);
    EXPECT_EQ(v.emitter->valueSource.generator, GUEST_ADDRESS_OF(DefaultRandomValueGenerator));
    EXPECT_FLOAT_EQ(v.emitter->rate.start, 2.0f);  // the type's rate record, copied
    EXPECT_FLOAT_EQ(v.Position(2), 6.0f);
    EXPECT_FLOAT_EQ(v.Point(1), 8.0f);
    EXPECT_EQ(v.emitter->pointSource.pointRoutine, GUEST_ADDRESS_OF(PointSourceFixed));
    EXPECT_EQ(v.emitter->pointSource.secondRoutine, GUEST_ADDRESS_OF(PointSourceFixed));
    EXPECT_EQ(v.emitter->laneMask, 0u);
    EXPECT_EQ(v.system->anchor, 0u);
    EXPECT_EQ(v.system->handleCell, cell);
    EXPECT_EQ(v.system->channelBlock, spawned_.channelBlock);
    EXPECT_EQ(v.system->emitter, v.emitter.Address());
    EXPECT_EQ(v.emitter->particleSystem, v.system.Address());
    EXPECT_EQ(Load32(v.renderer + 60), v.system.Address());
    EXPECT_EQ(v.Style(), spawned_.defaultStyle);
    EXPECT_EQ(v.Colour(), spawned_.colours);  // entry 0, not the default
    // The chain runs over the block in index order, nothing live.
    EXPECT_EQ(v.system->firstLive, 0u);
    EXPECT_EQ(v.system->chainFirst, v.system->particles);
    EXPECT_EQ(v.system->chainLast, v.system->particles + 5 * 272);
    EXPECT_EQ(Load32(v.system->particles + 2 * 272 + 12), 2u);
}

TEST_F(SpawnedTest, FactoryAFollowsTheCurrentAnchorWithoutAPoint) {
    ObjectFactoryA(50, 2, 1.0f, -1, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(Live().back().system->anchor, 0u);  // no current anchor
    GuestPtr<fight::AnchorObject> anchor(Alloc(sizeof(fight::AnchorObject)));
    ObjectControl()->currentAnchor = anchor.Address();
    ObjectFactoryA(50, 2, 1.0f, -1, -1, 0, 0, 0, 0, 0);
    EXPECT_EQ(Live().back().system->anchor, anchor.Address());
    EXPECT_EQ(anchor->childCount, 1);
    // Factory B never attaches.
    B(50, 2);
    EXPECT_EQ(Live().back().system->anchor, 0u);
    EXPECT_EQ(anchor->childCount, 1);
    // The end of the object gives its reference back.
    fight::EndObjectPoolTasks(1);
    Frame();
    EXPECT_EQ(anchor->childCount, 0);
}

TEST_F(SpawnedTest, StylesColoursAndLanes) {
    ObjectFactoryA(50, 1, 1.0f, 0, -1, 0, Vec(0, 0, 0), 0, 0, 0);
    EXPECT_EQ(Live().back().Style(), spawned_.styles);  // style 0 is record 0, not the default
    EXPECT_EQ(Live().back().Colour(), spawned_.defaultColour);
    struct LaneCase {
        int32_t lane, count;
        uint32_t mask;
        int32_t capacity;
    };
    const LaneCase lanes[] = {{0, 3, 4u, 3}, {29, 3, 0x80000000u, 3}, {30, (30 << 8) | 3, 0, 3}, {31, 3, 0, 6}};
    for (const LaneCase& c : lanes) {
        ASSERT_NE(B(50, 3, 8, 0, c.lane), 0u) << c.lane;
        const uint32_t mask = c.lane < 30 ? c.mask : static_cast<uint32_t>((c.lane << 8) | 3);
        EXPECT_EQ(Live().back().emitter->laneMask, mask) << c.lane;
        EXPECT_EQ(Live().back().count, c.capacity) << c.lane;
        EXPECT_EQ(Live().back().emitter->totalCount, c.capacity) << c.lane;
        EXPECT_EQ(Live().back().emitter->laneCursor, 0u);
    }
}

TEST_F(SpawnedTest, ColourCodes) {
    GuestPtr<Float4> out(Alloc(16));
    auto colour = [&](int32_t code, GuestAddress owner = 0) {
        *out = Float4{-1.0f, -1.0f, -1.0f, -1.0f};
        ComputeObjectColour(out, code, GuestPtr<Float4>(), owner);
        return *out;
    };
    auto hsv = [&](float hue) {
        GuestPtr<Float4> e(Alloc(16));
        framework::HsvToRgba(e, hue, 1.0f, 1.0f, 0.5f);
        return *e;
    };
    auto same = [](const Float4& a, const Float4& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const Float4 entry0{0.0f, 0.25f, 0.5f, 1.0f};
    const Float4 white{1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(same(colour(-1), entry0));
    EXPECT_TRUE(same(colour(256), entry0));
    EXPECT_TRUE(same(colour(258), (Float4{2.0f, 2.25f, 2.5f, 1.0f})));
    EXPECT_TRUE(same(colour(191), hsv(191.0f / 192.0f)));
    EXPECT_TRUE(same(colour(192), white));
    EXPECT_TRUE(same(colour(193), white));
    EXPECT_TRUE(same(colour(200), hsv(0.0f)));
    EXPECT_TRUE(same(colour(255), hsv(0.0f)));
    f0->characterId = 3;
    EXPECT_TRUE(same(colour(255, f0.Address()), hsv(0.3f)));
    f0->characterId = 99;  // past the hue table: the hue stays
    EXPECT_TRUE(same(colour(255, f0.Address()), hsv(0.0f)));
    EXPECT_EQ(ComputeObjectColour(out, -3, GuestPtr<Float4>(), 0), 4);
    EXPECT_EQ(ComputeObjectColour(out, 5, GuestPtr<Float4>(), 0), -1);
    // Factory B's alpha scale touches only the fourth float.
    ObjectFactoryB(50, 1, 1.0f, -1, 258, 0, 0, 0, 0, 0, 0.5f, 0);
    EXPECT_TRUE(same(Live().back().OwnColour(), (Float4{2.0f, 2.25f, 2.5f, 0.5f})));
}

TEST_F(SpawnedTest, FactoryBDefaultsVariantsAndRunMask) {
    const GuestAddress handle = B(25, 2, 8, f0.Address());
    SpawnedView v = Live().back();
    EXPECT_EQ(handle, v.node);
    EXPECT_EQ(GuestPtr<MatrixRenderer>(v.renderer)->variant, 2);
    EXPECT_FLOAT_EQ(GuestPtr<MatrixRenderer>(v.renderer)->transform.m[2][2], 1.0f);
    EXPECT_EQ(v.system->owner.Address(), f0.Address());
    EXPECT_FLOAT_EQ(v.Point(0), 71.0f);     // the default point
    EXPECT_FLOAT_EQ(v.Position(2), 83.0f);  // the default position
    EXPECT_EQ(v.emitter->pointSource.pointRoutine, GUEST_ADDRESS_OF(PointSourceFixed));
    B(24, 2);
    EXPECT_EQ(GuestPtr<MatrixRenderer>(Live().back().renderer)->variant, 0);
    // The renderer is drawn in the owner's views.
    GuestPtr<TaskNode> shown = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    shown->runMask = 0x0005;
    f1->mainDisplayTask = shown;
    B(50, 2, 8, f1.Address());
    EXPECT_EQ(GuestPtr<TaskNode>(Live().back().renderer - 80)->runMask, 0x0005);
}

TEST_F(SpawnedTest, RendererKindsAndTheirRecordBlocks) {
    struct Case {
        bool factoryA;
        int32_t type;
        uint32_t recordSize;
        uint16_t taskFlags;
        GuestAddress end;
    };
    const Case cases[] = {
        {true, 4, 256, 0x0089, GUEST_ADDRESS_OF(EndRendererType17)},
        {true, 10, 2176, 0x0389, GUEST_ADDRESS_OF(EndRendererType10)},
        {true, 13, 3072, 0x0089, GUEST_ADDRESS_OF(EndRendererType12)},
        {true, 36, 4224, 0x0389, GUEST_ADDRESS_OF(EndRendererType36)},
        {true, 37, 3328, 0x0089, GUEST_ADDRESS_OF(EndRendererType37)},
        {true, 2, 80, 0x0385, GUEST_ADDRESS_OF(EndSpriteRenderer)},
        {false, 28, 256, 0x0089, GUEST_ADDRESS_OF(EndRendererType17)},
        {false, 48, 256, 0x0289, GUEST_ADDRESS_OF(EndRendererType17)},
        {false, 53, 3328, 0x0089, GUEST_ADDRESS_OF(EndRendererType37)},
        {false, 10, 80, 0x0385, GUEST_ADDRESS_OF(EndSpriteRenderer)},  // factory B: generic
        {false, 52, 80, 0x0388, GUEST_ADDRESS_OF(EndSpriteRenderer)},
    };
    for (const Case& c : cases) {
        const uint32_t before = spawned_.UsedUnits();
        if (c.factoryA) ObjectFactoryA(c.type, 3, 1.0f, -1, -1, 0, Vec(0, 0, 0), 0, 0, 0);
        else B(c.type, 3);
        SpawnedView v = Live().back();
        ASSERT_EQ(v.type, c.type);
        GuestPtr<TaskNode> node(v.renderer - 80);
        EXPECT_EQ(node->wordC, c.end) << c.type;
        EXPECT_EQ(node->flags, c.taskFlags) << c.type;
        const uint32_t units = (3 * c.recordSize + 4095) / 4096 + (3 * 272 + 4095) / 4096;
        EXPECT_EQ(spawned_.UsedUnits(), before + units) << c.type;
        fight::EndObjectPoolTasks(1);
        Frame();
        EXPECT_EQ(spawned_.UsedUnits(), before) << c.type;
    }
}

TEST_F(SpawnedTest, RequestsPastTheTablesCreateNothing) {
    const int before = LiveTasks();
    const uint32_t units = spawned_.UsedUnits();
    EXPECT_EQ(B(256, 2), 0u);                                                  // type id past the table
    EXPECT_EQ(B(-1, 2), 0u);                                                   // negative type id
    EXPECT_EQ(B(50, 2, 256 + 64), 0u);                                         // colour code past the colour table
    EXPECT_EQ(B(50, 2, 8, 0, 64), 0u);                                         // lane past the lane tables
    EXPECT_EQ(B(50, 2, 8, 0, -1), 0u);                                         // negative lane
    EXPECT_EQ(ObjectFactoryB(50, 2, 1.0f, 8, 8, 0, 0, 0, 0, 0, 1.0f, 0), 0u);  // style past the table
    ObjectFactoryA(50, 2, 1.0f, -1, 64, 0, 0, 0, 0, 0);                        // colour index past the table
    ObjectFactoryA(300, 2, 1.0f, -1, -1, 0, 0, 0, 0, 0);
    Type(60)->defaultStyle = 0;  // a type without a default style or colour
    Type(60)->defaultColour = 0;
    EXPECT_EQ(B(60, 2), 0u);
    ObjectFactoryA(60, 2, 1.0f, 1, -1, 0, 0, 0, 0, 0);
    Store8(f0.Address(), 5);  // an owner with no fighter pool
    EXPECT_EQ(B(50, 2, 8, f0.Address()), 0u);
    Store8(f0.Address(), 0);
    EXPECT_EQ(LiveTasks(), before);
    EXPECT_EQ(spawned_.UsedUnits(), units);
}

TEST_F(SpawnedTest, AFailureAtEachSetUpLeavesNothingAfterTheNextFrame) {
    const int before = LiveTasks();
    const uint32_t units = spawned_.UsedUnits();
    // The particle block does not fit (more than 32 pool units): the emitter is ended.
    EXPECT_EQ(B(50, 600), 0u);
    // The ribbon records do not fit (8 x 3072 x 24 > 32 units) while the particles do.
    EXPECT_EQ(B(24, 48), 0u);
    Frame();
    EXPECT_EQ(LiveTasks(), before);
    EXPECT_EQ(spawned_.UsedUnits(), units);
    // No task node for the emitter: nothing at all.
    std::vector<GuestPtr<TaskNode>> filler;
    while (GuestPtr<TaskNode> t = framework::SpawnTask(PoolRoot(4), 0, 0, 0, 0, 0, 0)) filler.push_back(t);
    EXPECT_EQ(B(50, 2), 0u);
    EXPECT_EQ(spawned_.UsedUnits(), units);
    // Room for two tasks only: the renderer fails, both blocks come back.
    for (int i = 0; i < 2; ++i) framework::ReleaseTaskNode(filler.back()), filler.pop_back();
    EXPECT_EQ(B(50, 2), 0u);
    for (GuestPtr<TaskNode> t : filler) framework::ReleaseTaskNode(t);
    Frame();
    EXPECT_EQ(LiveTasks(), before);
    EXPECT_EQ(spawned_.UsedUnits(), units);
}

// ---- lifetimes -------------------------------------------------------------------------------------------

TEST_F(SpawnedTest, ASpentObjectLeavesNoTaskAndGivesBothBlocksBack) {
    const int before = LiveTasks();
    const uint32_t units = spawned_.UsedUnits();
    const GuestAddress cell = Alloc(4);
    const GuestAddress handle = B(50, 8, 8, 0, 0, 0x1 | 0x8, 2.0f, cell);
    Store32(cell, handle);
    int frames = 0;
    while (LiveTasks() != before && frames < 20) Frame(), ++frames;
    EXPECT_EQ(LiveTasks(), before);
    EXPECT_LT(frames, 20);
    EXPECT_EQ(spawned_.UsedUnits(), units);
    EXPECT_EQ(Load32(cell), 0u);  // the handle cell named the object: cleared
}

TEST_F(SpawnedTest, TheHandleCellIsClearedOnlyWhileItNamesTheObject) {
    const GuestAddress cell = Alloc(4);
    B(50, 2, 8, 0, 0, 0, 5.0f, cell);
    Store32(cell, 0x1234);  // the caller has moved on to another object
    fight::EndObjectPoolTasks(1);
    Frame();
    EXPECT_EQ(Load32(cell), 0x1234u);
}

TEST_F(SpawnedTest, EndingAPoolRootEndsItsObjectsOnly) {
    B(50, 2);
    B(50, 2, 8, f0.Address());
    const int before = LiveTasks();
    fight::EndObjectPoolTasks(1);
    Frame();
    EXPECT_EQ(LiveTasks(), before - 3);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Live()[0].parent, ObjectControl()->poolTable[2]);
}

TEST_F(SpawnedTest, TheParticleSystemsEndCutsTheEmittersLinkFirst) {
    // The particle system ends while its emitter lives; the emitter's own end
    // runs later and must not write into the particle system's freed node.
    const GuestAddress handle = B(50, 2, 8, 0, 0, 0, 50.0f);
    SpawnedView v = Live().back();
    Frame();
    EndParticleSystem(GuestPtr<TaskNode>(handle));
    EXPECT_EQ(v.emitter->ownNode->state, framework::kTaskStateFinish);
    EXPECT_EQ(v.emitter->particleSystem, 0u);
    // The node's storage is taken again before the emitter's end runs.
    std::memset(HostPtr(handle + 80), 0x5A, sizeof(ParticleSystem));
    EndEmitterTask(v.emitter->ownNode);
    EXPECT_EQ(Load32(handle + 80 + offsetof(ParticleSystem, emitter)), 0x5A5A5A5Au);
    // Through the runner: both gone after the next frame.
    std::memset(HostPtr(handle + 80), 0, sizeof(ParticleSystem));
    GuestPtr<TaskNode>(handle)->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(v.emitter->ownNode));
}

// ---- channels, particles and lanes ----------------------------------------------------------------------

TEST_F(SpawnedTest, StepChannelClampsWrapsAndBounces) {
    fight::g_objectMathImageData.reversal = -0.5f;
    struct Case {
        float value, rate, start, end;
        uint32_t wrap, bounce;
        float step, newValue, newRate;
    };
    const Case cases[] = {
        {0.5f, 0.7f, 0.0f, 1.0f, 0, 0, 1.0f, 1.0f, 0.0f},    // clamp at the top
        {0.5f, -0.5f, 0.0f, 1.0f, 0, 0, 1.0f, 0.0f, 0.0f},   // on the lower bound counts as past it
        {0.5f, 0.7f, 1.0f, 0.0f, 0, 0, 1.0f, 1.0f, 0.0f},    // end below start: the same bounds
        {0.9f, 0.3f, 0.0f, 1.0f, 1, 0, 1.0f, 0.2f, 0.3f},    // wrap up
        {0.1f, -0.3f, 0.0f, 1.0f, 1, 0, 1.0f, 0.8f, -0.3f},  // wrap down
        {0.5f, 0.5f, 0.0f, 1.0f, 1, 0, 1.0f, 0.0f, 0.5f},    // exactly on 1.0 becomes 0.0
        {0.9f, 0.3f, 0.0f, 1.0f, 0, 1, 1.0f, 0.8f, -0.15f},  // bounce
        {0.9f, 0.3f, 0.0f, 1.0f, 1, 1, 1.0f, 0.8f, -0.15f},  // bounce wins over wrap
        {5.0f, 0.0f, 0.0f, 1.0f, 0, 0, 1.0f, 5.0f, 0.0f},    // rate 0: untouched outside its bounds
        {5.0f, 2.0f, 0.0f, 1.0f, 0, 0, 0.0f, 5.0f, 2.0f},    // step 0: untouched
        {0.25f, 0.5f, 0.0f, 1.0f, 0, 0, 0.5f, 0.5f, 0.5f},   // the step scales the rate
    };
    const GuestAddress channel = Alloc(8), descriptor = Alloc(16);
    for (const Case& c : cases) {
        StoreFloat(channel, c.value), StoreFloat(channel + 4, c.rate);
        StoreFloat(descriptor, c.start), StoreFloat(descriptor + 8, c.end);
        const float r = StepChannel(channel, descriptor, c.wrap, c.bounce, c.step);
        EXPECT_NEAR(r, c.newValue, 1e-6f) << c.value << " " << c.rate;
        EXPECT_NEAR(LoadFloat(channel), c.newValue, 1e-6f) << c.value << " " << c.rate;
        EXPECT_NEAR(LoadFloat(channel + 4), c.newRate, 1e-6f) << c.value << " " << c.rate;
    }
}

TEST_F(SpawnedTest, NewParticlesTakeTheirChannelsAndAllLiveMeansNone) {
    GuestPtr<ParticleChannelBlock> block(spawned_.channelBlock);
    block->channels[2].rate = -1.0f;
    block->channels[3].rate = -1.0f;
    block->maskA = 1u << 3;  // channel 3 wraps
    const GuestAddress handle = B(50, 2);
    GuestPtr<ParticleSystem> ps = SystemOf(handle);
    GuestPtr<Particle> p = TakeParticle(ps, 2.0f, 0.5f, 1.0f);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->isNew, 1);
    EXPECT_FLOAT_EQ(p->channels.channels[2].rate, -0.5f);
    EXPECT_FLOAT_EQ(p->channels.channels[3].rate, -1.0f);
    EXPECT_FLOAT_EQ(p->spawnValue, 0.5f);
    EXPECT_FLOAT_EQ(p->bounceCount, 1.0f);
    EXPECT_EQ(ps->firstLive, p.Address());
    ASSERT_TRUE(TakeParticle(ps, 2.0f, 0.0f, 0.0f));
    const uint32_t first = ps->chainFirst, live = ps->firstLive;
    EXPECT_FALSE(TakeParticle(ps, 2.0f, 0.0f, 0.0f));
    EXPECT_EQ(ps->chainFirst, first);
    EXPECT_EQ(ps->firstLive, live);
}

TEST_F(SpawnedTest, LanesRotateThroughTheMask) {
    GuestPtr<Particle> p(Alloc(sizeof(Particle)));
    GuestPtr<be<uint32_t>> mask(Alloc(4)), cursor(Alloc(4));
    *mask = 0b1010;
    *cursor = 0;
    std::vector<int> lanes;
    for (int i = 0; i < 3; ++i) NextParticleLane(p, mask, cursor), lanes.push_back(p->lane);
    EXPECT_EQ(lanes, (std::vector<int>{1, 3, 1}));
    *mask = 1u, *cursor = 31;
    NextParticleLane(p, mask, cursor);
    EXPECT_EQ(p->lane, 31);
    EXPECT_EQ(static_cast<uint32_t>(*cursor), 0u);  // from 31 back to 0
    EXPECT_EQ(static_cast<uint32_t>(*mask), 0x80000000u);
    *mask = 0;
    NextParticleLane(p, mask, cursor);
    EXPECT_EQ(p->lane, -1);
}

// ---- the emitter ----------------------------------------------------------------------------------------

TEST_F(SpawnedTest, TheStartDelayHoldsTheEmitter) {
    const GuestAddress handle = B(50, 20, 8, 0, 0, 0x1);
    SpawnedView v = Live().back();
    v.emitter->startDelay = 2.5f;
    // Idle in three frames (2.5, 1.5 and 0.5 left at their starts), emitting in the fourth.
    std::vector<int> emitted;
    for (int i = 0; i < 4; ++i) Frame(), emitted.push_back(v.emitter->emittedCount);
    EXPECT_EQ(emitted, (std::vector<int>{0, 0, 0, 2}));
    EXPECT_NE(SystemOf(handle)->firstLive, 0u);
}

TEST_F(SpawnedTest, EmissionCountsAndTheLifetimeRules) {
    GuestPtr<ChannelDescriptor> rate(spawned_.rate);
    rate->start = 4.0f, rate->end = 4.0f;
    Type(50)->emitValueA = 10.0f;  // particles outlive the test
    struct Case {
        uint32_t flags;
        int32_t count;
        float rateValue;
        std::vector<int> emitted;
        bool ends;  // the emitter has ended after the frames
    };
    const Case cases[] = {
        {0x1 | 0x4, 10, 4.0f, {4, 8, 10}, true},
        {0x1 | 0x4 | 0x8, 10, 4.0f, {4, 8, 10}, true},
        {0x1 | 0x4 | 0x100, 10, 4.0f, {4, 8, 10}, false},  // 0x100 disables the count rule
        {0x1 | 0x8, 20, 4.0f, {4, 8, 12}, true},           // lifetime 3.0 counted down
        {0x1, 20, 0.0f, {1, 2, 3}, false},                 // a count of 0 emits one a frame
        {0x0, 20, 4.0f, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        rate->start = c.rateValue, rate->end = c.rateValue;
        B(50, c.count, 8, 0, 0, c.flags, 3.0f);
        SpawnedView v = Live().back();
        std::vector<int> emitted;
        for (int i = 0; i < 3; ++i) Frame(), emitted.push_back(v.emitter->emittedCount);
        EXPECT_EQ(emitted, c.emitted) << std::hex << c.flags;
        EXPECT_EQ(v.system->emitter == 0, c.ends) << std::hex << c.flags;
        fight::EndObjectPoolTasks(1);
        Frame();
    }
}

TEST_F(SpawnedTest, ObjectsWithoutAnOwnerStayAtTheirPointSource) {
    // Flags 0x8000 (attached, bone placement) and no owner: placed at the point
    // source, not moved afterwards.
    Type(50)->emitValueA = 10.0f;
    ObjectFactoryA(50, 4, 5.0f, -1, -1, 0, Vec(1, 2, 3), 0x8000 | 0x1, 0, 0);
    SpawnedView v = Live().back();
    Frame();
    Frame();
    Frame();
    GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
    ASSERT_TRUE(p);
    for (int k = 0; k < 8; ++k) {
        EXPECT_FLOAT_EQ(p->positionRing[k].x, 1.0f) << k;
        EXPECT_FLOAT_EQ(p->positionRing[k].z, 3.0f) << k;
    }
    // Lane -1 with an owner: the same.
    B(50, 2, 8, f0.Address(), 0, 0x8000 | 0x1);
    v = Live().back();
    v.emitter->laneMask = 0;
    Frame();
    Frame();
    ASSERT_TRUE(GuestPtr<Particle>(static_cast<uint32_t>(v.system->firstLive)));
    EXPECT_EQ(GuestPtr<Particle>(static_cast<uint32_t>(v.system->firstLive))->lane, -1);
}

TEST_F(SpawnedTest, ANewParticlesRingHoldsItsStartPositionInEverySlotAsAPoint) {
    // Whatever the particle's block held before (an earlier life's words), a
    // new particle's eight ring slots are its start position with a fourth
    // word of 1.0: placed by its point source, at the origin (a source without
    // a routine) and at the current anchor.
    struct Case {
        const char* what;
        GuestAddress point;
        bool noRoutine;
    };
    const Case cases[] = {
        {"a point source", Vec(1, 2, 3), false},
        {"a source without a routine", Vec(1, 2, 3), true},
        {"the current anchor", 0, false},
    };
    Type(50)->emitValueA = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectFactoryA(50, 1, 5.0f, -1, -1, 0, c.point, 0x1, 0, 0);
        SpawnedView v = Live().back();
        if (c.noRoutine) v.emitter->pointSource.pointRoutine = 0;
        // The particles' block as an earlier life left it.
        for (int32_t i = 0; i < v.system->capacity; ++i) {
            GuestPtr<Particle> q(v.system->particles + static_cast<uint32_t>(sizeof(Particle) * i));
            for (int k = 0; k < 8; ++k) q->positionRing[k] = Float4{9.0f, 9.0f, 9.0f, -7.5f};
        }
        Frame();
        GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
        ASSERT_TRUE(p);
        for (int k = 0; k < 8; ++k) {
            EXPECT_FLOAT_EQ(p->positionRing[k].w, 1.0f) << k;
            EXPECT_FLOAT_EQ(p->positionRing[k].x, p->positionRing[0].x) << k;
            EXPECT_FLOAT_EQ(p->positionRing[k].y, p->positionRing[0].y) << k;
            EXPECT_FLOAT_EQ(p->positionRing[k].z, p->positionRing[0].z) << k;
        }
    }
}

TEST_F(SpawnedTest, ATwoPointSourceWritesItsSecondPointAside) {
    // Without factory B's default point the source has neither point: its
    // routine writes two points, the second into the emitter's scratch.
    g_spawnedImageData.defaultPointB = 0;
    B(50, 2, 8, 0, 0, 0x1);
    SpawnedView v = Live().back();
    EXPECT_EQ(v.emitter->pointSource.pointRoutine, GUEST_ADDRESS_OF(PointSourceFixedPair));
    EXPECT_EQ(v.emitter->pointSource.secondRoutine, GUEST_ADDRESS_OF(PositionSourceRandomOnSegment));
    Frame();
    GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->positionRing[0].x, 0.0f);
}

// ---- the particle system --------------------------------------------------------------------------------

TEST_F(SpawnedTest, DampingAndTheRingIndex) {
    GuestPtr<DriftParams> drift(Alloc(sizeof(DriftParams)));
    GuestPtr<Float4> out(Alloc(16));
    struct Case {
        float damping, step, factor;
    };
    const Case cases[] = {{0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 0.75f}, {0.5f, 2.0f, 0.25f},
                          {0.0f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.0f},  {1.0f, 3.0f, 1.0f}};
    for (const Case& c : cases) {
        drift->damping = c.damping;
        EXPECT_FLOAT_EQ(ComputeDriftAndDamping(drift, out, c.step), c.factor) << c.damping << " " << c.step;
    }
    // The ring index steps down modulo 8; a free particle moves by velocity.
    Type(50)->emitValueA = 10.0f;
    const GuestAddress handle = B(50, 1, 8, 0, 0, 0x1);
    GuestPtr<ParticleSystem> ps = SystemOf(handle);
    Frame();  // emitted
    GuestPtr<Particle> p(static_cast<uint32_t>(ps->firstLive));
    ASSERT_TRUE(p);
    p->velocity = Float4{1.0f, 0.0f, 0.0f, 0.0f};
    const float x = p->positionRing[0].x;
    EXPECT_EQ(ps->ringIndex, 0);
    Frame();
    EXPECT_EQ(ps->ringIndex, 7);
    EXPECT_FLOAT_EQ(p->positionRing[7].x, x + 1.0f);
    EXPECT_EQ(p->isNew, 0);
}

// A colliding particle that falls through the stage's floor bounces off it:
// put at the crossing plus its movement mirrored, its velocity mirrored with
// it, once (the bounce-once flag); at the next contact it is released. With
// ground contact off (the bounce answers -1) it falls through.
TEST_F(SpawnedTest, AParticleBouncesOffTheGround) {
    ground_testing::GridLayout floor;
    ground_testing::AddSquare(floor, -10, -10, 10, 10, 0.0f, 0.0f, 0);
    ground_testing::GroundScope ground(floor);
    StoreFloat(image::kMinusOne, -1.0f);  // the mirror's input scale
    Type(50)->emitValueA = 10.0f;
    for (bool contact : {true, false}) {
        SCOPED_TRACE(contact);
        fight::Stage()->groundContactFlag = contact ? 1 : 0;
        const GuestAddress handle = B(50, 1, 8, 0, 0, 0x1 | 0x4 | 0x00020000);  // one particle, then no more
        GuestPtr<ParticleSystem> ps = SystemOf(handle);
        Frame();  // emitted
        GuestPtr<Particle> p(static_cast<uint32_t>(ps->firstLive));
        ASSERT_TRUE(p);
        EXPECT_FLOAT_EQ(p->bounceCount, 1.0f);
        p->positionRing[ps->ringIndex] = Float4{3.0f, 1.0f, 1.0f, 0.0f};
        p->velocity = Float4{0.0f, -3.0f, 0.0f, 0.0f};
        Frame();  // from y 1 to y -2: through the floor at y 0
        ASSERT_EQ(ps->firstLive, p.Address());
        const Float4 at = p->positionRing[ps->ringIndex];
        EXPECT_FLOAT_EQ(at.x, 3.0f);
        EXPECT_FLOAT_EQ(at.y, contact ? 3.0f : -2.0f);
        EXPECT_FLOAT_EQ(p->velocity.y, contact ? 3.0f : -3.0f);
        EXPECT_FLOAT_EQ(p->bounceCount, contact ? 0.0f : 1.0f);
        if (contact) {
            p->velocity = Float4{0.0f, -4.0f, 0.0f, 0.0f};
            Frame();  // down through the floor again, no bounce left
            EXPECT_EQ(ps->firstLive, 0u);
        }
        fight::EndObjectPoolTasks(1);
        Frame();
    }
}

// A particle placed at its owner's bone and lowered to the ground takes the
// colour of the ground under it: the three colour bytes of the face's surface
// kind, scaled, in the particle's sprite.
TEST_F(SpawnedTest, AParticleLoweredToTheGroundTakesTheGroundsColour) {
    ground_testing::GridLayout floor;
    ground_testing::AddSquare(floor, -10, -10, 10, 10, 0.0f, 2.0f, 9);  // height 2, surface kind 9
    ground_testing::GroundScope ground(floor);
    fight::SurfaceColourTable()[9] = 0x336699FFu;
    SpawnedImageData& d = g_spawnedImageData;
    const GuestAddress record = Alloc(sizeof(AttachPointRecord), 16);  // both ends at the bone
    d.attachPointTable = Alloc(4 * 23);
    for (uint32_t i = 0; i < 23; ++i) Store32(d.attachPointTable + 4 * i, record);
    const GuestAddress bones = Alloc(64 * 80, 16);
    for (uint32_t b = 0; b < 80; ++b) {
        GuestPtr<framework::Matrix44> m(bones + 64 * b);
        framework::Mat44Identity(m);
        m->m[3][0] = 3.0f, m->m[3][1] = 5.0f, m->m[3][2] = 1.0f;
    }
    f0->boneMatrices = bones;
    f0->previousBoneMatrices = bones;
    Type(50)->emitValueA = 10.0f;
    // Emission, one particle, bone placement, lowered to the ground, the ground's colour.
    B(50, 1, 8, f0.Address(), 0, 0x1 | 0x4 | 0x8000 | 0x00040000 | 0x04000000);
    SpawnedView v = Live().back();
    v.emitter->startDelay = 0.5f;  // the renderer's start gives its sprites their colour first
    Frame();
    Frame();
    GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->positionRing[0].x, 3.0f);
    EXPECT_FLOAT_EQ(p->positionRing[0].y, 2.0f);  // from the bone at 5 down to the ground
    GuestPtr<SpriteEntry> e(Load32(v.renderer + 12) + sizeof(SpriteEntry) * p->index);
    EXPECT_FLOAT_EQ(e->colour.x, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(e->colour.y, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(e->colour.z, 0x99 / 255.0f);
}

TEST_F(SpawnedTest, AParticleSystemWithALiveEmitterStays) {
    const GuestAddress handle = B(50, 2, 8, 0, 0, 0, 5.0f);  // no emission, lifetime never counted
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(framework::IsFreeTask(GuestPtr<TaskNode>(handle)));
    EXPECT_EQ(SystemOf(handle)->firstLive, 0u);
}

// ---- the sprite renderer ------------------------------------------------------------------------------

TEST_F(SpawnedTest, TheSpriteListHeaderFollowsTheStyleAndFlags) {
    struct Case {
        uint16_t slot;
        uint32_t flags;
        uint32_t mode;
        uint8_t enabled;
    };
    const Case cases[] = {{33, 0x01000000, 1, 1}, {34, 0, 1, 0}, {5, 0, 2, 0}, {0x0121, 0x01000000, 2, 1}};
    ObjectControl()->effectTextureSet = 0xC0FFEE;
    for (const Case& c : cases) {
        GuestPtr<StyleRecord> style(spawned_.styles + 16 * 2);
        style->drawSlot = c.slot;
        style->entryTag = 0x1234;
        ObjectFactoryB(50, 3, 5.0f, 2, 8, 0, 0, 0, 0, c.flags, 1.0f, 0);
        SpawnedView v = Live().back();
        Frame();  // the renderer starts
        const GuestAddress r = v.renderer;
        EXPECT_EQ(Load32(r + 4), c.mode) << c.slot;
        EXPECT_EQ(Load16(r + 8), 3);
        EXPECT_EQ(Load8(r + 10), c.enabled) << c.slot;
        EXPECT_EQ(Load8(r + 11), 1);
        EXPECT_EQ(Load32(r + 16), 0xF0002u);  // the style's frames
        EXPECT_EQ(Load32(r + 20), 0xC0FFEEu);
        EXPECT_EQ(Load8(r + 24), c.slot & 0xFF);
        GuestPtr<SpriteEntry> e(Load32(r + 12) + 80 * 2);
        EXPECT_EQ(e->entryKind, 4);
        EXPECT_EQ(e->entryTag78, 0x34);
        EXPECT_FLOAT_EQ(e->position.w, 1.0f);
        // Every frame raises the slot's bit, even with no particle live.
        ObjectControl()->slotBits[0] = 0;
        ObjectControl()->slotBits[1] = 0;
        ObjectControl()->slotBits[2] = 0;
        ObjectControl()->slotBits[3] = 0;
        Frame();
        const uint32_t bit = c.slot & 0xFF;
        EXPECT_NE(static_cast<uint64_t>(ObjectControl()->slotBits[bit / 64]) & (uint64_t{1} << (bit % 64)), 0u);
        EXPECT_EQ(e->visible, 0);
        fight::EndObjectPoolTasks(1);
        Frame();
    }
}

TEST_F(SpawnedTest, SpritesTakeTheirParticlesValues) {
    GuestPtr<ParticleChannelBlock> block(spawned_.channelBlock);
    block->channels[0].start = 10.0f;  // a long life
    block->channels[1].start = 0.5f, block->channels[2].start = 0.75f, block->channels[3].start = 0.25f;
    block->channels[4].start = 0.999f, block->channels[5].start = 1.7f;
    GuestPtr<StyleRecord> style(spawned_.styles + 16 * 3);
    style->firstFrame = 16, style->frameCount = 8, style->flipFlags = 0x0002;
    Type(50)->valueBase.x = 2.0f;
    Type(50)->emitValueA = 10.0f;
    struct Case {
        uint32_t flags;
        float channel4;
        uint16_t cell;
        float alpha;
    };
    // The colour's alpha is 1.0 x 0.5 (the alpha scale). The frame step is
    // converted as the console converts: a NaN phase gives the lowest value
    // (the first frame), a phase past the integers the highest (its low 16
    // bits 0xFFFF wrap the cell to one before the first frame).
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{0x1, 0.999f, 23, 1.7f * 0.5f}, {0x1 | 0x02000000, -0.5f, 16, 0.5f},
                          {0x1, nan, 16, 1.7f * 0.5f},    {0x1, -nan, 16, 1.7f * 0.5f},
                          {0x1, inf, 15, 1.7f * 0.5f},    {0x1, 1.0e30f, 15, 1.7f * 0.5f}};
    for (const Case& c : cases) {
        block->channels[4].start = c.channel4;
        ObjectFactoryB(50, 2, 5.0f, 3, 258, 0, 0, 0, 0, c.flags, 0.5f, 0);
        SpawnedView v = Live().back();
        Frame();  // particles born, entries initialised
        GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
        ASSERT_TRUE(p);
        GuestPtr<SpriteEntry> e(GuestPtr<GenericRenderer>(v.renderer)->records + 80 * p->index);
        EXPECT_EQ(e->visible, 1);
        EXPECT_EQ(e->cell, c.cell) << c.channel4;
        EXPECT_FLOAT_EQ(e->colour.w, c.alpha);
        EXPECT_FLOAT_EQ(e->colour.x, 2.0f);  // colour entry 2's red
        EXPECT_FLOAT_EQ(e->scaleX, 0.5f);
        EXPECT_FLOAT_EQ(e->scaleY, 0.75f);
        EXPECT_FLOAT_EQ(e->param6, 0.25f);
        EXPECT_FLOAT_EQ(e->sizeX, 2.0f);
        EXPECT_EQ(e->flipMode, 2);
        EXPECT_FLOAT_EQ(e->position.x, p->positionRing[v.system->ringIndex].x);
        fight::EndObjectPoolTasks(1);
        Frame();
    }
    // A channel table replaces the value by its entry.
    const GuestAddress table = Alloc(16);
    StoreFloat(table + 4, 42.0f);
    Store32(spawned_.channelBlock + 16 * 1 + 12, table);
    GuestPtr<Particle> p(Alloc(sizeof(Particle)));
    p->channels.channels[1].value = 1.9f;
    EXPECT_FLOAT_EQ(ChannelValue(p, block, 1), 42.0f);
    // A table whose entry lies on no guest data gives the channel's own value instead of a read there.
    struct TableCase {
        const char* what;
        GuestAddress table;
        float value;
    } tableCases[] = {
        {"a table on the first page", 0x00000010, 3.0f},
        {"an entry among the device registers", 0x7F000000, 2.0f},
        {"an entry wrapping to the first page", table, -float(table / 4)},
        {"an entry wrapping past the top of the space", 0xFFFFFFF0, 4.0f},
    };
    for (const TableCase& c : tableCases) {
        Store32(spawned_.channelBlock + 16 * 1 + 12, c.table);
        p->channels.channels[1].value = c.value;
        EXPECT_FLOAT_EQ(ChannelValue(p, block, 1), c.value) << c.what;
    }
}

TEST_F(SpawnedTest, AFollowedAnchorMovesEverySprite) {
    GuestPtr<fight::AnchorObject> anchor(Alloc(sizeof(fight::AnchorObject)));
    anchor->position[0] = 10.0f, anchor->position[1] = 20.0f, anchor->position[2] = 30.0f;
    ObjectControl()->currentAnchor = anchor.Address();
    Type(50)->emitValueA = 10.0f;
    for (int32_t follow : {0, 1}) {
        anchor->follow = follow;
        ObjectFactoryA(50, 1, 5.0f, -1, -1, 0, 0, 0x1, 0, 0);
        SpawnedView v = Live().back();
        Frame();
        GuestPtr<Particle> p(static_cast<uint32_t>(v.system->firstLive));
        ASSERT_TRUE(p);
        GuestPtr<SpriteEntry> e(GuestPtr<GenericRenderer>(v.renderer)->records);
        // Born at the anchor (follow 0) or at the origin plus the anchor every frame.
        EXPECT_FLOAT_EQ(e->position.y, 20.0f) << follow;
        EXPECT_FLOAT_EQ(p->positionRing[0].y, follow ? 0.0f : 20.0f);
        fight::EndObjectPoolTasks(1);
        Frame();
    }
}

// ---- mesh renderer starts ----------------------------------------------------------------------------

TEST_F(SpawnedTest, MeshRendererStartsWriteTheirHeadersAndRecords) {
    const GuestAddress axes = Alloc(48);
    StoreFloat(axes, 1.0f), StoreFloat(axes + 20, 1.0f), StoreFloat(axes + 40, 1.0f);
    g_spawnedImageData.unitAxisTable = axes;
    g_spawnedImageData.sideTurnAngle = 0.25f;
    g_spawnedImageData.rayLengthBase = 2.0f;
    GuestPtr<StyleRecord> framed(spawned_.styles + 16 * 4), plain(spawned_.styles + 16 * 5);
    plain->frames = 0;
    plain->drawSlot = 0x0121;
    // Type 4 (quads): unit corners without frames, the block's own values with them.
    for (int32_t styleIndex : {4, 5}) {
        ObjectFactoryA(4, 2, 1.0f, styleIndex, 2, 0, Vec(0, 0, 0), 0x01000000, 0, 0);
        SpawnedView v = Live().back();
        GuestPtr<MatrixRenderer> r(v.renderer);
        GuestPtr<MeshVertex> first(r->records);
        first[0].u = 7.0f;  // as the block held it at allocation
        first[3].v = 7.0f;
        Frame();
        EXPECT_EQ(Load8(v.renderer + 10), 1);  // list enabled
        EXPECT_EQ(Load32(v.renderer + 16), v.renderer + offsetof(MatrixRenderer, transform));
        EXPECT_FLOAT_EQ(LoadFloat(v.renderer + 40), 1.0f);
        EXPECT_EQ(first[0].stripStart, 1u);
        EXPECT_EQ(first[1].stripStart, 1u);
        EXPECT_EQ(first[2].stripStart, 0u);
        EXPECT_FLOAT_EQ(first[3].r, 2.0f);  // colour entry 2
        if (styleIndex == 5) {
            EXPECT_EQ(Load8(v.renderer + 24), 0x21);
            EXPECT_FLOAT_EQ(first[0].u, 0.0f);
            EXPECT_FLOAT_EQ(first[3].v, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(first[0].u, 7.0f);
            EXPECT_FLOAT_EQ(first[3].v, 7.0f);
        }
        fight::EndObjectPoolTasks(1);
        Frame();
    }
    // Type 17 (streaks): byte 31 and the side-turn angle.
    ObjectFactoryA(17, 1, 1.0f, 5, 2, 0, Vec(0, 0, 0), 0, 0, 0);
    SpawnedView streak = Live().back();
    Frame();
    EXPECT_EQ(Load8(streak.renderer + 10), 0);
    EXPECT_EQ(Load8(streak.renderer + 31), 8);
    EXPECT_FLOAT_EQ(LoadFloat(streak.renderer + 40), 0.25f);
    // Type 37 (rays): two particles, thirty-two unit directions after the vertex records.
    ObjectFactoryA(37, 2, 1.0f, 5, 2, 0, Vec(0, 0, 0), 0, 0, 0);
    SpawnedView rays = Live().back();
    Frame();
    GuestPtr<MatrixRenderer> r(rays.renderer);
    for (uint32_t i = 0; i < 32; ++i) {
        GuestPtr<Float4> d(r->records + 2 * 3072 + 16 * i);
        EXPECT_NEAR(std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z), 1.0f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(d->w, 2.0f);
    }
    GuestPtr<MeshVertex> tri(r->records + 3072 + 64 * 3);  // record 1, second triangle
    EXPECT_EQ(tri[0].stripStart, 1u);
    EXPECT_EQ(tri[2].stripStart, 0u);
    EXPECT_FLOAT_EQ(tri[2].w, 1.0f);
    // Type 10 (discs): no matrix; pair 0 starts the strip.
    ObjectFactoryA(10, 1, 1.0f, 5, 2, 0, Vec(0, 0, 0), 0, 0, 0);
    SpawnedView disc = Live().back();
    Frame();
    EXPECT_EQ(Load32(disc.renderer + 16), 0u);
    EXPECT_EQ(Load8(disc.renderer + 29), 0);
    GuestPtr<MeshVertex> pairs(GuestPtr<PlainRenderer>(disc.renderer)->records);
    EXPECT_EQ(pairs[1].stripStart, 1u);
    EXPECT_EQ(pairs[2].stripStart, 0u);
    EXPECT_FLOAT_EQ(pairs[33].g, 2.25f);
}

// ---- attachment points ----------------------------------------------------------------------------

TEST_F(SpawnedTest, AttachmentPointsResolveToBonesAndRecords) {
    SpawnedImageData& d = g_spawnedImageData;
    d.attachPointTable = Alloc(4 * 23);
    for (uint32_t i = 0; i < 23; ++i) Store32(d.attachPointTable + 4 * i, 0xA000 + 32 * i);
    d.specialPointRecords = 0xB000, d.specialPointRecordCount = 100;
    d.specialPointColourCount = 30;
    d.specialPointIndex = Alloc(2 * 60 * 30);
    for (uint32_t c = 0; c < 30; ++c)
        for (uint32_t row = 0; row < 5; ++row) Store16(d.specialPointIndex + 2 * (60 * c + 12 * row), 10 * row + c % 3);
    d.specialPointRemap = Alloc(4 * 16), d.specialPointRemapCount = 16;
    for (uint32_t i = 0; i < 16; ++i) Store32(d.specialPointRemap + 4 * i, (i + 3) % 5);
    GuestPtr<be<int32_t>> bone(Alloc(4));
    struct Case {
        int16_t colour;
        int32_t point, bone;
        GuestAddress record;
    };
    const Case cases[] = {
        {3, 0, 64, 0xA000},
        {3, 1, 72, 0xA020},
        {3, 5, 5, 0xA0A0},
        {27, 24, 24, 0xB000 + 32 * (10 * 4 + 0)},  // row from the remap: entry 1 is 4
        {3, 24, 24, 0xB000 + 32 * (10 * 1 + 0)},   // row 24 - 23
        {3, 30, 30, 0xB000 + 32 * (10 * 1 + 0)},   // row 1 from 25 on
        {4, 23, 23, 0xB000 + 32 * (10 * 0 + 1)},
        {3, -1, -1, 0},  // no lane: nothing
    };
    for (const Case& c : cases) {
        f0->colourB = c.colour;
        const GuestAddress record = ResolveAttachPoint(f0, c.point, bone);
        EXPECT_EQ(record, c.record) << c.colour << " " << c.point;
        EXPECT_EQ(*bone, c.bone) << c.colour << " " << c.point;
    }
    f0->colourB = 3;
    EXPECT_EQ(ResolveAttachPoint(f0, 40, bone), 0xB000u + 32 * 10);  // past the remap, but not colour 27: row 1
    f0->colourB = 27;
    EXPECT_EQ(ResolveAttachPoint(f0, 23 + 16, bone), 0u);  // past the remap table
    f0->colourB = 31;
    EXPECT_EQ(ResolveAttachPoint(f0, 24, bone), 0u);  // a colour number past the index table
}

// ---- shared routines ---------------------------------------------------------------------------------------

TEST_F(SpawnedTest, RandomRoutines) {
    GuestPtr<RandomValueSource> source(Alloc(sizeof(RandomValueSource)));
    InitRandomValueSource(source, 2.0f, 3.0f, 0.0f, 0.0f);
    GuestPtr<Float4> out(Alloc(16));
    out->z = 7.0f;
    SeedTaus();
    DefaultRandomValueGenerator(out, source);
    EXPECT_FLOAT_EQ(out->x, 2.0f);
    EXPECT_FLOAT_EQ(out->y, 2.0f);
    EXPECT_FLOAT_EQ(out->z, 7.0f);
    EXPECT_FLOAT_EQ(out->w, 3.0f);
    const uint32_t after = Load32(framework::kTausStateAddress);
    SeedTaus();
    framework::RandomFloatTaus();
    framework::RandomFloatTaus();
    EXPECT_EQ(Load32(framework::kTausStateAddress), after);  // two draws
    GuestPtr<be<int16_t>> maximum(Alloc(4));
    *maximum = -1;
    g_spawnedImageData.randomCallbackScale = 1.0f;
    EXPECT_EQ(RandomCallback16(0, 1, maximum), 0u);
}

TEST_F(SpawnedTest, RenderPointPicksAndEmissionCounts) {
    GuestPtr<TaskNode> node(Alloc(sizeof(TaskNode)));
    // The count is byte 2 of the header the set's first word points at; the
    // set record's own byte 2 (part of that pointer) is not read.
    const GuestAddress set = Alloc(16), header = Alloc(80);
    Store32(node.Address() + 144, set);
    Store32(node.Address() + 104, 5);
    EXPECT_EQ(PickRandomRenderEntry(node), 5);  // no header: nothing to pick
    Store32(set, header);
    for (uint8_t n : {0, 1}) {  // fewer than two points: the index stays
        Store8(header + 2, n);
        Store32(node.Address() + 104, 5);
        EXPECT_EQ(PickRandomRenderEntry(node), 5);
    }
    Store8(header + 2, 4);
    Store32(node.Address() + 104, 0);
    framework::ResetRandomState();
    framework::Tt800Seed(0x2545F491);
    for (int i = 0; i < 50; ++i) {
        const int32_t before = static_cast<int32_t>(Load32(node.Address() + 104));
        const int32_t picked = PickRandomRenderEntry(node);
        EXPECT_GE(picked, 1);
        EXPECT_LE(picked, 3);
        EXPECT_NE(picked, before);
    }
    StoreFloat(node.Address() + 88, 0.0f);
    EXPECT_EQ(RandomEmissionCount(node), 3);
    // The plane distance over the speed.
    g_spawnedImageData.flipConstant = -1.0f;
    GuestPtr<Float4> plane(Vec(0, 1, 0, -2)), point(Vec(5, 6, 7));
    EXPECT_FLOAT_EQ(PlaneDistanceOverSpeed(0, plane, 0, point, 2.0f), -2.0f);
}

TEST_F(SpawnedTest, NormalisationNeedsTheMinimumLength) {
    GuestPtr<Float4> v(Vec(0, 0, 0, 9));
    EXPECT_EQ(NormalizeIfLongEnough(v), -1);
    EXPECT_FLOAT_EQ(v->x, 0.0f);
    *v = Float4{3.0f, 0.0f, 4.0f, 9.0f};
    EXPECT_EQ(NormalizeIfLongEnough(v), 0);
    EXPECT_FLOAT_EQ(v->x, 0.6f);
    EXPECT_FLOAT_EQ(v->w, 9.0f);
}

// ---- determinism --------------------------------------------------------------------------------------------

TEST_F(SpawnedTest, ASeededSceneRunsTheSameTwice) {
    Type(50)->emitValueB = 4.0f;
    GuestPtr<LaunchTemplate> launch(spawned_.launch);
    launch->extent[0] = 1.0f, launch->extent[1] = 2.0f, launch->speedMin = 0.5f, launch->speedSpan = 1.0f;
    auto run = [&] {
        // The same start: the generator and the (free) pool memory as a new scene has them.
        GuestPtr<fight::BlockPool> pool(spawned_.pool);
        std::memset(HostPtr(pool->data), 0, testing::kTestPoolBytes - (pool->data - spawned_.pool));
        SeedTaus();
        std::vector<GuestAddress> handles;
        for (int i = 0; i < 6; ++i) handles.push_back(B(50, 8, 8, 0, 0, 0x1 | 0x8, 4.0f));
        std::vector<uint8_t> image;
        for (int f = 0; f < 6; ++f) {
            Frame();
            for (GuestAddress h : handles) {
                GuestPtr<ParticleSystem> ps = SystemOf(h);
                if (ps->particles == 0) continue;
                const uint8_t* at = HostPtr(ps->particles);
                image.insert(image.end(), at, at + 8 * sizeof(Particle));
            }
        }
        fight::EndObjectPoolTasks(1);
        Frame();
        return image;
    };
    const std::vector<uint8_t> first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace game::effects
