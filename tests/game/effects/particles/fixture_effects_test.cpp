// The fixture game's effect data, read by the burst spawner and the burst
// tasks: each effect the motions are given spawns its template's burst, whose
// particles move, fade and end within the template's lifetime, giving their
// pool blocks back.
#include <cstring>

#include "game/camera/camera_controller.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/stage/stage_effects.h"
#include "game/framework/math/math_matrix.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/sound/stage_ambience.h"
#include "support/effects_harness.h"
#include "support/fake_routine.h"
#include "tools/fixture_game/fight_files.h"

namespace game::effects {
namespace {

class FixtureEffectsTest : public effects_testing::PooledEffectsTest {
protected:
    FixtureEffectsTest() : PooledEffectsTest(200, 0x40000, 256, 0x5E7u) {
        const fixture::Bytes templates = fixture::BurstTemplates();
        std::memcpy(HostPtr(kEffectKindTemplatesAddress), templates.data(), templates.size());
        const fixture::Bytes particle = fixture::DefaultBurstParticle();
        std::memcpy(HostPtr(kDefaultParticleAddress), particle.data(), particle.size());
        Store8(kTemplateRateByteAddress, fixture::kBurstTemplateRate);
        StoreFloat(::game::image::kAt82000948, 1.0f);
        StoreFloat(::game::image::kAt82003F4C, 1.0f);
        for (const fixture::EffectKindTaskRoutines& k : fixture::kEffectKindTasks) {
            const fixture::Bytes d = fixture::EffectKindDescriptorBytes(k);
            std::memcpy(HostPtr(kEffectKindDescriptorsAddress + sizeof(EffectKindDescriptor) * k.kind), d.data(),
                        d.size());
        }
        for (int32_t k = 0; k < kSurfaceKinds; ++k) {
            StoreFloat(kSurfaceSpeedFactorsAddress + 4 * k, fixture::kSurfaceSpeedFactor);
            StoreFloat(kSurfaceSizeFactorsAddress + 4 * k, fixture::kSurfaceSizeFactor);
        }
        // As the script effect leaves it before its bursts.
        framework::Mat44Identity(EffectOrientationMatrix());
    }
    GuestPtr<framework::Float4> Point(float x, float y, float z) {
        GuestPtr<framework::Float4> p(Alloc(sizeof(framework::Float4)));
        p->x = x, p->y = y, p->z = z, p->w = 1.0f;
        return p;
    }
};

TEST_F(FixtureEffectsTest, TheTemplatesNeedNoRescaleAtTheGamesRate) {
    const fixture::Bytes before = fixture::BurstTemplates();
    RescaleEffectTemplates();
    EXPECT_EQ(std::memcmp(HostPtr(kEffectKindTemplatesAddress), before.data(), before.size()), 0);
}

TEST_F(FixtureEffectsTest, EveryEffectOfTheMotionsSpawnsABurstThatMovesAndEnds) {
    for (const fixture::FixtureEffect& e : fixture::FixtureEffects()) {
        const uint32_t burst = e.args[1] >> 12;
        const fixture::BurstLook look = fixture::BurstLookOf(burst);
        SpawnParticleBurst(Point(1.0f, 1.0f, 0.0f), 3, 8, 1.0f, static_cast<int32_t>(burst), 1.0f);
        const std::vector<GuestAddress> tasks = TasksRunning(GUEST_ADDRESS_OF(UpdateParticleBurst));
        ASSERT_EQ(tasks.size(), 1u) << e.name;
        GuestPtr<EffectKindTask> node(tasks[0]);
        EXPECT_EQ(node->ready, 1) << e.name;
        EXPECT_EQ(node->count, 8) << e.name;
        EXPECT_EQ(node->lifetime, look.lifetime) << e.name;
        EXPECT_GT(UsedUnits(), 0u) << e.name;
        GuestPtr<BurstParticle> first(node->particles.get());
        const float x0 = first->position.x, y0 = first->position.y, z0 = first->position.z;
        Frames(2);
        EXPECT_EQ(first->alive, 1) << e.name;
        EXPECT_TRUE(first->position.x != x0 || first->position.y != y0 || first->position.z != z0) << e.name;
        EXPECT_LT(node->fade, 255.0f) << e.name;
        int frames = 2;
        while (!TasksRunning(GUEST_ADDRESS_OF(UpdateParticleBurst)).empty() && frames < 200) Frame(), ++frames;
        EXPECT_LE(frames, look.lifetime + 3) << e.name;
        EXPECT_EQ(UsedUnits(), 0u) << e.name;
        EXPECT_EQ(EffectKinds()->liveEffectTaskCount, 0) << e.name;
    }
}

// The effects as a motion's effect command gives them to the script effect:
// one burst per point of the point or group, the impact with its two extra
// bursts per point and its shake.
TEST_F(FixtureEffectsTest, TheMotionsEffectsBurstAtTheirPoints) {
    StartManager();  // the force fields the bursts push
    Frame();
    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(0);
    std::memset(HostPtr(fighter.Address()), 0, 0x400);
    for (uint32_t m = 0; m < 32; ++m) {
        const GuestAddress at = FighterBankMatrix(fighter, m);
        std::memset(HostPtr(at), 0, 64);
        StoreFloat(at + 48, static_cast<float>(m));
        StoreFloat(at + 52, 1.0f);
    }
    guest::testing::FakeRoutine<decltype(camera::StartShake)> shake{&camera::StartShake};
    guest::testing::FakeRoutine<decltype(sound::PlayPositionalSound)> sound{&sound::PlayPositionalSound};
    struct Expect {
        size_t bursts, shakes;
    };
    const Expect expected[] = {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {3, 1}};
    ASSERT_EQ(fixture::FixtureEffects().size(), std::size(expected));
    for (size_t n = 0; n < std::size(expected); ++n) {
        const fixture::FixtureEffect& e = fixture::FixtureEffects()[n];
        const auto word = [&](size_t k) { return static_cast<int32_t>(static_cast<int16_t>(e.args[k])); };
        const size_t shakes = shake.callCount();
        SpawnScriptEffect(fighter, word(0), word(1), word(2), e.args.size() > 3 ? word(3) : -1,
                          e.args.size() > 4 ? word(4) : 0, 0);
        EXPECT_EQ(TasksRunning(GUEST_ADDRESS_OF(UpdateParticleBurst)).size(), expected[n].bursts) << e.name;
        EXPECT_EQ(shake.callCount() - shakes, expected[n].shakes) << e.name;
        Frames(40);
        EXPECT_TRUE(TasksRunning(GUEST_ADDRESS_OF(UpdateParticleBurst)).empty()) << e.name;
    }
    EXPECT_EQ(UsedUnits(), 0u);
}

TEST_F(FixtureEffectsTest, TheKindTasksDescriptorsNameTheirRoutines) {
    const uint32_t surface[3] = {GUEST_ADDRESS_OF(StartSurfaceParticleTask),
                                 GUEST_ADDRESS_OF(UpdateSurfaceParticleTask), GUEST_ADDRESS_OF(EndSurfaceParticleTask)};
    const uint32_t flutter[3] = {GUEST_ADDRESS_OF(StartFlutterParticleTask),
                                 GUEST_ADDRESS_OF(UpdateFlutterParticleTask), GUEST_ADDRESS_OF(EndFlutterParticleTask)};
    for (const fixture::EffectKindTaskRoutines& k : fixture::kEffectKindTasks)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(k.routines[r], (k.kind == 0 ? surface : flutter)[r]) << k.name << r;
}

// The dust of a motion's dust command: the surface particle task starts from
// its descriptor, then each body bone gives its particles.
TEST_F(FixtureEffectsTest, BodyDustRunsOnTheSurfaceParticleTask) {
    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(0);
    std::memset(HostPtr(fighter.Address()), 0, 0x400);
    for (uint32_t m = 0; m < 32; ++m) {
        const GuestAddress at = FighterBankMatrix(fighter, m);
        std::memset(HostPtr(at), 0, 64);
        StoreFloat(at + 48, static_cast<float>(m));
        StoreFloat(at + 52, 1.0f);
    }
    EmitDustAtBodyBones(fighter, 1, 1.0f, 0);  // starts the task
    Frame();
    GuestPtr<EffectKindTask> task(EffectKinds()->effectKindTaskSlots[0]);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->ready, 1);
    EffectKinds()->surfaceRingIndex = 0;
    EmitDustAtBodyBones(fighter, 1, 1.0f, 0);
    EXPECT_EQ(EffectKinds()->surfaceRingIndex, 16u) << "eight bones, two particles each";
    const uint32_t alive = [&] {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 16; ++i) n += GuestPtr<BurstParticle>(task->particles + 80 * i)->alive;
        return n;
    }();
    EXPECT_EQ(alive, 16u);
}

}  // namespace
}  // namespace game::effects
