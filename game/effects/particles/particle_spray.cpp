// The particle spray task: a sprite list of particles emitted from one point,
// each animated through ten channels over its own random life and moved with
// a damped velocity.

#include "game/effects/particles/particle_spray.h"

#include <cmath>

#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/framework/random.h"
#include "game/framework/task.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

GuestPtr<ChannelDescriptor> Descriptor(GuestAddress block, uint32_t k) {
    return GuestPtr<ChannelDescriptor>(block + sizeof(ChannelDescriptor) * k);
}

inline constexpr int32_t kRepeatedDecaySteps = 256;

// D^m x (1 - fr) + D^(m+1) x fr for the time step t = m + fr.
float DecayFactor(float damping, float t) {
    const int32_t m = TruncateToInt32(t);
    const float fr = t - static_cast<float>(m);
    // Departure: a damping of 0 divided by zero on the console; its limit is 1 - fr
    // below one whole step and 0 from there on.
    if (damping == 0.0f) return m < 1 ? 1.0f - fr : 0.0f;
    float power = damping;
    if (m <= kRepeatedDecaySteps) {
        for (int32_t i = 0; i < m; ++i) power *= damping;
    } else {
        // Only a broken time step gets here; the repeated product would take
        // billions of steps, its power is the same within rounding.
        power = static_cast<float>(std::pow(static_cast<double>(damping), static_cast<double>(m) + 1.0));
    }
    return power * std::fmaf(1.0f / damping - 1.0f, 1.0f - fr, 1.0f);
}

// A channel's descriptor as the update steps it: its bounds, table and the
// channel's wrap and bounce bits.
struct ChannelBounds {
    float lo, hi;
    GuestAddress table;
    uint32_t wrap, bounce;
};

ChannelBounds BoundsOf(GuestPtr<ChannelDescriptor> descriptor, uint32_t wrapBits, uint32_t bounceBits) {
    const float start = descriptor->start, end = descriptor->end;
    return ChannelBounds{start < end ? start : end, start < end ? end : start, descriptor->table, wrapBits & 1u,
                         bounceBits & 1u};
}

float StepWithin(const ChannelBounds& b, SprayParticleState::Channel& ch, float timeStep) {
    const float rate = ch.rate;
    if (rate == 0.0f) return ch.value;
    float v = std::fmaf(rate, timeStep, ch.value);
    v = KeepChannelInBounds(v, b.lo, b.hi, b.wrap, b.bounce, fight::g_objectMathImageData.reversal, ch.rate);
    ch.value = v;
    return v;
}

// A channel's displayed value: its value, or its table's entry at the value
// truncated to an integer.
float Shown(const ChannelBounds& b, float value) {
    if (b.table == 0) return value;
    return LoadFloat(b.table + 4u * static_cast<uint32_t>(TruncateToInt32(value)));
}

void LaunchParticle(ParticleSpray& s, GuestPtr<SpriteEntry> e, GuestPtr<SprayParticleState> st, GuestPtr<Float4> d) {
    const SpawnedImageData& img = g_spawnedImageData;
    const SprayEmission& em = s.emission;
    e->position = s.origin;
    e->vector2 = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    const float rx = framework::RandomFloatTaus();
    const float ry = framework::RandomFloatTaus();
    const float rz = framework::RandomFloatTaus();
    d->x = rx * em.spreadBox.x - em.spreadCentre.x + s.aimBias.x;
    d->y = ry * em.spreadBox.y - em.spreadCentre.y + s.aimBias.y;
    d->z = rz * em.spreadBox.z - em.spreadCentre.z + s.aimBias.z;
    d->w = 0.0f - em.spreadCentre.w;
    NormalizeIfLongEnough(d);
    const float speed = std::fmaf(framework::RandomFloatTaus(), em.speedRange, em.speedBase);
    st->velocity = Float4{d->x * speed, d->y * speed, d->z * speed, static_cast<float>(d->w)};
    if (speed == 0.0f) {
        const float cx = std::fmaf(framework::RandomFloatTaus(), img.cubeScale, -1.0f);
        const float cy = std::fmaf(framework::RandomFloatTaus(), img.cubeScale, -1.0f);
        const float cz = std::fmaf(framework::RandomFloatTaus(), img.cubeScale, -1.0f);
        d->x = cx, d->y = cy, d->z = cz;
    }
    const float radius = std::fmaf(framework::RandomFloatTaus(), em.radiusRange, em.radiusBase);
    e->position.x = e->position.x + d->x * radius;
    e->position.y = e->position.y + d->y * radius;
    e->position.z = e->position.z + d->z * radius;
    const float sizeX = s.sizeXBase + framework::RandomFloatTaus() * s.sizeXRange;
    e->sizeX = sizeX;
    if (s.sizeYBase != 0.0f) e->sizeY = std::fmaf(framework::RandomFloatTaus(), s.sizeYRange, s.sizeYBase);
    else e->sizeY = sizeX;
    e->param5 = g_sprayImageData.param5Default;
    e->entryKind = 4;
    e->visible = 1;
    e->entryByte75 = 0;
    const uint16_t flip = static_cast<uint16_t>(static_cast<int16_t>(GuestPtr<StyleRecord>(s.style)->flipFlags));
    uint8_t mode = 0;
    if (!(flip & 0x8000u)) mode = static_cast<uint8_t>(flip & 3u);
    else if (flip & 1u) mode = framework::RandomFloatTaus() > img.flipThreshold ? 1 : 0;
    else if (flip & 2u) mode = framework::RandomFloatTaus() > img.flipThreshold ? 2 : 0;
    e->flipMode = mode;
    e->entryTag78 = static_cast<uint8_t>(s.entryTag);
    const float life = std::fmaf(framework::RandomFloatTaus(), s.lifeRange, s.lifeBase);
    const float perLife = 1.0f / life;
    for (uint32_t k = 0; k < kSprayChannelCount; ++k) {
        GuestPtr<ChannelDescriptor> desc = Descriptor(s.channelBlock, k);
        st->channels[k].value = static_cast<float>(desc->start);
        st->channels[k].rate = desc->rate * perLife;
    }
    if (s.sprayFlags & 0x20u) st->channels[3].value = st->channels[3].value + framework::RandomFloatTaus();
}

}  // namespace

float StepSprayChannel(GuestPtr<ChannelDescriptor> descriptor, GuestPtr<SprayParticleState::Channel> channel,
                       float timeStep, uint32_t wrapBits, uint32_t bounceBits) {
    return StepWithin(BoundsOf(descriptor, wrapBits, bounceBits), *channel, timeStep);
}
GUEST_ROUTINE(StepSprayChannel);

void StartParticleSpray(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    ParticleSpray& s = *ParticleSprayOf(node);
    s.blockSize = s.totalCount * kSprayParticleBytes;
    // Departure: a count whose block size does not fit in 32 bits took a block of the
    // wrapped size on the console and wrote its particles past it: no block.
    if (s.totalCount > UINT32_MAX / kSprayParticleBytes) {
        node->command = framework::kTaskCommandEnd;
        return;
    }
    if (fight::PoolAlloc(EffectBlockPool(), s.blockSize,
                         GuestPtr<be<uint32_t>>(ParticleSprayOf(node).Address() + offsetof(ParticleSpray, entries))) ==
        0) {
        node->command = framework::kTaskCommandEnd;
        return;
    }
    GuestPtr<StyleRecord> style(s.style);
    const uint8_t slot = static_cast<uint8_t>(style->drawSlot);
    s.entryCount = 0;
    s.listEnabled = static_cast<uint8_t>((s.sprayFlags >> 1) & 1u);
    s.textureEntry = fight::ObjectControl()->effectTextureSet;
    s.listTable = style->frames;
    s.listFlag = 1;
    s.listSlot = slot;
    s.listModeHigh = 0;
    s.listMode = slot == 33 ? 1u : 2u;
    s.byte25 = 0, s.byte26 = 0, s.byte29 = 0;
    GuestPtr<ChannelDescriptor> emit = Descriptor(s.channelBlock, kSprayEmissionChannel);
    s.emitChannelValue = static_cast<float>(emit->start);
    s.emitChannelRate = static_cast<float>(emit->rate);
}
GUEST_ROUTINE(StartParticleSpray);

void UpdateParticleSpray(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    GuestPtr<ParticleSpray> spray = ParticleSprayOf(node);
    ParticleSpray& s = *spray;
    const float t = fight::ObjectControl()->timeScale;
    const uint32_t total = s.totalCount;
    const uint32_t startCount = s.entryCount;
    uint32_t emitted = startCount;
    const GuestAddress block = s.channelBlock;
    const GuestAddress entries = s.entries;
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> scratch = frame.Alloc<Float4>();
    if (static_cast<int32_t>(emitted) < static_cast<int32_t>(total)) {
        int32_t budget = TruncateToInt32(s.emitChannelValue * s.rateFactor);
        while (budget > 0 && static_cast<int32_t>(emitted) < static_cast<int32_t>(total)) {
            LaunchParticle(s, GuestPtr<SpriteEntry>(entries + sizeof(SpriteEntry) * emitted),
                           GuestPtr<SprayParticleState>(entries + sizeof(SpriteEntry) * total +
                                                        sizeof(SprayParticleState) * emitted),
                           scratch);
            ++emitted;
            --budget;
        }
        s.entryCount = static_cast<uint16_t>(emitted);
    }
    const float decay = DecayFactor(s.emission.damping, t);
    const GuestPtr<SprayChannelBlock> channels(block);
    const uint32_t wrap = channels->wrapMask, bounce = channels->bounceMask;
    ChannelBounds bounds[kSprayChannelCount];
    for (uint32_t k = 0; k < kSprayChannelCount; ++k)
        bounds[k] = BoundsOf(Descriptor(block, k), wrap >> k, bounce >> k);
    const bool lifeCanEnd = !((wrap | bounce) & 1u);
    const GuestPtr<StyleRecord> style(s.style);
    const uint16_t firstFrame = style->firstFrame, frameCount = style->frameCount;
    const Float4 base = s.baseColour;
    const Float4 drift = s.emission.drift;
    uint32_t live = emitted;
    const GuestAddress states = entries + sizeof(SpriteEntry) * total;
    for (uint32_t i = 0; i < emitted; ++i) {
        SpriteEntry& e = *GuestPtr<SpriteEntry>(entries + sizeof(SpriteEntry) * i);
        if (e.visible == 0) {
            --live;
            continue;
        }
        SprayParticleState& st = *GuestPtr<SprayParticleState>(states + sizeof(SprayParticleState) * i);
        e.scaleX = Shown(bounds[1], st.channels[1].value);
        e.scaleY = Shown(bounds[2], st.channels[2].value);
        e.param6 = Shown(bounds[3], st.channels[3].value);
        float phase = Shown(bounds[4], st.channels[4].value);
        if (phase < 0.0f) phase = 0.0f;
        e.cell = static_cast<uint16_t>(firstFrame +
                                       static_cast<uint16_t>(TruncateToInt64(phase * static_cast<float>(frameCount))));
        e.colour.w = Shown(bounds[5], st.channels[5].value) * base.w;
        e.colour.x = Shown(bounds[6], st.channels[6].value) * base.x;
        e.colour.y = Shown(bounds[7], st.channels[7].value) * base.y;
        e.colour.z = Shown(bounds[8], st.channels[8].value) * base.z;
        if (StepWithin(bounds[0], st.channels[0], t) <= 0.0f && lifeCanEnd) {
            e.visible = 0;
            continue;
        }
        for (uint32_t k = 1; k < kSprayChannelCount; ++k) StepWithin(bounds[k], st.channels[k], t);
        const float vx = st.velocity.x, vy = st.velocity.y, vz = st.velocity.z;
        e.vector2.x = e.vector2.x + (vx + drift.x) * t;
        e.vector2.y = e.vector2.y + (vy + drift.y) * t;
        e.vector2.z = e.vector2.z + (vz + drift.z) * t;
        st.velocity.x = vx * decay;
        st.velocity.y = vy * decay;
        st.velocity.z = vz * decay;
    }
    GuestPtr<ChannelDescriptor> emit = Descriptor(block, kSprayEmissionChannel);
    s.emitChannelValue = static_cast<float>(emit->start);
    s.emitChannelRate = static_cast<float>(emit->rate);
    StepSprayChannel(emit,
                     GuestPtr<SprayParticleState::Channel>(spray.Address() + offsetof(ParticleSpray, emitChannelValue)),
                     t, wrap >> kSprayEmissionChannel, bounce >> kSprayEmissionChannel);
    if (live == 0 && startCount >= total) node->command = framework::kTaskCommandEnd;
    fight::SetSlotBit(s.listSlot);
}
GUEST_ROUTINE(UpdateParticleSpray);

void EndParticleSpray(GuestPtr<TaskNode> node) {
    GuestPtr<ParticleSpray> spray = ParticleSprayOf(node);
    if (spray->entries != 0)
        fight::PoolFree(EffectBlockPool(), spray->blockSize,
                        GuestPtr<be<uint32_t>>(spray.Address() + offsetof(ParticleSpray, entries)));
}
GUEST_ROUTINE(EndParticleSpray);

void IdleParticleSpray(GuestPtr<TaskNode>) {}
GUEST_ROUTINE(IdleParticleSpray);

}  // namespace game::effects
