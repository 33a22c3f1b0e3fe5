// Data shared by the pose routines: the transform record the sampler and the
// blends work on, the guest page of the pose globals, the image constants
// whose place in the game image is not known, and the host forms the hot
// paths compute in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/records/fighter_constants.h"
#include "game/framework/math/math_native.h"
#include "game/records/data_pages.h"
#include "game/records/fighter_pose.h"
#include "guest/kit.h"

namespace game::fight {

// ---- the transform record --------------------------------------------------------

// A rotation, translation and scale: what the sampler writes per node and the
// pose blends combine.
struct BoneTransform {
    Float4 q;  // +0x00  quaternion (x, y, z, w)
    Float4 t;  // +0x10  translation
    Float4 s;  // +0x20  scale
};
static_assert(offsetof(BoneTransform, t) == 0x10);
static_assert(offsetof(BoneTransform, s) == 0x20);
static_assert(sizeof(BoneTransform) == 48);

// ---- the pose globals' page --------------------------------------------------------
//
// Guest data written by the sampler and the pose build and read by the fix-ups;
// shared, unlocked scratch of the main thread, used by the fighters in turn.

struct PoseGlobals {
    Matrix44 boneScratch;    // +0x00  BoneScratchMatrix: running parent of the concatenation
    Float4 armTargetA;       // +0x40  ArmTargetA
    Float4 armTargetB;       // +0x50  ArmTargetB
    Float4 footPositionA;    // +0x60  FootPositionA
    Float4 footPositionB;    // +0x70  FootPositionB
    be<float> motionPhaseA;  // +0x80  MotionPhaseA
    be<float> motionPhaseB;  // +0x84  MotionPhaseB
};
static_assert(offsetof(PoseGlobals, armTargetA) == 0x40);
static_assert(offsetof(PoseGlobals, footPositionA) == 0x60);
static_assert(offsetof(PoseGlobals, motionPhaseA) == 0x80);
static_assert(sizeof(PoseGlobals) == 0x88);

inline GuestPtr<PoseGlobals> Pose() { return GuestPtr<PoseGlobals>(kPoseDataPage); }

// ---- constants of the game image ----------------------------------------------------

// The threshold below which a weight counts as absent (its address is in
// pose_state.h).
inline float PoseWeightEpsilon() { return LoadFloat(kPoseWeightEpsilonAddress); }

inline constexpr int kChannelTypeCount = 44;

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory.
// Read-only data of the game image whose addresses are not known: the image
// loader (or a test) fills them. Nothing here has a default: an unfilled
// value reads 0. The quarter turn the skeleton update smooths with and the
// toe's rest angle are the math routines' quarter turns; the aim's default
// smoothing rate is the contact tolerance.
struct PoseImageData {
    // Limbs and blends.
    float poseLengthEpsilon;
    float hingeAxisFactor;
    float cosineLawFactor;
    float blendRowEpsilon;
    // Skeleton update.
    float groundSmoothingKeep;
    float footDropLimit;
    float legReachUpright;
    float legReachInverted;
    float torsoProbeDistance;
    float torsoDropOffset;
    float torsoTiltLimitA[2];  // cosine, sine
    float torsoTiltLimitB[2];
    float footProbeX;
    float footProbeY;
    float footRestAngle;
    float footContactTolerance;
    float footReachSquared;
    float footAngleMin;
    float footAngleMax;
    float toeOffsetX;
    float toeLength;
    float toeAngleMin;
    // Pose build.
    float phaseWrapLow;
    float slotDetachWeight;
    float legEndRestRotation[4];
    float legEndRestOffsetA[4];
    float legEndRestOffsetB[4];
    float slotTwistA[4];
    float slotTwistB[4];
    float standardBoneOffsets[30][4];  // per bone, indexed by bone - 2
    // Aim.
    float aimMinDistanceSq;
    float aimAngle1High, aimAngle1Low;
    float aimWrapWindowLow, aimWrapWindowHigh;
    float aimAngle2High, aimAngle2Low;
    float aimShareBones23, aimShareBone4, aimShareBone5;
    float aimLimitBones23High, aimLimitBones23Low;
    float aimLimitBone4High, aimLimitBone4Low;
    float aimLimitBone5High, aimLimitBone5Low;
    float aimTiltBones23;
    float aimTiltBone4Negative, aimTiltBone4Positive;
    float aimTiltBone5Negative, aimTiltBone5Positive;
    float aimStepDefault;
    // Sampler.
    float angleStep;
    float translationScale;
    float translationScaleAlt;
    float translationScale23;
    float scaleStep;
    float secondRateFactor;
    float secondRateLengthOffset;
    uint32_t hierarchicalChannels[kChannelTypeCount];
    uint32_t modelSpaceChannels[kChannelTypeCount];
    uint32_t sideNodeChannels[kChannelTypeCount];
    // Ground support and foot clearance.
    float footLevelTolerance;
    float contactTolerance;  // also the aim's default smoothing rate
    float tripodRadius;
    float tripodCosine;
    float tripodSine;
    float forwardProbeDistance;
    float supportHeightScale;
    uint8_t supportBoneTable[kSupportPointCount];
    float footProbeOffsetX;
    float footProbeOffsetY1;
    float footProbeOffsetY2;
    // Set-up from the model.
    float upperBodyScaleFactor;
    float lowerBodyScaleFactor;
    int8_t bonePairTable[kIkTargetCount][4];
    // Replay poses.
    float packedPoseScale;
    float packedPoseInverseScale;
    // Node controllers and particle chains.
    float particleScales[4];    // weight, damping, elevation and heading units of a particle node
    float attachmentLimits[9];  // the attachment particles' fixed values, in the build's order
    float coneAngleScale;
    float swingStep;
    float minAimLengthSq;
    float lookHeadingMin, lookHeadingMax;
    float lookPitchMin, lookPitchMax;
    float swingFlipZ;
    float swingHalfCosLow;
    float defaultScaleVector[4];
    float rootAngleFactor;    // quaternion half-angle to the published root turn
    float modelGroundHeight;  // the ground height of models that are not fighters
    float upperHitBound;      // a contact counts below this segment parameter
    uint32_t secondaryChannels[kChannelTypeCount];
};
inline PoseImageData g_poseImageData{};

// ---- host-side: the transform on host floats ---------------------------------------------

struct Xform {
    framework::native::Vec4 q, t, s;
};

inline Xform LoadXform(const BoneTransform& r) {
    return {framework::native::Load(r.q), framework::native::Load(r.t), framework::native::Load(r.s)};
}

inline void StoreXform(BoneTransform& r, const Xform& x) {
    framework::native::Store(r.q, x.q);
    framework::native::Store(r.t, x.t);
    framework::native::Store(r.s, x.s);
}

}  // namespace game::fight
