// Pose state construction and set-up from the model's bones.
#include "game/fight/skeleton/pose_setup.h"

#include <cmath>
#include <cstring>

#include "game/fight/skeleton/pose_data.h"
#include "game/fight/records/slot_values.h"
#include "game/framework/math/math_native.h"

namespace game::fight {

void SetupPoseStateFromBones(GuestPtr<FighterPoseState> poseState, GuestPtr<BoneDefinition> definitions,
                             int32_t count) {
    const PoseImageData& c = g_poseImageData;
    FighterPoseState& s = *poseState;
    for (int32_t i = 0; i < count; ++i) {
        // The model's table need not lie on a 4-byte boundary: the
        // definition is copied out before its fields are read.
        BoneDefinition d;
        std::memcpy(&d, HostPtr(definitions.Address() + static_cast<uint32_t>(sizeof(BoneDefinition) * i)), sizeof d);
        if (d.kind != 0 && d.kind != 2) continue;
        const int t = d.boneIndex;
        const int parent = d.parentIndex == 0xFF ? 1 : d.parentIndex + 2;
        // Departure: the model's data is outside input: an index past the 60 offsets
        // and 62 parents would write beyond them (255 beyond the record), and
        // a parent that is not a lower bone breaks the hierarchy's order.
        // Such a definition is skipped.
        if (t >= 60 || parent >= t + 2) continue;
        s.restOffsets[t].x = static_cast<float>(d.restX);
        s.restOffsets[t].y = static_cast<float>(d.restY);
        s.restOffsets[t].z = static_cast<float>(d.restZ);
        s.restOffsets[t].w = 1.0f;
        s.parents[t + 2] = parent;
    }
    s.parents[0] = -1;
    s.parents[1] = 0;
    const GuestAddress offsets = poseState.Address();
    for (int k = 0; k < kIkTargetCount; ++k) {
        for (int j = 0; j < 2; ++j) {
            const int b = c.bonePairTable[k][j];
            const framework::native::Vec4 v =
                framework::native::Load(*GuestPtr<Float4>(offsets + static_cast<GuestAddress>(16 * (b - 2))));
            const float length = std::sqrt(framework::native::LengthSq3(v));
            if (j == 0) s.ik[k].lowerLength = length;
            else s.ik[k].upperLength = length;
        }
    }
    s.upperBodyScale = s.restOffsets[1].x * c.upperBodyScaleFactor;
    s.lowerBodyScale = s.restOffsets[13].x * c.lowerBodyScaleFactor;
}
GUEST_ROUTINE_AT(0x821617d0, SetupPoseStateFromBones);

namespace {

void ClearLayer(MotionLayer& layer, GuestAddress routineTable) {
    layer.reference.vtable = routineTable;
    layer.reference.motionBank = 0;
    layer.reference.motion = 0;
    layer.reference.frame = 0.0f;
    layer.boneMask = 0;
    layer.rootTranslationScale.x = 1.0f;
    layer.rootTranslationScale.y = 1.0f;
    layer.rootTranslationScale.z = 1.0f;
}

}  // namespace

void ConstructPoseState(GuestPtr<FighterPoseState> poseState) {
    const PoseImageData& c = g_poseImageData;
    FighterPoseState& s = *poseState;
    for (MotionLayer& layer : s.layers) ClearLayer(layer, g_slotValueImageData.motionLayerRoutineTable);
    ClearLayer(s.overlayLayer, g_slotValueImageData.motionLayerRoutineTable);
    for (SideLayer& layer : s.side.layers) {
        layer.reference.vtable = g_slotValueImageData.baseRoutineTable;
        layer.reference.motionBank = 0;
        layer.reference.motion = 0;
        layer.reference.frame = 0.0f;
        layer.nodeMask = 0;
    }
    for (int k = 0; k < kIkTargetCount; ++k) {
        s.ik[k].endBone = c.bonePairTable[k][0];
        s.ik[k].middleBone = c.bonePairTable[k][1];
        s.ik[k].baseBone = c.bonePairTable[k][2];
        s.ik[k].hinge = static_cast<uint8_t>(c.bonePairTable[k][3]);
    }
    s.aimAngle1 = 0.0f;
    s.word2952 = 0.0f;
    s.firstSideLayer = poseState.Address() + static_cast<GuestAddress>(offsetof(FighterPoseState, side.layers));
    s.side.offsetTable = poseState.Address();
    s.blendMask = 0;
    s.aimRate = c.contactTolerance;
    s.side.parentTable = poseState.Address() + static_cast<GuestAddress>(offsetof(FighterPoseState, parents));
    s.aimStep = c.aimStepDefault;
    s.aimPeriod = static_cast<int16_t>(5);
    s.side.referenceSet = 0;
    std::memset(s.restOffsets, 0, sizeof(s.restOffsets));
    s.lowerBodyScale = 1.0f;
    s.upperBodyScale = 1.0f;
    std::memset(s.parents, 0, sizeof(s.parents));
    s.rootAngles.x = 0.0f;
    s.rootAngles.y = 0.0f;
    s.rootAngles.z = 0.0f;
    s.rootAngles.w = 1.0f;
    s.rootTranslation.x = 0.0f;
    s.rootTranslation.y = 0.0f;
    s.rootTranslation.z = 0.0f;
    s.rootTranslation.w = 1.0f;
    s.motionPhaseA = 0.0f;
    s.motionPhaseB = 0.0f;
    std::memset(s.slotMatrices, 0, sizeof(s.slotMatrices));
    std::memset(s.defaultHolders, 0, sizeof(s.defaultHolders));
    s.bone1Rotation = GuestPtr<Matrix44>(GuestAddress{0});
}
GUEST_ROUTINE_AT(0x82165d48, ConstructPoseState);

}  // namespace game::fight
