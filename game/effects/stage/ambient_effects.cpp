// The ambient field of drifting sprites.
#include "game/effects/stage/ambient_effects.h"

#include <cmath>

#include "game/camera/blend_set.h"
#include "game/effects/effect_image.h"
#include "game/effects/render_sets.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/ground/ground.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task_end.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/frame/timing_markers.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kHalf;
using image::kOne;
using image::kZero;
constexpr uint32_t kMarkerColour = 0x00FF00FFu;
constexpr uint32_t kSpriteFlags = 0x0309;
constexpr uint32_t kSpriteEndMarker = 0xEDEDEDEDu;

Vec4 Get(const Float4& r) { return native::Load(r); }
void Put(Float4& r, const Vec4& v) { native::Store(r, v); }
float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }

bool Shown(GuestAddress displayObject) { return displayObject != 0 && Load8(displayObject + kDisplayShownOffset) != 0; }

// The stage's tint for the ambient effects: the light of the draw layers of
// the shown fighters (layer 1 for fighter 0, 2 for fighter 1), else of the
// third display object (layer 0), else a fixed colour of strength 0.5.
void SampleLayerLight(Float4& colourOut, be<float>& strengthOut) {
    GuestPtr<render::LightEnvironment> env = render::DrawLightEnvironmentPointer();
    const bool shown0 = Shown(fight::GetFighterRecord(0)->mainDisplayTask.Address());
    const bool shown1 = Shown(fight::GetFighterRecord(1)->mainDisplayTask.Address());
    Vec4 colour{LoadFloat(kZero), LoadFloat(image::kMinusOne), LoadFloat(kZero), LoadFloat(kOne)};
    float weight = LoadFloat(kHalf);
    // Departure: without an environment there is no layer light to sample (the console
    // read through the null address): the fixed colour stands.
    if (env) {
        auto layerColour = [&](int layer) { return Get(env->mainDirections[layer]); };
        auto layerWeight = [&](int layer) { return static_cast<float>(env->shadeColours[layer].w); };
        if (shown0 && shown1) {
            colour = native::Lerp4(layerColour(1), layerColour(2), LoadFloat(kHalf));
            weight = layerWeight(1) + layerWeight(2);
        } else if (shown0 || shown1) {
            const int layer = shown0 ? 1 : 2;
            colour = layerColour(layer);
            weight = layerWeight(layer);
        } else if (Shown(Load32(kThirdDisplayObjectWord))) {
            colour = layerColour(0);
            weight = layerWeight(0);
        }
    }
    Put(colourOut, colour);
    strengthOut = framework::ClampFloat(weight * LoadFloat(image::kAt82000934), LoadFloat(kZero), LoadFloat(kOne));
}

// The current view's blended camera position, when there is a view.
void SampleCameraPoint(GuestAddress outAddress) {
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    if (!view) return;
    camera::BlendCameraChildPositions(camera::BlendSetPtr(view.Address() + offsetof(render::ViewRecord, camera)),
                                      GuestPtr<Float4>(outAddress));
}

// Runs the node's own update routine (word 1 of its descriptor) until the
// child count reaches `target`, with `request` as the spawn request of each
// run.
// Departure: an update that adds no child (a short pool, a held scene) ends the
// loop (the console ran on for ever).
void FillTo(GuestPtr<TaskNode> node, GuestAddress spawnRequest, uint32_t target, int32_t request) {
    const GuestAddress update = Load32(node->descriptor.Address() + 4);
    while (node->childCount < target) {
        const uint16_t before = node->childCount;
        Store32(spawnRequest, static_cast<uint32_t>(request));
        CallGuest<void>(update, node);
        if (node->childCount == before) break;
    }
}

// The opacity of the third element of a shared table: 0 for a fade level of
// 0 or less, the alpha above 1, the alpha times the level between.
void WriteSharedAlpha(GuestAddress elements, float level, float alpha) {
    float value;
    if (level <= 0.0f) value = LoadFloat(kZero);
    else if (level > 1.0f) value = alpha;
    else value = level * alpha;
    // Departure: no element table: nothing to write (the console wrote near address 0).
    if (elements != 0) StoreFloat(elements + 2 * sizeof(EffectElement) + offsetof(EffectElement, colour) + 12, value);
}

// An angle wrapped into one turn.
float Wrap1(float x) { return framework::WrapFloat(x, LoadFloat(kOne)); }

// The drifting sprite and the ambient particle lie alike: a world matrix at
// +128 and a position at +192.
constexpr uint32_t kMeshWorldOffset = 128;
constexpr uint32_t kMeshPositionOffset = 192;
static_assert(offsetof(DriftingSpriteTask, world) == kMeshWorldOffset &&
              offsetof(AmbientParticleTask, world) == kMeshWorldOffset);
static_assert(offsetof(DriftingSpriteTask, position) == kMeshPositionOffset &&
              offsetof(AmbientParticleTask, position) == kMeshPositionOffset);

// An identity world matrix moved to the position, the position itself and
// the set's texture word.
void PlaceMesh(GuestAddress node, GuestPtr<Float4> position, GuestPtr<RenderSet> set, int32_t index) {
    GuestPtr<framework::Matrix44> world(node + kMeshWorldOffset);
    framework::Mat44Identity(world);
    world->m[3][0] = position->x;
    world->m[3][1] = position->y;
    world->m[3][2] = position->z;
    world->m[3][3] = LoadFloat(kOne);
    *GuestPtr<Float4>(node + kMeshPositionOffset) = *position;
    render::AssignSetEntry(node, set.Address(), index);
}

// The draw record of a three-element mesh: shown, with its element table
// and transform.
void FillMeshDrawRecord(EffectDrawRecord& d, GuestAddress elements, GuestAddress transform, uint8_t byte1D) {
    d.word00 = 0;
    d.elementForm = 1;
    d.elementCount = 3;
    d.byte0A = 1;
    d.meshFlag = 0;
    d.elements = elements;
    if (transform != 0) d.transform = transform;
    d.pad_19[0] = d.pad_19[1] = d.pad_19[2] = 0;
    d.byte1D = byte1D;
    d.shown = 1;
}

// Random start angles and turn rates of a mesh, in the draws' order.
void DrawTurns(be<float> (&angles)[3], be<float> (&rates)[3]) {
    angles[0] = framework::LookRandomFloat();
    angles[1] = framework::RandomFloatLehmer();
    angles[2] = framework::RandomFloatB();
    const float half = LoadFloat(kHalf);
    rates[0] = (framework::RandomFloatB() + half) * LoadFloat(image::kMeshTurnRateX);
    rates[1] = (framework::RandomFloatLehmer() + half) * LoadFloat(image::kMeshTurnRateY);
    rates[2] = (framework::LookRandomFloat() + half) * LoadFloat(image::kMeshTurnRateZ);
}

// The opacity of a mesh resting on the ground: near the camera, shown and
// faded in it rises to its limit until its rest timer runs over, then sinks;
// otherwise it fades.
float LandedOpacity(float alpha, float fadeLevel, be<float>& restTimer, bool nearCamera) {
    const float fade = LoadFloat(image::kAt820067A0);
    const float limit = LoadFloat(image::kAt82008664);
    if (fadeLevel >= LoadFloat(image::kLandedFadeThreshold) && alpha <= limit && nearCamera) {
        if (restTimer < LoadFloat(image::kAt820070E4)) {
            if (alpha < limit) alpha = alpha + fade;
        } else {
            alpha = alpha - LoadFloat(image::kAngleUnit);
        }
        restTimer = LoadFloat(kOne) + (restTimer + framework::LookRandomFloat());
        return alpha;
    }
    return alpha - fade;
}

// Whether a point lies near the spawner's camera point (a missing spawner is
// near nothing).
bool NearCamera(GuestAddress spawner, const Vec4& p) {
    if (spawner == 0) return false;
    const Vec4 c = Get(GuestPtr<AmbientSpawnerTask>(spawner)->cameraPoint);
    return native::LengthSq3({c.x - p.x, c.y - p.y, c.z - p.z, 0.0f}) <= LoadFloat(image::kPlateTextScale);
}

// A landed mesh settles flat and turns slowly about y.
void SettleFlat(be<float> (&angles)[3], const be<float> (&rates)[3]) {
    const float damp = LoadFloat(image::kAt820007DC);
    angles[0] = angles[0] * damp;
    angles[2] = angles[2] * damp;
    angles[1] = Wrap1(native::Fmadd(rates[1], LoadFloat(image::kAt82000958), angles[1]));
}

// The world matrix from the three angles, moved to the position (w 1).
void PoseMesh(GuestAddress node, const be<float> (&angles)[3]) {
    GuestPtr<framework::Matrix44> world(node + kMeshWorldOffset);
    GuestPtr<Float4> position(node + kMeshPositionOffset);
    native::Mat44 m = native::Load(*world);
    native::SetEulerXYZRotation(m, angles[0], angles[1], angles[2]);
    position->w = LoadFloat(kOne);
    m.m[3][0] = position->x;
    m.m[3][1] = position->y;
    m.m[3][2] = position->z;
    m.m[3][3] = LoadFloat(kOne);
    native::Store(*world, m);
}

}  // namespace

// ---- the drifting sprite ---------------------------------------------------------------------------

void InitDriftingSprite(GuestPtr<DriftingSpriteTask> node, GuestPtr<Float4> position, GuestPtr<RenderSet> set,
                        int32_t index, int32_t flag) {
    node->descriptor = image::kDriftingSpriteDescriptor;
    PlaceMesh(node.Address(), position, set, index);
    if (flag != 0) {
        node->firstFillMark = LoadFloat(kOne);
        node->firstFill = 1;
    }
}
GUEST_ROUTINE_AT(0x82119810, InitDriftingSprite);

void StartDriftingSprite(GuestPtr<DriftingSpriteTask> node) {
    FillMeshDrawRecord(node->draw, kDriftingSpriteElements, node.Address() + kMeshWorldOffset, 1);
    node->drawScale = LoadFloat(image::kParticleDrawScale);
    DrawTurns(node->angles, node->rates);
    const float half = LoadFloat(kHalf);
    const GuestAddress a = node.Address();
    SumForceFieldsAtPoint(CurrentForceFieldManager(), a + offsetof(DriftingSpriteTask, position),
                          a + offsetof(DriftingSpriteTask, velocity));
    const float r = framework::RandomFloatC();
    node->parent = GuestPtr<TaskNode>(a)->parent.Address();
    node->siblingSlot = node->siblingIndex & 3u;
    node->floor = LoadFloat(image::kBoxLowY);
    node->alpha = LoadFloat(kOne);
    node->fallSpeed = (r - LoadFloat(image::kAt82000950)) * LoadFloat(image::kDriftFallSpeed);
    node->follow = framework::RandomFloatB() * half;
    node->hasDraw = 1;
    node->marker = kSpriteEndMarker;
}
GUEST_ROUTINE_AT(0x821198C0, StartDriftingSprite);

void UpdateDriftingSprite(GuestPtr<DriftingSpriteTask> node) {
    const GuestAddress a = node.Address();
    const float zero = LoadFloat(kZero);
    const float one = LoadFloat(kOne);
    const float fade = LoadFloat(image::kAt820067A0);
    const float damp = LoadFloat(image::kAt820007DC);
    // 1. The wind: a weakening one is followed gradually, a stronger one at once.
    {
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> w = frame.Alloc<Float4>();
        SumForceFieldsAtPoint(CurrentForceFieldManager(), a + offsetof(DriftingSpriteTask, position), w);
        const Vec4 felt = Get(*w);
        const Vec4 old = Get(node->wind);
        Put(node->wind, Length3(felt) < Length3(old) ? native::Lerp4(old, felt, damp) : felt);
    }
    // 2, 3. The push, upward wind damped twice, scaled by how the sprite faces it.
    const float lift = LoadFloat(image::kAt82003F4C);
    Vec4 v = Get(node->wind);
    v = {v.x * lift, v.y * lift, v.z * lift, v.w * lift};
    if (v.y > 0.0f) v.y = v.y * lift;
    const Vec4 row = native::MatRow(native::Load(node->world), 1);
    // Departure: a push of no length has no direction: it faces nothing (the console
    // normalised a zero vector).
    const float lengthSq = native::LengthSq3(v);
    const float facing = lengthSq > 0.0f ? std::fabs(native::Dot3(row, native::Normalize3(v))) : 0.0f;
    const float s = native::Fmadd(facing, LoadFloat(image::kTwo), LoadFloat(image::kAt82000950));
    v = {v.x * s, v.y * s, v.z * s, v.w * s};
    // 4, 5. Velocity and fall.
    Vec4 velocity = native::Lerp4(Get(node->velocity), v, node->follow);
    Put(node->velocity, velocity);
    const float g = velocity.y > 0.0f ? LoadFloat(image::kAmbientFallRateUp) : LoadFloat(image::kAmbientFallRateDown);
    node->fallSpeed = framework::ClampFloat(node->fallSpeed - (LoadFloat(image::kSpriteShrink) - std::fabs(row.y)) * g,
                                            LoadFloat(image::kDriftFallLimit), zero);
    Vec4 move = velocity;
    move.y = velocity.y + node->fallSpeed;
    // 6. Move.
    Vec4 p = Get(node->position);
    p = {p.x + move.x, p.y + move.y, p.z + move.z, p.w + move.w};
    // 7. The floor.
    const float floor = LoadFloat(image::kBoxLowY);
    node->floor = floor;
    GuestPtr<AmbientFieldTask> parent(node->parent);
    bool airborne = p.y > floor;
    if (!airborne && floor - p.y > LoadFloat(image::kAt82004140)) {
        node->fallSpeed = node->fallSpeed * damp;
        airborne = true;
    }
    if (!airborne) {
        p.y = floor;
        Put(node->position, p);
        node->fallSpeed = zero;
        node->landingCounter = 4;
        Put(node->velocity, {zero, zero, zero, zero});
        SettleFlat(node->angles, node->rates);
        node->alpha = LandedOpacity(node->alpha, node->fadeLevel, node->landing, NearCamera(parent.Address(), p));
    } else {
        Put(node->position, p);
        // 8. Airborne.
        node->height = p.y - floor;
        const float speed = Length3(velocity);
        node->landing = node->landing * LoadFloat(kHalf);
        const float t = native::Fmadd(speed, LoadFloat(image::kAt8200DED0), LoadFloat(image::kAt82003FF4));
        const float parentZ = parent ? static_cast<float>(parent->boxOrigin.z) : zero;
        if (p.y < (p.z - parentZ) * LoadFloat(image::kAt82003E48) - LoadFloat(image::kTwo))
            node->alpha = node->alpha - fade;
        else if (node->alpha < one) node->alpha = node->alpha + fade;
        // 9. Turning.
        for (int i = 0; i < 3; ++i)
            node->angles[i] = framework::WrapFloat(native::Fmadd(node->rates[i], t, node->angles[i]), one);
        // 10. The landing counter; first-fill sprites end from their fifth
        // frame on outside scene states 0, 6 and 7.
        if (node->landingCounter != 0) node->landingCounter = node->landingCounter - 1;
        if (node->firstFill != 0) {
            node->firstFillFrames = node->firstFillFrames + 1;
            const int32_t state = flow::GetGameState()->sceneState;
            if (node->firstFillFrames >= 5 && state != flow::kSceneStateIdle && state != flow::kSceneStateBoutOpening &&
                state != flow::kSceneStateFighterEntrance) {
                EndRunningTask();
                return;
            }
        }
    }
    // 11. The draw code's fade level takes alpha from the others.
    if (node->firstFill == 0 && node->fadeLevel > LoadFloat(image::kAt82000928)) node->alpha = node->alpha - fade;
    // 12, 13.
    if (node->alpha >= 0.0f) {
        PoseMesh(a, node->angles);
    } else {
        EndRunningTask();
    }
}
GUEST_ROUTINE_AT(0x82119A30, UpdateDriftingSprite);

void SetDriftingSpriteAlpha(GuestPtr<DriftingSpriteTask> node) {
    const float v = node->fadeLevel;
    float value;
    if (v <= 0.0f) value = LoadFloat(kZero);
    else if (v > 1.0f) value = node->alpha;
    else value = v * node->alpha;
    const GuestAddress elements = node->draw.elements;
    // Departure: no element table: nothing to write (the console wrote near address 0).
    if (elements != 0) StoreFloat(elements + 2 * sizeof(EffectElement) + offsetof(EffectElement, colour) + 12, value);
}
GUEST_ROUTINE_AT(0x82119F40, SetDriftingSpriteAlpha);

// ---- the ambient field --------------------------------------------------------------------------

void StartAmbientFieldTask(GuestPtr<AmbientFieldTask> node) {
    const GuestAddress header = node->spawner.set ? static_cast<uint32_t>(node->spawner.set->header) : 0u;
    node->spawner.wordCount = header != 0 ? Load8(header + 1) : 0u;
    node->spawner.entryCount = header != 0 ? Load8(header + 2) : 0u;
    // Departure: at most the entries the node holds (the console copied up to 255 past
    // its end).
    const uint32_t entries = node->spawner.entryCount;
    const uint32_t count = entries < kAmbientFieldEntryLimit ? entries : kAmbientFieldEntryLimit;
    {
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> second = frame.Alloc<Float4>();
        for (uint32_t i = 0; i < count; ++i)
            PrepareRenderEntry(node->spawner.set, static_cast<int32_t>(i),
                               node.Address() + offsetof(AmbientFieldTask, entries) + 16 * i, second);
    }
    const Vec4 e0 = Get(node->entries[0]);
    const Vec4 e1 = Get(node->entries[1]);
    const Vec4 e3 = Get(node->entries[3]);
    node->boxWidth = e0.x - e1.x;
    node->boxOrigin.x = e1.x;
    node->boxDepth = e3.z - e1.z;
    node->boxOrigin.y = e1.y;
    node->boxOrigin.z = e1.z;
    node->boxOrigin.w = e1.w;
    Put(node->centre, native::Lerp4(e1, e3, LoadFloat(kHalf)));
    node->spawner.entryIndex = 0;
    node->centre.y = node->centre.y + LoadFloat(image::kAt82003F4C);
    GuestPtr<TaskNode> task(node.Address());
    const GuestAddress request = node.Address() + offsetof(AmbientFieldTask, spawner.spawnRequest);
    if (flow::GetModeControl()->currentMode == flow::kFlowModePictures) {
        FillTo(task, request, 100, 0);
    } else {
        FillTo(task, request, 8, -1);
        FillTo(task, request, 24, 0);
    }
}
GUEST_ROUTINE_AT(0x82119F90, StartAmbientFieldTask);

void UpdateAmbientFieldTask(GuestPtr<AmbientFieldTask> node) {
    render::AppendTimingMarkerNow(Load32(render::kTimingMarkerLogPointerAddress), kMarkerColour, 2);
    if (flow::GetGameState()->sceneHold != 0) {
        node->spawner.header.flags = static_cast<uint16_t>((node->spawner.header.flags & ~0x0C00u) | 0x0400u);
        return;
    }
    // A random gust every fourth frame.
    if ((input::PadTime()->frameCounter & 3u) == 0 && framework::LookRandomFloat() < LoadFloat(image::kAt82000938)) {
        GuestPtr<ForceFieldNode> gust = SpawnLinkedEffectTask(CurrentForceFieldManager(), 2);
        const float a =
            native::Fmsub(framework::LookRandomFloat(), LoadFloat(image::kAt82000950), LoadFloat(image::kAt82003FB4));
        const float b =
            native::Fmadd(framework::RandomFloatLehmer(), LoadFloat(image::kAt82003F64), LoadFloat(image::kAt8200092C));
        // Departure: an unspawned gust is not set up (the console wrote through 0).
        if (gust)
            StartGustForceA(gust.Address(), b, LoadFloat(kZero), a, node.Address() + offsetof(AmbientFieldTask, centre),
                            LoadFloat(image::kAt82007034), LoadFloat(kZero), LoadFloat(image::kSecondTurnOffset));
    }
    SampleLayerLight(node->spawner.layerLight, node->spawner.layerStrength);
    SampleCameraPoint(node.Address() + offsetof(AmbientFieldTask, spawner.cameraPoint));
    node->spawner.phase = (node->spawner.phase + 1u) & 3u;
    if (node->spawner.spawnRequest <= 0) {
        const float r1 = framework::RandomFloatC();
        const float r2 = framework::RandomFloatC();
        const float r3 = framework::RandomFloatC();
        const float k = LoadFloat(image::kAt820007DC);
        const float k2 = LoadFloat(image::kAt820042A8);
        const float s1 = framework::AngleSin(native::Fmadd(r1, k, k2));
        const float s2 = framework::AngleSin(native::Fmadd(r2, k, k2));
        const float one = LoadFloat(kOne);
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> p = frame.Alloc<Float4>();
        p->x = native::Fmadd(one + s1, node->boxWidth, node->boxOrigin.x);
        p->z = native::Fmadd(one + s2, node->boxDepth, node->boxOrigin.z);
        p->y = native::Fmadd(LoadFloat(kHalf) * (one + s2), node->boxDepth,
                             native::Fmadd(one + r3, LoadFloat(image::kAt82003F3C), node->boxOrigin.y));
        p->w = one;
        GuestPtr<TaskNode> child =
            framework::SpawnTask(node.Address(), kSpriteFlags, 0, image::kDriftingSpriteLabel, 0, 0, 0);
        if (child)
            InitDriftingSprite(child.Address(), p, node->spawner.set, node->spawner.entryIndex,
                               node->spawner.spawnRequest);
        node->spawner.spawnRequest = 1;
    } else if (static_cast<uint32_t>(node->spawner.header.childCount) + (node->spawner.shadowCount >> 1) < 16u &&
               framework::LookRandomFloat() < LoadFloat(image::kAmbientSpawnChance)) {
        node->spawner.spawnRequest = 0;
    }
    node->spawner.shadowCount = 0;
}
GUEST_ROUTINE_AT(0x8211A120, UpdateAmbientFieldTask);

GuestPtr<AmbientFieldTask> SpawnAmbientFieldTask(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, image::kAmbientFieldLabel, 0, 0, 0);
    if (!node) return nullptr;
    GuestPtr<AmbientFieldTask> field(node.Address());
    field->spawner.set = set;
    field->spawner.header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kAmbientFieldDescriptor);
    return field;
}
GUEST_ROUTINE_AT(0x8211A588, SpawnAmbientFieldTask);

// ---- the ambient particles and their shadows -------------------------------------------------------

void InitAmbientParticle(GuestPtr<AmbientParticleTask> node, GuestPtr<Float4> position, GuestPtr<RenderSet> set,
                         int32_t index, int32_t mark) {
    node->descriptor = image::kAmbientParticleDescriptor;
    PlaceMesh(node.Address(), position, set, index);
    if (mark != 0) {
        node->warmUpFloat = LoadFloat(kOne);
        node->warmUp = 1;
    }
}
GUEST_ROUTINE_AT(0x8211AC88, InitAmbientParticle);

void UpdateParticleFloorHeight(GuestPtr<AmbientParticleTask> node) {
    const float x = node->position.x, y = node->position.y, z = node->position.z;
    if (y > LoadFloat(kOne) && LoadFloat(image::kParticleFloorXLow) < x && x < LoadFloat(image::kAt82003F88) &&
        LoadFloat(image::kParticleFloorZLow) < z && z < LoadFloat(image::kParticleFloorZHigh))
        node->floor = LoadFloat(kZero);
    GuestPtr<AmbientEmitterTask> emitter(node->emitter);
    if (emitter && node->queryPhase == emitter->spawner.phase)
        node->floor = fight::GetGroundPlane(x, z, nullptr, 0, 0) + LoadFloat(image::kParticleFloorLift);
}
GUEST_ROUTINE_AT(0x8211AD38, UpdateParticleFloorHeight);

void StartAmbientParticle(GuestPtr<AmbientParticleTask> node) {
    FillMeshDrawRecord(node->draw, kAmbientParticleElements, node.Address() + kMeshWorldOffset, 1);
    node->drawScale = LoadFloat(image::kParticleDrawScale);
    DrawTurns(node->angles, node->rates);
    const float half = LoadFloat(kHalf);
    const GuestAddress a = node.Address();
    SumForceFieldsAtPoint(CurrentForceFieldManager(), a + offsetof(AmbientParticleTask, position),
                          a + offsetof(AmbientParticleTask, velocity));
    node->fallSpeed = (framework::RandomFloatC() - LoadFloat(image::kAt82000950)) * LoadFloat(image::kDriftFallSpeed);
    node->emitter = node->parentNode;
    GuestPtr<AmbientEmitterTask> emitter(node->emitter);
    node->queryPhase = emitter ? static_cast<uint32_t>(emitter->spawner.phase) : 0u;
    UpdateParticleFloorHeight(node);
    node->alpha = LoadFloat(kOne);
    node->queryPhase = node->siblingIndex & 3u;
    node->follow = half * framework::RandomFloatB();
    node->hasDraw = 1;
    node->marker = kSpriteEndMarker;
}
GUEST_ROUTINE_AT(0x8211AE00, StartAmbientParticle);

void SetParticleDrawOpacity(GuestPtr<AmbientParticleTask> node) {
    WriteSharedAlpha(node->draw.elements, node->fadeLevel, node->alpha);
}
GUEST_ROUTINE_AT(0x8211AF78, SetParticleDrawOpacity);

void StartParticleShadow(GuestPtr<ParticleShadowTask> node) {
    EffectDrawRecord& d = node->draw;
    FillMeshDrawRecord(d, kParticleShadowElements, 0, 0);
    d.textureAssigned = 1;
    node->drawScale = LoadFloat(image::kParticleDrawScale);
    GuestPtr<AmbientParticleTask> particle(node->particle);
    if (particle && particle->draw.texture != 0) {
        d.texture = particle->draw.texture;
        d.drawSlot = particle->draw.drawSlot;
    }
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(node.Address() + offsetof(ParticleShadowTask, projection)));
    node->header.hookEnabled = 1;
}
GUEST_ROUTINE_AT(0x8211AFC8, StartParticleShadow);

void UpdateParticleShadow(GuestPtr<ParticleShadowTask> node) {
    GuestPtr<AmbientParticleTask> particle(node->particle);
    if (!particle || node->particleSerial != particle->serial) return EndRunningTask();
    if (GuestPtr<AmbientEmitterTask> emitter{node->emitter})
        emitter->spawner.shadowCount = emitter->spawner.shadowCount + 1u;
    if (particle->height > LoadFloat(image::kTwo)) {
        particle->hasShadow = 0;
        return EndRunningTask();
    }
    const float one = LoadFloat(kOne);
    if (node->header.float48 < one)
        node->header.float48 =
            framework::ClampFloat(node->header.float48 + LoadFloat(image::kAt820079F4), LoadFloat(kZero), one);
    GuestPtr<AmbientEmitterTask> emitter(node->emitter);
    const Vec4 l = emitter ? Get(emitter->spawner.layerLight) : Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    // Departure: a light without height casts along nothing: the shadow lies under the
    // particle (the console divided by zero).
    const float a = l.y != 0.0f ? LoadFloat(image::kMinusOne) / l.y : 0.0f;
    node->projection.m[1][0] = a * l.x;
    node->projection.m[1][1] = LoadFloat(kZero);
    node->projection.m[1][2] = a * l.z;
    node->projection.m[1][3] = LoadFloat(kZero);
    const float h = particle->floor;
    node->negativeFloor = -h;
    const float k = -(a * h);
    node->projection.m[3][0] = l.x * k;
    node->projection.m[3][1] = h;
    node->projection.m[3][2] = l.z * k;
    node->projection.m[3][3] = one;
    framework::Mat44Multiply(GuestPtr<framework::Matrix44>(node.Address() + offsetof(ParticleShadowTask, combined)),
                             GuestPtr<framework::Matrix44>(node.Address() + offsetof(ParticleShadowTask, projection)),
                             GuestPtr<framework::Matrix44>(particle.Address() + offsetof(AmbientParticleTask, world)));
}
GUEST_ROUTINE_AT(0x8211B070, UpdateParticleShadow);

void SetShadowDrawVertices(GuestPtr<ParticleShadowTask> node) {
    GuestPtr<AmbientParticleTask> particle(node->particle);
    GuestPtr<AmbientEmitterTask> emitter(node->emitter);
    float o = (particle ? static_cast<float>(particle->alpha) : 0.0f) *
              (emitter ? static_cast<float>(emitter->spawner.layerStrength) : 0.0f);
    if (node->fadeLevel < 1.0f) o = node->fadeLevel * o;
    const GuestAddress elements = node->draw.elements;
    // Departure: no element table: nothing to write (the console wrote near address 0).
    if (elements == 0) return;
    for (uint32_t i = 0; i < 3; ++i) {
        GuestPtr<EffectElement> e(elements + sizeof(EffectElement) * i);
        framework::TransformPoint(
            GuestPtr<Float4>(e.Address() + offsetof(EffectElement, position)),
            GuestPtr<framework::Matrix44>(node.Address() + offsetof(ParticleShadowTask, combined)),
            GuestPtr<Float4>(kParticleShadowShape + 16 * i));
        node->points[i] = e->position;
        e->colour.w = o;
    }
}
GUEST_ROUTINE_AT(0x8211B1D8, SetShadowDrawVertices);

void PickStageSpawnPoint(GuestPtr<Float4> out) {
    const float half = LoadFloat(kHalf);
    const float x = (framework::LookRandomFloat() - half) * LoadFloat(image::kAt82000924);
    const float z = native::Fmadd(framework::RandomFloatLehmer() - half, LoadFloat(image::kAt82004194),
                                  LoadFloat(image::kAt82003F3C));
    float y = native::Fmadd(framework::RandomFloatTaus(), LoadFloat(image::kAt82000924), half);
    if (x > 0.0f) y = native::Fmadd(x, half, y);
    Put(*out, {x, y, z, LoadFloat(kOne)});
}
GUEST_ROUTINE_AT(0x8211B288, PickStageSpawnPoint);

void PickCameraSpawnPoint(GuestPtr<Float4> out) {
    float e = native::Fmsub(framework::RandomFloatLehmer(), LoadFloat(image::kAt82008704), LoadFloat(image::kTwo));
    if (e > 0.0f && LoadFloat(image::kAt82004130) < framework::LookRandomFloat())
        e = native::Fmadd(framework::LookRandomFloat(), LoadFloat(image::kAt82003F48), e);
    float yaw;
    float pitch;
    if (std::fabs(e) >= LoadFloat(image::kAt82003F64) &&
        framework::LookRandomFloat() >= LoadFloat(image::kAt82003F84)) {
        yaw = native::Fmsub(framework::LookRandomFloat(), LoadFloat(image::kAt820007DC), LoadFloat(image::kAt82003FF4));
        pitch =
            LoadFloat(image::kCameraSpawnPitchBase) - framework::RandomFloatLehmer() * LoadFloat(image::kAt82007D7C);
    } else {
        yaw = framework::LookRandomFloat();
        if (LoadFloat(image::kAt82003FF4) <= yaw && yaw <= LoadFloat(image::kCameraSpawnYawHigh))
            pitch = LoadFloat(image::kSecondTurnOffset) * framework::RandomFloatLehmer();
        else
            pitch = LoadFloat(image::kCameraSpawnPitchBase) -
                    framework::RandomFloatLehmer() * LoadFloat(image::kAt82003FF4);
    }
    native::Mat44 r{};
    native::SetIdentityRotation(r);
    native::SetEulerXYZRotation(r, pitch, yaw, 0.0f);
    Vec4 v = native::Transform4(r, {0.0f, 0.0f, e, 0.0f});
    v.w = LoadFloat(kOne);
    // Without a view the point stays in camera space.
    GuestPtr<render::ViewRecord> view = render::CurrentViewRecord();
    if (view && view->viewMatrix) v = native::TransformPoint(native::InverseRigid(native::Load(*view->viewMatrix)), v);
    Put(*out, v);
}
GUEST_ROUTINE_AT(0x8211B338, PickCameraSpawnPoint);

void StartAmbientEmitter(GuestPtr<AmbientEmitterTask> node) {
    const GuestAddress header = node->spawner.set ? static_cast<uint32_t>(node->spawner.set->header) : 0u;
    node->spawner.wordCount = header != 0 ? Load8(header + 1) : 0u;
    node->spawner.entryCount = header != 0 ? Load8(header + 2) : 0u;
    node->spawner.entryIndex = 0;
    GuestPtr<TaskNode> task(node.Address());
    const GuestAddress request = node.Address() + offsetof(AmbientEmitterTask, spawner.spawnRequest);
    node->spawnPointRoutine = GUEST_ADDRESS_OF(PickStageSpawnPoint);
    const bool modeNine = flow::GetModeControl()->currentMode == flow::kFlowModePictures;
    const int16_t game = flow::GetGameState()->gameMode;
    if (modeNine || game == flow::kGameModeShowcase || game == flow::kGameModeViewer) {
        FillTo(task, request, modeNine ? 300 : 150, 0);
    } else {
        FillTo(task, request, 150, -1);
        FillTo(task, request, 182, 0);
    }
    node->spawnPointRoutine = GUEST_ADDRESS_OF(PickCameraSpawnPoint);
}
GUEST_ROUTINE_AT(0x8211B500, StartAmbientEmitter);

void UpdateAmbientEmitter(GuestPtr<AmbientEmitterTask> node) {
    render::AppendTimingMarkerNow(Load32(render::kTimingMarkerLogPointerAddress), kMarkerColour, 2);
    if (flow::GetGameState()->sceneHold != 0)
        node->spawner.header.flags = static_cast<uint16_t>((node->spawner.header.flags & ~0x0C00u) | 0x0400u);
    SampleLayerLight(node->spawner.layerLight, node->spawner.layerStrength);
    SampleCameraPoint(node.Address() + offsetof(AmbientEmitterTask, spawner.cameraPoint));
    node->spawner.phase = (node->spawner.phase + 1u) & 3u;
    if (node->spawner.spawnRequest <= 0) {
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> p = frame.Alloc<Float4>();
        CallGuest<void>(static_cast<uint32_t>(node->spawnPointRoutine), p);
        GuestPtr<TaskNode> child = framework::SpawnTask(node.Address(), kSpriteFlags, 0, 0, 0, 0, 0);
        if (child)
            InitAmbientParticle(child.Address(), p, node->spawner.set, node->spawner.entryIndex,
                                node->spawner.spawnRequest);
        node->spawner.spawnRequest = 1;
    } else if (static_cast<uint32_t>(node->spawner.header.childCount) + (node->spawner.shadowCount >> 1) < 32u &&
               LoadFloat(image::kAmbientSpawnChance) > framework::LookRandomFloat()) {
        node->spawner.spawnRequest = 0;
    }
    node->spawner.shadowCount = 0;
}
GUEST_ROUTINE_AT(0x8211B640, UpdateAmbientEmitter);

GuestPtr<AmbientEmitterTask> SpawnAmbientEmitter(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (!node) return nullptr;
    GuestPtr<AmbientEmitterTask> emitter(node.Address());
    emitter->spawner.set = set;
    emitter->spawner.header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kAmbientEmitterDescriptor);
    return emitter;
}
GUEST_ROUTINE_AT(0x8211B9B0, SpawnAmbientEmitter);

void UpdateAmbientParticle(GuestPtr<AmbientParticleTask> node) {
    const GuestAddress a = node.Address();
    const float zero = LoadFloat(kZero);
    const float one = LoadFloat(kOne);
    const float fade = LoadFloat(image::kAt820067A0);
    const float damp = LoadFloat(image::kAt820007DC);
    // 1, 2. The wind, lifted flat while the particle rests.
    Vec4 f;
    {
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> w = frame.Alloc<Float4>();
        SumForceFieldsAtPoint(CurrentForceFieldManager(), a + offsetof(AmbientParticleTask, position), w);
        f = Get(*w);
    }
    float response;
    if (node->landingCounter == 0) {
        const float lift = LoadFloat(image::kAt82003F4C);
        f = {f.x * lift, f.y * lift, f.z * lift, f.w * lift};
        if (f.y > 0.0f) f.y = f.y * lift;
        response = node->follow;
    } else {
        const float s = Length3(f);
        f.x = f.x * damp;
        f.z = f.z * damp;
        f.y = s >= LoadFloat(image::kAt82000938) ? (node->angles[1] + one) * s : zero;
        response = (one + node->follow) * LoadFloat(kHalf);
    }
    // 3.
    // Departure: how the particle faces the wind; a wind of no length faces
    // nothing (the console normalised a zero vector).
    const Vec4 row = native::MatRow(native::Load(node->world), 1);
    const float d = native::LengthSq3(f) > 0.0f ? native::Dot3(row, native::Normalize3(f)) : 0.0f;
    const float scale = native::Fmadd(std::fabs(d), LoadFloat(image::kTwo), LoadFloat(image::kAt82000950));
    f = {f.x * scale, f.y * scale, f.z * scale, f.w * scale};
    // 4, 5. Velocity and fall.
    const float b = node->position.z < LoadFloat(image::kAt820042A8) ? response * damp : response;
    Vec4 v = native::Lerp4(Get(node->velocity), f, b);
    Put(node->velocity, v);
    const float k = v.y > 0.0f ? LoadFloat(image::kAmbientFallRateUp) : LoadFloat(image::kAmbientFallRateDown);
    node->fallSpeed = framework::ClampFloat(node->fallSpeed - (LoadFloat(image::kSpriteShrink) - std::fabs(row.y)) * k,
                                            LoadFloat(image::kAmbientFallLimit), zero);
    v.y = v.y + node->fallSpeed;
    // 6, 7. Move, then keep inside the stage's bounds.
    Vec4 p = Get(node->position);
    p = {p.x + v.x, p.y + v.y, p.z + v.z, p.w + v.w};
    p.x = framework::ClampFloat(p.x, LoadFloat(image::kAmbientBoundXLow), LoadFloat(image::kAt82006934));
    p.z = framework::ClampFloat(p.z, LoadFloat(image::kAmbientBoundZLow), LoadFloat(image::kAt82006934));
    const Vec4 edgeP{LoadFloat(image::kDriftBase), 0.0f, LoadFloat(image::kAmbientBoundXLow), 0.0f};
    const Vec4 edgeQ{LoadFloat(image::kAmbientEdgeQX), 0.0f, LoadFloat(image::kAmbientEdgeQZ), 0.0f};
    if (p.x > edgeP.x && p.z < LoadFloat(image::kAt820042A8)) {
        const Vec4 dp{p.x - edgeP.x, 0.0f, p.z - edgeP.z, 0.0f};
        const Vec4 e = native::Cross3(dp, edgeQ);
        // Departure: an edge without depth moves nothing (the console divided by zero).
        if (e.y < 0.0f && edgeQ.z != 0.0f) p.x = native::Fmadd(dp.z / edgeQ.z, edgeQ.x, edgeP.x);
    }
    Put(node->position, p);
    // 8. The floor.
    UpdateParticleFloorHeight(node);
    const float floor = node->floor;
    const float deep = LoadFloat(image::kAt82004140);
    GuestPtr<AmbientEmitterTask> emitter(node->emitter);
    bool ended = false;
    if (p.y <= floor && floor - p.y <= deep) {
        // Landing.
        p.y = floor;
        Put(node->position, p);
        node->fallSpeed = zero;
        node->landingCounter = 4;
        Put(node->velocity, {zero, zero, zero, zero});
        SettleFlat(node->angles, node->rates);
        node->alpha = LandedOpacity(node->alpha, node->fadeLevel, node->restTimer, NearCamera(emitter.Address(), p));
    } else {
        if (p.y < floor - deep) {
            // A step too high: pushed back.
            if (node->childCount != 0) framework::EndCurrentTaskDescendants();
            p.x = p.x - v.x * LoadFloat(image::kTwo);
            p.z = p.z - v.z * LoadFloat(image::kTwo);
            Put(node->position, p);
            node->fallSpeed = node->fallSpeed * damp;
            node->drawScale = LoadFloat(image::kAt82003F4C);
        }
        // 10. Airborne: the shadow, the fade, the spin.
        node->height = p.y - floor;
        if (node->height < one && node->warmUp == 0 && node->hasShadow == 0) {
            GuestPtr<TaskNode> shadowTask =
                framework::SpawnTask(static_cast<uint32_t>(node->parentNode), kSpriteFlags, 1, 0, 0, 0, 0);
            if (shadowTask) {
                GuestPtr<ParticleShadowTask> shadow(shadowTask.Address());
                shadow->particle = a;
                shadow->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kParticleShadowDescriptor);
                shadow->particleSerial = node->serial;
                node->hasShadow = 1;
                shadow->emitter = node->emitter;
                for (auto& w : shadow->ones) w = one;
            }
        }
        float r =
            native::Fmadd(Length3(Get(node->velocity)), LoadFloat(image::kAt8200DED0), LoadFloat(image::kAt82003FF4));
        if (node->landingCounter == 0) {
            node->restTimer = node->restTimer * LoadFloat(kHalf);
            if (p.y < LoadFloat(image::kMinusOne)) node->alpha = node->alpha - fade;
            else if (node->alpha < one) node->alpha = node->alpha + fade;
        } else {
            r = r * LoadFloat(image::kAt82000958);
        }
        for (int i = 0; i < 3; ++i) node->angles[i] = Wrap1(native::Fmadd(node->rates[i], r, node->angles[i]));
        if (node->landingCounter != 0) node->landingCounter = node->landingCounter - 1;
        if (node->warmUp != 0) {
            node->warmUpFrames = node->warmUpFrames + 1;
            const int32_t state = flow::GetGameState()->sceneState;
            ended = node->warmUpFrames >= 5 && state != flow::kSceneStateIdle &&
                    state != flow::kSceneStateBoutOpening && state != flow::kSceneStateFighterEntrance;
        }
    }
    // 11. The draw code's fade level takes opacity from the others.
    if (!ended && node->warmUp == 0 && node->fadeLevel > LoadFloat(image::kAt82000928))
        node->alpha = node->alpha - fade;
    // 12.
    if (ended || node->alpha < 0.0f) {
        EndRunningTask();
        return;
    }
    PoseMesh(a, node->angles);
}
GUEST_ROUTINE_AT(0x8211BA18, UpdateAmbientParticle);

}  // namespace game::effects
