// Mesh bounds and detail levels.
#include "game/records/image_constants.h"
#include "game/render/mesh/mesh_bounds.h"

#include <cmath>

#include "game/records/fighter_record.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/transform_state.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/scene_node.h"
#include "game/render/render_math.h"

namespace game::render {

namespace {

using framework::Float4;
using framework::Matrix44;

void Fill(Float4& v, float x, float y, float z, float w) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
}

// Centre (x, y, z, 1.0) and radius of the sphere around a box.
void SphereOfBox(const Float4& minimum, const Float4& maximum, GuestAddress centre, GuestAddress radius) {
    const float half = LoadFloat(kHalfAddress);
    const float hx = (float(maximum.x) - float(minimum.x)) * half;
    const float hy = (float(maximum.y) - float(minimum.y)) * half;
    const float hz = (float(maximum.z) - float(minimum.z)) * half;
    StoreFloat(centre + 0, float(minimum.x) + hx);
    StoreFloat(centre + 4, float(minimum.y) + hy);
    StoreFloat(centre + 8, float(minimum.z) + hz);
    StoreFloat(centre + 12, 1.0f);
    StoreFloat(radius, std::sqrt(hx * hx + hy * hy + hz * hz));
}

float ScaleConstant() {
    const uint32_t guard = Load32(kMeshBoundsScaleGuardAddress);
    if ((guard & 1) == 0) {
        Store32(kMeshBoundsScaleGuardAddress, guard | 1);
        const float k = static_cast<float>(std::atan(LoadDouble(image::kMeshBoundsAngleInput))) *
                        LoadFloat(kMeshBoundsAngleFactorAddress);
        StoreFloat(kMeshBoundsScaleAddress, k);
    }
    return LoadFloat(kMeshBoundsScaleAddress);
}

constexpr uint32_t kBoundsBoneFlags = 0x27;  // bits 0, 1, 2 and 5

}  // namespace

uint32_t UpdateMeshBounds(GuestPtr<ModelMesh> mesh, uint32_t force) {
    // Departure: without a device there is no viewer: the spheres are still made and
    // the detail levels are left as they are (the console always had one).
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    GuestPtr<RenderDeviceWrapper> wrapper = root ? root->wrapper : GuestPtr<RenderDeviceWrapper>(nullptr);
    const float scale = wrapper ? wrapper->transform.fov / ScaleConstant() : 0.0f;
    GuestStackFrame frame(4 * sizeof(Float4) + sizeof(Matrix44));
    GuestPtr<Float4> boxMin = frame.Alloc<Float4>(), boxMax = frame.Alloc<Float4>();
    GuestPtr<Float4> a = frame.Alloc<Float4>(), b = frame.Alloc<Float4>();
    GuestPtr<Matrix44> skin = frame.Alloc<Matrix44>();
    const float lo = LoadFloat(kBoundsInitialMinimumAddress), hi = LoadFloat(kBoundsInitialMaximumAddress);
    Fill(*boxMin, lo, lo, lo, lo);
    Fill(*boxMax, hi, hi, hi, hi);
    ModelMesh& m = *mesh;
    m.anyBindingShown = 0;
    const platform::WordVector& bindings = m.bindings.items;
    for (uint32_t i = 0; i < platform::VectorWordCount(bindings); ++i) {
        GuestPtr<MeshNodeBinding> binding(Load32(bindings.begin + 4 * i));
        if (!binding) continue;
        GuestPtr<SceneNode> node = binding->node;
        if (!node) continue;
        if ((node->flags & (kNodeActive | kNodeAncestorsActive)) != (kNodeActive | kNodeAncestorsActive)) continue;
        m.anyBindingShown = 1;
        bool update = force != 0;
        if (node->flags & kNodeWorldChanged) {
            SetNodeWorldChanged(node, 0);
            update = true;
        }
        if (m.skinned) {
            GuestPtr<MeshSkeleton> skeleton(binding->skeleton);
            GuestPtr<SceneNode> bone = skeleton && skeleton->root ? skeleton->root : m.rootBone;
            if (bone && (bone->flags & kBoundsBoneFlags) == kBoundsBoneFlags) update = true;
        }
        GuestPtr<Float4> nodeMin(binding.Address() + offsetof(MeshNodeBinding, block48));
        GuestPtr<Float4> nodeMax(binding.Address() + offsetof(MeshNodeBinding, block48) + 16);
        if (update && m.storage) {
            *a = m.storage->boundsMinimum;
            *b = m.storage->boundsMaximum;
            GuestPtr<Matrix44> world(node.Address() + offsetof(SceneNode, worldMatrix));
            MatrixTransformVec4(a, world);
            MatrixTransformVec4(b, world);
            if (m.skinned) {
                GetRootBoneSkinMatrix(mesh, skin, static_cast<int32_t>(i));
                MatrixTransformVec4(a, skin);
                MatrixTransformVec4(b, skin);
            }
            Vec4Min(nodeMin, a, b);
            Vec4Max(nodeMax, a, b);
            SphereOfBox(*nodeMin, *nodeMax, binding.Address() + offsetof(MeshNodeBindingBase, sphere),
                        binding.Address() + offsetof(MeshNodeBindingBase, sphereRadius));
            binding->base.sphereComputed = 1;
        }
        Vec4Min(boxMin, boxMin, nodeMin);
        Vec4Max(boxMax, boxMax, nodeMax);
        if (!wrapper) continue;
        const TransformState& t = wrapper->transform;
        const float dx = float(binding->base.sphere[0]) - t.eye[0];
        const float dy = float(binding->base.sphere[1]) - t.eye[1];
        const float dz = float(binding->base.sphere[2]) - t.eye[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz) - float(binding->base.sphereRadius);
        // The level is chosen by the scaled distance, the routine's single
        // float argument.
        binding->detailLevel = SelectDetailLevel(wrapper, d * scale);
    }
    if (m.anyBindingShown)
        SphereOfBox(*boxMin, *boxMax, mesh.Address() + offsetof(ModelMesh, sphereCentre),
                    mesh.Address() + offsetof(ModelMesh, sphereRadius));
    return m.anyBindingShown;
}
GUEST_ROUTINE_AT(0x822B5E70, UpdateMeshBounds);

}  // namespace game::render
