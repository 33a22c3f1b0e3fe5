// The camera blend set.
#include "game/camera/blend_set.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/math/math_routines.h"

namespace game::camera {

namespace {

bool InRange(int32_t index) { return index >= 0 && index < static_cast<int32_t>(kBlendSetChildCount); }

float SlotWeight(BlendSetPtr set, uint32_t slot) {
    NodePtr child = set->children[slot];
    return child ? static_cast<float>(child->weight) : 0.0f;
}

// Re-initialises the accumulator and blends every present child of non-zero
// weight into it.
NodePtr BlendChildren(BlendSetPtr set) {
    NodePtr acc = AccumulatorOf(set);
    InitCameraNode(acc);
    CameraSetRates(acc, 0.0f);
    CallVirtual<void>(acc.Address(), kSlotSetExtraScalar, 1.0f);
    CallVirtual<void>(acc.Address(), kSlotSetFovScale, 0.0f);
    float sum = 0.0f;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        NodePtr child = set->children[slot];
        if (!child) continue;
        CallVirtual<void>(child.Address(), kSlotPreBlend);
        float w = child->weight;
        if (w == 0.0f) continue;
        sum = sum + w;
        // Departure: negative weights can bring
        // the running sum to 0.0, where w / sum is not finite and would put
        // NaN angles into the view matrix. Such a child blends only its
        // linear values (t = 0).
        float t = sum == 0.0f ? 0.0f : w / sum;
        BlendCameraNode(acc, child, t, w);
    }
    return acc;
}

void Publish(BlendSetPtr set, NodePtr acc) {
    float z = CallVirtual<float>(acc.Address(), kSlotGetPositionZ);
    float y = CallVirtual<float>(acc.Address(), kSlotGetPositionY);
    float x = CallVirtual<float>(acc.Address(), kSlotGetPositionX);
    set->eyePosition.x = x;
    set->eyePosition.y = y;
    set->eyePosition.z = z;
    set->lookAt.z = CameraGetLookAtZ(acc);
    set->lookAt.y = CameraGetLookAtY(acc);
    set->lookAt.x = CameraGetLookAtX(acc);
    set->fovScale = CallVirtual<float>(acc.Address(), kSlotGetFovScale);
    set->targetDistance = CameraGetTargetDistance(acc);
}

void ShiftBoth(NodePtr acc, float dx, float dz) {
    CallVirtual<void>(acc.Address(), kSlotAddPositionX, dx);
    CallVirtual<void>(acc.Address(), kSlotAddPositionZ, dz);
    CallVirtual<void>(acc.Address(), kSlotAddLookAtX, dx);
    CallVirtual<void>(acc.Address(), kSlotAddLookAtZ, dz);
}

}  // namespace

float BlendSetGetChildWeight(BlendSetPtr set, int32_t index) {
    if (!InRange(index)) return 0.0f;
    return SlotWeight(set, static_cast<uint32_t>(index));
}
GUEST_ROUTINE_AT(0x822021A0, BlendSetGetChildWeight);

int32_t BlendSetGetDominantChildClass(BlendSetPtr set) {
    NodePtr child = set->children[BlendSetFindDominantChild(set)];
    return child ? static_cast<int32_t>(child->classId) : -1;
}
GUEST_ROUTINE_AT(0x82202268, BlendSetGetDominantChildClass);

void BlendCameraChildPositions(BlendSetPtr set, GuestPtr<Float4> out) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        NodePtr child = set->children[slot];
        if (!child) continue;
        float w = child->weight;
        x = std::fmaf(CallVirtual<float>(child.Address(), kSlotGetPositionX), w, x);
        y = std::fmaf(CallVirtual<float>(child.Address(), kSlotGetPositionY), w, y);
        z = std::fmaf(CallVirtual<float>(child.Address(), kSlotGetPositionZ), w, z);
    }
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = 1.0f;
}
GUEST_ROUTINE_AT(0x82202070, BlendCameraChildPositions);

GUEST_ROUTINE(BlendSetGetChild);

void BlendSetSetChild(BlendSetPtr set, int32_t index, NodePtr child) {
    if (!InRange(index)) return;
    set->children[index] = child;
}
GUEST_ROUTINE(BlendSetSetChild);

void BlendSetSetChildWeight(BlendSetPtr set, int32_t index, float weight) {
    if (weight > 1.0f) weight = 1.0f;
    if (!InRange(index)) return;
    NodePtr child = set->children[index];
    if (child) child->weight = weight;
}
GUEST_ROUTINE(BlendSetSetChildWeight);

int32_t BlendSetFindDominantChild(BlendSetPtr set) {
    int32_t best = 0;
    float bestWeight = 0.0f;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        float w = SlotWeight(set, slot);
        if (w > bestWeight) {
            bestWeight = w;
            best = static_cast<int32_t>(slot);
        }
    }
    return best;
}
GUEST_ROUTINE(BlendSetFindDominantChild);

void BlendSetBindInput(BlendSetPtr set, GuestAddress input) {
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        NodePtr child = set->children[slot];
        if (child) CallVirtual<void>(child.Address(), kSlotBindInput, input);
    }
}
GUEST_ROUTINE(BlendSetBindInput);

void ResetBlendSet(BlendSetPtr set) {
    set->viewMatrixMark = 0;
    set->childUpdatesEnabled = 1;
    set->fovScale = 0.0f;
    set->eyePosition.x = 0.0f;
    set->eyePosition.y = 0.0f;
    set->eyePosition.z = 0.0f;
    set->shiftEnabled = 0;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) set->children[slot] = NodePtr();
}
GUEST_ROUTINE(ResetBlendSet);

void BlendSetEnableChildUpdates(BlendSetPtr set) { set->childUpdatesEnabled = 1; }
GUEST_ROUTINE(BlendSetEnableChildUpdates);
void BlendSetSetYawShift(BlendSetPtr set, float value) { set->yawShift = value; }
GUEST_ROUTINE(BlendSetSetYawShift);
void BlendSetSetHeightShift(BlendSetPtr set, float value) { set->heightShift = value; }
GUEST_ROUTINE(BlendSetSetHeightShift);
void BlendSetSetCrossShift(BlendSetPtr set, float value) { set->crossShift = value; }
GUEST_ROUTINE(BlendSetSetCrossShift);

void UpdateBlendSet(BlendSetPtr set) {
    if (framework::GetFieldAt40(flow::kSceneKindWordAddress) == 1) return;
    int32_t dominant = BlendSetFindDominantChild(set);
    int32_t enable = set->childUpdatesEnabled;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        NodePtr child = set->children[slot];
        if (!child) continue;
        CallVirtual<void>(child.Address(), kSlotFrameUpdate, static_cast<int32_t>(slot) == dominant ? 1 : 0, enable);
    }
}
GUEST_ROUTINE(UpdateBlendSet);

void EvaluateViewCamera(BlendSetPtr set, GuestPtr<Matrix44> out) {
    NodePtr acc = BlendChildren(set);
    float yaw = CameraGetYaw(acc);
    if (set->shiftEnabled != 0) {
        const float k = g_cameraImageData.shiftThreshold;
        float height = set->heightShift;
        if (std::fabs(height) > k) {
            CallVirtual<void>(acc.Address(), kSlotAddPositionY, height);
            CallVirtual<void>(acc.Address(), kSlotAddLookAtY, height);
        }
        float along = set->yawShift;
        if (std::fabs(along) > k) ShiftBoth(acc, -(framework::AngleCos(yaw) * along), framework::AngleSin(yaw) * along);
        float across = set->crossShift;
        if (std::fabs(across) > k) {
            float y2 = yaw - framework::kQuarterTurn;
            ShiftBoth(acc, -(framework::AngleCos(y2) * across), framework::AngleSin(y2) * across);
        }
    }
    CallVirtual<void>(acc.Address(), kSlotViewMatrix, out.Address());
    if (set->viewMatrixMark != 0) {
        GuestAddress word = out.Address() + 12;
        Store32(word, Load32(word) | 0x80000000u);
    }
    Publish(set, acc);
}
GUEST_ROUTINE(EvaluateViewCamera);

void EvaluateViewCameraSecondary(BlendSetPtr set, GuestPtr<Matrix44> out) {
    NodePtr acc = BlendChildren(set);
    CallVirtual<void>(acc.Address(), kSlotViewMatrixNoRoll, out.Address());
    Publish(set, acc);
}
GUEST_ROUTINE(EvaluateViewCameraSecondary);

}  // namespace game::camera
