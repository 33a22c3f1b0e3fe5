// The attachment tip's ground contact and the ground impact's ring, square
// and bursts, run through the task runner.
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/effects/fighters/fighter_points.h"
#include "game/effects/fighters/ground_effects.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "support/effects_harness.h"
#include "game/sound/stage_ambience.h"

namespace {

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr uint32_t kPoolBytes = 0x100000;
constexpr uint32_t kPoolUnit = 1024;  // a ring needs 20 KB in one group

// The image constants, by role; distinct values.
constexpr effects_testing::ImageConstant kGroundConstants[] = {
    {0x820007BC, 6.2831855f},  // full turn
    {0x82008914, 0.5f},        // tip threshold and ring start-radius factor
    {0x82000938, 0.02f},       // strength factor
    {0x820042E4, 0.125f},      // rise factor
    {0x820089EC, -0.01f},      // rise change
    {0x820046C4, 0.05f},       // rim speed
    {0x82004324, 0.375f},      // texture radius
    {0x82000930, 0.875f},      // ring vertex alpha
    {0x82000954, 0.015625f},   // ring alpha step
    {0x820040F4, 0.625f},      // square grey
    {0x82000934, 0.75f},       // square vertex alpha
    {0x82003F84, 0.03125f},    // square growth
    {0x82004130, 0.9375f},     // square start alpha
    {0x82000958, 0.01f},       // square alpha step
};

class GroundEffectsTest : public effects_testing::PooledEffectsTest {
protected:
    GroundEffectsTest() : PooledEffectsTest(160, kPoolBytes, kPoolUnit, 0x7E57u) {
        for (const effects_testing::ImageConstant& c : kGroundConstants) StoreFloat(c.address, c.value);
        for (uint32_t k = 0; k < 32; ++k) Store32(kStageColourWordsAddress + 4 * k, 0x10203000u + k);
        flow::CurrentStage()->stageKind = 0x23;  // colour word 3
        for (uint32_t i = 0; i < 80; ++i) Store8(kDefaultParticleAddress + i, 0);
        for (uint32_t k : {2u, 10u}) {
            GuestPtr<EffectKindTask> t(kEffectKindTemplatesAddress + 192 * k - 80);
            std::memset(HostPtr(t.Address() + 80), 0, 192);
            t->count = 20;
            t->speed = 0.5f;
            t->lifetime = 4;
            t->mode = k == 10 ? kBurstScreenAligned : 1;
            t->sizeRandomness = 1.0f;
            t->clockStep = 1.0f;
            t->stampIndex = 0;
            t->colour = 0xAB000000u + k;
        }
        // The view's world-to-screen matrix (the ground bursts turn on screen).
        const GuestAddress screen = Alloc(64);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(screen));
        Store32(Load32(render::kCurrentViewAddress) + 1672, screen);
        fighter_ = fight::GetFighterRecord(0);
        std::memset(HostPtr(fighter_.Address()), 0, 0x400);
        fighter_->boneSetIndex = 0;
        for (uint32_t m = 0; m < 32; ++m) {
            GuestPtr<framework::Matrix44> at(FighterBankMatrix(fighter_, m));
            framework::Mat44Identity(at);
            StoreFloat(at.Address() + 48, static_cast<float>(m));
            StoreFloat(at.Address() + 52, 1.0f);
            StoreFloat(at.Address() + 56, 2.0f);
        }
        for (uint32_t i = 0; i < kTipSelectors; ++i) {
            *AttachmentPointFor(0, i) = Float4{0.0f, -static_cast<float>(i) * 0.125f, 0.0f, 1.0f};
            Store16(kTipSoundsAddress + 2 * i, static_cast<uint16_t>(300 + i));
        }
        link_ = Alloc(128);
        fighter_->link7C = GuestPtr<fight::FighterLinkRecord>(link_);
        std::memset(GroundEffects().operator->(), 0, sizeof(GroundEffectGlobals));
        *GroundBurstCount() = 0;
        EffectKinds()->liveEffectTaskCount = 0;
    }

    std::vector<GuestAddress> Tasks(GuestAddress update) { return TasksRunning(update); }
    std::vector<GuestAddress> Rings() { return Tasks(GUEST_ADDRESS_OF(UpdateImpactRing)); }
    std::vector<GuestAddress> Quads() { return Tasks(GUEST_ADDRESS_OF(UpdateImpactQuad)); }
    std::vector<GuestAddress> Bursts() { return Tasks(GUEST_ADDRESS_OF(UpdateParticleBurst)); }

    GuestPtr<Float4> Point(float x, float y, float z) { return GuestPtr<Float4>(PlaceFloat4(x, y, z, 1.0f)); }
    int32_t Live() const { return EffectKinds()->liveEffectTaskCount; }
    void Pause(bool on) { Store32(0x825A0224, on ? 1u : 0u); }
    static GuestPtr<EffectElement> Vertex(GuestAddress node, uint32_t i) {
        return GuestPtr<EffectElement>(Load32(node + 92) + 64 * i);
    }
    // Runs frames until none of the tasks running `update` is left; answers
    // the frames run.
    int RunOut(GuestAddress update, int limit) {
        int frames = 0;
        while (!Tasks(update).empty() && frames < limit) Frame(), ++frames;
        return frames;
    }

    GuestAddress link_ = 0;
    GuestPtr<fight::FighterRecord> fighter_;
};

// ---- the impact ring ----------------------------------------------------------------------

TEST_F(GroundEffectsTest, RingBuildsItsMeshAndEndsAfterSixtyOneUpdates) {
    const uint32_t used = UsedUnits();
    SpawnImpactRingTask(Point(1, 2, 3), 4.0f);
    ASSERT_EQ(Rings().size(), 1u);
    EXPECT_EQ(Live(), 1);
    GuestPtr<ImpactRingTask> ring(Rings()[0]);
    EXPECT_FLOAT_EQ(ring->rise.y, 0.125f * std::sqrt(2.0f)) << "the fourth root of the strength";
    EXPECT_FLOAT_EQ(ring->startRadius, 2.0f);
    Frame();
    EXPECT_EQ(ring->hasVertices, 1);
    EXPECT_EQ(ring->draw.elementCount, 2 * 13 * 12);
    EXPECT_EQ(ring->draw.drawSlot, 38);
    EXPECT_EQ(ring->draw.texture, 0x7E57u);
    EXPECT_EQ(ring->stampIndex, 11);
    EXPECT_EQ(Load8(ring.Address() + 105), 1);
    EXPECT_EQ(Load8(ring.Address() + 110), 1);
    EXPECT_FLOAT_EQ(ring->drawFloats[2], 1.0f);
    // Strip 3 was never moved: its vertices keep the start geometry.
    const uint32_t strip = 3 * 26;
    EXPECT_EQ(Vertex(ring.Address(), strip)->mark, 1u);
    EXPECT_EQ(Vertex(ring.Address(), strip + 2)->mark, 0u);
    EXPECT_EQ(Vertex(ring.Address(), strip + 24)->mark, 0u) << "the closing copy";
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip + 24)->position.x, Vertex(ring.Address(), strip)->position.x);
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip)->position.x, 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip)->u, 0.5f + (0.375f - 3 * 0.03125f));
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip + 1)->u, 0.5f + (0.375f - 4 * 0.03125f));
    GuestPtr<Float4> colour(PlaceFloat4(0, 0, 0, 0));
    framework::UnpackColour(colour, 0x10203003u);
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip)->colour.y, colour->y) << "the stage kind's colour word";
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), strip)->colour.w, 0.875f);
    EXPECT_EQ(ring->counter, 1) << "the start and the first update run in the spawn's first frame";
    const int frames = 1 + RunOut(GUEST_ADDRESS_OF(UpdateImpactRing), 100);
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(UsedUnits(), used);
    EXPECT_EQ(Live(), 0);
}

TEST_F(GroundEffectsTest, RingTrailGrowsAStripPerFrameAndASinkingRimTurnsTransparent) {
    SpawnImpactRingTask(Point(0, 1, 0), 1.0f);
    GuestPtr<ImpactRingTask> ring(Rings().at(0));
    Frame();  // counter 1: strip 1 follows strip 0; strip 2 not yet
    const float start2 = Vertex(ring.Address(), 2 * 26)->position.x;
    const float strip1 = Vertex(ring.Address(), 26)->position.x;
    Frame();  // counter 2
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), 2 * 26)->position.x, strip1)
        << "strip 2 takes strip 1's place (of the frame before) from frame 2 on";
    EXPECT_FLOAT_EQ(start2, 0.5f) << "before that it kept its start";
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), 3 * 26)->position.x, 0.5f);
    // The rim rises by the rise (which falls each frame) and sinks once the
    // rise turned negative: then its vertices are transparent at once.
    int frames = 0;
    while (Vertex(ring.Address(), 0)->position.y >= 1.0f && frames < 40) Frame(), ++frames;
    ASSERT_LT(frames, 40);
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), 0)->colour.w, 0.0f);
    EXPECT_GT(Vertex(ring.Address(), 5 * 26)->colour.w, 0.0f) << "the trail above the centre only fades";
}

TEST_F(GroundEffectsTest, RingWithoutVertexArrayEndsAtOnceWithoutWriting) {
    ExhaustPool();
    SpawnImpactRingTask(Point(0, 0, 0), 1.0f);
    ASSERT_EQ(Rings().size(), 1u);
    GuestPtr<ImpactRingTask> ring(Rings()[0]);
    Frame();
    EXPECT_TRUE(Rings().empty());
    EXPECT_EQ(ring->draw.elementCount, 0) << "no header written";
    // (guest page 0 is not mapped: a mesh written through address 0 would
    // have stopped the test)
    EXPECT_EQ(Live(), 0);
}

TEST_F(GroundEffectsTest, PausedRingNeitherMovesNorAges) {
    SpawnImpactRingTask(Point(0, 0, 0), 1.0f);
    GuestPtr<ImpactRingTask> ring(Rings().at(0));
    Frame();
    Pause(true);
    const float x = Vertex(ring.Address(), 0)->position.x;
    const uint64_t bits = fight::ObjectControl()->slotBits[0];
    fight::ObjectControl()->slotBits[0] = 0;
    Frame();
    EXPECT_EQ(ring->counter, 1);
    EXPECT_FLOAT_EQ(Vertex(ring.Address(), 0)->position.x, x);
    EXPECT_EQ(fight::ObjectControl()->slotBits[0], 0u);
    Pause(false);
    (void)bits;
}

// ---- the impact square --------------------------------------------------------------------

TEST_F(GroundEffectsTest, SquareGrowsFadesAndEndsAfterOneHundredTwoUpdates) {
    const uint32_t used = UsedUnits();
    SpawnImpactQuadTask(Point(1, 2, 3), 2.0f);
    GuestPtr<ImpactQuadTask> quad(Quads().at(0));
    Frame();
    ASSERT_EQ(quad->hasVertices, 1);
    EXPECT_EQ(quad->draw.elementCount, 4);
    EXPECT_EQ(quad->draw.drawSlot, 39);
    EXPECT_EQ(quad->stampIndex, 12);
    const float g = 0.03125f;
    // After one update: corner 0 at centre + (-1, 0, -1) - growth; corner 3 at + (1, 0, 1) + growth.
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->position.x, 0.0f - g);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->position.z, 2.0f - g);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 3)->position.x, 2.0f + g);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 1)->position.z, 4.0f + g);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->position.w, 1.0f);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->u, 0.0f);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 2)->u, 1.0f);
    EXPECT_EQ(Vertex(quad.Address(), 1)->mark, 1u);
    EXPECT_EQ(Vertex(quad.Address(), 2)->mark, 0u);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->colour.x, 0.625f);
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 0)->colour.w, 0.9375f);
    Frame();
    EXPECT_FLOAT_EQ(Vertex(quad.Address(), 3)->position.x - Vertex(quad.Address(), 0)->position.x, 2.0f + 4 * g)
        << "each side grows by twice the growth per frame";
    int frames = 2;
    while (!Quads().empty() && frames < 200) {
        if (frames == 101) {
            EXPECT_LT(quad->alpha, 0.0f) << "nothing clamps the alpha";
        }
        Frame(), ++frames;
    }
    EXPECT_EQ(frames, 102);
    EXPECT_EQ(UsedUnits(), used);
    EXPECT_EQ(Live(), 0);
}

TEST_F(GroundEffectsTest, SquareWithoutVertexArrayEndsOnItsFirstUpdate) {
    ExhaustPool();
    SpawnImpactQuadTask(Point(0, 0, 0), 1.0f);
    EXPECT_EQ(Live(), 1);
    Frame();
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(Live(), 0) << "the end frees nothing but counts down";
}

// ---- the impact entry ---------------------------------------------------------------------

TEST_F(GroundEffectsTest, ImpactStrengthComesFromTheClampedWeight) {
    FakeRoutine<decltype(sound::PlaySimpleSound)> sound(&sound::PlaySimpleSound);
    struct Case {
        int16_t weight;
        int16_t used;
    };
    for (const Case c : {Case{10, 30}, Case{100, 100}, Case{250, 170}}) {
        Store16(link_ + 124, static_cast<uint16_t>(c.weight));
        SpawnGroundImpactEffects(fighter_);
        const float d = std::sqrt(static_cast<float>(c.used) * 0.02f);
        ASSERT_EQ(Rings().size(), 1u) << c.weight;
        EXPECT_FLOAT_EQ(GuestPtr<ImpactRingTask>(Rings()[0])->startRadius, d * 0.5f) << c.weight;
        EXPECT_FLOAT_EQ(GuestPtr<ImpactQuadTask>(Quads().at(0))->size, d) << c.weight;
        EXPECT_FLOAT_EQ(GuestPtr<ImpactRingTask>(Rings()[0])->centre.x, 2.0f) << "bone 2";
        const std::vector<GuestAddress> b = Bursts();
        ASSERT_EQ(b.size(), 2u);
        const float e = d <= 1.0f ? d : std::sqrt(d - (d - 1.0f) * 0.5f);
        GuestPtr<EffectKindTask> first(b[0]), second(b[1]);
        EXPECT_FLOAT_EQ(first->speed, 0.5f * e);
        EXPECT_EQ(first->count, static_cast<int16_t>(20.0f * e));
        EXPECT_EQ(first->colour, 0x10203003u) << "the stage kind's colour word";
        EXPECT_EQ(first->mode, 1);
        EXPECT_EQ(second->mode, 0);
        EXPECT_EQ(Live(), 4);
        for (GuestAddress t : Tasks(GUEST_ADDRESS_OF(UpdateImpactRing)))
            GuestPtr<TaskNode>(t)->command = framework::kTaskCommandEnd;
        for (GuestAddress t : Quads()) GuestPtr<TaskNode>(t)->command = framework::kTaskCommandEnd;
        for (GuestAddress t : b) GuestPtr<TaskNode>(t)->command = framework::kTaskCommandEnd;
        Frame();
        EXPECT_EQ(Live(), 0);
    }
    EXPECT_EQ(sound.callCount(), 3u);
    EXPECT_EQ(std::get<0>(sound.calls()[0]), 6);
    EXPECT_EQ(std::get<1>(sound.calls()[0]), 1);
}

TEST_F(GroundEffectsTest, WithOneHundredTwentyEightLiveTasksOnlyTheSoundPlays) {
    FakeRoutine<decltype(sound::PlaySimpleSound)> sound(&sound::PlaySimpleSound);
    EffectKinds()->liveEffectTaskCount = 128;
    SpawnGroundImpactEffects(fighter_);
    EXPECT_TRUE(Rings().empty());
    EXPECT_TRUE(Quads().empty());
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(sound.callCount(), 1u);
}

// ---- the attachment tip -------------------------------------------------------------------

class TipContactTest : public GroundEffectsTest {
protected:
    TipContactTest() {
        header_ = Alloc(64);
        std::memset(HostPtr(header_), 0, 64);
        Store16(header_ + 30, 4);
        faces_ = Alloc(64 * 4);
        std::memset(HostPtr(faces_), 0, 256);
        fight::StageGroundGrid()->header = GuestPtr<fight::GroundGridHeader>(header_);
        fight::StageGroundGrid()->faces = GuestPtr<fight::GroundFace>(faces_);
        fighter_->byteVariables[27] = 1;  // +187
        fighter_->colourA = 11;
        cast_.Invokes([this](GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress hit, GuestAddress, int32_t,
                             int32_t) -> int32_t {
            *GuestPtr<Float4>(hit) = Float4{7.0f, 8.0f, 9.0f, 1.0f};
            return face_;
        });
        query_.Invokes([this](GuestAddress) -> int32_t { return groundKind_; });
        input::PadTime()->frameCounter = 100;
    }
    void FaceKind(int32_t face, uint32_t kind) { Store32(faces_ + 64 * static_cast<uint32_t>(face) + 12, kind << 4); }

    GuestAddress header_ = 0, faces_ = 0;
    int32_t face_ = -1, groundKind_ = 0;
    FakeRoutine<int32_t(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, GuestAddress, int32_t,
                        int32_t)>
        cast_{GUEST_ADDRESS_OF(fight::CastSegmentInCell)};
    FakeRoutine<int32_t(GuestAddress)> query_{GUEST_ADDRESS_OF(fight::QueryGroundGrid)};
    FakeRoutine<decltype(sound::PlayPositionalSound)> sound_{&sound::PlayPositionalSound};
};

TEST_F(TipContactTest, TipComesFromTheSelectorsOffsetAndIsAlwaysRemembered) {
    struct Case {
        int16_t selector;
        uint32_t entry;
        uint8_t flag;
    };
    for (const Case c :
         {Case{3, 3, 0}, Case{31, 31, 0}, Case{32, 32, 0}, Case{200, 32, 0}, Case{-1, 32, 0}, Case{-32768, 32, 1}}) {
        fighter_->colourA = c.selector;
        fighter_->byteVariables[27] = c.flag;
        EmitFighterGroundEffect(fighter_.Address());
        EXPECT_FLOAT_EQ(GroundEffects()->previousTips[0].y, 1.0f - 0.125f * static_cast<float>(c.entry)) << c.selector;
        EXPECT_FLOAT_EQ(GroundEffects()->previousTips[0].x, 23.0f) << "attachment matrix 23";
    }
    EXPECT_EQ(cast_.callCount(), 0u);
    EXPECT_TRUE(Bursts().empty());
}

TEST_F(TipContactTest, ContactSoundsOnceAndBurstsOnEveryCrossing) {
    face_ = 2;
    FaceKind(2, 3);
    for (int f = 0; f < 5; ++f) {
        EmitFighterGroundEffect(fighter_.Address());
        Frame();
    }
    EXPECT_EQ(sound_.callCount(), 1u) << "a continuous contact sounds only once";
    EXPECT_EQ(std::get<1>(sound_.calls()[0]), 311);
    EXPECT_EQ(std::get<7>(cast_.calls()[0]), 15);
    const std::vector<GuestAddress> b = Bursts();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(GuestPtr<EffectKindTask>(b.back())->mode, kBurstScreenAligned);
    EXPECT_EQ(Live(), 0) << "ground bursts are counted apart";
    // A gap of more than ten frames sounds again.
    face_ = -1;
    for (int f = 0; f < 11; ++f) EmitFighterGroundEffect(fighter_.Address()), Frame();
    face_ = 2;
    EmitFighterGroundEffect(fighter_.Address());
    EXPECT_EQ(sound_.callCount(), 2u);
}

TEST_F(TipContactTest, FacesThatDoNotCount) {
    struct Case {
        const char* what;
        int16_t selector;
        int32_t face;
        uint32_t kind;
        size_t sounds;
    };
    const Case cases[] = {
        {"kind 12", 11, 1, 12, 0},      {"kind 14", 12, 1, 14, 0},   {"kind 15", 17, 1, 15, 0},
        {"face 0", 18, 0, 3, 0},        {"face count", 11, 4, 3, 0}, {"selector 13 is not tested", 13, 1, 3, 0},
        {"kind 4 counts", 18, 3, 4, 1},
    };
    for (const Case& c : cases) {
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 20;
        fighter_->colourA = c.selector;
        face_ = c.face;
        if (c.face < 4) FaceKind(c.face, c.kind);
        const size_t sounds = sound_.callCount(), bursts = Bursts().size();
        EmitFighterGroundEffect(fighter_.Address());
        EXPECT_EQ(sound_.callCount() - sounds, c.sounds) << c.what;
        EXPECT_EQ(Bursts().size() - bursts, c.sounds) << c.what;
    }
}

// Before any stage has set its ground up the grid has no header: a scraping
// tip casts nothing and raises nothing, and its tip is still remembered.
TEST_F(TipContactTest, AGridWithoutItsHeaderIsNotCast) {
    fight::StageGroundGrid()->header = GuestPtr<fight::GroundGridHeader>(GuestAddress{0});
    face_ = 1;
    FaceKind(1, 3);
    for (int16_t selector : {11, 12, 17, 18}) {
        fighter_->colourA = selector;
        EmitFighterGroundEffect(fighter_.Address());
        EXPECT_FLOAT_EQ(GroundEffects()->previousTips[0].x, 23.0f) << selector;
    }
    EXPECT_EQ(cast_.callCount(), 0u);
    EXPECT_EQ(sound_.callCount(), 0u);
    EXPECT_TRUE(Bursts().empty());
}

TEST_F(TipContactTest, EightGroundBurstsAtMostButTheContactStillSounds) {
    face_ = 1;
    FaceKind(1, 3);
    *GroundBurstCount() = 8;
    EmitFighterGroundEffect(fighter_.Address());
    EXPECT_TRUE(Bursts().empty());
    EXPECT_EQ(sound_.callCount(), 1u);
    EXPECT_EQ(GroundEffects()->contactFrames[0], input::PadTime()->frameCounter);
}

TEST_F(TipContactTest, KindFiveParticlesAtMostOnceInElevenFrames) {
    FakeRoutine<decltype(EmitFreeSlotParticles)> flutter(&EmitFreeSlotParticles);
    fighter_->colourA = 8;  // tip y 1.0 - 1.0 = 0.0 < 0.5
    groundKind_ = 5;
    input::PadTime()->frameCounter = 100;
    for (int f = 0; f < 22; ++f) {
        EmitFighterGroundEffect(fighter_.Address());
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }
    EXPECT_EQ(flutter.callCount(), 2u) << "frames 100 and 111";
    EXPECT_EQ(std::get<1>(flutter.calls()[0]), 4);
    groundKind_ = 4;
    input::PadTime()->frameCounter = 200;
    EmitFighterGroundEffect(fighter_.Address());
    EXPECT_EQ(flutter.callCount(), 2u);
    // Above the threshold nothing asks the ground.
    const size_t queries = query_.callCount();
    fighter_->colourA = 0;  // tip y 1.0
    EmitFighterGroundEffect(fighter_.Address());
    EXPECT_EQ(query_.callCount(), queries);
}

}  // namespace
