// The fighters' puff pool: its start and end, the burst requests, the release
// of pending puffs, the emission of one puff with its character gate and the
// pool's update and shading.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "particle_array_fixture.h"

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;
using particle_testing::ParticleArrayTest;

namespace {

class ParticlePoolTest : public ParticleArrayTest {
protected:
    GuestPtr<ParticleRecord> Entry(GuestPtr<TaskNode> pool, uint32_t i) {
        return GuestPtr<ParticleRecord>(GuestPtr<PuffEmitterNode>(pool.Address())->puffEntries + 80 * i);
    }
    GuestPtr<PuffState> State(GuestPtr<TaskNode> pool, uint32_t i) {
        return GuestPtr<PuffState>(GuestPtr<PuffEmitterNode>(pool.Address())->puffStates + sizeof(PuffState) * i);
    }
};

TEST_F(ParticlePoolTest, StartTakesBothArraysAndFillsTheTemplate) {
    const GuestAddress set = BuildSet(1, 1.0f, 4.0f, 1.0f, 0, 0, 0, 0.125f, 0.0f);
    StoreFloat(Load32(set) + 8, 7.0f);
    input::PadTime()->frameStep = 2.0f;
    GuestPtr<TaskNode> node = SpawnTaskWith(0);
    SetUpFighterPuffEmitter(node, GuestPtr<RenderSet>(set));
    EXPECT_EQ(node->descriptor.Address(), ::game::image::kParticlePoolDescriptor);
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(node->wordC, 1u);
    StartParticlePoolTask(node);
    GuestPtr<PuffEmitterNode> e(node.Address());
    ASSERT_NE(e->puffEntries, 0u);
    ASSERT_NE(e->puffStates, 0u);
    EXPECT_EQ(e->rowScale, 4.0f);
    EXPECT_EQ(e->easeRate, 0.125f);
    EXPECT_EQ(e->headerWord8, 0x40E00000u) << "7.0 copied as a word";
    EXPECT_EQ(e->head.draw.elementCount, 40);
    EXPECT_EQ(e->head.draw.elements, e->puffEntries);
    EXPECT_EQ(e->head.draw.transform, kPooledParticleTableAddress);
    EXPECT_EQ(e->puffTemplate.inUse, 1);
    EXPECT_EQ(e->puffTemplate.base.y, 1.0f);
    EXPECT_FLOAT_EQ(e->targetVelocity.y, 0.45f * 2.0f);
    EXPECT_EQ(e->targetVelocity.z, 0.5f * 4.0f * 2.0f);
    EXPECT_EQ(e->targetVelocity.w, 1.0f);
    for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(Entry(node, i)->inUse, 0) << i;
}

TEST_F(ParticlePoolTest, ASetWithoutAHeaderStartsWithZeroHeaderValues) {
    const GuestAddress set = Alloc(sizeof(RenderSet));
    GuestPtr<TaskNode> node = SpawnTaskWith(0);
    SetUpFighterPuffEmitter(node, GuestPtr<RenderSet>(set));
    StartParticlePoolTask(node);
    GuestPtr<PuffEmitterNode> e(node.Address());
    EXPECT_EQ(e->rowScale, 3.0f) << "the default for a zero row";
    EXPECT_EQ(e->easeRate, 0.0f);
    EXPECT_EQ(e->headerWord8, 0u);
}

TEST_F(ParticlePoolTest, RequestsAddFiveToEightPerSoundOnlyForTheTwoFighters) {
    AddPoolEmissions(1);  // no pool: nothing
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<PuffEmitterNode> e(pool.Address());
    AddPoolEmissions(1);
    const uint16_t first = e->puffRecord[1].pendingPuffs;
    EXPECT_GE(first, 5);
    EXPECT_LE(first, 8);
    EXPECT_EQ(Load16(pool.Address() + 202), first);
    AddPoolEmissions(1);
    EXPECT_GE(e->puffRecord[1].pendingPuffs, first + 5) << "two sounds add up";
    EXPECT_LE(e->puffRecord[1].pendingPuffs, first + 8);
    EXPECT_EQ(e->puffRecord[0].pendingPuffs, 0);
    // Any other index adds nothing anywhere.
    std::vector<uint8_t> before(416);
    std::memcpy(before.data(), HostPtr(pool.Address()), 416);
    for (int32_t k : {-1, 2, 100, INT32_MIN}) AddPoolEmissions(k);
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(pool.Address()), 416), 0);
    e->puffRecord[0].pendingPuffs = 65534;
    AddPuffBurst(pool, 0);
    EXPECT_LE(e->puffRecord[0].pendingPuffs, 6) << "modulo 65536";
}

TEST_F(ParticlePoolTest, TheReleaseWaitsItsGapAndEmitsOnePuffAtATime) {
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<PuffEmitterNode> e(pool.Address());
    e->puffRecord[0].pendingPuffs = 2;
    UpdateFighterPuffEmitters(pool);
    EXPECT_EQ(e->livePuffs[0], 1) << "an idle record releases on the next frame";
    EXPECT_EQ(e->puffRecord[0].pendingPuffs, 1);
    const uint16_t gap = e->puffRecord[0].releaseGap;
    EXPECT_GE(gap, static_cast<uint16_t>(60.0f * 0.2f * 0.35f));
    for (uint16_t f = 0; f < gap; ++f) UpdateFighterPuffEmitters(pool);
    EXPECT_EQ(e->livePuffs[0], 1);
    UpdateFighterPuffEmitters(pool);
    EXPECT_EQ(e->livePuffs[0], 2);
    EXPECT_EQ(e->puffRecord[0].pendingPuffs, 0);
    EXPECT_EQ(e->puffRecord[0].releaseGap, 0);
}

TEST_F(ParticlePoolTest, APuffStartsAtTheBodyPointAndDriftsAwayFromTheSecond) {
    StartManager();
    Put(CurrentForceFieldManager().Address() + offsetof(ForceFieldManager, ambientField), Vec(0.5f, 0.25f, 0, 0));
    GuestPtr<TaskNode> pool = MakePool();
    EmitFighterPuff(pool, 1);
    GuestPtr<PuffEmitterNode> e(pool.Address());
    EXPECT_EQ(e->puffCursor, 1) << "the first slot after the cursor";
    EXPECT_EQ(e->livePuffs[1], 1);
    GuestPtr<ParticleRecord> r = Entry(pool, 1);
    GuestPtr<PuffState> s = State(pool, 1);
    const Vec4 p = FighterPointPosition(fight::GetFighterRecord(1), 43);
    const Vec4 q = FighterPointPosition(fight::GetFighterRecord(1), 5);
    EXPECT_EQ(r->base.x, p.x);
    EXPECT_EQ(r->base.y, p.y);
    EXPECT_EQ(r->offset.x, 0.0f);
    EXPECT_EQ(r->inUse, 1) << "from the template";
    EXPECT_EQ(s->puffFighter, 1);
    EXPECT_EQ(s->puffAge, 0);
    EXPECT_GE(s->puffLife, static_cast<uint16_t>(0.35f * 60 * 0.2f));
    EXPECT_TRUE(s->puffMirror == 1.0f || s->puffMirror == -1.0f);
    EXPECT_EQ(r->scaleValue, s->puffMirror * 1.5f);
    EXPECT_EQ(r->shade, 1.5f);
    const Vec4 d{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(s->puffVelocity.x, d.x / len * 0.05f, 1e-6f);
    EXPECT_NEAR(s->puffVelocity.y, d.y / len * 0.05f, 1e-6f);
    EXPECT_EQ(s->puffDrift.x, 0.5f) << "the ambient field";
    EXPECT_EQ(s->puffDrift.y, 0.25f);
}

TEST_F(ParticlePoolTest, WithoutAManagerANewPuffHasNoDrift) {
    Store32(kForceFieldManagerWord, 0);
    GuestPtr<TaskNode> pool = MakePool();
    EmitFighterPuff(pool, 0);
    GuestPtr<PuffState> s = State(pool, 1);
    EXPECT_EQ(s->puffDrift.x, 0.0f);
    EXPECT_EQ(s->puffDrift.w, 0.0f);
    // The update's drift target is zero as well.
    Put(s.Address() + offsetof(PuffState, puffDrift), Vec(8, 8, 8, 3));
    GuestPtr<PuffEmitterNode>(pool.Address())->easeRate = 0.5f;
    AsRunning(pool, [&] { UpdateParticlePoolTask(pool); });
    EXPECT_EQ(s->puffDrift.x, 4.0f);
    EXPECT_EQ(s->puffDrift.w, 3.0f) << "w kept";
}

TEST_F(ParticlePoolTest, TheCharacterGateSkipsItsRows) {
    struct Case {
        int16_t character, variant;
        bool emits;
    } cases[] = {
        {5, 1, false},  {5, 0, true},   {5, -1, true},  {15, 1, false},  {15, 0, true},  {17, 0, false},
        {17, 1, true},  {18, 1, true},  {18, 0, false}, {18, 2, false},  {25, 1, false}, {25, 2, true},
        {19, 0, false}, {20, 5, false}, {24, 1, false}, {32, -3, false}, {1, 1, true},
    };
    for (const Case& c : cases) {
        GuestPtr<TaskNode> pool = MakePool();
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(0);
        f->characterId = c.character;
        f->appearanceSelector = c.variant;
        EmitFighterPuff(pool, 0);
        EXPECT_EQ(GuestPtr<PuffEmitterNode>(pool.Address())->livePuffs[0], c.emits ? 1 : 0)
            << c.character << "/" << c.variant;
    }
    GuestPtr<TaskNode> pool = MakePool();
    fight::GetFighterRecord(0)->characterId = 1;
    fight::GetFighterRecord(0)->displayEnableMain = 0;
    EmitFighterPuff(pool, 0);
    EXPECT_EQ(GuestPtr<PuffEmitterNode>(pool.Address())->livePuffs[0], 0) << "an absent fighter";
}

TEST_F(ParticlePoolTest, TwentyLivePuffsOrAFullRingEmitNothing) {
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<PuffEmitterNode> e(pool.Address());
    e->livePuffs[0] = 20;
    e->puffRecord[0].pendingPuffs = 3;
    for (int f = 0; f < 200; ++f) UpdateFighterPuffEmitters(pool);
    EXPECT_EQ(e->puffRecord[0].pendingPuffs, 0) << "used up without emitting";
    EXPECT_EQ(e->livePuffs[0], 20);
    EXPECT_EQ(e->puffCursor, 0);
    for (uint32_t i = 0; i < 40; ++i) Entry(pool, i)->inUse = 1;
    e->puffCursor = 7;
    EmitFighterPuff(pool, 1);
    EXPECT_EQ(e->puffCursor, 7) << "a full turn of 40";
    EXPECT_EQ(e->livePuffs[1], 0);
}

TEST_F(ParticlePoolTest, TheUpdateVisitsExactlyFortyAndRetiresAtTheLifetime) {
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<PuffEmitterNode> e(pool.Address());
    e->easeRate = 0.0f;
    for (uint32_t i = 0; i < 40; ++i) {
        Entry(pool, i)->inUse = i == 5 ? 2 : 1;
        State(pool, i)->puffLife = 10;
        State(pool, i)->puffFighter = static_cast<uint16_t>(i & 1);
        State(pool, i)->puffMirror = 1.0f;
        Put(State(pool, i).Address() + offsetof(PuffState, puffVelocity), Vec(1, 0, 0, 0));
    }
    State(pool, 0)->puffLife = 0;
    e->livePuffs[0] = 20, e->livePuffs[1] = 20;
    AsRunning(pool, [&] { UpdateParticlePoolTask(pool); });
    for (uint32_t i = 0; i < 40; ++i) {
        if (i == 5) {
            EXPECT_EQ(State(pool, i)->puffAge, 0) << "an active byte of 2 is not moved";
            EXPECT_EQ(Entry(pool, i)->offset.x, 0.0f);
            continue;
        }
        EXPECT_EQ(State(pool, i)->puffAge, 1) << i;
        EXPECT_EQ(Entry(pool, i)->offset.x, 1.0f) << i;
    }
    EXPECT_EQ(Entry(pool, 0)->inUse, 0) << "a lifetime of 0 retires at once";
    EXPECT_EQ(e->livePuffs[0], 19);
    EXPECT_TRUE(std::isinf(Entry(pool, 0)->shade)) << "its scale still written, with t past 1";
    GuestPtr<ParticleRecord> r = Entry(pool, 2);
    EXPECT_FLOAT_EQ(r->shade, 0.1f * 1.5f + 0.4f);
    EXPECT_FLOAT_EQ(r->colour.w, 0.9f * 2.0f);
}

TEST_F(ParticlePoolTest, APuffOfAnotherKindRetiresWithoutTouchingTheCounts) {
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<PuffEmitterNode> e(pool.Address());
    Entry(pool, 4)->inUse = 1;
    State(pool, 4)->puffFighter = 7;
    State(pool, 4)->puffLife = 1;
    e->livePuffs[0] = 3, e->livePuffs[1] = 4;
    std::vector<uint8_t> before(HostPtr(pool.Address()), HostPtr(pool.Address()) + sizeof(TaskNode));
    AsRunning(pool, [&] { UpdateParticlePoolTask(pool); });
    EXPECT_EQ(Entry(pool, 4)->inUse, 0);
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(pool.Address()), sizeof(TaskNode)), 0)
        << "no count changed, nothing written in the node";
}

TEST_F(ParticlePoolTest, ShadingRampsFromHalfToOne) {
    GuestPtr<TaskNode> pool = MakePool();
    GuestPtr<ParticleRecord> r = Entry(pool, 3);
    r->inUse = 1;
    struct Case {
        float level, alpha;
    } cases[] = {{0.25f, 0.0f}, {0.5f, 0.0f}, {0.75f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.0f}};  // slope 2
    for (const Case& c : cases) {
        r->offset.w = c.level;
        ShadePoolParticles(pool);
        EXPECT_EQ(r->colour.w, c.alpha) << c.level;
    }
}

TEST_F(ParticlePoolTest, ThePoolRunsThroughTheRunnerAndItsEndClearsTheSingleton) {
    const uint32_t before = UsedUnits();
    GuestPtr<TaskNode> parent = SpawnTaskWith(0);
    GuestPtr<TaskNode> pool = framework::SpawnTask(parent, 0x0383, 0, kParticlePoolName, 0, 0, 0);
    SetUpFighterPuffEmitter(pool, GuestPtr<RenderSet>(set_));
    Store32(kParticlePoolNodeAddress, pool.Address());
    Frame();
    for (int i = 0; i < 4; ++i) AddPoolEmissions(i & 1);
    Frames(3);
    GuestPtr<PuffEmitterNode> e(pool.Address());
    EXPECT_GT(e->livePuffs[0] + e->livePuffs[1], 0);
    parent->command = framework::kTaskCommandEnd;
    Frame();
    EXPECT_EQ(UsedUnits(), before);
    EXPECT_EQ(Load32(kParticlePoolNodeAddress), 0u);
}

}  // namespace
