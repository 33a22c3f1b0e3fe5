// The camera controllers' child operations.
#include "game/camera/camera_controller.h"

namespace game::camera {

NodePtr CameraGetChild(ControllerPtr controller, int32_t index) {
    if (index >= static_cast<int32_t>(kBlendSetChildCount)) return NodePtr();
    return BlendSetGetChild(controller->blendSet, index);
}
GUEST_ROUTINE_AT(0x82202540, CameraGetChild);

void SetCameraChildWeight(ControllerPtr controller, int32_t index, float weight) {
    int32_t count = CallVirtual<int32_t>(controller.Address(), kControllerSlotGetChildCount);
    if (index < count) BlendSetSetChildWeight(controller->blendSet, index, weight);
}
GUEST_ROUTINE_AT(0x82202560, SetCameraChildWeight);

void CameraSetChild(ControllerPtr controller, int32_t index, NodePtr child) {
    BlendSetSetChild(controller->blendSet, index, child);
}
GUEST_ROUTINE(CameraSetChild);

float CameraGetChildWeight(ControllerPtr controller, int32_t index) {
    return BlendSetGetChildWeight(controller->blendSet, index);
}
GUEST_ROUTINE(CameraGetChildWeight);

int32_t CameraFindDominantChild(ControllerPtr controller) { return BlendSetFindDominantChild(controller->blendSet); }
GUEST_ROUTINE(CameraFindDominantChild);

int32_t CameraGetDominantChildClass(ControllerPtr controller) {
    return BlendSetGetDominantChildClass(controller->blendSet);
}
GUEST_ROUTINE(CameraGetDominantChildClass);

void SetCameraChildName(ControllerPtr controller, int32_t index, GuestAddress text) {
    NodePtr child = BlendSetGetChild(controller->blendSet, index);
    if (child) CameraSetName(child, text);
}
GUEST_ROUTINE(SetCameraChildName);

void PlaceCameraOnOrbitFree(NodePtr node) { PlaceCameraOnOrbit(node, 0); }
GUEST_ROUTINE(PlaceCameraOnOrbitFree);

void PlaceCameraOnOrbitAboveGround(NodePtr node) { PlaceCameraOnOrbit(node, 1); }
GUEST_ROUTINE(PlaceCameraOnOrbitAboveGround);

}  // namespace game::camera
