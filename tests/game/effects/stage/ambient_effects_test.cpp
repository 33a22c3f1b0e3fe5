// The ambient field of drifting sprites, through the task runner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/effects/stage/ambient_effects.h"
#include "game/framework/task_end.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/frame/timing_markers.h"
#include "support/effects_harness.h"
#include "support/fake_routine.h"

namespace game::effects {
namespace {

using effects_testing::EffectsTest;
using framework::TaskNode;

// Image constants of the field and the sprites, by role.
constexpr effects_testing::ImageConstant kAmbientConstants[] = {
    {0x82000938, 0.0f},    // gust chance: none unless a test asks
    {0x82000934, 0.5f},    // tint strength factor
    {0x82004D4C, 1.0f},    // refill chance: always
    {0x8200864C, 0.0f},    // floor height
    {0x82008650, 0.01f},   // fall speed scale
    {0x82008654, 0.002f},  // turn rates
    {0x82008658, 0.003f},  //
    {0x8200865C, 0.004f},  //
    {0x82008660, 100.0f},  // near the camera point (squared)
    {0x82008664, 0.8f},    // alpha limit on the ground
    {0x82008668, -0.2f},   // fastest fall
    {0x8200866C, 0.01f},   // fall gain
    {0x82008670, 0.005f},  //
    {0x82004140, 5.0f},    // far below the floor
    {0x82003FB0, 0.33f},   // draw scale
    {0x82003FBC, 0.5f},    // fade level of the landed test
    {0x820070E4, 2.0f},    // landing limit
    {0x8200093C, 0.05f},   // landed fade
    {0x82000928, 0.9f},    // fade level above which sprites fade
    {0x82003E48, 0.0f},    // the slanted fade threshold: flat
    {0x82007034, 30.0f},   // gust lifetime
    {0x820007E0, 0.05f},   // gust travel yaw
};

class AmbientTest : public EffectsTest {
protected:
    AmbientTest() : EffectsTest(160) {
        for (const auto& c : kAmbientConstants) StoreFloat(c.address, c.value);
        PlaceDescriptor(image::kAmbientFieldDescriptor, GUEST_ADDRESS_OF(StartAmbientFieldTask),
                        GUEST_ADDRESS_OF(UpdateAmbientFieldTask), 0, 0);
        PlaceDescriptor(image::kDriftingSpriteDescriptor, GUEST_ADDRESS_OF(StartDriftingSprite),
                        GUEST_ADDRESS_OF(UpdateDriftingSprite), 0, 0);
        Store32(render::kTimingMarkerLogPointerAddress, Alloc(sizeof(render::TimingMarkerLog)));
        // The box: corner (0, 1, 0), far x 4, far z 2.
        set_ = BuildRenderSet(
            {{4, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 1, 0, 0, 0, 0}},
            1);
        StartManager();
    }
    std::vector<GuestPtr<DriftingSpriteTask>> Sprites(GuestPtr<AmbientFieldTask> field) {
        std::vector<GuestPtr<DriftingSpriteTask>> out;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (t->parent.Address() == field.Address()) out.push_back(t.Address());
        return out;
    }
    GuestAddress set_;
};

TEST_F(AmbientTest, TheFirstFillMakesEightMarkedAndSixteenPlainSprites) {
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    ASSERT_TRUE(field);
    Frame();
    EXPECT_EQ(field->spawner.header.childCount, 24);
    EXPECT_EQ(field->spawner.entryCount, 4u);
    EXPECT_EQ(field->spawner.wordCount, 1u);
    EXPECT_FLOAT_EQ(field->boxWidth, 4.0f);
    EXPECT_FLOAT_EQ(field->boxDepth, 2.0f);
    EXPECT_FLOAT_EQ(field->centre.y, 1.0f + 2.0f);  // raised by the constant
    const auto sprites = Sprites(field);
    ASSERT_EQ(sprites.size(), 24u);
    int marked = 0;
    for (size_t i = 0; i < sprites.size(); ++i) {
        const GuestPtr<DriftingSpriteTask> s = sprites[i];
        marked += s->firstFill != 0;
        EXPECT_EQ(s->descriptor, image::kDriftingSpriteDescriptor);
        EXPECT_EQ(GuestPtr<TaskNode>(s.Address())->flags, 0x0309);
        // Inside the box (the height grows with the depth term).
        EXPECT_GE(s->position.x, 0.0f);
        EXPECT_LE(s->position.x, 8.0f);
        EXPECT_GE(s->position.z, 0.0f);
        EXPECT_LE(s->position.z, 4.0f);
    }
    EXPECT_EQ(marked, 8);
    // The marked ones came first.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(sprites[i]->firstFill, 1u);
}

TEST_F(AmbientTest, ModeNineFillsAHundred) {
    flow::GetModeControl()->currentMode = 9;
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    Frame();
    EXPECT_EQ(field->spawner.header.childCount, 100);
    for (const auto& s : Sprites(field)) EXPECT_EQ(s->firstFill, 0u);
}

// A short pool or a held scene never reaches the fill's count: the fill
// stops when an update adds no sprite (the console looped for ever).
TEST_F(AmbientTest, TheFirstFillEndsOnAShortPoolOrAHeldScene) {
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    // Use up the pool but for ten nodes.
    const uint32_t free = nodeCount_ - 2 /* manager, field */;
    for (uint32_t i = 0; i + 10 < free; ++i) ASSERT_TRUE(framework::SpawnTask(nullptr, 0, 5, 0, 0, 0, 0));
    Frame();
    EXPECT_EQ(field->spawner.header.childCount, 10);

    GuestPtr<AmbientFieldTask> held = SpawnAmbientFieldTask(set_, nullptr);
    ASSERT_FALSE(held);  // no node left
    flow::GetGameState()->sceneHold = 1;
    AsRunning(field.Address(), [&] { StartAmbientFieldTask(field); });
    EXPECT_EQ(field->spawner.header.childCount, 10);
    EXPECT_EQ(field->spawner.header.flags & 0x0C00, 0x0400);
}

// A set of more entries than the node holds copies only the first 17 (the
// console copied up to 255 past the node's end).
TEST_F(AmbientTest, ASetOfManyEntriesCopiesOnlyWhatTheNodeHolds) {
    std::vector<std::array<float, 8>> entries(255, std::array<float, 8>{7, 7, 7, 7, 7, 7, 7, 7});
    entries[1] = {0, 1, 0, 1, 0, 0, 0, 0};
    GuestAddress big = BuildRenderSet(entries, 0);
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(big, nullptr);
    GuestPtr<TaskNode> next(field.Address() + sizeof(TaskNode));
    std::vector<uint8_t> before(HostPtr(next.Address()), HostPtr(next.Address()) + sizeof(TaskNode));
    flow::GetGameState()->sceneHold = 1;  // no sprites: the neighbour node stays as it was
    AsRunning(field.Address(), [&] { StartAmbientFieldTask(field); });
    EXPECT_EQ(field->spawner.entryCount, 255u);
    EXPECT_EQ(std::memcmp(before.data(), HostPtr(next.Address()), sizeof(TaskNode)), 0);
    EXPECT_FLOAT_EQ(LoadFloat(field.Address() + 144 + 16 * 16), 7.0f);
}

TEST_F(AmbientTest, TheTintFollowsTheShownFighters) {
    render::PlaceLightEnvironment();
    Store32(render::kDrawLightEnvironmentPointerAddress, render::LightEnvironmentPointer().Address());
    GuestPtr<render::LightEnvironment> env = render::DrawLightEnvironmentPointer();
    for (int l = 0; l < 3; ++l) {
        env->mainDirections[l] = framework::Float4{float(l), 0.0f, 1.0f, 1.0f};
        env->shadeColours[l].w = 0.5f * float(l + 1);
    }
    GuestAddress shown0 = Alloc(416), shown1 = Alloc(416), third = Alloc(416);
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    struct Case {
        bool f0, f1, third;
        float x, strength;
    };
    const Case cases[] = {
        {true, true, true, 1.5f, 1.0f},  // weights 1.0 + 1.5, clamped
        {true, false, true, 1.0f, 0.5f},   {false, true, false, 2.0f, 0.75f},
        {false, false, true, 0.0f, 0.25f}, {false, false, false, 0.0f, 0.25f},
    };
    for (const Case& c : cases) {
        fight::GetFighterRecord(0)->mainDisplayTask = c.f0 ? shown0 : 0;
        fight::GetFighterRecord(1)->mainDisplayTask = c.f1 ? shown1 : 0;
        Store8(shown0 + kDisplayShownOffset, 1);
        Store8(shown1 + kDisplayShownOffset, 1);
        Store8(third + kDisplayShownOffset, 1);
        Store32(kThirdDisplayObjectWord, c.third ? third : 0);
        field->spawner.spawnRequest = 1;
        AsRunning(field.Address(), [&] { UpdateAmbientFieldTask(field); });
        EXPECT_FLOAT_EQ(field->spawner.layerLight.x, c.x);
        EXPECT_FLOAT_EQ(field->spawner.layerStrength, c.strength);
        if (!c.f0 && !c.f1 && !c.third) {
            EXPECT_FLOAT_EQ(field->spawner.layerLight.y, 0.75f);
        }
    }
}

TEST_F(AmbientTest, EveryFourthFrameMayStartAGustAtTheBoxCentre) {
    StoreFloat(0x82000938, 1.0f);  // always
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    Frame();  // the start (frame 0): no update ran
    const size_t fields = Fields(effects::CurrentForceFieldManager()).size();
    for (int i = 0; i < 8; ++i) Frame();
    EXPECT_EQ(Fields(effects::CurrentForceFieldManager()).size() - fields, 2u);
    GuestPtr<GustForceNode> gust(Fields(effects::CurrentForceFieldManager()).front());
    EXPECT_EQ(gust->field.tag, 86);
    EXPECT_FLOAT_EQ(gust->lifetime, 30.0f);
    (void)field;
}

TEST_F(AmbientTest, ASpriteFallsLandsFadesAndEnds) {
    StoreFloat(0x820007E4, 0.0f);  // still air
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    flow::GetGameState()->sceneHold = 1;  // an empty field: the test places its own sprite
    Frame();
    flow::GetGameState()->sceneHold = 0;
    field->spawner.spawnRequest = 1;
    StoreFloat(0x82004D4C, 0.0f);  // no refills
    GuestPtr<TaskNode> child = framework::SpawnTask(field.Address(), 0x0309, 0, 0, 0, 0, 0);
    GuestPtr<DriftingSpriteTask> s(child.Address());
    InitDriftingSprite(s, PlaceFloat4(1, 0.5f, 1, 1), set_, 0, 0);
    Frame();  // start
    EXPECT_EQ(s->draw.shown, 1);
    EXPECT_EQ(s->draw.elements, kDriftingSpriteElements);
    EXPECT_EQ(s->parent, field.Address());
    bool landed = false;
    for (int i = 0; i < 200 && !landed; ++i) {
        Frame();
        landed = s->landingCounter == 4;
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(s->position.y, 0.0f);
    EXPECT_EQ(s->fallSpeed, 0.0f);
    EXPECT_EQ(s->velocity.x, 0.0f);
    // On the ground with the fade level low: it fades out and ends.
    int frames = 0;
    while (!framework::IsFreeTask(child.Address()) && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(framework::IsFreeTask(child.Address()));
    EXPECT_GT(frames, 5);
}

TEST_F(AmbientTest, FirstFillSpritesEndFromTheirFifthFrameOutsideTheQuietStates) {
    GuestPtr<AmbientFieldTask> field = SpawnAmbientFieldTask(set_, nullptr);
    StoreFloat(0x82004D4C, 0.0f);
    flow::GetGameState()->sceneState = 0;
    Frame();  // fill
    Frames(6);
    EXPECT_EQ(field->spawner.header.childCount, 24);
    flow::GetGameState()->sceneState = 3;
    Frame();
    EXPECT_EQ(field->spawner.header.childCount, 16);
}

TEST_F(AmbientTest, TheSpriteAlphaGoesToTheSharedElement) {
    GuestPtr<DriftingSpriteTask> s(Alloc(sizeof(DriftingSpriteTask)));
    s->draw.elements = kDriftingSpriteElements;
    s->alpha = 0.5f;
    const GuestAddress target = kDriftingSpriteElements + 172;
    for (auto [level, expected] : {std::pair{-1.0f, 0.0f}, {0.5f, 0.25f}, {2.0f, 0.5f}}) {
        s->fadeLevel = level;
        SetDriftingSpriteAlpha(s);
        EXPECT_FLOAT_EQ(LoadFloat(target), expected);
    }
}

// The particle's draw set-up routine, reached through the image's data by
// address: only the third element's alpha changes.
TEST_F(AmbientTest, TheParticleOpacityGoesToTheThirdElementOnly) {
    GuestPtr<AmbientParticleTask> p(Alloc(sizeof(AmbientParticleTask)));
    const GuestAddress elements = Alloc(3 * 64);
    p->draw.elements = elements;
    p->alpha = 0.8f;
    for (auto [level, expected] : {std::pair{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 0.8f}, {3.0f, 0.8f}}) {
        SCOPED_TRACE(level);
        for (uint32_t i = 0; i < 3 * 64; ++i) Store8(elements + i, static_cast<uint8_t>(0x40 + i));
        std::vector<uint8_t> want(HostPtr(elements), HostPtr(elements) + 3 * 64);
        p->fadeLevel = level;
        CallGuest<void>(GUEST_ADDRESS_OF(SetParticleDrawOpacity), p);
        EXPECT_FLOAT_EQ(LoadFloat(elements + 172), expected);
        StoreFloat(elements + 172, 0.0f);
        std::memset(want.data() + 172, 0, 4);
        EXPECT_EQ(std::vector<uint8_t>(HostPtr(elements), HostPtr(elements) + 3 * 64), want);
        EXPECT_FLOAT_EQ(p->alpha, 0.8f);
    }
}

}  // namespace
}  // namespace game::effects

namespace game::effects {
namespace {

class EmitterTest : public EffectsTest {
protected:
    explicit EmitterTest(uint32_t nodes = 400) : EffectsTest(nodes) {
        for (const auto& c : kAmbientConstants) StoreFloat(c.address, c.value);
        StoreFloat(0x82008738, -0.2f);   // fastest fall of the particles
        StoreFloat(0x82008748, -50.0f);  // the stage's bounds
        StoreFloat(0x82008734, -50.0f);
        StoreFloat(0x82006934, 50.0f);
        StoreFloat(0x8200874C, 100.0f);  // the slanted edge: out of the way
        StoreFloat(0x820079F4, 0.25f);   // shadow fade-in step
        PlaceDescriptor(image::kAmbientEmitterDescriptor, GUEST_ADDRESS_OF(StartAmbientEmitter),
                        GUEST_ADDRESS_OF(UpdateAmbientEmitter), 0, 0);
        PlaceDescriptor(image::kAmbientParticleDescriptor, GUEST_ADDRESS_OF(StartAmbientParticle),
                        GUEST_ADDRESS_OF(UpdateAmbientParticle), 0, 0);
        PlaceDescriptor(image::kParticleShadowDescriptor, GUEST_ADDRESS_OF(StartParticleShadow),
                        GUEST_ADDRESS_OF(UpdateParticleShadow), 0, 0);
        Store32(render::kTimingMarkerLogPointerAddress, Alloc(sizeof(render::TimingMarkerLog)));
        set_ = BuildRenderSet({{0, 0, 0, 0, 0, 0, 0, 0}}, 1);
        StartManager();
    }
    std::vector<GuestAddress> Children(GuestAddress parent, GuestAddress descriptor) {
        std::vector<GuestAddress> out;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (t->parent.Address() == parent && t->descriptor.Address() == descriptor) out.push_back(t.Address());
        return out;
    }
    // A particle of its own under an emitter that spawns nothing more.
    GuestPtr<AmbientParticleTask> LoneParticle(float x, float y, float z, int32_t mark = 0) {
        emitter_ = SpawnAmbientEmitter(set_, nullptr);
        flow::GetModeControl()->currentMode = 0;
        emitter_->spawner.header.descriptor =
            GuestPtr<framework::TaskDescriptor>(kFakeEmitterDescriptor);  // no warm-up, no spawns
        PlaceDescriptor(kFakeEmitterDescriptor, 0, 0, 0, 0);
        GuestPtr<TaskNode> child = framework::SpawnTask(emitter_.Address(), 0x0309, 0, 0, 0, 0, 0);
        GuestPtr<AmbientParticleTask> p(child.Address());
        InitAmbientParticle(p, PlaceFloat4(x, y, z, 1), set_, 0, mark);
        return p;
    }
    static constexpr GuestAddress kFakeEmitterDescriptor = 0x82FF3000;
    GuestAddress set_;
    GuestPtr<AmbientEmitterTask> emitter_;
};

TEST_F(EmitterTest, WarmUpsFillTheirCounts) {
    struct Case {
        const char* name;
        int32_t mode;
        int16_t game;
        uint16_t count;
        int marked;
    };
    const Case cases[] = {
        {"normal", 0, 1, 182, 150}, {"mode 9", 9, 1, 300, 0}, {"game 9", 0, 9, 150, 0}, {"game 15", 0, 15, 150, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flow::GetModeControl()->currentMode = c.mode;
        flow::GetGameState()->gameMode = c.game;
        GuestPtr<AmbientEmitterTask> e = SpawnAmbientEmitter(set_, nullptr);
        ASSERT_TRUE(e);
        AsRunning(e.Address(), [&] { StartAmbientEmitter(e); });
        EXPECT_EQ(e->spawner.header.childCount, c.count);
        int marked = 0;
        for (GuestAddress n : Children(e.Address(), image::kAmbientParticleDescriptor))
            marked += GuestPtr<AmbientParticleTask>(n)->warmUp != 0;
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(e->spawnPointRoutine, GUEST_ADDRESS_OF(PickCameraSpawnPoint));
        framework::FreeTaskTree(e.Address());
    }
}

// A short pool never reaches the warm-up's count: the warm-up stops when an
// update adds no particle (the console looped for ever).
TEST(EmitterPoolTest, AShortPoolEndsTheWarmUp) {
    class Small : public EmitterTest {
    public:
        Small() : EmitterTest(40) {}
        void TestBody() override {}
        void Run() {
            GuestPtr<AmbientEmitterTask> e = SpawnAmbientEmitter(set_, nullptr);
            AsRunning(e.Address(), [&] { StartAmbientEmitter(e); });
            EXPECT_EQ(e->spawner.header.childCount, 40 - 2);
        }
    } small;
    small.Run();
}

TEST_F(EmitterTest, AHeldSceneStillSpawnsAndSamplesTheLight) {
    GuestPtr<AmbientEmitterTask> e = SpawnAmbientEmitter(set_, nullptr);
    flow::GetGameState()->sceneHold = 1;
    e->spawner.spawnRequest = 0;
    AsRunning(e.Address(), [&] { UpdateAmbientEmitter(e); });
    EXPECT_EQ(e->spawner.header.flags & 0x0C00, 0x0400);
    EXPECT_EQ(e->spawner.header.childCount, 1);
    // No light source: the fixed direction and strength 0.5 x the factor.
    EXPECT_FLOAT_EQ(e->spawner.layerLight.y, 0.75f);
    EXPECT_FLOAT_EQ(e->spawner.layerLight.w, 1.0f);
    EXPECT_FLOAT_EQ(e->spawner.layerStrength, 0.25f);
    EXPECT_EQ(e->spawner.spawnRequest, 1);
    EXPECT_EQ(e->spawner.phase, 1u);
}

TEST_F(EmitterTest, StageSpawnPointsFollowTheirFormula) {
    GuestAddress out = Alloc(16);
    for (int i = 0; i < 200; ++i) {
        // The first generator's draw is the first one taken: x follows it.
        std::vector<uint8_t> saved(HostPtr(framework::kRandomStateAddress),
                                   HostPtr(framework::kRandomStateAddress) + sizeof(framework::RandomState));
        const float a = framework::RandomFloatA();
        std::memcpy(HostPtr(framework::kRandomStateAddress), saved.data(), saved.size());
        PickStageSpawnPoint(out);
        const float x = LoadFloat(out), y = LoadFloat(out + 4), z = LoadFloat(out + 8);
        EXPECT_FLOAT_EQ(x, (a - 0.5f) * 1.75f);
        EXPECT_GE(z, -0.5f * 6.0f + 0.6f);
        EXPECT_LT(z, 0.5f * 6.0f + 0.6f);
        const float base = x > 0.0f ? y - x * 0.5f : y;
        EXPECT_GE(base, 0.5f - 1e-6f);
        EXPECT_LT(base, 0.5f + 1.75f + 1e-6f);
        EXPECT_EQ(LoadFloat(out + 12), 1.0f);
    }
}

TEST_F(EmitterTest, ParticlesLandAtOrJustBelowTheFloorAndArePushedBackFromSteps) {
    struct Case {
        const char* name;
        float y;  // relative to the floor (0), after the frame's own fall
        bool lands;
    };
    StoreFloat(0x820007E4, 0.0f);  // still air
    StoreFloat(0x8200866C, 0.0f);  // no fall of its own
    for (Case c : {Case{"at the floor", 0.0f, true}, Case{"the margin below", -5.0f, true},
                   Case{"deeper", -5.5f, false}, Case{"above", 0.5f, false}}) {
        SCOPED_TRACE(c.name);
        GuestPtr<AmbientParticleTask> p = LoneParticle(1, c.y, 1);
        Frame();  // start
        p->fallSpeed = 0.0f;
        p->position.y = c.y;
        p->queryPhase = 9;  // no ground query: the floor stays 0
        p->floor = 0.0f;
        AsRunning(p.Address(), [&] { UpdateAmbientParticle(p); });
        EXPECT_EQ(p->landingCounter == 4, c.lands);
        if (c.lands) {
            EXPECT_EQ(p->position.y, 0.0f);
        }
        if (std::string(c.name) == "deeper") {
            EXPECT_FLOAT_EQ(p->drawScale, 2.0f);
        }
        framework::FreeTaskTree(emitter_.Address());
    }
}

TEST_F(EmitterTest, ALowAirborneParticleFadesOutAndEnds) {
    StoreFloat(0x820007E4, 0.0f);
    StoreFloat(0x8200866C, 0.0f);
    StoreFloat(0x820067A0, 0.25f);
    GuestPtr<AmbientParticleTask> p = LoneParticle(1, 0.5f, 1, 1);  // warm-up: no shadow
    flow::GetGameState()->sceneState = 0;
    Frame();
    p->queryPhase = 9;
    p->floor = -10.0f;
    p->fallSpeed = 0.0f;
    int frames = 0;
    while (!framework::IsFreeTask(p.Address()) && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(framework::IsFreeTask(p.Address()));
    EXPECT_GE(frames, 4);  // 1.0 in steps of 0.25: below 0 on the fifth update
    EXPECT_LE(frames, 5);
}

TEST_F(EmitterTest, ShadowsFollowTheirParticleAndEndOnASerialChangeOrARise) {
    StoreFloat(0x820007E4, 0.0f);
    StoreFloat(0x8200866C, 0.0f);
    GuestPtr<AmbientParticleTask> p = LoneParticle(1, 0.5f, 1);
    Frame();  // start
    p->queryPhase = 9;
    p->floor = 0.0f;
    p->fallSpeed = 0.0f;
    Frame();  // within 1.0 of the floor: a shadow under the emitter
    ASSERT_EQ(p->hasShadow, 1u);
    auto shadows = Children(emitter_.Address(), image::kParticleShadowDescriptor);
    ASSERT_EQ(shadows.size(), 1u);
    GuestPtr<ParticleShadowTask> s(shadows[0]);
    EXPECT_EQ(s->particle, p.Address());
    EXPECT_EQ(s->particleSerial, p->serial);
    Frame();  // shadow start
    Frame();  // shadow update: counts itself, fades in, projects
    EXPECT_GT(s->header.float48, 0.0f);
    // Opacity with a fade level of 1 or more: the particle's times the strength.
    emitter_->spawner.layerStrength = 0.5f;
    p->alpha = 0.8f;
    s->fadeLevel = 1.0f;
    SetShadowDrawVertices(s);
    EXPECT_FLOAT_EQ(LoadFloat(kParticleShadowElements + 44), 0.4f);
    EXPECT_FLOAT_EQ(LoadFloat(kParticleShadowElements + 2 * 64 + 44), 0.4f);
    // The particle rises: the shadow ends and clears the mark.
    p->height = 3.0f;
    AsRunning(s.Address(), [&] { UpdateParticleShadow(s); });
    EXPECT_EQ(p->hasShadow, 0u);
    EXPECT_EQ(GuestPtr<TaskNode>(s.Address())->command, framework::kTaskCommandEnd);
    // A shadow whose particle's node holds another task ends without counting.
    GuestPtr<ParticleShadowTask> t(Alloc(sizeof(ParticleShadowTask)));
    t->particle = p.Address();
    t->particleSerial = p->serial + 1u;
    t->emitter = emitter_.Address();
    emitter_->spawner.shadowCount = 0;
    GuestPtr<TaskNode> runner = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
    AsRunning(runner, [&] { UpdateParticleShadow(t); });
    EXPECT_EQ(emitter_->spawner.shadowCount, 0u);
    EXPECT_EQ(runner->command, framework::kTaskCommandEnd);
}

TEST_F(EmitterTest, AWarmUpParticleCastsNoShadowAndAnglesStayInOneTurn) {
    StoreFloat(0x820007E4, 0.0f);
    GuestPtr<AmbientParticleTask> p = LoneParticle(1, 0.5f, 1, 1);
    Frame();
    p->queryPhase = 9;
    p->floor = 0.0f;
    p->angles[0] = -0.25f;
    p->rates[0] = 0.0f;
    Frame();
    EXPECT_EQ(p->hasShadow, 0u);
    EXPECT_FLOAT_EQ(p->angles[0], 0.75f);
    for (float a : {static_cast<float>(p->angles[1]), static_cast<float>(p->angles[2])}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 1.0f);
    }
}

}  // namespace
}  // namespace game::effects
