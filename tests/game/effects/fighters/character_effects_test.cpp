// Particle bursts, the surface and flutter particle tasks, their emitters,
// the dust commands and the script effect, run through the task runner.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "game/camera/camera_controller.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/sparks.h"
#include "support/effects_harness.h"
#include "support/host_allocations.h"
#include "game/sound/stage_ambience.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr uint32_t kBurstPoolBytes = 0x100000;
constexpr uint32_t kBurstPoolUnit = 256;

// The image constants these routines read, by role; distinct values.
constexpr effects_testing::ImageConstant kBurstConstants[] = {
    {0x820007BC, 6.2831855f},  // one turn in radians
    {0x82000948, 0.375f},      // particle +56 of kind-coloured particles
    {0x82003F68, 0.625f},      // variant 1 intensity
    {0x820089D8, 0.8125f},     // variant 1 size ratio
    {0x82003FD0, 0.4375f},     // variant 2 particle +56
    {0x82000958, 0.01f},       // percent unit
    {0x82007D40, 1.0f},        // a hundred percent and above
    {0x82008918, 0.29f},       // second mode-8 burst
    {0x82000954, 0.02f},       // shake factor
    {0x82003F84, 0.05f},       // body dust lift
    {0x82008A2C, 0.03f},       // tracked point drop
    {0x82004130, 0.7f},        // stage-ground speed floor
};

class ParticleBurstTest : public effects_testing::PooledEffectsTest {
protected:
    ParticleBurstTest() : PooledEffectsTest(200, kBurstPoolBytes, kBurstPoolUnit, 0x5E7u) {
        for (const effects_testing::ImageConstant& c : kBurstConstants) StoreFloat(c.address, c.value);
        // The default particle: a sentinel in every byte.
        for (uint32_t i = 0; i < 80; ++i) Store8(kDefaultParticleAddress + i, static_cast<uint8_t>(0xA0 + i % 16));
        StoreFloat(kDefaultParticleAddress + 12, 1.0f);
        for (uint32_t k = 0; k < kEffectKindCount; ++k) Template(k, 8);
        // Effect kinds 0 and 4 run this build's routines; the others none.
        GuestPtr<EffectKindDescriptor> d = EffectKindDescriptors();
        d[0].flags = 0x0300, d[0].start = GUEST_ADDRESS_OF(StartSurfaceParticleTask);
        d[0].update = GUEST_ADDRESS_OF(UpdateSurfaceParticleTask), d[0].end = GUEST_ADDRESS_OF(EndSurfaceParticleTask);
        d[4].flags = 0x0300, d[4].start = GUEST_ADDRESS_OF(StartFlutterParticleTask);
        d[4].update = GUEST_ADDRESS_OF(UpdateFlutterParticleTask), d[4].end = GUEST_ADDRESS_OF(EndFlutterParticleTask);
        for (uint32_t k = 0; k < 16; ++k) {
            StoreFloat(kSurfaceSpeedFactorsAddress + 4 * k, 1.0f + 0.125f * k);
            StoreFloat(kSurfaceSizeFactorsAddress + 4 * k, 2.0f + 0.25f * k);
            Store32(::game::fight::kSurfaceColourTableAddress + 4 * k, 0xC0100000u + k);
        }
        framework::Mat44Identity(EffectOrientationMatrix());
        // The view's world-to-screen matrix: identity.
        const GuestAddress screen = Alloc(64);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(screen));
        Store32(Load32(render::kCurrentViewAddress) + 1672, screen);
        ResetCharacterEffects();
    }

    // Template k: distinct values; lifetime and count as given.
    void Template(uint32_t k, int16_t lifetime) {
        const GuestAddress t = kEffectKindTemplatesAddress + 192 * k;
        for (uint32_t i = 0; i < 192; i += 4) Store32(t + i, 0);
        GuestPtr<EffectKindTask> n(t - 80);  // the template laid as a task's work area
        n->count = 32;
        n->drawSlot = static_cast<uint8_t>(40 + k);
        n->direction = Float4{0.0f, 1.0f, 0.0f, 0.0f};
        n->acceleration = Float4{0.0f, -0.01f, 0.0f, 0.0f};
        n->speed = 0.5f, n->size = 0.25f, n->value168 = 0.75f, n->growth = 0.01f, n->radius = 0.1f;
        n->clockStart = 0, n->lastFrame = 5;
        n->colour = 0x7E000000u + k;
        n->ringSpeed = 1.0f;
        n->lifetime = lifetime;
        n->repeatCount = 1;
        n->sizeRandomness = 1.0f, n->sizeRatio = 1.0f;
        n->clockStep = 1.0f;
        n->stampIndex = static_cast<int16_t>(k);
        n->mode = 0;
        n->fade = 255.0f, n->fadeStep = 4.0f;
        n->value232 = 0.125f;
    }
    GuestPtr<EffectKindTask> TemplateView(uint32_t k) {
        return GuestPtr<EffectKindTask>(kEffectKindTemplatesAddress + 192 * k - 80);
    }

    // The live children of the pool root running `update`.
    std::vector<GuestPtr<EffectKindTask>> Tasks(GuestAddress update) {
        std::vector<GuestPtr<EffectKindTask>> out;
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->wordB == update) out.push_back(GuestPtr<EffectKindTask>(n.Address()));
        return out;
    }
    std::vector<GuestPtr<EffectKindTask>> Bursts() { return Tasks(GUEST_ADDRESS_OF(UpdateParticleBurst)); }

    GuestPtr<Float4> Point(float x, float y, float z) { return GuestPtr<Float4>(PlaceFloat4(x, y, z, 1.0f)); }
    int32_t Live() const { return EffectKinds()->liveEffectTaskCount; }
    uint64_t SlotBits(uint32_t word = 0) const { return fight::ObjectControl()->slotBits[word]; }
    static GuestPtr<BurstParticle> P(GuestPtr<EffectKindTask> t, uint32_t i) {
        return GuestPtr<BurstParticle>(t->particles + 80 * i);
    }
    static GuestPtr<ParticleVelocity> V(GuestPtr<EffectKindTask> t, uint32_t i) {
        return GuestPtr<ParticleVelocity>(t->velocities + 16 * i);
    }
    void Freeze(bool on) { Store32(0x825A0224, on ? 1u : 0u); }
};

// ---- the spawner ---------------------------------------------------------------------------

TEST_F(ParticleBurstTest, SpawnerCopiesTheTemplateAndColoursByTheSurfaceKind) {
    SpawnParticleBurst(Point(1, 2, 3), 3, 5, 2.0f, 6, 0.5f);
    auto b = Bursts();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(Load32(b[0].Address()), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(b[0]->ready, 1);
    EXPECT_EQ(b[0]->count, 5);
    EXPECT_EQ(b[0]->colour, 0xC0100003u);
    EXPECT_FLOAT_EQ(b[0]->value232, 0.375f);
    EXPECT_FLOAT_EQ(b[0]->speed, 1.0f);
    EXPECT_FLOAT_EQ(b[0]->size, 0.5f);
    EXPECT_EQ(b[0]->textureSet, 0x5E7u);
    EXPECT_EQ(Live(), 1);
    for (uint32_t i = 0; i < 5; ++i) {
        GuestPtr<BurstParticle> p = P(b[0], i);
        EXPECT_EQ(p->colour, 0xC0100003u);
        EXPECT_FLOAT_EQ(p->sizes[0], 0.5f) << "randomness 1.0: every particle the same size";
        EXPECT_FLOAT_EQ(p->position.w, 1.0f);
        EXPECT_NEAR(std::hypot(p->position.x - 1.0f, p->position.y - 2.0f, p->position.z - 3.0f), 0.1f, 1e-5f);
        EXPECT_EQ(Load8(p.Address() + 36), 0xA4) << "bytes not set keep the default record's";
    }
}

TEST_F(ParticleBurstTest, SpawnerEdgeCases) {
    // count 7: grey and oriented (turned into 1 once applied).
    SpawnParticleBurst(Point(0, 0, 0), 2, 7, 1.0f, 6, 1.0f);
    // count 0: a task, no particles, ready.
    SpawnParticleBurst(Point(0, 0, 0), 2, 0, 1.0f, 6, 1.0f);
    auto b = Bursts();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0]->colour, 0x888888F0u);
    EXPECT_EQ(b[0]->mode, 1);
    EXPECT_EQ(b[1]->ready, 1);
    EXPECT_EQ(b[1]->count, 0);
    // 128 live tasks: nothing spawned, nothing taken.
    EffectKinds()->liveEffectTaskCount = 128;
    const uint32_t used = UsedUnits();
    SpawnParticleBurst(Point(0, 0, 0), 2, 4, 1.0f, 6, 1.0f);
    EXPECT_EQ(Bursts().size(), 2u);
    EXPECT_EQ(UsedUnits(), used);
}

TEST_F(ParticleBurstTest, ABurstWithOnlyOneArrayStaysUnreadyAndEndsOnItsFirstUpdate) {
    // Leave room for the particle array (8 units) but not the velocities.
    const uint32_t total = GuestPtr<fight::BlockPool>(pool_)->groupCount * 32;
    std::vector<GuestAddress> hold(total);
    for (uint32_t i = 0; i + 8 < total; ++i)
        fight::PoolAlloc(GuestPtr<fight::BlockPool>(pool_), kBurstPoolUnit, GuestPtr<be<uint32_t>>(Alloc(4)));
    SpawnParticleBurst(Point(0, 0, 0), 2, 25, 1.0f, 6, 1.0f);
    auto b = Bursts();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->ready, 0);
    EXPECT_NE(b[0]->particles, 0u);
    EXPECT_EQ(b[0]->velocities, 0u);
    Frame();
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(Live(), 0);
}

TEST_F(ParticleBurstTest, SizeRandomnessAndRingAngles) {
    TemplateView(6)->sizeRandomness = 0.5f;
    SpawnParticleBurst(Point(0, 0, 0), 2, 16, 1.0f, 6, 1.0f);
    auto b = Bursts();
    ASSERT_EQ(b.size(), 1u);
    bool differ = false;
    for (uint32_t i = 0; i < 16; ++i) {
        const float s = P(b[0], i)->sizes[0];
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 0.25f * 0.5f);
        differ = differ || s != static_cast<float>(P(b[0], 0)->sizes[0]);
    }
    EXPECT_TRUE(differ);
}

// The draws are RandomNextA (variant), then RandomFloatA: size (when random),
// rnd1..rnd8, particle by particle.
TEST_F(ParticleBurstTest, SpawnerDrawsInItsStatedOrder) {
    TemplateView(6)->sizeRandomness = 0.5f;
    framework::ResetRandomState(), framework::SeedRandomGenerators(77);
    SpawnParticleBurst(Point(0, 0, 0), 2, 2, 1.0f, 6, 1.0f);
    GuestPtr<EffectKindTask> b = Bursts().at(0);
    framework::ResetRandomState(), framework::SeedRandomGenerators(77);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(P(b, i)->variant, framework::RandomNextA() & 3);
        const float size = 0.5f * framework::RandomFloatA() * 0.25f;
        EXPECT_FLOAT_EQ(P(b, i)->sizes[0], size);
        for (int r = 0; r < 8; ++r) framework::RandomFloatA();
    }
}

// ---- the update and end routines ---------------------------------------------------------

TEST_F(ParticleBurstTest, BurstLivesItsLifetimeAndGivesBothArraysBack) {
    const uint32_t used = UsedUnits();
    Template(6, 3);
    SpawnParticleBurst(Point(0, 0, 0), 2, 10, 1.0f, 6, 1.0f);
    EXPECT_GT(UsedUnits(), used);
    int frames = 0;
    while (!Bursts().empty() && frames < 20) Frame(), ++frames;
    EXPECT_EQ(frames, 4) << "clock 0, 1, 2, 3: the fourth update reaches the lifetime";
    EXPECT_EQ(UsedUnits(), used);
    EXPECT_EQ(Live(), 0);
}

TEST_F(ParticleBurstTest, UpdateEdgeCases) {
    struct Case {
        const char* what;
        int16_t lifetime, mode, count;
        float clock;
        int endsAfter;  // updates
    };
    const Case cases[] = {
        {"lifetime 0 ends on the first update", 0, 0, 4, 0.0f, 1},
        {"count 0 ends on the first update", 5, 0, 0, 0.0f, 1},
        {"mode 2 clock -3 waits three updates", 1, kBurstDelayedStart, 2, -3.0f, 5},
    };
    for (const Case& c : cases) {
        Template(6, c.lifetime);
        TemplateView(6)->mode = c.mode;
        TemplateView(6)->clockStart = static_cast<int16_t>(c.clock);
        SpawnParticleBurst(Point(0, 0, 0), 2, c.count, 1.0f, 6, 1.0f);
        GuestPtr<EffectKindTask> b = Bursts().at(0);
        int n = 0;
        std::vector<int> visible;
        while (!Bursts().empty() && n < 20) {
            Frame(), ++n;
            if (c.count > 0 && !Bursts().empty()) visible.push_back(P(b, 0)->alive);
        }
        EXPECT_EQ(n, c.endsAfter) << c.what;
        if (c.mode == kBurstDelayedStart) {
            EXPECT_EQ(visible, (std::vector<int>{0, 0, 0, 1})) << c.what;
        }
    }
}

// The plain modes step particles through host views of both arrays when the
// arrays lie in one piece of the host view; arrays across 0xE0000000 are
// walked address by address. Both ways give the same bytes, bit for bit,
// odd values included (a signalling NaN and -0.0 in w, clocks NaN, out of
// range and at both ends of the integer range).
TEST_F(ParticleBurstTest, PlainBurstsStepAlikeThroughHostViewsAndAddressByAddress) {
    constexpr uint32_t kCount = 12;
    const float clocks[kCount] = {0.0f,    3.5f,           -3.0f,         -0.5f, std::nanf(""), 3.0e9f,
                                  -3.0e9f, -2147483648.0f, 2147483520.0f, 7.0f,  1e-40f,        -1.0f};
    auto bytes = [](GuestAddress a, uint32_t n) {
        std::vector<uint8_t> out(n);
        for (uint32_t i = 0; i < n; ++i) out[i] = Load8(a + i);
        return out;
    };
    for (const int16_t mode : {int16_t{0}, int16_t{1}, kBurstDelayedStart}) {
        // [0] in the fixture heap; [1] its particles across the shifted range.
        const GuestAddress particles[2] = {Alloc(80 * kCount), 0xE0000000u - 80 * 5};
        const GuestAddress velocities[2] = {Alloc(16 * kCount), 0xE0000000u - 16 * 3 - 0x10000};
        GuestPtr<EffectKindTask> nodes[2];
        for (int k = 0; k < 2; ++k) {
            GuestPtr<EffectKindTask> n(Alloc(sizeof(TaskNode)));
            for (uint32_t i = 0; i < sizeof(TaskNode); ++i) Store8(n.Address() + i, 0);
            n->ready = 1, n->count = kCount, n->mode = mode;
            n->lifetime = 5, n->lastFrame = 4;
            n->clockStep = 1.0f, n->growth = 0.25f, n->fade = 200.0f, n->fadeStep = 3.0f;
            n->stampIndex = -1;
            n->acceleration = Float4{0.5f, -0.25f, 0.125f, std::nanf("")};
            n->particles = particles[k], n->velocities = velocities[k];
            for (uint32_t i = 0; i < kCount; ++i) {
                const GuestAddress p = particles[k] + 80 * i, v = velocities[k] + 16 * i;
                for (uint32_t j = 0; j < 80; ++j) Store8(p + j, static_cast<uint8_t>(0x31 + 7 * i + j));
                StoreFloat(p + 0, 0.5f * static_cast<float>(i)), StoreFloat(p + 4, -1.0f), StoreFloat(p + 8, 2.0f);
                Store32(p + 12, i % 2 == 0 ? 0x7F800001u : 0x80000000u);
                StoreFloat(p + 64, 0.125f * static_cast<float>(i)), StoreFloat(p + 68, -0.75f);
                StoreFloat(v + 0, 0.1f * static_cast<float>(i)), StoreFloat(v + 4, 1.5f), StoreFloat(v + 8, -0.3f);
                StoreFloat(v + 12, clocks[i]);
            }
            nodes[k] = n;
        }
        for (int update = 0; update < 4; ++update) {
            for (GuestPtr<EffectKindTask> n : nodes) UpdateParticleBurst(n);
            EXPECT_EQ(bytes(particles[0], 80 * kCount), bytes(particles[1], 80 * kCount))
                << "mode " << mode << ", update " << update;
            EXPECT_EQ(bytes(velocities[0], 16 * kCount), bytes(velocities[1], 16 * kCount))
                << "mode " << mode << ", update " << update;
            EXPECT_EQ(nodes[0]->header.command, nodes[1]->header.command) << "mode " << mode << ", update " << update;
        }
    }
}

TEST_F(ParticleBurstTest, FrozenBurstsNeitherMoveNorAskToBeDrawn) {
    SpawnParticleBurst(Point(0, 0, 0), 2, 3, 1.0f, 6, 1.0f);
    GuestPtr<EffectKindTask> b = Bursts().at(0);
    Frame();  // the generic task's first visit
    const float y = P(b, 0)->position.y;
    fight::ObjectControl()->slotBits[0] = 0;
    Freeze(true);
    Frame();
    EXPECT_EQ(static_cast<float>(P(b, 0)->position.y), y);
    EXPECT_EQ(SlotBits(), 0u);
    Freeze(false);
    Frame();
    EXPECT_NE(static_cast<float>(P(b, 0)->position.y), y);
    EXPECT_EQ(SlotBits(), uint64_t{1} << 46) << "the template's slot 46 is raised";
}

TEST_F(ParticleBurstTest, TwoBurstsOfOneStampRaiseTheSlotOncePerFrame) {
    SpawnParticleBurst(Point(0, 0, 0), 2, 3, 1.0f, 6, 1.0f);
    SpawnParticleBurst(Point(0, 0, 0), 2, 3, 1.0f, 6, 1.0f);
    ResetEffectKindTemplates();  // stamps equal to the frame counter
    fight::ObjectControl()->slotBits[0] = 0;
    Frame();
    EXPECT_EQ(SlotBits(), 0u) << "right after the reset nobody asks";
    const uint32_t now = input::PadTime()->frameCounter;
    Frame();
    EXPECT_EQ(Load32(kEffectKindStampsAddress + 4 * 6), now);
    EXPECT_EQ(SlotBits(), uint64_t{1} << 46);
}

TEST_F(ParticleBurstTest, AScreenAlignedBurstCountsTheGroundBurstsDown) {
    *GroundBurstCount() = 3;
    TemplateView(6)->mode = kBurstScreenAligned;
    Template(6, 0);
    TemplateView(6)->mode = kBurstScreenAligned;
    SpawnParticleBurst(Point(0, 0, 0), 2, 2, 1.0f, 6, 1.0f);
    EXPECT_EQ(Live(), 1);
    Frames(2);
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(*GroundBurstCount(), 2);
    EXPECT_EQ(Live(), 1) << "the live count is the other kinds'";
}

// ---- effect-kind tasks --------------------------------------------------------------------

TEST_F(ParticleBurstTest, FirstSurfaceEmissionAfterAResetOnlyStartsTheTask) {
    EmitSurfaceParticles(Point(1, 0, 1), 2, 0, 1.0f);
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ready, 0) << "the task starts in the next frame";
    Frame();
    EXPECT_EQ(t->ready, 1);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(P(t, i)->alive, 0);
    EmitSurfaceParticles(Point(1, 0, 1), 2, 0, 1.0f);
    EXPECT_EQ(P(t, 0)->alive, 1);
    EXPECT_EQ(P(t, 1)->alive, 1);
    EXPECT_EQ(P(t, 2)->alive, 0);
    EXPECT_EQ(P(t, 0)->colour, 0xC0100002u);
    EXPECT_FLOAT_EQ(P(t, 0)->sizes[1], 2.5f);
}

TEST_F(ParticleBurstTest, SurfaceVariantsKindsAndTheRing) {
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frame();
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[0]);
    ASSERT_TRUE(t);
    EmitSurfaceParticles(Point(0, 0, 0), 1, 1, 1.0f);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 1u) << "variant 1: one particle";
    EXPECT_FLOAT_EQ(P(t, 0)->sizes[1], 2.25f * 0.625f);
    EXPECT_FLOAT_EQ(P(t, 0)->sizes[0], 2.25f * 0.625f * 0.8125f);
    EmitSurfaceParticles(Point(0, 0, 0), 1, 2, 1.0f);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 3u);
    EXPECT_FLOAT_EQ(P(t, 1)->float38, 0.4375f);
    for (int i = 0; i < 15; ++i) EmitSurfaceParticles(Point(9, 9, 9), 1, 0, 1.0f);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 1u) << "33 particles: the ring wrapped";
    EXPECT_FLOAT_EQ(P(t, 0)->position.x, 9.0f);
    // Kind 9: only the spark; kind 11: sparks at y clamped to 0, then particles.
    FakeRoutine sparks1(&text::EmitSparks1);
    FakeRoutine spark2(&text::EmitSpark2);
    GuestPtr<Float4> low = Point(1, -2, 3);
    const uint32_t ring = EffectKinds()->surfaceRingIndex;
    EmitSurfaceParticles(low, 9, 0, 1.0f);
    EXPECT_EQ(sparks1.callCount(), 1u);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, ring);
    EmitSurfaceParticles(low, 11, 0, 1.0f);
    ASSERT_EQ(spark2.callCount(), 1u);
    EXPECT_EQ(static_cast<float>(GuestPtr<Float4>(std::get<1>(spark2.calls()[0]).Address())->y), 0.0f);
    EXPECT_EQ(static_cast<float>(low->y), -2.0f) << "the caller's point is left alone";
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, ring + 2);
    // Kind 10 ignores the intensity.
    EmitSurfaceParticles(Point(0, 0, 0), 10, 0, 9.0f);
    EXPECT_FLOAT_EQ(P(t, ring + 2)->sizes[1], 2.0f + 0.25f * 10);
}

TEST_F(ParticleBurstTest, ASurfaceKindOutsideTheTablesEmitsNothingAndABurstKeepsItsColour) {
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frame();
    EmitSurfaceParticles(Point(0, 0, 0), 0x20, 0, 1.0f);
    EmitSurfaceParticles(Point(0, 0, 0), -1, 0, 1.0f);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 0u);
    SpawnParticleBurst(Point(0, 0, 0), 0x40, 2, 1.0f, 6, 1.0f);
    EXPECT_EQ(Bursts().at(0)->colour, 0x7E000006u);
}

TEST_F(ParticleBurstTest, SurfaceParticlesFadeFreezeAndStopTheirFrameIndex) {
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frame();
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[0]);
    t->fade = 260.5f;  // minus the step 4.0: 256.5 wraps to alpha 0
    t->lastFrame = 5;
    t->lifetime = 50;
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frame();
    EXPECT_EQ(Load8(P(t, 0).Address() + kBurstParticleAlphaOffset), 0);
    Frame();  // 252.5
    EXPECT_EQ(Load8(P(t, 0).Address() + kBurstParticleAlphaOffset), 252);
    EffectKinds()->surfaceFades[0] = 259.9f;  // 255.9 next: 255
    Frame();
    EXPECT_EQ(Load8(P(t, 0).Address() + kBurstParticleAlphaOffset), 255);
    Frames(10);
    EXPECT_EQ(P(t, 0)->frame, 5);
    EXPECT_GT(static_cast<float>(V(t, 0)->clock), 10.0f);
    const float y = P(t, 0)->position.y;
    fight::ObjectControl()->slotBits[0] = 0;
    Freeze(true);
    Frame();
    EXPECT_EQ(static_cast<float>(P(t, 0)->position.y), y);
    EXPECT_EQ(SlotBits(), uint64_t{1} << 40) << "frozen particles still ask to be drawn";
    Freeze(false);
}

TEST_F(ParticleBurstTest, AParticleReachingItsLifetimeMovesOnceMoreThenDies) {
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frame();
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[0]);
    t->lifetime = 2;
    EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
    Frames(2);
    const float y = P(t, 0)->position.y;
    fight::ObjectControl()->slotBits[0] = 0;
    Frame();
    EXPECT_NE(static_cast<float>(P(t, 0)->position.y), y);
    EXPECT_EQ(P(t, 0)->alive, 0);
    EXPECT_EQ(SlotBits(), uint64_t{1} << 40);
}

TEST_F(ParticleBurstTest, FreeSlotParticlesReuseTheOldest) {
    EmitFreeSlotParticles(Point(0, 0, 0), 1);
    Frame();
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[4]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->count, 16);
    t->lifetime = 1000;
    for (int i = 0; i < 16; ++i) {
        EmitFreeSlotParticles(Point(static_cast<float>(i), 0, 0), 1);
        Frame();
    }
    EffectKinds()->flutterSlots[7].stamp = 0;  // the oldest now
    EmitFreeSlotParticles(Point(99, 0, 0), 1);
    EXPECT_FLOAT_EQ(P(t, 7)->position.x, 99.0f);
}

// The flutter task's end routine, which its kind's descriptor names: both
// arrays go back to the pool, the kind's slot is freed while it still names
// this task, and one task fewer is live.
TEST_F(ParticleBurstTest, TheFlutterTasksEndGivesItsArraysBackAndItsSlot) {
    const uint32_t used = UsedUnits();
    RestartEffectKindTask(4);
    Frame();  // the start takes the arrays
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[4]);
    ASSERT_TRUE(t);
    ASSERT_GT(UsedUnits(), used);
    ASSERT_EQ(Live(), 1);
    CallGuest<void>(GUEST_ADDRESS_OF(EndFlutterParticleTask), t);
    EXPECT_EQ(UsedUnits(), used);
    EXPECT_EQ(t->particles, 0u);
    EXPECT_EQ(t->velocities, 0u);
    EXPECT_EQ(EffectKinds()->effectKindTaskSlots[4], 0u);
    EXPECT_EQ(Live(), 0);
    // A slot that names another task keeps it.
    EffectKinds()->effectKindTaskSlots[4] = 0x20FF0000u;
    EffectKinds()->liveEffectTaskCount = 2;
    CallGuest<void>(GUEST_ADDRESS_OF(EndFlutterParticleTask), t);
    EXPECT_EQ(EffectKinds()->effectKindTaskSlots[4], 0x20FF0000u);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(UsedUnits(), used);
    EffectKinds()->effectKindTaskSlots[4] = 0;
}

TEST_F(ParticleBurstTest, RestartKeepsTheNewTaskInTheSlot) {
    RestartEffectKindTask(0);
    const GuestAddress first = EffectKinds()->effectKindTaskSlots[0];
    RestartEffectKindTask(0);
    const GuestAddress second = EffectKinds()->effectKindTaskSlots[0];
    ASSERT_NE(first, second);
    EXPECT_EQ(Live(), 2);
    Frame();  // the old task retires; its end routine runs
    EXPECT_EQ(EffectKinds()->effectKindTaskSlots[0], second);
    EXPECT_EQ(Live(), 1);
    EXPECT_EQ(Tasks(GUEST_ADDRESS_OF(UpdateSurfaceParticleTask)).size(), 1u);
}

TEST_F(ParticleBurstTest, RestartKindsAndLimit) {
    RestartEffectKindTask(13);
    RestartEffectKindTask(-1);
    EXPECT_EQ(Live(), 0);
    RestartEffectKindTask(4);
    const GuestAddress old = EffectKinds()->effectKindTaskSlots[4];
    EffectKinds()->liveEffectTaskCount = 128;
    RestartEffectKindTask(4);
    EXPECT_EQ(EffectKinds()->effectKindTaskSlots[4], old);
    EXPECT_EQ(GuestPtr<TaskNode>(old)->state, 12) << "told to end all the same";
}

// ---- the script effect ---------------------------------------------------------------------

class ScriptEffectTest : public ParticleBurstTest {
protected:
    ScriptEffectTest() {
        fighter_ = fight::GetFighterRecord(0);
        std::memset(HostPtr(fighter_.Address()), 0, 0x400);
        fighter_->boneSetIndex = 0;
        for (uint32_t m = 0; m < 32; ++m) {
            const GuestAddress at = FighterBankMatrix(fighter_, m);
            for (uint32_t i = 0; i < 64; i += 4) Store32(at + i, 0);
            StoreFloat(at + 48, static_cast<float>(m));
            StoreFloat(at + 52, 1.0f);
        }
    }
    GuestPtr<fight::FighterRecord> fighter_;
    FakeRoutine<decltype(camera::StartShake)> shake_{&camera::StartShake};
    FakeRoutine<decltype(sound::PlayPositionalSound)> sound_{&sound::PlayPositionalSound};
};

TEST_F(ScriptEffectTest, GatesModesSoundsAndShake) {
    struct Case {
        const char* what;
        uint8_t byte211;
        int16_t var9;
        int32_t modeWord, sound, shake, force;
        size_t bursts, sounds, shakes;
    };
    const Case cases[] = {
        {"byte +211 set: nothing", 1, 0, 0x1064, 5, 10, 0, 0, 0, 0},
        {"variable 9 = 17 without force: nothing", 0, 17, 0x1064, 5, 10, 0, 0, 0, 0},
        {"variable 9 = 17 with force runs", 0, 17, 0x1064, 5, 10, 1, 2, 1, 1},
        {"mode 1 bursts at both points", 0, 0, 0x1064, 5, 0, 0, 2, 1, 0},
        {"mode 3 emits nothing but sounds", 0, 0, 0x3064, 5, 10, 0, 0, 1, 1},
        {"mode 12 emits nothing", 0, 0, 0xC064, 223, 0, 0, 0, 1, 0},
        {"sound 224 is silent", 0, 0, 0x1064, 224, 0, 0, 2, 0, 0},
        {"sound -1 is silent", 0, 0, 0x1064, -1, 0, 0, 2, 0, 0},
        {"mode 15: one oriented burst per point", 0, 0, 0xF064, 5, 0, 0, 2, 1, 0},
    };
    for (const Case& c : cases) {
        fighter_->byteVariables[51] = c.byte211;
        fighter_->shortVariables[9] = c.var9;
        const size_t sounds = sound_.callCount(), shakes = shake_.callCount();
        SpawnScriptEffect(fighter_, 0x1100, c.modeWord, 100, c.sound, c.shake, c.force);
        EXPECT_EQ(Bursts().size(), c.bursts) << c.what;
        EXPECT_EQ(sound_.callCount() - sounds, c.sounds) << c.what;
        EXPECT_EQ(shake_.callCount() - shakes, c.shakes) << c.what;
        for (auto b : Bursts()) {
            if (c.modeWord >> 12 == 15) {
                EXPECT_EQ(b->count, 7) << c.what;
            }
            b->header.command = framework::kTaskCommandEnd;
        }
        Frame();
    }
}

TEST_F(ScriptEffectTest, PercentScalesAndRepeatCounts) {
    SpawnScriptEffect(fighter_, 0x1011, 0x1000 + 99, 99, -1, 0, 0);
    ASSERT_EQ(Bursts().size(), 1u);
    EXPECT_FLOAT_EQ(Bursts()[0]->speed, 0.5f * (99 * 0.01f));
    EXPECT_FLOAT_EQ(Bursts()[0]->ringSpeed, 99 * 0.01f);
    Bursts()[0]->header.command = framework::kTaskCommandEnd;
    Frame();
    SpawnScriptEffect(fighter_, 0x1011, 0x1000 + 100, 100, -1, 0, 0);
    EXPECT_FLOAT_EQ(Bursts().at(0)->speed, 0.5f * (1.0f + 0.5f * (100 * 0.01f - 1.0f)));
    Bursts()[0]->header.command = framework::kTaskCommandEnd;
    Frame();
    TemplateView(1)->repeatCount = 0;
    SpawnScriptEffect(fighter_, 0x1011, 0x1064, 100, -1, 0, 0);
    EXPECT_TRUE(Bursts().empty()) << "a repeat count of 0: no bursts";
    TemplateView(1)->repeatCount = -3;
    SpawnScriptEffect(fighter_, 0x1011, 0x1064, 100, -1, 0, 0);
    EXPECT_TRUE(Bursts().empty());
}

TEST_F(ScriptEffectTest, OneForceBurstPerFighterWithinSixtyFrames) {
    StartManager();
    Frame();
    input::PadTime()->frameCounter = 1000;
    SpawnScriptEffect(fighter_, 0x1011, 0x1064, 100, -1, 0, 0);
    EXPECT_EQ(EffectKinds()->forceBurstFrames[0], 1000u);
    input::PadTime()->frameCounter = 1060;
    SpawnScriptEffect(fighter_, 0x1011, 0x1064, 100, -1, 0, 0);
    EXPECT_EQ(EffectKinds()->forceBurstFrames[0], 1000u);
    input::PadTime()->frameCounter = 1061;
    SpawnScriptEffect(fighter_, 0x1011, 0x1064, 100, -1, 0, 0);
    EXPECT_EQ(EffectKinds()->forceBurstFrames[0], 1061u);
}

// ---- dust commands ---------------------------------------------------------------------

TEST_F(ScriptEffectTest, BodyDustSitsOnTheGroundAndShakes) {
    EmitDustAtBodyBones(fighter_, 1, 1.0f, 0);  // starts the kind-0 task
    Frame();
    EffectKinds()->surfaceRingIndex = 0;
    EmitDustAtBodyBones(fighter_, 1, 1.0f, 0);
    GuestPtr<EffectKindTask> t(EffectKinds()->effectKindTaskSlots[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 16u) << "eight bones, two particles each";
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(P(t, i)->position.y, 0.05f);
    EXPECT_FLOAT_EQ(P(t, 0)->position.x, 1.0f) << "bone 1 first";
    EmitBodyDustAndShake(fighter_, 1, 0, 1.0f, 0);
    EXPECT_EQ(shake_.callCount(), 0u) << "strength 0: dust only";
    EmitBodyDustAndShake(fighter_, 1, 50, 1.0f, 0);
    ASSERT_EQ(shake_.callCount(), 1u);
    EXPECT_FLOAT_EQ(std::get<1>(shake_.calls()[0]), 50 * 0.02f);
}

TEST_F(ScriptEffectTest, PlaneDistanceIgnoresTheWLanes) {
    GuestAddress plane = Alloc(64);
    StoreFloat(plane + 0, 0), StoreFloat(plane + 4, 2), StoreFloat(plane + 8, 0), StoreFloat(plane + 12, 7);
    StoreFloat(plane + 48, 0), StoreFloat(plane + 52, 1), StoreFloat(plane + 56, 0), StoreFloat(plane + 60, 9);
    EXPECT_FLOAT_EQ(PointPlaneDistance(plane, Point(5, 2, 5)), 0.0f);
    EXPECT_FLOAT_EQ(PointPlaneDistance(plane, Point(5, 3.5f, 5)), 1.5f);
    EXPECT_FLOAT_EQ(PointPlaneDistance(plane, Point(5, 1, 5)), -1.0f);
}

TEST_F(ScriptEffectTest, OffSurfaceKind12WithoutAGrid) { EXPECT_EQ(IsPointOffSurfaceKind12(fighter_, 3), 1); }

// ---- the scene -----------------------------------------------------------------------------

// Twenty bursts and both effect-kind tasks kept alive.
class BurstSceneTest : public ParticleBurstTest {
public:
    uint64_t Run(int frames, long* allocations) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(99);
        Template(6, 30);
        EmitSurfaceParticles(Point(0, 0, 0), 1, 0, 1.0f);
        EmitFreeSlotParticles(Point(0, 0, 0), 1);
        Frame();
        GuestPtr<Float4> at = Point(0, 1, 0);
        auto keep = [&] {
            for (size_t n = Bursts().size(); n < 20; ++n) SpawnParticleBurst(at, 2, 32, 1.0f, 6, 1.0f);
            EmitSurfaceParticles(at, 1, 0, 1.0f);
            EmitFreeSlotParticles(at, 1);
        };
        keep();
        Frame();
        if (allocations) guest::testing::StartCountingHostAllocations();
        for (int f = 0; f < frames; ++f) {
            // Counted without a host container while allocations are counted.
            int live = 0;
            for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
                if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(UpdateParticleBurst)) ++live;
            for (int k = live; k < 20; ++k) SpawnParticleBurst(at, 2, 32, 1.0f, 6, 1.0f);
            EmitSurfaceParticles(at, 1, 0, 1.0f);
            EmitFreeSlotParticles(at, 1);
            Frame();
        }
        if (allocations) *allocations = guest::testing::StopCountingHostAllocations();
        // A digest of the pool's memory and the effect globals.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        };
        mix(HostPtr(Load32(pool_ + 0)), 4096);
        mix(HostPtr(kEffectKindGlobalsAddress), sizeof(EffectKindGlobals));
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n)) {
                GuestPtr<EffectKindTask> b(n.Address());
                if (b->particles) mix(HostPtr(b->particles), 80u * static_cast<uint32_t>(int32_t{b->count}));
            }
        return h;
    }
};

TEST_F(BurstSceneTest, SixHundredFramesAllocateNothing) {
    long allocations = -1;
    Run(600, &allocations);
    EXPECT_EQ(allocations, 0);
}

class BurstSceneRepeatTest : public ::testing::Test {};

TEST_F(BurstSceneRepeatTest, TwoFreshWorldsEndIdentical) {
    struct World : BurstSceneTest {
        void TestBody() override {}
        using BurstSceneTest::SetUp;
        using BurstSceneTest::TearDown;
    };
    uint64_t h[2];
    for (uint64_t& v : h) {
        World w;
        w.SetUp();
        v = w.Run(120, nullptr);
        w.TearDown();
    }
    EXPECT_EQ(h[0], h[1]);
}

}  // namespace
