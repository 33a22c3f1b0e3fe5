// The camera classes: the class tables of the eight camera classes a
// controller builds its children as, of the node class itself and of the
// controller class, their names, and the class-level operations nothing
// calls directly (destructors, size queries, empty operations).
#pragma once

#include <cstdint>

#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/mounted_cameras.h"
#include "game/camera/shot_camera.h"
#include "guest/kit.h"

namespace game::camera {

inline constexpr int32_t kCameraClassCount = 8;

// Where the class tables and the class names live in the camera data page.
inline constexpr GuestAddress kCameraClassTablesAddress = kCameraDataPage + 0x100;  // one per class, then the node's
inline constexpr uint32_t kCameraClassTableStride = 0x80;
inline constexpr GuestAddress kCameraControllerClassAddress = kCameraDataPage + 0x600;
inline constexpr GuestAddress kCameraClassNamesAddress = kCameraDataPage + 0x700;  // CameraClassNames, 16 bytes each

// Children are built in place as any class: the stride of the controller's
// child block fits the largest class. The second controller class's children
// are plain nodes.
inline constexpr uint32_t kCameraChildStride = 0x400;
inline constexpr uint32_t kCameraChildCount = 8;
inline constexpr uint32_t kSmallCameraChildStride = 0x190;

// Writes the class table of camera class `cls` (0..7; class 6 shares class
// 0's) and answers its address.
GuestAddress CameraClassTable(int32_t cls);
// The node class itself (the accumulator of every blend set carries it).
GuestAddress CameraNodeClassTable();
GuestAddress CameraControllerClassTable();
// The default name of camera class `cls` (0..7), written into the data page.
GuestAddress CameraClassName(int32_t cls);

// Deleting destructors: put the family's base class table back and free the
// object when bit 0 of `flags` is set.
GuestAddress DestroyCameraController(GuestAddress object, uint32_t flags);
GuestAddress DestroyCameraNode(GuestAddress object, uint32_t flags);
// The size queries of the two controller classes.
uint32_t GetChildBlockSize(GuestAddress controller);
uint32_t GetChildStride(GuestAddress controller);
uint32_t GetSmallChildBlockSize(GuestAddress controller);
uint32_t GetSmallChildStride(GuestAddress controller);
uint32_t GetChildCount(GuestAddress controller);
// The child node of slot `index` when that child is of class `cls` (1 for
// GetClassOneNode); 0 for an empty slot, a child of another class or a slot
// of 8 or more. A host helper; inline because the
// camera works look children up several times a frame.
inline GuestAddress ControllerChildOfClass(GuestAddress controller, int32_t index, int32_t cls) {
    const NodePtr node = CameraGetChild(ControllerPtr(controller), index);
    if (!node || index < 0 || node->classId != cls) return 0;
    return node.Address();
}
inline GuestAddress GetClassOneNode(GuestAddress controller, int32_t index) {
    return ControllerChildOfClass(controller, index, 1);
}
// The child node of slot `index` when that child is of class 2; a child of
// any other class is answered with itself too, since the scene flow asks this
// operation for the class-1 children it builds (the replay's free camera, the
// character scene's and the fighter change's close camera, the finale's): 0
// only for an empty slot or a slot of 8 or more.
inline GuestAddress GetClassTwoNode(GuestAddress controller, int32_t index) {
    return CameraGetChild(ControllerPtr(controller), index).Address();
}
// The node the side test looks from for child `child` of `controller`: the
// controller's class-1 or class-2 node for a child of those classes (through
// its class table), the child itself for classes 0 and 3..7, 0 for an empty
// slot or one outside 0..7. A host helper; inline for the per-frame shots.
inline GuestAddress CameraSideTestNode(ControllerPtr controller, int32_t child) {
    const NodePtr slotNode = CameraGetChild(controller, child);
    const int32_t cls = slotNode ? static_cast<int32_t>(slotNode->classId) : -1;  // GetCameraChildClass
    if (cls == 1 || cls == 2) {
        const GuestAddress target = VirtualSlotTarget(
            controller.Address(), cls == 1 ? kControllerSlotGetClassOneNode : kControllerSlotGetClassTwoNode);
        // The usual operations answer a child of their class with the child
        // itself: no second look-up.
        if (cls == 1 ? CallReachesDirectly<&GetClassOneNode>(target) : CallReachesDirectly<&GetClassTwoNode>(target))
            return slotNode.Address();
        return CallGuest<GuestAddress>(target, controller.Address(), child);
    }
    return cls >= 0 && cls <= 7 ? slotNode.Address() : 0;
}
// The two empty operations (a class's pre-blend and input binding where it
// has none of its own).
void CameraIgnorePreBlend(GuestAddress node);
void CameraIgnoreInput(GuestAddress node);

}  // namespace game::camera
