#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/hit_launch.h"

#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

namespace native = framework::native;

constexpr GuestAddress kSpeedUnit = image::kAt82000954;       // speed per table unit
constexpr GuestAddress kPushbackFactor = image::kAt82003FF4;  // of an opponent that is down or held
constexpr GuestAddress kSpinRateUnit = image::kAt82000958;    // spin rate per table unit
constexpr uint32_t kLaunchRowStride = 16;
constexpr uint32_t kLaunchRowSpeedFactor = 76;
constexpr uint32_t kLaunchRowPitchLift = 80;
constexpr int kPushbackVariableA = 32;
constexpr int kPushbackVariableB = 4;
constexpr int kFrozenShortVariable = 9;
constexpr int16_t kTiltedPose = 17;
constexpr int kRootFrozenVariable = 21;

GuestPtr<be<float>> LaunchVelocity(GuestPtr<FighterRecord> f) {
    return GuestPtr<be<float>>(f.Address() + offsetof(FighterRecord, vectorB));
}

// The character's weight; a fighter without an info record weighs 0.
float Weight(const FighterRecord& f) { return f.link7C ? static_cast<float>(f.link7C->weight.get()) : 0.0f; }

// The root position from bone 1 of the current bone set.
void TakeRootPosition(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    const Matrix44& bone1 = *FighterBone(fighter, 1);
    f.bodyX = bone1.m[3][0];
    f.rootHeight = bone1.m[3][1];
    f.bodyZ = bone1.m[3][2];
    f.bodyW = LoadFloat(kOneAddress);
}

}  // namespace

void SetHitLaunchVelocity(GuestPtr<FighterRecord> fighter, GuestAddress reactionVector, int32_t mode, float scale) {
    FighterRecord& f = *fighter;
    FighterRecord& o = *f.opponent;
    const ReactionVector& p = *GuestPtr<ReactionVector>(reactionVector);
    const float yaw = native::Fmadd(static_cast<float>(p.yaw.get()), LoadFloat(image::kAngleUnit), o.yaw);
    float pitch = static_cast<float>(p.pitch.get()) * LoadFloat(image::kAngleUnit);
    float speed = LoadFloat(kSpeedUnit) * static_cast<float>(p.speed.get()) * scale;
    if (mode >= 0 && pitch < LoadFloat(kZeroAddress)) {
        const GuestAddress row =
            flow::GetGameState()->levelWindowTable + kLaunchRowStride * static_cast<uint32_t>(mode);
        pitch = pitch + LoadFloat(row + kLaunchRowPitchLift);
        if (pitch > LoadFloat(kZeroAddress)) pitch = LoadFloat(kZeroAddress);
        speed = speed * LoadFloat(row + kLaunchRowSpeedFactor);
    }
    if (mode != kLaunchPushApart) {
        framework::DirectionFromAngles(LaunchVelocity(fighter), speed, yaw, pitch);
    } else {
        const float own = Weight(f);
        const float other = Weight(o);
        const float a = other + LoadFloat(kHalfAddress) * other;
        const float sum = a + own;
        // Departure: unlike the console, which divided by the sum unchecked: two
        // weightless fighters push nothing (both keep their velocities).
        if (sum != 0.0f) {
            framework::DirectionFromAngles(LaunchVelocity(fighter), speed * (a / sum), yaw, pitch);
            float push = speed;
            if (o.byteVariables[kPushbackVariableA] != 0 || o.byteVariables[kPushbackVariableB] != 0)
                push = speed * LoadFloat(kPushbackFactor);
            framework::DirectionFromAngles(LaunchVelocity(f.opponent), push * (own / sum),
                                           yaw + LoadFloat(kHalfAddress), pitch);
            o.vectorB[1] = LoadFloat(kZeroAddress);
        }
    }
    f.launchCopyX = f.vectorB[0];
    f.runThresholdBase = f.vectorB[1];
    f.launchCopyZ = f.vectorB[2];
    f.launchCopyW = f.vectorBW;
}
GUEST_ROUTINE_AT(0x821C6530, SetHitLaunchVelocity);

void SetHitSpinAxis(GuestPtr<FighterRecord> fighter, GuestAddress hitData) {
    FighterRecord& f = *fighter;
    const HitDataRecord& h = *GuestPtr<HitDataRecord>(hitData);
    const GuestAddress row = kSpinDirectionTableAddress + 8u * (static_cast<uint16_t>(h.flags.get()) & 15u);
    const native::Vec4 planar{LoadFloat(row), LoadFloat(row + 4), LoadFloat(kZeroAddress), LoadFloat(kOneAddress)};
    const native::Vec4 d = native::TransformNormal(native::Load(*FighterBone(f.opponent, 0)), planar);
    native::Vec4 facing{0.0f, LoadFloat(kZeroAddress), 0.0f, 0.0f};
    native::AngleSinCos(f.opponent->yaw, facing.x, facing.z);
    native::Vec4 axis = native::Cross3(d, facing);
    // Departure: a fighter without a chosen reaction vector spins at rate 0.0 (the
    // console read the speed through the word unchecked).
    const float speed =
        f.reactionVector != 0 ? static_cast<float>(GuestPtr<ReactionVector>(f.reactionVector)->speed.get()) : 0.0f;
    float rate = LoadFloat(kSpinRateUnit) * speed;
    // A degenerate axis (none at all, or one not a number) spins at rate 0 about the up axis whatever the
    // shortest axis value says: turned into a rotation, it would make the fighter's bones not a number.
    const float length = std::sqrt(native::LengthSq3(axis));
    if (!(length > 0.0f) || length < LoadFloat(image::kShortestSpinAxis)) {
        axis = {LoadFloat(kZeroAddress), LoadFloat(kOneAddress), LoadFloat(kZeroAddress), LoadFloat(kOneAddress)};
        rate = LoadFloat(kZeroAddress);
    }
    f.spinSpeed = rate;
    f.spinAxis[0] = axis.x;
    f.spinAxis[1] = axis.y;
    f.spinAxis[2] = axis.z;
    f.spinAxis[3] = axis.w;
}
GUEST_ROUTINE_AT(0x821C89F0, SetHitSpinAxis);

void FreezeFighterRootMatrix(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    f.spinSpeed = LoadFloat(kZeroAddress);
    GuestPtr<Matrix44>& frozen = f.poseState.bone1Rotation;
    if (f.shortVariables[kFrozenShortVariable] == kTiltedPose) {
        TakeRootPosition(fighter);
        f.orientation = f.bodyTiltMatrix;
    } else if (!frozen) {
        TakeRootPosition(fighter);
        // The root's rotation relative to bone 0, turned onto the root's axes.
        static constexpr native::Mat44 kRootAxes{{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}};
        const native::Mat44 a = native::TransposeRotation(native::Load(*FighterBone(fighter, 0)));
        const native::Mat44 r = native::MultiplyRotation(a, native::Load(*FighterBone(fighter, 2)));
        native::Store(f.orientation, native::MultiplyRotation(r, kRootAxes));
    }
    frozen = GuestPtr<Matrix44>(fighter.Address() + offsetof(FighterRecord, orientation));
    SetFighterByteVariable(fighter, kRootFrozenVariable, 1, 4);
}
GUEST_ROUTINE_AT(0x821CAF78, FreezeFighterRootMatrix);

}  // namespace game::fight
