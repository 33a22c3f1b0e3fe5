// Side node sets and the root offset query.
#include "game/fight/skeleton/side_nodes.h"

#include "game/fight/motion/motion.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"

namespace game::fight {

using framework::native::Lerp4;
using framework::native::Multiply;
using pose::Mat44;
using pose::Slerp;
using pose::Vec4;

namespace {

constexpr Xform kIdentity{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

}  // namespace

void BuildSideNodeMatrices(GuestPtr<SideNodeRecord> record, GuestPtr<Matrix44> bones) {
    const PoseImageData& c = g_poseImageData;
    SideNodeRecord& r = *record;
    Xform acc[kSideNodeCount];
    for (Xform& x : acc) x = kIdentity;
    Xform sample[kSampleNodeCount];
    for (Xform& x : sample) x = kIdentity;
    const GuestAddress offsets = r.offsetTable;
    const GuestAddress parentTable = r.parentTable;
    const GuestAddress reference = r.referenceSet;
    for (int side = 0; side < 2; ++side) {
        for (int l = 0; l < 2; ++l) {
            SideLayer& layer = r.layers[2 * side + l];
            const uint64_t mask = layer.nodeMask;
            if (mask == 0) continue;
            const GuestAddress layerAddress =
                record.Address() + static_cast<GuestAddress>(offsetof(SideNodeRecord, layers) + 88 * (2 * side + l));
            SampleMotionNative(layerAddress, sample, offsets + (side == 0 ? 480 : 720), c.sideNodeChannels, 0, ~0ull,
                               0.0f, 0.0f);
            if (side == 1)
                for (int k = 0; k < kSideNodeCount; ++k) {
                    sample[k].q.x = -sample[k].q.x;
                    sample[k].q.z = -sample[k].q.z;
                }
            for (int k = 0; k < kSideNodeCount && (mask >> k) != 0; ++k) {
                if (((mask >> k) & 1) == 0) continue;
                const float w = layer.weights[k];
                acc[k].q = Slerp(acc[k].q, sample[k].q, w);
                acc[k].t = Lerp4(acc[k].t, sample[k].t, w);
            }
        }
        const GuestAddress parents = parentTable + (side == 0 ? 128 : 188);
        const int first = side == 0 ? 32 : 47;
        if (reference != 0) {
            // The reference rotation relative to the parent, measured on a
            // guest temporary by the matrix routines.
            const be<float>* hold = side == 0 ? r.holdWeightsA : r.holdWeightsB;
            GuestStackFrame frame(sizeof(Matrix44) + sizeof(framework::Quaternion));
            GuestPtr<Matrix44> relative = frame.Alloc<Matrix44>();
            GuestPtr<framework::Quaternion> q = frame.Alloc<framework::Quaternion>();
            for (int k = 0; k < kSideNodeCount; ++k) {
                const int32_t p = static_cast<int32_t>(Load32(parents + 4 * k));
                framework::Mat44TransposeRotation(relative, bones + p);
                framework::Mat44MultiplyRotation(relative, relative, GuestPtr<Matrix44>(reference + 64 * (first + k)));
                framework::Mat44ToQuat(q, relative);
                acc[k].q = Slerp(acc[k].q, framework::native::Load(*q), hold[k]);
            }
        }
        for (int k = 0; k < kSideNodeCount; ++k) {
            const int32_t p = static_cast<int32_t>(Load32(parents + 4 * k));
            Mat44 out = framework::native::QuatToRotation(acc[k].q);
            out.m[3][0] = acc[k].t.x;
            out.m[3][1] = acc[k].t.y;
            out.m[3][2] = acc[k].t.z;
            out.m[3][3] = 1.0f;
            framework::native::Store(bones[first + k], Multiply(framework::native::Load(bones[p]), out));
        }
    }
}
GUEST_ROUTINE_AT(0x82165f00, BuildSideNodeMatrices);

void TransformOffsetByAngles(GuestPtr<FighterPoseState> state, GuestPtr<Float4> out, int32_t layer) {
    const PoseImageData& c = g_poseImageData;
    FighterPoseState& s = *state;
    const GuestAddress defaults = state.Address() - 32;
    Mat44 angles{};
    framework::native::SetEulerXYZRotation(angles, s.rootAngles.x, s.rootAngles.y, s.rootAngles.z);
    // The sampler's work records and the pose build's channel type table on
    // the stack, as the sampler reads them.
    constexpr uint32_t kRecords = 32;
    GuestStackFrame frame(kRecords * sizeof(BoneTransform) + 4 * kChannelTypeCount);
    GuestPtr<BoneTransform> records = frame.Alloc<BoneTransform>(kRecords);
    GuestPtr<be<uint32_t>> types = frame.Alloc<be<uint32_t>>(kChannelTypeCount);
    for (int k = 0; k < kChannelTypeCount; ++k) types[k] = c.hierarchicalChannels[k];
    auto sampleRoot = [&](int index) {
        for (uint32_t n = 0; n < kRecords; ++n) {
            framework::native::Store(records[n].q, kIdentity.q);
            framework::native::Store(records[n].t, kIdentity.t);
            framework::native::Store(records[n].s, kIdentity.s);
        }
        MotionLayer& l = s.layers[index];
        const GuestAddress address =
            state.Address() + static_cast<GuestAddress>(offsetof(FighterPoseState, layers) + 176 * index);
        SampleMotionPose(GuestPtr<MotionReference>(address), records, GuestPtr<Float4>(defaults), types, 0, 3,
                         l.headingA, l.headingB);
        const Vec4 m = framework::native::Load(l.rootTranslationScale);
        const Vec4 t = framework::native::Load(records[1].t);
        return Vec4{t.x * m.x, t.y * m.y, t.z * m.z, t.w * m.w};
    };
    if (layer >= 0) {
        // Departure: the layer number is trusted up to the five layers there are.
        if (layer > 4) return;
        framework::native::Store(*out, framework::native::TransformNormal(angles, sampleRoot(layer)));
        return;
    }
    PoseGlobals& g = *Pose();
    const Float4 armA = g.armTargetA;
    const Float4 armB = g.armTargetB;
    const float phaseA = g.motionPhaseA;
    const float phaseB = g.motionPhaseB;
    Vec4 v = framework::native::Load(*out);
    for (int l = 0; l < 5; ++l) {
        if ((static_cast<uint64_t>(s.layers[l].boneMask) & 1) == 0) continue;
        v = Lerp4(v, sampleRoot(l), s.layers[l].weights[0]);
    }
    const float lower = s.lowerBodyScale;
    v = {v.x * lower, v.y * lower, v.z * lower, v.w * lower};
    framework::native::Store(*out, framework::native::TransformNormal(angles, v));
    g.armTargetA = armA;
    g.armTargetB = armB;
    g.motionPhaseA = phaseA;
    g.motionPhaseB = phaseB;
}
GUEST_ROUTINE_AT(0x82167158, TransformOffsetByAngles);

}  // namespace game::fight
