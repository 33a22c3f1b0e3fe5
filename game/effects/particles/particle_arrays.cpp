// Particle arrays: the set effect pair (the master task with the attractor
// zone between the fighters), its particle array of 30 to 90 particles that
// fall, rest on the surface, drift with the force field inside the zone and
// fade, the spray emitter that revives them at up to sixteen points, and the
// band tables and zone tests the motion uses.
#include "game/effects/particles/particle_arrays.h"

#include <cmath>

#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_pool.h"
#include "game/effects/particles/particle_sprites.h"
#include "game/effects/particles/particle_task_helpers.h"
#include "game/effects/particles/particle_tasks.h"
#include "game/effects/render_sets.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using framework::native::Mat44;
using framework::native::Vec4;
namespace native = framework::native;

namespace {

using particle_tasks::As;
using particle_tasks::FrameStep;
using particle_tasks::HeaderOf;
uint32_t Fps() { return particle_tasks::FramesPerSecond(); }

uint32_t PointCount(GuestPtr<RenderSet> set) {
    GuestPtr<EffectSetHeader> h = HeaderOf(set);
    return h ? h->pointCount : 0u;
}

Vec4 Get(const Float4& r) { return native::Load(r); }
void Put(Float4& r, const Vec4& v) { native::Store(r, v); }
Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

// The y of (v x axis) with v's y taken as 0: which side of the vertical
// plane through the axis the point lies on.
float SideOf(const Vec4& point, const Vec4& origin, const Vec4& axis) {
    Vec4 v = Sub(point, origin);
    v.y = 0.0f;
    return native::Cross3(v, axis).y;
}

Vec4 PathPoint(uint32_t i) { return Get(*GuestPtr<Float4>(kBandPathAddress + 16 * i)); }
GuestPtr<Float4> BandRow(GuestAddress table, uint32_t row) { return GuestPtr<Float4>(table + 16 * row); }

Vec4 FighterPosition(int32_t index) {
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(index);
    return Get(*GuestPtr<Float4>(f.Address() + offsetof(fight::FighterRecord, bodyX)));
}

// The surface zone's bounds, points and axes, read once for a frame.
struct SurfaceZone {
    float zFloor, xFloor, zBox, xBox, zBand;
    Vec4 originA, axisA, originB, axisB;

    static SurfaceZone Load() {
        return {LoadFloat(image::kSurfaceZoneZFloor),      LoadFloat(image::kSurfaceZoneXFloor),
                LoadFloat(image::kSurfaceZoneBoxZ),        LoadFloat(image::kOrthoDepthScale),
                LoadFloat(image::kSurfaceZoneBand),        Get(*GuestPtr<Float4>(kSurfaceZoneOriginA)),
                Get(*GuestPtr<Float4>(kSurfaceZoneAxisA)), Get(*GuestPtr<Float4>(kSurfaceZoneOriginB)),
                Get(*GuestPtr<Float4>(kSurfaceZoneAxisB))};
    }
    // IsOverSurfaceZone on host values.
    bool Contains(const Vec4& p) const {
        const float x = p.x, z = p.z;
        if (!(z > zFloor) || !(x > xFloor)) return false;
        if (z < zBox && x > 1.0f) return true;
        if (x < xBox && z > zBand) return true;
        if (!(SideOf(p, originB, axisB) > 0.0f)) return false;
        return SideOf(p, originA, axisA) > 0.0f;
    }
};

// IsInAttractorZone on host values: strictly inside (lo, 1) in x and z.
bool InZone(const Mat44& zone, float lo, const Vec4& point) {
    const Vec4 p = native::TransformPoint(zone, point);
    return lo < p.x && p.x < 1.0f && lo < p.z && p.z < 1.0f;
}
// Departure: an array that is not under a master lies outside every zone (the console
// read the matrix at guest page 0).
bool InAttractorZone(GuestPtr<TaskNode> master, const Vec4& point) {
    return master && InZone(native::Load(As<ParticleMasterNode>(master)->zone), LoadFloat(image::kMinusOne), point);
}

void Die(GuestPtr<ParticleArrayNode> a, GuestPtr<ParticleRecord> r) {
    r->inUse = 0;
    a->activeCount = a->activeCount - 1;
}

}  // namespace

// ---- 0x82177940 .. 0x82179ca0 ----

void RandomizeBytePair(GuestPtr<uint8_t> bytes) {
    const float r1 = framework::RandomFloatB();
    bytes[0] = static_cast<uint8_t>(TruncateToInt32(static_cast<float>(bytes[2]) * r1));
    const float r2 = framework::RandomFloatB();
    bytes[1] = static_cast<uint8_t>(TruncateToInt32(static_cast<float>(bytes[3]) * r2));
}
GUEST_ROUTINE_AT(0x82177940, RandomizeBytePair);

void SetUpBandTables(GuestPtr<TaskNode>) {
    for (uint32_t i = 0; i + 1 < kBandPathPoints; ++i) {
        const Vec4 p = PathPoint(i), d = Sub(PathPoint(i + 1), p);
        Put(*BandRow(kBandDirectionsAddress, i), native::Normalize3(d));
        Put(*BandRow(kBandPlanesAddress, i), Vec4{d.z, 0.0f, -d.x, native::Fmsub(p.z, d.x, d.z * p.x)});
        StoreFloat(kBandLengthsAddress + 4 * i, Length3(d));
    }
    for (uint32_t i = 0; i + 2 < kBandPathPoints; ++i) {
        const Vec4 a = Get(*BandRow(kBandDirectionsAddress, i)), b = Get(*BandRow(kBandDirectionsAddress, i + 1));
        const Vec4 k = native::Cross3(b, a);
        Put(*BandRow(kBandJointsAddress, i), native::Normalize3(k.y > 0.0f ? Sub(b, a) : Sub(a, b)));
    }
}
GUEST_ROUTINE_AT(0x82179498, SetUpBandTables);

void AddArrayParticle(GuestPtr<TaskNode> array, GuestPtr<Float4> position, GuestPtr<Float4> direction) {
    GuestPtr<ParticleArrayNode> a = As<ParticleArrayNode>(array);
    const uint32_t n = static_cast<uint32_t>(a->count);
    if (a->records == 0u || a->motions == 0u || static_cast<uint32_t>(a->activeCount) >= n) return;
    // The slot search: the first free record from the cursor on, at most n
    // tries; after the last try the last slot looked at is used.
    uint32_t k = 0;
    for (uint32_t tries = 0; tries < n; ++tries) {
        k = a->cursor;
        // A cursor past the array (never left by this routine) starts again at 0.
        if (k >= n) k = 0;
        a->cursor = k + 1 == n ? 0u : k + 1;
        if (GuestPtr<ParticleRecord>(a->records + 80 * k)->inUse == 0) break;
    }
    GuestPtr<ParticleRecord> r(a->records + 80 * k);
    GuestPtr<ParticleMotion> m(a->motions + sizeof(ParticleMotion) * k);
    *r = a->particleTemplate;
    r->base = *position;
    Put(r->offset, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    r->inUse = 1;
    m->anim = a->anim;
    RandomizeBytePair(GuestPtr<uint8_t>(m.Address() + offsetof(ParticleMotion, anim)));
    m->mirror = (framework::RandomNextB() & 1) ? 1.0f : LoadFloat(image::kMinusOne);
    m->holdCounter = static_cast<int16_t>(a->holdFrames);
    m->surfaceBlend = 1.0f, m->band = 1.0f, m->ageValue = 1.0f;
    const float speed = a->speed;
    const Vec4 d = Get(*direction);
    Put(m->velocity, Vec4{speed * d.x, speed * d.y, speed * d.z, speed * d.w});
    const float rnd = framework::RandomFloatB();
    m->surfaceHeight = (rnd * LoadFloat(kEmitBaseConstantAddress) + LoadFloat(kEmitSpreadConstantAddress)) *
                           LoadFloat(image::kAt82000950) +
                       m->baseHeight;
    Put(m->drift, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    m->motionState = 0, m->fadePhase = 0, m->ageing = 0, m->fadeCounter = 0, m->ageCounter = 0;
    a->activeCount = a->activeCount + 1;
}
GUEST_ROUTINE_AT(0x821796f0, AddArrayParticle);

int32_t IsOverSurfaceZone(GuestPtr<TaskNode>, GuestPtr<Float4> point) {
    return SurfaceZone::Load().Contains(Get(*point)) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821798c8, IsOverSurfaceZone);

int32_t TestBandRow(GuestPtr<TaskNode>, GuestPtr<Float4> axis, GuestPtr<Float4> origin, GuestPtr<Float4> point) {
    return SideOf(Get(*point), Get(*origin), Get(*axis)) > 0.0f ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82179a30, TestBandRow);

void ShadeArrayParticles(GuestPtr<TaskNode> array) {
    GuestPtr<ParticleArrayNode> a = As<ParticleArrayNode>(array);
    if (a->records == 0u || a->motions == 0u || a->count == 0) return;
    const float rampEnd = LoadFloat(kRampEndAddress);
    for (int32_t i = 0; i < a->count; ++i) {
        GuestPtr<ParticleRecord> r(a->records + 80 * static_cast<uint32_t>(i));
        if (r->inUse != 1) continue;
        GuestPtr<ParticleMotion> m(a->motions + sizeof(ParticleMotion) * static_cast<uint32_t>(i));
        const float f = r->offset.w;
        const float h = f < 1.0f ? 0.0f : f > rampEnd ? 1.0f : (f - 1.0f) * 0.5f;
        const float s = h * m->fade;
        const float band = m->band, ageValue = m->ageValue, blend = m->surfaceBlend;
        float low = band < ageValue ? band : ageValue;
        const float q = native::Fmadd(1.0f - low, 0.5f, 1.0f);
        r->scaleValue = q * m->mirror;
        r->shade = q;
        if (blend < low) low = blend;
        r->colour.w = low * s;
    }
}
GUEST_ROUTINE_AT(0x82179aa0, ShadeArrayParticles);

// ---- the spray emitter: 0x82179ca0 .. 0x8217a038 ----

void InitSprayEmitterTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, float rate) {
    GuestPtr<SprayEmitterNode> s = As<SprayEmitterNode>(node);
    if (flow::GetGameState()->attractFlag == 5) rate = rate * LoadFloat(kSparkAttractScaleAddress);
    s->rate = rate;
    s->set = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kSprayEmitterDescriptor);
    s->block = 0;
    node->wordC = 1;
    s->pointCount = 0;
}
GUEST_ROUTINE_AT(0x82179ca0, InitSprayEmitterTask);

void StartSprayEmitterTask(GuestPtr<TaskNode> node) {
    GuestPtr<SprayEmitterNode> s = As<SprayEmitterNode>(node);
    GuestPtr<be<uint32_t>> block(node.Address() + offsetof(SprayEmitterNode, block));
    if (fight::PoolAlloc(EffectBlockPool(), kEmissionBlockBytes, block) == 0) return;
    {
        GuestStackFrame frame(112);
        GuestPtr<Float4> p = frame.Alloc<Float4>(), angles = frame.Alloc<Float4>(), axis = frame.Alloc<Float4>();
        GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
        // A missing entry leaves the vectors as they are: start them at 0 so
        // that what stood on the stack never reaches a point.
        Put(*p, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        Put(*angles, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
        for (uint32_t i = 0; i < PointCount(s->set); ++i) {
            PrepareRenderEntry(s->set, static_cast<int32_t>(i), p, angles);
            framework::Mat44FromEulerXYZ(m, angles->x, angles->y, angles->z);
            Put(*axis, Vec4{0.0f, 0.0f, 1.0f, 1.0f});
            framework::TransformNormal(axis, m, axis);
            // Points after the sixteenth are read but not kept.
            if (s->pointCount >= kEmissionPointCount) continue;
            GuestPtr<EmissionPoint> e(s->block + sizeof(EmissionPoint) * s->pointCount);
            s->pointCount = s->pointCount + 1;
            e->position = *p;
            e->direction = *axis;
            e->age = 0;
            const float delay = static_cast<float>(RandomEmissionCount(node));
            e->delay = TruncateToInt32(delay * framework::RandomFloatB());
        }
    }
    // The pre-run: the array and the spray already in full flow at the first drawn frame.
    for (uint32_t j = 0; j < 3u * Fps(); ++j) {
        GuestPtr<TaskNode> parent = node->parent;
        if (parent && parent->descriptor) CallGuest<void>(parent->descriptor->update, parent);
        CallGuest<void>(node->descriptor->update, node);
    }
}
GUEST_ROUTINE_AT(0x82179cf0, StartSprayEmitterTask);

void UpdateSprayEmitterTask(GuestPtr<TaskNode> node) {
    GuestPtr<SprayEmitterNode> s = As<SprayEmitterNode>(node);
    if (s->block == 0u) {
        EndRunningTask();
        return;
    }
    GuestPtr<TaskNode> parent = node->parent;
    if (!parent) return;  // a spray outside an array has nothing to revive
    GuestPtr<ParticleArrayNode> a = As<ParticleArrayNode>(parent);
    GuestStackFrame frame(112);
    GuestPtr<Float4> q = frame.Alloc<Float4>(), v = frame.Alloc<Float4>();
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    const float jitter = LoadFloat(image::kTwo);
    for (uint32_t i = 0; i < s->pointCount; ++i) {
        // Points do not age while the array is full.
        if (a->records == 0u || a->motions == 0u ||
            static_cast<uint32_t>(a->activeCount) >= static_cast<uint32_t>(a->count))
            continue;
        GuestPtr<EmissionPoint> e(s->block + sizeof(EmissionPoint) * i);
        // The age counts on at 32 bits: a first delay of 0 is met again only
        // when the counter wraps (kept as the console has it).
        const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(e->age) + 1u);
        e->age = age;
        if (age != e->delay) continue;
        const Vec4 pos = Get(e->position);
        const float r1 = framework::RandomFloatB();
        const float x = native::Fmadd(r1 - 0.5f, jitter, pos.x);
        const float r2 = framework::RandomFloatB();
        const float z = native::Fmadd(r2 - 0.5f, jitter, pos.z);
        Put(*q, Vec4{x, pos.y, z, 1.0f});
        const float r3 = framework::RandomFloatB();
        framework::Mat44RotationY(m, (r3 - 0.5f) * LoadFloat(image::kAt820079F4));
        *v = e->direction;
        framework::TransformNormal(v, m, v);
        AddArrayParticle(parent, q, v);
        e->age = 0;
        e->delay = RandomEmissionCount(node);
    }
}
GUEST_ROUTINE_AT(0x82179ec0, UpdateSprayEmitterTask);

void EndSprayEmitterTask(GuestPtr<TaskNode> node) {
    GuestPtr<be<uint32_t>> block(node.Address() + offsetof(SprayEmitterNode, block));
    if (*block != 0u) fight::PoolFree(EffectBlockPool(), kEmissionBlockBytes, block);
}
GUEST_ROUTINE_AT(0x8217a010, EndSprayEmitterTask);

void EmptyTaskRoutineB(GuestPtr<TaskNode>) {}
GUEST_ROUTINE_AT(0x8217a034, EmptyTaskRoutineB);

// ---- the attractor zone: 0x8217a038 .. 0x8217a250 ----

void UpdateAttractorZone(GuestPtr<TaskNode> node) {
    const Vec4 f0 = FighterPosition(0);
    Vec4 d = Sub(FighterPosition(1), f0);
    d.y = 0.0f;
    const float l = Length3(d);
    const Vec4 mid{native::Fmadd(d.x, 0.5f, f0.x), native::Fmadd(d.y, 0.5f, f0.y), native::Fmadd(d.z, 0.5f, f0.z),
                   native::Fmadd(d.w, 0.5f, f0.w)};
    const Vec4 u = native::Normalize3(d), axisZ{0.0f, 0.0f, 1.0f, 1.0f};
    float angle = framework::AcosF(native::Dot3(u, axisZ)) * LoadFloat(image::kRadiansToAngle);
    if (native::Cross3(u, axisZ).y < 0.0f) angle = -angle;
    Mat44 r{};
    native::SetAxisRotation(r, native::Axis::Y, angle);
    Mat44 t{};
    native::SetIdentityRotation(t);
    t.m[3][0] = -mid.x, t.m[3][1] = -mid.y, t.m[3][2] = -mid.z, t.m[3][3] = 1.0f;
    Mat44 s{};
    native::SetIdentityRotation(s);
    s.m[0][0] = LoadFloat(image::kBoxScaleZ);
    s.m[1][1] = 0.0f;
    s.m[2][2] = 1.0f / native::Fmadd(l, 0.5f, LoadFloat(image::kAt82003F4C));
    // Moved by -m, turned, then scaled.
    native::Store(As<ParticleMasterNode>(node)->zone, native::Multiply(s, native::Multiply(r, t)));
}
GUEST_ROUTINE_AT(0x8217a038, UpdateAttractorZone);

int32_t IsInAttractorZone(GuestPtr<TaskNode> node, GuestPtr<Float4> point) {
    Vec4 p = Get(*point);
    p.w = 1.0f;
    return InAttractorZone(node, p) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8217a1d8, IsInAttractorZone);

// ---- the particle array: 0x8217cd28 .. 0x8217d510 ----

void InitParticleArrayTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, float a1, float a2, float a3, float a4,
                           float a5, float a6, float a7) {
    GuestPtr<ParticleArrayNode> a = As<ParticleArrayNode>(node);
    a->driftBlend = a6;
    a->forceScale = a7;
    node->wordC = 1;
    node->hookEnabled = 1;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kParticleArrayDescriptor);
    a->records = 0;
    a->motions = 0;
    const bool banded = flow::CurrentStage()->stageKind == 1;
    if (flow::GetGameState()->attractFlag == 5) a->count = banded ? 90 : 80;
    else a->count = banded ? 30 : 40;
    EffectDrawRecord& d = a->head.draw;
    d.word00 = 0;
    d.elementForm = 1;
    d.elementCount = 1;
    d.byte0A = 1;
    d.elements = node.Address() + offsetof(ParticleArrayNode, particleTemplate);
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    d.transform = kPooledParticleTableAddress;
    GuestPtr<Float4> scratch = EffectScratchA();
    Put(*scratch, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, scratch.Address(), a4 * 0.5f, a3 * 0.5f,
                           kDefaultSpriteColourAddress, 0, 0, 1.0f, 1.0f, LoadFloat(kGlowParam5Address), 0);
    a->particleTemplate.turn = LoadFloat(image::kAt820007DC);
    render::AssignSetEntry(node.Address(), set.Address(), 0);
    SetUpBandTables(node);
    a->cursor = 0;
    InitSpriteAnim(GuestPtr<SpriteAnim>(node.Address() + offsetof(ParticleArrayNode, anim)), 8, 4,
                   LoadFloat(image::kAt8200DED4));
    const float fps = static_cast<float>(Fps()), step = FrameStep();
    a->holdFrames = TruncateToInt32(a5 * fps);
    a->speed = a1 * step;
    a->gravity = LoadFloat(image::kParticleArrayGravity) * step;
    a->lowestSpeed = -(LoadFloat(image::kAt820007DC) * step);
    a->fadeFrames = static_cast<uint16_t>(TruncateToInt32(a2 * fps));
    a->fadeFramesF = static_cast<float>(static_cast<uint16_t>(a->fadeFrames));
    a->ageFrames = static_cast<uint16_t>(TruncateToInt32(0.5f * a2 * fps));
    a->ageFramesF = static_cast<float>(static_cast<uint16_t>(a->ageFrames));
    a->activeCount = 0;
}
GUEST_ROUTINE_AT(0x8217cd28, InitParticleArrayTask);

void UpdateParticleArrayTask(GuestPtr<TaskNode> node) {
    GuestPtr<ParticleArrayNode> a = As<ParticleArrayNode>(node);
    if (a->motions == 0u || a->records == 0u) {
        EndRunningTask();
        return;
    }
    a->head.draw.elements = a->records;
    const float gravity = a->gravity, lowest = a->lowestSpeed, blend = a->driftBlend, keep = 1.0f - blend;
    const float forceScale = a->forceScale;
    const float ageingSpeed = FrameStep() * LoadFloat(kRampEndAddress);
    const bool banded = flow::CurrentStage()->stageKind == 1;
    const GuestPtr<TaskNode> master = node->parent;
    const float zBound = LoadFloat(image::kAt8200E82C), xBound = LoadFloat(image::kParticleArrayXBound),
                damping = LoadFloat(image::kParticleArrayDamping),
                poolRadius = LoadFloat(image::kParticleArrayPoolRadius);
    const float band0 = LoadFloat(image::kTimerShift3), band1 = LoadFloat(image::kSurfaceZoneBand),
                band2z = LoadFloat(image::kParticleArrayBandZ), bandX = LoadFloat(image::kAt820040F0);
    const float blendRate = LoadFloat(kEmitBaseConstantAddress);
    const int32_t tick = SpriteAnimTick();
    const GuestPtr<ForceFieldManager> manager = CurrentForceFieldManager();
    using particle_tasks::Lanes, particle_tasks::LoadLanes, particle_tasks::StoreLanes, particle_tasks::WithW;
    using particle_tasks::Lerp3Lanes;
    GuestStackFrame frame(32);
    GuestPtr<Float4> gp = frame.Alloc<Float4>(), gv = frame.Alloc<Float4>();
    for (int32_t i = 0; i < a->count; ++i) {
        GuestPtr<ParticleRecord> r(a->records + 80 * static_cast<uint32_t>(i));
        if (r->inUse == 0) continue;
        GuestPtr<ParticleMotion> m(a->motions + sizeof(ParticleMotion) * static_cast<uint32_t>(i));
        SpriteAnim anim = m->anim;
        r->frame = static_cast<uint16_t>(anim.frame + anim.frameCount * anim.loop);
        StepSpriteAnim(anim, tick);
        m->anim = anim;
        // Whole vectors in lanes: a single-lane store would make the next
        // 16-byte load of the same vector wait.
        Lanes vel = LoadLanes(m->velocity);
        float vy = vel[1] - gravity;
        if (vy < lowest) vy = lowest;
        vel[1] = vy;
        StoreLanes(m->velocity, vel);
        const Lanes baseLanes = LoadLanes(r->base);
        Lanes off = LoadLanes(r->offset);
        Lanes pl = baseLanes + off;
        Vec4 p = native::FromLanes(pl);
        const float baseY = baseLanes[1];
        Lanes drift = LoadLanes(m->drift);
        Put(*gp, p);
        if (IsInAttractorZone(master, gp) == 0) {
            drift = drift * keep;
        } else {
            SumFilteredForceFields(manager, gp, gv);
            drift = Lerp3Lanes(drift, LoadLanes(*gv) * forceScale, blend);
            if (Length3(native::FromLanes(drift)) > ageingSpeed) m->ageing = 1;
        }
        StoreLanes(m->drift, drift);
        if (m->ageing == 1) {
            const uint16_t age = static_cast<uint16_t>(m->ageCounter + 1);
            m->ageCounter = age;
            m->ageValue = 1.0f - static_cast<float>(age) / a->ageFramesF;
            if (age >= a->ageFrames) {
                Die(a, r);
                continue;
            }
        }
        pl = (pl + vel) + drift;
        p = native::FromLanes(pl);
        const float height = m->surfaceHeight;
        bool dies = false;
        if (m->motionState == 0) {
            if ((p.z < zBound || p.x < xBound) && p.y < baseY && vel[1] < 0.0f) m->holdCounter = 0;
            else if (p.y > height) m->motionState = 1;
        } else if (m->motionState == 1) {
            if (p.y < height) {
                if (vel[1] < 0.0f) {
                    vel[1] = vel[1] * damping;
                    StoreLanes(m->velocity, vel);
                }
                off[1] = height - baseY;  // the drawn height is held at the surface
            }
            if (!banded) {
                if (native::Fmadd(p.z, p.z, p.x * p.x) > poolRadius) m->motionState = 0;
            } else {
                const int32_t band = p.z < band0 ? 0 : p.z < band1 ? 1 : p.z < band2z ? 2 : 3;
                if (band < 3 && (p.z < zBound || p.x < xBound)) {
                    m->motionState = 0;
                } else {
                    if (p.x > bandX) {
                        Put(*gp, p);
                        const uint32_t band2 =
                            static_cast<uint32_t>(band) +
                            (TestBandRow(node, BandRow(kBandJointsAddress, static_cast<uint32_t>(band)),
                                         BandRow(kBandPathAddress, static_cast<uint32_t>(band) + 1), gp) != 0
                                 ? 0
                                 : 1);
                        const float f = PlaneDistanceOverSpeed(node.Address(), BandRow(kBandPlanesAddress, band2), 0,
                                                               gp, LoadFloat(kBandLengthsAddress + 4 * band2));
                        if (f <= 0.0f) dies = true;
                        else m->band = f > 1.0f ? 1.0f : f;
                    }
                    if (!dies) {
                        const float s = m->surfaceBlend;
                        Put(*gp, p);
                        m->surfaceBlend = IsOverSurfaceZone(node, gp) != 0 ? native::Fmadd(s - 0.5f, blendRate, 0.5f)
                                                                           : native::Fmadd(s - 1.0f, blendRate, 1.0f);
                    }
                }
            }
        }
        if (dies) {
            StoreLanes(r->offset, off);
            Die(a, r);
            continue;
        }
        StoreLanes(r->offset, WithW((off + vel) + drift, off));
        switch (m->fadePhase) {
            case 0: {
                const uint16_t c = static_cast<uint16_t>(m->fadeCounter + 1);
                m->fadeCounter = c;
                m->fade = static_cast<float>(c) / a->fadeFramesF;
                if (c >= a->fadeFrames) {
                    m->fade = 1.0f;
                    m->fadePhase = 1;
                }
                break;
            }
            case 1: {
                m->fade = 1.0f;
                const int16_t hold = static_cast<int16_t>(m->holdCounter - 1);
                m->holdCounter = hold;
                if (hold <= 0) {
                    m->fadeCounter = 0;
                    m->fadePhase = 2;
                }
                break;
            }
            case 2: {
                const uint16_t c = static_cast<uint16_t>(m->fadeCounter + 1);
                m->fadeCounter = c;
                m->fade = (a->fadeFramesF - static_cast<float>(c)) / a->fadeFramesF;
                if (c >= a->fadeFrames) Die(a, r);
                break;
            }
            default:
                break;
        }
    }
}
GUEST_ROUTINE_AT(0x8217cfd8, UpdateParticleArrayTask);

// ---- the set effect pair and the entry: 0x8217d510, 0x8217dc88 ----

GuestPtr<TaskNode> SetUpSetEffectPair(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set) {
    const ParticleImageData& c = g_particleImageData;
    GuestPtr<ParticleMasterNode> pair = As<ParticleMasterNode>(node);
    pair->set = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kParticleMasterDescriptor);
    // Departure: a set without a header gives 0 for every header value, so that the
    // defaults apply (the console read them at guest page 0).
    GuestPtr<EffectSetHeader> h = HeaderOf(set);
    float sx = 0.0f, sy = 0.0f, sz = 0.0f, tx = 0.0f, ty = 0.0f, tz = 0.0f, e0 = 0.0f, e1 = 0.0f;
    if (h) {
        const particle_tasks::AxisScales scales = particle_tasks::HeaderAxisScales(h);
        sx = scales.x, sy = scales.y, sz = scales.z;
        tx = LoadFloat(h.Address() + kSetTranslationX);
        ty = LoadFloat(h.Address() + kSetTranslationY);
        tz = LoadFloat(h.Address() + kSetTranslationZ);
        e0 = h->sizeFactor, e1 = h->streakLength;
    }
    if (sx == 0.0f) sx = c.pairDefaultA;
    if (sy == 0.0f) sy = c.pairDefaultB;
    if (tx == 0.0f) tx = c.pairDefaultA;
    if (ty == 0.0f) ty = c.pairDefaultA;
    if (tz == 0.0f) tz = c.pairDefaultC;
    GuestPtr<TaskNode> array = framework::SpawnTask(node, 0x0305, 0, 0, 0, 0, 0);
    if (array) InitParticleArrayTask(array, set, sy, sz, tx, ty, tz, e0, e1);
    // The spray lives under the array it revives; without an array there is
    // nothing for it to do and it is not spawned.
    if (array) {
        GuestPtr<TaskNode> spray = framework::SpawnTask(array, 0x0300, 0, kSprayEmitterName, 0, 0, 0);
        if (spray) InitSprayEmitterTask(spray, set, sx);
    }
    return node;
}
GUEST_ROUTINE_AT(0x8217d510, SetUpSetEffectPair);

void StartParticleArrayTasks(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> master = framework::SpawnTask(parent, 0x0300, 0, kParticleMasterName, 0, 0, 0);
    if (master) SetUpSetEffectPair(master, set);
    GuestPtr<TaskNode> pool = framework::SpawnTask(parent, 0x0383, 0, kParticlePoolName, 0, 0, 0);
    if (pool) SetUpFighterPuffEmitter(pool, set);
    Store32(kParticlePoolNodeAddress, pool.Address());
}
GUEST_ROUTINE_AT(0x8217dc88, StartParticleArrayTasks);

}  // namespace game::effects
