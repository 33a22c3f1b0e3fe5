// The fighter's run state machine and its motion integration.
#include "game/fight/records/fighter_constants.h"
#include "game/fight/tasks/fighter_motion.h"

#include <cmath>

#include "game/fight/records/fighter_variables.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/records/vectors.h"
#include "game/render/view_records.h"

namespace game::fight {

namespace {

constexpr GuestAddress kSpinAnglePerSpeed = image::kAt82007D7C;
constexpr GuestAddress kKnockBackDecay = image::kAt82004130;
constexpr GuestAddress kKnockBackVertical = image::kAt82003F68;
constexpr GuestAddress kAirborneGravityFactor = image::kAt820040F4;
constexpr GuestAddress kLargestUpStep = image::kAt82007E60;
constexpr GuestAddress kHandOverScale = image::kAt8200420C;
constexpr GuestAddress kGravityOptionScale = image::kAt82004208;
constexpr GuestAddress kPushOptionDistance = image::kAt82003FB4;
constexpr GuestAddress kBoxLowXZ = image::kAt82008A80;
constexpr GuestAddress kBoxHighXZ = image::kAt82000928;
constexpr GuestAddress kBoxHighY = image::kAt82000924;
constexpr uint32_t kViewOrientationOffset = 1644;

// Option mask words of the fighter's entry used by the integration.
constexpr uint32_t kOffsetOptionMask = 20;
constexpr uint32_t kSlideOptionMask = 24;
constexpr uint32_t kGravityOptionMask = 60;
constexpr uint32_t kPushOptionMask = 96;

constexpr int16_t kRunStateShort = 13;
constexpr int32_t kAirborneHeld = 17;
constexpr int32_t kAirborneFree = 18;

uint32_t OptionMask(int32_t fighterIndex, uint32_t offset) {
    return Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(fighterIndex) + offset);
}

GuestPtr<RunKindRecord> RunKind(int32_t kind) {
    return GuestPtr<RunKindRecord>(flow::GetGameState()->levelWindowTable +
                                   kRunKindRecordSize * static_cast<uint32_t>(kind));
}
GuestPtr<RunDirectionEntry> RunDirection(GuestPtr<RunKindRecord> r, int32_t direction) {
    return GuestPtr<RunDirectionEntry>(r.Address() + offsetof(RunKindRecord, directions) +
                                       sizeof(RunDirectionEntry) * static_cast<uint32_t>(direction));
}

void StopRun(FighterRecord& f) {
    f.runDecay = 0.0f;
    f.runVelocityZ = 0.0f;
    f.runVelocityX = 0.0f;
    f.runKind = 0;
}

void SetRunState(GuestPtr<FighterRecord> f, int32_t state) { SetFighterShortVariable(f, kRunStateShort, state, 4); }

float Clamp(float v, float low, float high) {
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

GuestPtr<Matrix44> RootBone(const FighterRecord& f) { return GuestPtr<Matrix44>(f.boneMatrices.get()); }
GuestPtr<Matrix44> Orientation(GuestPtr<FighterRecord> f) {
    return GuestPtr<Matrix44>(f.Address() + offsetof(FighterRecord, orientation));
}

}  // namespace

void RotateByStickDirection(GuestPtr<FighterRecord> fighter) {
    using framework::Mat44MultiplyRotation;
    GuestStackFrame frame(4 * sizeof(Matrix44));
    GuestPtr<Matrix44> x(frame.Take(sizeof(Matrix44)));
    GuestPtr<Matrix44> b(frame.Take(sizeof(Matrix44)));
    GuestPtr<Matrix44> v(frame.Take(sizeof(Matrix44)));
    GuestPtr<Matrix44> p(frame.Take(sizeof(Matrix44)));
    const GuestAddress entry = kStickRotationTableAddress + 8u * (fighter->directionMaskB & 15u);
    framework::Mat44FromEulerXYZ(x, LoadFloat(entry), LoadFloat(entry + 4), 0.0f);
    const GuestPtr<Matrix44> root = RootBone(*fighter);
    const GuestPtr<Matrix44> view(Load32(render::kCurrentViewAddress) + kViewOrientationOffset);
    framework::Mat44TransposeRotation(b, root);
    framework::Mat44TransposeRotation(v, view);
    Mat44MultiplyRotation(p, b, v);
    Mat44MultiplyRotation(p, p, x);
    Mat44MultiplyRotation(p, p, view);
    Mat44MultiplyRotation(p, p, root);
    Mat44MultiplyRotation(Orientation(fighter), p, Orientation(fighter));
}
GUEST_ROUTINE_AT(0x821C7A30, RotateByStickDirection);

int32_t AccelerateRunVelocity(GuestPtr<FighterRecord> fighter, int32_t kind, int32_t direction) {
    FighterRecord& f = *fighter;
    const float half = LoadFloat(kHalfAddress);
    if (f.knockOutState != 0) {
        f.runVelocityX = f.runVelocityX * half;
        f.runVelocityZ = f.runVelocityZ * half;
        return 0;
    }
    // One host view each of the game state, the run kind's record and its
    // direction entry for the whole step.
    const flow::GameState& state = *flow::GetGameState();
    const GuestPtr<RunKindRecord> record = RunKind(kind);
    const RunKindRecord& r = *record;
    const RunDirectionEntry& e = *RunDirection(record, direction);
    float a = state.pairAngle + e.angleOffset;
    if (f.fighterIndex == 1) a = a + half;
    if (f.byteVariables[47] != 0) a = a + half;
    const float rate = f.runAccelRate;
    const float g = e.acceleration * rate;
    float s, c;
    framework::native::AngleSinCos(a, s, c);
    const float vx = f.runVelocityX + c * g;
    const float vz = f.runVelocityZ + s * g;
    const float length = std::sqrt(framework::native::Fmadd(vz, vz, vx * vx));
    float cap, factor;
    if (kind == 1) {
        cap = e.speedCap * f.runSpeedLimit;
        factor = LoadFloat(state.levelWindowTable + 16u * static_cast<uint32_t>(f.contactRow.get()) + 84);
    } else {
        cap = r.speedCap;
        factor = f.runSpeedLimit;
    }
    const float limit = cap * factor;
    if (limit < length) {
        const float scale = limit / length;
        f.runVelocityX = vx * scale;
        f.runVelocityZ = vz * scale;
    } else {
        f.runVelocityX = vx;
        f.runVelocityZ = vz;
    }
    if (length == 0.0f) return 0;
    f.runAccelRate = r.rateFactor * rate;
    f.runDecay = f.runDecay * r.decayFactor;
    f.runSpeedLimit = r.limitFactor * factor;
    return 1;
}
GUEST_ROUTINE_AT(0x821C7AF8, AccelerateRunVelocity);

void UpdateRunMovement(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    const uint8_t* v = f.byteVariables;
    const int16_t airborne = f.shortVariables[9];
    if (airborne == kAirborneHeld || airborne == kAirborneFree) {
        f.runKind = 0;
        f.runDecay = 0.0f;
        f.runVelocityZ = 0.0f;
        f.runVelocityX = 0.0f;
        SetRunState(fighter, 0);
        return;
    }
    const int32_t kind = f.runKind;
    if (kind == 0) return;
    bool stop = false;
    switch (kind) {
        case 1:
            stop = v[18] == 0 && v[32] == 0 && v[4] == 0;
            break;
        case 2:
            stop = v[15] == 0;
            break;
        case 3:
            stop = f.shortVariables[25] == 9 || (v[19] == 0 && f.shortVariables[25] == 0);
            break;
        default:
            break;
    }
    if (stop) {
        StopRun(f);
        SetRunState(fighter, 0);
    }
    f.runVelocityX = f.runVelocityX * f.runDecay;
    f.runVelocityZ = f.runVelocityZ * f.runDecay;
    const GuestPtr<RunKindRecord> r = RunKind(kind);
    switch (f.shortVariables[kRunStateShort]) {
        case 1:
            if (f.runFrames >= r->framesBeforeStart && r->startFactor * f.runThresholdBase > f.vectorB[1])
                SetRunState(fighter, 2);
            break;
        case 2:
            if (AccelerateRunVelocity(fighter, kind, static_cast<int32_t>(f.directionA.get())) == 1)
                SetRunState(fighter, 3);
            break;
        case 3:
            RotateByStickDirection(fighter);
            AccelerateRunVelocity(fighter, kind, static_cast<int32_t>(f.directionA.get()));
            break;
        case 5:
        case 7: {
            const int32_t next = f.shortVariables[kRunStateShort] == 5 ? 6 : 8;
            if (AccelerateRunVelocity(fighter, kind, static_cast<int32_t>(f.directionA.get())) == 1) {
                SetRunState(fighter, next);
                f.runDirection = static_cast<int32_t>(f.directionA.get());
            } else if (f.runFrames >= r->framesBeforeStart) {
                StopRun(f);
                SetRunState(fighter, 0);
            }
            break;
        }
        case 6:
        case 8:
            AccelerateRunVelocity(fighter, kind, f.runDirection);
            break;
        default:
            break;
    }
    if (v[14] != 0) {
        f.runFrames = f.runFrames + 1;
        f.runFrames2 = f.runFrames2 + 1;
    }
}
GUEST_ROUTINE_AT(0x821C7C90, UpdateRunMovement);

void IntegrateFighterMotion(GuestAddress address) {
    GuestPtr<FighterRecord> fighter(address);
    FighterRecord& f = *fighter;
    const FighterRecord& o = *f.opponent;
    const uint8_t* v = f.byteVariables;
    const int32_t i = f.fighterIndex;
    const flow::GameState& state = *flow::GetGameState();
    be<uint32_t>& stepFlag = FighterShared()->stepFlagWords[static_cast<uint32_t>(i) & 1];
    stepFlag = 0;
    f.blockedSumZ = 0.0f;
    f.blockedSumX = 0.0f;

    // Option terms.
    float ox = 0.0f, oz = 0.0f, og = 0.0f;
    const uint32_t w = PlayerSetupMask(i);
    const int32_t scene = state.sceneState;
    const bool optionsOn = state.short0A != 0;
    if (optionsOn && (scene == flow::kSceneStateRoundStart || scene == flow::kSceneStateFight ||
                      scene == flow::kSceneStateRoundResult)) {
        const uint32_t m20 = OptionMask(i, kOffsetOptionMask);
        if ((w & m20) != 0 && v[28] == 0 && v[20] == 0)
            oz = (v[32] != 0 || v[4] != 0) ? LoadFloat(image::kHeldOptionOffset) : PlayerOptionValue(i, m20);
        const uint32_t m60 = OptionMask(i, kGravityOptionMask);
        if ((w & m60) != 0) og = LoadFloat(kGravityOptionScale) * PlayerOptionValue(i, m60);
        const uint32_t m96 = OptionMask(i, kPushOptionMask);
        if ((w & m96) != 0 && v[28] == 0 && o.byteVariables[28] == 0 &&
            f.fighterDistance > LoadFloat(kPushOptionDistance)) {
            const float a = f.yaw + f.angle1668;
            const float value = PlayerOptionValue(i, m96);
            float s, c;
            framework::native::AngleSinCos(a, s, c);
            ox = s * value;
            oz = oz + c * value;
        }
    }

    // Spin.
    if (f.spinSpeed > 0.0f) {
        using framework::Mat44MultiplyRotation;
        GuestStackFrame frame(3 * sizeof(Matrix44) + sizeof(Quaternion));
        GuestPtr<Matrix44> saved(frame.Take(sizeof(Matrix44)));
        GuestPtr<Matrix44> rotation(frame.Take(sizeof(Matrix44)));
        GuestPtr<Matrix44> back(frame.Take(sizeof(Matrix44)));
        GuestPtr<Quaternion> q(frame.Take(sizeof(Quaternion)));
        const GuestPtr<Matrix44> orientation = Orientation(fighter);
        const GuestPtr<Matrix44> root = RootBone(f);
        *saved = *orientation;
        framework::QuatFromAxisAngle(q, LoadFloat(kSpinAnglePerSpeed) * f.spinSpeed,
                                     GuestPtr<Float4>(address + offsetof(FighterRecord, spinAxis)));
        framework::QuatToMat44(rotation, q);
        framework::Mat44TransposeRotation(back, root);
        Mat44MultiplyRotation(orientation, back, rotation);
        Mat44MultiplyRotation(orientation, orientation, root);
        Mat44MultiplyRotation(orientation, orientation, saved);
        f.spinSpeed = f.spinSpeed * LoadFloat(image::kSpinDecay);
    }

    if (v[52] != 0) {
        // Knock-back: the deltas decay and move the root; no velocities.
        const float dx = f.vectorB[0] * LoadFloat(kKnockBackDecay);
        const float dz = f.vectorB[2] * LoadFloat(kKnockBackDecay);
        f.vectorB[0] = dx;
        f.vectorB[2] = dz;
        const float vy = LoadFloat(kKnockBackVertical) * (f.vectorB[1] - f.float2800);
        f.vectorB[1] = vy;
        f.bodyX = f.bodyX + dx;
        f.rootHeight = f.rootHeight + vy;
        f.bodyZ = f.bodyZ + dz;
    } else {
        const float scale = f.rootScale;
        const uint32_t m24 = OptionMask(i, kSlideOptionMask);
        if ((w & m24) != 0 && v[32] == 0 && v[4] == 0 && v[28] == 0 && v[20] == 0) {
            f.blockedSumX = (f.runVelocityX + f.vectorA[0]) * LoadFloat(kHandOverScale) + f.vectorB[0] * scale;
            f.blockedSumZ = (f.runVelocityZ + f.vectorA[2]) * LoadFloat(kHandOverScale) + f.vectorB[2] * scale;
            stepFlag = 1;
        } else {
            f.bodyX = f.bodyX + (f.runVelocityX + (f.vectorB[0] * scale + f.vectorA[0]));
            f.bodyZ = f.bodyZ + (f.runVelocityZ + (f.vectorB[2] * scale + f.vectorA[2]));
            if (optionsOn) {
                f.bodyX = f.bodyX + ox;
                f.bodyZ = f.bodyZ + oz;
            }
        }
        float u = f.vectorA[1] + f.vectorB[1];
        const int16_t airborne = f.shortVariables[9];
        if (airborne == kAirborneFree) {
            f.rootHeight = f.rootHeight + u;
            if (v[31] != 0) f.vectorB[1] = f.vectorB[1] - f.float2800 * LoadFloat(kAirborneGravityFactor);
        } else if (airborne != kAirborneHeld) {
            if (u > 0.0f) {
                if (u > LoadFloat(kLargestUpStep)) u = LoadFloat(kLargestUpStep);
            } else if (u < LoadFloat(image::kLargestDownStep)) {
                u = LoadFloat(image::kLargestDownStep);
            }
            f.rootHeight = f.rootHeight + u;
            if (v[31] != 0) f.vectorB[1] = (f.vectorB[1] - f.float2800) + og;
        }
    }

    const float lowXZ = LoadFloat(kBoxLowXZ), highXZ = LoadFloat(kBoxHighXZ);
    f.bodyX = Clamp(f.bodyX, lowXZ, highXZ);
    f.bodyZ = Clamp(f.bodyZ, lowXZ, highXZ);
    f.rootHeight = Clamp(f.rootHeight, LoadFloat(image::kBoxLowY), LoadFloat(kBoxHighY));
}
GUEST_ROUTINE_AT(0x821C5ED8, IntegrateFighterMotion);

}  // namespace game::fight
