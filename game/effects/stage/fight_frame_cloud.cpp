// The fight frame: a task that keeps, every frame, the fighters' midpoint, the
// camera's position and viewing axis and the box matrix stretched between the
// fighters, and that spawns the cloud of sprites wandering around them: up to
// sixty sprites in two populations that wander among sixteen anchors inside
// the arena, scatter from the fighters, ride the gusts inside the frame's box
// and dim near the camera.
#include "game/effects/stage/fight_frame_cloud.h"

#include <cmath>
#include <cstring>

#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_task_helpers.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/records/layout_records.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/vectors.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/doors/frontend.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

namespace {

using particle_tasks::As;

// Image values of the frame.
constexpr GuestAddress kBoxMargin = image::kAt82003F4C;
constexpr GuestAddress kDefaultCloudSize = image::kAt82004110;
constexpr GuestAddress kCloudSpeed = image::kAt82000938;
constexpr GuestAddress kCloudLifeScale = image::kAt82003F88;

using particle_tasks::FighterReferencePoint;

}  // namespace

// ---- the fight frame: 0x8217e340 .. 0x8217e6b8, its start 0x8217efd0 ----

void InitFightFrameTask(GuestPtr<TaskNode> node, uint32_t owner) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kFightFrameDescriptor);
    f->owner = owner;
    const float zero = LoadFloat(image::kZero), one = LoadFloat(image::kOne);
    particle_tasks::Set4(f->midpoint, zero, zero, zero, one);
    particle_tasks::Set4(f->camera, zero, zero, zero, one);
    particle_tasks::Set4(f->viewAxis, zero, zero, zero, one);
    framework::Mat44Identity(GuestPtr<Matrix44>(node.Address() + offsetof(FightFrameTask, box)));
}
GUEST_ROUTINE_AT(0x8217e340, InitFightFrameTask);

void UpdateFightFrameTask(GuestPtr<TaskNode> node) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    const GuestPtr<Float4> f0 = FighterReferencePoint(0), f1 = FighterReferencePoint(1);
    const GuestPtr<Float4> mid(node.Address() + offsetof(FightFrameTask, midpoint));
    framework::Vec3Add(mid, f1, f0);
    framework::Vec3Scale(mid, LoadFloat(image::kHalf), mid);
    // The fighter line, with a height of 1 so that fighters on one spot still
    // give a length.
    GuestPtr<Float4> d = EffectScratchA();
    framework::Vec4Sub(d, f1, f0);
    d->y = LoadFloat(image::kOne);
    const float length = framework::Vec3Length(d);
    const framework::GameAngle theta = framework::AngleAtan2Positive(d->z, d->x);
    // The negated midpoint as the translation.
    d->w = LoadFloat(image::kOne);
    d->x = d->y = d->z = LoadFloat(image::kZero);
    framework::Vec3Sub(d, d, mid);
    particle_tasks::BuildFighterBox(GuestPtr<Matrix44>(node.Address() + offsetof(FightFrameTask, box)), theta, d->x,
                                    d->y, d->z, length * LoadFloat(image::kHalf) + LoadFloat(kBoxMargin),
                                    LoadFloat(image::kBoxScaleY), LoadFloat(image::kBoxScaleZ));
    // The camera: the third column of the view's matrix (the word at +1644)
    // and the weighted position of its blend set.
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    GuestPtr<Matrix44> camera = view->viewMatrix;
    particle_tasks::Set4(f->viewAxis, camera->m[0][2], camera->m[1][2], camera->m[2][2], LoadFloat(image::kOne));
    camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + offsetof(render::ViewRecord, camera)),
                                      GuestPtr<Float4>(node.Address() + offsetof(FightFrameTask, camera)));
}
GUEST_ROUTINE_AT(0x8217e3c8, UpdateFightFrameTask);

void SpawnSwarmHost(uint32_t owner, GuestPtr<TaskNode> parent) {
    if (GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0)) InitFightFrameTask(node, owner);
}
GUEST_ROUTINE_AT(0x8217e658, SpawnSwarmHost);

void StartFightFrameTask(GuestPtr<TaskNode> node) {
    GuestPtr<FightFrameTask> f = As<FightFrameTask>(node);
    // The sprite size: the set header's +4 when positive, else the default
    // (also without a set or a header).
    float size = LoadFloat(kDefaultCloudSize);
    if (f->owner != 0u) {
        const GuestAddress header = Load32(f->owner);
        if (header != 0u) {
            const float headerSize = LoadFloat(header + 4);
            if (headerSize > 0.0f) size = headerSize;
        }
    }
    GuestPtr<TaskNode> cloud = framework::SpawnTask(node, 0x0183, 0, 0, 0, 0, 0);
    if (!cloud) return;
    InitCloudTask(cloud, GuestPtr<RenderSet>(f->owner), 0, size, LoadFloat(kCloudSpeed), LoadFloat(kCloudLifeScale),
                  node);
}
GUEST_ROUTINE_AT(0x8217efd0, StartFightFrameTask);

}  // namespace game::effects

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

using particle_tasks::As;
using particle_tasks::FrameStep;

// The arena's limits and the swarm's steering words.
constexpr GuestAddress kSwarmNearZ = image::kSwarmNearZ, kSwarmFarZ = image::kSwarmFarZ;
constexpr GuestAddress kSwarmLeftX = image::kAt8200ED90, kSwarmRightX = image::kAt82003F48;
constexpr GuestAddress kEndWallLimit = image::kEndWallLimit, kSideWallLimit = image::kAt82008A18;
constexpr GuestAddress kAnchorBarThreshold = image::kAnchorBarThreshold,
                       kAnchorRestThreshold = image::kAnchorRestThreshold;
constexpr GuestAddress kSwarmTurnRate = image::kAt82003FE8, kSwarmFadeDecay = image::kAt8200EDF0;
constexpr GuestAddress kSwarmGlowDecay = image::kAt82004130, kSwarmSpeedSpread = image::kAt82000950;
constexpr GuestAddress kSwarmEdgeDistance = image::kHalf;  // 0.5
// The cloud's own words.
constexpr GuestAddress kCloudSpeedFactor = image::kAt82005004;
constexpr GuestAddress kThinningFactor = image::kAt8200EDE8;
constexpr GuestAddress kAnchorRadius = image::kAnchorRadius, kAnchorTurnStep = image::kAt82003FA0;
constexpr GuestAddress kLowHeight = image::kMinusOne;  // the band's floor and a fresh particle's life
constexpr GuestAddress kDriftSpread = image::kDriftSpread, kDriftBase = image::kDriftBase,
                       kDriftHeight = image::kDriftHeight;
constexpr GuestAddress kDriftTurn = image::kAt82003FB4;  // also the second population's jitter
constexpr GuestAddress kSeedJitter = image::kAt82003F64;
constexpr GuestAddress kRiseFactor = image::kAt820007DC;
constexpr GuestAddress kCentrePullB = image::kCentrePullB, kFarFromCentre = image::kFarFromCentre;
constexpr GuestAddress kCruiseBaseB = image::kAt82000948, kGlowSpreadB = image::kAt820042A8;
constexpr GuestAddress kNearLift = image::kAt82003FD0, kFarSq = image::kAt82003F88, kMidSq = image::kAt82003F2C;
constexpr GuestAddress kCameraZoneLimit = image::kAt82003FAC, kCameraZoneSq = image::kCameraZoneSq;
constexpr GuestAddress kCameraPush = image::kTwo, kCameraSteer = image::kAt82003F68;
constexpr GuestAddress kCameraDim = image::kAt82008664, kHideCutOff = image::kAt82000954;

GuestPtr<Float4> EffectScratchB() { return GuestPtr<Float4>(EffectScratchA().Address() + 16); }
using particle_tasks::Set4;
GuestPtr<Float4> PointAt(GuestAddress a) { return GuestPtr<Float4>(a); }

GuestPtr<ParticleRecord> RecordOf(GuestPtr<CloudTask> c, int32_t i) {
    return GuestPtr<ParticleRecord>(c->records + 80u * static_cast<uint32_t>(i));
}
GuestPtr<CloudParticleState> StateOf(GuestPtr<CloudTask> c, int32_t i) {
    return GuestPtr<CloudParticleState>(c->states + 64u * static_cast<uint32_t>(i));
}

// The three blocks in the order the start takes them and the end gives them back.
constexpr particle_tasks::TaskBlock kCloudBlocks[3] = {
    {offsetof(CloudTask, records), kCloudRecordBytes},
    {offsetof(CloudTask, states), kCloudStateBytes},
    {offsetof(CloudTask, anchors), kCloudAnchorBytes},
};

// The countdown of a retarget: (r & mask) x 50 / 60 frames.
int16_t Countdown(uint32_t r, uint32_t mask) { return static_cast<int16_t>(((r & mask) * 50u) / 60u); }

// The steps after a move, shared by both populations: the height band (life
// runs down twice outside it; above it the edge is (ceiling - y) + extra), the
// envelope, the eased brightness and alpha, ageing and the countdown.
// The easing words, read once per frame.
struct EaseWords {
    float glowDecay, speedSpread, fadeDecay, turnRate;
    static EaseWords Load() {
        return {LoadFloat(kSwarmGlowDecay), LoadFloat(kSwarmSpeedSpread), LoadFloat(kSwarmFadeDecay),
                LoadFloat(kSwarmTurnRate)};
    }
};
// The move of one particle: the heading eased toward its target (Vec3Lerp),
// then added to the position (Vec3Add), both w kept; each written as one whole
// vector so that the next loads of it need not wait on lane stores. Gives the
// new height.
float MoveParticle(GuestPtr<ParticleRecord> a, GuestPtr<CloudParticleState> b, float turnRate) {
    using particle_tasks::Lanes;
    const Lanes heading = particle_tasks::Lerp3Lanes(particle_tasks::LoadLanes(b->velocity),
                                                     particle_tasks::LoadLanes(b->target), turnRate);
    const Lanes position = particle_tasks::LoadLanes(a->base);
    const Lanes moved = particle_tasks::Add3Lanes(position, heading);
    particle_tasks::StoreLanes(b->velocity, heading);
    particle_tasks::StoreLanes(a->base, moved);
    return moved[1];
}

void EaseAfterMove(GuestPtr<ParticleRecord> a, GuestPtr<CloudParticleState> b, const EaseWords& w, float step, float y,
                   float low, float high, float ceiling, float extra) {
    float edge;
    if (y < low) {
        b->life = b->life - step;
        edge = y - low;
    } else if (y > high) {
        b->life = b->life - step;
        edge = extra != 0.0f ? (ceiling - y) + extra : ceiling - y;
    } else {
        edge = b->lifeAtBirth - b->life;
    }
    const float life = b->life;
    const float envelope = edge < life ? edge : life;
    b->alpha = envelope > 0.0f ? envelope : 0.0f;
    b->brightness = std::fmaf(b->brightness, w.glowDecay, b->brightnessTarget * w.speedSpread);
    b->smoothAlpha = std::fmaf(b->smoothAlpha, w.fadeDecay, b->alpha * w.turnRate);
    b->life = b->life - step;
    b->retarget = static_cast<int16_t>(b->retarget - 1);
    a->inUse = 1;
}

}  // namespace

// ---- the arena: 0x8217dd40 .. 0x8217df68 ----

uint32_t SwarmRegionOf(GuestPtr<Float4> point) {
    const float x = point->x, z = point->z;
    if (z < LoadFloat(kSwarmNearZ)) return x < LoadFloat(kSwarmLeftX) ? 0u : (x <= LoadFloat(kSwarmRightX) ? 4u : 1u);
    if (!(z > LoadFloat(kSwarmFarZ))) return 6u;  // the middle band, also for a NaN z
    return x < LoadFloat(kSwarmLeftX) ? 2u : (x <= LoadFloat(kSwarmRightX) ? 5u : 3u);
}
GUEST_ROUTINE_AT(0x8217dd40, SwarmRegionOf);

void BuildSwarmWallTable() {
    const ParticleImageData& d = g_particleImageData;
    const float one = LoadFloat(image::kOne), zero = LoadFloat(image::kZero), flip = g_spawnedImageData.flipConstant;
    const float corners[4][2] = {{d.swarmTangentA, d.swarmTangentB},
                                 {d.swarmTangentA, d.swarmTangentC},
                                 {d.swarmTangentD, d.swarmTangentB},
                                 {d.swarmTangentD, d.swarmTangentA}};
    GuestPtr<Float4> up = EffectScratchA();
    Set4(*up, zero, one, zero, one);
    for (uint32_t k = 0; k < 4; ++k) {
        GuestPtr<Float4> t = PointAt(kSwarmWallTangents + 16 * k), n = PointAt(kSwarmWallNormals + 16 * k);
        Set4(*t, corners[k][0], zero, corners[k][1], one);
        framework::Vec3Normalize(t, t);
        framework::Vec3Cross(n, up, t);
        n->w = one;
    }
    Set4(*PointAt(kSwarmWallTangents + 16 * 4), one, zero, zero, one);
    Set4(*PointAt(kSwarmWallTangents + 16 * 5), flip, zero, zero, one);
    Set4(*PointAt(kSwarmWallTangents + 16 * 6), zero, zero, flip, one);
}
GUEST_ROUTINE_AT(0x8217dde8, BuildSwarmWallTable);

// ---- the camera push and the end: 0x8217df68 .. 0x8217e180 ----

void PushCloudFromCamera(GuestPtr<TaskNode> node) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    const GuestPtr<Float4> camera(c->frame.Address() + offsetof(FightFrameTask, camera));
    const float zoneLimit = LoadFloat(kCameraZoneLimit), zoneSq = LoadFloat(kCameraZoneSq),
                push = LoadFloat(kCameraPush);
    const float steerRate = LoadFloat(kCameraSteer), dim = LoadFloat(kCameraDim), cutOff = LoadFloat(kHideCutOff),
                one = LoadFloat(image::kOne);
    // The camera is read once; the scratch takes each step's vector whole, as
    // the console leaves it (camera offset, then normalised, then scaled).
    namespace fn = framework::native;
    using particle_tasks::Lanes;
    const Lanes eye = particle_tasks::LoadLanes(*camera);
    const Lanes unitW = {0.0f, 0.0f, 0.0f, one};
    Float4& scratch = *EffectScratchB();
    const float pushSpeed = c->speedScale * push;
    for (int32_t i = 0; i < c->count; ++i) {
        GuestPtr<ParticleRecord> a = RecordOf(c, i);
        if (a->inUse == 0) continue;
        GuestPtr<CloudParticleState> b = StateOf(c, i);
        float brightness = b->brightness, smoothAlpha = b->smoothAlpha;
        if (a->offset.w < zoneLimit) {
            const Lanes s = particle_tasks::WithW(particle_tasks::LoadLanes(a->base) - eye, unitW);
            particle_tasks::StoreLanes(scratch, s);
            const fn::Vec4 v = fn::FromLanes(s);
            if (fn::LengthSq3(v) < zoneSq) {
                const fn::Vec4 n = fn::Normalize3(v);
                const fn::Vec4 k{n.x * pushSpeed, n.y * pushSpeed, n.z * pushSpeed, n.w * pushSpeed};
                fn::Store(scratch, k);
                particle_tasks::StoreLanes(b->target, particle_tasks::Lerp3Lanes(particle_tasks::LoadLanes(b->target),
                                                                                 fn::ToLanes(k), steerRate));
                brightness = brightness * dim;
            }
        }
        if (smoothAlpha > 1.0f) smoothAlpha = 1.0f;
        if (brightness > 1.0f) brightness = 1.0f;
        b->brightness = brightness, b->smoothAlpha = smoothAlpha;
        if (smoothAlpha < cutOff || brightness < cutOff) a->inUse = 0;
        fn::Store(a->colour, fn::Vec4{brightness, brightness, brightness, smoothAlpha});
    }
}
GUEST_ROUTINE_AT(0x8217df68, PushCloudFromCamera);

void EndCloudTask(GuestPtr<TaskNode> node) { particle_tasks::ReturnTaskBlocks(node, kCloudBlocks); }
GUEST_ROUTINE_AT(0x8217e0f0, EndCloudTask);

// ---- seeding: 0x8217e180 ----

int32_t SeedCloudParticle(GuestPtr<TaskNode> node, GuestPtr<ParticleRecord> a, GuestPtr<CloudParticleState> b) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    const uint32_t slot = framework::RandomNextB() & 15u;
    const uint8_t kind = c->anchorKinds[slot];
    if (kind == 2) {
        a->inUse = 0;
        return 0;
    }
    std::memcpy(HostPtr(a.Address()), HostPtr(c->anchors + 16 * slot), 16);
    const float jitter = LoadFloat(kSeedJitter);
    a->base.x = std::fmaf(framework::RandomFloatB() - 0.5f, jitter, a->base.x);
    a->base.y = std::fmaf(framework::RandomFloatB() - 0.5f, jitter, a->base.y);
    a->base.z = std::fmaf(framework::RandomFloatB() - 0.5f, jitter, a->base.z);
    Set4(a->colour, 1.0f, 1.0f, 1.0f, 0.0f);
    a->inUse = 1;
    Set4(a->offset, 0.0f, 0.0f, 0.0f, 1.0f);
    b->brightness = 1.0f, b->smoothAlpha = 0.0f, b->brightnessTarget = 1.0f, b->alpha = 1.0f;
    b->variant = static_cast<uint16_t>(framework::RandomNextB() & 3u);
    b->retarget = Countdown(framework::RandomNextB(), 0x7F);
    const float life = (1.0f + framework::RandomFloatB()) * c->lifeScale;
    b->life = life;
    b->lifeAtBirth = life;
    b->rebirthDelay = c->lifeScale * framework::RandomFloatB();
    if (kind == 1) b->lifeAtBirth = b->lifeAtBirth + 1.0f;
    Set4(b->velocity, 0.0f, 0.0f, 0.0f, 1.0f);
    Set4(b->target, 0.0f, c->speedScale * LoadFloat(kRiseFactor), 0.0f, 1.0f);
    return 1;
}
GUEST_ROUTINE_AT(0x8217e180, SeedCloudParticle);

// ---- the fighters' distance and the walls: 0x8217e560 .. 0x8217e778 ----

int32_t ClassifyPointByFighterDistance(uint32_t, GuestPtr<Float4> point) {
    guest::GuestStackFrame frame(2 * sizeof(Float4));
    GuestPtr<Float4> d0 = frame.Alloc<Float4>(), d1 = frame.Alloc<Float4>();
    framework::Vec3Sub(d0, particle_tasks::FighterReferencePoint(0), point);
    framework::Vec3Sub(d1, particle_tasks::FighterReferencePoint(1), point);
    d0->y = d0->y + LoadFloat(kNearLift);
    d1->y = d1->y + LoadFloat(kNearLift);
    const float q0 = framework::Vec3LengthSq(d0), q1 = framework::Vec3LengthSq(d1);
    if (q0 > LoadFloat(kFarSq) && q1 > LoadFloat(kFarSq)) return 0;
    if (q0 > LoadFloat(kMidSq) && q1 > LoadFloat(kMidSq)) return 1;
    if (q0 > 1.0f && q1 > 1.0f) return 2;
    return 3;
}
GUEST_ROUTINE_AT(0x8217e560, ClassifyPointByFighterDistance);

float MeasureBoundaryDistance(GuestPtr<Float4> point, uint32_t region) {
    if (region <= 3) {
        GuestPtr<Float4> s = EffectScratchA();
        s->w = 1.0f;
        framework::Vec3Sub(s, point, PointAt(image::kSwarmCornerPoints + 16 * region));
        return std::fabs(framework::Vec3Dot(s, PointAt(kSwarmWallNormals + 16 * region)));
    }
    if (region == 4 || region == 5) return LoadFloat(kEndWallLimit) - std::fabs(static_cast<float>(point->z));
    if (region == 6) return LoadFloat(kSideWallLimit) - std::fabs(static_cast<float>(point->x));
    return 0.0f;
}
GUEST_ROUTINE_AT(0x8217e6b8, MeasureBoundaryDistance);

// ---- set-up and start: 0x8217e778 .. 0x8217ec40 ----

void InitCloudTask(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t entry, float size, float speed,
                   float lifeScale, GuestPtr<TaskNode> frame) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kCloudDescriptor);
    c->speedScale = (FrameStep() * speed) * LoadFloat(kCloudSpeedFactor);
    c->lifeScale = lifeScale;
    c->count = 0;
    c->anchors = 0;
    c->states = 0;
    c->records = 0;
    c->frame = frame;
    const float corners[4][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    for (uint32_t k = 0; k < 4; ++k) {
        c->corners[k].x = corners[k][0], c->corners[k].y = corners[k][1], c->corners[k].z = corners[k][2];
    }
    EffectDrawRecord& d = c->head.draw;
    d.word00 = 0;
    d.elementForm = 2;
    d.elementCount = 1;
    d.byte0A = 1;
    d.elements = node.Address() + offsetof(CloudTask, sprite);
    d.transform = node.Address() + offsetof(CloudTask, corners);
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    node->hookEnabled = 1;
    node->wordC = 1;
    GuestPtr<Float4> scratch = EffectScratchA();
    Set4(*scratch, 0.0f, 0.0f, 0.0f, 1.0f);
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, scratch.Address(), size, size,
                           kDefaultSpriteColourAddress, 0, 0, 1.0f, 1.0f, 1.0f, 0);
    render::AssignSetEntry(node.Address(), set.Address(), entry);
}
GUEST_ROUTINE_AT(0x8217e778, InitCloudTask);

void StartCloudTask(GuestPtr<TaskNode> node) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    int32_t count = static_cast<int32_t>(kCloudMaxParticles);
    if (flow::GetGameState()->gameMode == flow::kGameModeMap && frontend::GetFrontEndObject() != 0u) {
        const float a = framework::ClampFloat(frontend::ReadGridEntryAttribute(), 0.0f, 1.0f);
        const int32_t n = TruncateToInt32(a * a * LoadFloat(kThinningFactor));
        count = static_cast<int32_t>(10u - static_cast<uint32_t>(n));
    }
    // Departure: the blocks hold sixty: a larger count from the image's factor is cut there.
    if (count > static_cast<int32_t>(kCloudMaxParticles)) count = static_cast<int32_t>(kCloudMaxParticles);
    c->count = count;
    if (count <= 0) return;
    if (!particle_tasks::TakeTaskBlocks(node, kCloudBlocks)) return;
    EffectDrawRecord& d = c->head.draw;
    d.byte0A = 1;
    d.word00 = 0;
    d.elementForm = 2;
    d.elementCount = static_cast<uint16_t>(count);
    d.elements = c->records;
    d.transform = node.Address() + offsetof(CloudTask, corners);
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    // Anchors on a sphere, at random heights and evenly stepped turns.
    const float radius = LoadFloat(kAnchorRadius);
    float turn = 0.0f;
    guest::GuestStackFrame frame(4 * sizeof(be<float>));
    GuestPtr<be<float>> sa = frame.Alloc<be<float>>(), ca = frame.Alloc<be<float>>();
    GuestPtr<be<float>> sb = frame.Alloc<be<float>>(), cb = frame.Alloc<be<float>>();
    for (uint32_t i = 0; i < kCloudAnchors; ++i) {
        const float height = framework::RandomFloatB() * LoadFloat(kSwarmSpeedSpread);
        framework::AngleSinCos(height, sa, ca);
        framework::AngleSinCos(turn, sb, cb);
        Set4(*PointAt(c->anchors + 16 * i), float(*ca) * float(*cb) * radius, float(*sa) * radius,
             float(*ca) * float(*sb) * radius, 1.0f);
        c->anchorKinds[i] = 1;
        turn = turn + LoadFloat(kAnchorTurnStep);
    }
    // The second population's share, within the count.
    int32_t m = TruncateToInt32(static_cast<float>(count) * LoadFloat(image::kSecondShare));
    if (m < 0) m = 0;
    if (m > count) m = count;
    c->secondFirst = count - m;
    c->secondCount = m;
    for (int32_t j = 0; j < c->count; ++j) {
        GuestPtr<ParticleRecord> a = RecordOf(c, j);
        GuestPtr<CloudParticleState> b = StateOf(c, j);
        std::memcpy(HostPtr(a.Address()), HostPtr(node.Address() + offsetof(CloudTask, sprite)), 80);
        Set4(a->offset, 0.0f, 0.0f, 0.0f, 1.0f);
        b->retarget = 0;
        b->life = LoadFloat(kLowHeight);
        b->lifeAtBirth = 0.0f;
        SeedCloudParticle(node, a, b);
    }
    // The four drift points.
    float phi = framework::RandomFloatB();
    for (uint32_t k = 0; k < 4; ++k) {
        const float e = std::fmaf(framework::RandomFloatB(), LoadFloat(kDriftSpread), LoadFloat(kDriftBase));
        const float z = framework::AngleSin(phi) * e;
        const float y = std::fmaf(framework::RandomFloatB(), LoadFloat(kDriftHeight), LoadFloat(image::kAt82003F4C));
        const float x = e * framework::AngleCos(phi);
        Set4(c->drift[k], x, y, z, 1.0f);
        phi = std::fmaf(framework::RandomFloatB(), LoadFloat(kSwarmSpeedSpread), phi) + LoadFloat(kDriftTurn);
        if (phi > 1.0f) phi = phi - 1.0f;
    }
    BuildSwarmWallTable();
}
GUEST_ROUTINE_AT(0x8217e8c8, StartCloudTask);

// ---- the second population: 0x8217ec40 .. 0x8217f090 ----

void StepCloudParticles(GuestPtr<TaskNode> node) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    const int32_t first = c->secondFirst;
    const float step = FrameStep();
    const EaseWords ease = EaseWords::Load();
    const float lowHeight = LoadFloat(kLowHeight), highHeight = LoadFloat(image::kHighHeight), turnRate = ease.turnRate;
    for (int32_t j = 0; j < c->secondCount; ++j) {
        GuestPtr<ParticleRecord> a = RecordOf(c, first + j);
        GuestPtr<CloudParticleState> b = StateOf(c, first + j);
        const GuestPtr<Float4> pos(a.Address());
        const GuestPtr<Float4> target(b.Address() + offsetof(CloudParticleState, target));
        if (a->offset.w < 0.0f || (b->life < 0.0f && a->inUse == 0)) {
            b->rebirthDelay = b->rebirthDelay - step;
            if (b->rebirthDelay < 0.0f && SeedCloudParticle(node, a, b) != 0)
                a->base.y = (framework::RandomFloatB() - 0.5f) * LoadFloat(image::kAt82003F4C);
            continue;
        }
        if (b->retarget < 0) {
            const uint32_t region = SwarmRegionOf(pos);
            const float wall = MeasureBoundaryDistance(pos, region);
            GuestPtr<Float4> direction = target;
            if (wall < 0.5f) {
                direction = EffectScratchA();
                framework::Vec3Scale(direction, LoadFloat(kCentrePullB), pos);
                framework::Vec3Add(direction, direction, PointAt(kSwarmWallTangents + 16 * region));
            } else if (framework::Vec3LengthXZ(pos) > LoadFloat(kFarFromCentre)) {
                framework::Vec3Normalize(target, pos);
            } else {
                const float spread = LoadFloat(kDriftTurn);
                const float oz = (framework::RandomFloatB() - 0.5f) * spread;
                const float oy = (framework::RandomFloatB() - 0.5f) * spread;
                const float ox = (framework::RandomFloatB() - 0.5f) * spread;
                GuestPtr<Float4> jitter = EffectScratchA();
                Set4(*jitter, ox, oy, oz, 1.0f);
                framework::Vec4Add(target, target, jitter);
                framework::Vec3Normalize(target, target);
            }
            const float s =
                -std::fmaf(framework::RandomFloatB(), LoadFloat(kSwarmSpeedSpread), -LoadFloat(kCruiseBaseB));
            framework::Vec4Scale(target, s * c->speedScale, direction);
            if (a->base.y < lowHeight && b->target.y < 0.0f) b->target.y = -b->target.y;
            b->brightnessTarget = std::fmaf(framework::RandomFloatB(), LoadFloat(kGlowSpreadB), LoadFloat(kRiseFactor));
            b->retarget = Countdown(framework::RandomNextB(), 0x3F);
        }
        const float y = MoveParticle(a, b, turnRate);
        // Above the band the edge is (1 - y) + 1: its height alone limits the alpha.
        EaseAfterMove(a, b, ease, step, y, lowHeight, highHeight, 1.0f, 1.0f);
    }
}
GUEST_ROUTINE_AT(0x8217ec40, StepCloudParticles);

// ---- the box tests, the first population and the update: 0x8217f090 .. 0x8217f7c8 ----

namespace {
int32_t InsideBox(GuestPtr<TaskNode> host, uint32_t boxOffset, GuestPtr<Float4> point) {
    GuestPtr<Float4> q = EffectScratchB();
    Set4(*q, point->x, point->y, point->z, 1.0f);
    framework::TransformPoint(q, GuestPtr<framework::Matrix44>(host.Address() + boxOffset), q);
    const float one = LoadFloat(image::kOne);
    return std::fabs(static_cast<float>(q->x)) < one && std::fabs(static_cast<float>(q->y)) < one &&
                   std::fabs(static_cast<float>(q->z)) < one
               ? 1
               : 0;
}
}  // namespace

int32_t IsInsideHostBox(GuestPtr<TaskNode> host, GuestPtr<Float4> point) {
    return InsideBox(host, offsetof(FightFrameTask, box), point);
}
GUEST_ROUTINE_AT(0x8217f090, IsInsideHostBox);

void SteerSwarmGroupA(GuestPtr<TaskNode> node) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    GuestPtr<TaskNode> host = c->frame;
    const ParticleImageData& d = g_particleImageData;
    const float spread = g_spawnedImageData.emitSpreadConstant;
    const float edgeDistance = LoadFloat(kSwarmEdgeDistance);
    const float step = FrameStep();
    const EaseWords ease = EaseWords::Load();
    guest::GuestStackFrame frame(sizeof(framework::Matrix44) + sizeof(Float4));
    GuestPtr<framework::Matrix44> turn = frame.Alloc<framework::Matrix44>();
    GuestPtr<Float4> field = frame.Alloc<Float4>();
    const GuestPtr<Float4> fleeCentre(host.Address() + offsetof(FightFrameTask, midpoint));
    for (int32_t i = 0; i < c->secondFirst; ++i) {
        GuestPtr<ParticleRecord> e = RecordOf(c, i);
        GuestPtr<CloudParticleState> t = StateOf(c, i);
        const GuestPtr<Float4> p(e.Address());
        const GuestPtr<Float4> steer(t.Address() + offsetof(CloudParticleState, target));
        if (e->offset.w < 0.0f || (t->life < 0.0f && e->inUse == 0)) {
            t->rebirthDelay = t->rebirthDelay - step;
            if (t->rebirthDelay < 0.0f) SeedCloudParticle(node, e, t);
            continue;
        }
        if (t->retarget < 0) {
            const int32_t mode = ClassifyPointByFighterDistance(0, p);
            uint32_t n = 0;
            if (mode == 0) {
                const uint32_t region = SwarmRegionOf(p);
                const float wall = MeasureBoundaryDistance(p, region);
                if (wall < edgeDistance) {
                    GuestPtr<Float4> g = EffectScratchA();
                    framework::Vec3Scale(g, d.swarmCentrePull, p);
                    framework::Vec3Add(g, g, PointAt(kSwarmWallTangents + 16 * region));
                    const float speed =
                        std::fmaf(-framework::RandomFloatB(), LoadFloat(kSwarmSpeedSpread), d.swarmLowLimit);
                    framework::Vec4Scale(steer, c->speedScale * speed, g);
                    n = framework::RandomNextB() & 63u;
                } else {
                    const float u1 = framework::RandomFloatB(), u2 = framework::RandomFloatB();
                    const float u3 = framework::RandomFloatB();
                    GuestPtr<Float4> jitter = EffectScratchA();
                    Set4(*jitter, (u3 - edgeDistance) * spread, (u2 - edgeDistance) * spread,
                         (u1 - edgeDistance) * spread, 1.0f);
                    framework::Vec4Add(steer, steer, jitter);
                    framework::Vec3Normalize(steer, steer);
                    GuestPtr<Float4> toTarget = EffectScratchA();
                    framework::Vec3Sub(
                        toTarget,
                        GuestPtr<Float4>(node.Address() + offsetof(CloudTask, drift) + 16u * (t->variant & 3u)), p);
                    framework::Vec3Normalize(toTarget, toTarget);
                    framework::Vec3Lerp(steer, steer, toTarget, d.swarmTargetPull);
                    framework::Vec3Normalize(steer, steer);
                    const float speed =
                        std::fmaf(-framework::RandomFloatB(), LoadFloat(kSwarmSpeedSpread), d.swarmLowLimit);
                    framework::Vec4Scale(steer, c->speedScale * speed, steer);
                    n = framework::RandomNextB() & 63u;
                    if (IsInsideHostBox(host, p) == 1) {
                        SumFilteredForceFields(CurrentForceFieldManager(), p, field);
                        framework::Vec4Scale(field, d.swarmFleeSpeed3, field);
                        framework::Vec3Lerp(steer, steer, field, spread);
                    }
                }
            } else if (mode == 1 || mode == 2) {
                const float u1 = framework::RandomFloatB(), u2 = framework::RandomFloatB();
                const float u3 = framework::RandomFloatB();
                framework::Mat44FromEulerXYZ(turn, (u3 - edgeDistance) * spread, (u2 - edgeDistance) * d.swarmYawSpread,
                                             (u1 - spread) * spread);
                GuestPtr<Float4> away = EffectScratchA();
                framework::Vec4Sub(away, p, fleeCentre);
                framework::TransformNormal(steer, turn, away);
                framework::Vec3Normalize(steer, steer);
                framework::Vec4Scale(steer, c->speedScale * (mode == 1 ? d.swarmFleeSpeed1 : d.swarmFleeSpeed2), steer);
                n = mode == 1 ? (framework::RandomNextB() & 15u) : ((3u + framework::RandomNextB()) & 15u);
            } else {
                framework::Vec4Sub(steer, p, fleeCentre);
                framework::Vec3Normalize(steer, steer);
                framework::Vec4Scale(steer, c->speedScale * d.swarmFleeSpeed3, steer);
                n = (5u + framework::RandomNextB()) & 15u;
            }
            t->retarget = static_cast<int16_t>((n * 50u) / 60u);
            t->brightnessTarget = framework::RandomFloatB() * d.swarmGlowScale + d.swarmGlowBase;
        }
        const float y = MoveParticle(e, t, ease.turnRate);
        EaseAfterMove(e, t, ease, step, y, d.swarmLowLimit, d.swarmHighLimit, d.swarmCeiling, 0.0f);
    }
}
GUEST_ROUTINE_AT(0x8217f100, SteerSwarmGroupA);

void UpdateSwarm(GuestPtr<TaskNode> node) {
    GuestPtr<CloudTask> c = As<CloudTask>(node);
    if (c->states == 0u || c->records == 0u || c->anchors == 0u) {
        EndRunningTask();
        return;
    }
    GuestPtr<FightFrameTask> h = As<FightFrameTask>(c->frame);
    guest::GuestStackFrame frame(2 * sizeof(Float4));
    GuestPtr<Float4> f = frame.Alloc<Float4>(), dir = frame.Alloc<Float4>();
    Set4(*f, h->viewAxis.x, 0.0f, h->viewAxis.z, h->viewAxis.w);
    framework::Vec3Normalize(f, f);
    const GuestPtr<Float4> position(c->frame.Address() + offsetof(FightFrameTask, camera));
    const float bar = LoadFloat(kAnchorBarThreshold), rest = LoadFloat(kAnchorRestThreshold);
    // The facing and the camera are read once; the local direction is written
    // whole each time (its w stays what the frame held).
    namespace fn = framework::native;
    using particle_tasks::Lanes;
    const fn::Vec4 facing = fn::Load(*f);
    const Lanes eye = particle_tasks::LoadLanes(*position);
    const Lanes keep = particle_tasks::LoadLanes(*dir);
    for (uint32_t i = 0; i < kCloudAnchors; ++i) {
        Lanes d = particle_tasks::WithW(particle_tasks::LoadLanes(*PointAt(c->anchors + 16 * i)) - eye, keep);
        d[1] = 0.0f;
        const fn::Vec4 n = fn::Normalize3(fn::FromLanes(d));
        fn::Store(*dir, n);
        const float k = fn::Dot3(facing, n);
        // A NaN product (an anchor on the camera's vertical) bars the anchor.
        c->anchorKinds[i] = !(k > bar) ? 2 : (k <= rest ? 1 : 0);
    }
    SteerSwarmGroupA(node);
    StepCloudParticles(node);
}
GUEST_ROUTINE_AT(0x8217f678, UpdateSwarm);

int32_t IsInsideRingHostBox(GuestPtr<TaskNode> host, GuestPtr<Float4> point) { return InsideBox(host, 184, point); }
GUEST_ROUTINE_AT(0x821805a0, IsInsideRingHostBox);

}  // namespace game::effects
