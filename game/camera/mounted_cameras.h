// The pad-steered cameras (classes 1 and 2) and the cameras hung on a
// fighter (classes 3, 4 and 5), with the orbit derivation class 5 runs every
// frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::camera {

// Classes 1 and 2. Class 1 keeps only the input record; the three words
// before it are the reset tail that ResetCameraNode writes.
struct PadCamera {
    CameraNode node;               // +0x000
    be<float> moveSpeed;           // +0x17C  class 2: strafe speed
    be<float> forwardSpeed;        // +0x180  class 2: flight speed
    be<uint32_t> previousButtons;  // +0x184  class 2
    be<uint32_t> inputRecord;      // +0x188  the bound pad input record, 0 none
};
static_assert(offsetof(PadCamera, inputRecord) == sizeof(CameraNode) + 12 && sizeof(PadCamera) == 0x18C);

struct BoneCamera {
    CameraNode node;                               // +0x000
    be<float> reserved17C;                         // +0x17C
    be<int32_t> word180;                           // +0x180
    be<uint32_t> inputRecord;                      // +0x184
    be<int32_t> boneIndex;                         // +0x188
    GuestPtr<fight::FighterRecord> linkedFighter;  // +0x18C
    be<int32_t> placementWord;                     // +0x190  0 after every placement
    be<int32_t> word194;                           // +0x194
};
static_assert(sizeof(BoneCamera) == 0x198);

struct CommandCamera {
    CameraNode node;                               // +0x000
    be<int32_t> word17C;                           // +0x17C
    be<int32_t> boneIndex;                         // +0x180
    GuestPtr<fight::FighterRecord> linkedFighter;  // +0x184
    be<int32_t> word188;                           // +0x188
    be<float> lowerBound[3];                       // +0x18C
    be<float> upperBound[3];                       // +0x198
    be<float> rangeVectors[4][3];                  // +0x1A4
    be<int32_t> frameCount;                        // +0x1D4
    be<int32_t> frameLimit;                        // +0x1D8
    be<int32_t> counterMotion;                     // +0x1DC
};
static_assert(offsetof(CommandCamera, frameCount) == 0x1D4 && sizeof(CommandCamera) == 0x1E0);

struct ClassFiveCamera {
    CameraNode node;                               // +0x000
    be<int32_t> word17C;                           // +0x17C
    GuestPtr<fight::FighterRecord> linkedFighter;  // +0x180
    be<int32_t> word184;                           // +0x184
    be<float> pointA[3];                           // +0x188
    be<float> pointB[3];                           // +0x194
};
static_assert(sizeof(ClassFiveCamera) == 0x1A0);

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. Tuning constants of these classes; the shared
// ones (MountMaxDistance, MountDistance, MountLensValue, ResetReservedValue,
// PitchDeadZone) keep their owners' fields.
struct MountedCameraImageData {
    // Pad orbit camera, by mode (0, 1).
    float orbitSpeedStep[2] = {0.001f, 0.0005f};
    float orbitSpeedLimit[2] = {0.01f, 0.005f};
    float orbitPitchHigh[2] = {0.2f, 0.15f};
    float orbitPitchLow = -0.2f;
    float orbitCeiling = 6.0f;
    float orbitPitchUpHeight = 5.0f;
    // Pad fly camera.
    float strafeAccel = 0.01f;
    float flightAccel = 0.01f;
    float stickFlightGain = 0.5f;
    float stickTurnGain = 0.1f;
    float yawStep = 0.005f;
    float pitchStep = 0.005f;
    float forwardLimit = 0.5f;
    float backwardLimit = -0.5f;
    float lookAhead = 5.0f;
    float flyLookHeight = 1.0f;
    float flyDistance = 5.0f;
    // Fighter-mounted classes.
    float boneYawLimit = 0.5f;
    float bonePitchLowLimit = -0.25f;
    float boneYawLowLimit = -0.5f;
    float classFiveLookHeight = 1.0f;
    float classFiveDistance = 5.0f;
    float classFiveEyeDepth = -5.0f;
    float commandRangeLow = -1.0f;
    float commandRangeHigh = 1.0f;
};
inline MountedCameraImageData g_mountedCameraImageData;

// The fly camera's flight buttons when no stick is deflected (two distinct
// bits; forward wins when both are held).
inline constexpr uint32_t kFlyForwardButton = 0x0100;
inline constexpr uint32_t kFlyBackwardButton = 0x0200;

// The translation row of bone `bone` of the fighter's current bone bank. A
// host helper.
void FighterBoneTranslation(GuestPtr<fight::FighterRecord> fighter, int32_t bone, float out[3]);

// ---- pad-steered cameras --------------------------------------------------------------

void UpdatePadOrbitCamera(NodePtr node, int32_t dominant, int32_t enable);
void StepPadOrbitCamera(NodePtr node, GuestAddress input, int32_t mode);
// Inline: the free cameras unbind their pad cameras every frame.
inline void PadCameraBindInput(NodePtr node, GuestAddress input) {
    GuestPtr<PadCamera>(node.Address())->inputRecord = input;
}
void UpdatePadFlyCamera(NodePtr node, int32_t dominant, int32_t enable);
void StepPadFlyCamera(NodePtr node);
void ResetPadFlyCamera(NodePtr node);

// ---- fighter-mounted cameras --------------------------------------------------------------

void BoneCameraSetFighter(NodePtr node, GuestAddress fighter);
void BoneCameraSetBone(NodePtr node, uint32_t bone);
void BoneCameraBindInput(NodePtr node, GuestAddress input);
void UpdateBoneCamera(NodePtr node, int32_t dominant, int32_t enable);
void PlaceBoneCamera(NodePtr node);
void ResetBoneCamera(NodePtr node);
void CommandCameraSetFighter(NodePtr node, GuestAddress fighter);
void CommandCameraSetBone(NodePtr node, uint32_t bone);
void CommandCameraEnableCounterMotion(NodePtr node);
void CommandCameraDisableCounterMotion(NodePtr node);
void CommandCameraRestartFrames(NodePtr node);
void CommandCameraSetFrameLimit(NodePtr node, int32_t limit);
void CommandCameraSetLowerBoundXY(NodePtr node, float value);
void CommandCameraSetUpperBoundXY(NodePtr node, float value);
void UpdateCommandCamera(NodePtr node, int32_t dominant, int32_t enable);
void StepCommandCamera(NodePtr node);
void ResetCommandCamera(NodePtr node);
void ClassFiveCameraSetFighter(NodePtr node, GuestAddress fighter);
void ClassFiveCameraSetPointA(NodePtr node, float x, float y, float z);
void ClassFiveCameraSetPointB(NodePtr node, float x, float y, float z);
// The class-5 frame update: the orbit from the eye and the target look-at point.
void DeriveOrbitFromPositionEntry(NodePtr node);
void DeriveOrbitFromPosition(NodePtr node);
void ResetClassFiveCamera(NodePtr node);

}  // namespace game::camera
