// Single-sprite particle tasks: the sprite animation counter, the fade,
// brightness and flare updaters, the pulse timer, spinning flakes, glows and
// the drip chain (emitter, falling drop and impact splash).
#include "game/effects/particles/particle_sprites.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/effects/render_sets.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

template <class T>
GuestPtr<T> As(GuestPtr<TaskNode> node) {
    return GuestPtr<T>(node.Address());
}

float FrameStep() { return input::PadTime()->frameStep; }
float Fps() { return static_cast<float>(input::PadTime()->framesPerSecond); }
float Half() { return LoadFloat(kAnimMinRateAddress); }  // AnimMinRate and its aliases

GuestPtr<EffectSetHeader> HeaderOf(GuestPtr<RenderSet> set) {
    return GuestPtr<EffectSetHeader>(set ? static_cast<GuestAddress>(set->header) : 0u);
}
// A header float; 0.0 when the set has no header.
float HeaderFloat(GuestPtr<EffectSetHeader> h, uint32_t offset) { return h ? LoadFloat(h.Address() + offset) : 0.0f; }

// The sprite list of a single inline sprite (or `count` inline sprites).
void WriteInlineSpriteList(GuestPtr<TaskNode> node, uint16_t count, GuestAddress table) {
    GuestPtr<EffectDrawRecord> d(node.Address() + kEffectDrawRecordOffset);
    d->word00 = 0;
    d->elementForm = 2;
    d->elementCount = count;
    d->byte0A = 1;
    d->elements = node.Address() + 112;
    d->transform = table;
    d->pad_19[0] = d->pad_19[1] = d->pad_19[2] = 0;
    d->byte1D = 0;
}

// Entry `index` of the node's sprite list, placed as the particle tasks place it.
void PlaceSprite(GuestPtr<TaskNode> node, uint32_t index, GuestAddress position, float width, float height, float scale,
                 float param5) {
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), index, position, width, height,
                           kDefaultSpriteColourAddress, 1, 0, scale, scale, param5, 0);
}

GuestPtr<ParticleRecord> Entries(GuestPtr<TaskNode> node) {
    return GuestPtr<ParticleRecord>(GuestPtr<EffectDrawRecord>(node.Address() + kEffectDrawRecordOffset)->elements);
}

}  // namespace

// ---- 0x82177820 .. 0x82177de8 ----

int32_t SpriteAnimTick() { return TruncateToInt32(g_particleImageData.animTickConstant * FrameStep()); }

void AdvanceSpriteAnim(GuestPtr<SpriteAnim> anim) {
    SpriteAnim a = *anim;
    StepSpriteAnim(a, SpriteAnimTick());
    *anim = a;
}
GUEST_ROUTINE_AT(0x82177820, AdvanceSpriteAnim);

void UpdateSpriteFadeOut(GuestPtr<TaskNode> node) {
    GuestPtr<SingleSpriteNode> s = As<SingleSpriteNode>(node);
    const int32_t n = s->fadeCounter + 1;
    s->fadeCounter = n;
    const int32_t m = s->fadeLimit;
    if (m < n) EndRunningTask();
    // Departure: a limit of 0 writes alpha 0.0 (the console wrote the quotient's infinity or NaN).
    const float f = m == 0 ? 0.0f : 1.0f - static_cast<float>(n) / static_cast<float>(m);
    s->fade = f;
    Entries(node)->colour.w = f;
}
GUEST_ROUTINE_AT(0x821779c0, UpdateSpriteFadeOut);

namespace {
// The brightness of a level: 0 below 1.0, 1 above RampEnd, else a ramp.
float RampValue(float g) {
    if (g < 1.0f) return 0.0f;
    if (g > LoadFloat(kRampEndAddress)) return 1.0f;
    return (g - 1.0f) * Half();
}
}  // namespace

void UpdateSpriteBrightness(GuestPtr<TaskNode> node) {
    GuestPtr<ParticleRecord> e = Entries(node);
    const float v = RampValue(e->offset.w);
    e->colour.x = v, e->colour.y = v, e->colour.z = v;
}
GUEST_ROUTINE_AT(0x82177a30, UpdateSpriteBrightness);

void SetupPointSparkLife(GuestPtr<TaskNode> node) {
    GuestPtr<DripEmitterNode> d = As<DripEmitterNode>(node);
    // A set without a header reads its header fields as 0.
    GuestPtr<EffectSetHeader> h = HeaderOf(d->dataSet);
    float k = HeaderFloat(h, kSetTranslationX);
    if (k == 0.0f) k = LoadFloat(kRampEndAddress);
    const float r = framework::RandomFloatB();
    float s = std::fma(r, LoadFloat(kEmitSpreadConstantAddress), LoadFloat(kEmitBaseConstantAddress)) * k;
    if (flow::GetGameState()->attractFlag == 5) s = s * LoadFloat(kSparkAttractScaleAddress);
    d->releaseInterval = TruncateToInt32(Fps() * s);
    const float size = HeaderFloat(h, offsetof(EffectSetHeader, sizeFactor));
    d->dripSize = size == 0.0f ? 1.0f : size;
}
GUEST_ROUTINE_AT(0x82177b70, SetupPointSparkLife);

void SetUpDripEmitter(GuestPtr<TaskNode> node, GuestPtr<Float4> formPoint, GuestPtr<Float4> landPoint,
                      GuestPtr<RenderSet> dataSet) {
    GuestPtr<DripEmitterNode> d = As<DripEmitterNode>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kDripEmitterDescriptor);
    d->formPoint = *formPoint;
    d->landPoint = *landPoint;
    d->dataSet = dataSet;
    SetupPointSparkLife(node);
    d->releaseCounter = TruncateToInt32(framework::RandomFloatB() * static_cast<float>(d->releaseInterval));
    render::AssignSetEntry(node.Address(), dataSet.Address(), 4);
    WriteInlineSpriteList(node, 1, kDripListTableAddress);
    const float size = d->dripSize * Half();
    PlaceSprite(node, 0, node.Address() + offsetof(DripEmitterNode, formPoint), size, size, 1.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x82177c90, SetUpDripEmitter);

void UpdatePointPairEmitter(GuestPtr<TaskNode> node) {
    GuestPtr<RenderSet> set = As<PointPairEmitterNode>(node)->set;
    GuestStackFrame frame(32);
    GuestPtr<Float4> a = frame.Alloc<Float4>(), b = frame.Alloc<Float4>();
    // The count is read again before every pair; an odd last point spawns nothing.
    for (uint32_t i = 0;; i += 2) {
        GuestPtr<EffectSetHeader> h = HeaderOf(set);
        const uint32_t count = h ? h->pointCount : 0;
        if (i + 1 >= count) break;
        PrepareRenderEntry(set, static_cast<int32_t>(i), a, EffectScratchA());
        PrepareRenderEntry(set, static_cast<int32_t>(i + 1), b, EffectScratchA());
        GuestPtr<TaskNode> spark =
            framework::SpawnTask(framework::Scheduler()->current, 0x0303, 0, image::kDripEmitterName, 0, 0, 0);
        if (spark) SetUpDripEmitter(spark, a, b, set);
    }
}
GUEST_ROUTINE_AT(0x82177de8, UpdatePointPairEmitter);

// ---- 0x82178d58 .. 0x82179148 ----

void SetUpSpinningFlake(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, GuestPtr<Float4> position,
                        GuestPtr<Float4> direction) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<FlakeNode> f = As<FlakeNode>(node);
    const float fs = FrameStep();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kFlakeDescriptor);
    const float u1 = framework::RandomFloatB();
    const float s = std::fma(u1, LoadFloat(kEmitSpreadConstantAddress), LoadFloat(kEmitBaseConstantAddress));
    f->flakeFadeFactor = c.flakeFadeFactor;
    f->flakeFade = 1.0f;
    f->flakeSize = s * c.flakeSizeScale;
    const float u2 = framework::RandomFloatB();
    const float v = std::fma(u2, c.emitGapSpread, c.emitGapBase);
    const float speed = fs * (c.flakeSpeedScale * v);
    f->flakeVelocity.x = direction->x * speed, f->flakeVelocity.y = direction->y * speed;
    f->flakeVelocity.z = direction->z * speed, f->flakeVelocity.w = direction->w * speed;
    const float u3 = framework::RandomFloatB();
    const float w = std::fma(u3, LoadFloat(kRampEndAddress), c.flakeFallBase);
    f->flakeFall = (fs * w) * c.shimmerLowConstant;
    const float spin = fs * Half();
    f->flakeSpin = direction->x > 0.0f ? -spin : spin;
    render::AssignSetEntry(node.Address(), set.Address(), 2);
    WriteInlineSpriteList(node, 1, kDripListTableAddress);
    const float size = Half() * f->flakeSize;
    PlaceSprite(node, 0, position.Address(), size, size, LoadFloat(kEmitBaseConstantAddress), c.flakeParam5);
    f->sprite.turn = framework::RandomFloatB();
}
GUEST_ROUTINE_AT(0x82178d58, SetUpSpinningFlake);

void UpdateFanSparkTask(GuestPtr<TaskNode> node) {
    GuestPtr<FlakeNode> f = As<FlakeNode>(node);
    GuestPtr<ParticleRecord> e = Entries(node);
    f->flakeVelocity.y = f->flakeVelocity.y - f->flakeFall;
    e->offset.x = e->offset.x + f->flakeVelocity.x, e->offset.y = e->offset.y + f->flakeVelocity.y;
    e->offset.z = e->offset.z + f->flakeVelocity.z, e->offset.w = e->offset.w + f->flakeVelocity.w;
    e->turn = e->turn + f->flakeSpin;
    f->flakeFade = f->flakeFade * f->flakeFadeFactor;
    e->colour.w = f->flakeFade;
    if (LoadFloat(kFlakeEndThresholdAddress) > f->flakeFade) EndRunningTask();
}
GUEST_ROUTINE_AT(0x82178f28, UpdateFanSparkTask);

void InitTimedSpriteTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, GuestPtr<Float4> position, float width,
                         float height, GuestAddress level) {
    GuestPtr<GlowNode> g = As<GlowNode>(node);
    g->set = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kGlowDescriptor);
    g->position = *position;
    g->level = level;
    render::AssignSetEntry(node.Address(), set.Address(), 2);
    WriteInlineSpriteList(node, 1, kDripListTableAddress);
    PlaceSprite(node, 0, position.Address(), 0.5f * width, 0.5f * height, 1.0f, LoadFloat(kGlowParam5Address));
    g->frames = 0;
    node->hookEnabled = 1;
}
GUEST_ROUTINE_AT(0x82178fc8, InitTimedSpriteTask);

void UpdateTimedSpriteTask(GuestPtr<TaskNode> node) {
    GuestPtr<GlowNode> g = As<GlowNode>(node);
    const int32_t n = g->frames + 1;
    g->frames = n;
    if (static_cast<float>(n) == LoadFloat(kRampEndAddress) * Fps()) EndRunningTask();
}
GUEST_ROUTINE_AT(0x821790e0, UpdateTimedSpriteTask);

void UpdateAlphaFromSource(GuestPtr<TaskNode> node) {
    const GuestAddress source = As<SingleSpriteNode>(node)->alphaSource;
    Entries(node)->colour.w = Half() * LoadFloat(source);
}
GUEST_ROUTINE_AT(0x82179148, UpdateAlphaFromSource);

// ---- 0x8217a700 .. 0x8217ba50 ----

void UpdateFlareElement(GuestPtr<TaskNode> node) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<SingleSpriteNode> s = As<SingleSpriteNode>(node);
    if (s->fadeCounter == 0) {
        s->fadeCounter = 1;
        return;
    }
    if (s->fadeCounter != 1) return;
    GuestPtr<ParticleRecord> e = Entries(node);
    const float v = LoadFloat(s->flareIntensity);
    if (v == 0.0f) {
        e->inUse = 0;
        return;
    }
    e->inUse = 1;
    GuestPtr<Float4> src(s->alphaSource);
    const float sx = src->x, sy = src->y, sz = src->z, sw = src->w;
    const float dx = c.flareTargetX - sx, dy = c.flareTargetY - sy, dz = 0.0f, dw = 1.0f - sw;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float place = s->fade;
    e->base.x = dx * place + sx, e->base.y = dy * place + sy;
    e->base.z = dz * place + sz, e->base.w = dw * place + sw;
    const float past = len - c.flareFadeNear;
    float alpha;
    if (len > c.flareFadeFar) alpha = 0.0f;
    else if (len < c.flareFadeNear) alpha = v;
    else alpha = std::fma(-past, c.flareFadeSlope, 1.0f) * v;
    e->colour.w = alpha;
    float g;
    if (len > c.flareSizeFar) g = c.flakeSizeScale;
    else if (len < c.flareFadeNear) g = 1.0f;
    else g = std::fma(std::fma(-past, c.flareSizeSlope, 1.0f), c.flakeFallBase, c.flakeSizeScale);
    const float scale = std::fma(-(1.0f - g), s->flareShrink, 1.0f);
    e->scaleValue = scale;
    e->shade = scale;
}
GUEST_ROUTINE_AT(0x8217a700, UpdateFlareElement);

void InitSpriteAnim(GuestPtr<SpriteAnim> anim, uint8_t frameCount, uint8_t loopCount, float rate) {
    anim->frameCount = frameCount;
    anim->loopCount = loopCount;
    const float floor = LoadFloat(kAnimMinRateAddress);
    if (rate < floor) rate = floor;
    const float q =
        static_cast<float>(static_cast<double>(LoadFloat(image::kAnimPeriodConstant)) / static_cast<double>(rate));
    const uint16_t period = static_cast<uint16_t>(TruncateToInt32(q));
    anim->period = period == 0 ? 1 : period;
    anim->frame = 0;
    anim->loop = 0;
    anim->counter = 0;
}
GUEST_ROUTINE_AT(0x8217b018, InitSpriteAnim);

void SetUpFallingDrop(GuestPtr<TaskNode> node, GuestPtr<Float4> formPoint, GuestPtr<Float4> landPoint,
                      GuestPtr<RenderSet> dataSet) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<FallingDropNode> d = As<FallingDropNode>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(c.dropDescriptor);
    d->dataSet = dataSet;
    d->landHeight = landPoint->y;
    render::AssignSetEntry(node.Address(), dataSet.Address(), 2);
    GuestPtr<EffectSetHeader> h = HeaderOf(dataSet);
    const float terminal = HeaderFloat(h, kSetTranslationY);
    d->terminalSpeed = terminal == 0.0f ? LoadFloat(kEmitSpreadConstantAddress) : terminal;
    float s = HeaderFloat(h, kSetTranslationZ);
    if (s == 0.0f) s = 1.0f;
    uint8_t streak = static_cast<uint8_t>(TruncateToInt32(HeaderFloat(h, offsetof(EffectSetHeader, streakLength))));
    d->streakCount = streak > 2 ? 2 : streak;
    WriteInlineSpriteList(node, 3, c.dropListTable);
    for (uint32_t i = 0; i <= d->streakCount; ++i)
        PlaceSprite(node, i, formPoint.Address(), s * Half(), s * Half(), 1.0f, 1.0f);
    InitSpriteAnim(GuestPtr<SpriteAnim>(node.Address() + offsetof(FallingDropNode, anim)), 4, 2, c.dropAnimRate);
    d->lastCell = static_cast<uint8_t>(d->anim.frameCount * d->anim.loop + d->anim.frame);
    const float u1 = framework::RandomFloatB(), u2 = framework::RandomFloatB(), u3 = framework::RandomFloatB();
    d->shimmerAmplitude = std::fma(u1, LoadFloat(kEmitSpreadConstantAddress), -c.shimmerLowConstant) +
                          LoadFloat(kEmitBaseConstantAddress);
    d->phaseA = 0.0f;
    d->phaseB = 0.0f;
    d->phaseStepA = std::fma(u2, c.shimmerStepConstant, c.shimmerLowConstant);
    d->fallSpeed = 0.0f;
    node->hookEnabled = 1;
    d->phaseStepB = std::fma(u3, c.shimmerStepConstant, c.shimmerHighConstant);
}
GUEST_ROUTINE_AT(0x8217b528, SetUpFallingDrop);

void UpdateDripEmitter(GuestPtr<TaskNode> node) {
    GuestPtr<DripEmitterNode> d = As<DripEmitterNode>(node);
    const int32_t counter = d->releaseCounter + 1;
    d->releaseCounter = counter;
    if (counter == d->releaseInterval) {
        GuestPtr<TaskNode> drop =
            framework::SpawnTask(framework::Scheduler()->current, 0x0303, 0, image::kFallingDropName, 0, 0, 0);
        if (drop)
            SetUpFallingDrop(drop, GuestPtr<Float4>(node.Address() + offsetof(DripEmitterNode, formPoint)),
                             GuestPtr<Float4>(node.Address() + offsetof(DripEmitterNode, landPoint)), d->dataSet);
        d->releaseCounter = 0;
        SetupPointSparkLife(node);
        return;
    }
    // Departure: an interval of 0 (never released) shows alpha 0.0 (the console wrote the quotient's infinity or NaN).
    const int32_t interval = d->releaseInterval;
    Entries(node)->colour.w = interval == 0 ? 0.0f : static_cast<float>(counter) / static_cast<float>(interval);
}
GUEST_ROUTINE_AT(0x8217ba50, UpdateDripEmitter);

// ---- routines whose addresses are not known ----

void UpdateChainColourRamp(GuestPtr<TaskNode> node) {
    GuestPtr<ParticleRecord> e = Entries(node);
    const float s = RampValue(e->offset.w);
    e->colour.x = s, e->colour.y = s, e->colour.z = s;
    const uint32_t n = As<SingleSpriteNode>(node)->chainLength;
    const float alpha = e->colour.w;
    for (uint32_t i = 1; i <= n; ++i) {
        GuestPtr<ParticleRecord> chain = e + i;
        const float v = (static_cast<float>(i) * s / static_cast<float>(n + 1)) * Half();
        chain->colour.w = alpha;
        chain->colour.x = v, chain->colour.y = v, chain->colour.z = v;
    }
}
GUEST_ROUTINE(UpdateChainColourRamp);

void UpdatePulseTimer(GuestPtr<TaskNode> node) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<PulseTimerNode> t = As<PulseTimerNode>(node);
    const float fps = Fps();
    auto duration = [&](float spread, float base) {
        return TruncateToInt32(fps * c.pulseScale * std::fma(framework::RandomFloatB(), spread, base));
    };
    if (t->pulseState == 0) {
        const uint32_t request = t->pulseRequest;
        if (request & 1) t->pulseState = 1;
        if (request & 2) {
            t->pulseCounter = 0;
            t->pulseState = 2;
            t->pulseDuration = duration(c.emitGapSpread, c.pulseHoldBase);
        }
        if (request & 4) {
            t->pulseDuration = 0;
            t->pulseState = 4;
        }
        t->pulseRequest = 0;
    }
    t->pulseCounter = t->pulseCounter + 1;
    const auto due = [&] { return static_cast<uint32_t>(t->pulseDuration) <= t->pulseCounter; };
    switch (static_cast<int32_t>(t->pulseState)) {
        case 1:
            t->pulseCounter = 0;
            t->pulseState = 4;
            t->pulseDuration = duration(LoadFloat(kEmitSpreadConstantAddress), c.shimmerLowConstant);
            break;
        case 2:
            if (!due()) break;
            t->pulseState = 3;
            [[fallthrough]];
        case 3: {
            t->pulseCounter = 0;
            t->pulseState = 5;
            const float r = framework::RandomFloatB();
            t->pulseDuration = TruncateToInt32((fps * LoadFloat(kRampEndAddress)) *
                                               (LoadFloat(kEmitSpreadConstantAddress) * (1.0f + r)));
            break;
        }
        case 4:
            if (!due()) break;
            t->pulseCounter = 0;
            t->pulseState = 5;
            t->pulseDuration = duration(c.emitGapSpread, c.emitGapBase);
            break;
        case 5:
            if (due()) t->pulseState = 0;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(UpdatePulseTimer);

void UpdateFallingDrop(GuestPtr<TaskNode> node) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<FallingDropNode> d = As<FallingDropNode>(node);
    GuestPtr<ParticleRecord> e = GuestPtr<ParticleRecord>(node.Address() + offsetof(FallingDropNode, sprites));
    const float ratio = d->fallSpeed / d->terminalSpeed;
    const float a = -std::fma(ratio, c.dropAccelConstant, -c.dropAccelConstant) * FrameStep();
    float speed = d->fallSpeed;
    if (a > 0.0f) speed = speed + a;
    if (d->terminalSpeed < speed) speed = d->terminalSpeed;
    d->fallSpeed = speed;
    const float y0 = e->base.y;
    e->base.y = y0 - speed;
    const uint32_t streak = d->streakCount > 2 ? 2 : d->streakCount;
    if (e->base.y >= d->landHeight) {
        float pa = d->phaseA + d->phaseStepA;
        if (pa > 1.0f) pa -= 1.0f;
        d->phaseA = pa;
        float pb = d->phaseB + d->phaseStepB;
        if (pb > 1.0f) pb -= 1.0f;
        d->phaseB = pb;
        const float t = framework::AngleSin(pa) * framework::AngleSin(pb) + 1.0f;
        e->colour.w = std::fma(Half() * t, c.shimmerAlphaRange, c.shimmerAlphaBase);
        GuestPtr<SpriteAnim> anim(node.Address() + offsetof(FallingDropNode, anim));
        const uint32_t cell = anim->loop * anim->frameCount + anim->frame;
        AdvanceSpriteAnim(anim);
        float f = 1.0f;
        if (static_cast<uint8_t>(cell) != d->lastCell) {
            d->lastCell = static_cast<uint8_t>(cell);
            if (framework::RandomNextB() & 0x50) f = g_spawnedImageData.flipConstant;
        }
        e->scaleValue = e->scaleValue * f;
        e->frame = static_cast<uint16_t>(cell);
        const float dy = e->base.y - y0;
        for (uint32_t i = 1; i <= streak; ++i) {
            GuestPtr<ParticleRecord> s = e + i;
            s->frame = static_cast<uint16_t>(cell);
            s->scaleValue = s->scaleValue * f;
            s->base.y = dy * static_cast<float>(i) / static_cast<float>(streak + 1) + y0;
        }
        return;
    }
    e->base.y = d->landHeight;
    GuestPtr<Float4> at(node.Address() + offsetof(FallingDropNode, sprites));
    if (d->landHeight < c.splashHeightLimit) {
        GuestPtr<TaskNode> splash = framework::SpawnTask(node->parent, 0x0309, 0, c.splashName, 0, 0, 0);
        if (splash) SetUpImpactSplash(splash, at, d->dataSet, static_cast<int32_t>(framework::RandomNextB() % 3) + 2);
    } else {
        GuestPtr<TaskNode> ripple = framework::SpawnTask(node->parent, 0x0303, 0, c.rippleName, 0, 0, 0);
        if (ripple) SetUpImpactRipple(ripple, at, d->dataSet);
    }
    for (uint32_t i = 0; i <= streak; ++i) (e + i)->colour.w = 0.0f;
    EndRunningTask();
}
GUEST_ROUTINE(UpdateFallingDrop);

void SetUpImpactSplash(GuestPtr<TaskNode> node, GuestPtr<Float4> position, GuestPtr<RenderSet> dataSet,
                       int32_t variant) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<SplashNode> s = As<SplashNode>(node);
    s->dataSet = dataSet;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(c.splashDescriptor);
    s->splashPoint = *position;
    s->variant = variant;
    GuestPtr<EffectSetHeader> h = HeaderOf(dataSet);
    const GuestAddress a = node.Address();
    if (h) {
        framework::Mat44GetAxisScales(GuestPtr<framework::Matrix44>(h.Address() + offsetof(EffectSetHeader, transform)),
                                      framework::FloatPtr(a + offsetof(SplashNode, splashFrames)),
                                      framework::FloatPtr(a + offsetof(SplashNode, splashScaleY)),
                                      framework::FloatPtr(a + offsetof(SplashNode, splashScaleZ)));
    } else {
        s->splashFrames = 0.0f, s->splashScaleY = 0.0f, s->splashScaleZ = 0.0f;
    }
    s->splashFrames = s->splashFrames * Fps();
    if (s->splashScaleY == 0.0f) s->splashScaleY = 1.0f;
    if (s->splashScaleZ == 0.0f) s->splashScaleZ = c.splashScaleZDefault;
    if (s->splashScaleZ < s->splashScaleY) s->splashScaleZ = s->splashScaleY;
    render::AssignSetEntry(a, dataSet.Address(), 0);
    GuestPtr<EffectDrawRecord> dr(a + kEffectDrawRecordOffset);
    dr->word00 = 0;
    dr->elementForm = 2;
    dr->elementCount = 4;
    dr->byte0A = 1;
    dr->meshFlag = 0;
    dr->elements = c.splashEntryTable;
    dr->transform = a + offsetof(SplashNode, splashData);
    dr->pad_19[0] = dr->pad_19[1] = dr->pad_19[2] = 0;
    dr->byte1D = 1;
    dr->shown = 1;
    s->splashParam = c.splashParamConstant;
    s->splashWord = 0;
}
GUEST_ROUTINE(SetUpImpactSplash);

GUEST_PENDING(SetUpImpactRipple, (GuestPtr<TaskNode> node, GuestPtr<Float4> position, GuestPtr<RenderSet> dataSet),
              node, position, dataSet);

}  // namespace game::effects
