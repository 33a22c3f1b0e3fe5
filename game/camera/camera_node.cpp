// The camera node: accessors, pad nudge, initialisation, view matrices,
// blending, the motion steps and the camera's angle functions.
#include "game/camera/camera_node.h"

#include <cmath>
#include <cstring>

#include "game/doors/fight.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/records/game_state.h"
#include "game/records/vectors.h"

namespace game::camera {

using framework::Quaternion;

namespace {

GuestPtr<Float4> AsFloat4(GuestAddress at) { return GuestPtr<Float4>(at); }
FloatPtr FieldPtr(NodePtr node, size_t offset) { return FloatPtr(node.Address() + static_cast<GuestAddress>(offset)); }

int32_t Truncate(float x) { return ConvertToS32Saturating(static_cast<double>(x)); }

// A rate not greater than 0.0 (NaN included) becomes 0.0, one not less than
// 1.0 becomes 1.0; the result is stored back.
float ClampRate(be<float>& field) {
    float r = field;
    if (!(r > 0.0f)) r = 0.0f;
    if (!(r < 1.0f)) r = 1.0f;
    field = r;
    return r;
}

// Moves `target` by `speed` unless the step would reach or cross the limit
// in its direction; a NaN speed moves nothing.
void StepLimited(be<float>& target, const CameraMotionLimits& limits) {
    float speed = limits.speed;
    float n = static_cast<float>(target) + speed;
    if (speed < 0.0f) {
        if (n > static_cast<float>(limits.min)) target = n;
    } else {
        if (n < static_cast<float>(limits.max)) target = n;
    }
}

// The maximum first, then the minimum, which wins when the two cross.
void ClampToLimits(be<float>& target, const CameraMotionLimits& limits) {
    if (static_cast<float>(limits.max) < static_cast<float>(target)) target = static_cast<float>(limits.max);
    if (static_cast<float>(target) < static_cast<float>(limits.min)) target = static_cast<float>(limits.min);
}

void Follow(be<float>& current, float target, float rate) {
    float c = current;
    current = std::fmaf(target - c, rate, c);
}

using framework::GameHoldWord;

// Puts the eye on the orbit around `centre` with radius r from the sines and
// cosines of pitch + 0.5 and yaw (x and z only; y is the caller's).
void PlaceOrbitXZ(NodePtr node, const float centre[3], float sinY, float cosP, float cosY, float r) {
    node->position.x = std::fmaf(-(sinY * cosP), r, centre[0]);
    node->position.z = std::fmaf(-(cosP * cosY), r, centre[2]);
}

// Re-derives the four targets from the orbit centre and the eye.
void RederiveTargets(NodePtr node, const float centre[3]) {
    GuestStackFrame frame(16);
    GuestPtr<Float4> c = frame.Alloc<Float4>();
    c->x = centre[0];
    c->y = centre[1];
    c->z = centre[2];
    c->w = 1.0f;
    GetAnglesBetweenPoints(
        c, AsFloat4(node.Address() + offsetof(CameraNode, position)), FieldPtr(node, offsetof(CameraNode, targetPitch)),
        FieldPtr(node, offsetof(CameraNode, targetYaw)), FieldPtr(node, offsetof(CameraNode, targetRoll)),
        FieldPtr(node, offsetof(CameraNode, targetDistance)));
}

void ResetLimits(CameraMotionLimits& limits, float min, float max) {
    limits.min = min;
    limits.max = max;
    limits.speed = 0.0f;
    limits.acceleration = 0.0f;
}

// The four fields a class that resets with ResetCameraNode keeps right behind
// the node part.
struct CameraNodeResetTail {
    be<float> values[2];   // +0x00
    be<int32_t> words[2];  // +0x08
};
static_assert(sizeof(CameraNodeResetTail) == 16);

}  // namespace

// ---- the target angles and look-at point ------------------------------------------------

void CameraSetTargetPitch(NodePtr node, float value) { node->targetPitch = value; }
GUEST_ROUTINE_AT(0x822006F8, CameraSetTargetPitch);
void CameraSetTargetYaw(NodePtr node, float value) { node->targetYaw = value; }
GUEST_ROUTINE_AT(0x82200700, CameraSetTargetYaw);
void CameraSetTargetRoll(NodePtr node, float value) { node->targetRoll = value; }
GUEST_ROUTINE_AT(0x82200708, CameraSetTargetRoll);
void CameraAddTargetPitch(NodePtr node, float value) { node->targetPitch = node->targetPitch + value; }
GUEST_ROUTINE_AT(0x82200720, CameraAddTargetPitch);
void CameraAddTargetYaw(NodePtr node, float value) { node->targetYaw = node->targetYaw + value; }
GUEST_ROUTINE_AT(0x82200730, CameraAddTargetYaw);
void CameraAddTargetLookAtX(NodePtr node, float value) { node->targetLookAt.x = node->targetLookAt.x + value; }
GUEST_ROUTINE_AT(0x82200760, CameraAddTargetLookAtX);
void CameraAddTargetLookAtY(NodePtr node, float value) { node->targetLookAt.y = node->targetLookAt.y + value; }
GUEST_ROUTINE_AT(0x82200770, CameraAddTargetLookAtY);
void CameraAddTargetLookAtZ(NodePtr node, float value) { node->targetLookAt.z = node->targetLookAt.z + value; }
GUEST_ROUTINE_AT(0x82200780, CameraAddTargetLookAtZ);
void CameraSetTargetDistance(NodePtr node, float value) { node->targetDistance = value; }
GUEST_ROUTINE_AT(0x82200818, CameraSetTargetDistance);
float CameraGetTargetPitch(NodePtr node) { return node->targetPitch; }
GUEST_ROUTINE_AT(0x822009C8, CameraGetTargetPitch);
float CameraGetTargetLookAtX(NodePtr node) { return node->targetLookAt.x; }
GUEST_ROUTINE_AT(0x82200A08, CameraGetTargetLookAtX);
float CameraGetTargetLookAtY(NodePtr node) { return node->targetLookAt.y; }
GUEST_ROUTINE_AT(0x82200A10, CameraGetTargetLookAtY);
float CameraGetTargetLookAtZ(NodePtr node) { return node->targetLookAt.z; }
GUEST_ROUTINE_AT(0x82200A18, CameraGetTargetLookAtZ);
float CameraGetTargetDistance(NodePtr node) { return node->targetDistance; }
GUEST_ROUTINE_AT(0x82200A38, CameraGetTargetDistance);
void CameraAddTargetDistance(NodePtr node, float value) { node->targetDistance = node->targetDistance + value; }
GUEST_ROUTINE_AT(0x82200A40, CameraAddTargetDistance);
void CameraSetFloorHeight(NodePtr node, float value) { node->floorHeight = value; }
GUEST_ROUTINE_AT(0x82200AC8, CameraSetFloorHeight);
void CameraSetModeTwo(NodePtr node) { node->groundMode = 2; }
GUEST_ROUTINE_AT(0x82200AD0, CameraSetModeTwo);
void CameraClearEnabled(NodePtr node) { node->enabled = 0; }
GUEST_ROUTINE_AT(0x82200AF0, CameraClearEnabled);
void CameraSetEnabled(NodePtr node) { node->enabled = 1; }
GUEST_ROUTINE_AT(0x82200B00, CameraSetEnabled);

// ---- accessors without a known address -----------------------------------------------------

void CameraSetFovScale(NodePtr node, float value) { node->fovScale = value; }
GUEST_ROUTINE(CameraSetFovScale);
float CameraGetFovScale(NodePtr node) { return node->fovScale; }
GUEST_ROUTINE(CameraGetFovScale);
void CameraSetExtraScalar(NodePtr node, float value) { node->extraScalar = value; }
GUEST_ROUTINE(CameraSetExtraScalar);
float CameraGetExtraScalar(NodePtr node) { return node->extraScalar; }
GUEST_ROUTINE(CameraGetExtraScalar);
void CameraSetPositionX(NodePtr node, float value) { node->position.x = value; }
GUEST_ROUTINE(CameraSetPositionX);
void CameraSetPositionY(NodePtr node, float value) { node->position.y = value; }
GUEST_ROUTINE(CameraSetPositionY);
void CameraSetPositionZ(NodePtr node, float value) { node->position.z = value; }
GUEST_ROUTINE(CameraSetPositionZ);
void CameraSetPosition(NodePtr node, float x, float y, float z) {
    node->position.x = x;
    node->position.y = y;
    node->position.z = z;
}
GUEST_ROUTINE(CameraSetPosition);
void CameraSetPositionVec(NodePtr node, GuestPtr<Float4> v) {
    node->position.x = static_cast<float>(v->x);
    node->position.y = static_cast<float>(v->y);
    node->position.z = static_cast<float>(v->z);
    node->position.w = 1.0f;
}
GUEST_ROUTINE(CameraSetPositionVec);
void CameraAddPositionX(NodePtr node, float value) { node->position.x = node->position.x + value; }
GUEST_ROUTINE(CameraAddPositionX);
void CameraAddPositionY(NodePtr node, float value) { node->position.y = node->position.y + value; }
GUEST_ROUTINE(CameraAddPositionY);
void CameraAddPositionZ(NodePtr node, float value) { node->position.z = node->position.z + value; }
GUEST_ROUTINE(CameraAddPositionZ);
void CameraAddPosition(NodePtr node, float x, float y, float z) {
    node->position.x = node->position.x + x;
    node->position.y = node->position.y + y;
    node->position.z = node->position.z + z;
}
GUEST_ROUTINE(CameraAddPosition);
GUEST_ROUTINE(CameraGetPositionX);
GUEST_ROUTINE(CameraGetPositionY);
GUEST_ROUTINE(CameraGetPositionZ);
void CameraGetPositionVec(NodePtr node, FloatPtr out) {
    out[0] = static_cast<float>(node->position.x);
    out[1] = static_cast<float>(node->position.y);
    out[2] = static_cast<float>(node->position.z);
}
GUEST_ROUTINE(CameraGetPositionVec);
void CameraSetTargetAngles(NodePtr node, float pitch, float yaw, float roll) {
    node->targetPitch = pitch;
    node->targetYaw = yaw;
    node->targetRoll = roll;
}
GUEST_ROUTINE(CameraSetTargetAngles);
void CameraAddTargetRoll(NodePtr node, float value) { node->targetRoll = node->targetRoll + value; }
GUEST_ROUTINE(CameraAddTargetRoll);
float CameraGetTargetYaw(NodePtr node) { return node->targetYaw; }
GUEST_ROUTINE(CameraGetTargetYaw);
float CameraGetTargetRoll(NodePtr node) { return node->targetRoll; }
GUEST_ROUTINE(CameraGetTargetRoll);
void CameraSetTargetLookAtX(NodePtr node, float value) { node->targetLookAt.x = value; }
GUEST_ROUTINE(CameraSetTargetLookAtX);
void CameraSetTargetLookAtY(NodePtr node, float value) { node->targetLookAt.y = value; }
GUEST_ROUTINE(CameraSetTargetLookAtY);
void SetObjectFloat76(GuestAddress object, float value) { StoreFloat(object + 76, value); }
GUEST_ROUTINE(SetObjectFloat76);
GUEST_ROUTINE(CameraSetTargetLookAt);
void CameraSetTargetLookAtVec(NodePtr node, GuestPtr<Float4> v) {
    node->targetLookAt.x = static_cast<float>(v->x);
    node->targetLookAt.y = static_cast<float>(v->y);
    node->targetLookAt.z = static_cast<float>(v->z);
    node->targetLookAt.w = 1.0f;
}
GUEST_ROUTINE(CameraSetTargetLookAtVec);
void CameraGetTargetLookAtVec(NodePtr node, FloatPtr out) {
    out[0] = static_cast<float>(node->targetLookAt.x);
    out[1] = static_cast<float>(node->targetLookAt.y);
    out[2] = static_cast<float>(node->targetLookAt.z);
}
GUEST_ROUTINE(CameraGetTargetLookAtVec);
void CameraSetLookAtX(NodePtr node, float value) { node->lookAt[0] = value; }
GUEST_ROUTINE(CameraSetLookAtX);
void CameraSetLookAtY(NodePtr node, float value) { node->lookAt[1] = value; }
GUEST_ROUTINE(CameraSetLookAtY);
void CameraSetLookAtZ(NodePtr node, float value) { node->lookAt[2] = value; }
GUEST_ROUTINE(CameraSetLookAtZ);
void CameraSetLookAt(NodePtr node, float x, float y, float z) {
    node->lookAt[0] = x;
    node->lookAt[1] = y;
    node->lookAt[2] = z;
}
GUEST_ROUTINE(CameraSetLookAt);
void CameraAddLookAtX(NodePtr node, float value) { node->lookAt[0] = node->lookAt[0] + value; }
GUEST_ROUTINE(CameraAddLookAtX);
void CameraAddLookAtY(NodePtr node, float value) { node->lookAt[1] = node->lookAt[1] + value; }
GUEST_ROUTINE(CameraAddLookAtY);
void CameraAddLookAtZ(NodePtr node, float value) { node->lookAt[2] = node->lookAt[2] + value; }
GUEST_ROUTINE(CameraAddLookAtZ);
float CameraGetLookAtX(NodePtr node) { return node->lookAt[0]; }
GUEST_ROUTINE(CameraGetLookAtX);
float CameraGetLookAtY(NodePtr node) { return node->lookAt[1]; }
GUEST_ROUTINE(CameraGetLookAtY);
float CameraGetLookAtZ(NodePtr node) { return node->lookAt[2]; }
GUEST_ROUTINE(CameraGetLookAtZ);
void CameraSetPitch(NodePtr node, float value) { node->pitch = value; }
GUEST_ROUTINE(CameraSetPitch);
void CameraSetYaw(NodePtr node, float value) { node->yaw = value; }
GUEST_ROUTINE(CameraSetYaw);
void CameraSetRoll(NodePtr node, float value) { node->roll = value; }
GUEST_ROUTINE(CameraSetRoll);
float CameraGetPitch(NodePtr node) { return node->pitch; }
GUEST_ROUTINE(CameraGetPitch);
float CameraGetYaw(NodePtr node) { return node->yaw; }
GUEST_ROUTINE(CameraGetYaw);
float CameraGetRoll(NodePtr node) { return node->roll; }
GUEST_ROUTINE(CameraGetRoll);
void CameraSetAngleRate(NodePtr node, float value) { node->angleRate = value; }
GUEST_ROUTINE(CameraSetAngleRate);
void CameraSetFollowRate(NodePtr node, float value) { node->followRate = value; }
GUEST_ROUTINE(CameraSetFollowRate);
void CameraSetRates(NodePtr node, float value) {
    node->auxRate = value;
    node->angleRate = value;
    node->followRate = value;
}
GUEST_ROUTINE(CameraSetRates);
void CameraSetPitchMin(NodePtr node, float value) { node->pitchLimits.min = value; }
GUEST_ROUTINE(CameraSetPitchMin);
void CameraSetPitchMax(NodePtr node, float value) { node->pitchLimits.max = value; }
GUEST_ROUTINE(CameraSetPitchMax);
void CameraSetPitchSpeed(NodePtr node, float value) { node->pitchLimits.speed = value; }
GUEST_ROUTINE(CameraSetPitchSpeed);
void CameraSetPitchAccel(NodePtr node, float value) { node->pitchLimits.acceleration = value; }
GUEST_ROUTINE(CameraSetPitchAccel);
float CameraGetPitchSpeed(NodePtr node) { return node->pitchLimits.speed; }
GUEST_ROUTINE(CameraGetPitchSpeed);
void CameraSetYawSpeed(NodePtr node, float value) { node->yawLimits.speed = value; }
GUEST_ROUTINE(CameraSetYawSpeed);
void CameraSetYawAccel(NodePtr node, float value) { node->yawLimits.acceleration = value; }
GUEST_ROUTINE(CameraSetYawAccel);
float CameraGetYawSpeed(NodePtr node) { return node->yawLimits.speed; }
GUEST_ROUTINE(CameraGetYawSpeed);
void CameraSetRollSpeed(NodePtr node, float value) { node->rollLimits.speed = value; }
GUEST_ROUTINE(CameraSetRollSpeed);
void CameraSetRollAccel(NodePtr node, float value) { node->rollLimits.acceleration = value; }
GUEST_ROUTINE(CameraSetRollAccel);
void CameraSetAngleMinima(NodePtr node, float pitch, float yaw, float roll) {
    node->pitchLimits.min = pitch;
    node->yawLimits.min = yaw;
    node->rollLimits.min = roll;
}
GUEST_ROUTINE(CameraSetAngleMinima);
void CameraSetAngleMaxima(NodePtr node, float pitch, float yaw, float roll) {
    node->pitchLimits.max = pitch;
    node->yawLimits.max = yaw;
    node->rollLimits.max = roll;
}
GUEST_ROUTINE(CameraSetAngleMaxima);
void CameraSetAngleSpeeds(NodePtr node, float pitch, float yaw, float roll) {
    node->pitchLimits.speed = pitch;
    node->yawLimits.speed = yaw;
    node->rollLimits.speed = roll;
}
GUEST_ROUTINE(CameraSetAngleSpeeds);
void CameraSetAngleAccels(NodePtr node, float pitch, float yaw, float roll) {
    node->pitchLimits.acceleration = pitch;
    node->yawLimits.acceleration = yaw;
    node->rollLimits.acceleration = roll;
}
GUEST_ROUTINE(CameraSetAngleAccels);
void CameraSetDistanceMin(NodePtr node, float value) { node->distanceLimits.min = value; }
GUEST_ROUTINE(CameraSetDistanceMin);
void CameraSetDistanceMax(NodePtr node, float value) { node->distanceLimits.max = value; }
GUEST_ROUTINE(CameraSetDistanceMax);
void CameraSetDistanceSpeed(NodePtr node, float value) { node->distanceLimits.speed = value; }
GUEST_ROUTINE(CameraSetDistanceSpeed);
void CameraSetDistanceAccel(NodePtr node, float value) { node->distanceLimits.acceleration = value; }
GUEST_ROUTINE(CameraSetDistanceAccel);
float CameraGetDistanceSpeed(NodePtr node) { return node->distanceLimits.speed; }
GUEST_ROUTINE(CameraGetDistanceSpeed);
void CameraSetLookAtOffset(NodePtr node, float x, float y, float z) {
    node->lookAtOffset[0] = x;
    node->lookAtOffset[1] = y;
    node->lookAtOffset[2] = z;
}
GUEST_ROUTINE(CameraSetLookAtOffset);
void CameraSetAuxValue32(NodePtr node, float value) { node->auxValue = value; }
GUEST_ROUTINE(CameraSetAuxValue32);
void CameraSetModeThree(NodePtr node) { node->groundMode = 3; }
GUEST_ROUTINE(CameraSetModeThree);
void CameraSetClassId(NodePtr node, int32_t classId) { node->classId = classId; }
GUEST_ROUTINE(CameraSetClassId);
int32_t CameraGetClassId(NodePtr node) { return node->classId; }
GUEST_ROUTINE(CameraGetClassId);
void CameraSetChildIndex(NodePtr node, int32_t index) { node->childIndex = index; }
GUEST_ROUTINE(CameraSetChildIndex);

void CameraSetName(NodePtr node, GuestAddress text) {
    char* name = node->name;
    // strncpy of 15: copies up to the terminator, then zero-fills the rest.
    uint32_t i = 0;
    for (; i < 15; ++i) {
        char c = static_cast<char>(Load8(text + i));
        if (c == 0) break;
        name[i] = c;
    }
    for (; i < 15; ++i) name[i] = 0;
    name[15] = 0;
}
GUEST_ROUTINE(CameraSetName);

void NudgeCameraFromPad(NodePtr node, GuestAddress input) {
    const CameraImageData& k = g_cameraImageData;
    node->padNudgeWord = 0;
    node->padNudgeValue = k.padNudgeValue;
    if (node->padMode == 2) return;
    node->distanceLimits.speed = static_cast<float>(node->distanceLimits.speed) * k.padDistanceDecay;
    uint32_t buttons = Load32(input);
    auto increase = [&](be<float>& speed) {
        float s = speed;
        s = s > 0.0f ? s : 0.0f;
        s = s + k.padSpeedStep;
        speed = s < k.padSpeedMax ? s : k.padSpeedMax;
    };
    auto decrease = [&](be<float>& speed) {
        float s = speed;
        s = s < 0.0f ? s : 0.0f;
        s = s - k.padSpeedStep;
        speed = s > k.padSpeedMin ? s : k.padSpeedMin;
    };
    if ((buttons & 0xC00u) == 0) {
        node->yawLimits.speed = 0.0f;
    } else {
        if (buttons & 0x400u) increase(node->yawLimits.speed);
        if (buttons & 0x800u) decrease(node->yawLimits.speed);
    }
    if ((buttons & 0x3000u) == 0) {
        node->pitchLimits.speed = 0.0f;
    } else {
        if (buttons & 0x1000u) decrease(node->pitchLimits.speed);
        if (buttons & 0x2000u) increase(node->pitchLimits.speed);
    }
}
GUEST_ROUTINE(NudgeCameraFromPad);

// ---- initialisation and view matrices --------------------------------------------------

void InitCameraNode(NodePtr node) {
    const CameraImageData& k = g_cameraImageData;
    CallVirtual<void>(node.Address(), kSlotSetFovScale, 0.0f);
    CallVirtual<void>(node.Address(), kSlotSetExtraScalar, 0.0f);
    node->auxValue = 0.0f;
    node->position.x = 0.0f;
    node->position.y = 0.0f;
    node->position.z = 0.0f;
    node->targetPitch = 0.0f;
    node->targetYaw = 0.0f;
    node->targetRoll = 0.0f;
    node->targetLookAt.x = 0.0f;
    node->targetLookAt.y = 0.0f;
    node->targetLookAt.z = 0.0f;
    node->targetDistance = 0.0f;
    for (int i = 0; i < 3; ++i) {
        node->lookAt[i] = 0.0f;
        node->lookAtOffset[i] = 0.0f;
        node->reserved84[i] = 0.0f;
        node->reserved90[i] = 0;
        node->reserved9C[i] = 0.0f;
        node->reserved11C[i] = 0.0f;
        node->reserved128[i] = 0.0f;
    }
    node->distance = 0.0f;
    node->pitch = 0.0f;
    node->yaw = 0.0f;
    node->roll = 0.0f;
    node->pitchExtra = 0.0f;
    node->yawExtra = 0.0f;
    node->rollExtra = 0.0f;
    node->distanceExtra = 0.0f;
    node->groundMode = 1;
    node->floorHeight = k.defaultFloorHeight;
    node->auxRate = 1.0f;
    node->angleRate = 1.0f;
    node->followRate = 1.0f;
    node->padNudgeWord = 0;
    node->reserved74 = 0;
    node->padMode = 1;
    node->enabled = 0;
    ResetLimits(node->pitchLimits, k.defaultPitchMin, k.defaultPitchMax);
    ResetLimits(node->yawLimits, 0.0f, 1.0f);
    ResetLimits(node->rollLimits, 0.0f, 1.0f);
    ResetLimits(node->distanceLimits, 0.5f, 0.0f);
    GetCameraGlobals()->cameraSharedScalar = k.sharedScalarInit;
}
GUEST_ROUTINE(InitCameraNode);

void ResetCameraNode(NodePtr node) {
    const CameraImageData& k = g_cameraImageData;
    node->enabled = 1;
    node->auxValue = 0.0f;
    node->distanceLimits.min = 0.5f;
    node->distanceLimits.max = k.mountMaxDistance;
    node->targetLookAt.x = 0.0f;
    node->targetLookAt.y = 0.0f;
    node->targetLookAt.z = 0.0f;
    for (int i = 0; i < 3; ++i) node->lookAt[i] = 0.0f;
    node->targetDistance = k.mountDistance;
    node->pitch = 0.0f;
    node->targetPitch = 0.0f;
    node->yaw = 0.0f;
    node->targetYaw = 0.0f;
    node->roll = 0.0f;
    node->targetRoll = 0.0f;
    node->auxRate = 1.0f;
    node->followRate = 1.0f;
    node->angleRate = 1.0f;
    GuestPtr<CameraNodeResetTail> tail(node.Address() + sizeof(CameraNode));
    tail->values[0] = k.resetReservedValue;
    tail->values[1] = k.resetReservedValue;
    tail->words[0] = 0;
    tail->words[1] = 0;
    CallVirtual<void>(node.Address(), kSlotSetFovScale, k.mountLensValue);
    CallVirtual<void>(node.Address(), kSlotSetExtraScalar, 1.0f);
    node->classResetWord = 0;
    node->classResetFloat = 1.0f;
}
GUEST_ROUTINE(ResetCameraNode);

void ResetNodeLookAt(NodePtr node, float lookHeight, float distance) {
    CameraSetTargetLookAtX(node, 0.0f);
    CameraSetTargetLookAtY(node, lookHeight);
    SetObjectFloat76(node.Address(), 0.0f);
    CameraSetLookAtX(node, 0.0f);
    CameraSetLookAtY(node, 0.0f);
    CameraSetLookAtZ(node, 0.0f);
    CameraSetTargetDistance(node, distance);
}

void ResetNodeRates(NodePtr node) {
    CameraSetRates(node, 1.0f);
    CameraSetFollowRate(node, 1.0f);
    CameraSetAngleRate(node, 1.0f);
}

void ResetNodeAngles(NodePtr node) {
    CameraSetPitch(node, 0.0f);
    CameraSetTargetPitch(node, 0.0f);
    CameraSetYaw(node, 0.0f);
    CameraSetTargetYaw(node, 0.0f);
    CameraSetRoll(node, 0.0f);
    CameraSetTargetRoll(node, 0.0f);
}

void Mat44FromCameraAngles(GuestPtr<Matrix44> out, float pitch, float yaw, float roll) {
    GuestStackFrame frame(2 * sizeof(Matrix44));
    GuestPtr<Matrix44> z = frame.Alloc<Matrix44>();
    GuestPtr<Matrix44> x = frame.Alloc<Matrix44>();
    framework::Mat44RotationZ(z, roll);
    framework::Mat44RotationX(x, pitch);
    framework::Mat44RotationY(out, yaw);
    framework::Mat44MultiplyRotation(out, out, x);
    framework::Mat44MultiplyRotation(out, out, z);
}
GUEST_ROUTINE(Mat44FromCameraAngles);

namespace {

void BuildViewMatrix(NodePtr node, GuestPtr<Matrix44> out, float roll) {
    Mat44FromCameraAngles(out, node->pitch, node->yaw + 0.5f, roll);
    out->m[3][0] = static_cast<float>(node->position.x);
    out->m[3][1] = static_cast<float>(node->position.y);
    out->m[3][2] = static_cast<float>(node->position.z);
    out->m[3][3] = 1.0f;
    framework::Mat44InverseRigid(out, out);
}

}  // namespace

void CameraGetViewMatrix(NodePtr node, GuestPtr<Matrix44> out) { BuildViewMatrix(node, out, node->roll); }
GUEST_ROUTINE(CameraGetViewMatrix);

void CameraGetViewMatrixNoRoll(NodePtr node, GuestPtr<Matrix44> out) {
    framework::Mat44Identity(out);
    BuildViewMatrix(node, out, 0.0f);
}
GUEST_ROUTINE(CameraGetViewMatrixNoRoll);

// ---- blending ---------------------------------------------------------------------------

void BlendCameraNode(NodePtr dst, NodePtr src, float t, float w) {
    {
        GuestStackFrame frame(3 * sizeof(Quaternion) + sizeof(Matrix44));
        GuestPtr<Quaternion> qa = frame.Alloc<Quaternion>();
        GuestPtr<Quaternion> qb = frame.Alloc<Quaternion>();
        GuestPtr<Quaternion> q = frame.Alloc<Quaternion>();
        GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
        framework::QuatFromEulerXYZ(qa, dst->pitch, dst->yaw, dst->roll);
        framework::QuatFromEulerXYZ(qb, src->pitch, src->yaw, src->roll);
        framework::QuatSlerp(q, qa, qb, t);
        framework::QuatToMat44(m, q);
        framework::Mat44ToEulerXYZ(m, FieldPtr(dst, offsetof(CameraNode, pitch)),
                                   FieldPtr(dst, offsetof(CameraNode, yaw)), FieldPtr(dst, offsetof(CameraNode, roll)));
        framework::QuatFromEulerXYZ(qa, dst->targetPitch, dst->targetYaw, dst->targetRoll);
        framework::QuatFromEulerXYZ(qb, src->targetPitch, src->targetYaw, src->targetRoll);
        framework::QuatSlerp(q, qa, qb, t);
        framework::QuatToMat44(m, q);
        framework::Mat44ToEulerXYZ(m, FieldPtr(dst, offsetof(CameraNode, targetPitch)),
                                   FieldPtr(dst, offsetof(CameraNode, targetYaw)),
                                   FieldPtr(dst, offsetof(CameraNode, targetRoll)));
    }
    auto add = [w](be<float>& d, float s) { d = std::fmaf(s, w, static_cast<float>(d)); };
    add(dst->position.x, src->position.x);
    add(dst->position.y, src->position.y);
    add(dst->position.z, src->position.z);
    for (int i = 0; i < 3; ++i) add(dst->lookAt[i], src->lookAt[i]);
    add(dst->targetDistance, src->targetDistance);
    add(dst->auxRate, src->auxRate);
    float a = CallVirtual<float>(src.Address(), kSlotGetFovScale);
    float b = CallVirtual<float>(dst.Address(), kSlotGetFovScale);
    float product = w * a;
    CallVirtual<void>(dst.Address(), kSlotSetFovScale, b + product);
}
GUEST_ROUTINE(BlendCameraNode);

// ---- motion -----------------------------------------------------------------------------

void UpdateCameraMotion(NodePtr node, int32_t holdCheck) {
    int32_t hold = holdCheck != 0 ? GameHoldWord() : 0;
    float angleRate = ClampRate(node->angleRate);
    float r = ClampRate(node->followRate);
    node->distanceLimits.speed = node->distanceLimits.speed + node->distanceLimits.acceleration;
    if (hold == 0) {
        Follow(node->lookAt[0], node->targetLookAt.x, r);
        Follow(node->lookAt[1], node->targetLookAt.y, r);
        Follow(node->lookAt[2], node->targetLookAt.z, r);
    }
    StepLimited(node->targetDistance, node->distanceLimits);
    ClampToLimits(node->targetDistance, node->distanceLimits);
    if (hold == 0) Follow(node->distance, node->targetDistance, r);
    node->pitchLimits.speed = node->pitchLimits.speed + node->pitchLimits.acceleration;
    node->yawLimits.speed = node->yawLimits.speed + node->yawLimits.acceleration;
    node->rollLimits.speed = node->rollLimits.speed + node->rollLimits.acceleration;
    node->targetYaw = node->targetYaw + node->yawLimits.speed;
    if (hold == 0) {
        float y = node->yaw;
        node->yaw = std::fmaf(WrapAngleBySign(node->targetYaw - y), angleRate, y);
    }
    float radius = std::fmaf(node->distanceExtra, r, node->distance);
    StepLimited(node->targetPitch, node->pitchLimits);
    float sinP = framework::AngleSin(node->targetPitch + 0.5f);
    float cosP = framework::AngleCos(node->targetPitch + 0.5f);
    float sinY = framework::AngleSin(node->targetYaw);
    float cosY = framework::AngleCos(node->targetYaw);
    float ground = fight::GetGroundPlane(node->position.x, node->position.z, GuestPtr<Float4>(), 1, 0);
    int32_t mode = node->groundMode;
    if (mode != 1) {
        const float centre[3] = {node->lookAt[0] + node->lookAtOffset[0], node->lookAt[1] + node->lookAtOffset[1],
                                 node->lookAt[2] + node->lookAtOffset[2]};
        float h = std::fmaf(-sinP, radius, centre[1]);
        float limit = mode == 2 ? static_cast<float>(node->floorHeight) : node->floorHeight + ground;
        if (!(h > limit)) {
            if (mode == 2) {
                node->position.y = limit;
            } else {
                float py = node->position.y;
                node->position.y = std::fmaf(limit - py, g_cameraImageData.floorFollowRate, py);
            }
            PlaceOrbitXZ(node, centre, sinY, cosP, cosY, radius);
            RederiveTargets(node, centre);
        }
    }
    ClampToLimits(node->targetPitch, node->pitchLimits);
    if (hold == 0) {
        float p = node->pitch;
        node->pitch = std::fmaf(WrapAngleBySign(node->targetPitch - p), angleRate, p);
        float ro = node->roll;
        node->roll = std::fmaf(WrapAngleBySign(node->targetRoll - ro), angleRate, ro);
    }
}
GUEST_ROUTINE(UpdateCameraMotion);

void FollowCameraTargetsLinear(NodePtr node, int32_t holdCheck) {
    int32_t hold = holdCheck != 0 ? GameHoldWord() : 0;
    float r = ClampRate(node->followRate);
    if (hold != 0) return;
    Follow(node->lookAt[0], node->targetLookAt.x, r);
    Follow(node->lookAt[1], node->targetLookAt.y, r);
    Follow(node->lookAt[2], node->targetLookAt.z, r);
    float angleRate = node->angleRate;
    Follow(node->yaw, node->targetYaw, angleRate);
    Follow(node->pitch, node->targetPitch, angleRate);
    Follow(node->roll, node->targetRoll, angleRate);
    ClampToLimits(node->targetPitch, node->pitchLimits);
}
GUEST_ROUTINE(FollowCameraTargetsLinear);

void PlaceCameraOnOrbit(NodePtr node, int32_t groundFloor) {
    float p = std::fmaf(node->pitchExtra, node->angleRate, node->pitch);
    float y = std::fmaf(node->yawExtra, node->angleRate, node->yaw);
    float radius = std::fmaf(node->distanceExtra, node->followRate, node->distance);
    float sinP = framework::AngleSin(p + 0.5f);
    float cosP = framework::AngleCos(p + 0.5f);
    float sinY = framework::AngleSin(y);
    float cosY = framework::AngleCos(y);
    const float centre[3] = {node->lookAt[0] + node->lookAtOffset[0], node->lookAt[1] + node->lookAtOffset[1],
                             node->lookAt[2] + node->lookAtOffset[2]};
    PlaceOrbitXZ(node, centre, sinY, cosP, cosY, radius);
    node->position.y = std::fmaf(-sinP, radius, centre[1]);
    if (groundFloor != 0) {
        float g = fight::GetGroundPlane(node->position.x, node->position.z, GuestPtr<Float4>(), 0, 0);
        float floor = g + g_cameraImageData.defaultFloorHeight;
        if (node->position.y < floor) node->position.y = floor;
    }
}
GUEST_ROUTINE(PlaceCameraOnOrbit);

// ---- angle and step functions -------------------------------------------------------------

float WrapAngle(float x) {
    float a = x + 1.0f;
    float b = (a - static_cast<float>(Truncate(a))) + 1.0f;
    float r = b - static_cast<float>(Truncate(b));
    if (r > 0.5f) r = r - 1.0f;
    return r;
}
GUEST_ROUTINE(WrapAngle);

// The framework's signed wrap, with the same lower limit of the game image.
float WrapAngleBySign(float x) { return framework::WrapSignedUnit(x); }
GUEST_ROUTINE(WrapAngleBySign);

float StepToward(float d, float rate, float maxStep, float minStep) {
    float v = d * rate;
    if (v < 0.0f) {
        v = std::max(v, -maxStep);
        v = std::min(v, -minStep);
    } else {
        v = std::min(v, maxStep);
        v = std::max(v, minStep);
    }
    return v;
}
GUEST_ROUTINE(StepToward);

float GetPitchBetweenPoints(GuestPtr<Float4> a, GuestPtr<Float4> b) {
    float dx = a->x - b->x;
    float dy = a->y - b->y;
    float dz = a->z - b->z;
    float h = std::sqrt(std::fmaf(dx, dx, dz * dz));
    return -framework::AngleAtan2(dy, h);
}
GUEST_ROUTINE(GetPitchBetweenPoints);

void GetAnglesBetweenPoints(GuestPtr<Float4> a, GuestPtr<Float4> b, FloatPtr outPitch, FloatPtr outYaw,
                            FloatPtr outRoll, FloatPtr outDistance) {
    float dx = a->x - b->x;
    float dy = a->y - b->y;
    float dz = a->z - b->z;
    float h = std::sqrt(std::fmaf(dx, dx, dz * dz));
    float distance = std::sqrt(std::fmaf(dy, dy, dx * dx) + dz * dz);
    float dzBack = b->z - a->z;
    *outDistance = distance;
    *outPitch = -framework::AngleAtan2(dy, h);
    float yaw = framework::AngleAtan2(dzBack, dx) - framework::kQuarterTurn;
    *outYaw = yaw;
    if (yaw < 0.0f) *outYaw = yaw + 1.0f;
    *outRoll = 0.0f;
}
GUEST_ROUTINE(GetAnglesBetweenPoints);

int32_t CountDecimalChars(int32_t n) {
    int32_t count = n < 0 ? 1 : 0;
    uint32_t a = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    count += 1;
    while (a >= 10) {
        a /= 10;
        ++count;
    }
    return count;
}
GUEST_ROUTINE_AT(0x82201818, CountDecimalChars);

}  // namespace game::camera
