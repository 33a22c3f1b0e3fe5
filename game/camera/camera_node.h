// The camera node: the orbit camera every camera of the game is built on. A
// node looks at a point from a distance and three angles (pitch, yaw, roll, in
// turns); each quantity has a target that behaviours set and a current value
// that follows it per update. Also the node's initialisation, view matrices,
// blending and motion steps, and the small angle functions the cameras share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/camera.h"
#include "game/framework/math/math_routines.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::camera {

using framework::Float4;
using framework::Matrix44;

// {min, max, speed, acceleration} of one camera quantity.
struct CameraMotionLimits {
    be<float> min;           // +0x00
    be<float> max;           // +0x04
    be<float> speed;         // +0x08
    be<float> acceleration;  // +0x0C
};
static_assert(sizeof(CameraMotionLimits) == 16);

// The camera class. The reserved words before targetPitch, before
// targetLookAt, before weight and before enabled keep the places other code
// fixes for those fields; everything else follows in its own order.
struct CameraNode {
    be<uint32_t> vtable;                // +0x000  the camera class
    be<float> fovScale;                 // +0x004  lens value
    be<float> extraScalar;              // +0x008
    Float4 position;                    // +0x00C  eye position
    be<int32_t> classId;                // +0x01C  camera class 0..7
    be<float> auxValue;                 // +0x020
    be<uint32_t> reserved24[4];         // +0x024
    be<float> targetPitch;              // +0x034
    be<float> targetYaw;                // +0x038
    be<float> targetRoll;               // +0x03C
    be<uint32_t> reserved40;            // +0x040
    Float4 targetLookAt;                // +0x044  (z at +0x4C)
    be<float> targetDistance;           // +0x054
    be<int32_t> groundMode;             // +0x058  1 no floor, 2 fixed floor, else above the ground
    be<float> floorHeight;              // +0x05C
    be<int32_t> padNudgeWord;           // +0x060
    be<float> padNudgeValue;            // +0x064
    be<float> auxRate;                  // +0x068
    be<float> angleRate;                // +0x06C
    be<float> followRate;               // +0x070
    be<int32_t> reserved74;             // +0x074
    be<uint32_t> reserved78[2];         // +0x078
    be<float> weight;                   // +0x080  blend weight as a child
    be<float> reserved84[3];            // +0x084
    be<int32_t> reserved90[3];          // +0x090
    be<float> reserved9C[3];            // +0x09C
    be<float> pitchExtra;               // +0x0A8
    be<float> yawExtra;                 // +0x0AC
    be<float> rollExtra;                // +0x0B0
    be<float> lookAtOffset[3];          // +0x0B4
    be<float> distanceExtra;            // +0x0C0
    be<float> lookAt[3];                // +0x0C4  current look-at point
    be<float> distance;                 // +0x0D0
    be<float> pitch;                    // +0x0D4
    be<float> yaw;                      // +0x0D8
    be<float> roll;                     // +0x0DC
    be<int32_t> childIndex;             // +0x0E0
    char name[16];                      // +0x0E4
    be<int32_t> padMode;                // +0x0F4
    be<uint32_t> reservedF8[8];         // +0x0F8
    be<int32_t> enabled;                // +0x118  pad control on (1) or off (0)
    be<float> reserved11C[3];           // +0x11C
    be<float> reserved128[3];           // +0x128
    be<int32_t> classResetWord;         // +0x134  0 after the class resets
    be<float> classResetFloat;          // +0x138  1.0 after the class resets
    CameraMotionLimits pitchLimits;     // +0x13C
    CameraMotionLimits yawLimits;       // +0x14C
    CameraMotionLimits rollLimits;      // +0x15C
    CameraMotionLimits distanceLimits;  // +0x16C
};
static_assert(offsetof(CameraNode, classId) == 28);
static_assert(offsetof(CameraNode, targetPitch) == 52 && offsetof(CameraNode, targetYaw) == 56);
static_assert(offsetof(CameraNode, targetRoll) == 60);
static_assert(offsetof(CameraNode, targetLookAt) == 68 && offsetof(CameraNode, targetLookAt.z) == 76);
static_assert(offsetof(CameraNode, targetDistance) == 84);
static_assert(offsetof(CameraNode, groundMode) == 88 && offsetof(CameraNode, floorHeight) == 92);
static_assert(offsetof(CameraNode, weight) == 128);
static_assert(offsetof(CameraNode, enabled) == 280);
static_assert(offsetof(CameraNode, distanceLimits) == 0x16C);
static_assert(sizeof(CameraNode) == 0x17C);

// The slots of the camera class's operation table.
enum CameraNodeSlot : uint32_t {
    kSlotDestroy = 0,
    kSlotViewMatrix = 1,
    kSlotViewMatrixNoRoll = 2,
    kSlotSetFovScale = 3,
    kSlotAddPositionX = 4,
    kSlotAddPositionY = 5,
    kSlotAddPositionZ = 6,
    kSlotAddLookAtX = 7,
    kSlotAddLookAtY = 8,
    kSlotAddLookAtZ = 9,
    kSlotSetPosition = 10,
    kSlotAddPosition = 11,
    kSlotSetExtraScalar = 12,
    kSlotSetLookAt = 13,
    kSlotSetTargetLookAt = 14,
    kSlotGetFovScale = 15,
    kSlotGetPositionX = 16,
    kSlotGetPositionY = 17,
    kSlotGetPositionZ = 18,
    kSlotFrameUpdate = 19,
    kSlotPreBlend = 20,
    kSlotClassReset = 21,
    kSlotBindInput = 22,
    kSlotSetPositionX = 23,
    kSlotSetPositionY = 24,
    kSlotSetPositionZ = 25,
    kSlotGetExtraScalar = 26,
    kSlotGetPositionVec = 27,
    kSlotPlaceOnOrbitFree = 28,
    kSlotPlaceOnOrbitAboveGround = 29,
    kCameraNodeSlotCount = 30,
};

// ---- guest data without a known address --------------------------------------------

struct CameraGlobals {
    be<float> cameraSharedScalar;  // +0x00  CameraSharedScalar, written by InitCameraNode
    uint8_t altTimingFlag;         // +0x04  AltTimingFlag: the slower alternative timing (0 by default)
    uint8_t frameTimingFlagA;      // +0x05  FrameTimingFlagA (0 by default)
    uint8_t pad_06[2];             // +0x06
};
static_assert(sizeof(CameraGlobals) == 8);

inline GuestPtr<CameraGlobals> GetCameraGlobals() { return GuestPtr<CameraGlobals>(kCameraDataPage); }

// ---- host-side: image constants ------------------------------------------------------
// Host memory, not guest memory. Tuning constants of the camera whose places in
// the image are not known; the loader or a test may overwrite them.
struct CameraImageData {
    float padNudgeValue = 1.0f;
    float padSpeedStep = 0.002f;
    float padSpeedMax = 0.02f;
    float padSpeedMin = -0.02f;
    float padDistanceDecay = 0.9f;
    float defaultFloorHeight = 0.1f;
    float defaultPitchMin = -0.24f;
    float defaultPitchMax = 0.24f;
    float sharedScalarInit = 1.0f;
    float resetReservedValue = 0.0f;
    float mountLensValue = 1.0f;
    float mountDistance = 5.0f;
    float mountMaxDistance = 50.0f;
    float floorFollowRate = 0.25f;
    float shiftThreshold = 0.001f;      // K of the view evaluation's shifts
    float shakeStartThreshold = 0.0f;   // T0
    float shakeStartScale = 1.0f;       // S
    float shakeSnapThreshold = 0.001f;  // T1
    float shakeDecayExponent = 2.0f;    // E
};
inline CameraImageData g_cameraImageData;

// ---- accessors ------------------------------------------------------------------------

using NodePtr = GuestPtr<CameraNode>;
using FloatPtr = framework::FloatPtr;

void CameraSetFovScale(NodePtr node, float value);
float CameraGetFovScale(NodePtr node);
void CameraSetExtraScalar(NodePtr node, float value);
float CameraGetExtraScalar(NodePtr node);
void CameraSetPositionX(NodePtr node, float value);
void CameraSetPositionY(NodePtr node, float value);
void CameraSetPositionZ(NodePtr node, float value);
void CameraSetPosition(NodePtr node, float x, float y, float z);
void CameraSetPositionVec(NodePtr node, GuestPtr<Float4> v);
void CameraAddPositionX(NodePtr node, float value);
void CameraAddPositionY(NodePtr node, float value);
void CameraAddPositionZ(NodePtr node, float value);
void CameraAddPosition(NodePtr node, float x, float y, float z);
// Inline, as CameraSetTargetLookAt: the camera works reach them through the
// class table every frame (CallVirtualDirect).
inline float CameraGetPositionX(NodePtr node) { return node->position.x; }
inline float CameraGetPositionY(NodePtr node) { return node->position.y; }
inline float CameraGetPositionZ(NodePtr node) { return node->position.z; }
void CameraGetPositionVec(NodePtr node, FloatPtr out);
void CameraSetTargetPitch(NodePtr node, float value);  // 0x822006F8 (also called CameraSetFocusX)
void CameraSetTargetYaw(NodePtr node, float value);    // 0x82200700 (also called CameraSetFocusY)
void CameraSetTargetRoll(NodePtr node, float value);   // 0x82200708 (also called CameraSetFocusZ)
void CameraSetTargetAngles(NodePtr node, float pitch, float yaw, float roll);
void CameraAddTargetPitch(NodePtr node, float value);  // 0x82200720 (also called CameraAddFocusX)
void CameraAddTargetYaw(NodePtr node, float value);    // 0x82200730 (also called CameraAddFocusY)
void CameraAddTargetRoll(NodePtr node, float value);
// CameraGetTargetPitch, CameraGetTargetYaw: in the camera door (game/doors/camera.h), which lower rooms call them
// through.
float CameraGetTargetRoll(NodePtr node);
void CameraSetTargetLookAtX(NodePtr node, float value);
void CameraSetTargetLookAtY(NodePtr node, float value);
// The z of the target look-at point is set through the shared float setter
// SetObjectFloat76 (one store to +76 of any object).
void SetObjectFloat76(GuestAddress object, float value);
inline void CameraSetTargetLookAt(NodePtr node, float x, float y, float z) {
    CameraNode& n = *node;
    n.targetLookAt.x = x;
    n.targetLookAt.y = y;
    n.targetLookAt.z = z;
}
void CameraSetTargetLookAtVec(NodePtr node, GuestPtr<Float4> v);
void CameraAddTargetLookAtX(NodePtr node, float value);  // 0x82200760 (also called CameraAddOffsetX)
void CameraAddTargetLookAtY(NodePtr node, float value);  // 0x82200770 (also called CameraAddOffsetY)
void CameraAddTargetLookAtZ(NodePtr node, float value);  // 0x82200780 (also called CameraAddOffsetZ)
float CameraGetTargetLookAtX(NodePtr node);              // 0x82200A08 (also called CameraGetOffsetX)
float CameraGetTargetLookAtY(NodePtr node);              // 0x82200A10 (also called CameraGetOffsetY)
float CameraGetTargetLookAtZ(NodePtr node);              // 0x82200A18 (also called CameraGetOffsetZ)
void CameraGetTargetLookAtVec(NodePtr node, FloatPtr out);
void CameraSetLookAtX(NodePtr node, float value);
void CameraSetLookAtY(NodePtr node, float value);
void CameraSetLookAtZ(NodePtr node, float value);
void CameraSetLookAt(NodePtr node, float x, float y, float z);
void CameraAddLookAtX(NodePtr node, float value);
void CameraAddLookAtY(NodePtr node, float value);
void CameraAddLookAtZ(NodePtr node, float value);
float CameraGetLookAtX(NodePtr node);
float CameraGetLookAtY(NodePtr node);
float CameraGetLookAtZ(NodePtr node);
void CameraSetPitch(NodePtr node, float value);
void CameraSetYaw(NodePtr node, float value);
void CameraSetRoll(NodePtr node, float value);
float CameraGetPitch(NodePtr node);
float CameraGetYaw(NodePtr node);
float CameraGetRoll(NodePtr node);
void CameraSetTargetDistance(NodePtr node, float value);  // 0x82200818 (also called CameraSetViewAngle)
void CameraAddTargetDistance(NodePtr node, float value);  // 0x82200A40 (also called CameraAddViewAngle)
float CameraGetTargetDistance(NodePtr node);              // 0x82200A38 (also called CameraGetViewAngle)
void CameraSetAngleRate(NodePtr node, float value);
void CameraSetFollowRate(NodePtr node, float value);
// Also called CameraSetUniformScale.
void CameraSetRates(NodePtr node, float value);
void CameraSetPitchMin(NodePtr node, float value);
void CameraSetPitchMax(NodePtr node, float value);
void CameraSetPitchSpeed(NodePtr node, float value);
void CameraSetPitchAccel(NodePtr node, float value);
float CameraGetPitchSpeed(NodePtr node);
void CameraSetYawSpeed(NodePtr node, float value);
void CameraSetYawAccel(NodePtr node, float value);
float CameraGetYawSpeed(NodePtr node);
void CameraSetRollSpeed(NodePtr node, float value);
void CameraSetRollAccel(NodePtr node, float value);
void CameraSetAngleMinima(NodePtr node, float pitch, float yaw, float roll);
void CameraSetAngleMaxima(NodePtr node, float pitch, float yaw, float roll);
void CameraSetAngleSpeeds(NodePtr node, float pitch, float yaw, float roll);
void CameraSetAngleAccels(NodePtr node, float pitch, float yaw, float roll);
void CameraSetDistanceMin(NodePtr node, float value);
void CameraSetDistanceMax(NodePtr node, float value);
void CameraSetDistanceSpeed(NodePtr node, float value);
void CameraSetDistanceAccel(NodePtr node, float value);
float CameraGetDistanceSpeed(NodePtr node);
void CameraSetLookAtOffset(NodePtr node, float x, float y, float z);
void CameraSetAuxValue32(NodePtr node, float value);
void CameraSetModeTwo(NodePtr node);  // 0x82200AD0
void CameraSetModeThree(NodePtr node);
// Also called CameraSetAuxValue.
void CameraSetFloorHeight(NodePtr node, float value);  // 0x82200AC8
void CameraSetEnabled(NodePtr node);                   // 0x82200B00
void CameraClearEnabled(NodePtr node);                 // 0x82200AF0
void CameraSetClassId(NodePtr node, int32_t classId);
int32_t CameraGetClassId(NodePtr node);
void CameraSetChildIndex(NodePtr node, int32_t index);
// Keeps at most 15 characters and always terminates the name.
void CameraSetName(NodePtr node, GuestAddress text);

// The pad nudge: turns the yaw and pitch speeds with the shoulder buttons of
// the pad input record `input` (its first word is the button mask).
void NudgeCameraFromPad(NodePtr node, GuestAddress input);

// ---- initialisation and view matrices ------------------------------------------------

void InitCameraNode(NodePtr node);
void ResetCameraNode(NodePtr node);
// Rows 0 to 2 and column 3 of `out` = Rz(roll) x Rx(pitch) x Ry(yaw); the
// translation row stays.
void Mat44FromCameraAngles(GuestPtr<Matrix44> out, float pitch, float yaw, float roll);
void CameraGetViewMatrix(NodePtr node, GuestPtr<Matrix44> out);
void CameraGetViewMatrixNoRoll(NodePtr node, GuestPtr<Matrix44> out);

// The steps the class resets share (host helpers, not routines of their own):
// the target look-at point (0, height, 0) through its setters, the current
// look-at point at the origin and the target distance; the three rates 1.0;
// the current and target angles 0.0 (pitch, yaw, roll, each current first).
void ResetNodeLookAt(NodePtr node, float lookHeight, float distance);
void ResetNodeRates(NodePtr node);
void ResetNodeAngles(NodePtr node);

// ---- blending and motion --------------------------------------------------------------

// Folds `src` into `dst`: angles spherically by `t`, linear values by `w`.
void BlendCameraNode(NodePtr dst, NodePtr src, float t, float w);
void UpdateCameraMotion(NodePtr node, int32_t holdCheck);
void FollowCameraTargetsLinear(NodePtr node, int32_t holdCheck);
void PlaceCameraOnOrbit(NodePtr node, int32_t groundFloor);

// ---- angle and step functions ----------------------------------------------------------

float WrapAngle(float x);
// Wraps by truncation (the framework's WrapSignedUnit rule and limit).
float WrapAngleBySign(float x);
float StepToward(float d, float rate, float maxStep, float minStep);
float GetPitchBetweenPoints(GuestPtr<Float4> a, GuestPtr<Float4> b);
void GetAnglesBetweenPoints(GuestPtr<Float4> a, GuestPtr<Float4> b, FloatPtr outPitch, FloatPtr outYaw,
                            FloatPtr outRoll, FloatPtr outDistance);
int32_t CountDecimalChars(int32_t n);  // 0x82201818

}  // namespace game::camera
