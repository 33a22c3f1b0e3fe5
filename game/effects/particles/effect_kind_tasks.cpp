// The task routines of the flutter (kind 4) and surface (kind 0) particle
// tasks, and of the particle bursts.
#include "game/effects/particles/effect_kind_tasks.h"

#include <bit>
#include <cstring>
#include <utility>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/particles/particle_math.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/force_fields.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::effects {

using framework::Float4;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kOne;
using image::kZero;
// The flutter speed per unit of field strength.
constexpr GuestAddress kFlutterSpeedFactor = image::kTwo;
constexpr GuestAddress kRingTurn = image::kAt820007BC;  // one turn in radians
// The stage-ground burst's terms (see StartStageGroundBurst).
constexpr GuestAddress kJitterCentre = image::kHalf;
constexpr GuestAddress kJitterScale = image::kAt82000950;
constexpr GuestAddress kSpeedSpread = image::kAt82003F4C;
constexpr GuestAddress kSpeedFloor = image::kAt82004130;

using particles::Add3;
using particles::PutVelocity;
using particles::RandomCentred3;
using particles::Scale3;
using particles::Velocity;
GuestPtr<BurstParticle> ParticleAt(GuestPtr<EffectKindTask> node, int32_t i) {
    return particles::ParticleAt(node, static_cast<uint32_t>(i));
}
GuestPtr<ParticleVelocity> VelocityAt(GuestPtr<EffectKindTask> node, int32_t i) {
    return particles::VelocityAt(node, static_cast<uint32_t>(i));
}

bool Frozen() { return framework::GetFieldAt32(flow::kSceneKindWordAddress) != 0; }

void CopyDefaultParticle(GuestPtr<BurstParticle> p) {
    std::memcpy(HostPtr(p.Address()), HostPtr(kDefaultParticleAddress), sizeof(BurstParticle));
}

// The alpha byte of a fade value: the low byte of its 64-bit truncation.
uint8_t AlphaOf(float fade) { return static_cast<uint8_t>(TruncateToInt64(fade)); }

// Copies the kind's template, takes both arrays; false (and an end request)
// when either was refused.
bool StartKindTask(GuestPtr<EffectKindTask> node, uint32_t kind, int16_t count) {
    input::CopyIfPositive(node.Address() + framework::kTaskWorkOffset,
                          kEffectKindTemplatesAddress + sizeof(EffectKindTemplate) * kind, sizeof(EffectKindTemplate));
    node->count = count;
    node->ready = 0;
    node->textureSet = fight::ObjectControl()->effectTextureSet;
    GuestPtr<fight::BlockPool> pool = EffectBlockPool();
    const uint32_t n = static_cast<uint32_t>(count);
    fight::PoolAlloc(pool, n * sizeof(BurstParticle), GuestPtr<be<uint32_t>>(node.Address() + 92));
    fight::PoolAlloc(pool, n * sizeof(ParticleVelocity), GuestPtr<be<uint32_t>>(node.Address() + 240));
    if (node->particles == 0 || node->velocities == 0) {
        node->ready = 0;
        node->header.command = framework::kTaskCommandEnd;
        return false;
    }
    return true;
}

// Departure: gives back both arrays; clears the kind's slot only while it still names
// this node (a restart may already have stored the replacement there: the
// console cleared it regardless and lost the new task), and counts down.
void EndKindTask(GuestPtr<EffectKindTask> node, int32_t kind) {
    GuestPtr<fight::BlockPool> pool = EffectBlockPool();
    const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(node->count));
    if (node->particles != 0)
        fight::PoolFree(pool, n * sizeof(BurstParticle), GuestPtr<be<uint32_t>>(node.Address() + 92));
    if (node->velocities != 0)
        fight::PoolFree(pool, n * sizeof(ParticleVelocity), GuestPtr<be<uint32_t>>(node.Address() + 240));
    GuestPtr<EffectKindGlobals> g = EffectKinds();
    if (g->effectKindTaskSlots[kind] == node.Address()) g->effectKindTaskSlots[kind] = 0;
    g->liveEffectTaskCount = g->liveEffectTaskCount - 1;
}

// The force field at the particle, scaled; adds it to the particle on all
// four lanes and answers it.
Vec4 PushByField(GuestPtr<BurstParticle> p, float scale) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> out = frame.Alloc<Float4>();
    SumForceFieldsAtPoint(CurrentForceFieldManager(), GuestPtr<Float4>(p.Address()), out);
    Vec4 f = native::Load(*out);
    f = {f.x * scale, f.y * scale, f.z * scale, f.w * scale};
    Vec4 pos = native::Load(p->position);
    native::Store(p->position, Vec4{pos.x + f.x, pos.y + f.y, pos.z + f.z, pos.w + f.w});
    return f;
}

float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

// The common update of kinds 0 and 4.
void UpdateKindTask(GuestPtr<EffectKindTask> node, bool flutter) {
    if (node->ready == 0) {
        node->header.command = framework::kTaskCommandEnd;
        return;
    }
    const int32_t count = node->count;
    bool anyAlive = false;
    if (Frozen()) {
        for (int32_t i = 0; i < count && !anyAlive; ++i) anyAlive = ParticleAt(node, i)->alive != 0;
    } else {
        GuestPtr<EffectKindGlobals> g = EffectKinds();
        const float clockStep = node->clockStep, growth = node->growth, fadeStep = node->fadeStep;
        const int32_t lastFrame = node->lastFrame, lifetime = node->lifetime;
        const Vec4 accel = native::Load(node->acceleration);
        for (int32_t i = 0; i < count; ++i) {
            GuestPtr<BurstParticle> p = ParticleAt(node, i);
            if (p->alive == 0) continue;
            ParticleVelocity& v = *VelocityAt(node, i);
            const float c = v.clock;
            v.clock = c + clockStep;
            const int32_t f = TruncateToInt32(c);
            if (!flutter) {
                p->float40 = p->float40 + growth;
                p->float44 = p->float44 + growth;
            }
            Vec4 pos = native::Load(p->position);
            Vec4 vel = Velocity(v);
            native::Store3(p->position, Vec4{pos.x + vel.x, pos.y + vel.y, pos.z + vel.z, pos.w});
            v.x = vel.x + accel.x;
            v.y = vel.y + accel.y;
            v.z = vel.z + accel.z;
            if (!flutter) p->frame = static_cast<int16_t>(f <= lastFrame ? f : lastFrame);
            // The particle's own fade value (a ring entry for kind 0, the side
            // record for kind 4; the flutter kind never has more than 16).
            be<float>& fade = flutter ? g->flutterSlots[i & (kFlutterParticles - 1)].fade
                                      : g->surfaceFades[i & (kSurfaceParticleRing - 1)];
            const float a = fade - fadeStep;
            fade = a;
            Store8(p.Address() + kBurstParticleAlphaOffset, AlphaOf(a));
            if (f >= lifetime) p->alive = 0;
            if (flutter) {
                FlutterSlotRecord& r = g->flutterSlots[i & (kFlutterParticles - 1)];
                const Vec4 force = PushByField(p, node->forceScale);
                r.speed = Length3(force) * LoadFloat(kFlutterSpeedFactor);
                p->turn = p->turn + native::AngleCos(r.speed);
                p->float44 = node->value168 * native::AngleCos(r.phase);
                r.phase = r.phase + r.speed;
            }
            anyAlive = true;
        }
    }
    if (anyAlive) fight::SetSlotBit(node->drawSlot);
}

}  // namespace

// ---- the flutter particles (effect kind 4) ------------------------------------------------

void StartFlutterParticleTask(GuestPtr<EffectKindTask> node) {
    if (!StartKindTask(node, 4, kFlutterParticles)) return;
    for (int32_t i = 0; i < kFlutterParticles; ++i) {
        GuestPtr<BurstParticle> p = ParticleAt(node, i);
        CopyDefaultParticle(p);
        p->float38 = node->value232;
        p->colour = node->colour;
        p->variant = static_cast<uint8_t>(framework::LookRandomNext() & 3);
        p->frame = static_cast<int16_t>(2 + framework::CrtRand() % 2);
        p->sizes[0] = node->size;
        p->sizes[1] = node->size;
        p->alive = 0;
        p->float40 = node->value168;
        p->float44 = node->value168;
        for (be<float>& x : p->float10) x = LoadFloat(kZero);
    }
    node->ready = 1;
}
GUEST_ROUTINE_AT(0x8211FD90, StartFlutterParticleTask);

void UpdateFlutterParticleTask(GuestPtr<EffectKindTask> node) { UpdateKindTask(node, true); }
GUEST_ROUTINE_AT(0x8211FF18, UpdateFlutterParticleTask);

void EndFlutterParticleTask(GuestPtr<EffectKindTask> node) { EndKindTask(node, 4); }
GUEST_ROUTINE_AT(0x821200E0, EndFlutterParticleTask);

// ---- the surface particles (effect kind 0) ------------------------------------------------

void StartSurfaceParticleTask(GuestPtr<EffectKindTask> node) {
    if (!StartKindTask(node, 0, kSurfaceParticleRing)) return;
    for (int32_t i = 0; i < kSurfaceParticleRing; ++i) {
        GuestPtr<BurstParticle> p = ParticleAt(node, i);
        CopyDefaultParticle(p);
        p->alive = 0;
    }
    node->ready = 1;
}
GUEST_ROUTINE_AT(0x82120168, StartSurfaceParticleTask);

void UpdateSurfaceParticleTask(GuestPtr<EffectKindTask> node) { UpdateKindTask(node, false); }
GUEST_ROUTINE_AT(0x82120280, UpdateSurfaceParticleTask);

void EndSurfaceParticleTask(GuestPtr<EffectKindTask> node) { EndKindTask(node, 0); }
GUEST_ROUTINE_AT(0x821203F0, EndSurfaceParticleTask);

// ---- the bursts ---------------------------------------------------------------------------

namespace {

// Takes both arrays of a burst whose spawner left the particles to the task.
bool TakeBurstArrays(GuestPtr<EffectKindTask> node) {
    node->ready = 0;
    node->textureSet = fight::ObjectControl()->effectTextureSet;
    GuestPtr<fight::BlockPool> pool = EffectBlockPool();
    const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(node->count));
    // A burst of no particles needs no arrays (the pool answers 0 for a
    // request of no bytes).
    if (n == 0) return true;
    fight::PoolAlloc(pool, n * sizeof(BurstParticle), GuestPtr<be<uint32_t>>(node.Address() + 92));
    fight::PoolAlloc(pool, n * sizeof(ParticleVelocity), GuestPtr<be<uint32_t>>(node.Address() + 240));
    return node->particles != 0 && node->velocities != 0;
}

// The first steps of a ground-burst particle: the default record, the
// template's values, the emission point, the clock, and the size (with the
// template's randomness when that is not exactly 1.0).
float SetUpGroundParticle(GuestPtr<EffectKindTask> node, GuestPtr<BurstParticle> p, ParticleVelocity& v) {
    CopyDefaultParticle(p);
    p->float38 = node->value232;
    p->colour = node->colour;
    p->variant = static_cast<uint8_t>(framework::LookRandomNext() & 3);
    p->position.x = node->point.x;
    p->position.y = node->point.y;
    p->position.z = node->point.z;
    for (be<float>& x : p->float10) x = LoadFloat(kZero);
    v.clock = static_cast<float>(static_cast<int16_t>(node->clockStart));
    float s = node->size;
    if (static_cast<float>(node->sizeRandomness) != LoadFloat(kOne))
        s = s * node->sizeRandomness * framework::LookRandomFloat();
    return s;
}

void SetParticleSize(GuestPtr<EffectKindTask> node, GuestPtr<BurstParticle> p, float s) {
    p->sizes[1] = s;
    p->sizes[0] = s * node->sizeRatio;
    p->float40 = node->value168;
    p->float44 = node->value168;
}

// The ring point of a random index of the count: (cos, 0, sin) x radius.
Vec4 RingOffset(GuestPtr<EffectKindTask> node, uint32_t count) {
    const uint32_t a = framework::LookRandomNext() % count;
    const float angle = static_cast<float>(a) * LoadFloat(kRingTurn) / static_cast<float>(count);
    const float r = node->radius;
    return {framework::CosF(angle) * r, 0.0f, framework::SinF(angle) * r, 0.0f};
}

void AddToPosition(GuestPtr<BurstParticle> p, const Vec4& d) {
    const Vec4 pos = native::Load(p->position);
    native::Store3(p->position, Add3(pos, d));
}

// ---- the plain bursts' particle step through host views ----

using native::Lanes;
using LaneMask = int32_t __attribute__((vector_size(16)));

Lanes LoadLanes(const void* guestRecord) {
    native::Bytes16 b;
    std::memcpy(&b, guestRecord, 16);
    return std::bit_cast<Lanes>(native::SwapLanes(b));
}
void StoreLanes(void* guestRecord, Lanes l) {
    const native::Bytes16 b = native::SwapLanes(std::bit_cast<native::Bytes16>(l));
    std::memcpy(guestRecord, &b, 16);
}
// xyz's first three lanes and w's last, bit for bit.
Lanes WithLastLane(Lanes xyz, Lanes w) {
    constexpr LaneMask kFirstThree{-1, -1, -1, 0};
    return std::bit_cast<Lanes>((std::bit_cast<LaneMask>(xyz) & kFirstThree) |
                                (std::bit_cast<LaneMask>(w) & ~kFirstThree));
}

// Do two runs of guest bytes (neither past the top of the space) share a byte?
bool RunsOverlap(GuestAddress a, uint64_t aBytes, GuestAddress b, uint64_t bBytes) {
    return aBytes != 0 && bBytes != 0 && a < uint64_t{b} + bBytes && b < uint64_t{a} + aBytes;
}

// What a plain burst's particle step reads of its node, read once before it.
struct PlainBurstStep {
    float clockStep, growth;
    Lanes acceleration;
    int32_t lifetime, lastFrame;
    uint8_t alpha;
    bool delayedStart;
};

// The particle step of a burst that neither flutters nor turns to the screen,
// over both arrays through their host views: the general loop's steps with
// each record read and written as whole 16-byte rows. Taken only when the two
// arrays and the node share no byte, so that no write of the step reaches
// anything it reads later and the order of the accesses gives nothing away.
// Answers whether every particle has lived out its lifetime.
bool StepPlainBurstParticles(uint8_t* particles, uint8_t* velocities, int32_t count, const PlainBurstStep& s) {
    bool allExpired = true;
    for (int32_t i = 0; i < count; ++i, particles += sizeof(BurstParticle), velocities += sizeof(ParticleVelocity)) {
        BurstParticle& p = *reinterpret_cast<BurstParticle*>(particles);
        ParticleVelocity& v = *reinterpret_cast<ParticleVelocity*>(velocities);
        const Lanes vel = LoadLanes(&v);  // x, y, z, clock
        const int32_t f = TruncateToInt32(vel[3]);
        if (s.delayedStart && f < 0) {
            p.alive = 0;
            v.clock = vel[3] + LoadFloat(kOne);
            allExpired = false;
            continue;
        }
        p.alive = 1;
        const float clock = vel[3] + s.clockStep;
        p.float40 = p.float40 + s.growth;
        p.float44 = p.float44 + s.growth;
        const Lanes pos = LoadLanes(&p.position);
        StoreLanes(&p.position, WithLastLane(pos + vel, pos));
        StoreLanes(&v, WithLastLane(vel + s.acceleration, native::Splat(clock)));
        particles[kBurstParticleAlphaOffset] = s.alpha;
        allExpired = allExpired && f >= s.lifetime;
        p.frame = static_cast<int16_t>(f <= s.lastFrame ? f : s.lastFrame);
    }
    return allExpired;
}

// Host views of a burst's two arrays for the plain step, both nullptr when
// either array does not lie in one piece of the host view or when the arrays
// and the node share a byte.
std::pair<uint8_t*, uint8_t*> PlainBurstViews(GuestPtr<EffectKindTask> node, int32_t count) {
    const uint64_t n = count > 0 ? static_cast<uint64_t>(count) : 0;
    const GuestAddress pa = node->particles, va = node->velocities;
    const uint64_t pBytes = n * sizeof(BurstParticle), vBytes = n * sizeof(ParticleVelocity);
    uint8_t* const p = HostRunPtr(pa, pBytes);
    uint8_t* const v = HostRunPtr(va, vBytes);
    if (p == nullptr || v == nullptr || RunsOverlap(pa, pBytes, va, vBytes) ||
        RunsOverlap(pa, pBytes, node.Address(), sizeof(EffectKindTask)) ||
        RunsOverlap(va, vBytes, node.Address(), sizeof(EffectKindTask)))
        return {nullptr, nullptr};
    return {p, v};
}

}  // namespace

void StartGroundBurst(GuestPtr<EffectKindTask> node) {
    if (!TakeBurstArrays(node)) return;
    const native::Mat44 orientation = native::Load(*EffectOrientationMatrix());
    if (node->mode == kBurstOriented) {
        native::Store(node->direction, native::TransformNormal(orientation, native::Load(node->direction)));
        native::Store(node->acceleration, native::TransformNormal(orientation, native::Load(node->acceleration)));
        node->mode = 1;
    }
    const int32_t count = node->count;
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<BurstParticle> p = ParticleAt(node, i);
        ParticleVelocity& v = *VelocityAt(node, i);
        SetParticleSize(node, p, SetUpGroundParticle(node, p, v));
        if (node->mode == kBurstFluttering) p->frame = static_cast<int16_t>(2 + framework::CrtRand() % 2);
        const Vec4 base = native::Load(node->direction);
        switch (node->shape) {
            case 1: {
                AddToPosition(p, Scale3(native::Normalize3(RandomCentred3()), node->radius));
                Vec4 d = native::Normalize3(Add3(RandomCentred3(), base));
                d = Scale3(d, node->speed * framework::LookRandomFloat());
                d = native::TransformNormal(orientation, d);
                v.x = d.x, v.y = d.y, v.z = d.z;
                break;
            }
            case 2: {
                AddToPosition(p, RingOffset(node, static_cast<uint32_t>(count)));
                const float jx = framework::LookRandomFloat() - LoadFloat(image::kHalf);
                const float jz = framework::LookRandomFloat() - LoadFloat(image::kHalf);
                const Vec4 d = Scale3(native::Normalize3(Add3(Vec4{jx, LoadFloat(kOne), jz, 0.0f}, base)), node->speed);
                v.x = d.x, v.y = d.y, v.z = d.z;
                break;
            }
            case 3:
                break;
            default:
                AddToPosition(p, Scale3(native::Normalize3(RandomCentred3()), node->radius));
                PutVelocity(v, base);
                break;
        }
        p->position.w = LoadFloat(kOne);
    }
    node->ready = 1;
}
GUEST_ROUTINE_AT(0x821204E0, StartGroundBurst);

void UpdateParticleBurst(GuestPtr<EffectKindTask> node) {
    if (node->ready == 0) {
        node->header.command = framework::kTaskCommandEnd;
        return;
    }
    if (Frozen()) return;
    node->fade = node->fade - node->fadeStep;
    const int16_t mode = node->mode;
    const int32_t count = node->count;
    const int32_t lifetime = node->lifetime, lastFrame = node->lastFrame;
    const float clockStep = node->clockStep, growth = node->growth;
    const uint8_t alpha = AlphaOf(node->fade);
    const Vec4 accel = native::Load(node->acceleration);
    bool allExpired = true;
    const auto [hostParticles, hostVelocities] = mode == kBurstFluttering || mode == kBurstScreenAligned
                                                     ? std::pair<uint8_t*, uint8_t*>{}
                                                     : PlainBurstViews(node, count);
    if (hostParticles != nullptr) {
        const PlainBurstStep step{clockStep, growth, native::ToLanes(accel),    lifetime,
                                  lastFrame, alpha,  mode == kBurstDelayedStart};
        allExpired = StepPlainBurstParticles(hostParticles, hostVelocities, count, step);
    } else {
        // The other modes, and arrays the host view does not hold in one
        // piece, go particle by particle at their guest addresses.
        for (int32_t i = 0; i < count; ++i) {
            GuestPtr<BurstParticle> p = ParticleAt(node, i);
            ParticleVelocity& v = *VelocityAt(node, i);
            const int32_t f = TruncateToInt32(v.clock);
            if (mode == kBurstDelayedStart && f < 0) {
                // Departure: a particle that has not started yet has not lived out its
                // lifetime either (the console left it out of the test, so a
                // burst whose particles all wait ended before showing any).
                p->alive = 0;
                v.clock = v.clock + LoadFloat(kOne);
                allExpired = false;
                continue;
            }
            p->alive = 1;
            v.clock = v.clock + clockStep;
            p->float40 = p->float40 + growth;
            p->float44 = p->float44 + growth;
            const Vec4 oldPos = native::Load(p->position);
            const Vec4 vel = Velocity(v);
            const Vec4 newPos = Add3(oldPos, vel);
            native::Store3(p->position, newPos);
            v.x = vel.x + accel.x;
            v.y = vel.y + accel.y;
            v.z = vel.z + accel.z;
            Store8(p.Address() + kBurstParticleAlphaOffset, alpha);
            allExpired = allExpired && f >= lifetime;
            if (mode == kBurstFluttering) {
                const Vec4 force = PushByField(p, node->forceScale);
                node->flutterSpeed = Length3(force) * LoadFloat(kFlutterSpeedFactor);
                p->turn = p->turn + native::AngleCos(node->flutterSpeed);
                p->float44 = node->value168 * native::AngleCos(node->flutterPhase);
                node->flutterPhase = node->flutterPhase + node->flutterSpeed;
                continue;
            }
            if (mode == kBurstScreenAligned) {
                GuestStackFrame frame(64);
                GuestPtr<Float4> a = frame.Alloc<Float4>(), b = frame.Alloc<Float4>();
                GuestPtr<Float4> sa = frame.Alloc<Float4>(), sb = frame.Alloc<Float4>();
                native::Store(*a, Vec4{oldPos.x, oldPos.y, oldPos.z, LoadFloat(kOne)});
                native::Store(*b, Vec4{newPos.x, newPos.y, newPos.z, LoadFloat(kOne)});
                native::Store(*sa, Vec4{0, 0, 0, 0});
                native::Store(*sb, Vec4{0, 0, 0, 0});
                render::ProjectWorldPointToScreen(sa, a);
                render::ProjectWorldPointToScreen(sb, b);
                const Vec4 pa = native::Load(*sa), pb = native::Load(*sb);
                p->turn = native::AngleAtan2(pb.x - pa.x, pb.y - pa.y, framework::RadiansToAngle());
            }
            p->frame = static_cast<int16_t>(f <= lastFrame ? f : lastFrame);
        }
    }
    if (allExpired) node->header.command = framework::kTaskCommandEnd;
    // The kind's draw stamp: the first burst of a kind in a frame raises the
    // slot.
    // Departure: a stamp index outside the thirteen kinds' stamps raises
    // nothing (the console wrote past the table).
    const int32_t l = node->stampIndex;
    if (l < 0 || l >= static_cast<int32_t>(kEffectKindCount)) return;
    const GuestAddress stamp = kEffectKindStampsAddress + 4u * static_cast<uint32_t>(l);
    const uint32_t now = input::PadTime()->frameCounter;
    if (Load32(stamp) < now) {
        Store32(stamp, now);
        fight::SetSlotBit(node->drawSlot);
    }
}
GUEST_ROUTINE_AT(0x82120958, UpdateParticleBurst);

void EndParticleBurst(GuestPtr<EffectKindTask> node) {
    GuestPtr<fight::BlockPool> pool = EffectBlockPool();
    const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(node->count));
    if (node->particles != 0)
        fight::PoolFree(pool, n * sizeof(BurstParticle), GuestPtr<be<uint32_t>>(node.Address() + 92));
    if (node->velocities != 0)
        fight::PoolFree(pool, n * sizeof(ParticleVelocity), GuestPtr<be<uint32_t>>(node.Address() + 240));
    if (node->mode == kBurstScreenAligned) *GroundBurstCount() = *GroundBurstCount() - 1;
    else EffectKinds()->liveEffectTaskCount = EffectKinds()->liveEffectTaskCount - 1;
}
GUEST_ROUTINE_AT(0x82120C48, EndParticleBurst);

// The stage-ground burst: ring placement, a jitter of two draws scaled by
// the jitter constant plus the template's direction, normalised, times the
// template speed and a randomised factor (floor + draw x spread). The size
// takes a further factor (centre + a RandomFloat15 draw). Draws per particle,
// in order: the variant (RandomNextA), the size randomness (RandomFloatA,
// when the template has it), the size factor (RandomFloat15), the ring index
// (RandomNextA), the x and z jitter (RandomFloatA each), the speed factor
// (RandomFloatA).
void StartStageGroundBurst(GuestPtr<EffectKindTask> node) {
    if (!TakeBurstArrays(node)) return;
    const int32_t count = node->count;
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<BurstParticle> p = ParticleAt(node, i);
        ParticleVelocity& v = *VelocityAt(node, i);
        float s = SetUpGroundParticle(node, p, v);
        s = s * (LoadFloat(kJitterCentre) + framework::RandomFloat15());
        SetParticleSize(node, p, s);
        if (node->mode == kBurstFluttering) p->frame = static_cast<int16_t>(2 + framework::CrtRand() % 2);
        AddToPosition(p, RingOffset(node, static_cast<uint32_t>(count)));
        const float jx = (framework::LookRandomFloat() - LoadFloat(kJitterCentre)) * LoadFloat(kJitterScale);
        const float jz = (framework::LookRandomFloat() - LoadFloat(kJitterCentre)) * LoadFloat(kJitterScale);
        const Vec4 d = native::Normalize3(Add3(Vec4{jx, LoadFloat(kOne), jz, 0.0f}, native::Load(node->direction)));
        const float speed =
            node->speed * native::Fmadd(framework::LookRandomFloat(), LoadFloat(kSpeedSpread), LoadFloat(kSpeedFloor));
        const Vec4 out = Scale3(d, speed);
        v.x = out.x, v.y = out.y, v.z = out.z;
        p->position.w = LoadFloat(kOne);
    }
    node->ready = 1;
}
GUEST_ROUTINE_AT(0x82120DF0, StartStageGroundBurst);

}  // namespace game::effects
