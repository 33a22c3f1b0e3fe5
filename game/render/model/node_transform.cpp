#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/model/node_transform.h"

#include <cmath>

#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/transform_state.h"
#include "game/render/model/scene_node.h"
#include "game/render/render_math.h"
#include "game/render/render_math_native.h"

namespace game::render {

namespace {

using framework::Float4;
using framework::Matrix44;
using framework::native::Fmadd;
using framework::native::Load;
using framework::native::Mat44;
using framework::native::Store;
using framework::native::Vec4;

// The console library's sine and cosine, rounded to single precision.
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

Mat44 Identity() {
    const float one = LoadFloat(kOneAddress), zero = LoadFloat(kZeroAddress);
    Mat44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? one : zero;
    return m;
}

Mat44 EulerMatrix(const Vec4& a) {
    const float one = LoadFloat(kOneAddress), zero = LoadFloat(kZeroAddress);
    const float sx = Sin(a.x), sy = Sin(a.y), sz = Sin(a.z);
    const float cx = Cos(a.x), cy = Cos(a.y), cz = Cos(a.z);
    Mat44 m;
    m.m[0][0] = cy * cz, m.m[0][1] = cy * sz, m.m[0][2] = -sy, m.m[0][3] = zero;
    m.m[1][0] = sx * sy * cz - cx * sz, m.m[1][1] = sx * sy * sz + cx * cz, m.m[1][2] = sx * cy, m.m[1][3] = zero;
    m.m[2][0] = cx * sy * cz + sx * sz, m.m[2][1] = cx * sy * sz - sx * cz, m.m[2][2] = cx * cy, m.m[2][3] = zero;
    m.m[3][0] = zero, m.m[3][1] = zero, m.m[3][2] = zero, m.m[3][3] = one;
    return m;
}

Vec4 QuatFromEuler(const Vec4& a) {
    const float h = LoadFloat(kHalfAddress);
    const float hx = h * a.x, hy = h * a.y, hz = h * a.z;
    const float sx = Sin(hx), sy = Sin(hy), sz = Sin(hz);
    const float cx = Cos(hx), cy = Cos(hy), cz = Cos(hz);
    return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

Mat44 QuatMatrix(const Vec4& q) {
    const float one = LoadFloat(kOneAddress), zero = LoadFloat(kZeroAddress), k = LoadFloat(image::kTwo);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat44 m;
    m.m[0][0] = one - k * (y * y + z * z), m.m[0][1] = k * (x * y + z * w), m.m[0][2] = k * (x * z - y * w);
    m.m[1][0] = k * (x * y - z * w), m.m[1][1] = one - k * (x * x + z * z), m.m[1][2] = k * (y * z + x * w);
    m.m[2][0] = k * (x * z + y * w), m.m[2][1] = k * (y * z - x * w), m.m[2][2] = one - k * (x * x + y * y);
    m.m[0][3] = m.m[1][3] = m.m[2][3] = zero;
    m.m[3][0] = m.m[3][1] = m.m[3][2] = zero;
    m.m[3][3] = one;
    return m;
}

Mat44 Diagonal(float x, float y, float z) {
    Mat44 m = Identity();
    m.m[0][0] = x, m.m[1][1] = y, m.m[2][2] = z;
    return m;
}

// m x T(v): each row gains its w times v (the arithmetic of Mat44PostTranslate).
void PostTranslate(Mat44& m, const Vec4& v) {
    for (auto& row : m.m) {
        row[0] = Fmadd(v.x, row[3], row[0]);
        row[1] = Fmadd(v.y, row[3], row[1]);
        row[2] = Fmadd(v.z, row[3], row[2]);
    }
}

Vec4 Scaled(const Vec4& v, float factor) { return {factor * v.x, factor * v.y, factor * v.z, v.w}; }

// The identity moved by n x the scale pivot, then scale, the scale pivot and
// its translation, and n x the rotate pivot: the start of the pivot
// transform, shared by the local matrix and the facing matrix.
Mat44 PivotPrefix(const SceneNode& node, const Mat44& scale) {
    const float n = LoadFloat(image::kMinusOne);
    const Vec4 scalePivot = Load(node.scalePivot);
    Mat44 m = Identity();
    m.m[3][0] = n * scalePivot.x, m.m[3][1] = n * scalePivot.y, m.m[3][2] = n * scalePivot.z;
    m = native::MultiplyFused(m, scale);
    PostTranslate(m, scalePivot);
    PostTranslate(m, Load(node.scalePivotTranslation));
    PostTranslate(m, Scaled(Load(node.rotatePivot), n));
    return m;
}

}  // namespace

void NodeMat44FromEuler(GuestPtr<Matrix44> out, GuestPtr<Float4> angles) { Store(*out, EulerMatrix(Load(*angles))); }
GUEST_ROUTINE_AT(0x822B0B50, NodeMat44FromEuler);

namespace {

// NodeMat44FromEuler of a node's angle vector, copied to a local vector first.
Mat44 NodeEulerMatrix(const Float4& angles) {
    GuestStackFrame frame(sizeof(Matrix44) + sizeof(Float4));
    const GuestPtr<Float4> a = frame.Alloc<Float4>();
    const GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    *a = angles;
    NodeMat44FromEuler(m, a);
    return Load(*m);
}

}  // namespace

void NodeQuatFromEuler(GuestPtr<Float4> out, GuestPtr<Float4> angles) { Store(*out, QuatFromEuler(Load(*angles))); }
GUEST_ROUTINE_AT(0x822B0C78, NodeQuatFromEuler);

void NodeMat44FromQuat(GuestPtr<Matrix44> out, GuestPtr<Float4> quaternion) {
    Store(*out, QuatMatrix(Load(*quaternion)));
}
GUEST_ROUTINE_AT(0x822B1500, NodeMat44FromQuat);

void UpdateNodeLocalMatrix(GuestPtr<SceneNode> node, uint32_t changed) {
    SceneNode& n = *node;
    uint32_t flags = n.flags;
    bool recompose = (changed & 0xFF) != 0;
    if (flags & kNodeTranslationDirty) {
        flags &= ~kNodeTranslationDirty;
        recompose = true;
    }
    if (flags & kNodeRotationDirty) {
        flags &= ~kNodeRotationDirty;
        NodeMat44FromQuat(GuestPtr<Matrix44>(guest::GuestAddressOf(&n.rotationMatrix)),
                          GuestPtr<Float4>(guest::GuestAddressOf(&n.quaternion)));
        recompose = true;
    }
    if (flags & kNodeScaleDirty) {
        flags &= ~kNodeScaleDirty;
        Store(n.scaleMatrix, Diagonal(n.scale.x, n.scale.y, n.scale.z));
        recompose = true;
    }
    if (flags & kNodeScaleSourceDirty) {
        flags &= ~kNodeScaleSourceDirty;
        if (n.scaleSource) {
            const Float4& s = n.scaleSource->scale;
            const float one = LoadFloat(kOneAddress);
            Store(n.inverseSourceScale, Diagonal(one / float(s.x), one / float(s.y), one / float(s.z)));
            recompose = true;
        }
    }
    if (recompose) {
        const Mat44 scale = Load(n.scaleMatrix);
        const Mat44 rotation = Load(n.rotationMatrix);
        Mat44 local;
        const int32_t mode = n.transformMode;
        if (mode == 2) {
            local = scale;
            if (flags & kNodeHasPreRotation) local = native::MultiplyFused(local, NodeEulerMatrix(n.preRotation));
            local = native::MultiplyFused(local, rotation);
            if (flags & kNodeHasPostRotation) local = native::MultiplyFused(local, NodeEulerMatrix(n.postRotation));
            if (n.scaleSource) local = native::MultiplyFused(local, Load(n.inverseSourceScale));
        } else if (mode == 10) {
            local = native::MultiplyFused(scale, rotation);
            if (n.scaleSource) local = native::MultiplyFused(local, Load(n.inverseSourceScale));
        } else {
            local = PivotPrefix(n, scale);
            if (flags & kNodeHasPreRotation) local = native::MultiplyFused(local, NodeEulerMatrix(n.preRotation));
            local = native::MultiplyFused(local, rotation);
            PostTranslate(local, Load(n.rotatePivot));
            PostTranslate(local, Load(n.rotatePivotTranslation));
        }
        PostTranslate(local, Load(n.translation));
        Store(n.localMatrix, local);
        flags |= kNodeLocalChanged;
    }
    n.flags = flags;
}
GUEST_ROUTINE_AT(0x822B15D0, UpdateNodeLocalMatrix);

uint32_t UpdateNodeWorldMatrix(GuestPtr<SceneNode> node, uint32_t force) {
    SceneNode& n = *node;
    if (force & 0xFF) n.flags = n.flags | kNodeLocalChanged;
    uint32_t flags = n.flags;
    if (!(flags & kNodeActive)) {
        flags &= ~kNodeAncestorsShown;
        if (flags & kNodeShown) flags &= ~kNodeAncestorsActive;
        n.flags = flags;
        return force;
    }
    UpdateNodeLocalMatrix(node, 0);
    flags = n.flags;
    uint32_t result = force;
    GuestPtr<SceneNode> parent = n.parent;
    if (flags & kNodeLocalChanged) {
        if (flags & kNodeInheritsTransform) {
            if (parent) Store(n.worldMatrix, native::MultiplyFused(Load(n.localMatrix), Load(parent->worldMatrix)));
            else n.worldMatrix = n.localMatrix;
        }
        if ((flags & kNodeSkinned) && n.facingKind == 0)
            Store(n.skinMatrix, native::MultiplyFused(Load(n.offsetMatrix), Load(n.worldMatrix)));
        flags = (flags & ~(kNodeLocalChanged | kNodeIdentity)) | kNodeWorldChanged;
        if (parent) flags = (flags & ~kNodeMirrored) | (uint32_t(parent->flags) & kNodeMirrored);
        if (float(n.scale.x) < 0.0f || float(n.scale.y) < 0.0f || float(n.scale.z) < 0.0f) flags ^= kNodeMirrored;
        result = 1;
    }
    if (!parent) {
        flags |= kNodeAncestorsShown | kNodeAncestorsActive;
    } else {
        const uint32_t p = parent->flags;
        const uint32_t shown = kNodeActive | kNodeShown | kNodeAncestorsShown;
        const uint32_t active = kNodeActive | kNodeAncestorsActive;
        flags = (p & shown) == shown ? flags | kNodeAncestorsShown : flags & ~kNodeAncestorsShown;
        flags = (p & active) == active ? flags | kNodeAncestorsActive : flags & ~kNodeAncestorsActive;
    }
    n.flags = flags;
    return result;
}
GUEST_ROUTINE_AT(0x822B1960, UpdateNodeWorldMatrix);

void BuildFacingNodeMatrix(GuestPtr<SceneNode> node) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    const uint32_t guard = Load32(kFacingScratchGuardAddress);
    if (!(guard & 1)) Store32(kFacingScratchGuardAddress, guard | 1);
    GuestPtr<Float4> scratch(kFacingScratchVectorAddress);
    *scratch = node->translation;
    if (node->parent)
        MatrixTransformVec4(scratch, GuestPtr<Matrix44>(node->parent.Address() + offsetof(SceneNode, worldMatrix)));

    const SceneNode& n = *node;
    Mat44 world = PivotPrefix(n, Load(n.scaleMatrix));
    world = native::MultiplyFused(world, Load(n.rotationMatrix));
    GuestPtr<Matrix44> facing;
    if (wrapper->renderMode == 1)
        facing = n.facingKind == 1 ? GetLightFacingMatrix(wrapper) : GetLightYawMatrix(wrapper);
    else facing = n.facingKind == 1 ? GetCameraFacingMatrix(wrapper) : GetCameraYawMatrix(wrapper);
    world = native::MultiplyFused(world, Load(*facing));
    PostTranslate(world, Load(n.rotatePivot));
    PostTranslate(world, Load(n.rotatePivotTranslation));
    PostTranslate(world, Load(*scratch));
    Store(node->worldMatrix, world);
}
GUEST_ROUTINE_AT(0x822B1B40, BuildFacingNodeMatrix);

}  // namespace game::render
