// The camera controllers' child operations.
#include "game/camera/camera_controller.h"

#include <cmath>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_work.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"

namespace game::camera {

GUEST_ROUTINE_AT(0x82202540, CameraGetChild);

void SetCameraChildWeight(ControllerPtr controller, int32_t index, float weight) {
    // Not bound to a blend set yet: no child weights to write (as CameraGetChild).
    if (!controller->blendSet) return;
    int32_t count = CallVirtual<int32_t>(controller.Address(), kControllerSlotGetChildCount);
    if (index < count) BlendSetSetChildWeight(controller->blendSet, index, weight);
}
GUEST_ROUTINE_AT(0x82202560, SetCameraChildWeight);

namespace {

// Departure: without a controller (no camera active yet, before the camera's start-up)
// there is nothing to shake: the start is refused (the console wrote the
// shake fields at the null page).
void StartAxisShake(ControllerPtr controller, int axis, float amplitude, float factor) {
    if (!controller) return;
    CameraShake& shake = controller->shake;
    be<float>* current = &shake.currentAmplitude.x;
    be<float>* start = &shake.startAmplitude.x;
    be<float>* decay = &shake.decayFactor.x;
    if (!(amplitude > g_cameraImageData.shakeStartThreshold)) {
        shake.active = 0;
        return;
    }
    if (std::fabs(static_cast<float>(current[axis])) > std::fabs(amplitude)) return;
    decay[axis] = factor;
    shake.restartRequest = 1;
    shake.counter = 0;
    start[axis] = amplitude * g_cameraImageData.shakeStartScale;
    shake.active = 1;
}

}  // namespace

// ---- building, selecting and clearing children --------------------------------------

namespace {

int32_t ChildCount(ControllerPtr controller) {
    return CallVirtual<int32_t>(controller.Address(), kControllerSlotGetChildCount);
}

// Gives `slot` the weight 1.0 and every other child 0.0, resetting the
// slot's node through its class when asked; then no blend and no interlude.
bool ShowChildAlone(ControllerPtr controller, int32_t slot, bool recordSelection, bool resetNode) {
    int32_t count = ChildCount(controller);
    if (!(count > slot)) return false;
    if (recordSelection) controller->selectedChild = slot;
    for (int32_t j = 0; j < count; ++j) {
        if (j == slot) {
            SetCameraChildWeight(controller, j, 1.0f);
            NodePtr node = CameraGetChild(controller, slot);
            if (resetNode && slot <= 7 && node) CallVirtual<void>(node.Address(), kSlotClassReset);
        } else {
            SetCameraChildWeight(controller, j, 0.0f);
        }
    }
    PermanentCameraWorkBody()->blendMode = 1;
    controller->interludeFlag = 0;
    return true;
}

}  // namespace

GuestAddress DefaultCameraInput() { return GuestAddressOf(&input::PadTime()->input.slots[2]); }

int32_t BuildCameraChild(ControllerPtr controller, int32_t slot, int32_t cls, GuestAddress input, GuestAddress fighter,
                         float weight) {
    if (Load32(render::kCurrentViewAddress) == 0) return 1;
    if (static_cast<uint32_t>(slot) >= kBlendSetChildCount || static_cast<uint32_t>(cls) >= 8u) return 1;
    NodePtr node = controller->childNodes[slot];
    // Departure: a controller whose child block was never allocated has no storage to
    // build in, and one not bound to its blend set no table to put the child
    // in (the console wrote through the null set).
    if (!node || !controller->blendSet) return 1;
    if (input == 0) input = DefaultCameraInput();
    if (fighter == 0) fighter = fight::kFighterRecord0Address;
    node->vtable = CameraClassTable(cls);
    InitCameraNode(node);
    CallVirtual<void>(node.Address(), kSlotClassReset);
    if (cls >= 1 && cls <= 3) CallVirtual<void>(node.Address(), kSlotBindInput, input);
    if (cls == 3) BoneCameraSetFighter(node, fighter);
    if (cls == 4) CommandCameraSetFighter(node, fighter);
    if (cls == 5) ClassFiveCameraSetFighter(node, fighter);
    CameraSetClassId(node, cls);
    CameraSetChildIndex(node, slot);
    node->weight = weight;
    CameraSetName(node, CameraClassName(cls));
    BlendSetSetChild(controller->blendSet, slot, node);
    return 0;
}
GUEST_ROUTINE(BuildCameraChild);

int32_t SetupCameraFromDefaults(ControllerPtr controller, int32_t slot, int32_t cls, GuestAddress input, float weight,
                                float) {
    return BuildCameraChild(controller, slot, cls, input, fight::kFighterRecord0Address, weight);
}
GUEST_ROUTINE_AT(0x820F3460, SetupCameraFromDefaults);

int32_t SetupCameraChildWithInput(ControllerPtr controller, int32_t slot, int32_t cls, float weight,
                                  GuestAddress input) {
    return BuildCameraChild(controller, slot, cls, input, fight::kFighterRecord0Address, weight);
}
GUEST_ROUTINE(SetupCameraChildWithInput);

void SelectCameraChild(ControllerPtr controller, int32_t slot) { ShowChildAlone(controller, slot, true, true); }
GUEST_ROUTINE_AT(0x820F2D80, SelectCameraChild);

NodePtr SwitchCameraChild(ControllerPtr controller, int32_t slot) {
    if (!ShowChildAlone(controller, slot, false, true)) return NodePtr();
    return CameraGetChild(controller, slot);
}
GUEST_ROUTINE_AT(0x820F2E70, SwitchCameraChild);

void SelectCameraChildNoReset(ControllerPtr controller, int32_t slot) { ShowChildAlone(controller, slot, true, false); }
GUEST_ROUTINE(SelectCameraChildNoReset);

void ClearCameraChild(ControllerPtr controller, int32_t slot) {
    // Departure: a controller not yet bound to its blend set has no child to clear (the
    // console wrote into the child table at the null page).
    if (!controller->blendSet) return;
    if (static_cast<uint32_t>(slot) <= 7u) BlendSetSetChild(controller->blendSet, slot, NodePtr());
}
GUEST_ROUTINE(ClearCameraChild);

GUEST_ROUTINE(GetCameraChildClass);

void CopyLinkedRecordFields(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> self(fighter);
    GuestPtr<fight::FighterRecord> other = self->opponent;
    self->rawPadWords[1] = static_cast<uint32_t>(other->rawPadWords[1]);
    self->rawPadWords[0] = static_cast<uint32_t>(other->rawPadWords[0]);
    self->buttonsB = static_cast<uint32_t>(other->buttonsB);
    self->buttonsA = static_cast<uint32_t>(other->buttonsA);
}
GUEST_ROUTINE(CopyLinkedRecordFields);

// ---- shake ------------------------------------------------------------------------------

void StartShake(ControllerPtr controller, float amplitude, float factor) {
    StartAxisShake(controller, 1, amplitude, factor);
}
GUEST_ROUTINE_AT(0x820F28E8, StartShake);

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
    // Departure: a controller not yet bound to its blend set has no child to name (the
    // console read the child table at the null page).
    NodePtr child = CameraGetChild(controller, index);
    if (child) CameraSetName(child, text);
}
GUEST_ROUTINE(SetCameraChildName);

void StartYawShake(ControllerPtr controller, float amplitude, float factor) {
    StartAxisShake(controller, 0, amplitude, factor);
}
GUEST_ROUTINE(StartYawShake);

void StartCrossShake(ControllerPtr controller, float amplitude, float factor) {
    StartAxisShake(controller, 2, amplitude, factor);
}
GUEST_ROUTINE(StartCrossShake);

void UpdateControllerShake(ControllerPtr controller) {
    const CameraImageData& k = g_cameraImageData;
    CameraShake& shake = controller->shake;
    BlendSetPtr set = controller->blendSet;
    be<float>* current = &shake.currentAmplitude.x;
    if (shake.phaseChangeRequest != 0) {
        shake.phaseChangeRequest = 0;
        shake.phaseInvert = static_cast<int32_t>(shake.requestedInvert);
    }
    if (framework::GameHoldWord() != 0) return;
    if (shake.active == 0) {
        set->shiftEnabled = 0;
        set->viewMatrixMark = 0;
        return;
    }
    if (shake.restartRequest != 0) {
        shake.currentAmplitude = shake.startAmplitude;
        shake.startAmplitude.x = 0.0f;
        shake.startAmplitude.y = 0.0f;
        shake.startAmplitude.z = 0.0f;
        shake.restartRequest = 0;
        shake.counter = 0;
    }
    if (shake.counter < 2) {
        shake.framesSinceStep = 1;
    } else {
        bool parity = static_cast<int32_t>(input::PadTime()->frameCounter & 1u) == shake.stepPhase;
        if (parity == (shake.phaseInvert != 0)) {
            const bool alt = GetCameraGlobals()->altTimingFlag != 0;
            be<float>* decay = &shake.decayFactor.x;
            for (int axis = 0; axis < 3; ++axis) {
                float factor = decay[axis];
                float d =
                    alt ? factor
                        : (factor == 0.0f ? 0.0f : framework::ExpF(k.shakeDecayExponent * framework::LogAbsF(factor)));
                current[axis] = -(static_cast<float>(current[axis]) * d);
            }
            shake.framesSinceStep = 0;
        }
    }
    auto large = [&](int axis) { return std::fabs(static_cast<float>(current[axis])) > k.shakeSnapThreshold; };
    if (shake.counter == 2) {
        if (large(0) || large(1) || large(2)) set->viewMatrixMark = 1;
    } else {
        set->viewMatrixMark = 0;
    }
    shake.counter = shake.counter + 1;
    shake.framesSinceStep = shake.framesSinceStep + 1;
    if (GetCameraGlobals()->frameTimingFlagA == 0 && input::PadTime()->drawSuppressFlag != 0)
        shake.phaseInvert = shake.phaseInvert == 0 ? 1 : 0;
    auto below = [&](int axis) { return std::fabs(static_cast<float>(current[axis])) < k.shakeSnapThreshold; };
    if (below(0) && below(1) && below(2)) {
        shake.active = 0;
        shake.counter = 0;
        shake.lastApplied = -1;
        shake.restartRequest = 0;
    }
    set->shiftEnabled = 1;
    if (shake.active == 0 || shake.lastApplied == shake.counter) {
        set->shiftEnabled = 0;
        set->viewMatrixMark = 0;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
        if (!large(axis)) current[axis] = 0.0f;
    BlendSetSetYawShift(set, current[0]);
    BlendSetSetHeightShift(set, current[1]);
    BlendSetSetCrossShift(set, current[2]);
    shake.lastApplied = static_cast<int32_t>(shake.counter);
}
GUEST_ROUTINE(UpdateControllerShake);

void ResetControllerShake(ControllerPtr controller) {
    CameraShake& shake = controller->shake;
    shake.phaseChangeRequest = 0;
    shake.requestedInvert = 0;
    shake.phaseInvert = 0;
    for (Float4* v : {&shake.currentAmplitude, &shake.startAmplitude, &shake.decayFactor}) {
        v->x = 0.0f;
        v->y = 0.0f;
        v->z = 0.0f;
        v->w = 1.0f;
    }
    shake.restartRequest = 0;
    shake.framesSinceStep = 0;
    shake.active = 0;
}
GUEST_ROUTINE(ResetControllerShake);

void PlaceCameraOnOrbitFree(NodePtr node) { PlaceCameraOnOrbit(node, 0); }
GUEST_ROUTINE(PlaceCameraOnOrbitFree);

void PlaceCameraOnOrbitAboveGround(NodePtr node) { PlaceCameraOnOrbit(node, 1); }
GUEST_ROUTINE(PlaceCameraOnOrbitAboveGround);

}  // namespace game::camera
