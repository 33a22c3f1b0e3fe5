// The force field: shared routines, swaying winds and anchored gusts, the
// cone fields, travelling gusts, bursts, the manager with its sums and
// deferred restart, and the feeds from the fight and the stage.
#include "game/effects/stage/force_fields.h"

#include <atomic>
#include <cmath>

#include "game/camera/fight_camera.h"
#include "game/effects/effect_globals.h"
#include "game/effects/effect_image.h"
#include "game/fight/ground/ground_contact.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task_end.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/lights/light_step.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::Matrix44;
using framework::TaskNode;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kHalf;
using image::kOne;
using image::kZero;
constexpr GuestAddress kMaxFieldLength = image::kAt8200092C;
constexpr GuestAddress kFallbackFieldY = image::kAt820007E4;
constexpr GuestAddress kAmbientPointY = image::kAt8200DED0;
constexpr GuestAddress kAngleLimit = image::kAt82006934;

// The walk of a field list stops after this many nodes: the task pool holds
// no more, so a longer walk can only be a list that loops.
constexpr int kFieldWalkLimit = 1024;

bool SceneHeld() { return flow::GetGameState()->sceneHold != 0; }

Vec4 Get(const Float4& r) { return native::Load(r); }
void Put(Float4& r, const Vec4& v) { native::Store(r, v); }

Vec4 Scale4(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }
// native::Normalize3 with the length Length3(v) already taken: the same bits.
Vec4 DivideByLength(const Vec4& v, float length) {
    const float r = 1.0f / length;
    return {v.x * r, v.y * r, v.z * r, v.w};
}

// Logs, once per run of the program, that a force-field routine found no
// manager. The flag only governs the log line.
void LogNoManager(const char* what) {
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        ZUK_LOG_WARN("game", "{} without a force-field manager: treated as an empty field", what);
}

// (0, 0, 0, 1).
Vec4 UnitW() { return {LoadFloat(kZero), LoadFloat(kZero), LoadFloat(kZero), LoadFloat(kOne)}; }

// Rows 0..2 of the rotation Rx(pitch) Ry(yaw) over an identity matrix.
native::Mat44 EulerMatrix(float pitch, float yaw) {
    native::Mat44 m{};
    native::SetIdentityRotation(m);
    native::SetEulerXYZRotation(m, pitch, yaw, 0.0f);
    return m;
}

// The gust and wind strength curve: a sine swell below LoadFloat(0x820007d8), a
// power curve from there on, nothing for g <= 0.
float ShapeStrength(float g) {
    if (!(g > 0.0f)) return 0.0f;
    if (g < LoadFloat(image::kTwo))
        return g * (1.0f + framework::AngleSin(
                               native::Fmadd(g, LoadFloat(image::kAt82003FF4), LoadFloat(image::kAt820042A8))));
    const double p = std::pow(static_cast<double>(g - 1.0f), LoadDouble(image::kGustExponent));
    return 1.0f + static_cast<float>(p);
}

// Lift factor of the winds: 1 + L, or 0 when a negative lift is cut.
float WindLift(float lift, float cutChance) {
    if (lift < 0.0f) {
        const float r = framework::RandomFloatC();
        if (cutChance > r) return 0.0f;
    }
    return 1.0f + lift;
}

float Clamp01(float x) { return framework::ClampFloat(x, LoadFloat(kZero), LoadFloat(kOne)); }

// sin x |sin| x amplitude of a lift channel.
float LiftTerm(const SwayChannel& c) {
    const float s = framework::AngleSin(c.phase);
    return s * std::fabs(s) * c.amplitude;
}

// x raised to k as the fields take powers: exp(log|x| k), 0 for x = 0.
float FieldPower(float x, float k) {
    if (x == 0.0f) return 0.0f;
    return framework::ExpF(framework::LogAbsF(x) * k);
}

// Side, up and direction rows around the reference axis, and the centre.
// Departure: a direction of zero length has no basis of its own: it gets the
// identity rotation (a deliberate difference from the console, which divided by
// zero).
void BuildConeBasis(Matrix44& basis, const Vec4& direction, const Float4& centre) {
    native::Mat44 m{};
    native::SetIdentityRotation(m);
    const float lengthSq = native::LengthSq3(direction);
    if (lengthSq > 0.0f && std::isfinite(lengthSq)) {
        Vec4 n = native::Normalize3(direction);
        const float limit = LoadFloat(image::kTextScale);
        if (std::fabs(n.y) > limit) n.y = n.y > 0.0f ? limit : LoadFloat(image::kConeBasisLowY);
        const Vec4 u = Get(*GuestPtr<Float4>(kGustReferenceAxisAddress));
        const Vec4 side = native::Cross3(n, u);
        const Vec4 up = native::Cross3(side, n);
        native::SetMatRow(m, 0, side, 0.0f);
        native::SetMatRow(m, 1, up, 0.0f);
        native::SetMatRow(m, 2, n, 0.0f);
    }
    m.m[3][0] = centre.x;
    m.m[3][1] = centre.y;
    m.m[3][2] = centre.z;
    m.m[3][3] = 1.0f;
    native::Store(basis, m);
}

GuestPtr<Float4> FloatAt(GuestAddress node, uint32_t offset) { return GuestPtr<Float4>(node + offset); }
GuestPtr<Matrix44> MatrixAt(GuestAddress node, uint32_t offset) { return GuestPtr<Matrix44>(node + offset); }

// The force routines' result: result = base x factor, written and given back.
[[gnu::always_inline]] inline native::Lanes ScaledBase(GuestPtr<ForceFieldNode> node, float factor) {
    const native::Lanes r = native::LoadLanes(&node->base.x) * native::Splat(factor);
    native::StoreLanes(&node->result.x, r);
    return r;
}

// Answers the force routines' result: the result copied to out, and its address.
GuestAddress AnswerResult(GuestPtr<ForceFieldNode> node, GuestPtr<Float4> out) {
    if (out) *out = node->result;
    return node.Address() + offsetof(ForceFieldNode, result);
}

// The common start of the cone routines: the point in the node's frame, its
// distance L and its direction.
struct ConePoint {
    Vec4 v;
    float length;
    float a;  // 1 - |v.x|
    float b;  // 1 - |v.y|
};
[[gnu::always_inline]] inline ConePoint ConeLocalPoint(GuestPtr<GustForceNode> node, GuestPtr<Float4> point,
                                                       uint32_t basisOffset) {
    const Vec4 p = Get(*point);
    const Vec4 c = Get(node->centre);
    Vec4 v{p.x - c.x, p.y - c.y, p.z - c.z, p.w};
    v = native::TransformNormal(native::Load(*MatrixAt(node.Address(), basisOffset)), v);
    const float length = Length3(v);
    if (length > 0.0f) v = DivideByLength(v, length);
    const float one = LoadFloat(kOne);
    return {v, length, one - std::fabs(v.x), one - std::fabs(v.y)};
}

// The stage wind word of player entry `n` of the set-up table (the address is
// spelled for every n, as the console reads it: n is not bounded to the two entries).
uint32_t StageWindWord(uint32_t n) {
    return Load32(fight::kPlayerSetupTableAddress + offsetof(fight::PlayerSetupEntry, stageWind) +
                  sizeof(fight::PlayerSetupEntry) * n);
}

// The per-player set-up flag of StartStageWind and InitSwayChannelsA.
bool PlayerSetupFlag(uint32_t n, uint32_t mask) {
    const uint32_t shift = 16u * n;
    const uint32_t word = shift >= 32 ? 0u : (mask >> shift);
    return (StageWindWord(n) & word) != 0;
}

// Runs `routine`, when it is one of this file's force-at-point routines and a
// call of its address reaches it, as a plain call with no output record (no
// dispatch through the table): `add` is the vector the answer address then
// holds. False for any other routine (a test's
// fake, a replacement), which is called through the table.
// `allReach`: AllForceRoutinesReach() as it stood after the last call that
// could change what the table reaches (read again after such a call).
bool ForceOfKnownRoutine(bool& allReach, GuestAddress routine, GuestPtr<ForceFieldNode> node, GuestAddress point,
                         GuestAddress fighter, native::Lanes& add);

// Whether a call of each of the five force routines' addresses reaches that
// routine: then a word naming one of them is run directly after a comparison
// with its address alone.
bool AllForceRoutinesReach();

// Runs the force-at-point routine of every listed field (all, or all but
// kinds 0 and 3), sums, scales and limits the length; the zero vector when
// the field is off.
// Departure: a manager of 0 is an empty list (a deliberate difference from the
// console, which walked a list at address 0).
Vec4 SumFields(GuestPtr<ForceFieldManager> manager, GuestAddress point, GuestAddress fighter, bool filtered) {
    const float zero = LoadFloat(kZero);
    Vec4 v{zero, zero, zero, zero};
    if (flow::GetGameState()->word12C == 0) return v;
    if (!manager) {
        LogNoManager("A force query");
        return v;
    }
    // The four lanes side by side: each lane's sum rounds as it would alone.
    native::Lanes sum = native::ToLanes(v);
    bool allReach = AllForceRoutinesReach();
    int walked = 0;
    for (GuestPtr<ForceFieldNode> n = manager->head; n && walked < kFieldWalkLimit; n = n->next, ++walked) {
        if (filtered && (n->kind == 0 || n->kind == 3)) continue;
        const GuestAddress routine = Load32(n->descriptor + 20);
        native::Lanes add;
        if (!ForceOfKnownRoutine(allReach, routine, n, point, fighter, add)) {
            const GuestAddress r = CallGuest<GuestAddress>(routine, n, point, fighter, 0u);
            // The routine may have changed what the table reaches.
            allReach = AllForceRoutinesReach();
            // Departure: a routine that answers no vector adds nothing (the console read
            // through the null address).
            if (r == 0) continue;
            add = native::ToLanes(Get(*GuestPtr<Float4>(r)));
        }
        sum += add;
    }
    v = Scale4(native::FromLanes(sum), manager->strengthScale);
    const float length = Length3(v);
    const float limit = LoadFloat(kMaxFieldLength);
    if (length > limit) {
        const float s = limit / length;
        v = {v.x * s, v.y * s, v.z * s, v.w};
    }
    return v;
}

// Two force-field kinds' debug views: the nudge by the third pad, the cone's
// wedges and the fall-off sphere.
void DrawConeDebug(GuestPtr<GustForceNode> node, uint32_t basisOffset, float zs, uint32_t colour1, uint32_t colour2) {
    const uint32_t pad = input::PadTime()->input.slots[2].repeat;
    if (pad != 0) {
        const float step = LoadFloat(image::kAt82000958);
        node->centre.x = native::Fmadd(static_cast<float>(5 * input::GetPairTableFirst(pad)), step, node->centre.x);
        node->centre.z = native::Fmadd(static_cast<float>(5 * input::GetPairTableSecond(pad)), step, node->centre.z);
    }
    const float a = node->coneA;
    const float b = node->coneB;
    const float r = node->coneRange;
    const float s = node->sphereRadius;
    const native::Mat44 m = native::Load(*MatrixAt(node.Address(), basisOffset));
    GuestStackFrame frame(6 * sizeof(Float4) + sizeof(Matrix44));
    GuestPtr<Float4> pts = frame.Alloc<Float4>(6);
    const Vec4 local[6] = {{0.0f, 0.0f, 0.0f, 1.0f},
                           {0.0f, 0.0f, zs * r, 1.0f},
                           {(1.0f - a) * r, 0.0f, zs * a * r, 1.0f},
                           {-((1.0f - a) * r), 0.0f, zs * a * r, 1.0f},
                           {0.0f, (1.0f - b) * r, zs * b * r, 1.0f},
                           {0.0f, -((1.0f - b) * r), zs * b * r, 1.0f}};
    for (int i = 0; i < 6; ++i) Put(pts[i], native::TransformPoint(m, local[i]));
    render::DrawWorldTriangle(pts + 0, pts + 2, pts + 1, colour1, 1, 1.0f);
    render::DrawWorldTriangle(pts + 0, pts + 1, pts + 3, colour1, 1, 1.0f);
    render::DrawWorldTriangle(pts + 0, pts + 4, pts + 1, colour2, 1, 1.0f);
    render::DrawWorldTriangle(pts + 0, pts + 1, pts + 5, colour2, 1, 1.0f);
    GuestPtr<Matrix44> sphere = frame.Alloc<Matrix44>();
    *sphere = *MatrixAt(node.Address(), basisOffset);
    framework::Mat44ScaleAxes(sphere, sphere, s, s, s);
    render::DrawWorldSphere(sphere, 0xFFFF0060u, 1, 1.0f);
}

}  // namespace

// ---- shared routines ------------------------------------------------------------------------------

void EffectEmitterHelperA(GuestPtr<Float4> v) {
    GuestPtr<Float4> raw(kEffectDirectionRawAddress);
    GuestPtr<Float4> unit(kEffectDirectionUnitAddress);
    const Vec4 value = Get(*v);
    Put(*raw, value);
    if (LoadFloat(kFallbackFieldY) > native::LengthSq3(value)) {
        Put(*raw, UnitW());
        Put(*unit, UnitW());
        return;
    }
    native::Store3(*unit, native::Normalize3(value));
}
GUEST_ROUTINE_AT(0x8211C0F0, EffectEmitterHelperA);

void StepJitteredPhase(GuestPtr<SwayChannel> channel) {
    if (SceneHeld()) return;
    const float r = framework::RandomFloatB();
    const float k = native::Fmsub(r, LoadFloat(image::kTwo), 1.0f);
    channel->phase = native::Fmadd(native::Fmadd(k, channel->jitter, 1.0f), channel->rate, channel->phase);
}
GUEST_ROUTINE_AT(0x8211C1B0, StepJitteredPhase);

void UnlinkForceFieldAndEnd(GuestPtr<ForceFieldNode> node) {
    const GuestPtr<ForceFieldNode> prev = node->prev;
    const GuestPtr<ForceFieldNode> next = node->next;
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    if (GuestPtr<ForceFieldManager> manager = node->manager; manager && manager->head == node) manager->head = next;
    EndRunningTask();
}
GUEST_ROUTINE_AT(0x8211C218, UnlinkForceFieldAndEnd);

// ---- swaying winds ---------------------------------------------------------------------------------

namespace {

// The parts of InitSwayChannelsA and B that differ.
struct SwayShape {
    float pitchAmplitudeOffset;
    float yawAmplitudeOffset;
    float liftRate[2];
    float liftJitter;
    uint32_t liftAmplitudeWord;
};

void InitSwayChannels(GuestPtr<SwayWindNode> node, float strength, float pitch, float yaw, const SwayShape& shape,
                      bool sameAmplitude) {
    const float one = LoadFloat(kOne);
    node->basePitch = pitch > one ? -(LoadFloat(image::kAt82003F84) * framework::RandomFloatB()) : pitch;
    node->baseYaw = yaw > one ? framework::RandomFloatB() : yaw;
    const float s = strength < LoadFloat(kZero)
                        ? native::Fmadd(framework::RandomFloatTaus(), LoadFloat(image::kSlotStep), one)
                        : strength;
    node->strength = s;
    const float m[2] = {one, LoadFloat(image::kAt82003F3C)};
    const float scale = LoadFloat(image::kAt82000958);
    const float common = native::Fmadd(s, LoadFloat(kHalf), LoadFloat(image::kAt82003F48)) * scale;
    const float pitchAmplitude =
        sameAmplitude ? common : native::Fmadd(s, LoadFloat(kHalf), shape.pitchAmplitudeOffset) * scale;
    const float yawAmplitude =
        sameAmplitude ? common : native::Fmadd(s, LoadFloat(kHalf), shape.yawAmplitudeOffset) * scale;

    const float pitchJitter =
        scale * native::Fmadd(s, LoadFloat(image::kAt82003F64), LoadFloat(image::kSwayPitchJitterBase));
    const float yawJitter = native::Fmadd(s, LoadFloat(image::kAt82003F64), LoadFloat(image::kAt82007E18)) * scale;
    for (int i = 0; i < 2; ++i) {
        SwayChannel& c = node->pitch[i];
        c.phase = framework::RandomFloatC();
        c.rate = m[i] * LoadFloat(image::kAt820067A0);
        c.jitter = i == 0 ? pitchJitter : Clamp01(LoadFloat(image::kSwayJitterShare) * pitchJitter);
        c.amplitude = pitchAmplitude;
    }
    for (int i = 0; i < 2; ++i) {
        SwayChannel& c = node->yaw[i];
        c.phase = framework::RandomFloatTaus();
        c.rate = m[i] * LoadFloat(image::kAngleLimitHigh);
        c.jitter = i == 0 ? yawJitter : Clamp01(LoadFloat(image::kSwayYawJitterShare) * yawJitter);
        c.amplitude = yawAmplitude;
    }
    for (int i = 0; i < 2; ++i) {
        SwayChannel& c = node->lift[i];
        c.phase = framework::RandomFloatLehmer();
        c.rate = shape.liftRate[i];
        c.jitter = i == 0 ? shape.liftJitter : Clamp01(LoadFloat(image::kSwayJitterShare) * shape.liftJitter);
        Store32(node.Address() + offsetof(SwayWindNode, lift) + 16u * i + 12u, Load32(shape.liftAmplitudeWord));
    }
}

}  // namespace

void InitSwayChannelsA(GuestPtr<SwayWindNode> node, float strength, float pitch, float yaw, float rate) {
    const float z = rate > LoadFloat(kZero) ? rate * LoadFloat(image::kAt82005004) : LoadFloat(image::kSwayRestDepth);
    SwayShape shape{0.0f,
                    0.0f,
                    {LoadFloat(kOne) / z, LoadFloat(image::kAt82003F3C) / z},
                    LoadFloat(image::kSwayLiftJitter),
                    image::kSwayLiftAmplitudeA};
    InitSwayChannels(node, strength, pitch, yaw, shape, true);
    const uint32_t mask = Load32(fight::kPlayerSetupTableAddress);
    bool flagged = false;
    for (int f = 0; f < 2 && !flagged; ++f)
        flagged = PlayerSetupFlag(static_cast<uint8_t>(fight::GetFighterRecord(f)->fighterIndex), mask);
    node->liftCut = flagged ? LoadFloat(kOne) : LoadFloat(image::kSwayLiftCut);
}
GUEST_ROUTINE_AT(0x8211C270, InitSwayChannelsA);

void InitSwayChannelsB(GuestPtr<SwayWindNode> node, float strength, float pitch, float yaw) {
    SwayShape shape{
        LoadFloat(image::kAt820072AC),
        LoadFloat(image::kAt82006E84),
        {LoadFloat(image::kSwayLiftRateB), LoadFloat(image::kAt82003F3C) * LoadFloat(image::kSwayLiftRateB)},
        LoadFloat(image::kSwayLiftJitterB),
        image::kSwayLiftAmplitudeB};
    InitSwayChannels(node, strength, pitch, yaw, shape, false);
    node->liftCut = LoadFloat(image::kSwayLiftCutB);
}
GUEST_ROUTINE_AT(0x8211C518, InitSwayChannelsB);

void UpdateSwayingWind(GuestPtr<SwayWindNode> node) {
    if (SceneHeld()) return;
    float p = 0.0f;
    float y = 0.0f;
    float l = 0.0f;
    const float weights[2] = {LoadFloat(kOne), LoadFloat(kHalf)};
    for (int o = 0; o < 2; ++o) {
        const GuestAddress base = node.Address();
        StepJitteredPhase(GuestPtr<SwayChannel>(base + offsetof(SwayWindNode, pitch) + 16u * o));
        StepJitteredPhase(GuestPtr<SwayChannel>(base + offsetof(SwayWindNode, yaw) + 16u * o));
        StepJitteredPhase(GuestPtr<SwayChannel>(base + offsetof(SwayWindNode, lift) + 16u * o));
        const float w = weights[o];
        p = native::Fmadd(w * node->pitch[o].amplitude, framework::AngleSin(node->pitch[o].phase), p);
        y = native::Fmadd(w * node->yaw[o].amplitude, framework::AngleSin(node->yaw[o].phase), y);
        l = native::Fmadd(w, LiftTerm(node->lift[o]), l);
    }
    const float k = LoadFloat(image::kBoxScaleZ);
    p *= k;
    y *= k;
    l *= k;
    const float t = WindLift(l, node->liftCut);
    node->currentPitch = p + node->basePitch;
    node->currentYaw = y + node->baseYaw;
    node->currentStrength = ShapeStrength(node->strength * t);
    const native::Mat44 m = EulerMatrix(node->currentPitch, node->currentYaw);
    const Vec4 v = native::Transform4(m, {0.0f, 0.0f, node->currentStrength * LoadFloat(image::kGustForceScale), 1.0f});
    Vec4 eased = native::Lerp4(Get(node->field.base), v, LoadFloat(image::kSpriteShrink));
    eased.w = LoadFloat(kOne);
    Put(node->field.base, eased);
}
GUEST_ROUTINE_AT(0x8211C740, UpdateSwayingWind);

namespace {

// GetWindForce's result: the base, written and given back.
native::Lanes WindForce(GuestPtr<ForceFieldNode> node) {
    const native::Lanes b = native::LoadLanes(&node->base.x);
    native::StoreLanes(&node->result.x, b);
    return b;
}

// GetFighterWindForce's result.
native::Lanes FighterWindForce(GuestPtr<ForceFieldNode> node, GuestPtr<fight::FighterRecord> fighter) {
    float e = LoadFloat(kZero);
    if (fighter) {
        e = static_cast<float>(camera::GetStageFighterLevel(
            GuestPtr<fight::GroundContactRecord>(fight::kGroundContactRecordAddress), fighter->fighterIndex));
    }
    return ScaledBase(node, e * LoadFloat(image::kAt820007DC));
}

}  // namespace

GuestAddress GetWindForce(GuestPtr<ForceFieldNode> node, GuestPtr<Float4>, GuestPtr<fight::FighterRecord>,
                          GuestPtr<Float4> out) {
    WindForce(node);
    return AnswerResult(node, out);
}
GUEST_ROUTINE_AT(0x8211C948, GetWindForce);

GuestAddress GetFighterWindForce(GuestPtr<ForceFieldNode> node, GuestPtr<Float4>,
                                 GuestPtr<fight::FighterRecord> fighter, GuestPtr<Float4> out) {
    FighterWindForce(node, fighter);
    return AnswerResult(node, out);
}
GUEST_ROUTINE_AT(0x8211C9A0, GetFighterWindForce);

void SyncWindAnchor(GuestPtr<GustForceNode> node) {
    *FloatAt(node.Address(), kAnchoredGustCentreCopyOffset) = node->centre;
}
GUEST_ROUTINE_AT(0x8211CA40, SyncWindAnchor);

void UpdateAnchoredGust(GuestPtr<GustForceNode> node) {
    if (SceneHeld()) return;
    const GuestAddress a = node.Address();
    auto channel = [a](uint32_t offset) { return GuestPtr<SwayChannel>(a + offset); };
    StepJitteredPhase(channel(offsetof(GustForceNode, yaw)));
    const float y = node->yaw.amplitude * framework::AngleSin(node->yaw.phase);
    StepJitteredPhase(channel(offsetof(GustForceNode, pitch)));
    StepJitteredPhase(channel(offsetof(GustForceNode, lift)));
    float p = node->pitch[0].amplitude * framework::AngleSin(node->pitch[0].phase);
    float l = LiftTerm(node->lift[0]);
    StepJitteredPhase(channel(offsetof(GustForceNode, pitch) + 16));
    StepJitteredPhase(channel(offsetof(GustForceNode, lift) + 16));
    const float half = LoadFloat(kHalf);
    p = native::Fmadd(half, node->pitch[1].amplitude * framework::AngleSin(node->pitch[1].phase), p);
    l = native::Fmadd(half, LiftTerm(node->lift[1]), l);
    const float k = LoadFloat(image::kBoxScaleZ);
    p *= k;
    l *= k;
    const float t = WindLift(l, node->liftCut);
    node->currentPitch = p + node->basePitch;
    node->currentYaw = y + node->baseYaw;
    node->currentStrength = ShapeStrength(node->strength * t);
    const native::Mat44 m = EulerMatrix(node->currentPitch, node->currentYaw);
    const Vec4 v = native::Transform4(m, {0.0f, 0.0f, node->currentStrength * LoadFloat(image::kGustForceScale), 1.0f});
    const Vec4 eased = native::Lerp4(Get(node->field.base), v, LoadFloat(image::kSpriteShrink));
    Put(node->field.base, eased);
    BuildConeBasis(*MatrixAt(a, kAnchoredGustBasisOffset), eased, node->centre);
}
GUEST_ROUTINE_AT(0x8211CA68, UpdateAnchoredGust);

// ---- cone fields and gusts ---------------------------------------------------------------------------

void DrawAnchoredGustDebug(GuestPtr<GustForceNode> node) {
    DrawConeDebug(node, kAnchoredGustBasisOffset, 1.0f, 0x0000FFFFu, 0x3366FFFFu);
}
GUEST_ROUTINE_AT(0x8211CD30, DrawAnchoredGustDebug);

namespace {

// AnchoredGustForceAtPoint's result.
native::Lanes AnchoredGustForce(GuestPtr<GustForceNode> node, GuestPtr<Float4> point) {
    const ConePoint c = ConeLocalPoint(node, point, kAnchoredGustBasisOffset);
    // Departure: a point at the centre has no direction: no push (the console normalised
    // a zero vector).
    if (!(c.length > 0.0f)) return ScaledBase(node.Address(), LoadFloat(kZero));
    const float one = LoadFloat(kOne);
    const float a = c.a;
    const float b = c.b;
    const float coneA = node->coneA;
    const float coneB = node->coneB;
    const float range = node->coneRange;
    const float radius = node->sphereRadius;
    float core = LoadFloat(kZero);
    if (c.v.z > 0.0f && c.length < range && a > coneA && b > coneB) {
        const float w = FieldPower(one - c.length / range, LoadFloat(image::kSpriteShrink));
        const float ra = (a - coneA) / (one - coneA);
        const float rb = (a - coneB) / (one - coneB);
        const float m = ra > rb ? ra : rb;
        const float p = FieldPower(m, LoadFloat(image::kAt82003F4C));
        core = (one - p) * w;
    }
    float sphere = LoadFloat(kZero);
    if (core < LoadFloat(kHalf) && radius > 0.0f && c.length < radius)
        sphere = FieldPower(one - c.length / radius, LoadFloat(image::kSpriteShrink));
    return ScaledBase(node.Address(), sphere > core ? sphere : core);
}

}  // namespace

GuestAddress AnchoredGustForceAtPoint(GuestPtr<GustForceNode> node, GuestPtr<Float4> point,
                                      GuestPtr<fight::FighterRecord>, GuestPtr<Float4> out) {
    AnchoredGustForce(node, point);
    return AnswerResult(node.Address(), out);
}
GUEST_ROUTINE_AT(0x8211D0C8, AnchoredGustForceAtPoint);

void InitGustForce(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw, GuestPtr<Float4> position) {
    const float one = LoadFloat(kOne);
    if (position) {
        node->centre = *position;
    } else {
        const float c = LoadFloat(image::kAt82003F3C);
        Put(node->centre, {c, one, c, one});
    }
    node->centre.w = one;
    const float limit = LoadFloat(kAngleLimit);
    node->basePitch = pitch <= limit ? pitch : -(framework::RandomFloatB() * LoadFloat(image::kAt82003F84));
    node->baseYaw = yaw <= limit ? yaw : framework::RandomFloatB();
    const float s =
        strength >= LoadFloat(kZero)
            ? strength
            : native::Fmadd(framework::RandomFloatTaus(), LoadFloat(image::kSlotStep), LoadFloat(image::kAt82006F84));
    node->strength = s;
    const float scale = LoadFloat(image::kAt82000958);
    const float a = native::Fmadd(s, LoadFloat(image::kAt82003F64), LoadFloat(image::kSwayPitchJitterBase)) * scale;
    const float w = native::Fmadd(s, LoadFloat(image::kAt82003FB4), LoadFloat(image::kAt82003F2C)) * scale;
    const float m2 = LoadFloat(image::kAt82003F3C);
    const float phase1 = framework::RandomFloatC();
    node->pitch[0] = SwayChannel{phase1, one * LoadFloat(image::kAt820067A0), a, w};
    const float phase2 = framework::RandomFloatC();
    node->pitch[1] =
        SwayChannel{phase2, m2 * LoadFloat(image::kAt820067A0), Clamp01(a * LoadFloat(image::kSwayJitterShare)), w};
    const float yawPhase = framework::RandomFloatTaus();
    node->yaw = SwayChannel{yawPhase, LoadFloat(image::kAngleLimitHigh),
                            native::Fmadd(s, LoadFloat(image::kAt82003F64), LoadFloat(image::kAt82007E18)) * scale,
                            native::Fmadd(s, LoadFloat(image::kAt82000950), LoadFloat(image::kTwo)) * scale};
    const float liftJitter = LoadFloat(image::kSwayLiftJitter);
    const float lift1 = framework::RandomFloatLehmer();
    node->lift[0] = SwayChannel{lift1, one * LoadFloat(image::kSwayLiftRateB), liftJitter, 0.0f};
    const float lift2 = framework::RandomFloatLehmer();
    node->lift[1] = SwayChannel{lift2, m2 * LoadFloat(image::kSwayLiftRateB),
                                Clamp01(liftJitter * LoadFloat(image::kSwayJitterShare)), 0.0f};
    for (int i = 0; i < 2; ++i)
        Store32(node.Address() + offsetof(GustForceNode, lift) + 16u * i + 12u, Load32(image::kGustLiftAmplitude));
    node->liftCut = LoadFloat(image::kSwayLiftCut);
    node->coneA = LoadFloat(kHalf);
    node->coneB = LoadFloat(image::kGustConeB);
    node->coneRange = LoadFloat(image::kAt82003F2C);
    node->sphereRadius = LoadFloat(kHalf);
}
GUEST_ROUTINE_AT(0x8211D2B0, InitGustForce);

void StartTravellingGust(GuestPtr<GustForceNode> node) {
    node->centre.w = LoadFloat(kOne);
    node->previousCentre = node->centre;
    node->lifeLeft = node->lifetime;
    if (node->travel.w != 0.0f) {
        const native::Mat44 m = EulerMatrix(node->travel.x, node->travel.y);
        const Vec4 v =
            native::TransformNormal(m, {0.0f, 0.0f, node->strength * LoadFloat(image::kTravellingGustScale), 1.0f});
        Put(node->travel, v);
    }
}
GUEST_ROUTINE_AT(0x8211D530, StartTravellingGust);

void UpdateTravellingGust(GuestPtr<GustForceNode> node) {
    if (SceneHeld()) return;
    const float one = LoadFloat(kOne);
    node->field.lifeAtUpdate = node->lifeLeft;
    float envelope = one;
    if (node->lifeLeft > 0.0f) {
        envelope =
            one + framework::AngleSin(native::Fmadd(node->lifeLeft / node->lifetime, LoadFloat(image::kAt820007DC),
                                                    LoadFloat(image::kAt820042A8)));
        node->lifeLeft = node->lifeLeft - one;
        if (!(node->lifeLeft > 0.0f)) {
            UnlinkForceFieldAndEnd(node.Address());
            return;
        }
    }
    if (!(node->travel.w == 0.0f)) {
        Vec4 c = Get(node->centre);
        const Vec4 t = Get(node->travel);
        c = {c.x + t.x, c.y + t.y, c.z + t.z, c.w};
        Put(node->centre, c);
        const Vec4 prev = Get(node->previousCentre);
        const float d = Length3({c.x - prev.x, c.y - prev.y, c.z - prev.z, 0.0f});
        node->coneRange = native::Fmadd(d, node->lifeLeft / node->lifetime, node->coneRange);
        node->previousCentre = node->centre;
    }
    const GuestAddress a = node.Address();
    auto channel = [a](uint32_t offset) { return GuestPtr<SwayChannel>(a + offset); };
    StepJitteredPhase(channel(offsetof(GustForceNode, yaw)));
    const float y1 = framework::AngleSin(node->yaw.phase);
    StepJitteredPhase(channel(offsetof(GustForceNode, pitch)));
    StepJitteredPhase(channel(offsetof(GustForceNode, lift)));
    float p = node->pitch[0].amplitude * framework::AngleSin(node->pitch[0].phase);
    float l = LiftTerm(node->lift[0]);
    StepJitteredPhase(channel(offsetof(GustForceNode, pitch) + 16));
    StepJitteredPhase(channel(offsetof(GustForceNode, lift) + 16));
    const float half = LoadFloat(kHalf);
    p = native::Fmadd(half, node->pitch[1].amplitude * framework::AngleSin(node->pitch[1].phase), p);
    l = native::Fmadd(half, LiftTerm(node->lift[1]), l);
    const float y = y1 * node->yaw.amplitude;
    const float k = LoadFloat(image::kBoxScaleZ);
    p *= k;
    l *= k;
    const int32_t count = node->field.updateCount;
    node->field.updateCount = count + 1;
    float lift = l + one;
    if (count >= 4 && l < 0.0f && framework::RandomFloatC() < node->liftCut) lift = 0.0f;
    node->currentPitch = p + node->basePitch;
    node->currentYaw = y + node->baseYaw;
    const float g = lift * node->strength;
    node->currentStrength = g > 0.0f ? envelope * ShapeStrength(g) : 0.0f;
    const native::Mat44 m = EulerMatrix(node->currentPitch, node->currentYaw);
    const Vec4 v = native::Transform4(m, {0.0f, 0.0f, node->currentStrength * LoadFloat(image::kGustForceScale), 1.0f});
    Put(node->field.base, native::Lerp4(Get(node->field.base), v, LoadFloat(image::kSpriteShrink)));
    BuildConeBasis(*MatrixAt(a, kTravellingGustBasisOffset), Get(node->travel), node->centre);
}
GUEST_ROUTINE_AT(0x8211D640, UpdateTravellingGust);

void DrawTravellingGustDebug(GuestPtr<GustForceNode> node) {
    DrawConeDebug(node, kTravellingGustBasisOffset, -1.0f, 0x0000FF60u, 0x4040FF60u);
}
GUEST_ROUTINE_AT(0x8211D9F0, DrawTravellingGustDebug);

namespace {

// TravellingGustForceAtPoint's result.
[[gnu::always_inline]] inline native::Lanes TravellingGustForce(GuestPtr<GustForceNode> node, GuestPtr<Float4> point) {
    const ConePoint c = ConeLocalPoint(node, point, kTravellingGustBasisOffset);
    // Departure: a point at the centre has no direction: no push (the console normalised
    // a zero vector).
    if (!(c.length > 0.0f)) return ScaledBase(node.Address(), LoadFloat(kZero));
    const float one = LoadFloat(kOne);
    const float a = c.a;
    const float b = c.b;
    const float radius = node->sphereRadius;
    float factor = LoadFloat(kZero);
    if (c.v.z < 0.0f && c.length < node->coneRange && a > node->coneA && b > node->coneB) factor = one;
    else if (radius > 0.0f && c.length < radius)
        factor = FieldPower(one - c.length / radius, LoadFloat(image::kSpriteShrink));
    return ScaledBase(node.Address(), factor);
}

}  // namespace

GuestAddress TravellingGustForceAtPoint(GuestPtr<GustForceNode> node, GuestPtr<Float4> point,
                                        GuestPtr<fight::FighterRecord>, GuestPtr<Float4> out) {
    TravellingGustForce(node, point);
    return AnswerResult(node.Address(), out);
}
GUEST_ROUTINE_AT(0x8211DE88, TravellingGustForceAtPoint);

namespace {

void StartGustForce(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw, GuestPtr<Float4> position,
                    float lifetime, float travelPitch, float travelYaw, float radius, float coneA, float coneB,
                    uint8_t tag) {
    InitGustForce(node, strength, pitch, yaw, position);
    node->lifetime = lifetime;
    node->sphereRadius = radius;
    node->coneRange = LoadFloat(kOne);
    node->coneA = coneA;
    node->coneB = coneB;
    const float limit = LoadFloat(kAngleLimit);
    node->travel.x = std::fabs(travelPitch) <= limit ? travelPitch : pitch;
    node->travel.y = std::fabs(travelYaw) <= limit ? travelYaw : yaw;
    node->travel.z = LoadFloat(kZero);
    node->travel.w = LoadFloat(kOne);
    node->field.tag = tag;
}

}  // namespace

void StartGustForceA(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw, GuestPtr<Float4> position,
                     float lifetime, float travelPitch, float travelYaw) {
    StartGustForce(node, strength, pitch, yaw, position, lifetime, travelPitch, travelYaw,
                   LoadFloat(image::kMode8SecondFactor), LoadFloat(image::kAt82008914), LoadFloat(image::kAt82000938),
                   86);
}
GUEST_ROUTINE_AT(0x8211DFE0, StartGustForceA);

void StartGustForceB(GuestPtr<GustForceNode> node, float strength, float pitch, float yaw, GuestPtr<Float4> position,
                     float lifetime, float travelPitch, float travelYaw) {
    StartGustForce(node, strength, pitch, yaw, position, lifetime, travelPitch, travelYaw,
                   LoadFloat(image::kAt82003F4C), LoadFloat(image::kAt82003F84), LoadFloat(image::kAt82003F90), 72);
}
GUEST_ROUTINE_AT(0x8211E0C0, StartGustForceB);

// ---- bursts -------------------------------------------------------------------------------------------

void SetBurstForceParams(GuestPtr<BurstForceNode> node, GuestPtr<Float4> centre, float factor, float strength,
                         float expansion) {
    if (centre) node->centre = *centre;
    else Put(node->centre, UnitW());
    const float zero = LoadFloat(kZero);
    node->factor = factor < zero ? LoadFloat(image::kAt8200091C) : factor;
    node->initialStrength = strength < zero ? LoadFloat(image::kAt82004194) : strength;
    node->expansion = expansion < zero ? LoadFloat(image::kAt82003F48) : expansion;
}
GUEST_ROUTINE_AT(0x8211E1A0, SetBurstForceParams);

void StartBurstForce(GuestPtr<BurstForceNode> node) {
    node->strength = node->initialStrength;
    bool crowded = false;
    if (GuestPtr<ForceFieldManager> manager = CurrentForceFieldManager()) {
        const Vec4 c = Get(node->centre);
        int walked = 0;
        for (GuestPtr<ForceFieldNode> n = manager->head; n && walked < kFieldWalkLimit; n = n->next, ++walked) {
            if (n.Address() == node.Address() || n->kind != 4) continue;
            GuestPtr<BurstForceNode> other(n.Address());
            const Vec4 oc = Get(other->centre);
            const float d = Length3({oc.x - c.x, oc.y - c.y, oc.z - c.z, 0.0f});
            if (d < LoadFloat(kHalf) && other->strength / other->initialStrength > LoadFloat(kHalf)) {
                crowded = true;
                break;
            }
        }
    }
    if (crowded) node->strength = LoadFloat(kZero);
    node->radius = LoadFloat(kZero);
    // Departure: a frame rate of 0 gives the sphere no growth (the console divided by it).
    const uint8_t rate = input::PadTime()->framesPerSecond;
    node->growth = rate != 0 ? node->expansion / static_cast<float>(rate) : LoadFloat(kZero);
    node->centre.w = LoadFloat(kOne);
    node->azimuthPhase = framework::LookRandomFloat();
    node->elevationPhase = framework::LookRandomFloat();
}
GUEST_ROUTINE_AT(0x8211E248, StartBurstForce);

void UpdateBurstForce(GuestPtr<BurstForceNode> node) {
    if (SceneHeld()) return;
    node->radius = node->radius + node->growth;
    const float step = LoadFloat(image::kAt820007DC);
    const float one = LoadFloat(kOne);
    node->azimuthPhase =
        framework::WrapFloat(native::Fmadd(framework::LookRandomFloat(), step, node->azimuthPhase), one);
    node->elevationPhase =
        framework::WrapFloat(native::Fmadd(framework::LookRandomFloat(), step, node->elevationPhase), one);
    render::SetLightDirection(GuestPtr<Float4>(node.Address() + offsetof(BurstForceNode, direction)), 0, 0, 0,
                              node->elevationPhase * LoadFloat(image::kAt82000950), node->azimuthPhase);
    node->growth = node->growth * LoadFloat(image::kBurstGrowthRate);
    // Departure: a burst of no initial strength, or a frame rate of 0, pushes nothing
    // (the console divided by them).
    const uint8_t rate = input::PadTime()->framesPerSecond;
    const float initial = node->initialStrength;
    if (rate == 0 || initial == 0.0f) node->magnitude = LoadFloat(kZero);
    else node->magnitude = node->strength * (node->factor / initial) / static_cast<float>(rate);
    node->strength = node->strength - input::PadTime()->frameStepFactor;
    if (!(node->strength > 0.0f)) UnlinkForceFieldAndEnd(node.Address());
}
GUEST_ROUTINE_AT(0x8211E350, UpdateBurstForce);

namespace {

// BurstForceAtPoint's answer, written to the field's base and given back.
[[gnu::always_inline]] inline native::Lanes BurstForce(GuestPtr<BurstForceNode> node, GuestPtr<Float4> point) {
    const Vec4 p = Get(*point);
    const Vec4 c = Get(node->centre);
    Vec4 v{p.x - c.x, p.y - c.y, p.z - c.z, p.w};
    const float d = Length3(v);
    // Departure: a point at the centre has no direction: no push (the console normalised
    // a zero vector).
    if (node->radius > d && d > 0.0f) {
        v = DivideByLength(v, d);
        const float s = native::Dot3(v, Get(node->direction));
        Vec4 r = Scale4(v, node->magnitude * LoadFloat(kHalf) * (LoadFloat(image::kFadeDrawValue) + s));
        r.w = LoadFloat(kOne);
        r.y = r.y * LoadFloat(image::kAt820042A8);
        Put(node->field.base, r);
        return native::ToLanes(r);
    }
    const Vec4 r = UnitW();
    Put(node->field.base, r);
    return native::ToLanes(r);
}

}  // namespace

GuestAddress BurstForceAtPoint(GuestPtr<BurstForceNode> node, GuestPtr<Float4> point, GuestPtr<fight::FighterRecord>,
                               GuestPtr<Float4> out) {
    BurstForce(node, point);
    if (out) *out = node->field.base;
    return node.Address() + offsetof(ForceFieldNode, base);
}
GUEST_ROUTINE_AT(0x8211E478, BurstForceAtPoint);

namespace {

// The dispatch generation in which AllForceRoutinesReach last found every
// force routine reached (0: not yet). What the tables answer, never
// simulation state.
std::atomic<uint64_t> g_forceRoutinesSeen{0};

template <auto Function>
bool Reaches() {
    return guest::CallReachesDirectly<Function>(guest::kRegisteredEntry<Function>.address);
}

bool AllForceRoutinesReach() {
    if (g_forceRoutinesSeen.load(std::memory_order_relaxed) ==
        guest::g_dispatchGeneration.load(std::memory_order_relaxed))
        return true;
    // The tables as the change that made this generation (or a later one)
    // left them, as guest::ReachesRegisteredEntry reads them.
    const uint64_t checked = guest::g_dispatchGeneration.load(std::memory_order_acquire);
    if (!(Reaches<&TravellingGustForceAtPoint>() && Reaches<&BurstForceAtPoint>() && Reaches<&GetWindForce>() &&
          Reaches<&AnchoredGustForceAtPoint>() && Reaches<&GetFighterWindForce>()))
        return false;
    g_forceRoutinesSeen.store(checked, std::memory_order_relaxed);
    return true;
}

// A call of `routine` reaches `Function` itself: while all five are reached,
// `routine` only has to be its address.
template <auto Function>
bool IsReached(bool allReach, GuestAddress routine) {
    return allReach ? routine == guest::kRegisteredEntry<Function>.address
                    : guest::CallReachesDirectly<Function>(routine);
}

// The vector a force routine's answer address holds.
native::Lanes Answer(GuestAddress answer) { return native::LoadLanes(&GuestPtr<Float4>(answer)->x); }

bool ForceOfKnownRoutine(bool& allReach, GuestAddress routine, GuestPtr<ForceFieldNode> node, GuestAddress point,
                         GuestAddress fighter, native::Lanes& add) {
    if (IsReached<&TravellingGustForceAtPoint>(allReach, routine))
        add = Answer(TravellingGustForceAtPoint(node.Address(), point, fighter, nullptr));
    else if (IsReached<&BurstForceAtPoint>(allReach, routine))
        add = Answer(BurstForceAtPoint(node.Address(), point, fighter, nullptr));
    else if (IsReached<&GetWindForce>(allReach, routine)) add = Answer(GetWindForce(node, point, fighter, nullptr));
    else if (IsReached<&AnchoredGustForceAtPoint>(allReach, routine))
        add = Answer(AnchoredGustForceAtPoint(node.Address(), point, fighter, nullptr));
    else if (IsReached<&GetFighterWindForce>(allReach, routine)) {
        add = Answer(GetFighterWindForce(node, point, fighter, nullptr));
        // The stage's look-up is another file's: what the table reaches is
        // read again after it.
        allReach = AllForceRoutinesReach();
    } else return false;
    return true;
}

}  // namespace

void DrawBurstForceDebug(GuestPtr<BurstForceNode> node) {
    GuestPtr<Float4> centre(node.Address() + offsetof(BurstForceNode, centre));
    render::DrawWorldPointMarker(centre, 0x00FFFFFFu);
    GuestStackFrame frame(sizeof(Matrix44) + sizeof(Float4));
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    native::Mat44 sphere{};
    native::SetIdentityRotation(sphere);
    const float r = node->radius;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) sphere.m[i][j] *= r;
    sphere.m[3][0] = node->centre.x;
    sphere.m[3][1] = node->centre.y;
    sphere.m[3][2] = node->centre.z;
    sphere.m[3][3] = 1.0f;
    native::Store(*m, sphere);
    render::DrawWorldSphere(m, 0xFFFF0020u, 1, 1.0f);
    GuestPtr<Float4> w = frame.Alloc<Float4>();
    Put(*w, Scale4(Get(node->direction), LoadFloat(image::kAt82003F64)));
    render::DrawWorldLine(centre, w, 0x0000FFFFu, 1);
}
GUEST_ROUTINE_AT(0x8211E570, DrawBurstForceDebug);

// ---- the manager --------------------------------------------------------------------------------------

bool QueueDeferredRoutine(GuestPtr<ForceFieldManager> manager, GuestAddress routine) {
    const int32_t count = manager->deferredCount;
    if (count > 7 || count < 0) return false;
    const int32_t list = manager->deferredList == 0 ? 0 : 1;
    manager->deferred[list][count] = routine;
    manager->deferredCount = count + 1;
    return true;
}

void LinkTaskToFocusFighter(GuestPtr<TaskNode> node) {
    Store32(node.Address() + 80, flow::GetGameState()->sceneFighter);
}
GUEST_ROUTINE_AT(0x8211E690, LinkTaskToFocusFighter);

void EndForceFieldManager(GuestPtr<ForceFieldManager> node) {
    node->header.word44 = 0;
    Store32(kForceFieldManagerWord, 0);
}
GUEST_ROUTINE_AT(0x8211E6A8, EndForceFieldManager);

void StartForceFieldManager() {
    if (GuestPtr<ForceFieldManager> live = CurrentForceFieldManager();
        live && live->header.word44 == kForceFieldManagerLive)
        return;
    GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, -1, image::kForceFieldManagerLabel, 0, 0, 0);
    if (!node) {
        Store32(kForceFieldManagerWord, 0);
        return;
    }
    GuestPtr<ForceFieldManager> manager(node.Address());
    manager->header.word44 = kForceFieldManagerLive;
    manager->head = nullptr;
    manager->deferredCount = 0;
    manager->deferredList = 0;
    manager->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kForceFieldManagerDescriptor);
    manager->strengthScale = LoadFloat(kZero);
    Store32(kForceFieldManagerWord, node.Address());
}
GUEST_ROUTINE_AT(0x8211E6C0, StartForceFieldManager);

void UpdateForceFieldManager(GuestPtr<ForceFieldManager> node) {
    const int32_t list = node->deferredList == 0 ? 0 : 1;
    int32_t count = node->deferredCount;
    if (count > 8) count = 8;  // the list holds eight routines
    node->deferredCount = 0;
    node->deferredList = list == 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) CallGuest<void>(static_cast<uint32_t>(node->deferred[list][i]), node);

    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> ambient = frame.Alloc<Float4>();
    Put(*ambient, {LoadFloat(kZero), LoadFloat(kAmbientPointY), LoadFloat(kZero), LoadFloat(kOne)});
    Put(node->ambientField, SumFields(node, ambient.Address(), 0, false));
    for (int f = 0; f < 2; ++f) {
        GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(f);
        const Vec4 v =
            SumFields(node, fighter.Address() + offsetof(fight::FighterRecord, position), fighter.Address(), false);
        Put(fighter->poseBlock.force, v);
        Put(node->fighterField[f], v);
    }
}
GUEST_ROUTINE_AT(0x8211E778, UpdateForceFieldManager);

void SumForceFieldsAtPoint(GuestPtr<ForceFieldManager> manager, GuestPtr<Float4> point, GuestPtr<Float4> out) {
    Vec4 v = SumFields(manager, point.Address(), 0, false);
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v.y = LoadFloat(kFallbackFieldY);
    Put(*out, v);
}
GUEST_ROUTINE_AT(0x8211E968, SumForceFieldsAtPoint);

void SumFilteredForceFields(GuestPtr<ForceFieldManager> manager, GuestPtr<Float4> point, GuestPtr<Float4> out) {
    Put(*out, SumFields(manager, point.Address(), 0, true));
}
GUEST_ROUTINE_AT(0x8211EA90, SumFilteredForceFields);

void EndForceFieldManagerCallback(GuestPtr<ForceFieldManager> manager) {
    manager->head = nullptr;
    framework::EndCurrentTaskDescendants();
}
GUEST_ROUTINE_AT(0x8211EB90, EndForceFieldManagerCallback);

GuestPtr<ForceFieldNode> SpawnLinkedEffectTask(GuestPtr<ForceFieldManager> manager, int32_t kind) {
    if (static_cast<uint32_t>(kind) > 4) return nullptr;
    // Departure: no manager, no field (the console linked the node into a list at 0).
    if (!manager) {
        LogNoManager("A force-field spawn");
        return nullptr;
    }
    const ForceFieldKindEntry& entry = kForceFieldKinds[kind];
    GuestPtr<TaskNode> task = framework::SpawnTask(manager.Address(), 0, -1, entry.label, 0, 0, 0);
    if (!task) return nullptr;
    GuestPtr<ForceFieldNode> node(task.Address());
    Put(node->base, UnitW());
    Put(node->result, UnitW());
    node->kind = entry.kindNumber;
    node->descriptor = entry.descriptor;
    node->manager = manager;
    node->prev = nullptr;
    node->next = manager->head;
    if (GuestPtr<ForceFieldNode> old = manager->head) old->prev = node;
    manager->head = node;
    return node;
}
GUEST_ROUTINE_AT(0x8211EBA8, SpawnLinkedEffectTask);

void DeferredEffectStartCallback(GuestPtr<ForceFieldManager> manager) {
    if (manager->head) {
        // Departure: a re-registration the full list drops clears the pending flag, so
        // a later request can start the wind again (the console left the
        // flag set and the wind off for good).
        if (!QueueDeferredRoutine(manager, GUEST_ADDRESS_OF(DeferredEffectStartCallback))) manager->restartPending = 0;
        return;
    }
    GuestPtr<ForceFieldManager> live = CurrentForceFieldManager();
    const float half = LoadFloat(kHalf);
    float s = 0.0f;
    bool positioned = false;
    if (manager->restartMode <= 0) {
        GuestPtr<ForceFieldNode> n = SpawnLinkedEffectTask(live, 0);
        // Departure: an unspawned field is not set up (the console wrote through 0).
        if (n) {
            GuestPtr<SwayWindNode> wind(n.Address());
            const Float4 at = manager->restartPosition;
            InitSwayChannelsA(wind, at.w, at.x, at.y, at.z);
            const float a = framework::RandomFloatTaus() - half;
            s = wind->baseYaw * a;
            positioned = true;
        }
    }
    if (!positioned) {
        const float a = framework::RandomFloatTaus() - half;
        const float r2 = framework::RandomFloatLehmer();
        s = a * r2;
    }
    const float strength = LoadFloat(image::kAt82003F84) * s;
    if (GuestPtr<ForceFieldNode> n3 = SpawnLinkedEffectTask(live, 3))
        InitSwayChannelsB(n3.Address(), LoadFloat(image::kAt82003F64), LoadFloat(image::kAt82003F94), strength);
    manager->restartPending = 0;
}
GUEST_ROUTINE_AT(0x8211EDD8, DeferredEffectStartCallback);

namespace {

// The common part of the two restart requests; `position` (or 0) is copied
// before the pending flag is tested.
void RequestRestart(GuestPtr<ForceFieldManager> manager, int32_t mode, GuestPtr<Float4> position) {
    // Departure: no manager: nothing to restart (the console wrote into low memory).
    if (!manager) {
        LogNoManager("A force-field restart");
        return;
    }
    if (GuestPtr<ForceFieldManager> live = CurrentForceFieldManager())
        QueueDeferredRoutine(live, GUEST_ADDRESS_OF(EndForceFieldManagerCallback));
    manager->restartMode = mode;
    if (position) manager->restartPosition = *position;
    if (manager->restartPending != 0) return;
    // Departure: the flag is set only when the restart callback was queued (the console
    // set it anyway and a dropped callback left the wind off for good).
    if (QueueDeferredRoutine(manager, GUEST_ADDRESS_OF(DeferredEffectStartCallback))) manager->restartPending = 1;
}

}  // namespace

// ---- fed from the fight and the stage ------------------------------------------------------------------

void UpdateFighterLowHeightShade(GuestPtr<TaskNode>) {
    if (GuestPtr<ForceFieldManager> manager = CurrentForceFieldManager())
        EffectEmitterHelperA(manager.Address() + offsetof(ForceFieldManager, ambientField));
    const float limit = LoadFloat(image::kMinusOne);
    for (int f = 0; f < 2; ++f) {
        GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(f);
        const float y = fighter->position[1];
        if (!(y < limit)) continue;
        const float t = Clamp01((LoadFloat(kOne) - y) * LoadFloat(image::kAt82000950));
        const float value = LoadFloat(kOne) - t;
        const uint32_t mask = fighter->fighterIndex == 0 ? 0x80000002u : 0x80000004u;
        // Departure: no environment to shade: nothing is written (the console wrote
        // through the null address).
        const GuestAddress environment = Load32(render::kLightEnvironmentPointerAddress);
        if (environment != 0) render::SetFloatSlots268(GuestPtr<render::LightEnvironment>(environment), mask, value);
    }
}
GUEST_ROUTINE_AT(0x8211EEF0, UpdateFighterLowHeightShade);

void UpdateFocusFighterGusts(GuestPtr<TaskNode> node) {
    if (SceneHeld()) return;
    GuestAddress fighterAddress = Load32(node.Address() + 80);
    if (fighterAddress == 0) {
        fighterAddress = flow::GetGameState()->sceneFighter;
        Store32(node.Address() + 80, fighterAddress);
        if (fighterAddress == 0) return;
    }
    GuestPtr<fight::FighterRecord> fighter(fighterAddress);
    const GuestAddress objectA = fighter->boneMatrices;
    const GuestAddress objectB = fighter->previousBoneMatrices;
    if (objectA == 0 || objectB == 0) return;

    const float one = LoadFloat(kOne);
    const float zero = LoadFloat(kZero);
    const float half = LoadFloat(kHalf);
    const float w = fighter->gustWeight;
    auto matrix = [](GuestAddress object, int m) { return native::Load(*GuestPtr<Matrix44>(object + 64u * m)); };
    struct Pair {
        Vec4 b, a;
        float weight;
    };
    Pair pairs[6];
    int count = 0;
    auto attach = [&](const Vec4& p, int m, float weight) {
        pairs[count++] = {native::TransformPoint(matrix(objectB, m), p), native::TransformPoint(matrix(objectA, m), p),
                          weight};
    };
    const Vec4 p1{one, zero, zero, one};
    const Vec4 p0{zero, zero, zero, one};
    const Vec4 p2{LoadFloat(image::kMinusOne), zero, zero, one};
    switch (static_cast<uint16_t>(fighter->colourA)) {
        case 4:
        case 5:
        case 15:
        case 20:
        case 22:
        case 23:
        case 27:
        case 28:
            attach(p1, 23, w);
            attach(p1, 24, w);
            break;
        case 11:
            attach(p0, 23, half);
            attach(p0, 24, half);
            break;
        case 12:
            attach(p1, 23, w);
            attach(p2, 23, w);
            break;
        default:
            attach(p1, 23, half);
            break;
    }
    for (int bone : {9, 13, 17, 21}) {
        const Vec4 tb = native::MatRow(matrix(objectB, bone), 3);
        const Vec4 ta = native::MatRow(matrix(objectA, bone), 3);
        pairs[count++] = {{tb.x, tb.y, tb.z, one}, {ta.x, ta.y, ta.z, one}, w};
    }

    const float threshold = LoadFloat(image::kAt82003F3C);
    const float pitchLimit = LoadFloat(image::kAt82006CC8);
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    for (int k = 0; k < count; ++k) {
        const Pair& pair = pairs[k];
        Vec4 d{pair.a.x - pair.b.x, pair.a.y - pair.b.y, pair.a.z - pair.b.z, pair.a.w - pair.b.w};
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) continue;
        const float v = LoadFloat(image::kAt82005004) * Length3(d);
        if (!(v > threshold)) continue;
        d = native::Normalize3(d);
        const float yaw = framework::AngleAtan2(d.z, d.x);
        const float pitch = framework::AngleAtan2(d.y, std::sqrt(native::Fmadd(d.z, d.z, d.x * d.x)));
        const float strength = v * pair.weight;
        GuestPtr<ForceFieldNode> gust = SpawnLinkedEffectTask(CurrentForceFieldManager(), 2);
        // Departure: an unspawned gust is not set up (the console wrote through 0).
        if (!gust) continue;
        Put(*at, pair.a);
        if (pitchLimit < std::fabs(pitch))
            StartGustForceA(gust.Address(), strength * LoadFloat(image::kAt820042A8), pitch, yaw, at, threshold, pitch,
                            yaw);
        else
            StartGustForceB(gust.Address(), strength * LoadFloat(image::kAt820042A8), pitch, yaw, at, threshold, pitch,
                            yaw);
    }
}
GUEST_ROUTINE_AT(0x8211EFB8, UpdateFocusFighterGusts);

void RequestForceFieldRestart(GuestPtr<ForceFieldManager> manager, int32_t mode) {
    RequestRestart(manager, mode, nullptr);
}
GUEST_ROUTINE_AT(0x8211F470, RequestForceFieldRestart);

void RequestForceFieldRestartAt(GuestPtr<ForceFieldManager> manager, GuestPtr<Float4> position) {
    RequestRestart(manager, -1, position);
}
GUEST_ROUTINE_AT(0x8211F508, RequestForceFieldRestartAt);

void StartStageWind(GuestAddress object, GuestPtr<TaskNode> parent) {
    // Departure: a missing stage object takes the flagged path (the console read through
    // the null address).
    const GuestAddress e = object != 0 ? Load32(object) : 0;
    bool flagged = e == 0;
    const uint32_t mask = Load32(fight::kPlayerSetupTableAddress);
    for (int f = 0; f < 2 && !flagged; ++f) {
        const uint32_t n = static_cast<uint8_t>(fight::GetFighterRecord(f)->fighterIndex);
        flagged = (n & 2u) == 0 && (StageWindWord(n) & (mask >> (16u * (n & 1u)))) != 0;
    }
    Vec4 wind{};
    float s;
    if (!flagged) {
        const Vec4 p{LoadFloat(e + 48), LoadFloat(e + 52), LoadFloat(e + 56), 0.0f};
        const Vec4 q{p.x * p.x, 0.0f, p.z * p.z, 0.0f};
        wind.y = framework::AngleAtan2(p.x, p.z);
        wind.x = framework::AngleAtan2(-p.y, Length3(q));
        wind.z = LoadFloat(e + 8);
        s = LoadFloat(e + 4);
    } else {
        wind.x = LoadFloat(image::kDemoFocusX);
        wind.y = LoadFloat(kZero);
        wind.z = LoadFloat(kZero);
        s = LoadFloat(image::kAt82000924);
    }
    const int16_t stage = flow::GetGameState()->gameMode;
    if (stage == flow::kGameModeViewer || stage == flow::kGameModeShowcase) {
        const float cap =
            stage == flow::kGameModeViewer ? LoadFloat(image::kAt82003F2C) : LoadFloat(image::kAt82003F88);
        if (cap < s) s = cap + (s - cap) * LoadFloat(image::kAt820007DC);
    }
    wind.w = s;
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    Put(*at, wind);
    RequestForceFieldRestartAt(CurrentForceFieldManager(), at);
    if (GuestPtr<TaskNode> shade = framework::SpawnTask(parent, 0, 0, image::kLowHeightShadeLabel, 0,
                                                        GUEST_ADDRESS_OF(UpdateFighterLowHeightShade), 0))
        shade->descriptor = framework::kGenericTaskDescriptorAddress;
    if (stage == flow::kGameModeShowcase || stage == flow::kGameModeViewer) {
        if (GuestPtr<TaskNode> extra = framework::SpawnTask(parent, 0, 0, image::kStageExtraTaskLabel, 0, 0, 0))
            extra->descriptor = image::kStageExtraTaskDescriptor;
    }
}
GUEST_ROUTINE_AT(0x8211F5C8, StartStageWind);

}  // namespace game::effects
