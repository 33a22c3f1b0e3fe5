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

// One controller (160 bytes). The shake fields from +60 on belong to the
// shake; they are kept as one block here until it is written.
struct CameraController {
    be<uint32_t> vtable;                 // +0x00
    be<uint32_t> childBlock;             // +0x04  storage of the eight child nodes
    be<int32_t> selectedChild;           // +0x08
    be<uint32_t> viewRecord;             // +0x0C
    GuestPtr<CameraBlendSet> blendSet;   // +0x10
    GuestPtr<CameraNode> childNodes[8];  // +0x14
    be<int32_t> finishRamp;              // +0x34  FinishRamp
    be<int32_t> interludeFlag;           // +0x38
    uint8_t shakeBlock[100];             // +0x3C
};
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

}  // namespace game::camera
