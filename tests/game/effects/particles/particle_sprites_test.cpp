// The single-sprite particle tasks: the animation counter, fades, flares, the
// pulse timer, flakes, glows and the drip chain, alone and through the task
// runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/task_end.h"
#include "game/records/image_constants.h"
#include "particle_fixture.h"

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using particle_testing::ParticleTest;

namespace {

// ---- the animation counter ----

class SpriteAnimTest : public ParticleTest {};

TEST_F(SpriteAnimTest, InitFloorsTheRateAndStoresAPeriodOfAtLeastOne) {
    struct Case {
        float rate;
        uint16_t period;
    } cases[] = {
        {2.0f, 60},   // 120 / 2
        {0.1f, 240},  // below the floor 0.5: 120 / 0.5
        {1.0e9f, 1},  // the quotient truncates to 0
        {NAN, 1},     // NaN: low half of 0x80000000
    };
    for (const Case& c : cases) {
        GuestPtr<SpriteAnim> a(Alloc(8));
        a->frame = 9, a->loop = 9, a->counter = 77;
        InitSpriteAnim(a, 4, 2, c.rate);
        EXPECT_EQ(a->period, c.period) << c.rate;
        EXPECT_EQ(a->frameCount, 4);
        EXPECT_EQ(a->loopCount, 2);
        EXPECT_EQ(a->frame, 0);
        EXPECT_EQ(a->loop, 0);
        EXPECT_EQ(a->counter, 0);
    }
}

TEST_F(SpriteAnimTest, AdvanceStepsColumnsWrapsRowsAndKeepsEightFullPeriods) {
    // tick = trunc(-10 x frame step): the counter grows by 10 x step.
    struct Case {
        float step;
        uint16_t period;
        uint8_t frame0, loop0;
        uint8_t frame, loop;
        uint16_t counter;
    } cases[] = {
        {1.0f, 20, 0, 0, 0, 0, 10},  // half a column
        {2.0f, 20, 0, 0, 1, 0, 0},   // one column
        {8.0f, 10, 0, 0, 0, 0, 0},   // eight periods on 4 x 2: back where it was
        {3.0f, 10, 3, 0, 2, 1, 0},   // three columns from column 3: a row crossed in one step
        {1.0f, 10, 3, 1, 0, 0, 0},   // one column from the last cell: rows wrap to 0
    };
    for (const Case& c : cases) {
        input::PadTime()->frameStep = c.step;
        GuestPtr<SpriteAnim> a(Alloc(8));
        a->frameCount = 4, a->loopCount = 2, a->period = c.period;
        a->frame = c.frame0, a->loop = c.loop0;
        AdvanceSpriteAnim(a);
        EXPECT_EQ(a->frame, c.frame) << c.step;
        EXPECT_EQ(a->loop, c.loop) << c.step;
        EXPECT_EQ(a->counter, c.counter) << c.step;
    }
}

TEST_F(SpriteAnimTest, TheCounterWrapsAtSixteenBits) {
    GuestPtr<SpriteAnim> a(Alloc(8));
    a->frameCount = 200, a->loopCount = 1, a->period = 1000, a->counter = 65530;
    AdvanceSpriteAnim(a);  // 65540 wraps to 4
    EXPECT_EQ(a->counter, 4);
    EXPECT_EQ(a->frame, 0);
}

// ---- fades, brightness, flares ----

class SpriteUpdaterTest : public ParticleTest {};

TEST_F(SpriteUpdaterTest, FadeOutWritesTwoThirdsOneThirdZeroMinusOneThirdAndEnds) {
    GuestPtr<TaskNode> node = SpawnSprite(GUEST_ADDRESS_OF(UpdateSpriteFadeOut));
    GuestPtr<SingleSpriteNode> s(node.Address());
    s->fadeLimit = 3;
    const float expected[] = {2.0f / 3.0f, 1.0f / 3.0f, 0.0f, -1.0f / 3.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node->command, 0) << i;
        AsRunning(node, [&] { UpdateSpriteFadeOut(node); });
        EXPECT_FLOAT_EQ(s->sprite.colour.w, expected[i]);
        EXPECT_FLOAT_EQ(s->fade, expected[i]);
    }
    EXPECT_EQ(node->command, framework::kTaskCommandEnd);
}

TEST_F(SpriteUpdaterTest, AFadeLimitOfZeroWritesAlphaZeroAndStillEnds) {
    GuestPtr<TaskNode> node = SpawnSprite(GUEST_ADDRESS_OF(UpdateSpriteFadeOut));
    GuestPtr<SingleSpriteNode> s(node.Address());
    s->sprite.colour.w = 0.7f;
    AsRunning(node, [&] { UpdateSpriteFadeOut(node); });
    EXPECT_EQ(s->sprite.colour.w, 0.0f);
    EXPECT_EQ(s->fade, 0.0f);
    EXPECT_EQ(node->command, framework::kTaskCommandEnd);
}

TEST_F(SpriteUpdaterTest, BrightnessRampsTheLevelBetweenOneAndRampEnd) {
    // RampEnd (0x82003f2c) is 3.0 here, the half 0.5.
    struct Case {
        float level, value;
    } cases[] = {{0.999f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.5f}, {3.0f, 1.0f}, {3.0001f, 1.0f}, {-5.0f, 0.0f}};
    for (const Case& c : cases) {
        GuestPtr<TaskNode> node = SpawnSprite(0);
        GuestPtr<SingleSpriteNode> s(node.Address());
        s->sprite.offset.w = c.level;
        s->sprite.colour.w = 0.25f;
        UpdateSpriteBrightness(node);
        EXPECT_FLOAT_EQ(s->sprite.colour.x, c.value) << c.level;
        EXPECT_FLOAT_EQ(s->sprite.colour.z, c.value) << c.level;
        EXPECT_EQ(s->sprite.colour.w, 0.25f);
    }
}

TEST_F(SpriteUpdaterTest, ChainRampSharesTheHeadAlphaAndStepsTheChain) {
    GuestPtr<TaskNode> node = SpawnSprite(0);
    GuestPtr<SingleSpriteNode> s(node.Address());
    // Three entries in a block of their own.
    GuestAddress entries = Alloc(3 * 80);
    s->head.draw.elements = entries;
    s->chainLength = 2;
    GuestPtr<ParticleRecord> e(entries);
    e->offset.w = 4.0f;  // above RampEnd: s = 1
    e->colour.w = 0.6f;
    UpdateChainColourRamp(node);
    EXPECT_EQ(e->colour.x, 1.0f);
    EXPECT_FLOAT_EQ(e[1].colour.x, (1.0f / 3.0f) * 0.5f);
    EXPECT_FLOAT_EQ(e[2].colour.y, (2.0f / 3.0f) * 0.5f);
    EXPECT_EQ(e[2].colour.w, 0.6f);
}

TEST_F(SpriteUpdaterTest, AlphaFollowsTheWatchedFloatTimesTheHalf) {
    GuestPtr<TaskNode> node = SpawnSprite(0);
    GuestPtr<SingleSpriteNode> s(node.Address());
    GuestAddress level = Alloc(4);
    StoreFloat(level, 0.8f);
    s->alphaSource = level;
    UpdateAlphaFromSource(node);
    EXPECT_FLOAT_EQ(s->sprite.colour.w, 0.4f);
}

TEST_F(SpriteUpdaterTest, FlareSkipsItsFirstFrameHidesOnZeroAndFadesByDistance) {
    ParticleImageData& c = g_particleImageData;
    GuestPtr<TaskNode> node = SpawnSprite(0);
    GuestPtr<SingleSpriteNode> s(node.Address());
    GuestAddress intensity = Alloc(4);
    GuestAddress source = PlaceFloat4(c.flareTargetX - c.flareFadeNear, c.flareTargetY, 5.0f, 1.0f);
    s->flareIntensity = intensity;
    s->alphaSource = source;
    s->fade = 0.5f;
    s->flareShrink = 1.0f;
    StoreFloat(intensity, 0.8f);
    UpdateFlareElement(node);  // first frame: state only
    EXPECT_EQ(s->fadeCounter, 1);
    EXPECT_EQ(s->sprite.colour.w, 0.0f);

    StoreFloat(intensity, 0.0f);
    s->sprite.inUse = 1;
    UpdateFlareElement(node);
    EXPECT_EQ(s->sprite.inUse, 0);
    EXPECT_EQ(s->sprite.base.x, 0.0f);  // position untouched

    // L exactly FlareFadeNear: alpha v, size curve FlareSizeRange + FlareSizeBase.
    StoreFloat(intensity, 0.8f);
    UpdateFlareElement(node);
    EXPECT_EQ(s->sprite.inUse, 1);
    EXPECT_FLOAT_EQ(s->sprite.colour.w, 0.8f);
    const float g = c.flakeFallBase + c.flakeSizeScale;
    EXPECT_FLOAT_EQ(s->sprite.scaleValue, 1.0f - (1.0f - g));
    EXPECT_FLOAT_EQ(s->sprite.base.x, c.flareTargetX - c.flareFadeNear / 2.0f);
    EXPECT_FLOAT_EQ(s->sprite.base.z, 5.0f);

    // Far beyond FlareFadeFar: alpha 0, size FlareSizeBase.
    LoadFloat(source);
    StoreFloat(source, c.flareTargetX - 1000.0f);
    UpdateFlareElement(node);
    EXPECT_EQ(s->sprite.colour.w, 0.0f);
    EXPECT_FLOAT_EQ(s->sprite.shade, c.flakeSizeScale);
}

// ---- the pulse timer ----

class PulseTimerTest : public ParticleTest {
protected:
    GuestPtr<PulseTimerNode> Timer() {
        GuestPtr<TaskNode> node = SpawnSprite(0);
        return GuestPtr<PulseTimerNode>(node.Address());
    }
    void Step(GuestPtr<PulseTimerNode> t) { UpdatePulseTimer(GuestPtr<TaskNode>(t.Address())); }
};

TEST_F(PulseTimerTest, BitsZeroAndTwoActAsBitTwo) {
    GuestPtr<PulseTimerNode> t = Timer();
    t->pulseRequest = 5;
    Step(t);
    EXPECT_EQ(t->pulseState, 5);
    EXPECT_EQ(t->pulseCounter, 0u);
    EXPECT_EQ(t->pulseRequest, 0u);
    // D4 = fps x PulseScale x (r x EmitGapSpread + EmitGapBase).
    EXPECT_GT(t->pulseDuration, 0);
}

TEST_F(PulseTimerTest, BitZeroHoldsThenIdlesAndALateRequestWaitsForIdle) {
    g_particleImageData.pulseScale = 0.0f;  // every duration 0: a phase ends the next frame
    GuestPtr<PulseTimerNode> t = Timer();
    t->pulseRequest = 1;
    Step(t);
    EXPECT_EQ(t->pulseState, 4);
    Step(t);
    EXPECT_EQ(t->pulseState, 5);
    t->pulseRequest = 2;  // taken only after the return to idle
    Step(t);
    EXPECT_EQ(t->pulseState, 0);
    EXPECT_EQ(t->pulseRequest, 2u);
    Step(t);  // bit 1: wait 0, then straight through 3 into 5
    EXPECT_EQ(t->pulseState, 5);
    EXPECT_EQ(t->pulseRequest, 0u);
}

// ---- flakes and glows ----

class FlakeGlowTest : public ParticleTest {};

TEST_F(FlakeGlowTest, FlakeSetUpDrawsFourValuesAndSpinsByTheDirection) {
    struct Case {
        float dirX;
        float spinSign;
    } cases[] = {{1.0f, -1.0f}, {0.0f, 1.0f}, {-2.0f, 1.0f}};
    for (const Case& c : cases) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(99);
        const float u1 = framework::RandomFloatB(), u2 = framework::RandomFloatB();
        const float u3 = framework::RandomFloatB(), u4 = framework::RandomFloatB();
        framework::ResetRandomState();
        framework::SeedRandomGenerators(99);
        GuestPtr<TaskNode> node = SpawnSprite(0);
        input::PadTime()->frameStep = 2.0f;
        GuestAddress dir = PlaceFloat4(c.dirX, 1.0f, 0.0f, 0.0f);
        SetUpSpinningFlake(node, GuestPtr<RenderSet>(set_), GuestPtr<Float4>(PlaceFloat4(1, 2, 3, 1)),
                           GuestPtr<Float4>(dir));
        GuestPtr<FlakeNode> f(node.Address());
        const ParticleImageData& d = g_particleImageData;
        EXPECT_EQ(node->descriptor.Address(), ::game::image::kFlakeDescriptor);
        EXPECT_FLOAT_EQ(f->flakeSpin, c.spinSign * 2.0f * 0.5f);
        EXPECT_FLOAT_EQ(f->flakeSize, std::fma(u1, 0.05f, 0.9f) * d.flakeSizeScale);
        EXPECT_FLOAT_EQ(f->flakeVelocity.y, 2.0f * (d.flakeSpeedScale * std::fma(u2, d.emitGapSpread, d.emitGapBase)));
        EXPECT_FLOAT_EQ(f->flakeFall, (2.0f * std::fma(u3, 3.0f, d.flakeFallBase)) * d.shimmerLowConstant);
        EXPECT_EQ(f->sprite.turn, u4);
        EXPECT_EQ(f->head.draw.elements, node.Address() + 112);
        EXPECT_EQ(f->head.draw.transform, kDripListTableAddress);
        EXPECT_EQ(f->sprite.inUse, 1);
        EXPECT_EQ(f->sprite.base.y, 2.0f);
    }
}

TEST_F(FlakeGlowTest, AFlakeMovesOnceAndEndsWhenItsAlphaFallsBelowTheThreshold) {
    GuestPtr<TaskNode> node = SpawnTaskWith(::game::image::kFlakeDescriptor);
    GuestPtr<FlakeNode> f(node.Address());
    f->head.draw.elements = node.Address() + 112;
    f->flakeFade = 0.011f, f->flakeFadeFactor = 0.5f;  // threshold 0.01
    f->flakeFall = 0.25f, f->flakeVelocity.y = 1.0f, f->flakeSpin = 0.1f;
    Frame();  // start (no start routine), update
    EXPECT_FLOAT_EQ(f->sprite.offset.y, 0.75f);
    EXPECT_FLOAT_EQ(f->sprite.turn, 0.1f);
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
}

TEST_F(FlakeGlowTest, AGlowEndsInRunRampEndTimesFps) {
    input::PadTime()->framesPerSecond = 2;  // 3.0 x 2 = run 6
    GuestPtr<TaskNode> node = framework::SpawnTask(GuestPtr<TaskNode>(0u), 0x0303, 0, 0, 0, 0, 0);
    GuestAddress level = Alloc(4);
    StoreFloat(level, 0.5f);
    InitTimedSpriteTask(node, GuestPtr<RenderSet>(set_), GuestPtr<Float4>(PlaceFloat4(1, 2, 3, 1)), 4.0f, 6.0f, level);
    GuestPtr<GlowNode> g(node.Address());
    EXPECT_EQ(node->hookEnabled, 1);
    EXPECT_EQ(g->sprite.sizes[0], 2.0f);
    EXPECT_EQ(g->sprite.sizes[1], 3.0f);
    EXPECT_EQ(g->position.z, 3.0f);
    for (int run = 1; run <= 5; ++run) {
        Frame();
        EXPECT_FALSE(framework::IsFreeTask(node)) << run;
    }
    EXPECT_FLOAT_EQ(g->sprite.colour.w, 0.25f);  // the draw routine: level x 0.5
    Frame();
    EXPECT_TRUE(framework::IsFreeTask(node));
}

// ---- the drip chain ----

class DripTest : public ParticleTest {};

TEST_F(DripTest, TheEmitterWalksPairsAndAnOddLastPointSpawnsNothing) {
    for (int count : {4, 5, 1, 0}) {
        GuestAddress set = BuildPointSet(count);
        GuestPtr<TaskNode> emitter(SpawnWordTask(set, GuestPtr<TaskNode>(0u)));
        ASSERT_TRUE(emitter);
        Frame();  // the start slot walks the pairs
        std::vector<GuestAddress> sparks = Children(emitter);
        ASSERT_EQ(sparks.size(), static_cast<size_t>(count / 2)) << count;
        std::sort(sparks.begin(), sparks.end(), [](GuestAddress a, GuestAddress b) {
            return GuestPtr<DripEmitterNode>(a)->formPoint.x < GuestPtr<DripEmitterNode>(b)->formPoint.x;
        });
        for (size_t k = 0; k < sparks.size(); ++k) {
            GuestPtr<DripEmitterNode> d(sparks[k]);
            EXPECT_EQ(d->formPoint.x, static_cast<float>(2 * k)) << count;
            EXPECT_EQ(d->landPoint.x, static_cast<float>(2 * k + 1)) << count;
        }
        framework::FreeTaskTree(emitter);
    }
}

TEST_F(DripTest, AReleaseIntervalOfZeroNeverReleasesAndShowsAlphaZero) {
    GuestPtr<TaskNode> node = SpawnSprite(0);
    GuestPtr<DripEmitterNode> d(node.Address());
    d->releaseInterval = 0;
    d->head.draw.elements = node.Address() + 112;
    for (int i = 0; i < 5; ++i) {
        AsRunning(node, [&] { UpdateDripEmitter(node); });
        EXPECT_EQ(d->sprite.colour.w, 0.0f);
    }
    EXPECT_TRUE(Children(node).empty());
}

TEST_F(DripTest, StreakLengthsFiveTwoHundredFiftyEightAndZero) {
    struct Case {
        float length;
        uint8_t streak;
    } cases[] = {{5.0f, 2}, {258.0f, 2}, {0.0f, 0}, {1.9f, 1}};
    for (const Case& c : cases) {
        GuestAddress set = BuildPointSet(2);
        StoreFloat(Load32(set) + offsetof(EffectSetHeader, streakLength), c.length);
        GuestPtr<TaskNode> node = SpawnSprite(0);
        SetUpFallingDrop(node, GuestPtr<Float4>(PlaceFloat4(0, 5, 0, 1)), GuestPtr<Float4>(PlaceFloat4(0, 1, 0, 1)),
                         GuestPtr<RenderSet>(set));
        GuestPtr<FallingDropNode> d(node.Address());
        EXPECT_EQ(d->streakCount, c.streak) << c.length;
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(d->sprites[i].inUse, i <= c.streak ? 1 : 0) << c.length;
        EXPECT_EQ(d->anim.frameCount, 4);
        EXPECT_EQ(d->anim.loopCount, 2);
        EXPECT_EQ(d->terminalSpeed, 0.05f);  // no translation y: EmitSpreadConstant
        EXPECT_EQ(node->hookEnabled, 1);
    }
}

TEST_F(DripTest, ADropFallsAndLandsAsASplashOrARipple) {
    guest::testing::FakeRoutine ripple(&SetUpImpactRipple);
    struct Case {
        float land;
        bool splash;
    } cases[] = {{-1.0f, true}, {1.0f, false}};  // SplashHeightLimit 0
    for (const Case& c : cases) {
        GuestAddress set = BuildPointSet(2);
        GuestPtr<TaskNode> parent = SpawnTaskWith(0);
        GuestPtr<TaskNode> drop = framework::SpawnTask(parent, 0x0303, 0, 0, 0, 0, 0);
        SetUpFallingDrop(drop, GuestPtr<Float4>(PlaceFloat4(0, 1.5f, 0, 1)),
                         GuestPtr<Float4>(PlaceFloat4(0, c.land, 0, 1)), GuestPtr<RenderSet>(set));
        const size_t ripplesBefore = ripple.callCount();
        Frames(200);
        EXPECT_TRUE(framework::IsFreeTask(drop)) << c.land;
        std::vector<GuestAddress> kids = Children(parent);
        if (c.splash) {
            ASSERT_EQ(kids.size(), 1u);
            GuestPtr<SplashNode> s(kids[0]);
            EXPECT_EQ(s->splashPoint.y, c.land);  // snapped to the landing height
            EXPECT_GE(s->variant, 2);
            EXPECT_LE(s->variant, 4);
            EXPECT_EQ(s->splashScaleY, 1.0f);
            EXPECT_EQ(s->splashScaleZ, g_particleImageData.splashScaleZDefault);
            EXPECT_EQ(s->head.draw.shown, 1);
            EXPECT_EQ(ripple.callCount(), ripplesBefore);
        } else {
            ASSERT_EQ(ripple.callCount(), ripplesBefore + 1);
            EXPECT_EQ(LoadFloat(std::get<1>(ripple.calls().back()).Address() + 4), c.land);
        }
        framework::FreeTaskTree(parent);
    }
}

TEST_F(DripTest, AnEmitterReleasesOnItsIntervalThroughTheRunner) {
    GuestAddress set = BuildPointSet(2);
    StoreFloat(Load32(set) + kSetTranslationX, 0.1f);
    GuestPtr<TaskNode> emitter(SpawnWordTask(set, GuestPtr<TaskNode>(0u)));
    Frame();
    std::vector<GuestAddress> sparks = Children(emitter);
    ASSERT_EQ(sparks.size(), 1u);
    GuestPtr<DripEmitterNode> d(sparks[0]);
    const int32_t interval = d->releaseInterval;
    ASSERT_GT(interval, 0);
    Frames(interval + 1);
    EXPECT_GE(Children(GuestPtr<TaskNode>(sparks[0])).size() + Children(emitter).size(), 2u);
}

}  // namespace
