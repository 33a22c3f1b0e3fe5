// The emitter task of a spawned object: each frame it takes new particles
// from the object's particle system, gives them a lane, a life and their
// channels, places them (point source, anchor or a bone of the owner) and
// launches them; it counts its lifetime down and ends itself.
#include "game/effects/spawned/emitter.h"

#include <cmath>

#include "game/effects/spawned/driven_particles.h"
#include "game/effects/spawned/particle_system.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/vectors.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

constexpr uint32_t kEmit = 0x1;
constexpr uint32_t kSecondPoint = 0x2;
constexpr uint32_t kEndWhenEmitted = 0x4;
constexpr uint32_t kCountDown = 0x8;
constexpr uint32_t kLifeFromLifetime = 0x20;
constexpr uint32_t kBonePlaceA = 0x40;
constexpr uint32_t kVelocityFromPosition = 0x80;
constexpr uint32_t kNoLifeRules = 0x100;
constexpr uint32_t kKeepStillBone = 0x200;
constexpr uint32_t kBonePlaceB = 0x8000;
constexpr uint32_t kBounceOnce = 0x00020000;
constexpr uint32_t kLowerToGround = 0x00040000;
constexpr uint32_t kDriven = 0x00200000;
constexpr uint32_t kGroundColour = 0x04000000;

}  // namespace

void StartEmitterTask(GuestPtr<TaskNode> node) {
    node->word44 = 0;
    GuestPtr<ObjectEmitter> e(node.Address() + framework::kTaskWorkOffset);
    e->currentRate[0] = static_cast<float>(e->rate.start);
    e->currentRate[1] = static_cast<float>(e->rate.rate);
}
GUEST_ROUTINE(StartEmitterTask);

void RunEmitterTask(GuestPtr<TaskNode> node) {
    if (fight::IsObjectLinkDone(node) != 0) return;
    GuestPtr<ObjectEmitter> e(node.Address() + framework::kTaskWorkOffset);
    const float step = fight::ObjectControl()->timeScale;
    if (e->startDelay > 0.0f) {
        e->startDelay = e->startDelay - step;
        return;
    }
    const uint32_t flags = e->flags;
    uint32_t b = flags & 0xFFu;
    if (flags & kNoLifeRules) b &= ~(kEndWhenEmitted | kCountDown);
    if (b & kEmit) {
        const DrivenWords driven = DrivenEmission();
        const int32_t available = *driven.available, consumed = *driven.consumed;
        const int32_t count = ((flags & kDriven) && available > consumed)
                                  ? available - consumed
                                  : TruncateToInt32(e->currentRate[0] * e->rateScale);
        EmitParticles(e, count);
    }
    StepChannel(e.Address() + offsetof(ObjectEmitter, currentRate), e.Address() + offsetof(ObjectEmitter, rate), 0, 0,
                1.0f / step);
    if (b & kEndWhenEmitted) {
        if (e->totalCount <= e->emittedCount) e->lifetime = 0.0f;
    } else if (b & kCountDown) {
        e->lifetime = e->lifetime - step;
    }
    if (e->lifetime <= 0.0f) node->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(RunEmitterTask);

void EndEmitterTask(GuestPtr<TaskNode> node) {
    GuestPtr<ObjectEmitter> e(node.Address() + framework::kTaskWorkOffset);
    if (GuestPtr<ParticleSystem> ps{static_cast<uint32_t>(e->particleSystem)}) ps->emitter = 0;
}
GUEST_ROUTINE(EndEmitterTask);

void EmitParticles(GuestPtr<ObjectEmitter> emitter, int32_t count) {
    const SpawnedImageData& d = g_spawnedImageData;
    ObjectEmitter& e = *emitter;
    GuestPtr<ParticleSystem> ps(e.particleSystem);
    if (!ps) return;
    const uint32_t flags = e.flags;
    const int32_t n = count > 0 ? count : 1;
    const float inverse = 1.0f / static_cast<float>(n);
    float s = d.subFrameOffset * inverse;
    GuestStackFrame frame(176);
    GuestPtr<be<int32_t>> bone = frame.Alloc<be<int32_t>>();
    GuestPtr<Float4> c1 = frame.Alloc<Float4>(), c2 = frame.Alloc<Float4>();
    GuestPtr<Float4> q1 = frame.Alloc<Float4>(), q2 = frame.Alloc<Float4>();
    GuestPtr<Float4> cur = frame.Alloc<Float4>(), prev = frame.Alloc<Float4>();
    GuestPtr<be<uint32_t>> colour = frame.Alloc<be<uint32_t>>();
    GuestPtr<Float4> spare = frame.Alloc<Float4>();
    const GuestAddress base = emitter.Address();
    int32_t i = 0;
    while (i < n) {
        const float life = (flags & kLifeFromLifetime)
                               ? e.lifetime * d.emitterLifeShare
                               : std::fma(framework::RandomFloatTaus(), e.emitValueB, e.emitValueA);
        GuestPtr<Particle> p = TakeParticle(ps, life, 0.0f, (flags & kBounceOnce) ? 1.0f : 0.0f);
        if (!p) break;
        const int32_t drivenLane = *DrivenEmission().lane;
        if ((flags & kDriven) && drivenLane >= 0) p->lane = static_cast<int16_t>(drivenLane);
        else
            NextParticleLane(p, GuestPtr<be<uint32_t>>(base + offsetof(ObjectEmitter, laneMask)),
                             GuestPtr<be<uint32_t>>(base + offsetof(ObjectEmitter, laneCursor)));
        GuestPtr<Float4> slot(p.Address() + offsetof(Particle, positionRing));
        bool last = false;
        GuestAddress record = 0;
        const bool bonePlaced = (flags & (kBonePlaceA | kBonePlaceB)) != 0;
        // Departure: bone placement needs an owner and a lane; without them (objects of
        // the first factory) the particle is placed at the point source (the
        // console read through a null owner and a negative table index).
        if (bonePlaced && ps->owner && p->lane >= 0) record = ResolveAttachPoint(ps->owner, p->lane, bone);
        if (ps->anchor != 0) {
            GuestPtr<fight::AnchorObject> anchor(ps->anchor);
            const bool follow = anchor->follow != 0;
            slot->x = follow ? 0.0f : static_cast<float>(anchor->position[0]);
            slot->y = follow ? 0.0f : static_cast<float>(anchor->position[1]);
            slot->z = follow ? 0.0f : static_cast<float>(anchor->position[2]);
        } else if (record != 0 && ps->owner->boneMatrices != 0 && ps->owner->previousBoneMatrices != 0) {
            const uint32_t at = 64u * static_cast<uint32_t>(*bone);
            GuestPtr<framework::Matrix44> now(ps->owner->boneMatrices + at);
            GuestPtr<framework::Matrix44> before(ps->owner->previousBoneMatrices + at);
            GuestPtr<Float4> first(record), second(record + 16);
            framework::TransformPoint(c1, now, first);
            framework::TransformPoint(c2, now, second);
            framework::TransformPoint(q1, before, first);
            framework::TransformPoint(q2, before, second);
            const float t = std::fma(framework::RandomFloatTaus(), d.boneBlendScale, d.boneBlendOffset);
            framework::Vec3Lerp(cur, c1, c2, t);
            framework::Vec3Lerp(prev, q1, q2, t);
            framework::Vec3Lerp(slot, cur, prev, s);
            if (flags & kLowerToGround) {
                float h;
                if ((flags & kGroundColour) && ps->rendererNode) {
                    h = fight::GetGroundColour(slot->x, slot->z, colour);
                    const float k = d.groundColourScale;
                    SetSpriteEntryRgb(
                        GuestPtr<GenericRenderer>(ps->rendererNode.Address() + framework::kTaskWorkOffset),
                        static_cast<int32_t>(p->index), Load8(colour.Address()) * k, Load8(colour.Address() + 1) * k,
                        Load8(colour.Address() + 2) * k);
                } else {
                    h = fight::GetGroundPlane(slot->x, slot->z, GuestPtr<Float4>(), 0, 0);
                }
                if (h < slot->y) slot->y = h;
            }
            if (!(flags & kKeepStillBone) && framework::Vec3DistanceSq(cur, prev) < d.minBoneTravelSq) last = true;
            if (flags & kDriven) SpawnDrivenTrackedObject(slot, ps->owner);
        } else {
            const GuestAddress routine = (flags & kSecondPoint) ? static_cast<uint32_t>(e.pointSource.secondRoutine)
                                                                : static_cast<uint32_t>(e.pointSource.pointRoutine);
            // A source without a routine (no point and no anchor) places at the origin.
            // Departure: a two-point routine (a source laid out without its first
            // point) gets a scratch second output: the console left that argument unset
            // and the routine wrote through whatever it held.
            if (routine != 0)
                CallGuest<void>(routine, base + offsetof(ObjectEmitter, pointSource), slot.Address(), spare.Address());
            else *slot = Float4{0.0f, 0.0f, 0.0f, static_cast<float>(slot->w)};
        }
        GuestPtr<Float4> velocity(p.Address() + offsetof(Particle, velocity));
        GuestPtr<Float4> bias(base + offsetof(ObjectEmitter, position));
        fight::RandomEmissionPoint(GuestPtr<fight::EmissionDescriptor>(base), slot, velocity, slot, bias, flags);
        if (flags & kVelocityFromPosition) *velocity = *bias;
        // Departure: the whole ring is the start position, its fourth words 1.0 (a
        // point's): the console left the slots' fourth words (and slot 0's, placed
        // at an anchor, a bone or the origin) as an earlier life of the block left
        // them, and the ribbons' curves and the rings' placement read them.
        slot->w = 1.0f;
        for (int k = 1; k < 8; ++k) *GuestPtr<Float4>(slot.Address() + 16u * static_cast<uint32_t>(k)) = *slot;
        CallGuest<void>(e.valueSource.generator, p.Address() + offsetof(Particle, randomValues),
                        base + offsetof(ObjectEmitter, valueSource));
        ++i;
        s += inverse;
        if (last) break;
    }
    e.emittedCount = e.emittedCount + i;
}
GUEST_ROUTINE(EmitParticles);

}  // namespace game::effects
