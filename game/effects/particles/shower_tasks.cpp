// The shower host (the sprite trio): it keeps what its showers read every
// frame (the camera and its axes, the fighters' low points and the box
// between the fighters) and starts one shower per texture entry of its set,
// at most three; each shower takes its blocks, seeds its three populations
// of up to 48 sprites and colours them every frame.
#include "game/effects/particles/shower_tasks.h"

#include <cmath>

#include <cstring>

#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/particle_task_helpers.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/records/layout_records.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/doors/frontend.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;

namespace {

using particle_tasks::As;

constexpr GuestAddress kLowHeight = image::kAt820007DC;
constexpr GuestAddress kMidpointScale = image::kAt82003E48;
constexpr GuestAddress kHostBoxMargin = image::kAt820041BC;
// The showers' own words.
constexpr GuestAddress kTrioConstantA = image::kAt82008664, kTrioConstantB = image::kAt82006F1C,
                       kTrioConstantC = image::kTrioConstantC;

// Fighter bytes: a fighter qualifies while one of the first two is set and
// none of the other four.
constexpr uint32_t kQualifyOffsets[2] = {163, 179};
constexpr uint32_t kBarOffsets[4] = {192, 209, 211, 230};

bool Qualifies(GuestPtr<fight::FighterRecord> r) {
    const GuestAddress a = r.Address();
    if (Load8(a + kQualifyOffsets[0]) == 0 && Load8(a + kQualifyOffsets[1]) == 0) return false;
    for (uint32_t offset : kBarOffsets)
        if (Load8(a + offset) != 0) return false;
    return true;
}

using particle_tasks::FighterReferencePoint;
using particle_tasks::Set4;

}  // namespace

// ---- the host's update: 0x8217f7c8 ----

void UpdateShowerHostTask(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerHostTask> h = As<ShowerHostTask>(node);
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    GuestPtr<Matrix44> m = view->viewMatrix;  // the word at +1644
    Set4(h->axisXNegated, -m->m[0][0], -m->m[1][0], -m->m[2][0], 1.0f);
    Set4(h->axisY, m->m[0][1], m->m[1][1], m->m[2][1], 1.0f);
    Set4(h->viewAxis, m->m[0][2], m->m[1][2], m->m[2][2], 1.0f);
    camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + offsetof(render::ViewRecord, camera)),
                                      GuestPtr<Float4>(node.Address() + offsetof(ShowerHostTask, camera)));
    for (int32_t f = 0; f < 2; ++f) {
        h->wasLow[f] = h->low[f];
        GuestPtr<fight::FighterRecord> r = fight::GetFighterRecord(f);
        uint8_t low = 0;
        if (Qualifies(r)) {
            const GuestPtr<Float4> point(node.Address() + offsetof(ShowerHostTask, lowPoint) + 16u * f);
            GetFighterPointPosition(r, 0, point);
            low = point->y < LoadFloat(kLowHeight) ? 1 : 0;
        }
        h->low[f] = low;
        h->wentLow[f] = low & static_cast<uint8_t>(h->wasLow[f] ^ 1u);
    }
    const GuestPtr<Float4> f0 = FighterReferencePoint(0), f1 = FighterReferencePoint(1);
    GuestPtr<Float4> d = EffectScratchA();
    framework::Vec4Sub(d, f1, f0);
    d->y = 1.0f;
    const float length = framework::Vec3Length(d);
    const framework::GameAngle theta = framework::AngleAtan2(d->z, d->x);
    framework::Vec4Add(d, f1, f0);
    framework::Vec4Scale(d, LoadFloat(kMidpointScale), d);
    particle_tasks::BuildFighterBox(GuestPtr<Matrix44>(node.Address() + offsetof(ShowerHostTask, box)), theta, d->x,
                                    d->y, d->z, length * 0.5f + LoadFloat(kHostBoxMargin), 0.5f,
                                    LoadFloat(image::kHostBoxScaleZ));
}
GUEST_ROUTINE_AT(0x8217f7c8, UpdateShowerHostTask);

// ---- the trio sprite (a shower's set-up): 0x82180620 ----

void SetUpTrioSprite(GuestPtr<TaskNode> node, GuestPtr<RenderSet> set, int32_t index, float size, float parameter,
                     float rateA, float rateB, float fifth, GuestAddress listTable, GuestPtr<TaskNode> parent) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    s->speedScale = parameter;
    s->lifeScale = fifth;
    s->lift = LoadFloat(kTrioConstantA);
    s->forceDamping = LoadFloat(kTrioConstantB);
    s->forceScale = LoadFloat(kTrioConstantC);
    s->count = 0;
    s->states = 0;
    s->records = 0;
    s->anchors = 0;
    s->drawWord = listTable;
    s->viewpoint = parent;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kShowerDescriptor);
    node->wordC = 1;
    node->hookEnabled = 1;
    EffectDrawRecord& d = s->head.draw;
    d.word00 = 0;
    d.elementForm = 2;
    d.elementCount = 1;
    d.byte0A = 1;
    d.elements = node.Address() + offsetof(ShowerTask, sprite);
    d.transform = listTable;
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    GuestPtr<Float4> position = EffectScratchA();
    Set4(*position, static_cast<float>(index), 1.0f, 0.0f, 1.0f);
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, position.Address(), size, size,
                           kDefaultSpriteColourAddress, 0, 0, 1.0f, 1.0f, 1.0f, 0);
    render::AssignSetEntry(node.Address(), set.Address(), index);
    s->spinScale = rateA;
    s->animRate = rateB;
}
GUEST_ROUTINE_AT(0x82180620, SetUpTrioSprite);

// ---- spawning and the host's start: 0x82180f08 ----

GuestPtr<TaskNode> SpawnSpriteTrio(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (!node) return node;
    As<ShowerHostTask>(node)->set = set;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(g_particleImageData.spriteTrioDescriptor);
    return node;
}
GUEST_ROUTINE(SpawnSpriteTrio);

void StartSpriteTrio(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerHostTask> h = As<ShowerHostTask>(node);
    GuestPtr<RenderSet> set = h->set;
    if (!set) return;
    GuestPtr<EffectSetHeader> header = particle_tasks::HeaderOf(set);
    float parameters[3] = {0.0f, 0.0f, 0.0f};
    if (header) {
        parameters[0] = LoadFloat(header.Address() + kSetTranslationX);
        parameters[1] = LoadFloat(header.Address() + kSetTranslationY);
        parameters[2] = LoadFloat(header.Address() + kSetTranslationZ);
    }
    const ParticleImageData& c = g_particleImageData;
    const float step = particle_tasks::FrameStep();
    for (uint32_t i = 0; header && i < Load8(header.Address() + 1); ++i) {
        if (i >= 3) continue;
        float size = LoadFloat(header.Address() + 4 + 4 * i);
        if (!(size > 0.0f)) size = c.trioSizeDefault;
        float parameter = parameters[i];
        if (!(parameter > 0.0f)) parameter = c.trioParamDefault;
        if (GuestPtr<TaskNode> child = framework::SpawnTask(node, 0x0185, 0, 0, 0, 0, 0))
            SetUpTrioSprite(child, set, static_cast<int32_t>(i), size, parameter, step * c.trioRateA,
                            step * c.trioRateB, c.trioParam5, c.trioListTable, node);
    }
    h->wasLow[0] = h->wasLow[1] = 0;
    h->low[0] = h->low[1] = 0;
    h->wentLow[0] = h->wentLow[1] = 0;
}
GUEST_ROUTINE_AT(0x82180f08, StartSpriteTrio);

// ---- the shower: 0x8217fa50 .. 0x8217fe40, its start 0x82180788, its update 0x821810e8 ----

namespace {

constexpr GuestAddress kShowerThinning = image::kShowerThinning, kFirstShare = image::kAt82000934;
constexpr GuestAddress kShowerRadius = image::kShowerRadius, kShowerAnchorY = image::kMinusOne,
                       kShowerTurnStep = image::kAt82003FA0;
constexpr GuestAddress kBrightnessCap = image::kTwo, kShowerCutOff = image::kAt82000954;
constexpr GuestAddress kLifeSpread = image::kAt82003F2C, kLifeBase = image::kAt82000950;
constexpr GuestAddress kSquareSide = image::kAt8200DED4, kSizeShrink = image::kAt82003FD0;
constexpr GuestAddress kCruiseBase = image::kAt82000948, kShowerTurnRate = image::kAt82000938;
constexpr GuestAddress kAlphaRate = image::kAt82003FE8, kAlphaDecay = image::kAt8200EDF0,
                       kGlowDecay = image::kAt82004130;

constexpr particle_tasks::TaskBlock kShowerBlocks[3] = {
    {offsetof(ShowerTask, records), kShowerBlockBytes},
    {offsetof(ShowerTask, states), kShowerBlockBytes},
    {offsetof(ShowerTask, anchors), 256},
};

bool HasBlocks(GuestPtr<ShowerTask> s) { return s->records != 0u && s->states != 0u && s->anchors != 0u; }
GuestPtr<ParticleRecord> SpriteOf(GuestPtr<ShowerTask> s, int32_t k) {
    return GuestPtr<ParticleRecord>(s->records + 80u * static_cast<uint32_t>(k));
}
GuestPtr<ShowerParticleState> StateOf(GuestPtr<ShowerTask> s, int32_t k) {
    return GuestPtr<ShowerParticleState>(s->states + 80u * static_cast<uint32_t>(k));
}
int32_t Bounded(int32_t v, int32_t most) { return v < 0 ? 0 : (v > most ? most : v); }

}  // namespace

void EndShowerTask(GuestPtr<TaskNode> node) { particle_tasks::ReturnTaskBlocks(node, kShowerBlocks); }
GUEST_ROUTINE_AT(0x8217fa50, EndShowerTask);

void FinishShowerColours(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    if (!HasBlocks(s)) {
        EndRunningTask();
        return;
    }
    const float cap = LoadFloat(kBrightnessCap), cutOff = LoadFloat(kShowerCutOff);
    for (int32_t k = 0; k < s->count; ++k) {
        GuestPtr<ParticleRecord> a = SpriteOf(s, k);
        if (a->inUse == 0) continue;
        GuestPtr<ShowerParticleState> b = StateOf(s, k);
        if (a->colour.w > 1.0f) a->colour.w = 1.0f;
        if (b->brightness > cap) b->brightness = cap;
        if (a->colour.w < cutOff || a->colour.x < cutOff) a->inUse = 0;
        a->colour.x = a->colour.y = a->colour.z = static_cast<float>(b->brightness);
    }
}
GUEST_ROUTINE_AT(0x8217fae0, FinishShowerColours);

int32_t SeedShowerParticleA(GuestPtr<TaskNode> node, GuestPtr<ParticleRecord> a, GuestPtr<ShowerParticleState> b) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    a->inUse = 1;
    const uint32_t slot = framework::LookRandomNext() & 15u;
    std::memcpy(HostPtr(a.Address()), HostPtr(s->anchors + 16 * slot), 16);
    Set4(a->colour, 1.0f, 1.0f, 1.0f, 0.0f);
    b->retarget = static_cast<int32_t>(framework::LookRandomNext() & 0x3Fu);
    const float life =
        std::fmaf(framework::LookRandomFloat(), LoadFloat(kLifeSpread), LoadFloat(kLifeBase)) * s->lifeScale;
    b->life = life;
    b->lifeAtBirth = life;
    b->brightness = b->brightnessRamp = b->targetAlpha = 1.0f;
    b->spinRate = (framework::LookRandomFloat() - 0.5f) * s->spinScale;
    Set4(b->target, 0.0f, s->speedScale * LoadFloat(kLifeBase), 0.0f, 1.0f);
    Set4(b->velocity, 0.0f, 0.0f, 0.0f, 1.0f);
    Set4(b->force, 0.0f, 0.0f, 0.0f, 1.0f);
    return 1;
}
GUEST_ROUTINE_AT(0x8217fbe0, SeedShowerParticleA);

int32_t SeedShowerParticleB(GuestPtr<TaskNode> node, GuestPtr<ParticleRecord> a, GuestPtr<ShowerParticleState> b) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    a->inUse = 1;
    const float side = LoadFloat(kSquareSide);
    const float z = (framework::LookRandomFloat() - 0.5f) * side;
    const float x = (framework::LookRandomFloat() - 0.5f) * side;
    Set4(a->base, x, a->sizes[1], z, 1.0f);
    const float size = s->sprite.sizes[0] * LoadFloat(kSizeShrink);
    a->sizes[1] = size;
    a->sizes[0] = size;
    Set4(a->colour, 1.0f, 1.0f, 1.0f, 0.0f);
    b->retarget = static_cast<int32_t>(framework::LookRandomNext() & 0x3Fu);
    const float life = (LoadFloat(kLifeBase) + framework::LookRandomFloat()) * s->lifeScale;
    b->life = life;
    b->lifeAtBirth = life;
    Set4(b->force, 0.0f, 0.0f, 0.0f, 1.0f);
    b->brightness = b->brightnessRamp = b->targetAlpha = 1.0f;
    b->spinRate = (framework::LookRandomFloat() - 0.5f) * s->spinScale;
    Set4(b->target, 0.0f, s->speedScale * 0.5f, 0.0f, 1.0f);
    Set4(b->velocity, 0.0f, 0.0f, 0.0f, 1.0f);
    return 1;
}
GUEST_ROUTINE_AT(0x8217fd08, SeedShowerParticleB);

void StartShowerTask(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    const int16_t mode = flow::GetGameState()->gameMode;
    int32_t count = 12;
    if (flow::CurrentStage()->stageKind == 15 && flow::CurrentStage()->stageVariant == 5) {
        count = static_cast<int32_t>(kShowerMaxParticles);
    } else if (mode == flow::kGameModeMap && frontend::GetFrontEndObject() != 0u) {
        const float a = framework::ClampFloat(frontend::ReadGridEntryAttribute(), 0.0f, 1.0f);
        count = static_cast<int32_t>(12u - static_cast<uint32_t>(TruncateToInt32(LoadFloat(kShowerThinning) * a)));
    }
    // Departure: the blocks hold 48: a larger count from the image's factor is cut there.
    if (count > static_cast<int32_t>(kShowerMaxParticles)) count = static_cast<int32_t>(kShowerMaxParticles);
    s->count = count;
    if (count <= 0) return;
    int32_t first, second, third;
    if (mode == flow::kGameModeViewer) {
        s->count = count = static_cast<int32_t>(kShowerMaxParticles);
        first = 33, second = 15, third = 0;
    } else {
        third = 12;
        const int32_t m = TruncateToInt32(static_cast<float>(count - 12) * LoadFloat(kFirstShare));
        first = static_cast<int32_t>(static_cast<uint32_t>(count) - 12u - static_cast<uint32_t>(m));
        second = m;
    }
    // Each population within what the blocks have left.
    const int32_t block = static_cast<int32_t>(kShowerMaxParticles);
    first = Bounded(first, block);
    second = Bounded(second, block - first);
    third = Bounded(third, block - first - second);
    s->sizes[0] = first, s->sizes[1] = second, s->sizes[2] = third;
    s->liveCounts[0] = s->liveCounts[1] = s->liveCounts[2] = 0;
    const int32_t q = third / 3;
    s->thirdSplit[0] = static_cast<uint8_t>(q);
    s->thirdSplit[1] = static_cast<uint8_t>(q);
    s->thirdSplit[2] = static_cast<uint8_t>(third - 2 * q);
    if (!particle_tasks::TakeTaskBlocks(node, kShowerBlocks)) return;
    EffectDrawRecord& d = s->head.draw;
    d.word00 = 0;
    d.elementForm = 2;
    d.byte0A = 1;
    d.elementCount = static_cast<uint16_t>(s->count);
    d.elements = s->records;
    d.transform = s->drawWord;
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = 0;
    const float radius = LoadFloat(kShowerRadius), height = LoadFloat(kShowerAnchorY);
    float turn = 0.0f;
    for (uint32_t i = 0; i < 16; ++i) {
        Set4(*GuestPtr<Float4>(s->anchors + 16 * i), framework::AngleCos(turn) * radius, height,
             framework::AngleSin(turn) * radius, 1.0f);
        turn = turn + LoadFloat(kShowerTurnStep);
    }
    for (int32_t k = 0; k < s->count; ++k) SpriteOf(s, k)->inUse = 0;
    const GuestAddress templ = node.Address() + offsetof(ShowerTask, sprite);
    int32_t k = 0;
    for (int32_t j = 0; j < s->sizes[0]; ++j, ++k) {
        std::memcpy(HostPtr(SpriteOf(s, k).Address()), HostPtr(templ), 80);
        SeedShowerParticleA(node, SpriteOf(s, k), StateOf(s, k));
        StateOf(s, k)->frameAccumulator = 0.0f;
        StateOf(s, k)->retarget = 0;
    }
    for (int32_t j = 0; j < s->sizes[1]; ++j, ++k) {
        std::memcpy(HostPtr(SpriteOf(s, k).Address()), HostPtr(templ), 80);
        SeedShowerParticleB(node, SpriteOf(s, k), StateOf(s, k));
        StateOf(s, k)->frameAccumulator = 0.0f;
        StateOf(s, k)->retarget = 0;
    }
    for (int32_t j = 0; j < s->sizes[2]; ++j, ++k) {
        std::memcpy(HostPtr(SpriteOf(s, k).Address()), HostPtr(templ), 80);
        SpriteOf(s, k)->inUse = 0;
        GuestPtr<ShowerParticleState> b = StateOf(s, k);
        b->force.x = b->force.y = b->force.z = 0.0f;
        b->force.w = 1.0f;
        b->life = height;
    }
}
GUEST_ROUTINE_AT(0x82180788, StartShowerTask);

void UpdateShowerTask(GuestPtr<TaskNode> node) {
    if (!HasBlocks(As<ShowerTask>(node))) {
        EndRunningTask();
        return;
    }
    ShowerEmitterA(node);
    ShowerEmitterB(node);
    UpdateRingGroupC(node);
}
GUEST_ROUTINE_AT(0x821810e8, UpdateShowerTask);

// ---- the emitters of the first two populations: 0x8217fe40, 0x82180b90 ----

namespace {

// The angle turned by the spin rate, wrapped once into [0, 1]; the cell clock
// advanced by the rate, its integer part the cell, restarted from 32 on.
void SpinAndAnimate(GuestPtr<ParticleRecord> a, GuestPtr<ShowerParticleState> t, float rate) {
    float angle = a->turn + t->spinRate;
    if (angle > 1.0f) angle = angle - 1.0f;
    else if (angle < 0.0f) angle = angle + 1.0f;
    a->turn = angle;
    t->frameAccumulator = t->frameAccumulator + rate;
    const float clock = t->frameAccumulator;
    const int64_t n = clock != clock                     ? INT64_MIN
                      : clock >= 9.2233720368547758e18f  ? INT64_MAX
                      : clock <= -9.2233720368547758e18f ? INT64_MIN
                                                         : static_cast<int64_t>(clock);
    a->frame = static_cast<uint16_t>(n & 0xFFFF);
    if (a->frame >= 32) {
        a->frame = 0;
        t->frameAccumulator = 0.0f;
    }
}

// What tells the two emitters apart.
struct EmitterKind {
    bool second;  // ShowerEmitterB: the second population, force fields, brightness ramp
    GuestAddress spreadXZ, centreY, spreadY, speed;
    uint32_t countdownAdd, countdownMask;
};
constexpr EmitterKind kEmitterA{
    false, image::kAt82003FB4, image::kAt82000950, image::kAt82000950, image::kAt82000938, 10, 0x3F};
constexpr EmitterKind kEmitterB{true, image::kAt82008914, image::kAt82003FB4, image::kAt82003F84, image::kAt82000950, 5,
                                0x0F};

void StepEmitter(GuestPtr<TaskNode> node, const EmitterKind& e) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    const GuestPtr<TaskNode> view = s->viewpoint;
    const GuestPtr<Float4> eye(view.Address() + offsetof(ShowerHostTask, camera));
    const GuestPtr<Float4> axis(view.Address() + offsetof(ShowerHostTask, viewAxis));
    const int32_t base = e.second ? static_cast<int32_t>(s->sizes[0]) : 0;
    const float visibleFrom = LoadFloat(kTrioConstantB), spreadXZ = LoadFloat(e.spreadXZ),
                centreY = LoadFloat(e.centreY);
    const float spreadY = LoadFloat(e.spreadY), speedSpread = LoadFloat(e.speed), cruise = LoadFloat(kCruiseBase);
    const float turn = LoadFloat(kShowerTurnRate), alphaRate = LoadFloat(kAlphaRate),
                alphaDecay = LoadFloat(kAlphaDecay);
    const float rampEnd = LoadFloat(kLifeSpread), glowDecay = LoadFloat(kGlowDecay), glowRate = LoadFloat(kLifeBase);
    const float step = particle_tasks::FrameStep();
    for (int32_t k = 0; k < s->sizes[e.second ? 1 : 0]; ++k) {
        GuestPtr<ParticleRecord> a = SpriteOf(s, base + k);
        GuestPtr<ShowerParticleState> t = StateOf(s, base + k);
        const GuestPtr<Float4> pos(a.Address());
        const GuestPtr<Float4> vel(t.Address()), target(t.Address() + offsetof(ShowerParticleState, target));
        const GuestPtr<Float4> force(t.Address() + offsetof(ShowerParticleState, force));
        if (t->life < 0.0f && a->inUse == 0) {
            if (e.second) SeedShowerParticleB(node, a, t);
            else SeedShowerParticleA(node, a, t);
            continue;
        }
        GuestPtr<Float4> scratch = EffectScratchA();
        framework::Vec3Sub(scratch, pos, eye);
        framework::Vec3Normalize(scratch, scratch);
        const float d = framework::Vec3Dot(scratch, axis);
        a->inUse = d < visibleFrom ? 0 : 1;  // a NaN direction counts as visible
        if (t->retarget <= 0) {
            const float oz = (framework::LookRandomFloat() - 0.5f) * spreadXZ;
            const float oy = (framework::LookRandomFloat() - centreY) * spreadY;
            const float ox = (framework::LookRandomFloat() - 0.5f) * spreadXZ;
            Set4(*scratch, ox, oy, oz, 1.0f);
            framework::Vec4Add(target, target, scratch);
            framework::Vec3Normalize(target, target);
            const float speed = -std::fmaf(framework::LookRandomFloat(), speedSpread, -cruise);
            framework::Vec4Scale(target, speed * s->speedScale, target);
            t->retarget = static_cast<int32_t>((framework::LookRandomNext() + e.countdownAdd) & e.countdownMask);
            if (e.second && a->inUse == 1 && IsInsideRingHostBox(view, pos) != 0) {
                SumFilteredForceFields(CurrentForceFieldManager(), pos, force);
                framework::Vec3Scale(force, s->forceScale, force);
                t->force.y = std::fmaf(s->lift, s->speedScale, t->force.y);
            }
        }
        GuestPtr<Float4> goal = target;
        if (e.second) {
            framework::Vec3Scale(force, s->forceDamping, force);
            goal = EffectScratchA();
            framework::Vec3Add(goal, target, force);
        }
        framework::Vec3Lerp(vel, vel, goal, turn);
        framework::Vec3Add(pos, pos, vel);
        const float life = t->life, lived = t->lifeAtBirth - t->life;
        const float m = lived < life ? lived : life;
        t->targetAlpha = m > 1.0f ? 1.0f : m;
        a->colour.w = std::fmaf(t->targetAlpha, alphaRate, a->colour.w * alphaDecay);
        if (e.second) {
            float ramp = rampEnd - t->life;
            if (ramp > 1.0f) ramp = 1.0f;
            t->brightnessRamp = ramp;
            t->brightness = std::fmaf(t->brightness, glowDecay, ramp * glowRate);
        }
        SpinAndAnimate(a, t, s->animRate);
        t->life = t->life - step;
        t->retarget = t->retarget - 1;
    }
}

}  // namespace

void ShowerEmitterA(GuestPtr<TaskNode> node) { StepEmitter(node, kEmitterA); }
GUEST_ROUTINE_AT(0x8217fe40, ShowerEmitterA);

void ShowerEmitterB(GuestPtr<TaskNode> node) { StepEmitter(node, kEmitterB); }
GUEST_ROUTINE_AT(0x82180b90, ShowerEmitterB);

// ---- the third population: 0x821800e0 ----

void UpdateRingGroupC(GuestPtr<TaskNode> node) {
    GuestPtr<ShowerTask> s = As<ShowerTask>(node);
    GuestPtr<ShowerHostTask> control = As<ShowerHostTask>(s->viewpoint);
    const ParticleImageData& c = g_particleImageData;
    const float fadeRate = LoadFloat(kAlphaRate), fadeDecay = LoadFloat(kAlphaDecay), glowDecay = LoadFloat(kGlowDecay);
    const float glowRate = LoadFloat(kLifeBase), step = particle_tasks::FrameStep();
    const int32_t n = s->sizes[0] + s->sizes[1];
    // Flight, sub-group after sub-group.
    int32_t first = n;
    for (uint32_t g = 0; g < 3; ++g) {
        for (int32_t k = 0; k < s->thirdSplit[g]; ++k) {
            GuestPtr<ParticleRecord> e = SpriteOf(s, first + k);
            GuestPtr<ShowerParticleState> t = StateOf(s, first + k);
            if (t->life < 0.0f && e->inUse == 0) {
                if (t->force.w > 1.0f) {
                    s->liveCounts[g] = static_cast<uint8_t>(s->liveCounts[g] - 1);
                    t->force.w = 1.0f;
                }
                continue;
            }
            const GuestPtr<Float4> heading(t.Address()), pos(e.Address());
            GuestPtr<Float4> goal = EffectScratchA();
            framework::Vec3Add(goal, GuestPtr<Float4>(t.Address() + offsetof(ShowerParticleState, target)),
                               GuestPtr<Float4>(t.Address() + offsetof(ShowerParticleState, force)));
            framework::Vec3Lerp(heading, heading, goal, c.ringTurnRate);
            framework::Vec3Add(pos, pos, heading);
            const float life = t->life, lived = t->lifeAtBirth - t->life;
            float envelope = life < lived ? life : lived;
            if (envelope > 1.0f) envelope = 1.0f;
            t->targetAlpha = envelope;
            e->colour.w = std::fmaf(envelope, fadeRate, e->colour.w * fadeDecay);
            float pulseTarget = c.ringPulseLimit - t->life;
            if (pulseTarget < 1.0f) pulseTarget = 1.0f;
            t->brightnessRamp = pulseTarget;
            t->brightness = std::fmaf(t->brightness, glowDecay, pulseTarget * glowRate);
            SpinAndAnimate(e, t, s->animRate);
            e->inUse = 1;
            t->life = t->life - step;
            // The countdown runs on every frame without a reset here: it wraps
            // past the lowest value as on the console, without a signed overflow.
            t->retarget = static_cast<int32_t>(static_cast<uint32_t>(int32_t(t->retarget)) - 1u);
        }
        first += s->thirdSplit[g];
    }
    // Emission. Every write stays within the third population's slots.
    const int32_t end = n + s->sizes[2];
    const uint8_t triggers[3] = {control->wentLow[0], control->wentLow[1], control->reservedTrigger};
    const GuestAddress lowPoints = control.Address() + static_cast<GuestAddress>(offsetof(ShowerHostTask, lowPoint));
    // Sub-group 2's point is the box matrix's first row.
    const GuestAddress points[3] = {lowPoints, lowPoints + 16,
                                    control.Address() + static_cast<GuestAddress>(offsetof(ShowerHostTask, box))};
    const GuestAddress templ = node.Address() + offsetof(ShowerTask, sprite);
    for (uint32_t g = 0; g < 3; ++g) {
        if (triggers[g] != 1) continue;
        if (s->liveCounts[g] != 0 && s->liveCounts[2] != 0) continue;
        const bool own = s->liveCounts[g] != 0;
        const uint32_t emitted = own ? g : 2;
        const int32_t from = n + static_cast<int32_t>(own ? g : 2) * s->thirdSplit[g];
        for (int32_t k = 0; k < s->thirdSplit[emitted]; ++k) {
            const int32_t index = from + k;
            if (index < n || index >= end) continue;
            GuestPtr<ParticleRecord> e = SpriteOf(s, index);
            GuestPtr<ShowerParticleState> t = StateOf(s, index);
            std::memcpy(HostPtr(e.Address()), HostPtr(templ), 80);
            e->inUse = 1;
            std::memcpy(HostPtr(e.Address()), HostPtr(points[g]), 16);
            const float size = s->sprite.sizes[0] * c.ringSizeScale;
            e->sizes[0] = size;
            e->sizes[1] = size;
            Set4(e->colour, 1.0f, 1.0f, 1.0f, c.ringStartAlpha);
            t->retarget = static_cast<int32_t>(framework::LookRandomNext() & 15u);
            const float life = framework::LookRandomFloat() + c.ringBase;
            t->life = life;
            t->lifeAtBirth = life;
            e->base.y = e->sizes[0];
            const float u = framework::LookRandomFloat();
            t->brightness = 1.0f;
            t->brightnessRamp = c.ringMark;
            t->targetAlpha = 1.0f;
            t->spinRate = (u - c.ringBase) * s->spinScale;
            Set4(t->target, 0.0f, s->speedScale * c.ringBase, 0.0f, 1.0f);
            const float ua = framework::LookRandomFloat(), ub = framework::LookRandomFloat();
            const GuestPtr<Float4> heading(t.Address());
            Set4(*heading, ub - c.ringBase, c.ringRise, ua - c.ringBase, 1.0f);
            framework::Vec3Normalize(heading, heading);
            framework::Vec4Scale(heading, s->speedScale * c.ringMark, heading);
            Set4(t->force, 0.0f, 0.0f, 0.0f, c.ringMark);
            s->liveCounts[emitted] = static_cast<uint8_t>(s->liveCounts[emitted] + 1);
        }
    }
}
GUEST_ROUTINE_AT(0x821800e0, UpdateRingGroupC);

}  // namespace game::effects
