// The fighter pose build with its slot re-parenting and the upper-body aim.
#include "game/fight/skeleton/pose_build.h"

#include <cmath>

#include "game/fight/motion/motion.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "guest/machine.h"

namespace game::fight {

using framework::native::Cross3;
using framework::native::Fmadd;
using framework::native::Lerp4;
using framework::native::Multiply;
using framework::native::MultiplyRotation;
using framework::native::Normalize3;
using framework::native::QuatMultiply;
using framework::native::TransformPoint;
using framework::native::TransposeRotation;
using pose::Add4;
using pose::Mat44;
using pose::Rotate;
using pose::Scale4;
using pose::Sub4;
using pose::Vec4;

namespace {

constexpr Vec4 kIdentityQuat{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec4 kPoint{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec4 kOnes{1.0f, 1.0f, 1.0f, 1.0f};

// The build's work records: the blend accumulator, then the sample area.
constexpr int kAccumulatorRecords = 62;
constexpr int kWorkRecords = 169;
static_assert(kAccumulatorRecords + kSampleNodeCount <= kWorkRecords);

Vec4 Vec(const float* f) { return {f[0], f[1], f[2], f[3]}; }

// a (x) b by QuatMultiply, on guest temporaries.
Vec4 QuatProduct(const Vec4& a, const Vec4& b) {
    GuestStackFrame frame(3 * sizeof(framework::Quaternion));
    GuestPtr<framework::Quaternion> qa = frame.Alloc<framework::Quaternion>();
    GuestPtr<framework::Quaternion> qb = frame.Alloc<framework::Quaternion>();
    GuestPtr<framework::Quaternion> out = frame.Alloc<framework::Quaternion>();
    framework::native::Store(*qa, a);
    framework::native::Store(*qb, b);
    framework::QuatMultiply(out, qa, qb);
    return framework::native::Load(*out);
}

Xform Compose(const Xform& outer, const Xform& inner) {
    return {QuatMultiply(outer.q, inner.q), Add4(outer.t, Rotate(outer.q, inner.t)), kOnes};
}

Xform Inverse(const Xform& x) {
    const Vec4 c{-x.q.x, -x.q.y, -x.q.z, x.q.w};
    const Vec4 t = Rotate(c, x.t);
    return {c, {-t.x, -t.y, -t.z, -t.w}, x.s};
}

Xform IdentityXform() { return {kIdentityQuat, kPoint, kOnes}; }

Mat44 LocalMatrix(const Xform& x) {
    Mat44 m = framework::native::QuatToRotation(x.q);
    m.m[3][0] = x.t.x;
    m.m[3][1] = x.t.y;
    m.m[3][2] = x.t.z;
    m.m[3][3] = 1.0f;
    return m;
}

// ---- bone transform chains -------------------------------------------------------------

struct ChainContext {
    GuestPtr<FighterPoseState> state;
    const int32_t* parents;      // 32 entries
    const int32_t* slotParents;  // 9 entries
    float upper;
    int32_t armMode;
};

// Composes the chain from `start` up to `stop` onto accum. Slot-parent bytes
// come from motion data: a walk that leaves bones 0..31 or takes more than
// 32 steps (two slots naming each other) is refused, and the caller leaves
// the slot as sampled.
bool ComposeChain(const ChainContext& c, Xform& accum, const Xform* transforms, int32_t start, int32_t stop,
                  bool swap) {
    if (start < 0 || stop < 0 || start <= stop) return true;
    Xform result = accum;
    int32_t e = start;
    for (int steps = 0;; ++steps) {
        if (e >= kSkeletonBoneCount || steps >= kSkeletonBoneCount) return false;
        result = Compose(transforms[e], result);
        if (e == 7 || e == 11) {
            const float k = c.upper;
            if (c.armMode == 1) {
                const Float4& arm = e == 7 ? Pose()->armTargetA : Pose()->armTargetB;
                result.t = Scale4(framework::native::Load(arm), k);
            } else if (swap) {
                const Vec4 standard = Vec(g_poseImageData.standardBoneOffsets[e - 2]);
                const Vec4 own = framework::native::Load(c.state->restOffsets[e - 2]);
                result.t = Sub4(Add4(result.t, Scale4(standard, k)), own);
            }
        }
        const int32_t next = e < kFirstSlotBone ? c.parents[e] : c.slotParents[e - kFirstSlotBone];
        result.q = framework::native::Normalize4(result.q);
        e = next;
        if (!(e > stop)) break;
    }
    accum = result;
    return true;
}

// Re-expresses slot k's sampled transform for its default holder.
void ReparentSlot(const ChainContext& c, Xform* sample, int k, int32_t holder) {
    const int32_t motionHolder = c.slotParents[k];
    if (motionHolder < 0 || motionHolder == holder) return;
    const int s = kFirstSlotBone + k;
    const Xform original = sample[s];
    sample[s].t = Scale4(sample[s].t, c.upper);
    bool ok = true;
    if (holder >= 4 && holder <= 13 && motionHolder <= 3) {
        Xform t = sample[holder];
        ok = ComposeChain(c, t, sample, c.parents[holder], motionHolder, false);
        sample[s] = Compose(Inverse(t), sample[s]);
    } else if (motionHolder >= 4 && motionHolder <= 13 && holder < 4) {
        const Xform saved = sample[s];
        Xform chain = IdentityXform();
        ok = ComposeChain(c, chain, sample, motionHolder, holder, false);
        sample[s] = Compose(chain, saved);
    } else if (holder < 0 || holder >= kSkeletonBoneCount) {
        // No default holder to hang the slot on: it keeps its sampled transform.
        ok = false;
    } else {
        const bool swap = (motionHolder == 9 && holder == 13) || (motionHolder == 13 && holder == 9);
        const Xform saved = sample[s];
        Xform chain = IdentityXform();
        ok = ComposeChain(c, chain, sample, motionHolder, 0, swap);
        sample[s] = Compose(chain, saved);
        Xform t = sample[holder];
        ok = ok && ComposeChain(c, t, sample, c.parents[holder], 0, swap);
        sample[s] = Compose(Inverse(t), sample[s]);
    }
    if (!ok) {
        sample[s] = original;
        return;
    }
    sample[s].t = Scale4(sample[s].t, 1.0f / c.upper);
}

// ---- the aim ---------------------------------------------------------------------------------

struct Limited {
    float rotation;
    float excess;
};

Limited LimitShare(float a, float share, float high, float low) {
    const float f = a + share;
    if (std::fabs(f) <= high) return {share, 0.0f};
    if (f > 0.0f) return {high - a, f - high};
    return {low - a, f + high};
}

Mat44 AxisRotation(framework::native::Axis axis, float angle) {
    Mat44 m{};
    framework::native::SetAxisRotation(m, axis, angle);
    return m;
}

// bone := rotation applied first in the bone's own frame.
void Turn(Mat44& bone, const Mat44& r) { bone = MultiplyRotation(bone, r); }

float Smoothed(float angle, float target, float rate, float largest) {
    float step = (target - angle) * rate;
    if (std::fabs(step) > largest) step = step > 0.0f ? largest : -largest;
    return angle + step;
}

int32_t Aim(GuestPtr<FighterPoseState> state, Mat44* bones) {
    const PoseImageData& c = g_poseImageData;
    const float radiansToAngle = framework::RadiansToAngle();
    int32_t parents[kSkeletonBoneCount];
    pose::LoadParents(state, parents);
    Mat44 world[kSkeletonBoneCount];
    for (int i = 0; i < kSkeletonBoneCount; ++i) world[i] = bones[i];
    Mat44 scratch;
    pose::Concatenate(world, parents, 0, 22, kSkeletonBoneCount, scratch);
    framework::native::Store(Pose()->footPositionA, pose::Translation(world[17]));
    framework::native::Store(Pose()->footPositionB, pose::Translation(world[21]));

    FighterPoseState& s = *state;
    const int32_t period = static_cast<int16_t>(s.aimPeriod);
    bool idleA = false, idleB = false;
    float weightA, weightB;
    if (static_cast<int16_t>(s.aimRequestA) > 0) {
        s.aimCounterA = static_cast<int16_t>(period);
        weightA = 1.0f;
    } else {
        s.aimIdleMark = static_cast<int16_t>(0);
        int32_t counter = static_cast<int16_t>(s.aimCounterA);
        if (counter <= 0) {
            s.aimAngle1 = 0.0f;
            idleA = true;
            weightA = 0.0f;
        } else {
            counter = static_cast<int16_t>(counter - 1);
            s.aimCounterA = static_cast<int16_t>(counter);
            const int32_t q = DivS32(counter, period);
            weightA = q > 0 ? static_cast<float>(q) : 0.0f;
        }
    }
    if (static_cast<int16_t>(s.aimRequestB) > 0) {
        int32_t counter = static_cast<int16_t>(s.aimCounterB) + 1;
        if (counter > period) counter = period;
        s.aimCounterB = static_cast<int16_t>(counter);
        const int32_t q = DivS32(static_cast<int16_t>(counter), period);
        weightB = q >= 1 ? 1.0f : (q > 0 ? static_cast<float>(q) : 0.0f);
    } else {
        s.aimIdleMark = static_cast<int16_t>(0);
        int32_t counter = static_cast<int16_t>(s.aimCounterB);
        if (counter <= 0) {
            s.aimRememberedTarget = 0.0f;
            idleB = true;
            weightB = 0.0f;
        } else {
            counter = static_cast<int16_t>(counter - 1);
            s.aimCounterB = static_cast<int16_t>(counter);
            const int32_t q = DivS32(counter, period);
            weightB = q > 0 ? static_cast<float>(q) : 0.0f;
        }
    }
    if (idleA && idleB) return 0;

    float t1 = 0.0f, t2 = 0.0f;
    const Mat44& head = world[5];
    Vec4 v = Sub4(framework::native::Load(s.lookTarget), pose::Translation(head));
    if (!(Fmadd(v.z, v.z, v.x * v.x) < c.aimMinDistanceSq)) {
        const float inv = 1.0f / std::sqrt(framework::native::LengthSq3(v));
        const Vec4 dir = Scale4(v, inv);
        const Vec4 z5 = framework::native::MatRow(head, 2);
        const Vec4 side = Cross3(z5, dir);
        // Departure: a target along the head's Z axis gives no side direction: it is
        // taken as a target too close to aim at, rather than letting a NaN
        // into the smoothed angles for good.
        const float sideSq = framework::native::LengthSq3(side);
        if (sideSq > 0.0f && std::isfinite(sideSq)) {
            const Vec4 c1 = Normalize3(side);
            const Vec4 c2 = Cross3(dir, c1);
            Mat44 a{};
            framework::native::SetMatRow(a, 0, dir, 0.0f);
            framework::native::SetMatRow(a, 1, c1, 0.0f);
            framework::native::SetMatRow(a, 2, c2, 0.0f);
            const Mat44 rel = MultiplyRotation(TransposeRotation(head), a);
            const float pitch = framework::native::AngleAtan2(
                head.m[0][1], std::sqrt(Fmadd(head.m[0][2], head.m[0][2], head.m[0][0] * head.m[0][0])),
                radiansToAngle);
            float ax, ay, az;
            framework::native::ToEulerXYZ(rel, framework::MathEpsilon(), radiansToAngle, ax, ay, az);
            t1 = weightA * az;
            t2 = weightB * (pitch - ay);
        }
    }

    float remembered = s.aimRememberedTarget;
    float limited;
    if (t1 > c.aimAngle1High) {
        if (remembered >= c.aimWrapWindowLow && remembered <= 0.0f) {
            remembered = t1 - 1.0f;
            limited = c.aimAngle1Low;
        } else {
            remembered = t1;
            limited = c.aimAngle1High;
        }
    } else if (t1 < c.aimAngle1Low) {
        if (remembered >= 0.0f && remembered <= c.aimWrapWindowHigh) {
            remembered = t1 + 1.0f;
            limited = c.aimAngle1High;
        } else {
            remembered = t1;
            limited = c.aimAngle1Low;
        }
    } else {
        remembered = t1;
        limited = t1;
    }
    s.aimRememberedTarget = remembered;
    const float rate = s.aimRate;
    const float largest = s.aimStep;
    const float c1 = Smoothed(s.aimAngle1, limited, rate, largest);
    s.aimAngle1 = c1;
    if (t2 > c.aimAngle2High) t2 = c.aimAngle2High;
    else if (t2 < c.aimAngle2Low) t2 = c.aimAngle2Low;
    const float c2 = Smoothed(s.aimAngle2, t2, rate, largest);
    s.aimAngle2 = c2;

    const float s23 = c.aimShareBones23 * c1;
    const float s4 = c.aimShareBone4 * c1;
    const float s5 = c.aimShareBone5 * c1;
    using framework::native::Axis;

    // Bones 2 and 14.
    Mat44 hips = TransposeRotation(world[14]);
    for (int j = 0; j < 3; ++j) {
        hips.m[j][0] = -hips.m[j][0];
        hips.m[j][1] = -hips.m[j][1];
    }
    // (rows 0 and 1 negated before the transpose are columns 0 and 1 after it)
    const Mat44 r2m = MultiplyRotation(hips, world[2]);
    const Limited l1 = LimitShare(framework::native::AngleAtan2(r2m.m[1][2], r2m.m[1][1], radiansToAngle), s23,
                                  c.aimLimitBones23High, c.aimLimitBones23Low);
    const Mat44 rx2 = AxisRotation(Axis::X, l1.rotation);
    Turn(bones[2], rx2);
    Turn(bones[14], TransposeRotation(rx2));
    if (c2 < 0.0f) Turn(bones[2], AxisRotation(Axis::Z, c.aimTiltBones23 * c2));

    // Bone 3.
    const Limited l2 = LimitShare(framework::native::AngleAtan2(bones[3].m[1][2], bones[3].m[1][1], radiansToAngle),
                                  s23 + l1.excess, c.aimLimitBones23High, c.aimLimitBones23Low);
    Turn(bones[3], AxisRotation(Axis::X, l2.rotation));
    if (c2 < 0.0f) Turn(bones[3], AxisRotation(Axis::Z, c.aimTiltBones23 * c2));

    // Bone 4.
    const Limited l3 = LimitShare(framework::native::AngleAtan2(bones[4].m[1][2], bones[4].m[1][1], radiansToAngle),
                                  s4 + l2.excess, c.aimLimitBone4High, c.aimLimitBone4Low);
    Turn(bones[4], AxisRotation(Axis::X, l3.rotation));
    Turn(bones[4], AxisRotation(Axis::Z, (c2 < 0.0f ? c.aimTiltBone4Negative : c.aimTiltBone4Positive) * c2));

    // Bone 5, measured in a permuted frame.
    Mat44 perm{};
    perm.m[0][2] = 1.0f;
    perm.m[1][0] = 1.0f;
    perm.m[2][1] = 1.0f;
    perm.m[3][3] = 1.0f;
    const Mat44 r5 = MultiplyRotation(bones[5], perm);
    const Limited l4 = LimitShare(framework::native::AngleAtan2(r5.m[1][2], r5.m[1][1], radiansToAngle), s5 + l3.excess,
                                  c.aimLimitBone5High, c.aimLimitBone5Low);
    Turn(bones[5], AxisRotation(Axis::Z, l4.rotation));
    Turn(bones[5], AxisRotation(Axis::Y, (c2 < 0.0f ? c.aimTiltBone5Negative : c.aimTiltBone5Positive) * c2));
    return 1;
}

// ---- the build ---------------------------------------------------------------------------------

void BlendPhase(float oldValue, float w, be<float>& global, bool inclusiveLow) {
    const float low = g_poseImageData.phaseWrapLow;
    const float fresh = global;
    const float d = oldValue - fresh;
    float start;
    if (d > 0.5f) start = oldValue - 1.0f;
    else if (inclusiveLow ? d >= low : d > low) start = oldValue;
    else start = oldValue + 1.0f;
    global = WrapPhase(Fmadd(fresh, w, start * (1.0f - w)));
}

// The holder byte a motion names for slot k (motions are read byte-wise:
// they need not be aligned).
int32_t SlotParentByte(GuestAddress motion, int k) {
    return static_cast<int8_t>(Load8(motion + offsetof(MotionHeader, slotParents) + k));
}

struct BuildWork {
    Xform acc[kSkeletonBoneCount];
    Xform sample[kSampleNodeCount];
    Mat44 bones[kSkeletonBoneCount];
    int32_t parents[kSkeletonBoneCount];
    int32_t slotParents[kAttachmentSlotCount];
    uint8_t detach[kSkeletonBoneCount];
};

void ProcessLayer(GuestPtr<FighterPoseState> state, BuildWork& w, int index, bool& flat) {
    const PoseImageData& c = g_poseImageData;
    FighterPoseState& s = *state;
    MotionLayer& layer = s.layers[index];
    const uint64_t boneMask = layer.boneMask;
    if (boneMask == 0) return;
    const GuestAddress bank = layer.reference.motionBank;
    // An active layer without a motion bank has nothing to sample.
    if (bank == 0) return;
    PoseGlobals& g = *Pose();
    const Vec4 oldArmA = framework::native::Load(g.armTargetA);
    const Vec4 oldArmB = framework::native::Load(g.armTargetB);
    const float oldPhaseA = g.motionPhaseA;
    const float oldPhaseB = g.motionPhaseB;
    const GuestAddress motion =
        bank + Load32(bank + 8 + 4 * static_cast<uint32_t>(static_cast<int32_t>(layer.reference.motion)));
    const uint32_t flags = Load32(motion + 4);
    const float upper = s.upperBodyScale;
    const float lower = s.lowerBodyScale;
    const GuestAddress layerAddress = state.Address() + offsetof(FighterPoseState, layers) + 176 * index;
    const GuestAddress defaults = state.Address() - 32;
    uint64_t m;
    if ((flags & kMotionModelSpace) != 0) {
        m = SampleMotionNative(layerAddress, w.sample, defaults, c.modelSpaceChannels, 0, ~0ull, layer.headingA,
                               layer.headingB);
        flat = true;
        for (int b = 2; b <= 13; ++b) w.sample[b].t = Scale4(w.sample[b].t, upper);
        for (int b = 14; b <= 22; ++b) w.sample[b].t = Scale4(w.sample[b].t, lower);
    } else {
        m = SampleMotionNative(layerAddress, w.sample, defaults, c.hierarchicalChannels, 0, ~0ull, layer.headingA,
                               layer.headingB);
    }
    m >>= 1;
    Xform* sample = w.sample;
    const Vec4 rootQ = sample[1].q;
    sample[2].q = QuatProduct(rootQ, sample[2].q);
    sample[14].q = QuatProduct(rootQ, sample[14].q);
    for (int k = 0; k < kAttachmentSlotCount; ++k) {
        if (SlotParentByte(motion, k) != 1) continue;
        Xform& slot = sample[kFirstSlotBone + k];
        slot.q = QuatProduct(rootQ, slot.q);
        slot.t = Rotate(rootQ, slot.t);
    }
    sample[1].q = kIdentityQuat;
    layer.phaseA = static_cast<float>(g.motionPhaseA);
    {
        // Bone 1's translation times the layer's multiplier, lane by lane (Vec4Mul).
        GuestStackFrame frame(sizeof(Float4));
        GuestPtr<Float4> t = frame.Alloc<Float4>();
        framework::native::Store(*t, sample[1].t);
        framework::Vec4Mul(t, t, GuestPtr<Float4>(layerAddress + offsetof(MotionLayer, rootTranslationScale)));
        sample[1].t = framework::native::Load(*t);
    }
    sample[1].t = {sample[1].t.x * lower, sample[1].t.y * lower, sample[1].t.z * lower, sample[1].t.w};

    for (int k = 0; k < kAttachmentSlotCount; ++k) {
        w.slotParents[k] = SlotParentByte(motion, k);
        if (w.slotParents[k] == -1) m |= 1ull << (22 + k);
    }

    MotionLayer& overlay = s.overlayLayer;
    const GuestAddress overlayBank = overlay.reference.motionBank;
    if (overlayBank != 0) {
        overlay.reference.frame = 0.0f;
        overlay.reference.motion = 0;
        const GuestAddress overlayMotion = overlayBank + Load32(overlayBank + 8);
        uint64_t enable = 0;
        uint32_t taken = 0;
        for (int k = 0; k < kAttachmentSlotCount; ++k) {
            if (w.slotParents[k] != -2 && w.slotParents[k] != -3) continue;
            w.slotParents[k] = SlotParentByte(overlayMotion, k);
            enable |= 3ull << (25 + 2 * k);
            taken |= 1u << k;
        }
        if (enable != 0) {
            const GuestAddress overlayAddress = state.Address() + offsetof(FighterPoseState, overlayLayer);
            m |= SampleMotionNative(overlayAddress, sample, defaults, c.hierarchicalChannels, 0, enable,
                                    overlay.headingA, overlay.headingB) >>
                 1;
            if ((Load32(overlayMotion + 4) & kMotionOverlayTwist) != 0) {
                for (int k = 0; k < kAttachmentSlotCount; ++k) {
                    if ((taken & (1u << k)) == 0) continue;
                    Xform& slot = sample[kFirstSlotBone + k];
                    if (w.slotParents[k] == 9) slot.q = QuatMultiply(Vec(c.slotTwistA), slot.q);
                    else if (w.slotParents[k] == 13) slot.q = QuatMultiply(Vec(c.slotTwistB), slot.q);
                }
            }
        }
    }

    ChainContext chain{state, w.parents, w.slotParents, upper, s.armMode};
    for (int k = 0; k < kAttachmentSlotCount; ++k) ReparentSlot(chain, sample, k, s.defaultHolders[k]);

    const uint64_t set = index == 0 ? m : (m & boneMask);
    const float detachWeight = c.slotDetachWeight;
    for (int b = 1; b < kSkeletonBoneCount && (set >> (b - 1)) != 0; ++b) {
        const float stored = layer.weights[b - 1];
        const bool on = ((set >> (b - 1)) & 1) != 0;
        const float weight = index == 0 ? 1.0f : stored;
        if (on) {
            w.acc[b].q = pose::Slerp(w.acc[b].q, sample[b].q, weight);
            w.acc[b].t = Lerp4(w.acc[b].t, sample[b].t, weight);
            if (b == 9)
                framework::native::Store(g.armTargetA, Lerp4(oldArmA, framework::native::Load(g.armTargetA), weight));
            if (b == 13)
                framework::native::Store(g.armTargetB, Lerp4(oldArmB, framework::native::Load(g.armTargetB), weight));
            if (b == 1) {
                BlendPhase(oldPhaseA, weight, g.motionPhaseA, false);
                BlendPhase(oldPhaseB, weight, g.motionPhaseB, true);
            }
            if (b >= kFirstSlotBone)
                w.detach[b] = w.slotParents[b - kFirstSlotBone] == -1 && weight > detachWeight ? 1 : 0;
        } else {
            if (b == 9) framework::native::Store(g.armTargetA, oldArmA);
            if (b == 13) framework::native::Store(g.armTargetB, oldArmB);
            if (b == 1) {
                g.motionPhaseA = oldPhaseA;
                g.motionPhaseB = oldPhaseB;
            }
            if (b >= kFirstSlotBone)
                w.detach[b] = w.slotParents[b - kFirstSlotBone] == -1 && stored > detachWeight ? 1 : 0;
        }
    }
}

void Build(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones, BuildWork& w, int32_t rootLock) {
    const PoseImageData& c = g_poseImageData;
    FighterPoseState& s = *state;
    const float eps = PoseWeightEpsilon();
    const float upper = s.upperBodyScale;
    const float lower = s.lowerBodyScale;

    // The work records in the build's frame: their scales set by
    // ResetTransformScales, the accumulator then cleared whole, and the
    // sample area started as identity transforms, so that no entry is read
    // before something wrote it. The blend works on host copies of them.
    {
        GuestStackFrame frame(sizeof(BoneTransform) * kWorkRecords);
        GuestPtr<BoneTransform> records = frame.Alloc<BoneTransform>(kWorkRecords);
        ResetTransformScales(records);
        const Xform zero{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (int i = 0; i < kAccumulatorRecords; ++i) StoreXform(records[i], zero);
        for (int i = 0; i < kSampleNodeCount; ++i) {
            framework::native::Store(records[kAccumulatorRecords + i].q, kIdentityQuat);
            framework::native::Store(records[kAccumulatorRecords + i].t, kPoint);
        }
        for (int i = 0; i < kSkeletonBoneCount; ++i) w.acc[i] = LoadXform(records[i]);
        for (int i = 0; i < kSampleNodeCount; ++i) w.sample[i] = LoadXform(records[kAccumulatorRecords + i]);
    }
    for (int i = 0; i < kSkeletonBoneCount; ++i) w.detach[i] = 0;
    Mat44 identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    for (int k = 0; k < kAttachmentSlotCount; ++k) {
        w.bones[kFirstSlotBone + k] = identity;
        framework::native::Store(s.slotMatrices[k], identity);
        s.parents[kFirstSlotBone + k] = static_cast<int32_t>(s.defaultHolders[k]);
    }
    pose::LoadParents(state, w.parents);
    bool flat = false;

    Mat44& root = w.bones[0];
    root = Mat44{};
    framework::native::SetEulerXYZRotation(root, s.rootAngles.x, s.rootAngles.y, s.rootAngles.z);
    root.m[3][0] = s.rootTranslation.x;
    root.m[3][1] = s.rootTranslation.y;
    root.m[3][2] = s.rootTranslation.z;
    root.m[3][3] = 1.0f;

    w.acc[18].q = Vec(c.legEndRestRotation);
    w.acc[18].t = Scale4(Vec(c.legEndRestOffsetA), lower);
    w.acc[22].q = Vec(c.legEndRestRotation);
    w.acc[22].t = Scale4(Vec(c.legEndRestOffsetB), lower);

    for (int index = 0; index < 5; ++index) ProcessLayer(state, w, index, flat);

    PoseGlobals& g = *Pose();
    Vec4 armA = framework::native::Load(g.armTargetA);
    Vec4 armB = framework::native::Load(g.armTargetB);
    armA = {armA.x * upper, armA.y * upper, armA.z * upper, armA.w};
    armB = {armB.x * upper, armB.y * upper, armB.z * upper, armB.w};
    for (int b = kFirstSlotBone; b < kSkeletonBoneCount; ++b) {
        Vec4& t = w.acc[b].t;
        t = {t.x * upper, t.y * upper, t.z * upper, t.w};
    }
    Vec4& rootT = w.acc[1].t;
    if (rootLock == 1) rootT.x = rootT.z = 0.0f;
    else if (rootLock == 2) rootT.y = 0.0f;
    else if (rootLock == 3) rootT.x = rootT.y = rootT.z = 0.0f;

    for (int b = 1; b < kSkeletonBoneCount; ++b) w.bones[b] = LocalMatrix(w.acc[b]);
    if (s.bone1Rotation.Address() != 0) {
        const Mat44 t = w.bones[1];
        w.bones[1] = pose::LoadMatrix(s.bone1Rotation.Address());
        w.bones[1].m[3][0] = t.m[3][0];
        w.bones[1].m[3][1] = t.m[3][1];
        w.bones[1].m[3][2] = t.m[3][2];
        w.bones[1].m[3][3] = 1.0f;
    }

    framework::native::Store(g.armTargetA, armA);
    framework::native::Store(g.armTargetB, armB);
    // The fix-ups, the concatenation and the limb solver work on the bone set in
    // guest memory; the build keeps its own copy in between.
    pose::StoreBones(bones.Address(), w.bones, kSkeletonBoneCount);
    const int32_t aimed = AimHeadAndRecordFeet(state, bones);
    if (aimed != 0) pose::LoadBones(bones.Address(), w.bones, kSkeletonBoneCount);
    if (aimed != 0) {
        s.ik[2].target = g.footPositionA;
        s.ik[3].target = g.footPositionB;
        s.ik[2].weight = 1.0f;
        s.ik[3].weight = 1.0f;
    } else {
        s.ik[2].weight = 0.0f;
        s.ik[3].weight = 0.0f;
    }

    const float leanAngle = s.leanAngle;
    if (std::fabs(leanAngle) > eps) {
        float sn, cs;
        framework::native::AngleSinCos(s.leanHeading, sn, cs);
        Vec4 turn;
        {
            GuestStackFrame frame(sizeof(Float4) + sizeof(framework::Quaternion));
            GuestPtr<Float4> axis = frame.Alloc<Float4>();
            GuestPtr<framework::Quaternion> q = frame.Alloc<framework::Quaternion>();
            framework::native::Store(*axis, {sn, 0.0f, cs, 0.0f});
            framework::QuatFromUnitAxisAngle(q, leanAngle, axis);
            turn = framework::native::Load(*q);
        }
        const Mat44 r = framework::native::QuatToRotation(turn);
        const Mat44 wr = MultiplyRotation(w.bones[0], w.bones[1]);
        Mat44 turned = MultiplyRotation(wr, w.bones[2]);
        turned = MultiplyRotation(r, turned);
        turned = MultiplyRotation(TransposeRotation(wr), turned);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) w.bones[2].m[i][j] = turned.m[i][j];
    }

    static const int32_t kFlatParents[kSkeletonBoneCount] = {-1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                             1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    {
        GuestStackFrame frame(sizeof(be<int32_t>) * kSkeletonBoneCount);
        GuestPtr<be<int32_t>> parents(state.Address() + offsetof(FighterPoseState, parents));
        if (flat) {
            parents = frame.Alloc<be<int32_t>>(kSkeletonBoneCount);
            for (int i = 0; i < kSkeletonBoneCount; ++i) parents[i] = kFlatParents[i];
        }
        pose::StoreBones(bones.Address(), w.bones, kSkeletonBoneCount);
        ConcatenateBoneHierarchy(bones, parents, 2, 23);
        pose::LoadBones(bones.Address(), w.bones, kSkeletonBoneCount);
    }

    if (static_cast<int32_t>(s.armMode) == 1) {
        armA = TransformPoint(w.bones[6], armA);
        armB = TransformPoint(w.bones[10], armB);
        framework::native::Store(g.armTargetA, armA);
        framework::native::Store(g.armTargetB, armB);
        framework::native::Store(s.ik[0].target, TransformPoint(w.bones[0], armA));
        framework::native::Store(s.ik[1].target, TransformPoint(w.bones[0], armB));
        s.ik[0].weight = 1.0f;
        s.ik[1].weight = 1.0f;
    } else {
        s.ik[0].weight = 0.0f;
        s.ik[1].weight = 0.0f;
    }

    float kept[4];
    for (int k = 0; k < 4; ++k) {
        kept[k] = s.ik[4 + k].weight;
        s.ik[4 + k].weight = 0.0f;
    }
    SolveTwoBoneIK(state, bones);
    pose::LoadBones(bones.Address(), w.bones, kSkeletonBoneCount);
    for (int k = 0; k < 4; ++k) s.ik[4 + k].weight = kept[k];

    if (s.ik[2].weight > eps) {
        w.bones[18] = Multiply(w.bones[17], LocalMatrix(w.acc[18]));
        w.bones[22] = Multiply(w.bones[21], LocalMatrix(w.acc[22]));
    }

    const Mat44 placement = w.bones[0];
    framework::native::Store(g.boneScratch, placement);
    for (int b = 1; b <= 22; ++b) w.bones[b] = Multiply(placement, w.bones[b]);
    for (int k = 0; k < kAttachmentSlotCount; ++k) {
        const int holder = s.defaultHolders[k];
        if (holder >= 0 && holder < kSkeletonBoneCount)
            w.bones[kFirstSlotBone + k] = Multiply(w.bones[holder], w.bones[kFirstSlotBone + k]);
    }
    for (int k = 0; k < kAttachmentSlotCount; ++k) {
        const int b = kFirstSlotBone + k;
        if (w.detach[b] == 0) framework::native::Store(s.slotMatrices[k], w.bones[b]);
        else w.bones[b] = framework::native::Load(s.slotMatrices[k]);
    }
    s.motionPhaseA = static_cast<float>(g.motionPhaseA);
    s.motionPhaseB = static_cast<float>(g.motionPhaseB);
    for (int b = kFirstSlotBone; b < kSkeletonBoneCount; ++b)
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) w.bones[b].m[r][j] *= lower;
}

}  // namespace

void BuildFighterPose(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones, int32_t rootLock) {
    BuildWork work;
    Build(state, bones, work, rootLock);
    pose::StoreBones(bones.Address(), work.bones, kSkeletonBoneCount);
}
GUEST_ROUTINE_AT(0x82166240, BuildFighterPose);

int32_t AimHeadAndRecordFeet(GuestPtr<FighterPoseState> state, GuestPtr<Matrix44> bones) {
    Mat44 m[kSkeletonBoneCount];
    pose::LoadBones(bones.Address(), m, kSkeletonBoneCount);
    const int32_t r = Aim(state, m);
    if (r != 0) pose::StoreBones(bones.Address(), m, kSkeletonBoneCount);
    return r;
}
GUEST_ROUTINE(AimHeadAndRecordFeet);

void ComposeBoneTransforms(GuestPtr<BoneTransform> out, GuestPtr<BoneTransform> outer, GuestPtr<BoneTransform> inner) {
    StoreXform(*out, Compose(LoadXform(*outer), LoadXform(*inner)));
}
GUEST_ROUTINE(ComposeBoneTransforms);

void ComposeBoneChain(GuestPtr<FighterPoseState> state, GuestPtr<BoneTransform> accum,
                      GuestPtr<BoneTransform> transforms, int32_t start, int32_t stop,
                      GuestPtr<be<int32_t>> slotParents, int32_t swap) {
    Xform samples[kSkeletonBoneCount];
    for (int i = 0; i < kSkeletonBoneCount; ++i) samples[i] = LoadXform(transforms[i]);
    int32_t parents[kSkeletonBoneCount];
    pose::LoadParents(state, parents);
    int32_t slots[kAttachmentSlotCount];
    for (int k = 0; k < kAttachmentSlotCount; ++k) slots[k] = slotParents[k];
    ChainContext chain{state, parents, slots, state->upperBodyScale, state->armMode};
    Xform a = LoadXform(*accum);
    if (ComposeChain(chain, a, samples, start, stop, swap != 0)) StoreXform(*accum, a);
}
GUEST_ROUTINE(ComposeBoneChain);

void ResetTransformScales(GuestPtr<BoneTransform> base) {
    for (int i = 0; i < 169; ++i) framework::native::Store(base[i].s, kOnes);
}
GUEST_ROUTINE(ResetTransformScales);

}  // namespace game::fight
