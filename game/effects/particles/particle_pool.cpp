// The fighters' puff emitter (the drifting particle pool): one task for both
// fighters keeps 40 puffs; a fighter's sounds ask for bursts of five to eight,
// which are released one at a time from the fighter's body and drift away,
// easing toward a common velocity and the ambient force field, while they
// play a 32-cell sheet over their life.
#include "game/effects/particles/particle_pool.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_task_helpers.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_native.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;
namespace native = framework::native;

namespace {

GuestPtr<PuffEmitterNode> Emitter(GuestPtr<TaskNode> node) { return particle_tasks::As<PuffEmitterNode>(node); }
using particle_tasks::FrameStep;
float Fps() { return static_cast<float>(particle_tasks::FramesPerSecond()); }

// Departure: the ambient field the puffs drift toward; zero without a force-field
// manager (the console read it at guest address 184).
Vec4 AmbientField() {
    GuestPtr<ForceFieldManager> m = CurrentForceFieldManager();
    return m ? native::Load(m->ambientField) : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

// The characters and variants that give no puffs.
bool PuffGated(int16_t character, int16_t variant) {
    switch (character) {
        case 5:
            return variant > 0;
        case 15:
        case 25:
            return variant == 1;
        case 17:
            return variant == 0;
        case 18:
            return variant != 1;
        case 19:
        case 20:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- 0x8217a250 .. 0x8217a620 ----

GuestPtr<TaskNode> SetUpFighterPuffEmitter(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set) {
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    e->puffOwnerWord = set;
    e->puffStates = 0;
    e->puffEntries = 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kParticlePoolDescriptor);
    node->wordC = 1;
    node->hookEnabled = 1;
    for (PuffRecord& r : e->puffRecord) r.releaseTimer = 0, r.releaseGap = 0, r.pendingPuffs = 0;
    return node;
}
GUEST_ROUTINE_AT(0x8217a250, SetUpFighterPuffEmitter);

void StartParticlePoolTask(GuestPtr<TaskNode> node) {
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    const GuestAddress a = node.Address();
    if (fight::PoolAlloc(EffectBlockPool(), kPuffEntryBytes,
                         GuestPtr<be<uint32_t>>(a + offsetof(PuffEmitterNode, puffEntries))) == 0)
        return;
    if (fight::PoolAlloc(EffectBlockPool(), kPuffStateBytes,
                         GuestPtr<be<uint32_t>>(a + offsetof(PuffEmitterNode, puffStates))) == 0)
        return;
    // Departure: a set without a header reads its header values as 0 (the console read
    // them at guest page 0).
    GuestPtr<RenderSet> set = e->puffOwnerWord;
    GuestPtr<EffectSetHeader> h = particle_tasks::HeaderOf(set);
    const float rowScale = particle_tasks::HeaderAxisScales(h).y;
    e->rowScale = rowScale == 0.0f ? LoadFloat(kRampEndAddress) : rowScale;
    Store32(a + offsetof(PuffEmitterNode, easeRate), h ? Load32(h.Address() + 4) : 0u);  // copied bit for bit
    e->headerWord8 = h ? Load32(h.Address() + 8) : 0u;
    e->puffCursor = 0, e->livePuffs[0] = 0, e->livePuffs[1] = 0;
    render::AssignSetEntry(a, set.Address(), 1);
    EffectDrawRecord& d = e->head.draw;
    d.word00 = 0;
    d.elementForm = 1;
    d.elementCount = kPuffCount;
    d.byte0A = 1;
    d.elements = a + offsetof(PuffEmitterNode, puffTemplate);
    d.transform = kPooledParticleTableAddress;
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    GuestPtr<Float4> scratch = EffectScratchA();
    native::Store(*scratch, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(a), 0, scratch.Address(), LoadFloat(image::kAt820042A8), 0.5f,
                           kDefaultSpriteColourAddress, 1, 0, 1.0f, 1.0f, LoadFloat(kGlowParam5Address), 0);
    d.elements = e->puffEntries;
    for (uint32_t i = 0; i < kPuffCount; ++i) GuestPtr<ParticleRecord>(e->puffEntries + 80 * i)->inUse = 0;
    const float step = FrameStep();
    native::Store(e->targetVelocity, Vec4{0.0f, LoadFloat(image::kAt82003F90) * step, 0.5f * e->rowScale * step, 1.0f});
}
GUEST_ROUTINE_AT(0x8217a298, StartParticlePoolTask);

void ShadePoolParticles(GuestPtr<TaskNode> node) {
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    if (e->puffEntries == 0u || e->puffStates == 0u) return;
    const float slope = LoadFloat(image::kTwo);
    for (uint32_t i = 0; i < kPuffCount; ++i) {
        GuestPtr<ParticleRecord> r(e->puffEntries + 80 * i);
        if (r->inUse != 1) continue;
        const float f = r->offset.w;
        r->colour.w = f < 0.5f ? 0.0f : f > 1.0f ? 1.0f : (f - 0.5f) * slope;
    }
}
GUEST_ROUTINE_AT(0x8217a4b0, ShadePoolParticles);

void EndParticlePoolTask(GuestPtr<TaskNode> node) {
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    const GuestAddress a = node.Address();
    if (e->puffEntries != 0u)
        fight::PoolFree(EffectBlockPool(), kPuffEntryBytes,
                        GuestPtr<be<uint32_t>>(a + offsetof(PuffEmitterNode, puffEntries)));
    if (e->puffStates != 0u)
        fight::PoolFree(EffectBlockPool(), kPuffStateBytes,
                        GuestPtr<be<uint32_t>>(a + offsetof(PuffEmitterNode, puffStates)));
    Store32(kParticlePoolNodeAddress, 0);
}
GUEST_ROUTINE_AT(0x8217a540, EndParticlePoolTask);

void AddPuffBurst(GuestPtr<TaskNode> node, int32_t fighter) {
    // Departure: only the two fighters have a record (the console added to a halfword
    // at node + 196 + 6k for any k).
    if (fighter != 0 && fighter != 1) return;
    PuffRecord& r = Emitter(node)->puffRecord[fighter];
    r.pendingPuffs = static_cast<uint16_t>(r.pendingPuffs + (framework::RandomNextB() & 3) + 5);
}
GUEST_ROUTINE_AT(0x8217a5b8, AddPuffBurst);

void AddPoolEmissions(int32_t fighter) {
    if (GuestPtr<TaskNode> pool = ParticlePoolNode()) AddPuffBurst(pool, fighter);
}
GUEST_ROUTINE_AT(0x8217a600, AddPoolEmissions);

// ---- 0x8217d9b0 .. 0x8217dc88 ----

void UpdateFighterPuffEmitters(GuestPtr<TaskNode> node) {
    const ParticleImageData& c = g_particleImageData;
    for (int32_t f = 0; f < 2; ++f) {
        PuffRecord& r = Emitter(node)->puffRecord[f];
        if (r.pendingPuffs == 0) continue;
        const uint16_t timer = static_cast<uint16_t>(r.releaseTimer + 1);
        r.releaseTimer = timer;
        if (timer <= r.releaseGap) continue;
        EmitFighterPuff(node, f);
        r.releaseTimer = 0;
        const uint16_t pending = static_cast<uint16_t>(r.pendingPuffs - 1);
        r.pendingPuffs = pending;
        if (pending == 0) {
            r.releaseGap = 0;
            continue;
        }
        const float v = native::Fmadd(framework::RandomFloatB(), c.emitGapSpread, c.emitGapBase);
        r.releaseGap = static_cast<uint16_t>(TruncateToInt32(Fps() * c.puffGapScale * v));
    }
}
GUEST_ROUTINE_AT(0x8217d9b0, UpdateFighterPuffEmitters);

void EmitFighterPuff(GuestPtr<TaskNode> node, int32_t fighter) {
    const ParticleImageData& c = g_particleImageData;
    if (fighter != 0 && fighter != 1) return;
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(fighter);
    if (f->displayEnableMain == 0u || PuffGated(f->characterId, f->appearanceSelector)) return;
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    if (e->puffStates == 0u || e->puffEntries == 0u || e->livePuffs[fighter] >= 20) return;
    uint32_t slot = kPuffCount;
    for (uint32_t tries = 0; tries < kPuffCount; ++tries) {
        const uint32_t k = (static_cast<uint32_t>(e->puffCursor) + 1) % kPuffCount;
        e->puffCursor = static_cast<int32_t>(k);
        if (GuestPtr<ParticleRecord>(e->puffEntries + 80 * k)->inUse == 0) {
            slot = k;
            break;
        }
    }
    if (slot == kPuffCount) return;
    GuestPtr<ParticleRecord> entry(e->puffEntries + 80 * slot);
    GuestPtr<PuffState> s(e->puffStates + sizeof(PuffState) * slot);
    *entry = e->puffTemplate;
    s->puffFighter = static_cast<uint16_t>(fighter);
    s->puffAge = 0;
    const float fps = Fps(), step = FrameStep();
    const float span = native::Fmadd(framework::RandomFloatB(), c.emitGapSpread, c.emitGapBase);
    const uint16_t life = static_cast<uint16_t>(TruncateToInt32(span * fps * c.flakeFallBase));  // PuffLifeScale
    s->puffLife = life;
    InitSpriteAnim(GuestPtr<SpriteAnim>(s.Address() + offsetof(PuffState, puffAnim)), 8, 4,
                   c.puffAnimSpan / (step * static_cast<float>(life)));
    const float mirror = (framework::RandomNextB() & 1) ? 1.0f : g_spawnedImageData.flipConstant;
    s->puffMirror = mirror;
    GuestStackFrame frame(32);
    GuestPtr<Float4> p = frame.Alloc<Float4>(), q = frame.Alloc<Float4>();
    GetFighterPointPosition(f, 43, p);
    GetFighterPointPosition(f, 5, q);
    const Vec4 pv = native::Load(*p), qv = native::Load(*q);
    const Vec4 u = native::Normalize3(Vec4{pv.x - qv.x, pv.y - qv.y, pv.z - qv.z, pv.w - qv.w});
    const float speed = c.puffSpeed * step;
    native::Store(s->puffVelocity, Vec4{u.x * speed, u.y * speed, u.z * speed, u.w * speed});
    entry->base = *p;
    native::Store(entry->offset, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    entry->scaleValue = mirror * c.puffScale;
    entry->shade = c.puffScale;
    native::Store(s->puffDrift, AmbientField());
    e->livePuffs[fighter] = e->livePuffs[fighter] + 1;
}
GUEST_ROUTINE(EmitFighterPuff);

void UpdateParticlePoolTask(GuestPtr<TaskNode> node) {
    GuestPtr<PuffEmitterNode> e = Emitter(node);
    if (e->puffEntries == 0u || e->puffStates == 0u) {
        EndRunningTask();
        return;
    }
    UpdateFighterPuffEmitters(node);
    using particle_tasks::Lanes, particle_tasks::LoadLanes, particle_tasks::StoreLanes, particle_tasks::WithW;
    using particle_tasks::Lerp3Lanes;
    const Lanes w = native::ToLanes(AmbientField()), target = LoadLanes(e->targetVelocity);
    const float ease = e->easeRate, slope = LoadFloat(image::kBodyMargin), start = LoadFloat(image::kAt82004140),
                alphaScale = LoadFloat(image::kTwo);
    const int32_t tick = SpriteAnimTick();
    auto step = [&](ParticleRecord& r, PuffState& s) {
        if (r.inUse != 1) return;
        SpriteAnim anim = s.puffAnim;
        r.frame = static_cast<uint16_t>(anim.frame + anim.frameCount * anim.loop);
        StepSpriteAnim(anim, tick);
        s.puffAnim = anim;
        const Lanes vel = Lerp3Lanes(LoadLanes(s.puffVelocity), target, ease);
        const Lanes drift = Lerp3Lanes(LoadLanes(s.puffDrift), w, ease);
        StoreLanes(s.puffVelocity, vel);
        StoreLanes(s.puffDrift, drift);
        const Lanes off = LoadLanes(r.offset);
        StoreLanes(r.offset, WithW((off + vel) + drift, off));
        const uint16_t age = static_cast<uint16_t>(s.puffAge + 1);
        s.puffAge = age;
        const uint16_t life = s.puffLife;
        if (age >= life) {
            r.inUse = 0;
            // Only the two fighters have a live count (a kind past them would
            // have reached outside the node).
            const uint16_t kind = s.puffFighter;
            if (kind < 2) e->livePuffs[kind] = e->livePuffs[kind] - 1;
        }
        const float t = static_cast<float>(age) / static_cast<float>(life);
        const float v = native::Fmadd(t, slope, start);
        r.scaleValue = v * s.puffMirror;
        r.shade = v;
        r.colour.w = (1.0f - t) * alphaScale;
    };
    // Both arrays through one host view each when they lie in one piece of it.
    auto* entries = reinterpret_cast<ParticleRecord*>(HostRunPtr(e->puffEntries, kPuffEntryBytes));
    auto* states = reinterpret_cast<PuffState*>(HostRunPtr(e->puffStates, kPuffStateBytes));
    if (entries && states) {
        for (uint32_t i = 0; i < kPuffCount; ++i) step(entries[i], states[i]);
        return;
    }
    for (uint32_t i = 0; i < kPuffCount; ++i)
        step(*GuestPtr<ParticleRecord>(e->puffEntries + 80 * i),
             *GuestPtr<PuffState>(e->puffStates + sizeof(PuffState) * i));
}
GUEST_ROUTINE_AT(0x8217dab0, UpdateParticlePoolTask);

}  // namespace game::effects
