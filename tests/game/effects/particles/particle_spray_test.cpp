// The spawn recipes, the spray spawn and the particle spray task: recipes by
// kind, the spray's fields from its preset, the segment sprays, the direction
// helper, the channel stepper, emission, decay and the spray's lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/particles/spray_recipes.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "support/host_allocations.h"

namespace game::effects {
namespace {

using framework::Float4;
using framework::TaskNode;

class SprayTest : public fight::testing::ObjectTest {
protected:
    SprayTest() {
        Store32(framework::kTausStateAddress, 0x12345678);
        Store32(framework::kTausStateAddress + 4, 0x9ABCDEF0);
        Store32(framework::kTausStateAddress + 8, 0x0F1E2D3C);
        // Ten presets: preset i has rate factor 10 + i and its own sentinels;
        // sixteen styles: style i has entry tag 0x700 + i.
        templ_ = Alloc(sizeof(SprayEmission), 16);
        GuestPtr<SprayEmission> t(templ_);
        t->radiusBase = 1.0f, t->radiusRange = 2.0f;
        t->spreadBox = {1.0f, 2.0f, 3.0f, 4.0f}, t->spreadCentre = {0.5f, 1.0f, 1.5f, 2.0f};
        t->speedBase = 3.0f, t->speedRange = 4.0f, t->damping = 0.9f;
        t->drift = {0.25f, 0.5f, 0.75f, 1.0f}, t->last = 99.0f;
        modifier_ = Alloc(24, 16);
        const float m[6] = {2.0f, 3.0f, 0.5f, 0.8f, 4.0f, 7.0f};
        for (int i = 0; i < 6; ++i) StoreFloat(modifier_ + 4 * i, m[i]);
        block_ = Alloc(sizeof(SprayChannelBlock), 16);
        GuestPtr<SprayChannelBlock> b(block_);
        // Life from 1 down to 0 over the particle's life; the others constant 1.
        b->channels[0].start = 1.0f, b->channels[0].rate = -1.0f, b->channels[0].end = 0.0f;
        for (uint32_t k = 1; k < kSprayChannelCount; ++k) {
            b->channels[k].start = 1.0f, b->channels[k].rate = 0.0f, b->channels[k].end = 1.0f;
        }
        b->channels[kSprayEmissionChannel].start = 2.0f, b->channels[kSprayEmissionChannel].rate = 0.0f;
        b->channels[kSprayEmissionChannel].end = 2.0f;
        presets_ = Alloc(sizeof(SprayPreset) * kPresets, 16);
        for (uint32_t i = 0; i < kPresets; ++i) {
            SprayPreset& p = *GuestPtr<SprayPreset>(presets_ + sizeof(SprayPreset) * i);
            p.emissionTemplate = templ_, p.emissionModifier = modifier_;
            p.rateFactor = 1.0f, p.sizeXBase = 10.0f + i, p.sizeYBase = 0.0f, p.sizeXRange = 0.0f;
            p.sizeYRange = 0.0f, p.lifeBase = 2.0f, p.lifeRange = 0.0f, p.channelBlock = block_;
            p.sprayFlags = 0x100u + i;
        }
        styles_ = Alloc(16 * kStyles, 16);
        for (uint32_t i = 0; i < kStyles; ++i) {
            Store32(styles_ + 16 * i, 0xF7000 + i);
            Store16(styles_ + 16 * i + 4, static_cast<uint16_t>(i == 3 ? 33 : 0x40 + i));
            Store16(styles_ + 16 * i + 8, static_cast<uint16_t>(0x700 + i));
            Store16(styles_ + 16 * i + 12, 4);
        }
        aim_ = Vec(0.0f, 1.0f, 0.0f, 0.0f);
        SprayImageData d{};
        d.presetTable = presets_, d.presetCount = kPresets;
        d.styleTable = styles_, d.styleCount = kStyles;
        d.defaultAim = aim_;
        d.segmentMidFactor = 0.5f;
        d.randomDirectionScale = 2.0f;
        d.param5Default = 0.125f;
        g_sprayImageData = d;
        g_spawnedImageData.cubeScale = 2.0f;
        g_spawnedImageData.flipThreshold = 0.5f;
        fight::ObjectControl()->timeScale = 1.0f;
    }
    ~SprayTest() override { g_sprayImageData = {}; }

    GuestPtr<SprayPreset> Preset(uint32_t i) { return GuestPtr<SprayPreset>(presets_ + sizeof(SprayPreset) * i); }
    GuestPtr<SprayChannelBlock> Block() { return GuestPtr<SprayChannelBlock>(block_); }
    // The spray tasks in the manager's list (those told to end as well).
    std::vector<GuestPtr<TaskNode>> Sprays() {
        std::vector<GuestPtr<TaskNode>> out;
        for (GuestPtr<TaskNode> n = manager_->firstActive; n; n = n->next)
            if (!framework::IsFreeTask(n) && n->wordB == GUEST_ADDRESS_OF(UpdateParticleSpray)) out.push_back(n);
        return out;
    }
    GuestPtr<TaskNode> OneSpray(int32_t count, uint32_t preset = 0, int32_t style = 0) {
        SpawnParticleSpray(GuestPtr<Float4>(Vec(1.0f, 2.0f, 3.0f, 1.0f)), {}, GuestPtr<Float4>(Vec(1, 1, 1, 1)), count,
                           static_cast<int32_t>(preset), style);
        std::vector<GuestPtr<TaskNode>> s = Sprays();
        return s.empty() ? GuestPtr<TaskNode>() : s.back();
    }
    void Frame() { framework::RunTaskList(manager_); }

    static constexpr uint32_t kPresets = 10, kStyles = 16;
    GuestAddress templ_ = 0, modifier_ = 0, block_ = 0, presets_ = 0, styles_ = 0, aim_ = 0;
};

using FactoryCall = std::tuple<int32_t, int32_t, int32_t>;                // type, count, colour
using SprayCall = std::tuple<bool, uint32_t, int32_t, int32_t, int32_t>;  // aimed, colour entry, count, preset, style

TEST_F(SprayTest, EachKindRunsItsRecipe) {
    const GuestAddress point = Vec(5, 6, 7), position = Vec(0, 0, 1);
    struct Case {
        uint32_t kind;
        std::vector<FactoryCall> factories;
        std::vector<SprayCall> sprays;
    };
    const std::vector<Case> cases = {
        {0, {{1, 3, -1}, {2, 6, -1}}, {}},
        {1, {{20, 1, -1}, {19, 1, 20}, {2, 6, -1}}, {}},
        {2, {{10, 3, -1}, {4, 12, -1}}, {}},
        {3, {{10, 3, -1}, {4, 12, -1}}, {}},
        {4, {{1, 4, -1}}, {{true, 0, 16, 1, 2}}},
        {5, {}, {{false, 1, 8, 4, 8}}},
        {6,
         {},
         {{false, 0, 1, 5, 5}, {true, 0, 16, 3, 2}, {true, 2, 16, 7, 10}, {true, 2, 16, 7, 11}, {true, 2, 16, 7, 12}}},
        {7, {}, {{false, 0, 1, 8, 5}, {true, 0, 24, 3, 2}}},
        {8, {}, {{false, 0, 1, 9, 14}}},
        {9, {{21, 1, -1}, {19, 1, 21}, {2, 6, -1}}, {}},
        {10, {}, {}},
    };
    for (const Case& c : cases) {
        guest::testing::FakeRoutine factory(&ObjectFactoryA);
        guest::testing::FakeRoutine spray(&SpawnParticleSpray);
        StoreFloat(spawned_.colours + 12, 0.25f);
        SpawnObjectAtPoint(point, position, c.kind);
        EXPECT_EQ(LoadFloat(spawned_.colours + 12), 1.0f) << c.kind;  // every kind, 10 too
        std::vector<FactoryCall> f;
        for (const auto& call : factory.calls()) {
            EXPECT_EQ(std::get<2>(call), 1.0f);
            EXPECT_EQ(std::get<3>(call), -1);
            EXPECT_EQ(std::get<5>(call), position);
            EXPECT_EQ(std::get<6>(call), point);
            f.emplace_back(std::get<0>(call), std::get<1>(call), std::get<4>(call));
        }
        EXPECT_EQ(f, c.factories) << c.kind;
        std::vector<SprayCall> s;
        for (const auto& call : spray.calls()) {
            EXPECT_EQ(std::get<0>(call).Address(), point);
            const GuestAddress aim = std::get<1>(call).Address();
            if (aim) {
                EXPECT_EQ(aim, c.kind == 4 ? position : aim_);
            }
            s.emplace_back(aim != 0, (std::get<2>(call).Address() - spawned_.colours) / 16, std::get<3>(call),
                           std::get<4>(call), std::get<5>(call));
        }
        EXPECT_EQ(s, c.sprays) << c.kind;
    }
}

TEST_F(SprayTest, TheSprayTakesItsPresetAndStyle) {
    const GuestAddress colour = Vec(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case {
        bool origin, aim;
        int32_t style;
        uint32_t record;
    };
    const Case cases[] = {{true, true, 5, 5},
                          {false, false, 7, 7},
                          {true, false, static_cast<int32_t>(0xF0000009), 9},
                          {false, true, 0x30000003, 3}};
    for (const Case& c : cases) {
        const GuestAddress o = Vec(1, 2, 3, 4), a = Vec(5, 6, 7, 8);
        SpawnParticleSpray(GuestPtr<Float4>(c.origin ? o : 0), GuestPtr<Float4>(c.aim ? a : 0),
                           GuestPtr<Float4>(colour), 12, 4, c.style);
        GuestPtr<TaskNode> node = Sprays().back();
        const ParticleSpray& s = *ParticleSprayOf(node);
        EXPECT_EQ(node->parent.Address(), fight::ObjectControl()->poolTable[1]);
        EXPECT_EQ(node->flags, kSprayTaskFlags);
        const Float4 origin = s.origin, aimBias = s.aimBias;
        EXPECT_EQ(origin.x, c.origin ? 1.0f : 0.0f);
        EXPECT_EQ(origin.w, c.origin ? 4.0f : 1.0f);
        EXPECT_EQ(aimBias.x, c.aim ? 5.0f : 0.0f);
        EXPECT_EQ(aimBias.w, c.aim ? 8.0f : 0.0f);
        EXPECT_EQ(s.totalCount, 12u);
        EXPECT_EQ(s.sizeXBase, 14.0f);
        EXPECT_EQ(s.sprayFlags, 0x106u);
        EXPECT_EQ(s.channelBlock, block_);
        EXPECT_EQ(s.style, styles_ + 16 * c.record);
        EXPECT_EQ(s.entryTag, 0x700u + c.record);
        EXPECT_EQ(static_cast<Float4>(s.baseColour).z, 0.3f);
        // The emission block is the template scaled by the modifier.
        EXPECT_EQ(s.emission.radiusBase, 2.0f);
        EXPECT_EQ(s.emission.radiusRange, 4.0f);
        EXPECT_EQ(static_cast<Float4>(s.emission.spreadBox).w, 12.0f);
        EXPECT_EQ(static_cast<Float4>(s.emission.spreadCentre).y, 3.0f);
        EXPECT_EQ(s.emission.speedRange, 2.0f);
        EXPECT_EQ(s.emission.damping, 0.8f);
        EXPECT_EQ(static_cast<Float4>(s.emission.drift).z, 3.0f);
        EXPECT_EQ(s.emission.last, 7.0f);
    }
}

TEST_F(SprayTest, PresetsAndStylesPastTheirTablesSpawnNothing) {
    const GuestAddress colour = Vec(1, 1, 1, 1);
    const int32_t cases[][2] = {{10, 0}, {-1, 0}, {0, 16}, {0, 0x0FFFFFFF}};
    for (const auto& c : cases) {
        SpawnParticleSpray({}, {}, GuestPtr<Float4>(colour), 4, c[0], c[1]);
        EXPECT_TRUE(Sprays().empty()) << c[0] << " " << c[1];
    }
}

TEST_F(SprayTest, SegmentSpraysAreSixteenAlongTheLimbAimedAtItsTravel) {
    const GuestAddress now = Alloc(64 * 24, 16), before = Alloc(64 * 24, 16);
    const auto put = [](GuestAddress bones, uint32_t bone, float x, float y, float z) {
        StoreFloat(bones + 64 * bone + 48, x), StoreFloat(bones + 64 * bone + 52, y);
        StoreFloat(bones + 64 * bone + 56, z);
    };
    put(now, 17, 0, 0, 0), put(now, 21, 10, 0, 0);
    put(before, 17, 0, 2, 0), put(before, 21, 10, 4, 0);
    f0->boneMatrices = now, f0->previousBoneMatrices = before;
    guest::testing::FakeRoutine spray(&SpawnParticleSpray);
    SpawnObjectBetweenModelPoints(f0);
    ASSERT_EQ(spray.callCount(), 16u);
    for (const auto& call : spray.calls()) {
        const Float4 p = *std::get<0>(call), aim = *std::get<1>(call);
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LT(p.x, 10.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.w, 1.0f);
        EXPECT_EQ(aim.y, 3.0f);
        EXPECT_EQ(aim.w, 1.0f);
        EXPECT_EQ(std::get<2>(call).Address(), spawned_.colours);
        EXPECT_EQ(std::get<3>(call), 2);
        EXPECT_EQ(std::get<4>(call), 6);
        EXPECT_EQ(std::get<5>(call), 9);
    }
}

TEST_F(SprayTest, ADirectionTooShortIsReplacedByARandomOne) {
    GuestPtr<Float4> v(Vec(0, 0, 0, 5));
    EXPECT_EQ(NormaliseOrRandomDirection(v), -1);
    const Float4 r = *v;
    for (float c : {r.x, r.y, r.z}) {
        EXPECT_GE(c, -1.0f);
        EXPECT_LT(c, 1.0f);
    }
    EXPECT_EQ(r.w, 5.0f);
    GuestPtr<Float4> u(Vec(3, 0, 4, 5));
    EXPECT_EQ(NormaliseOrRandomDirection(u), 0);
    EXPECT_FLOAT_EQ(u->x, 0.6f);
    EXPECT_FLOAT_EQ(u->z, 0.8f);
    EXPECT_EQ(u->w, 5.0f);
}

TEST_F(SprayTest, TheChannelStepperClampsWrapsAndBounces) {
    GuestPtr<ChannelDescriptor> d(Alloc(16, 16));
    d->start = 1.0f, d->rate = -1.0f, d->end = 0.0f, d->table = 0;
    GuestPtr<SprayParticleState::Channel> ch(Alloc(8, 8));
    ch->value = 1.0f, ch->rate = -0.25f;
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) EXPECT_EQ(StepSprayChannel(d, ch, 1.0f, 0, 0), expected);
    EXPECT_EQ(ch->rate, 0.0f);
    fight::g_objectMathImageData.reversal = -0.5f;
    struct Case {
        uint32_t wrap, bounce;
        float value, rate;
    };
    const Case cases[] = {{1, 0, 0.2f, 0.4f}, {0, 1, 0.8f, -0.2f}, {1, 1, 0.8f, -0.2f}, {0, 0, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        ch->value = 0.8f, ch->rate = 0.4f;
        EXPECT_NEAR(StepSprayChannel(d, ch, 1.0f, c.wrap, c.bounce), c.value, 1e-6f) << c.wrap << c.bounce;
        EXPECT_FLOAT_EQ(ch->rate, c.rate);
    }
}

TEST_F(SprayTest, EmissionTruncatesTheChannelValueTimesTheRate) {
    struct Case {
        float rate;
        uint16_t perFrame;
    };
    const Case cases[] = {{1.45f, 2}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.4f, 0}};
    for (const Case& c : cases) {
        Preset(0)->rateFactor = c.rate;  // times the emission value 2.0
        GuestPtr<TaskNode> node = OneSpray(10);
        Frame();
        EXPECT_EQ(ParticleSprayOf(node)->entryCount, c.perFrame) << c.rate;
        Frame();
        EXPECT_EQ(ParticleSprayOf(node)->entryCount, 2 * c.perFrame) << c.rate;
        node->command = framework::kTaskCommandEnd;
        Frame();
    }
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
}

TEST_F(SprayTest, DecayFollowsTheTimeStepAndADampingOfZeroTakesItsLimit) {
    // One particle a frame, no speed range: the speed is 3 x 0.5; spread none.
    Preset(0)->lifeBase = 100.0f;
    struct Case {
        float damping, t, decay;
    };
    const Case cases[] = {{0.8f, 1.0f, 0.8f},   {0.8f, 2.0f, 0.8f * 0.8f}, {0.8f, 1.5f, 0.5f * (0.8f + 0.64f)},
                          {0.0f, 0.25f, 0.75f}, {0.0f, 1.0f, 0.0f},        {0.0f, 2.5f, 0.0f}};
    for (const Case& c : cases) {
        StoreFloat(modifier_ + 12, c.damping);
        fight::ObjectControl()->timeScale = c.t;
        GuestPtr<TaskNode> node = OneSpray(1);
        Frame();  // start, launch, move, decay
        const ParticleSpray& s = *ParticleSprayOf(node);
        GuestPtr<SprayParticleState> st(s.entries + sizeof(SpriteEntry));
        const Float4 v = st->velocity;
        const float launched = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The launch speed is 1.5 (+ 2 x r): compare through the second frame.
        Frame();
        const Float4 v2 = st->velocity;
        const float after = std::sqrt(v2.x * v2.x + v2.y * v2.y + v2.z * v2.z);
        if (launched != 0.0f) {
            EXPECT_NEAR(after / launched, c.decay, 1e-5f) << c.damping << " " << c.t;
        } else {
            EXPECT_EQ(after, 0.0f);
        }
        EXPECT_TRUE(std::isfinite(after)) << c.damping << " " << c.t;
        node->command = framework::kTaskCommandEnd;
        Frame();
    }
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
}

TEST_F(SprayTest, ASprayEndsOneFrameAfterItsLastParticleDiedAndGivesItsBlockBack) {
    // Two particles a frame, four in all, each living two frames.
    GuestPtr<TaskNode> node = OneSpray(4, 0, 3);
    Frame();  // start and the first update: two launched, life 0.5
    const ParticleSpray& s = *ParticleSprayOf(node);
    ASSERT_NE(s.entries, 0u);
    EXPECT_EQ(s.blockSize, 4u * 176u);
    EXPECT_EQ(s.listMode, 1u);  // style 3 draws in slot 33
    EXPECT_EQ(s.listEnabled, 1u);
    EXPECT_GT(spawned_.UsedUnits(), 0u);
    int frames = 0;
    while (!Sprays().empty() && frames < 20) {
        Frame();
        ++frames;
    }
    // The second frame launches the last pair and the first pair dies; the
    // last pair dies in the third, still counted live; the fourth finds none
    // live and asks for the end.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
}

TEST_F(SprayTest, ASprayOfNoParticlesEndsOnItsFirstUpdate) {
    OneSpray(0);
    Frame();  // start and update: nothing live, everything emitted
    Frame();
    EXPECT_TRUE(Sprays().empty());
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
}

TEST_F(SprayTest, ACountWhoseBlockSizeWrapsTakesNoBlockAndEnds) {
    // 24,403,224 x 176 is 2^32 + 128.
    GuestPtr<TaskNode> node = OneSpray(24403224);
    ASSERT_TRUE(node);
    Frame();
    EXPECT_EQ(ParticleSprayOf(node)->entries, 0u);
    Frame();
    EXPECT_TRUE(Sprays().empty());
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
}

TEST_F(SprayTest, ALaunchedParticleShowsItsStartValuesAndMovesOnce) {
    Preset(0)->rateFactor = 0.5f;  // one a frame
    GuestPtr<TaskNode> node = OneSpray(3);
    Frame();  // start and the first update
    const ParticleSpray& s = *ParticleSprayOf(node);
    const SpriteEntry& e = *GuestPtr<SpriteEntry>(s.entries);
    EXPECT_EQ(e.visible, 1u);
    EXPECT_EQ(e.entryKind, 4u);
    EXPECT_EQ(e.param5, 0.125f);
    EXPECT_EQ(e.sizeX, 10.0f);
    EXPECT_EQ(e.sizeY, 10.0f);
    EXPECT_EQ(e.scaleX, 1.0f);
    EXPECT_EQ(e.cell, 4u);  // first frame 0 + phase 1 x 4 frames
    GuestPtr<SprayParticleState> st(s.entries + 3 * sizeof(SpriteEntry));
    EXPECT_EQ(st->channels[0].value, 0.5f);  // life 2: half gone after one step
    const Float4 moved = e.vector2, v = st->velocity;
    EXPECT_NE(moved.x, 0.0f);
    EXPECT_NEAR(moved.x, v.x / 0.8f + 1.0f, 1e-4f);  // the launch velocity plus the drift, one step
}

// Twenty sprays from the recipes and the spray spawn, kept going for 600
// frames: the particles' sprite entries, in the sprays' creation order.
class SprayLoadTest : public SprayTest {
protected:
    void Seed() {
        Store32(framework::kTausStateAddress, 0x2468ACE0);
        Store32(framework::kTausStateAddress + 4, 0x13579BDF);
        Store32(framework::kTausStateAddress + 8, 0x0F0F0F0F);
    }
    void SpawnOne(int i) {
        if (i % 4 == 0) {
            SpawnObjectAtPoint(point_, 0, 5 + static_cast<uint32_t>(i % 3));
        } else {
            SpawnParticleSpray(GuestPtr<Float4>(point_), GuestPtr<Float4>(aim_), GuestPtr<Float4>(spawned_.colours),
                               8 + i % 24, i % 10, i % 16);
        }
    }
    size_t LiveSprays() {
        size_t n = 0;  // counted without a host container
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->wordB == GUEST_ADDRESS_OF(UpdateParticleSpray)) ++n;
        return n;
    }
    // Runs 600 frames keeping twenty sprays; answers how many were spawned.
    int Run() {
        // Lives of 3..12 frames, a wrapping rotation and a bouncing phase.
        for (uint32_t i = 0; i < kPresets; ++i) {
            Preset(i)->lifeBase = 3.0f, Preset(i)->lifeRange = 9.0f, Preset(i)->rateFactor = 1.0f + i;
            Preset(i)->sizeYBase = (i & 1) ? 2.0f : 0.0f, Preset(i)->sprayFlags = (i & 2) ? 0x20u : 0u;
        }
        Block()->channels[3].end = 2.0f, Block()->channels[3].rate = 1.0f;
        Block()->channels[4].start = 0.0f, Block()->channels[4].rate = 3.0f;
        Block()->wrapMask = 1u << 3, Block()->bounceMask = 1u << 4;
        for (uint32_t i = 0; i < kStyles; ++i) Store16(styles_ + 16 * i + 14, static_cast<uint16_t>(0x8000 | (i & 3)));
        int spawned = 0;
        while (LiveSprays() < 20) SpawnOne(spawned++);
        for (int frame = 0; frame < 600; ++frame) {
            fight::ObjectControl()->timeScale = 0.5f + 0.25f * static_cast<float>(frame % 4);
            Frame();
            while (LiveSprays() < 20) SpawnOne(spawned++);
        }
        return spawned;
    }
    // A digest of every live spray's particles, oldest spray first.
    uint64_t Digest() {
        uint64_t h = 1469598103934665603ull;
        std::vector<std::pair<uint32_t, GuestPtr<TaskNode>>> sprays;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->wordB == GUEST_ADDRESS_OF(UpdateParticleSpray))
                sprays.emplace_back(static_cast<uint32_t>(t->serial), t);
        std::sort(sprays.begin(), sprays.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [serial, node] : sprays) {
            const ParticleSpray& s = *ParticleSprayOf(node);
            const uint8_t* bytes = HostPtr(s.entries);
            const uint32_t n = s.entries ? s.totalCount * kSprayParticleBytes : 0;
            for (uint32_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
            h = (h ^ s.entryCount) * 1099511628211ull;
        }
        return h;
    }
    const GuestAddress point_ = Vec(1.0f, 2.0f, 3.0f, 1.0f);
};

TEST_F(SprayLoadTest, SixHundredFramesOfTwentySpraysAllocateNothing) {
    Seed();
    SpawnOne(0);
    Frame();
    guest::testing::StartCountingHostAllocations();
    const int spawned = Run();
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(spawned, 40);  // sprays ended and were replaced on the way
}

TEST_F(SprayLoadTest, ASeededSceneRunTwiceEndsTheSame) {
    Seed();
    const int first = Run();
    const uint64_t a = Digest();
    fight::EndObjectPoolTasks(1);
    Frame();
    Frame();
    EXPECT_EQ(LiveSprays(), 0u);
    EXPECT_EQ(spawned_.UsedUnits(), 0u);
    Seed();
    const int second = Run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(Digest(), a);
}

}  // namespace
}  // namespace game::effects
