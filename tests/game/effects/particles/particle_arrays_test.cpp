// The particle arrays: the set effect pair, the particle array's counts and
// motion, the spray emitter, the shading, the band tables and the zone tests,
// alone and through the task runner.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/particles/particle_arrays.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/particles/particle_strips.h"
#include "particle_array_fixture.h"
#include "support/guest_snapshot.h"

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;
using particle_testing::ParticleArrayTest;

namespace {

class ParticleArrayTaskTest : public ParticleArrayTest {};

// The particle tasks' empty descriptor routines (the spray emitter's fourth
// word names one of them): each returns at once and writes nothing, not into
// its node and not anywhere else.
TEST_F(ParticleArrayTaskTest, TheEmptyTaskRoutinesChangeNothing) {
    EXPECT_EQ(Load32(::game::image::kSprayEmitterDescriptor + 12), GUEST_ADDRESS_OF(EmptyTaskRoutineB));
    struct Case {
        const char* name;
        GuestAddress routine;
    } cases[] = {
        {"strips", GUEST_ADDRESS_OF(EmptyTaskRoutineA)},
        {"arrays", GUEST_ADDRESS_OF(EmptyTaskRoutineB)},
        {"spray", GUEST_ADDRESS_OF(IdleParticleSpray)},
    };
    GuestPtr<TaskNode> node = SpawnTaskWith(0);
    for (uint32_t i = sizeof(framework::TaskHeader); i < 0x200; ++i)
        Store8(node.Address() + i, static_cast<uint8_t>(i * 7));
    const guest::testing::GuestSnapshot before(Alloc(4));
    for (const Case& c : cases) {
        CallGuest<void>(c.routine, node);
        EXPECT_EQ(before.Changes(), "") << c.name;
    }
}

TEST_F(ParticleArrayTaskTest, TheCountFollowsTheAttractFlagAndTheBandedStage) {
    struct Case {
        int16_t attract;
        int32_t stageKind, count;
    } cases[] = {{0, 0, 40}, {0, 1, 30}, {5, 0, 80}, {5, 1, 90}, {4, 1, 30}};
    for (const Case& c : cases) {
        flow::GetGameState()->attractFlag = c.attract;
        flow::CurrentStage()->stageKind = c.stageKind;
        GuestPtr<TaskNode> node = SpawnTaskWith(0);
        InitParticleArrayTask(node, GuestPtr<RenderSet>(set_), 1, 1, 1, 1, 1, 0, 0);
        EXPECT_EQ(GuestPtr<ParticleArrayNode>(node.Address())->count, c.count) << c.attract << "," << c.stageKind;
    }
}

TEST_F(ParticleArrayTaskTest, InitWritesTheTimingFieldsAndTheBandTables) {
    input::PadTime()->framesPerSecond = 30;
    input::PadTime()->frameStep = 2.0f;
    GuestPtr<TaskNode> node = SpawnTaskWith(0);
    InitParticleArrayTask(node, GuestPtr<RenderSet>(set_), 0.5f, 2.0f, 3.0f, 4.0f, 0.5f, 0.25f, 1.5f);
    GuestPtr<ParticleArrayNode> a(node.Address());
    EXPECT_EQ(node->descriptor.Address(), ::game::image::kParticleArrayDescriptor);
    EXPECT_EQ(node->wordC, 1u);
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(a->speed, 1.0f);
    EXPECT_EQ(a->holdFrames, 15);
    EXPECT_EQ(a->fadeFrames, 60);
    EXPECT_EQ(a->ageFrames, 30);
    EXPECT_EQ(a->fadeFramesF, 60.0f);
    EXPECT_EQ(a->ageFramesF, 30.0f);
    EXPECT_FLOAT_EQ(a->gravity, 0.02f);
    EXPECT_EQ(a->lowestSpeed, -0.25f);
    EXPECT_EQ(a->driftBlend, 0.25f);
    EXPECT_EQ(a->forceScale, 1.5f);
    EXPECT_EQ(a->head.draw.transform, kPooledParticleTableAddress);
    EXPECT_EQ(a->particleTemplate.sizes[0], 2.0f) << "a4 / 2";
    EXPECT_EQ(a->particleTemplate.sizes[1], 1.5f) << "a3 / 2";
    EXPECT_EQ(a->particleTemplate.inUse, 0);
    EXPECT_EQ(a->anim.frameCount, 8);
    EXPECT_EQ(a->anim.loopCount, 4);
    // The band tables of the path: segment 0 runs from (0, -30) to (0, -10).
    EXPECT_EQ(LoadFloat(kBandLengthsAddress), 20.0f);
    const Vec4 dir = Get(kBandDirectionsAddress), plane = Get(kBandPlanesAddress);
    EXPECT_EQ(dir.z, 1.0f);
    EXPECT_EQ(plane.x, 20.0f);
    EXPECT_EQ(plane.z, 0.0f);
    EXPECT_EQ(plane.w, 0.0f) << "P.z d.x - d.z P.x with P.x = d.x = 0";
    // Segment 3 turns toward +x: its joint with segment 2 points away from the turn.
    EXPECT_FLOAT_EQ(LoadFloat(kBandLengthsAddress + 12), std::sqrt(125.0f));
    const Vec4 joint = Get(kBandJointsAddress + 32);
    EXPECT_GT(std::fabs(joint.x) + std::fabs(joint.z), 0.99f);
}

TEST_F(ParticleArrayTaskTest, BandRowsAndTheSurfaceZone) {
    const GuestAddress axis = Alloc(16), origin = Alloc(16), point = Alloc(16);
    Put(axis, Vec(0, 0, 1)), Put(origin, Vec(0, 0, 0));
    GuestPtr<TaskNode> none(0u);
    auto side = [&](float x, float z) {
        Put(point, Vec(x, 7.0f, z));
        return TestBandRow(none, GuestPtr<Float4>(axis), GuestPtr<Float4>(origin), GuestPtr<Float4>(point));
    };
    EXPECT_EQ(side(0.0f, 5.0f), 0) << "on the plane";
    EXPECT_NE(side(1.0f, 5.0f), side(-1.0f, 5.0f));
    // The surface zone: the floors, the two fixed boxes, then the two planes.
    Put(kSurfaceZoneOriginA, Vec(0, 0, 0)), Put(kSurfaceZoneAxisA, Vec(0, 0, 1));
    Put(kSurfaceZoneOriginB, Vec(0, 0, 0)), Put(kSurfaceZoneAxisB, Vec(1, 0, 0));
    struct Case {
        float x, z;
        int32_t inside;
    } cases[] = {{0, -25, 0}, {-25, 0, 0}, {2, -15, 1}, {-15, 5, 1}, {-5, 5, 1}, {5, 5, 0}, {-5, -5, 0}};
    for (const Case& c : cases) {
        Put(point, Vec(c.x, 0, c.z));
        EXPECT_EQ(IsOverSurfaceZone(none, GuestPtr<Float4>(point)), c.inside) << c.x << "," << c.z;
    }
}

TEST_F(ParticleArrayTaskTest, TheZoneLiesBetweenTheFightersAndItsBoundaryIsOutside) {
    GuestPtr<TaskNode> master = SpawnTaskWith(0);
    StoreFloat(0x82008830, 1.0f);  // x scale
    StoreFloat(0x82003F4C, 0.0f);  // z: 1 / half the distance
    const GuestAddress point = Alloc(16);
    auto inside = [&](float x, float z) {
        Put(point, Vec(x, 3.0f, z));
        return IsInAttractorZone(master, GuestPtr<Float4>(point));
    };
    // Fighters along z: no turn.
    PlaceFighters(Vec(0, 0, -4), Vec(0, 0, 4));
    UpdateAttractorZone(master);
    EXPECT_EQ(inside(0.0f, 0.0f), 1);
    EXPECT_EQ(inside(0.5f, 3.5f), 1);
    EXPECT_EQ(inside(0.0f, 4.0f), 0) << "z = 1 exactly is outside";
    EXPECT_EQ(inside(1.0f, 0.0f), 0) << "x = 1 exactly is outside";
    EXPECT_EQ(inside(-1.0f, 0.0f), 0);
    // Side by side on x: a quarter turn, the sign following fighter 1's side.
    for (float side : {1.0f, -1.0f}) {
        PlaceFighters(Vec(-4 * side, 0, 10), Vec(4 * side, 0, 10));
        UpdateAttractorZone(master);
        const framework::native::Mat44 m =
            framework::native::Load(GuestPtr<ParticleMasterNode>(master.Address())->zone);
        EXPECT_NEAR(m.m[0][2] * 4.0f, side, 1e-5f) << "x maps onto z: a quarter turn";
        EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
        EXPECT_EQ(inside(3.0f * side, 10.0f), 1);
        EXPECT_EQ(inside(0.0f, 11.5f), 0) << "across the line, past the zone's width";
    }
}

TEST_F(ParticleArrayTaskTest, AddArrayParticleRevivesFromTheTemplate) {
    GuestPtr<TaskNode> node = MakeArray(4);
    GuestPtr<ParticleArrayNode> a(node.Address());
    a->cursor = 2;
    Record(node, 2)->inUse = 1;  // busy: the next slot is taken
    const GuestAddress p = Alloc(16), d = Alloc(16);
    Put(p, Vec(1, 2, 3, 1)), Put(d, Vec(0, 1, 0, 0));
    AddArrayParticle(node, GuestPtr<Float4>(p), GuestPtr<Float4>(d));
    EXPECT_EQ(a->activeCount, 1);
    EXPECT_EQ(a->cursor, 0u) << "the search wraps at the count";
    GuestPtr<ParticleRecord> r = Record(node, 3);
    GuestPtr<ParticleMotion> m = Motion(node, 3);
    EXPECT_EQ(r->inUse, 1);
    EXPECT_EQ(r->base.y, 2.0f);
    EXPECT_EQ(r->offset.w, 0.0f);
    EXPECT_EQ(r->sizes[0], a->particleTemplate.sizes[0]);
    EXPECT_EQ(m->velocity.y, a->speed);
    EXPECT_EQ(m->drift.w, 1.0f);
    EXPECT_EQ(m->holdCounter, static_cast<int16_t>(a->holdFrames));
    EXPECT_EQ(m->band, 1.0f);
    EXPECT_LT(m->anim.frame, 8);
    EXPECT_LT(m->anim.loop, 4);
    EXPECT_TRUE(m->mirror == 1.0f || m->mirror == -1.0f);
    EXPECT_GT(m->surfaceHeight, m->baseHeight);
    // A full array revives nothing.
    a->activeCount = 4;
    Record(node, 0)->inUse = 0;
    AddArrayParticle(node, GuestPtr<Float4>(p), GuestPtr<Float4>(d));
    EXPECT_EQ(Record(node, 0)->inUse, 0);
}

TEST_F(ParticleArrayTaskTest, RandomizeBytePairDrawsBelowBytesTwoAndThree) {
    GuestPtr<uint8_t> b(Alloc(4));
    b[0] = 9, b[1] = 9, b[2] = 0, b[3] = 0;
    RandomizeBytePair(b);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    for (int i = 0; i < 50; ++i) {
        b[2] = 8, b[3] = 3;
        RandomizeBytePair(b);
        EXPECT_LT(b[0], 8);
        EXPECT_LT(b[1], 3);
    }
}

TEST_F(ParticleArrayTaskTest, ShadingRampsTheLevelAndTakesTheLowestFactor) {
    GuestPtr<TaskNode> node = MakeArray(1);
    GuestPtr<ParticleMotion> m = Revive(node, Vec(0, 0, 0));
    GuestPtr<ParticleRecord> r = Record(node, 0);
    m->fade = 0.5f, m->band = 0.8f, m->ageValue = 0.6f, m->surfaceBlend = 0.4f, m->mirror = -1.0f;
    struct Case {
        float level, alpha;
    } cases[] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.4f * 0.25f}, {3.5f, 0.4f * 0.5f}};  // ramp end 3
    for (const Case& c : cases) {
        r->offset.w = c.level;
        ShadeArrayParticles(node);
        EXPECT_FLOAT_EQ(r->colour.w, c.alpha) << c.level;
        EXPECT_FLOAT_EQ(r->shade, 1.2f) << "(1 - min(0.8, 0.6)) / 2 + 1";
        EXPECT_FLOAT_EQ(r->scaleValue, -1.2f);
    }
    r->inUse = 2;  // not exactly 1: left alone
    r->colour.w = 7.0f;
    ShadeArrayParticles(node);
    EXPECT_EQ(r->colour.w, 7.0f);
}

// One update of particle 0 of a one-particle array under an identity zone.
class ParticleMotionTest : public ParticleArrayTest {
protected:
    ParticleMotionTest() {
        array_ = MakeArray(1);
        a_ = GuestPtr<ParticleArrayNode>(array_.Address());
    }
    void Update() {
        AsRunning(array_, [&] { UpdateParticleArrayTask(array_); });
    }
    GuestPtr<TaskNode> array_;
    GuestPtr<ParticleArrayNode> a_;
};

TEST_F(ParticleMotionTest, TheSpeedFloorHoldsAlsoWhenPositive) {
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(30, 0, 30));
    for (float floor : {-0.25f, 0.5f}) {
        a_->lowestSpeed = floor;
        m->velocity.y = -10.0f;
        Update();
        EXPECT_EQ(m->velocity.y, floor);
    }
    EXPECT_EQ(a_->head.draw.elements, a_->records);
}

TEST_F(ParticleMotionTest, ASurfaceHoldsTheParticleAndDampsItsFall) {
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(1, 0, 1));
    GuestPtr<ParticleRecord> r = Record(array_, 0);
    m->motionState = 1;
    m->surfaceHeight = 2.0f;
    a_->gravity = 0.0f, a_->lowestSpeed = -100.0f;
    m->velocity.y = -1.0f;
    Update();
    EXPECT_EQ(m->velocity.y, -0.5f) << "damped";
    EXPECT_EQ(r->offset.y, 2.0f - 0.5f) << "held at the surface, then moved by the damped speed";
    EXPECT_EQ(m->motionState, 1) << "inside the pool";
    r->offset.x = 20.0f;  // outside the pool radius
    Update();
    EXPECT_EQ(m->motionState, 0);
    // Airborne: rising above the surface puts it on the surface.
    Put(r.Address() + 16, Vec(0, 0, 0, 0));
    m->velocity.y = 0.0f, m->surfaceHeight = -1.0f;
    Update();
    EXPECT_EQ(m->motionState, 1);
}

TEST_F(ParticleMotionTest, TheBandedModePicksBandsAndABandValueOfZeroKills) {
    flow::CurrentStage()->stageKind = 1;
    SetUpBandTables(array_);
    Put(kSurfaceZoneOriginA, Vec(0, 0, 0)), Put(kSurfaceZoneAxisA, Vec(0, 0, 1));
    Put(kSurfaceZoneOriginB, Vec(0, 0, 0)), Put(kSurfaceZoneAxisB, Vec(1, 0, 0));
    g_spawnedImageData.flipConstant = 1.0f;
    a_->gravity = 0.0f;
    struct Case {
        float x, z;
        bool dies;
    } cases[] = {
        {5.0f, -20.0f, false},  // band 0, right of the path: the plane's distance is positive
        {-5.0f, -20.0f, true},  // band 0, left: negative, the particle dies
        {5.0f, -2.0f, false},   // band 1
        {5.0f, 2.0f, false},    // band 2
        {40.0f, 40.0f, false},  // band 3
    };
    for (const Case& c : cases) {
        GuestPtr<ParticleMotion> m = Revive(array_, Vec(c.x, 0, c.z));
        m->motionState = 1;
        m->surfaceHeight = -5.0f;
        m->velocity.y = 0.0f;
        Update();
        EXPECT_EQ(Record(array_, 0)->inUse == 0, c.dies) << c.x << "," << c.z;
        if (!c.dies) {
            EXPECT_LE(m->band, 1.0f);
        }
        Record(array_, 0)->inUse = 0;
        a_->activeCount = 0;
    }
    // The bounds test sends bands 0..2 back into the air, band 3 never.
    StoreFloat(0x8200ED00, 10.0f);
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(5, 0, 2));
    m->motionState = 1, m->surfaceHeight = -5.0f, m->velocity.y = 0.0f;
    Update();
    EXPECT_EQ(m->motionState, 0);
    Record(array_, 0)->inUse = 0, a_->activeCount = 0;
    m = Revive(array_, Vec(5, 0, 40));
    m->motionState = 1, m->surfaceHeight = -5.0f, m->velocity.y = 0.0f;
    Update();
    EXPECT_EQ(m->motionState, 1) << "band 3";
}

TEST_F(ParticleMotionTest, InsideTheZoneTheDriftFollowsTheFieldOutsideItDecays) {
    StartManager(1.0f);
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(30, 0, 30));
    Put(m.Address() + 16, Vec(4, 4, 4, 1));
    a_->gravity = 0.0f, a_->lowestSpeed = -100.0f;
    Update();
    EXPECT_EQ(m->drift.x, 3.0f) << "outside: x (1 - 0.25)";
    EXPECT_EQ(m->drift.w, 0.75f) << "all four lanes";
    EXPECT_EQ(m->ageing, 0);
    Put(Record(array_, 0).Address(), Vec(0, 0, 0));
    Put(Record(array_, 0).Address() + 16, Vec(0, 0, 0, 0));
    Put(m.Address() + 16, Vec(4, 4, 4, 1));
    Update();
    EXPECT_EQ(m->drift.y, 3.0f) << "inside: eased toward the (empty) field";
    EXPECT_EQ(m->drift.w, 1.0f) << "w kept";
    EXPECT_EQ(m->ageing, 1) << "faster than the ageing speed";
    EXPECT_EQ(m->ageCounter, 1);
}

TEST_F(ParticleMotionTest, AgeingKillsAtItsFramesAndTheFadeRunsInHoldOut) {
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(30, 0, 30));
    a_->ageFrames = 3, a_->ageFramesF = 3.0f;
    m->ageing = 1;
    Update();
    EXPECT_FLOAT_EQ(m->ageValue, 2.0f / 3.0f);
    Update();
    Update();
    EXPECT_EQ(Record(array_, 0)->inUse, 0) << "age 3 of 3";
    EXPECT_EQ(a_->activeCount, 0);
    // The fade: in over 2 frames, a hold of 1, out over 2 frames.
    m = Revive(array_, Vec(30, 0, 30));
    a_->fadeFrames = 2, a_->fadeFramesF = 2.0f;
    m->holdCounter = 1;
    const float fades[] = {0.5f, 1.0f, 1.0f, 0.5f};
    const int16_t phases[] = {0, 1, 2, 2};
    for (int f = 0; f < 4; ++f) {
        Update();
        EXPECT_EQ(m->fade, fades[f]) << f;
        EXPECT_EQ(m->fadePhase, phases[f]) << f;
    }
    Update();
    EXPECT_EQ(Record(array_, 0)->inUse, 0) << "faded out";
    // A hold of 0 or below ends after one frame of the hold phase.
    m = Revive(array_, Vec(30, 0, 30));
    m->fadePhase = 1;
    m->holdCounter = -4;
    Update();
    EXPECT_EQ(m->fadePhase, 2);
    EXPECT_EQ(m->fadeCounter, 0);
}

TEST_F(ParticleMotionTest, AnArrayWithoutItsArraysEndsAndACountOfZeroTouchesNothing) {
    GuestPtr<ParticleMotion> m = Revive(array_, Vec(30, 0, 30));
    a_->count = 0;
    m->velocity.y = 5.0f;
    a_->head.draw.elements = 0;
    Update();
    EXPECT_EQ(m->velocity.y, 5.0f);
    EXPECT_EQ(a_->head.draw.elements, a_->records) << "still copied";
    a_->motions = 0;
    Update();
    EXPECT_EQ(array_->command, framework::kTaskCommandEnd);
}

// ---- the spray emitter ----

class SprayEmitterTest : public ParticleArrayTest {
protected:
    GuestPtr<TaskNode> MakeSpray(GuestPtr<TaskNode> array, GuestAddress set, float rate) {
        GuestPtr<TaskNode> spray = framework::SpawnTask(array, 0x0300, 0, kSprayEmitterName, 0, 0, 0);
        InitSprayEmitterTask(spray, GuestPtr<RenderSet>(set), rate);
        return spray;
    }
};

TEST_F(SprayEmitterTest, InitTakesTheRateTimesTheAttractScaleInAttractMode5) {
    for (int16_t attract : {0, 5}) {
        flow::GetGameState()->attractFlag = attract;
        GuestPtr<TaskNode> spray = MakeSpray(MakeArray(4), set_, 1.5f);
        GuestPtr<SprayEmitterNode> s(spray.Address());
        EXPECT_EQ(s->rate, attract == 5 ? 3.0f : 1.5f);
        EXPECT_EQ(s->set.Address(), set_);
        EXPECT_EQ(s->block, 0u);
        EXPECT_EQ(s->pointCount, 0u);
        EXPECT_EQ(spray->wordC, 1u);
        EXPECT_EQ(spray->descriptor.Address(), ::game::image::kSprayEmitterDescriptor);
    }
}

TEST_F(SprayEmitterTest, StartKeepsSixteenPointsAndPreRunsThreeTimesTheRate) {
    const GuestAddress set = BuildPointSet(20);
    for (uint8_t fps : {0, 2}) {
        input::PadTime()->framesPerSecond = fps;
        GuestPtr<TaskNode> array = MakeArray(8);
        GuestPtr<TaskNode> spray = MakeSpray(array, set, 1.0f);
        guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> arrayUpdate(GUEST_ADDRESS_OF(UpdateParticleArrayTask));
        guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> sprayUpdate(GUEST_ADDRESS_OF(UpdateSprayEmitterTask));
        AsRunning(spray, [&] { StartSprayEmitterTask(spray); });
        GuestPtr<SprayEmitterNode> s(spray.Address());
        ASSERT_NE(s->block, 0u);
        EXPECT_EQ(s->pointCount, 16u) << "points past the sixteenth are not kept";
        GuestPtr<EmissionPoint> e(s->block + sizeof(EmissionPoint) * 15);
        EXPECT_EQ(e->position.x, 15.0f);
        EXPECT_EQ(e->age, 0);
        EXPECT_EQ(arrayUpdate.callCount(), 3u * fps) << "the pre-run: three times the rate byte";
        ASSERT_EQ(sprayUpdate.callCount(), 3u * fps);
        if (fps != 0) {
            EXPECT_EQ(std::get<0>(arrayUpdate.calls()[0]).Address(), array.Address());
            EXPECT_EQ(std::get<0>(sprayUpdate.calls()[0]).Address(), spray.Address());
        }
    }
}

TEST_F(SprayEmitterTest, APointEmitsWhenItsAgeMeetsItsDelayAndAFullArrayStopsAgeing) {
    GuestPtr<TaskNode> array = MakeArray(2);
    GuestPtr<TaskNode> spray = MakeSpray(array, BuildPointSet(1), 1.0f);
    input::PadTime()->framesPerSecond = 0;
    AsRunning(spray, [&] { StartSprayEmitterTask(spray); });
    input::PadTime()->framesPerSecond = 60;
    GuestPtr<SprayEmitterNode> s(spray.Address());
    GuestPtr<EmissionPoint> e(s->block);
    e->delay = 3;
    e->age = 0;
    for (int f = 0; f < 2; ++f) UpdateSprayEmitterTask(spray);
    EXPECT_EQ(GuestPtr<ParticleArrayNode>(array.Address())->activeCount, 0);
    UpdateSprayEmitterTask(spray);
    EXPECT_EQ(GuestPtr<ParticleArrayNode>(array.Address())->activeCount, 1);
    EXPECT_EQ(e->age, 0);
    EXPECT_GT(e->delay, 0) << "a new delay from the emission count";
    GuestPtr<ParticleRecord> r = Record(array, 0);
    EXPECT_NEAR(r->base.y, 10.0f, 1e-6f) << "at the point";
    EXPECT_NEAR(r->base.x, 0.0f, 1.0f) << "jittered within a unit";
    // A full array: no emission and no ageing.
    GuestPtr<ParticleArrayNode>(array.Address())->activeCount = 2;
    e->age = 5;
    UpdateSprayEmitterTask(spray);
    EXPECT_EQ(e->age, 5);
}

TEST_F(SprayEmitterTest, AFirstDelayOfZeroSilencesThePointUntilTheCounterWraps) {
    GuestPtr<TaskNode> array = MakeArray(2);
    GuestPtr<TaskNode> spray = MakeSpray(array, BuildPointSet(1), 1.0f);
    input::PadTime()->framesPerSecond = 0;
    AsRunning(spray, [&] { StartSprayEmitterTask(spray); });
    GuestPtr<EmissionPoint> e(GuestPtr<SprayEmitterNode>(spray.Address())->block);
    e->delay = 0;
    e->age = 0;
    for (int f = 0; f < 100; ++f) UpdateSprayEmitterTask(spray);
    EXPECT_EQ(e->age, 100);
    EXPECT_EQ(GuestPtr<ParticleArrayNode>(array.Address())->activeCount, 0);
    e->age = -1;  // the counter about to wrap
    UpdateSprayEmitterTask(spray);
    EXPECT_EQ(GuestPtr<ParticleArrayNode>(array.Address())->activeCount, 1);
}

// ---- the set effect pair and the lifetimes through the runner ----

TEST_F(ParticleArrayTaskTest, ThePairReplacesZeroValuesOnlyAndSpawnsTheSpriteChildFirst) {
    struct Case {
        float sx, sy, tx, ty, tz;
        float wantSx, wantSy, wantTx, wantTy, wantTz;
    } cases[] = {
        {0, 0, 0, 0, 0, 1.25f, 1.5f, 1.25f, 1.25f, 1.75f},
        {-2, 0.001f, 3, NAN, -4, -2, 0.001f, 3, NAN, -4},
    };
    for (const Case& c : cases) {
        const GuestAddress set = BuildSet(2, c.sx, c.sy, 0.5f, c.tx, c.ty, c.tz, 0.25f, 0.125f);
        GuestPtr<TaskNode> pair = SpawnTaskWith(0);
        EXPECT_EQ(SetUpSetEffectPair(pair, GuestPtr<RenderSet>(set)).Address(), pair.Address());
        std::vector<GuestAddress> kids = Children(pair);
        ASSERT_EQ(kids.size(), 1u) << "the array under the pair, the spray under the array";
        GuestPtr<ParticleArrayNode> a(kids[0]);
        EXPECT_FLOAT_EQ(a->speed, c.wantSy * input::PadTime()->frameStep);
        EXPECT_EQ(a->particleTemplate.sizes[1], c.wantTx * 0.5f);
        if (std::isnan(c.wantTy)) {
            EXPECT_TRUE(std::isnan(a->particleTemplate.sizes[0])) << "a NaN is kept";
        } else {
            EXPECT_EQ(a->particleTemplate.sizes[0], c.wantTy * 0.5f);
        }
        EXPECT_EQ(a->holdFrames, static_cast<int32_t>(c.wantTz * 60.0f));
        EXPECT_EQ(a->driftBlend, 0.25f);
        EXPECT_EQ(a->forceScale, 0.125f);
        std::vector<GuestAddress> sprays = Children(GuestPtr<TaskNode>(kids[0]));
        ASSERT_EQ(sprays.size(), 1u);
        EXPECT_EQ(GuestPtr<SprayEmitterNode>(sprays[0])->rate, std::fabs(c.wantSx)) << "the row length";
        EXPECT_LT(kids[0], sprays[0]) << "the sprite child first";
    }
}

TEST_F(ParticleArrayTaskTest, APairWithoutAHeaderTakesTheDefaults) {
    const GuestAddress set = Alloc(sizeof(RenderSet));  // header word 0
    GuestPtr<TaskNode> pair = SpawnTaskWith(0);
    SetUpSetEffectPair(pair, GuestPtr<RenderSet>(set));
    std::vector<GuestAddress> kids = Children(pair);
    ASSERT_EQ(kids.size(), 1u);
    GuestPtr<ParticleArrayNode> a(kids[0]);
    EXPECT_EQ(a->speed, 1.5f);
    EXPECT_EQ(a->driftBlend, 0.0f);
    EXPECT_EQ(GuestPtr<SprayEmitterNode>(Children(GuestPtr<TaskNode>(kids[0]))[0])->rate, 1.25f);
}

TEST_F(ParticleArrayTaskTest, TheTreeRunsAndEndingItReturnsEveryBlock) {
    const GuestAddress set = BuildSet(3, 1, 1, 1, 1, 1, 1, 0.25f, 1.0f);
    input::PadTime()->framesPerSecond = 10;
    const uint32_t before = UsedUnits();
    GuestPtr<TaskNode> parent = SpawnTaskWith(0);
    StartParticleArrayTasks(GuestPtr<RenderSet>(set), parent);
    std::vector<GuestAddress> top = Children(parent);
    ASSERT_EQ(top.size(), 2u) << "the master and the pool";
    GuestPtr<TaskNode> master(top[0]), pool(top[1]);
    EXPECT_EQ(master->descriptor.Address(), ::game::image::kParticleMasterDescriptor);
    EXPECT_EQ(pool->descriptor.Address(), ::game::image::kParticlePoolDescriptor);
    EXPECT_EQ(pool->flags, 0x0383);
    EXPECT_EQ(Load32(kParticlePoolNodeAddress), pool.Address());
    GuestPtr<TaskNode> array(Children(master)[0]);
    GuestPtr<TaskNode> spray(Children(array)[0]);
    EXPECT_EQ(array->descriptor.Address(), ::game::image::kParticleArrayDescriptor);
    EXPECT_EQ(spray->descriptor.Address(), ::game::image::kSprayEmitterDescriptor);
    Frames(40);
    GuestPtr<ParticleArrayNode> a(array.Address());
    EXPECT_GT(a->activeCount, 0) << "the spray keeps particles going";
    EXPECT_NE(GuestPtr<PuffEmitterNode>(pool.Address())->puffEntries, 0u);
    EXPECT_GT(UsedUnits(), before);
    parent->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(LiveTasks(), 0u) << "the tree ended";
    EXPECT_EQ(UsedUnits(), before) << "arrays, the 640-byte block and both pool arrays returned";
    EXPECT_EQ(Load32(kParticlePoolNodeAddress), 0u);
}

TEST_F(ParticleArrayTaskTest, AFailedSecondAllocationEndsTheTaskAndReturnsTheFirst) {
    // One group of 32 units with 10 taken: room for the first pool array
    // (13 units) but not the second (11).
    const uint32_t bytes = sizeof(fight::BlockPool) + sizeof(fight::PoolGroup) + 32 * 256;
    const GuestAddress small = fight::PoolCreate(Alloc(bytes, 16), bytes, 256, 0).Address();
    ASSERT_NE(small, 0u);
    Store32(kEffectBlockPoolWordAddress, small);
    ASSERT_NE(fight::PoolAlloc(GuestPtr<fight::BlockPool>(small), 2560, GuestPtr<be<uint32_t>>(Alloc(4))), 0u);
    auto used = [&] {
        GuestPtr<fight::BlockPool> p(small);
        uint32_t n = 0;
        for (uint32_t g = 0; g < p->groupCount; ++g)
            n += static_cast<uint32_t>(__builtin_popcount(p->groups[g].usedMask));
        return n;
    };
    // The start stops after the first array; the end returns it.
    GuestPtr<TaskNode> work(Alloc(sizeof(TaskNode), 16));
    SetUpFighterPuffEmitter(work, GuestPtr<RenderSet>(set_));
    StartParticlePoolTask(work);
    GuestPtr<PuffEmitterNode> e(work.Address());
    EXPECT_NE(e->puffEntries, 0u);
    EXPECT_EQ(e->puffStates, 0u);
    EXPECT_EQ(used(), 23u);
    EndParticlePoolTask(work);
    EXPECT_EQ(e->puffEntries, 0u);
    EXPECT_EQ(used(), 10u);
    // Through the runner: started, ended in its first update, the array returned.
    GuestPtr<TaskNode> node = framework::SpawnTask(SpawnTaskWith(0), 0x0383, 0, 0, 0, 0, 0);
    SetUpFighterPuffEmitter(node, GuestPtr<RenderSet>(set_));
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node)) << "ended in its first update";
    EXPECT_EQ(used(), 10u) << "the first array returned";
}

}  // namespace

namespace {

// Records met outside their tree: an array without a master, a spray without
// an array. Both run without reading the null page.
TEST_F(ParticleArrayTaskTest, AnArrayWithoutAMasterAndASprayWithoutAnArrayRunAlone) {
    EXPECT_EQ(IsInAttractorZone(GuestPtr<TaskNode>(0u), GuestPtr<Float4>(PlaceFloat4(0, 0, 0, 1))), 0);
    GuestPtr<TaskNode> array = SpawnTaskWith(0);
    InitParticleArrayTask(array, GuestPtr<RenderSet>(set_), 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.25f, 1.0f);
    GuestPtr<ParticleArrayNode>(array.Address())->count = 2;
    StartParticleArrays(array);
    GuestPtr<ParticleMotion> m = Revive(array, Vec(0, 0, 0));
    Put(m.Address() + 16, Vec(4, 4, 4, 1));
    AsRunning(array, [&] { UpdateParticleArrayTask(array); });
    EXPECT_EQ(m->drift.x, 3.0f) << "outside every zone: the drift decays";
    GuestPtr<TaskNode> spray = SpawnTaskWith(0);
    InitSprayEmitterTask(spray, GuestPtr<RenderSet>(BuildPointSet(2)), 1.0f);
    input::PadTime()->framesPerSecond = 1;
    AsRunning(spray, [&] { StartSprayEmitterTask(spray); });
    AsRunning(spray, [&] { UpdateSprayEmitterTask(spray); });
    EXPECT_EQ(GuestPtr<SprayEmitterNode>(spray.Address())->pointCount, 2u);
    EXPECT_EQ(spray->command, 0) << "it keeps running, with nothing to revive";
}

}  // namespace
