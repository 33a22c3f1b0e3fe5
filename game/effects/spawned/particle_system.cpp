// Particles of the spawned objects: their animated channels, taking them from
// the block and handing out lanes, attachment points on a fighter's bones,
// and the particle-system task that moves them and owns the object.
#include "game/effects/spawned/particle_system.h"

#include <cmath>
#include <cstring>

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/platform/chain_pool.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr uint32_t kRandomPhase = 0x00001000;
constexpr uint32_t kDriftOnly = 0x00002000;
constexpr uint32_t kJitterA = 0x00004000;
constexpr uint32_t kAttached = 0x00008000;
constexpr uint32_t kJitterB = 0x00010000;
constexpr uint32_t kGroundCollide = 0x00020000;
constexpr uint32_t kAgeless = 0x00080000;

void AddJitter(GuestPtr<Float4> v, float scale, float half) {
    v->x = v->x + (framework::RandomFloatTaus() * scale - half);
    v->y = v->y + (framework::RandomFloatTaus() * scale - half);
    v->z = v->z + (framework::RandomFloatTaus() * scale - half);
}

}  // namespace

// ---- channels ----------------------------------------------------------------------------------

float StepChannel(GuestAddress channel, GuestAddress descriptor, uint32_t wrapBits, uint32_t bounceBits, float step) {
    GuestPtr<be<float>> value(channel);
    GuestPtr<be<float>> rate(channel + 4);
    const float d = step * static_cast<float>(*rate);
    if (d == 0.0f) return *value;
    float v = *value + d;
    const float start = LoadFloat(descriptor), end = LoadFloat(descriptor + 8);
    const float lo = start < end ? start : end;
    const float hi = start < end ? end : start;
    v = KeepChannelInBounds(v, lo, hi, wrapBits, bounceBits, fight::g_objectMathImageData.reversal, *rate);
    *value = v;
    return v;
}
GUEST_ROUTINE(StepChannel);

void InitParticleChannels(GuestPtr<Particle> particle, GuestPtr<ParticleChannelBlock> block, uint32_t flags,
                          float life) {
    GuestPtr<fight::ObjectChannelState> channels(particle.Address() + offsetof(Particle, channels));
    fight::InitObjectChannels(channels, block, life);
    if (flags & kRandomPhase) channels->channels[4].value = channels->channels[4].value + framework::RandomFloatTaus();
}
GUEST_ROUTINE(InitParticleChannels);

GuestPtr<Particle> TakeParticle(GuestPtr<ParticleSystem> system, float life, float spawnValue, float bounceCount) {
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> cell = frame.Alloc<be<uint32_t>>();
    platform::TakeChainNode(GuestPtr<platform::NodeChain>(system.Address()), cell, 0, platform::kTieBeforeEquals);
    GuestPtr<Particle> p(static_cast<uint32_t>(*cell));
    if (!p) return p;
    p->isNew = 1;
    InitParticleChannels(p, GuestPtr<ParticleChannelBlock>(system->channelBlock), system->flags, life);
    p->spawnValue = spawnValue;
    p->bounceCount = bounceCount;
    p->phase = 0;
    return p;
}
GUEST_ROUTINE(TakeParticle);

void NextParticleLane(GuestPtr<Particle> particle, GuestPtr<be<uint32_t>> laneMask, GuestPtr<be<uint32_t>> laneCursor) {
    uint32_t mask = *laneMask;
    if (mask == 0) {
        particle->lane = -1;
        return;
    }
    uint32_t cursor = *laneCursor;
    int32_t lane = -1;
    for (int i = 0; i < 32; ++i) {
        const bool set = (mask & 1u) != 0;
        if (set) lane = static_cast<int32_t>(cursor);
        mask = (mask >> 1) | (mask << 31);
        cursor = cursor >= 31 ? 0 : cursor + 1;
        if (set) break;
    }
    *laneMask = mask;
    *laneCursor = cursor;
    particle->lane = static_cast<int16_t>(lane);
}
GUEST_ROUTINE(NextParticleLane);

void SetSpriteEntryRgb(GuestPtr<GenericRenderer> renderer, int32_t index, float r, float g, float b) {
    GuestPtr<SpriteEntry> e(renderer->records + sizeof(SpriteEntry) * static_cast<uint32_t>(index));
    e->colour.x = r;
    e->colour.y = g;
    e->colour.z = b;
}
GUEST_ROUTINE(SetSpriteEntryRgb);

// ---- attachment points ---------------------------------------------------------------------------

GuestAddress ResolveAttachPoint(GuestPtr<fight::FighterRecord> owner, int32_t point, GuestPtr<be<int32_t>> bone) {
    const SpawnedImageData& d = g_spawnedImageData;
    *bone = -1;
    // Departure: a negative point (a particle without a lane) or a point past the tables
    // resolves to nothing; the console indexed the tables unchecked.
    if (point < 0 || !owner) return 0;
    if (point < kAttachPointTableLength) {
        if (d.attachPointTable == 0) return 0;
        *bone = point == 0 ? 64 : point == 1 ? 72 : point;
        return Load32(d.attachPointTable + 4u * static_cast<uint32_t>(point));
    }
    const int32_t colour = owner->colourB;
    int32_t row;
    if (colour == 27) {
        const uint32_t at = static_cast<uint32_t>(point - kAttachPointTableLength);
        if (at >= d.specialPointRemapCount || d.specialPointRemap == 0) return 0;
        row = static_cast<int32_t>(Load32(d.specialPointRemap + 4u * at));
    } else {
        row = point < 25 ? point - kAttachPointTableLength : 1;
    }
    // The fighter record's point-set index has no known place yet: set 0.
    const int32_t set = 0;
    if (colour < 0 || static_cast<uint32_t>(colour) >= d.specialPointColourCount || row < 0 || row >= 5 || set < 0 ||
        set >= 12 || d.specialPointIndex == 0)
        return 0;
    const uint32_t slot =
        static_cast<uint32_t>(colour) * 60u + static_cast<uint32_t>(row) * 12u + static_cast<uint32_t>(set);
    const int32_t record = static_cast<int16_t>(Load16(d.specialPointIndex + 2u * slot));
    if (record < 0 || static_cast<uint32_t>(record) >= d.specialPointRecordCount || d.specialPointRecords == 0)
        return 0;
    *bone = point;
    return d.specialPointRecords + sizeof(AttachPointRecord) * static_cast<uint32_t>(record);
}
GUEST_ROUTINE(ResolveAttachPoint);

// ---- common object routines ------------------------------------------------------------------------

void ResetObjectLink(GuestPtr<TaskNode> node) { node->word44 = 0; }
GUEST_ROUTINE(ResetObjectLink);

uint32_t PickStyleVariant(GuestPtr<StyleRecord> style) {
    const uint32_t k = style->variantCount;
    if (k < 2) return 0;
    return (framework::TausNext() % k) & 0xFFFFu;
}
GUEST_ROUTINE(PickStyleVariant);

int32_t NormalizeIfLongEnough(GuestPtr<Float4> vector) {
    if (!(framework::Vec3Length(vector) >= g_spawnedImageData.minNormalLength)) return -1;
    const float w = vector->w;
    framework::Vec3Normalize(vector, vector);
    vector->w = w;
    return 0;
}
GUEST_ROUTINE(NormalizeIfLongEnough);

void InitDiscRimTable() {
    fight::CreateScatterVectors(GuestPtr<fight::PointList>(fight::kObjectStateWordsAddress), 0, 16);
}
GUEST_ROUTINE(InitDiscRimTable);

// ---- the particle-system task ------------------------------------------------------------------------

float ComputeDriftAndDamping(GuestPtr<DriftParams> drift, GuestPtr<Float4> out, float step) {
    const SpawnedImageData& d = g_spawnedImageData;
    const DriftParams& p = *drift;
    const float weight = p.forceWeight;
    Float4 force{0.0f, 0.0f, 0.0f, 0.0f};
    if (d.sharedForceVector != 0) force = *GuestPtr<Float4>(d.sharedForceVector);
    const float f = std::fma(framework::RandomFloatTaus(), d.driftSpread, d.driftBias);
    out->x = force.x * weight + p.driftVector.x * f;
    out->y = force.y * weight + p.driftVector.y * f;
    out->z = force.z * weight + p.driftVector.z * f;
    out->w = static_cast<float>(force.w);
    const int32_t n = static_cast<int32_t>(step);
    const float frac = step - static_cast<float>(n);
    const float damping = p.damping;
    float power = 1.0f;
    for (int32_t i = 0; i < (n > 0 ? n : 0) + 1; ++i) power *= damping;
    // Departure: a damping of 0 divided by zero on the console; its limit is 1 - frac
    // below one whole step and 0 from there on.
    if (damping == 0.0f) return n < 1 ? 1.0f - frac : 0.0f;
    return power * (1.0f + (1.0f / damping - 1.0f) * (1.0f - frac));
}
GUEST_ROUTINE(ComputeDriftAndDamping);

void OffsetPosition(GuestPtr<Float4> out, GuestPtr<Float4> from, GuestPtr<Float4> velocity, GuestPtr<Float4> drift,
                    float step) {
    const float vx = velocity ? static_cast<float>(velocity->x) : 0.0f;
    const float vy = velocity ? static_cast<float>(velocity->y) : 0.0f;
    const float vz = velocity ? static_cast<float>(velocity->z) : 0.0f;
    const float x = from->x + (vx + drift->x) * step;
    const float y = from->y + (vy + drift->y) * step;
    const float z = from->z + (vz + drift->z) * step;
    out->x = x;
    out->y = y;
    out->z = z;
}
GUEST_ROUTINE(OffsetPosition);

void FollowBonePoint(GuestPtr<fight::FighterRecord> owner, int32_t bone, GuestAddress record, float f,
                     GuestPtr<Float4> out, GuestPtr<Float4> from) {
    GuestStackFrame frame(32);
    GuestPtr<Float4> e1 = frame.Alloc<Float4>(), e2 = frame.Alloc<Float4>();
    GuestPtr<framework::Matrix44> m(owner->boneMatrices + 64u * static_cast<uint32_t>(bone));
    framework::TransformPoint(e1, m, GuestPtr<Float4>(record));
    framework::TransformPoint(e2, m, GuestPtr<Float4>(record + offsetof(AttachPointRecord, second)));
    framework::Vec3Lerp(e2, e2, e1, f);
    framework::Vec3Lerp(out, from, e2, f);
}

void UpdateParticleSystem(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    GuestPtr<ParticleSystem> ps(node.Address() + framework::kTaskWorkOffset);
    if (ps->firstLive == 0) {
        if (ps->emitter == 0) node->command = framework::kTaskCommandEnd;
        return;
    }
    const SpawnedImageData& d = g_spawnedImageData;
    const float step = fight::ObjectControl()->timeScale;
    GuestStackFrame frame(80);
    GuestPtr<Float4> drift = frame.Alloc<Float4>();
    GuestPtr<be<uint32_t>> cursor = frame.Alloc<be<uint32_t>>();
    GuestPtr<be<int32_t>> bone = frame.Alloc<be<int32_t>>();
    float damping = 1.0f;
    if (ps->driftParams != 0) damping = ComputeDriftAndDamping(GuestPtr<DriftParams>(ps->driftParams), drift, step);
    const int32_t oldSlot = ps->ringIndex;
    const int32_t newSlot = (oldSlot + 7) & 7;
    ps->ringIndex = newSlot;
    const uint32_t flags = ps->flags;
    GuestPtr<platform::NodeChain> chain(ps.Address());
    GuestPtr<ParticleChannelBlock> block(ps->channelBlock);
    *cursor = static_cast<uint32_t>(ps->firstLive);
    while (GuestPtr<Particle> p{static_cast<uint32_t>(*cursor)}) {
        p->isNew = 0;
        GuestPtr<fight::ObjectChannelState> channels(p.Address() + offsetof(Particle, channels));
        if (fight::UpdateObjectMotion(channels, block, (flags & kAgeless) ? 0x41u : 0u, step) != 0) {
            platform::ReleaseChainNode(chain, cursor);
            continue;
        }
        GuestPtr<Float4> slotNew = RingEntry(p, newSlot), slotOld = RingEntry(p, oldSlot);
        GuestPtr<Float4> velocity(p.Address() + offsetof(Particle, velocity));
        GuestAddress record = 0;
        // Departure: an object without an owner, or a particle without a lane, has no
        // bone point to follow: it stays where it is (the console resolved it
        // through a null owner and a negative table index).
        if ((flags & kAttached) && ps->owner && p->lane >= 0) record = ResolveAttachPoint(ps->owner, p->lane, bone);
        if (!(flags & kAttached)) {
            OffsetPosition(slotNew, slotOld, (flags & kDriftOnly) ? GuestPtr<Float4>() : velocity, drift, step);
            if (flags & kJitterA) AddJitter(slotOld, d.jitterScaleA, d.jitterHalfA);
            if (flags & kGroundCollide) {
                // 1 is a bounce; 0 (nothing hit) and -1 (ground contact off) leave the particle free.
                if (fight::BounceOffGround(slotNew, velocity, slotNew, slotOld) > 0) {
                    if (p->bounceCount > 0.0f) {
                        p->bounceCount = p->bounceCount - 1.0f;
                        *cursor = static_cast<uint32_t>(p->next);
                        continue;
                    }
                    platform::ReleaseChainNode(chain, cursor);
                    continue;
                }
            }
            velocity->x = velocity->x * damping;
            velocity->y = velocity->y * damping;
            velocity->z = velocity->z * damping;
        } else if (record != 0 && ps->owner->boneMatrices != 0) {
            FollowBonePoint(ps->owner, *bone, record, channels->channels[3].value, slotNew, slotOld);
            if (flags & kJitterA) AddJitter(slotOld, d.jitterScaleA, d.jitterHalfA);
            else if (flags & kJitterB) AddJitter(slotOld, d.jitterScaleB, d.jitterHalfB);
        } else {
            *slotNew = *slotOld;
        }
        *cursor = static_cast<uint32_t>(p->next);
    }
}
GUEST_ROUTINE(UpdateParticleSystem);

void EndParticleSystem(GuestPtr<TaskNode> node) {
    GuestPtr<ParticleSystem> ps(node.Address() + framework::kTaskWorkOffset);
    if (GuestPtr<ObjectEmitter> emitter{static_cast<uint32_t>(ps->emitter)}) {
        // Departure: the emitter's end routine runs after this block may be reused: cut
        // its link back first, so it writes nothing here (the console left the
        // link and cleared this work area's emitter word late).
        emitter->particleSystem = 0;
        fight::MarkObjectDead(emitter->ownNode);
        ps->emitter = 0;
    }
    if (ps->rendererNode) fight::MarkObjectDead(ps->rendererNode);
    if (ps->particles != 0)
        fight::PoolFree(EffectBlockPool(), static_cast<uint32_t>(ps->capacity) * sizeof(Particle),
                        GuestPtr<be<uint32_t>>(ps.Address() + offsetof(ParticleSystem, particles)));
    if (ps->anchor != 0) {
        GuestPtr<fight::AnchorObject> anchor(ps->anchor);
        anchor->childCount = anchor->childCount - 1;
    }
    if (ps->handleCell != 0 && Load32(ps->handleCell) == node.Address()) Store32(ps->handleCell, 0);
}
GUEST_ROUTINE(EndParticleSystem);

}  // namespace game::effects
