// The five camera controllers, one per view record, and the controller-side
// child operations: each forwards to the controller's blend set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/camera/blend_set.h"
#include "guest/kit.h"

namespace game::camera {

inline constexpr GuestAddress kCameraCommandIdAddress = 0x82559174;         // CameraCommandId (s32)
inline constexpr GuestAddress kActiveCameraControllerAddress = 0x825591B4;  // ActiveCameraController
inline constexpr GuestAddress kCameraControllersAddress = 0x825591B8;       // CameraControllers
inline constexpr uint32_t kCameraControllerCount = 5;

// The shake of a controller: three decaying oscillations (yaw, height, cross)
// pushed into the blend set as shift distances.
struct CameraShake {
    Float4 currentAmplitude;         // +0x00  yaw, height, cross, w
    Float4 startAmplitude;           // +0x10
    be<int32_t> active;              // +0x20
    be<int32_t> framesSinceStep;     // +0x24
    be<int32_t> stepPhase;           // +0x28
    be<int32_t> phaseInvert;         // +0x2C
    be<int32_t> phaseChangeRequest;  // +0x30
    be<int32_t> requestedInvert;     // +0x34
    be<int32_t> reserved38;          // +0x38
    Float4 decayFactor;              // +0x3C
    be<int32_t> restartRequest;      // +0x4C
    be<int32_t> counter;             // +0x50
    be<int32_t> lastApplied;         // +0x54
};
static_assert(sizeof(CameraShake) == 0x58);

// One controller (160 bytes).
struct CameraController {
    be<uint32_t> vtable;                 // +0x00
    be<uint32_t> childBlock;             // +0x04  storage of the eight child nodes
    be<int32_t> selectedChild;           // +0x08
    be<uint32_t> viewRecord;             // +0x0C
    GuestPtr<CameraBlendSet> blendSet;   // +0x10
    GuestPtr<CameraNode> childNodes[8];  // +0x14
    be<int32_t> finishRamp;              // +0x34  FinishRamp
    be<int32_t> interludeFlag;           // +0x38
    be<uint32_t> reserved3C[3];          // +0x3C
    CameraShake shake;                   // +0x48
};
static_assert(offsetof(CameraController, shake.currentAmplitude) == 72);
static_assert(offsetof(CameraController, shake.startAmplitude) == 88);
static_assert(offsetof(CameraController, shake.active) == 104);
static_assert(offsetof(CameraController, shake.decayFactor) == 132);
static_assert(offsetof(CameraController, shake.restartRequest) == 148);
static_assert(offsetof(CameraController, shake.counter) == 152);
static_assert(offsetof(CameraController, shake.lastApplied) == 156);
static_assert(offsetof(CameraController, blendSet) == 16);
static_assert(offsetof(CameraController, childNodes) == 20);
static_assert(sizeof(CameraController) == 160);

// The slot of the controller class's child count operation (GetChildCount).
inline constexpr uint32_t kControllerSlotGetChildCount = 1;

inline GuestPtr<CameraController> CameraControllerAt(uint32_t index) {
    return GuestPtr<CameraController>(kCameraControllersAddress + index * sizeof(CameraController));
}
// MainCameraController is the first of the five.
inline GuestPtr<CameraController> MainCameraController() { return CameraControllerAt(0); }
inline GuestPtr<CameraController> ActiveCameraController() {
    return GuestPtr<CameraController>(Load32(kActiveCameraControllerAddress));
}

using ControllerPtr = GuestPtr<CameraController>;

NodePtr CameraGetChild(ControllerPtr controller, int32_t index);  // 0x82202540
void CameraSetChild(ControllerPtr controller, int32_t index, NodePtr child);
float CameraGetChildWeight(ControllerPtr controller, int32_t index);
// Sets the weight only below the controller's child count.
void SetCameraChildWeight(ControllerPtr controller, int32_t index, float weight);  // 0x82202560
int32_t CameraFindDominantChild(ControllerPtr controller);
int32_t CameraGetDominantChildClass(ControllerPtr controller);
void SetCameraChildName(ControllerPtr controller, int32_t index, GuestAddress text);

// Class operations that place a node on its orbit, without and with the
// ground floor.
void PlaceCameraOnOrbitFree(NodePtr node);
void PlaceCameraOnOrbitAboveGround(NodePtr node);

// The shake starters, one per axis (along the yaw, vertical, across). A start
// at or below the start threshold stops the whole shake; a weaker start
// leaves a stronger running shake on its axis alone. Also called StartShakeA
// and StartShakeC (the yaw and cross starters).
void StartYawShake(ControllerPtr controller, float amplitude, float factor);
void StartShake(ControllerPtr controller, float amplitude, float factor);  // 0x820F28E8
void StartCrossShake(ControllerPtr controller, float amplitude, float factor);
// Steps the shake once per view pass and pushes it into the blend set.
void UpdateControllerShake(ControllerPtr controller);
void ResetControllerShake(ControllerPtr controller);

}  // namespace game::camera
