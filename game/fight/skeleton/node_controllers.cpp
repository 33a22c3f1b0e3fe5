// Node-controller builds: the constructors of every controller class, the
// check of a node table and the two builds that turn a table into records.
#include "game/fight/skeleton/node_controllers.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "game/fight/skeleton/node_evaluators.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "zuk/log.h"

namespace game::fight {

namespace native = framework::native;
using pose::Mat44;
using pose::Vec4;

namespace {

// ---- class tables ------------------------------------------------------------------

GuestAddress WriteClassTable(ControllerClass c, GuestAddress s1, GuestAddress s2 = 0, GuestAddress s3 = 0) {
    const GuestAddress table = ControllerClassTable(c);
    const GuestAddress destroy = c == ControllerClass::kChainParticle || c == ControllerClass::kAttachmentParticle
                                     ? GUEST_ADDRESS_OF(DestroyParticle)
                                     : GUEST_ADDRESS_OF(DestroyNodeController);
    Store32(table, destroy);
    Store32(table + 4, s1);
    Store32(table + 8, s2);
    Store32(table + 12, s3);
    return table;
}

GuestAddress TableOf(ControllerClass c) {
    switch (c) {
        case ControllerClass::kNodeController:
            return WriteClassTable(c, 0);
        case ControllerClass::kLookAtTarget:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateLookAtTarget));
        case ControllerClass::kLocalTransform:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateLocalTransform));
        case ControllerClass::kEulerFollow:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateEulerFollow));
        case ControllerClass::kTwistFollow:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateTwistFollow));
        case ControllerClass::kAimBetweenPoints:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateAimBetweenPoints));
        case ControllerClass::kAimWithTwist:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateAimWithTwist));
        case ControllerClass::kSlerpFollow:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateSlerpFollow));
        case ControllerClass::kSwingTwistFollow:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateSwingTwistFollow));
        case ControllerClass::kFixedTransform:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateFixedTransform));
        case ControllerClass::kAttachmentScaledTransform:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateAttachmentScaledTransform));
        case ControllerClass::kPeriodicSwing:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluatePeriodicSwing));
        case ControllerClass::kConeLookAt:
            return WriteClassTable(c, GUEST_ADDRESS_OF(EvaluateConeLookAt));
        case ControllerClass::kChainParticle:
            return WriteClassTable(c, GUEST_ADDRESS_OF(LinkParticle), GUEST_ADDRESS_OF(PrepareParticle),
                                   GUEST_ADDRESS_OF(FinishParticle));
        case ControllerClass::kAttachmentParticle:
            return WriteClassTable(c, GUEST_ADDRESS_OF(LinkParticle), GUEST_ADDRESS_OF(IntegrateAttachmentParticle),
                                   GUEST_ADDRESS_OF(FinishAttachmentParticle));
        case ControllerClass::kChainCollider:
            return WriteClassTable(c, GUEST_ADDRESS_OF(UpdateColliderFrame));
    }
    return 0;
}

// ---- node values -------------------------------------------------------------------

Vec4 RestQuat(const ModelNode& n) {
    Mat44 m{};
    native::SetEulerXYZRotation(m, n.restAngles.x, n.restAngles.y, n.restAngles.z);
    return native::QuatFromRotation(m);
}

// The first angles applied, then the rest angles.
Vec4 ComposedQuat(const ModelNode& n) {
    Mat44 m1{};
    Mat44 m2{};
    native::SetEulerXYZRotation(m1, n.restAngles.x, n.restAngles.y, n.restAngles.z);
    native::SetEulerXYZRotation(m2, n.first.x, n.first.y, n.first.z);
    return native::QuatFromRotation(native::MultiplyRotation(m1, m2));
}

void StoreQuat(Float4& r, const Vec4& q) { native::Store(r, q); }

void WriteHeader(NodeController& h, GuestAddress table, const ModelNode& n) {
    h.vtable = table;
    h.translation.x = n.translation.x;
    h.translation.y = n.translation.y;
    h.translation.z = n.translation.z;
    h.translation.w = 1.0f;
    h.bone = n.bone;
    h.parentBone = n.parent;
    h.next = 0;
    h.distance = 0;
}

template <class T>
T& Record(GuestAddress a) {
    return *GuestPtr<T>(a);
}

}  // namespace

// ---- main-list constructors ---------------------------------------------------------------

GuestAddress ConstructLookAtTargetController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    auto& r = Record<LookAtTargetController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kLookAtTarget), n);
    StoreQuat(r.rest, ComposedQuat(n));
    r.enabled = 0;
    r.scale[0] = n.p1;
    r.scale[1] = n.p2;
    r.scale[2] = n.p3;
    return record;
}
GUEST_ROUTINE(ConstructLookAtTargetController);

namespace {
GuestAddress ConstructScaled(GuestAddress record, const ModelNode& n, ControllerClass c) {
    auto& r = Record<TransformController>(record);
    WriteHeader(r.header, TableOf(c), n);
    StoreQuat(r.rest, ComposedQuat(n));
    r.a = n.p1;
    r.b = n.p2;
    r.c = n.p3;
    return record;
}
}  // namespace

GuestAddress ConstructLocalTransformController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    return ConstructScaled(record, *node, ControllerClass::kLocalTransform);
}
GUEST_ROUTINE(ConstructLocalTransformController);

GuestAddress ConstructEulerFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes) {
    auto& r = Record<EulerFollowController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kEulerFollow), n);
    StoreQuat(r.rest, RestQuat(n));
    const uint8_t t = n.related60;
    StoreQuat(r.targetRest, RestQuat(nodes[t]));
    for (auto& w : r.weights) w = 0.0f;
    // The axis is at most 2 in a table that passed the check.
    if (n.related59() < 3) r.weights[n.related59()] = n.p1;
    r.target = t;
    r.reference = nodes[t].parent;
    return record;
}
GUEST_ROUTINE(ConstructEulerFollowController);

GuestAddress ConstructTwistFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes) {
    auto& r = Record<TwistFollowController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kTwistFollow), n);
    StoreQuat(r.rest, RestQuat(n));
    const uint8_t q = n.parent;
    StoreQuat(r.parentRest, RestQuat(nodes[q]));
    r.grandparent = nodes[q].parent;
    r.weight = n.p1;
    return record;
}
GUEST_ROUTINE(ConstructTwistFollowController);

GuestAddress ConstructAimBetweenPointsController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    auto& r = Record<AimBetweenPointsController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kAimBetweenPoints), n);
    r.pointB.x = n.first.x;
    r.pointB.y = n.first.y;
    r.pointB.z = n.first.z;
    r.pointB.w = 1.0f;
    StoreQuat(r.up, RestQuat(n));
    r.boneB = n.related60;
    return record;
}
GUEST_ROUTINE(ConstructAimBetweenPointsController);

GuestAddress ConstructAimWithTwistController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes) {
    auto& r = Record<AimWithTwistController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kAimWithTwist), n);
    r.pointB.x = n.first.x;
    r.pointB.y = n.first.y;
    r.pointB.z = n.first.z;
    r.pointB.w = 1.0f;
    StoreQuat(r.rest, RestQuat(n));
    const uint8_t t = n.related59();
    StoreQuat(r.sourceRest, RestQuat(nodes[t]));
    r.boneB = n.related60;
    r.source = t;
    r.sourceReference = nodes[t].parent;
    r.twistWeight = n.p1;
    return record;
}
GUEST_ROUTINE(ConstructAimWithTwistController);

GuestAddress ConstructSlerpFollowController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes) {
    auto& r = Record<SlerpFollowController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kSlerpFollow), n);
    StoreQuat(r.rest, RestQuat(n));
    const uint8_t t = n.related60;
    StoreQuat(r.targetRest, RestQuat(nodes[t]));
    r.weight = n.p1;
    r.reference = n.related59();
    r.target = t;
    return record;
}
GUEST_ROUTINE(ConstructSlerpFollowController);

GuestAddress ConstructSwingTwistFollowController(GuestAddress record, GuestPtr<ModelNode> node,
                                                 GuestPtr<ModelNode> nodes) {
    auto& r = Record<SwingTwistFollowController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kSwingTwistFollow), n);
    StoreQuat(r.rest, RestQuat(n));
    const uint8_t t = n.related60;
    StoreQuat(r.restA, RestQuat(nodes[t]));
    const uint8_t u = n.related58();
    StoreQuat(r.restB, RestQuat(nodes[u]));
    r.referenceB = nodes[u].parent;
    r.weightA = n.p1;
    r.weightB = n.p2;
    r.referenceA = n.related59();
    r.targetA = t;
    r.targetB = u;
    return record;
}
GUEST_ROUTINE(ConstructSwingTwistFollowController);

GuestAddress ConstructFixedTransformController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    return ConstructScaled(record, *node, ControllerClass::kFixedTransform);
}
GUEST_ROUTINE(ConstructFixedTransformController);

GuestAddress ConstructAttachmentScaledTransformController(GuestAddress record, GuestPtr<ModelNode> node,
                                                          GuestPtr<ModelNode>) {
    auto& r = Record<TransformController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kAttachmentScaledTransform), n);
    StoreQuat(r.rest, ComposedQuat(n));
    r.a = n.p1;
    r.b = n.p2;
    return record;
}
GUEST_ROUTINE(ConstructAttachmentScaledTransformController);

GuestAddress ConstructPeriodicSwingController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    auto& r = Record<TransformController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kPeriodicSwing), n);
    StoreQuat(r.rest, ComposedQuat(n));
    r.a = n.p1;
    Store32(record + offsetof(TransformController, b), 0);
    return record;
}
GUEST_ROUTINE(ConstructPeriodicSwingController);

GuestAddress ConstructConeLookAtController(GuestAddress record, GuestPtr<ModelNode> node, GuestPtr<ModelNode>) {
    auto& r = Record<TransformController>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kConeLookAt), n);
    StoreQuat(r.rest, ComposedQuat(n));
    const float p1 = n.p1;
    const float p2 = n.p2;
    const float half = (p1 > p2 ? p2 : p1) * g_poseImageData.coneAngleScale;
    r.a = half;
    r.b = native::AngleCos(half);
    return record;
}
GUEST_ROUTINE(ConstructConeLookAtController);

// ---- particles and colliders ----------------------------------------------------------------

GuestAddress ConstructChainParticle(GuestAddress record, GuestPtr<ModelNode> node) {
    auto& r = Record<ChainParticle>(record);
    const ModelNode& n = *node;
    const GuestAddress na = node.Address();
    const PoseImageData& c = g_poseImageData;
    r.header.vtable = TableOf(ControllerClass::kChainParticle);
    r.header.bone = n.bone;
    r.header.parentBone = n.parent;
    r.header.translation.x = n.translation.x;
    r.header.translation.y = n.translation.y;
    r.header.translation.z = n.translation.z;
    r.header.translation.w = 1.0f;
    StoreQuat(r.rest, RestQuat(n));
    r.ready = 0;
    r.start = 0;
    r.weight = static_cast<float>(Load16(na + 48)) * c.particleScales[0];
    r.damping = static_cast<float>(Load16(na + 50)) * c.particleScales[1];
    r.restLength = n.first.x;
    float e0 = static_cast<float>(static_cast<int8_t>(Load8(na + 53))) * c.particleScales[2];
    float e1 = static_cast<float>(static_cast<int8_t>(Load8(na + 52))) * c.particleScales[2];
    if (e0 > e1) std::swap(e0, e1);
    r.elevationMin = e0;
    r.elevationMax = e1;
    float h0 = static_cast<float>(static_cast<int8_t>(Load8(na + 55))) * c.particleScales[3];
    float h1 = static_cast<float>(static_cast<int8_t>(Load8(na + 54))) * c.particleScales[3];
    if (h0 > h1) std::swap(h0, h1);
    r.headingMin = h0;
    r.headingMax = h1;
    r.gravityMode = Load8(na + 56);
    r.forceFlag = n.related59() == 0 ? 1 : 0;
    const int16_t colliders = Load8(na + 57);
    r.colliderCount = colliders;
    for (int j = 0; j < 4; ++j) r.colliders[j].collider = j < colliders ? Load8(na + 4 + j) : 0u;
    const int16_t links = n.related58();
    r.linkCount = links;
    for (int j = 0; j < 4; ++j) r.links[j].partner = j < links ? Load8(na + 8 + j) : 0u;
    r.parentParticle = 0;
    return record;
}
GUEST_ROUTINE(ConstructChainParticle);

GuestAddress ConstructAttachmentParticle(GuestAddress record, GuestPtr<ModelNode> node, GuestAddress ownerWord28,
                                         GuestAddress ownerWord36, int32_t modelNumber) {
    ConstructChainParticle(record, node);
    auto& r = Record<AttachmentParticle>(record);
    const float* l = g_poseImageData.attachmentLimits;
    r.base.header.vtable = TableOf(ControllerClass::kAttachmentParticle);
    r.base.forceFlag = 0;
    r.base.gravityMode = 0;
    r.base.linkCount = 0;
    r.base.colliderCount = 0;
    r.base.position.x = 0.0f;
    r.base.position.y = 0.0f;
    r.base.position.z = 0.0f;
    std::memcpy(&r.base.previous, &r.base.position, sizeof(Float4));
    r.base.elevationMin = l[0];
    r.base.elevationMax = l[1];
    r.base.headingMin = l[2];
    r.base.headingMax = 0.5f;
    if (modelNumber == 4) {
        r.base.weight = l[3];
        r.base.damping = l[4];
        r.base.restLength = node->bone == 21 ? l[5] : 0.5f;
    } else {
        r.base.weight = l[6];
        r.base.damping = l[7];
        r.base.restLength = l[8];
    }
    r.switchWord = ownerWord28;
    r.blendWeight = ownerWord36;
    return record;
}
GUEST_ROUTINE(ConstructAttachmentParticle);

GuestAddress ConstructChainCollider(GuestAddress record, GuestPtr<ModelNode> node, uint32_t ordinal,
                                    GuestPtr<ModelNode> nodes) {
    auto& r = Record<ChainCollider>(record);
    const ModelNode& n = *node;
    WriteHeader(r.header, TableOf(ControllerClass::kChainCollider), n);
    r.parentRef = n.parent == kNoBone ? uint16_t{kNoBone} : uint16_t{nodes[n.parent].parent};
    r.ordinal = ordinal;
    r.type = n.type;
    if (n.type == 12) {
        StoreQuat(r.rotation, ComposedQuat(n));
        r.shape.x = std::fabs(1.0f / n.p1);
        r.shape.y = std::fabs(1.0f / n.p2);
        r.shape.z = std::fabs(1.0f / n.p3);
        r.shape.w = 0.0f;
    } else {
        StoreQuat(r.rotation, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
        r.shape.x = n.first.x;
        r.shape.y = n.first.y;
        r.shape.z = n.first.z;
        const Vec4 v = native::Normalize3(native::Load(r.shape));
        native::Store3(r.shape, v);
    }
    return record;
}
GUEST_ROUTINE(ConstructChainCollider);

// ---- the check ----------------------------------------------------------------------------

namespace {

constexpr uint32_t kRecordSize[18] = {0, 528, 0, 60, 92, 76, 68, 108, 76, 108, 60, 512, 204, 204, 0, 60, 60, 60};

bool IsMainType(uint8_t t) { return (t >= 3 && t <= 10) || t == 12 || t == 13 || (t >= 15 && t <= 17); }
bool IsModelMainType(uint8_t t) { return (t >= 4 && t <= 10) || (t >= 15 && t <= 17); }
bool AttachmentModel(int32_t m) { return m == 4 || m == 11; }

bool FiniteNonZero(float v) { return std::isfinite(v) && v != 0.0f; }

// What a refused table was refused for, for the log.
struct Refusal {
    const char* why = nullptr;
    int node = -1;
};

}  // namespace

namespace {

int32_t CheckTable(GuestPtr<ModelNode> nodes, int32_t count, int32_t modelNumber, int32_t firstBone, int32_t kind,
                   Refusal& refusal) {
    auto refuse = [&](const char* why, int node) {
        refusal.why = why;
        refusal.node = node;
        return -1;
    };
    if (count <= 0) return 0;
    if (count > kMaxNodeCount) return refuse("more than 255 nodes", -1);
    // The nodes are read and built as records of 32-bit fields: a table off
    // their boundary (a model file may place it anywhere) builds nothing.
    if (nodes.Address() % alignof(ModelNode) != 0) return refuse("the table is not on a 4-byte boundary", -1);
    const bool fighter = kind == 0;
    int32_t bone[kMaxNodeCount];
    int32_t entry[kMaxNodeCount];
    int32_t parentBone[kMaxNodeCount];
    int main = 0, particles = 0, colliders = 0;
    uint32_t bytes = 0;
    auto isParticle = [&](uint8_t t) { return t == 11 || (fighter && t == 1 && AttachmentModel(modelNumber)); };
    for (int i = 0; i < count; ++i) {
        const ModelNode& n = nodes[i];
        const uint8_t t = n.type;
        if (fighter) {
            const bool keep = modelNumber < 0 ? n.bone < 32 : t == 1;
            bone[i] = keep ? n.bone : firstBone + i;
            if (IsMainType(t)) ++main;
        } else {
            const int stored = t == 1 ? static_cast<uint8_t>(n.bone - 21) : n.bone;
            entry[i] = stored + firstBone;
            if (IsModelMainType(t)) ++main;
        }
        if (isParticle(t)) ++particles;
        if (t == 12 || t == 13) ++colliders;
        if (t < 18) bytes += (t == 1 && !(fighter && AttachmentModel(modelNumber))) ? 0 : kRecordSize[t];
        // The look-at controllers of bones 62 and 70 are the larger type-3 records.
        if (fighter && t == 3 && (bone[i] == 62 || bone[i] == 70)) bytes += 92 - 60;
    }
    if (fighter && modelNumber < 0 && main == 0 && particles == 0) return 0;  // the early end
    if (!fighter && main + particles + colliders == 0) return 0;
    // The bone numbers as the build leaves them in the table.
    for (int i = 0; i < count; ++i) {
        const ModelNode& n = nodes[i];
        if (fighter) {
            if (bone[i] < 0 || bone[i] > kLastControllerBone) return refuse("bone past the matrix set", i);
            if (n.parent != kNoBone && n.parent >= count) return refuse("parent past the table", i);
            parentBone[i] = n.parent == kNoBone ? kNoBone : bone[n.parent];
        } else {
            const int own = n.type == 1 ? static_cast<uint8_t>(n.bone - 21) : n.bone;
            const int32_t b = own == kNoBone ? kNoBone : own < count ? entry[own] : 0;
            const int32_t p = n.parent == kNoBone ? kNoBone : n.parent < count ? entry[n.parent] : 0;
            const bool builds = IsModelMainType(n.type) || (n.type >= 11 && n.type <= 13);
            if (builds && (own >= count || b < 0 || b > kLastControllerBone))
                return refuse("bone past the table or the matrix set", i);
            if (builds && n.parent != kNoBone && (n.parent >= count || p < 0 || p > kLastControllerBone))
                return refuse("parent past the table or the matrix set", i);
            parentBone[i] = p;
            bone[i] = b;
        }
    }
    // Bones of particles and colliders name them in the build's map: one record each.
    bool taken[256] = {};
    bool firstRecord = true;
    for (int i = 0; i < count; ++i) {
        const ModelNode& n = nodes[i];
        const uint8_t t = n.type;
        const GuestAddress na = nodes.Address() + 64u * static_cast<uint32_t>(i);
        const bool record = isParticle(t) || (fighter ? IsMainType(t) : (IsModelMainType(t) || t == 12 || t == 13));
        if (fighter && record && firstRecord && main > 0 && !IsMainType(t))
            return refuse("a particle before the first main-list node", i);
        if (record) firstRecord = false;
        if (isParticle(t) || t == 12 || t == 13) {
            const int b = bone[i];
            if (taken[b]) return refuse("two particles or colliders on one bone", i);
            taken[b] = true;
        }
        switch (t) {
            case 3:
                if (!fighter) break;
                if (bone[i] < kFirstSecondaryBone || bone[i] >= kFirstSecondaryBone + kSecondaryBoneCount)
                    return refuse("secondary bone outside 60..85", i);
                break;
            case 4:
                if (n.related59() > 2) return refuse("axis above 2", i);
                if (n.related60 >= count) return refuse("node number past the table", i);
                break;
            case 5:
                if (parentBone[i] >= count) return refuse("parent bone past the table", i);
                break;
            case 7:
                if (n.related59() >= count) return refuse("node number past the table", i);
                break;
            case 8:
                if (n.related60 >= count) return refuse("node number past the table", i);
                break;
            case 9:
                if (n.related60 >= count || n.related58() >= count) return refuse("node number past the table", i);
                break;
            case 11: {
                const int colliderCount = Load8(na + 57);
                const int linkCount = n.related58();
                if (colliderCount > 4 || linkCount > 4) return refuse("more than 4 links or colliders", i);
                for (int j = 0; j < colliderCount; ++j) {
                    const uint8_t k = Load8(na + 4 + j);
                    if (k >= count || (nodes[k].type != 12 && nodes[k].type != 13))
                        return refuse("collider byte names no collider", i);
                }
                for (int j = 0; j < linkCount; ++j) {
                    const uint8_t k = Load8(na + 8 + j);
                    if (k >= count || !isParticle(nodes[k].type)) return refuse("link byte names no particle", i);
                }
                const uint8_t mode = Load8(na + 56);
                if (mode >= 2 && mode <= 5 && parentBone[i] == kNoBone)
                    return refuse("gravity mode without a parent bone", i);
                break;
            }
            case 12:
                if (!FiniteNonZero(n.p1) || !FiniteNonZero(n.p2) || !FiniteNonZero(n.p3))
                    return refuse("zero ellipsoid radius", i);
                break;
            case 13: {
                const float x = n.first.x, y = n.first.y, z = n.first.z;
                const float l = x * x + y * y + z * z;
                if (!std::isfinite(l) || l == 0.0f) return refuse("zero plane normal", i);
                break;
            }
            default:
                break;
        }
    }
    if (colliders > kColliderCacheSize) return refuse("more than 64 colliders", -1);
    if (particles > kMaxChainParticles) return refuse("more than 215 particles", -1);
    if (particles > 0) bytes += 76u * static_cast<uint32_t>(particles) + 15u;
    return static_cast<int32_t>(bytes);
}

void LogRefusal(GuestAddress nodes, int32_t count, const Refusal& r) {
    ZUK_LOG_WARN("io", "node table at {:08X} ({} nodes) refused: {} (node {})", nodes, count, r.why, r.node);
}

}  // namespace

int32_t ValidateNodeTable(GuestPtr<ModelNode> nodes, int32_t nodeCount, int32_t modelNumber, int32_t firstBone,
                          int32_t kind) {
    Refusal r;
    return CheckTable(nodes, nodeCount, modelNumber, firstBone, kind, r);
}
GUEST_ROUTINE(ValidateNodeTable);

// ---- the fighter build ------------------------------------------------------------------------

namespace {

struct SetFields {
    GuestAddress mainCount, chainCount, head, firstChain;
};

SetFields FieldsOf(GuestAddress owner, int32_t modelNumber) {
    if (modelNumber < 0) return {owner + 0, owner + 2, owner + 8, owner + 12};
    return {owner + 4, owner + 6, owner + 16, owner + 20};
}

GuestAddress Construct(uint8_t type, GuestAddress at, GuestPtr<ModelNode> node, GuestPtr<ModelNode> nodes) {
    switch (type) {
        case 4:
            return ConstructEulerFollowController(at, node, nodes);
        case 5:
            return ConstructTwistFollowController(at, node, nodes);
        case 6:
            return ConstructAimBetweenPointsController(at, node, nodes);
        case 7:
            return ConstructAimWithTwistController(at, node, nodes);
        case 8:
            return ConstructSlerpFollowController(at, node, nodes);
        case 9:
            return ConstructSwingTwistFollowController(at, node, nodes);
        case 10:
            return ConstructFixedTransformController(at, node, nodes);
        case 15:
            return ConstructAttachmentScaledTransformController(at, node, nodes);
        case 16:
            return ConstructPeriodicSwingController(at, node, nodes);
        case 17:
            return ConstructConeLookAtController(at, node, nodes);
        default:
            return 0;
    }
}

// Gathers the particles of chain numbers g0 .. g - 1 under roots placed from
// `cursor`; answers the end of the build and the number of roots kept.
GuestAddress PlaceChainRoots(GuestPtr<BoneControllerEntry> map, int32_t g0, int32_t g, GuestAddress cursor,
                             int16_t colliders, bool identityFirst, int32_t& kept) {
    kept = 0;
    GuestAddress root = cursor;
    GuestAddress lastKept = 0;
    if (identityFirst) {
        Mat44 id{};
        for (int i = 0; i < 4; ++i) id.m[i][i] = 1.0f;
        pose::StoreMatrix(root, id);
        auto& r = Record<ChainRootNode>(root);
        r.next = 0;
        r.firstParticle = 0;
        r.count = 0;
        r.colliderCount = 0;
    }
    for (int32_t n = g0; n < g; ++n) {
        auto& r = Record<ChainRootNode>(root);
        r.count = 0;
        r.firstParticle = 0;
        r.colliderCount = colliders;
        GuestAddress previous = 0;
        int16_t index = 0;
        for (int b = 0; b < 256; ++b) {
            const BoneControllerEntry& e = map[b];
            if (e.kind != 11 || e.chain != n) continue;
            const GuestAddress p = e.record;
            if (previous == 0) {
                r.firstParticle = p;
            } else {
                Store32(previous + 24, p);
                Store32(previous + 28, p - previous);
            }
            auto& pr = Record<ChainParticle>(p);
            pr.header.next = 0;
            pr.header.distance = 0;
            pr.index = static_cast<uint16_t>(index++);
            r.count = static_cast<int16_t>(r.count + 1);
            // Each link is kept on the side of the particle met first.
            const int links = pr.linkCount;
            for (int j = 0; j < links && j < 4; ++j) {
                const GuestAddress q = pr.links[j].partner;
                if (q == 0) continue;
                auto& qr = Record<ChainParticle>(q);
                int k = 0;
                while (k < qr.linkCount && k < 4) {
                    if (qr.links[k].partner == p) {
                        const int last = qr.linkCount - 1;
                        qr.links[k] = qr.links[last];
                        qr.linkCount = static_cast<int16_t>(last);
                    } else {
                        ++k;
                    }
                }
            }
            previous = p;
        }
        if (r.count > 0) {
            r.next = root + 76;
            lastKept = root;
            ++kept;
            root += 76;
        }
    }
    if (lastKept == 0) return 0;
    Record<ChainRootNode>(lastKept).next = 0;
    return (lastKept + 76 + 15) & ~15u;
}

// Departure: a collider whose parent bone
// number lies past the node table (the constructor reads that node's parent
// byte) records 255 instead of a byte from past the table.
void KeepParentRefInTable(GuestAddress collider, const ModelNode& n, int32_t count) {
    if (n.parent != kNoBone && n.parent >= count) GuestPtr<ChainCollider>(collider)->parentRef = kNoBone;
}

void FillMap(GuestPtr<BoneControllerEntry> map) {
    for (int b = 0; b < 256; ++b) {
        map[b].kind = 0;
        map[b].chain = -1;
        map[b].record = 0;
    }
}

}  // namespace

GuestAddress BuildNodeControllers(GuestPtr<FighterPoseBlock> owner, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                                  GuestAddress area, int32_t modelNumber, GuestPtr<be<int32_t>> nextBone,
                                  GuestPtr<be<int32_t>> attachmentCount) {
    const SetFields f = FieldsOf(owner.Address(), modelNumber);
    Refusal refusal;
    // Departure: the table is checked before
    // anything is written, and a table the build would read or write past
    // its records builds nothing.
    if (CheckTable(nodes, nodeCount, modelNumber, *nextBone, 0, refusal) < 0) {
        LogRefusal(nodes.Address(), nodeCount, refusal);
        Store16(f.mainCount, 0);
        Store16(f.chainCount, 0);
        Store32(f.head, 0);
        Store32(f.firstChain, 0);
        if (attachmentCount.Address() != 0) *attachmentCount = 0;
        return area;
    }
    GuestStackFrame frame(256 * 8);
    GuestPtr<BoneControllerEntry> map = frame.Alloc<BoneControllerEntry>(256);
    FillMap(map);
    uint32_t boneTable[256] = {};
    boneTable[255] = 255;
    const int32_t count = nodeCount > 0 ? nodeCount : 0;
    const int32_t first = *nextBone;
    int main = 0, particles = 0, attachments = 0;
    int32_t lastBone = 0;
    for (int i = 0; i < count; ++i) {
        ModelNode& n = nodes[i];
        const uint8_t t = n.type;
        const bool keep = modelNumber < 0 ? n.bone < 32 : t == 1;
        const int32_t b = keep ? n.bone : first + i;
        boneTable[i] = static_cast<uint32_t>(b);
        n.bone = static_cast<uint8_t>(b);
        lastBone = b;
        if (IsMainType(t)) ++main;
        if (t == 11 || (t == 1 && AttachmentModel(modelNumber))) ++particles;
        if (t == 1) ++attachments;
    }
    *nextBone = count > 0 ? lastBone + 1 : 1;
    if (attachmentCount.Address() != 0) *attachmentCount = attachments;
    Store16(f.mainCount, static_cast<uint16_t>(main));
    Store32(f.head, main > 0 ? area : 0);
    if (particles == 0) Store32(f.firstChain, 0);
    Store16(f.chainCount, 0);
    if (modelNumber < 0 && main == 0 && particles == 0) {
        *nextBone = 88;
        return area;
    }
    // Build pass.
    GuestAddress cursor = area;
    GuestAddress previousMain = 0;
    uint32_t ordinal = 0;
    int16_t colliders = 0;
    const GuestAddress o = owner.Address();
    for (int i = 0; i < count; ++i) {
        ModelNode& n = nodes[i];
        GuestPtr<ModelNode> node = nodes + i;
        n.parent = static_cast<uint8_t>(boneTable[n.parent]);
        const uint8_t t = n.type;
        GuestAddress record = 0;
        bool onMain = false;
        switch (t) {
            case 1:
                if (!AttachmentModel(modelNumber)) break;
                record = ConstructAttachmentParticle(cursor, node, o + 28, o + 36, modelNumber);
                map[n.bone] = BoneControllerEntry{11, map[n.bone].chain, record};
                cursor += 528;
                break;
            case 3: {
                const int s = n.bone - kFirstSecondaryBone;
                SecondaryBlendSet& set = owner->blend;
                set.defaults[s].x = n.translation.x;
                set.defaults[s].y = n.translation.y;
                set.defaults[s].z = n.translation.z;
                set.parents[s] = static_cast<int32_t>(n.parent) + 2;
                if (n.bone == 62 || n.bone == 70) {
                    record = ConstructLookAtTargetController(cursor, node, nodes);
                    (n.bone == 62 ? set.lookTargetA : set.lookTargetB) = record + 48;
                    cursor += 92;
                } else {
                    record = ConstructLocalTransformController(cursor, node, nodes);
                    cursor += 60;
                }
                onMain = true;
                break;
            }
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
            case 15:
            case 16:
            case 17:
                record = Construct(t, cursor, node, nodes);
                cursor += kRecordSize[t];
                onMain = true;
                break;
            case 11: {
                record = ConstructChainParticle(cursor, node);
                map[n.bone] = BoneControllerEntry{11, map[n.bone].chain, record};
                auto& p = Record<ChainParticle>(record);
                for (int j = 0; j < p.linkCount; ++j) p.links[j].partner = boneTable[p.links[j].partner & 0xFF];
                for (int j = 0; j < p.colliderCount; ++j)
                    p.colliders[j].collider = boneTable[p.colliders[j].collider & 0xFF];
                cursor += 512;
                break;
            }
            case 12:
            case 13:
                record = ConstructChainCollider(cursor, node, ordinal++, nodes);
                KeepParentRefInTable(record, n, count);
                map[n.bone] = BoneControllerEntry{12, map[n.bone].chain, record};
                ++colliders;
                cursor += 204;
                onMain = true;
                break;
            default:
                break;
        }
        if (onMain) {
            if (previousMain != 0) {
                Store32(previousMain + 24, record);
                Store32(previousMain + 28, record - previousMain);
            }
            previousMain = record;
        }
    }
    // Chain numbers.
    const int32_t g0 = modelNumber < 0 ? 0 : static_cast<int32_t>(owner->chainCountA.get());
    int32_t g = g0;
    for (int b = 0; b < 256; ++b) {
        if (map[b].kind != 11) continue;
        const GuestAddress p = map[b].record;
        auto& pr = Record<ChainParticle>(p);
        int32_t chain = map[b].chain;
        if (chain < 0) {
            const uint16_t parent = pr.header.parentBone;
            if (modelNumber == -1 && parent <= 29) {
                for (int j = 0; j < pr.linkCount && chain < 0; ++j) {
                    const uint32_t k = pr.links[j].partner;
                    if (k <= 255 && map[k].chain >= 0) chain = map[k].chain;
                }
            } else if (parent <= 255 && map[parent].kind == 11 && map[parent].chain >= 0) {
                chain = map[parent].chain;
            }
            if (chain < 0) chain = g++;
            map[b].chain = static_cast<int16_t>(chain);
        }
        CallVirtual(p, 1, map.Address(), static_cast<int32_t>(static_cast<int16_t>(chain)));
        const uint16_t parent = pr.header.parentBone;
        if (parent <= 255 && map[parent].kind == 11) pr.parentParticle = map[parent].record;
    }
    if (g <= g0) return cursor;
    Store32(f.firstChain, cursor);
    int32_t kept = 0;
    const GuestAddress end = PlaceChainRoots(map, g0, g, cursor, colliders, true, kept);
    if (kept == 0) {
        Store16(f.chainCount, 0);
        Store32(f.firstChain, 0);
        return cursor;
    }
    Store16(f.chainCount, static_cast<uint16_t>(kept));
    return end;
}
GUEST_ROUTINE_AT(0x8214b2d8, BuildNodeControllers);

// ---- the build of other models --------------------------------------------------------------------

GuestAddress BuildModelChains(GuestAddress chainBlock, GuestPtr<ModelNode> nodes, int32_t nodeCount,
                              GuestAddress cursor, int32_t base) {
    Store32(chainBlock, 0);
    Store32(chainBlock + 4, 0);
    GuestStackFrame frame(256 * 8);
    GuestPtr<BoneControllerEntry> map = frame.Alloc<BoneControllerEntry>(256);
    FillMap(map);
    uint32_t ordinal = 0;
    GuestAddress previousCollider = 0;
    for (int i = 0; i < nodeCount; ++i) {
        GuestPtr<ModelNode> node = nodes + i;
        const ModelNode& n = *node;
        const uint32_t b = (static_cast<uint32_t>(n.bone) + static_cast<uint32_t>(base)) & 0xFF;
        if (n.type == 11) {
            const GuestAddress p = ConstructChainParticle(cursor, node);
            cursor += 512;
            map[b] = BoneControllerEntry{11, map[b].chain, p};
            auto& pr = Record<ChainParticle>(p);
            for (int j = 0; j < pr.linkCount; ++j) pr.links[j].partner = pr.links[j].partner + base;
            for (int j = 0; j < pr.colliderCount; ++j) pr.colliders[j].collider = pr.colliders[j].collider + base;
        } else if (n.type == 12 || n.type == 13) {
            const GuestAddress c = ConstructChainCollider(cursor, node, ordinal++, nodes);
            KeepParentRefInTable(c, n, nodeCount);
            cursor += 204;
            map[b] = BoneControllerEntry{n.type, map[b].chain, c};
            if (previousCollider == 0) {
                Store32(chainBlock, c);
            } else {
                Store32(previousCollider + 24, c);
                Store32(previousCollider + 28, c - previousCollider);
            }
            previousCollider = c;
        }
    }
    int32_t g = 0;
    for (int b = 0; b < 256; ++b) {
        if (map[b].kind != 11) continue;
        const GuestAddress p = map[b].record;
        auto& pr = Record<ChainParticle>(p);
        const uint16_t parent = pr.header.parentBone;
        int32_t chain = map[b].chain;
        if (chain < 0) {
            if (parent <= 255 && map[parent].kind == 11 && map[parent].chain >= 0) chain = map[parent].chain;
            for (int j = 0; j < pr.linkCount && chain < 0; ++j) {
                const uint32_t k = pr.links[j].partner;
                if (k <= 255 && map[k].chain >= 0) chain = map[k].chain;
            }
            if (chain < 0) chain = g++;
            map[b].chain = static_cast<int16_t>(chain);
        }
        CallVirtual(p, 1, map.Address(), static_cast<int32_t>(static_cast<int16_t>(chain)));
        if (parent <= 255 && map[parent].kind == 11) pr.parentParticle = map[parent].record;
    }
    if (g == 0) return cursor;
    Store32(chainBlock + 4, cursor);
    int32_t kept = 0;
    const GuestAddress end = PlaceChainRoots(map, 0, g, cursor, static_cast<int16_t>(ordinal), false, kept);
    if (kept == 0) {
        Store32(chainBlock + 4, 0);
        return cursor;
    }
    return end;
}
GUEST_ROUTINE(BuildModelChains);

GuestAddress BuildModelNodeControllers(GuestPtr<ModelControllerBlock> block, GuestPtr<ModelNode> nodes,
                                       int32_t nodeCount, GuestAddress area, int32_t base) {
    Refusal refusal;
    // Departure: the table is checked first
    // (see BuildNodeControllers).
    if (CheckTable(nodes, nodeCount, -1, base, 1, refusal) < 0) {
        LogRefusal(nodes.Address(), nodeCount, refusal);
        block->mainList = 0;
        block->colliderList = 0;
        block->chainList = 0;
        return area;
    }
    uint32_t boneTable[256] = {};
    boneTable[255] = 255;
    int main = 0, chained = 0;
    for (int i = 0; i < nodeCount; ++i) {
        ModelNode& n = nodes[i];
        if (n.type == 1) n.bone = static_cast<uint8_t>(n.bone - 21);
        boneTable[i] = static_cast<uint32_t>(n.bone) + static_cast<uint32_t>(base);
        if (IsModelMainType(n.type)) ++main;
        if (n.type >= 11 && n.type <= 13) ++chained;
    }
    block->mainList = main > 0 ? area : 0;
    GuestAddress cursor = area;
    if (nodeCount > 0 && main + chained > 0) {
        GuestAddress previous = 0;
        for (int i = 0; i < nodeCount; ++i) {
            ModelNode& n = nodes[i];
            GuestPtr<ModelNode> node = nodes + i;
            n.bone = static_cast<uint8_t>(boneTable[n.bone]);
            n.parent = static_cast<uint8_t>(boneTable[n.parent]);
            if (IsModelMainType(n.type)) {
                const GuestAddress record = Construct(n.type, cursor, node, nodes);
                cursor += kRecordSize[n.type];
                if (previous != 0) {
                    Store32(previous + 24, record);
                    Store32(previous + 28, record - previous);
                }
                previous = record;
            } else if (n.type == 11) {
                const GuestAddress na = node.Address();
                const int links = n.related58();
                const int colliders = Load8(na + 57);
                for (int j = 0; j < links; ++j) Store8(na + 8 + j, static_cast<uint8_t>(boneTable[Load8(na + 8 + j)]));
                for (int j = 0; j < colliders; ++j)
                    Store8(na + 4 + j, static_cast<uint8_t>(boneTable[Load8(na + 4 + j)]));
            }
        }
    }
    return BuildModelChains(block.Address() + 4, nodes, nodeCount, cursor, 0);
}
GUEST_ROUTINE_AT(0x8214c110, BuildModelNodeControllers);

}  // namespace game::fight
