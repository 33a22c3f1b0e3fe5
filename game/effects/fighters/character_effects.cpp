// The effect entries of the motion commands and the ground code: point
// tests, the effect-kind tasks with their emitters, the burst spawner, the
// dust commands and the script effect.
#include "game/effects/fighters/character_effects.h"

#include <atomic>
#include <cstring>

#include "game/camera/camera_controller.h"
#include "game/effects/effect_image.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/particles/particle_math.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/force_fields.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task_spawning.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/sparks.h"
#include "zuk/log.h"
#include "game/sound/stage_ambience.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kHalf;
using image::kOne;
using image::kZero;

constexpr GuestAddress kKind10Jitter = image::kAt820007DC;
constexpr GuestAddress kColourKindValue = image::kAt82000948;  // particle +56 of the kind-coloured bursts
constexpr GuestAddress kOrientedRingSpeed = image::kAt82003F4C;
constexpr uint32_t kGreyBurstColour = 0x888888F0u;
constexpr uint32_t kBurstTaskFlags = 0x83;
// Percent scales.
constexpr GuestAddress kPercentUnit = image::kAt82000958;
constexpr GuestAddress kPercentAboveHundred = image::kAt82007D40;
// The two extra bursts of mode 8, the force burst's parameters, the shake.
constexpr GuestAddress kMode8FirstFactor = image::kTwo;
constexpr GuestAddress kForceBurstParam = image::kMinusOne;
constexpr GuestAddress kShakeFactor = image::kAt82000954;
// The body dust's lift, the impact dust's factor and the tracked point's drop.
constexpr GuestAddress kBodyDustLift = image::kAt82003F84;
constexpr GuestAddress kImpactDustFactor = image::kTwo;

constexpr int32_t kAttachmentPointA = 259;  // 259 and 260: the attachment points
constexpr uint32_t kForceBurstInterval = 60;
constexpr int32_t kSoundLimit = 224;
constexpr int32_t kBodyBones[8] = {1, 5, 9, 13, 16, 17, 20, 21};

// Per variant of EmitSurfaceParticles: intensity factor, particles, +56 and
// size ratio (0 for 1.0).
struct SurfaceVariant {
    GuestAddress intensity;
    int32_t particles;
    GuestAddress value56;
    GuestAddress sizeRatio;
};
constexpr SurfaceVariant kSurfaceVariants[3] = {
    {kOne, 2, kColourKindValue, kOne},
    {image::kAt82003F68, 1, kColourKindValue, image::kSurfaceVariantSizeRatio},
    {kOne, 2, image::kAt82003FD0, kOne},
};

GuestPtr<EffectKindTask> KindTask(int32_t kind) {
    return GuestPtr<EffectKindTask>(EffectKinds()->effectKindTaskSlots[kind]);
}
using particles::Add3;
using particles::ParticleAt;
using particles::PutVelocity;
using particles::RandomCentred3;
using particles::Scale3;
using particles::VelocityAt;

// Departure: the surface-kind tables hold sixteen kinds; the motion data can name any
// byte (the console read past the tables).
bool SurfaceKindKnown(uint32_t k, const char* what) {
    if (k < static_cast<uint32_t>(kSurfaceKinds)) return true;
    static std::atomic<bool> logged{false};  // host logging only: no simulation state
    if (!logged.exchange(true)) ZUK_LOG_WARN("game", "{}: surface kind {} is outside the sixteen kinds", what, k);
    return false;
}

void PositionOf(GuestPtr<fight::FighterRecord> fighter, int32_t point, GuestPtr<Float4> p) {
    if (point == kAttachmentPointA || point == kAttachmentPointA + 1)
        GetAttachmentPointPosition(fighter, p, point - kAttachmentPointA);
    else GetFighterPointPosition(fighter, point, p);
}

int32_t GroundStateOf(GuestPtr<fight::FighterRecord> fighter) {
    return GetPlayerGroundState(fight::GroundContacts(), fighter);
}

void Shake(float strength) {
    CallRegistered<&camera::StartShake>(camera::ActiveCameraController(), strength * LoadFloat(kShakeFactor),
                                        static_cast<float>(flow::GetGameState()->shakeDefaults[1]));
}

// The body dust: the eight body bones set on the ground plus the lift.
void BodyDust(GuestPtr<fight::FighterRecord> fighter, int32_t kind, float intensity) {
    if (kind < 0) kind = GroundStateOf(fighter);
    GuestStackFrame frame(16);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    for (int32_t b : kBodyBones) {
        const GuestAddress m = FighterBankMatrix(fighter, static_cast<uint32_t>(b));
        p->x = LoadFloat(m + 48);
        p->z = LoadFloat(m + 56);
        p->w = LoadFloat(kOne);
        p->y = fight::GetGroundPlane(p->x, p->z, GuestPtr<Float4>(GuestAddress{0}), 0, 0) + LoadFloat(kBodyDustLift);
        EmitSurfaceParticles(p, kind, 0, intensity);
    }
}

float PercentScale(int32_t v) {
    const float unit = LoadFloat(kPercentUnit);
    if (v <= 99) return static_cast<float>(v) * unit;
    return LoadFloat(kPercentAboveHundred) + LoadFloat(kHalf) * (static_cast<float>(v) * unit - LoadFloat(kOne));
}

// The point groups 256..267; -1 ends a list.
constexpr int16_t kPointGroups[12][6] = {
    {17, 21, -1},  {16, 20, -1},     {8, 12, -1},           {259, -1},
    {260, -1},     {15, 19, 14, -1}, {9, 13, -1},           {263, -1},
    {23, 259, -1}, {24, 260, -1},    {1, 5, 3, 16, 20, -1}, {7, 11, 4, -1},
};
constexpr int32_t kFirstPointGroup = 256;

}  // namespace

// ---- point tests ---------------------------------------------------------------------------

int32_t IsPointOffSurfaceKind12(GuestPtr<fight::FighterRecord> fighter, int32_t point) {
    GuestStackFrame frame(32);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    GuestPtr<be<int32_t>> k = frame.Alloc<be<int32_t>>();
    PositionOf(fighter, point, p);
    *k = 0;
    fight::GetGroundPlane(p->x, p->z, GuestPtr<Float4>(GuestAddress{0}), 2, k.Address());
    return *k != 12 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82121C20, IsPointOffSurfaceKind12);

// ---- effect-kind tasks -------------------------------------------------------------------

void ResetCharacterEffects() {
    Store32(kCharacterEffectWordAddress, 0);
    struct Grid {
        int32_t columns, rows;
        GuestAddress at;
    };
    constexpr Grid kGrids[4] = {{2, 2, kGridCellMatrices2x2Address},
                                {4, 4, kGridCellMatrices4x4Address},
                                {8, 4, kGridCellMatrices8x4Address},
                                {8, 8, kGridCellMatrices8x8Address}};
    for (const Grid& g : kGrids)
        for (int32_t cell = 0; cell < g.columns * g.rows; ++cell)
            BuildGridCellMatrix(g.columns, g.rows, cell,
                                GuestPtr<framework::Matrix44>(g.at + 64u * static_cast<uint32_t>(cell)));
    GuestPtr<EffectKindGlobals> e = EffectKinds();
    e->forceBurstFrames[1] = 0;
    e->liveEffectTaskCount = 0;
    e->forceBurstFrames[0] = 0;
    ClearEffectHalfwordTable();
    for (be<uint32_t>& slot : e->effectKindTaskSlots) slot = 0;
}
GUEST_ROUTINE_AT(0x82121F70, ResetCharacterEffects);

void RestartEffectKindTask(int32_t kind) {
    if (kind < 0 || kind >= kEffectKindTaskKinds) return;
    GuestPtr<EffectKindGlobals> e = EffectKinds();
    if (GuestPtr<TaskNode> old = GuestPtr<TaskNode>(e->effectKindTaskSlots[kind])) old->state = 12;
    if (e->liveEffectTaskCount > kLiveEffectTaskLimit - 1) return;
    GuestPtr<EffectKindDescriptor> d = EffectKindDescriptors() + kind;
    GuestPtr<TaskNode> node = framework::SpawnTaskWithBaseVtable(
        GuestPtr<TaskNode>(fight::ObjectControl()->poolTable[1]), d->flags | 0x80u, 1,
        d.Address() + offsetof(EffectKindDescriptor, name), d->start, d->update, d->end);
    if (!node) return;
    e->liveEffectTaskCount = e->liveEffectTaskCount + 1;
    e->effectKindTaskSlots[kind] = node.Address();
    if (kind == 0) e->surfaceRingIndex = 0;
    if (kind == 4)
        for (FlutterSlotRecord& r : e->flutterSlots) r.stamp = 0;
}
GUEST_ROUTINE_AT(0x82122090, RestartEffectKindTask);

void EmitSurfaceParticles(GuestPtr<Float4> point, int32_t kind, int32_t variant, float intensity) {
    const GuestPtr<TaskNode> sparkParent(Load32(kSurfaceSparkParentWord));
    GuestStackFrame frame(16);
    if (kind == 9) {
        CallRegistered<&text::EmitSparks1>(sparkParent, point);
        return;
    }
    if (kind == 11) {
        if (LoadFloat(kZero) > static_cast<float>(point->y)) {
            GuestPtr<Float4> copy = frame.Alloc<Float4>();
            *copy = *point;
            copy->y = LoadFloat(kZero);
            point = copy;
        }
        CallRegistered<&text::EmitSpark2>(sparkParent, point);
    } else if (kind == 10) {
        point->x = point->x + (framework::LookRandomFloat() - LoadFloat(kHalf)) * LoadFloat(kKind10Jitter);
        point->z = point->z + (framework::LookRandomFloat() - LoadFloat(kHalf)) * LoadFloat(kKind10Jitter);
        intensity = LoadFloat(kOne);
    }
    GuestPtr<EffectKindTask> task = KindTask(0);
    if (!task) {
        RestartEffectKindTask(0);
        return;
    }
    if (task->ready == 0) return;
    const uint32_t k = static_cast<uint32_t>(kind) & 0xFF;
    if (!SurfaceKindKnown(k, "surface particles")) return;
    // Three variants; any other value takes the first one's values.
    const SurfaceVariant& v = kSurfaceVariants[variant == 1 || variant == 2 ? variant : 0];
    const float m = intensity * LoadFloat(v.intensity);
    Vec4 d = Add3(RandomCentred3(), native::Load(task->direction));
    d = native::Normalize3(d);
    d = Scale3(d, (LoadFloat(kOne) + framework::LookRandomFloat()) * LoadFloat(kSurfaceSpeedFactorsAddress + 4 * k));
    d.w = static_cast<float>(static_cast<int16_t>(task->clockStart));
    const float size = m * LoadFloat(kSurfaceSizeFactorsAddress + 4 * k);
    const uint32_t colour = Load32(fight::kSurfaceColourTableAddress + 4 * k);
    const Vec4 at = native::Load(*point);
    GuestPtr<EffectKindGlobals> e = EffectKinds();
    for (int32_t n = 0; n < v.particles; ++n) {
        const uint32_t j = e->surfaceRingIndex & (kSurfaceParticleRing - 1);
        e->surfaceRingIndex = (j + 1) % kSurfaceParticleRing;
        e->surfaceFades[j] = task->fade;
        GuestPtr<BurstParticle> p = ParticleAt(task, j);
        p->alive = 1;
        p->variant = static_cast<uint8_t>(framework::LookRandomNext() & 3);
        p->float38 = LoadFloat(v.value56);
        p->sizes[1] = size;
        p->sizes[0] = size * LoadFloat(v.sizeRatio);
        p->float40 = task->value168;
        p->float44 = task->value168;
        p->colour = colour;
        native::Store(p->position, Vec4{at.x, at.y, at.z, LoadFloat(kOne)});
        PutVelocity(*VelocityAt(task, j), d);
    }
}
GUEST_ROUTINE_AT(0x82122180, EmitSurfaceParticles);

// ---- the burst spawner -------------------------------------------------------------------

void SpawnParticleBurst(GuestPtr<Float4> point, int32_t kind, int32_t count, float intensity, int32_t templateIndex,
                        float spread) {
    GuestPtr<EffectKindGlobals> e = EffectKinds();
    if (e->liveEffectTaskCount >= kLiveEffectTaskLimit) return;
    GuestPtr<EffectKindTask> node(framework::SpawnTask(GuestPtr<TaskNode>(fight::ObjectControl()->poolTable[1]),
                                                       kBurstTaskFlags, 1, image::kBurstTaskLabel, 0,
                                                       GUEST_ADDRESS_OF(UpdateParticleBurst),
                                                       GUEST_ADDRESS_OF(EndParticleBurst))
                                      .Address());
    if (!node) return;
    Store32(node.Address(), framework::kGenericTaskDescriptorAddress);
    e->liveEffectTaskCount = e->liveEffectTaskCount + 1;
    input::CopyIfPositive(
        node.Address() + framework::kTaskWorkOffset,
        kEffectKindTemplatesAddress + sizeof(EffectKindTemplate) * static_cast<uint32_t>(templateIndex),
        sizeof(EffectKindTemplate));
    node->point = *point;
    const uint32_t k = static_cast<uint32_t>(kind) & 0xFF;
    node->surfaceKind = k;
    // A kind outside the sixteen colour words keeps the template's colour.
    if ((node->mode == 0 || node->mode == 1) && SurfaceKindKnown(k, "particle burst")) {
        node->value232 = LoadFloat(kColourKindValue);
        node->colour = Load32(fight::kSurfaceColourTableAddress + 4 * k);
    }
    node->speed = node->speed * intensity;
    node->ringSpeed = node->ringSpeed * spread;
    node->size = node->size * intensity;
    if (count == 7) {
        node->mode = kBurstOriented;
        node->colour = kGreyBurstColour;
    }
    node->ready = 0;
    node->count = static_cast<int16_t>(count);
    node->textureSet = fight::ObjectControl()->effectTextureSet;
    const uint32_t n = static_cast<uint32_t>(count);
    GuestPtr<fight::BlockPool> pool = EffectBlockPool();
    // A burst of no particles needs no arrays (the pool answers 0 for a
    // request of no bytes).
    if (n != 0) {
        fight::PoolAlloc(pool, n * sizeof(BurstParticle), GuestPtr<be<uint32_t>>(node.Address() + 92));
        fight::PoolAlloc(pool, n * sizeof(ParticleVelocity), GuestPtr<be<uint32_t>>(node.Address() + 240));
        if (node->particles == 0 || node->velocities == 0) return;
    }
    const native::Mat44 orientation = native::Load(*EffectOrientationMatrix());
    if (node->mode == kBurstOriented) {
        native::Store(node->direction, native::TransformNormal(orientation, native::Load(node->direction)));
        native::Store(node->acceleration, native::TransformNormal(orientation, native::Load(node->acceleration)));
        node->mode = 1;
        node->ringSpeed = node->ringSpeed * LoadFloat(kOrientedRingSpeed);
    }
    const bool randomSize = !(static_cast<float>(node->sizeRandomness) == LoadFloat(kOne));
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<BurstParticle> p = ParticleAt(node, static_cast<uint32_t>(i));
        ParticleVelocity& v = *VelocityAt(node, static_cast<uint32_t>(i));
        std::memcpy(HostPtr(p.Address()), HostPtr(kDefaultParticleAddress), sizeof(BurstParticle));
        p->float38 = node->value232;
        p->colour = node->colour;
        p->variant = static_cast<uint8_t>(framework::LookRandomNext() & 3);
        p->position.x = node->point.x;
        p->position.y = node->point.y;
        p->position.z = node->point.z;
        for (be<float>& x : p->float10) x = LoadFloat(kZero);
        const float size = randomSize ? node->sizeRandomness * framework::LookRandomFloat() * node->size
                                      : static_cast<float>(node->size);
        p->sizes[0] = size;
        p->sizes[1] = size;
        p->float40 = node->value168;
        p->float44 = node->value168;
        v.clock = static_cast<float>(static_cast<int16_t>(node->clockStart));
        // The start offset (rnd1..rnd3).
        const Vec4 offset = Scale3(native::Normalize3(RandomCentred3()), node->radius);
        native::Store3(p->position, Add3(native::Load(p->position), offset));
        // The ring direction (rnd4).
        const float a = static_cast<float>(i) * (LoadFloat(kOne) / static_cast<float>(count)) +
                        (framework::LookRandomFloat() - LoadFloat(kHalf));
        float sinA, cosA;
        native::AngleSinCos(a, sinA, cosA);
        const float ring = node->ringSpeed;
        native::Store(node->direction,
                      Vec4{cosA * ring, LoadFloat(kZero) * ring, sinA * ring, LoadFloat(kZero) * ring});
        // The velocity (rnd5..rnd8).
        Vec4 d = Add3(RandomCentred3(), native::Load(node->direction));
        d = native::Normalize3(d);
        d = Scale3(d, node->speed * framework::LookRandomFloat());
        d = native::TransformNormal(orientation, d);
        v.x = d.x;
        v.y = d.y;
        v.z = d.z;
        p->position.w = LoadFloat(kOne);
    }
    node->ready = 1;
}
GUEST_ROUTINE_AT(0x821224A8, SpawnParticleBurst);

// ---- dust commands -------------------------------------------------------------------------

void EmitDustAtBodyBones(GuestPtr<fight::FighterRecord> fighter, int32_t kind, float intensity, int32_t spare) {
    (void)spare;
    BodyDust(fighter, kind, intensity);
}
GUEST_ROUTINE_AT(0x82122930, EmitDustAtBodyBones);

void EmitBodyDustAndShake(GuestPtr<fight::FighterRecord> fighter, int32_t kind, int32_t shake, float intensity,
                          int32_t spare) {
    (void)spare;
    BodyDust(fighter, kind, intensity * LoadFloat(kImpactDustFactor));
    if (shake >= 1) Shake(static_cast<float>(shake));
}
GUEST_ROUTINE_AT(0x82122A50, EmitBodyDustAndShake);

void EmitFreeSlotParticles(GuestPtr<Float4> point, int32_t count) {
    GuestPtr<EffectKindTask> task = KindTask(4);
    if (!task) {
        RestartEffectKindTask(4);
        return;
    }
    GuestPtr<EffectKindGlobals> e = EffectKinds();
    for (int32_t n = 0; n < count; ++n) {
        const int32_t capacity = task->count;
        if (task->ready == 0 || capacity == 0) return;
        // Only sixteen side records exist: a larger capacity is searched over
        // those sixteen.
        const int32_t limit = capacity < kFlutterParticles ? capacity : kFlutterParticles;
        int32_t j = -1;
        for (int32_t i = 0; i < limit && j < 0; ++i)
            if (ParticleAt(task, static_cast<uint32_t>(i))->alive == 0) j = i;
        if (j < 0) {
            uint32_t oldest = 0x7FFFFFFFu;
            for (int32_t i = 0; i < limit; ++i) {
                const uint32_t s = e->flutterSlots[i].stamp;
                if (s < oldest) oldest = s, j = i;
            }
        }
        if (j < 0) return;
        FlutterSlotRecord& r = e->flutterSlots[j];
        r.stamp = input::PadTime()->frameCounter;
        r.speed = task->flutterSpeed;
        r.phase = task->flutterPhase;
        r.fade = task->fade;
        GuestPtr<BurstParticle> p = ParticleAt(task, static_cast<uint32_t>(j));
        p->alive = 1;
        p->position.x = point->x;
        p->position.y = point->y;
        p->position.z = point->z;
        p->position.w = LoadFloat(kOne);
        ParticleVelocity& v = *VelocityAt(task, static_cast<uint32_t>(j));
        v.clock = LoadFloat(kZero);
        const float z = framework::LookRandomFloat() - LoadFloat(kHalf);
        const float y = framework::LookRandomFloat() - LoadFloat(kHalf);
        const float x = framework::LookRandomFloat() - LoadFloat(kHalf);
        Vec4 d = native::Normalize3(Add3(Vec4{x, y, z, 0.0f}, native::Load(task->direction)));
        d = Scale3(d, task->speed * framework::LookRandomFloat());
        v.x = d.x;
        v.y = d.y;
        v.z = d.z;
    }
}
GUEST_ROUTINE_AT(0x82122C88, EmitFreeSlotParticles);

void EmitDustAtPoint(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare) {
    (void)spare;
    const int32_t kind = GroundStateOf(fighter);
    GuestStackFrame frame(16);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    GetFighterPointPosition(fighter, point, p);
    EmitSurfaceParticles(p, kind, 0, LoadFloat(kOne));
}
GUEST_ROUTINE_AT(0x82122E70, EmitDustAtPoint);

void EmitDustAtPointGround(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t spare) {
    (void)spare;
    GuestStackFrame frame(16);
    GuestPtr<Float4> p = frame.Alloc<Float4>();
    GetFighterPointPosition(fighter, point, p);
    EmitSurfaceParticles(p, fight::QueryGroundGrid(p), 0, LoadFloat(kOne));
}
GUEST_ROUTINE_AT(0x82122ED0, EmitDustAtPointGround);

void EmitTrackedPointDust(GuestPtr<fight::FighterRecord> fighter, int32_t point, int32_t kind) {
    if (kind < 0) kind = GroundStateOf(fighter);
    GuestPtr<Float4> p(fight::kGroundProbePointsAddress);
    GetFighterPointPosition(fighter, point, p);
    p->y = p->y - LoadFloat(image::kTrackedPointDrop);
    EmitSurfaceParticles(p, kind, 2, LoadFloat(kOne));
}
GUEST_ROUTINE_AT(0x82123AC8, EmitTrackedPointDust);

// ---- the script effect ---------------------------------------------------------------------

void SpawnScriptEffect(GuestPtr<fight::FighterRecord> fighter, int32_t pointWord, int32_t modeWord,
                       int32_t spreadPercent, int32_t sound, int32_t shake, int32_t force) {
    const float spreadScale = PercentScale(spreadPercent);
    const float intensity = PercentScale(modeWord & 0xFFF);
    const int32_t mode = (modeWord >> 12) & 0xF;
    int32_t id = pointWord & 0xFFF;
    const int16_t style = fighter->colourA;
    if (style == 18 && (mode == 5 || mode == 8)) id = kAttachmentPointA;
    if (fighter->byteVariables[211 - offsetof(fight::FighterRecord, byteVariables)] != 0) return;
    if (fighter->shortVariables[9] == 17 && force == 0) return;
    int16_t single[2] = {static_cast<int16_t>(id), -1};
    const int16_t* points =
        id >= kFirstPointGroup && id < kFirstPointGroup + 12 ? kPointGroups[id - kFirstPointGroup] : single;
    framework::Mat44Identity(EffectOrientationMatrix());
    int32_t count = 8, emitMode = mode;
    GuestStackFrame frame(64);
    if (mode == kBurstOriented) {
        GuestPtr<Float4> up = frame.Alloc<Float4>();
        GuestPtr<framework::Quaternion> q = frame.Alloc<framework::Quaternion>();
        native::Store(*up, Vec4{LoadFloat(kZero), LoadFloat(kOne), LoadFloat(kZero), LoadFloat(kZero)});
        const uint32_t n = fighter->fighterIndex == 0 ? 0u : 1u;
        framework::QuatFromTwoVectors(q, up, GuestPtr<Float4>(kFighterTargetDirectionsAddress + 16 * n));
        framework::QuatToMat44(EffectOrientationMatrix(), q);
        count = 7;
        emitMode = 1;
    }
    if (emitMode == 0 || emitMode == 1 || emitMode == 5 || emitMode == 7 || emitMode == 8) {
        int32_t kind = GroundStateOf(fighter);
        GuestPtr<Float4> p = frame.Alloc<Float4>();
        GuestPtr<EffectKindGlobals> e = EffectKinds();
        const uint32_t n = fighter->fighterIndex == 0 ? 0u : 1u;
        for (const int16_t* q = points; *q != -1; ++q) {
            PositionOf(fighter, *q, p);
            if ((pointWord & 0x1000) == 0) kind = fight::QueryGroundGrid(p);
            if (emitMode == 0) {
                EmitSurfaceParticles(p, kind, 0, intensity);
                continue;
            }
            for (int32_t r = 0; r < EffectKindTemplates()[emitMode].repeatCount; ++r) {
                SpawnParticleBurst(p, kind, count, intensity, emitMode, spreadScale);
                if (fighter->colourA == 23) break;
            }
            if (kind == 5 && mode != kBurstOriented) EmitFreeSlotParticles(p, 4);
            const uint32_t now = input::PadTime()->frameCounter;
            if (now - e->forceBurstFrames[n] > kForceBurstInterval) {
                GuestPtr<ForceFieldNode> node = SpawnLinkedEffectTask(CurrentForceFieldManager(), 4);
                if (node) {
                    const float f = LoadFloat(kForceBurstParam);
                    SetBurstForceParams(GuestPtr<BurstForceNode>(node.Address()), p, f, f, f);
                    e->forceBurstFrames[n] = now;
                }
            }
            if (emitMode == 8) {
                SpawnParticleBurst(p, kind, count, intensity * LoadFloat(kMode8FirstFactor), 9,
                                   spreadScale * LoadFloat(kMode8FirstFactor));
                if (fighter->colourA != 23)
                    SpawnParticleBurst(p, kind, count, intensity * LoadFloat(image::kMode8SecondFactor), 9,
                                       spreadScale * LoadFloat(image::kMode8SecondFactor));
            }
        }
    }
    if (shake > 0) Shake(static_cast<float>(shake));
    if (sound >= 0 && sound < kSoundLimit)
        CallRegistered<&sound::PlayPositionalSound>(fighter.Address(), sound, int32_t{0}, int32_t{0}, LoadFloat(kOne));
}
GUEST_ROUTINE_AT(0x82123B50, SpawnScriptEffect);

float PointPlaneDistance(GuestAddress plane, GuestPtr<Float4> point) {
    const Vec4 d = native::Load(*point);
    const Vec4 o = native::Load(*GuestPtr<Float4>(plane));
    const Vec4 n = native::Load(*GuestPtr<Float4>(plane + 48));
    return native::Dot3(Vec4{d.x - o.x, d.y - o.y, d.z - o.z, d.w - o.w}, n);
}
GUEST_ROUTINE_AT(0x82124038, PointPlaneDistance);

}  // namespace game::effects
