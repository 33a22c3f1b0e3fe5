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

// The camera-direction word without a place in the image, in the camera data
// page after CameraGlobals.
struct CameraDirectionWords {
    be<int32_t> cameraSetupMode;  // +0x00  CameraSetupMode: the last mode given to the match set-up
};
static_assert(sizeof(CameraDirectionWords) == 4);
inline constexpr GuestAddress kCameraDirectionWordsAddress = kCameraDataPage + 0x40;
inline GuestPtr<CameraDirectionWords> GetCameraDirectionWords() {
    return GuestPtr<CameraDirectionWords>(kCameraDirectionWordsAddress);
}
// CameraWorkFlags: 0, or 1 + the player a targeted shot follows.
inline constexpr GuestAddress kCameraWorkFlagsAddress = 0x825591A0;
// CameraFlagWord: 1 while the camera flag is set; the track clock stands still.
inline constexpr GuestAddress kCameraFlagWordAddress = 0x825591A4;
inline GuestPtr<be<int32_t>> CameraWorkFlags() { return GuestPtr<be<int32_t>>(kCameraWorkFlagsAddress); }
inline GuestPtr<be<int32_t>> CameraFlagWord() { return GuestPtr<be<int32_t>>(kCameraFlagWordAddress); }
inline GuestPtr<be<int32_t>> CameraCommandId() { return GuestPtr<be<int32_t>>(kCameraCommandIdAddress); }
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

// The controller class table's slots.
enum CameraControllerSlot : uint32_t {
    kControllerSlotDestroy = 0,
    kControllerSlotGetChildBlockSize = 1,
    kControllerSlotGetChildStride = 2,
    kControllerSlotGetChildCount = 3,
    kControllerSlotGetClassOneNode = 4,
    kControllerSlotGetClassTwoNode = 5,
};

inline GuestPtr<CameraController> CameraControllerAt(uint32_t index) {
    return GuestPtr<CameraController>(kCameraControllersAddress + index * sizeof(CameraController));
}
// MainCameraController is the first of the five.
inline GuestPtr<CameraController> MainCameraController() { return CameraControllerAt(0); }
inline GuestPtr<CameraController> ActiveCameraController() {
    return GuestPtr<CameraController>(Load32(kActiveCameraControllerAddress));
}

using ControllerPtr = GuestPtr<CameraController>;

// Departure: the child node of slot `index`; null for an empty slot, a slot of 8 or more,
// or a controller not yet bound to its blend set (before the camera's
// start-up; the console read through the missing set). Inline, as
// GetCameraChildClass: the camera works ask for children several times a frame.
inline NodePtr CameraGetChild(ControllerPtr controller, int32_t index) {  // 0x82202540
    if (index >= static_cast<int32_t>(kBlendSetChildCount)) return NodePtr();
    const BlendSetPtr set = controller->blendSet;
    if (!set) return NodePtr();
    return BlendSetGetChild(set, index);
}
void CameraSetChild(ControllerPtr controller, int32_t index, NodePtr child);
float CameraGetChildWeight(ControllerPtr controller, int32_t index);
// Sets the weight only below the controller's child count.
void SetCameraChildWeight(ControllerPtr controller, int32_t index, float weight);  // 0x82202560
int32_t CameraFindDominantChild(ControllerPtr controller);
int32_t CameraGetDominantChildClass(ControllerPtr controller);
void SetCameraChildName(ControllerPtr controller, int32_t index, GuestAddress text);

// ---- building, selecting and clearing children --------------------------------------

// Builds camera class `cls` (0..7) in child slot `slot` (0..7) of the
// controller with its start values and weight: 0, or 1 (refused, nothing
// changed) without a current view layer, with a slot or class of 8 or more,
// or when the controller has no child storage. No input binds
// DefaultCameraInput, no fighter fighter record 0.
int32_t BuildCameraChild(ControllerPtr controller, int32_t slot, int32_t cls, GuestAddress input, GuestAddress fighter,
                         float weight);
// BuildCameraChild with fighter record 0; `unused` is not read.
int32_t SetupCameraFromDefaults(ControllerPtr controller, int32_t slot, int32_t cls, GuestAddress input, float weight,
                                float unused);  // 0x820F3460
int32_t SetupCameraChildWithInput(ControllerPtr controller, int32_t slot, int32_t cls, float weight,
                                  GuestAddress input);
// Shows child `slot` alone (weight 1.0, every other 0.0) and resets its node;
// stops any child blend and the interlude. Nothing at all when the controller
// has no child of that index.
void SelectCameraChild(ControllerPtr controller, int32_t slot);  // 0x820F2D80
// The same without recording the selected child; answers the slot's node or
// 0. Also called SelectCameraChildBlend.
NodePtr SwitchCameraChild(ControllerPtr controller, int32_t slot);  // 0x820F2E70
// The same as SelectCameraChild without the node reset.
void SelectCameraChildNoReset(ControllerPtr controller, int32_t slot);
// Takes the slot out of the blend; the node storage stays as it is.
void ClearCameraChild(ControllerPtr controller, int32_t slot);
// The class of the slot's node; -1 for an empty slot, a slot of 8 or more or a
// controller not yet bound to its blend set.
inline int32_t GetCameraChildClass(ControllerPtr controller, int32_t slot) {
    if (static_cast<uint32_t>(slot) >= kBlendSetChildCount) return -1;
    const BlendSetPtr set = controller->blendSet;
    if (!set) return -1;
    const NodePtr node = BlendSetGetChild(set, slot);
    return node ? static_cast<int32_t>(node->classId) : -1;
}

// The pad input record bound when a child is built without one (pad record 2).
GuestAddress DefaultCameraInput();

// Class operations that place a node on its orbit, without and with the
// ground floor.
void PlaceCameraOnOrbitFree(NodePtr node);
void PlaceCameraOnOrbitAboveGround(NodePtr node);

// The shake starters, one per axis (along the yaw, vertical, across). A start
// at or below the start threshold stops the whole shake; a weaker start
// leaves a stronger running shake on its axis alone; a null controller (no
// camera active) is refused.
void StartYawShake(ControllerPtr controller, float amplitude, float factor);    // also called StartShakeA
void StartShake(ControllerPtr controller, float amplitude, float factor);       // 0x820F28E8
void StartCrossShake(ControllerPtr controller, float amplitude, float factor);  // also called StartShakeC
// Copies the opponent's words 7, 6, 10 and 9 (in that order) into the
// fighter's record.
void CopyLinkedRecordFields(GuestAddress fighter);

// Steps the shake once per view pass and pushes it into the blend set.
void UpdateControllerShake(ControllerPtr controller);
void ResetControllerShake(ControllerPtr controller);

}  // namespace game::camera
