#include "game/render/mesh/bone_palette.h"

#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/node_transform.h"
#include "game/render/render_math_native.h"

namespace game::render {

namespace {

using framework::native::Load;
using framework::native::Mat44;
using framework::native::Store;

// Bone p's three registers: column k of the matrix in register 3p + k.
void WritePaletteEntry(GuestAddress out, uint32_t p, const Mat44& m) {
    const GuestAddress at = out + 48 * p;
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t row = 0; row < 4; ++row) StoreFloat(at + 16 * k + 4 * row, m.m[row][k]);
}

uint32_t WordCount(const platform::WordVector& v) { return (uint32_t(v.end) - uint32_t(v.begin)) / 4; }

// The binding the mesh draws with and its skeleton, or null.
GuestPtr<MeshSkeleton> DrawnSkeleton(GuestPtr<ModelMesh> mesh) {
    const GuestAddress binding = mesh->drawnBinding;
    if (binding == 0) return nullptr;
    return GuestPtr<MeshSkeleton>(GuestPtr<MeshNodeBinding>(binding)->skeleton);
}

GuestPtr<SceneNode> RootFor(GuestPtr<ModelMesh> mesh, int32_t binding) {
    const GuestAddress chosen = binding >= 0 ? Load32(mesh->bindings.items.begin + 4 * static_cast<uint32_t>(binding))
                                             : GuestAddress(mesh->drawnBinding);
    if (chosen != 0) {
        const GuestAddress skeleton = GuestPtr<MeshNodeBinding>(chosen)->skeleton;
        if (skeleton != 0) return GuestPtr<MeshSkeleton>(skeleton)->root;
    }
    return mesh->rootBone;
}

}  // namespace

uint32_t GetModelByte196IfEnabled(GuestPtr<ModelMesh> mesh) {
    if (!mesh->storage) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    if (Load8(wrapper.Address() + kWrapperSkinningOffset) == 0) return 0;
    return mesh->skinned;
}
GUEST_ROUTINE_AT(0x822B3B48, GetModelByte196IfEnabled);

GuestPtr<SceneNode> GetMeshBone(GuestPtr<ModelMesh> mesh, uint32_t index) {
    if (GuestPtr<MeshSkeleton> skeleton = DrawnSkeleton(mesh)) {
        if (index < WordCount(skeleton->bones)) return GuestPtr<SceneNode>(Load32(skeleton->bones.begin + 4 * index));
    }
    return GuestPtr<SceneNode>(Load32(mesh->bones.items.begin + 4 * index));
}
GUEST_ROUTINE_AT(0x822B5A40, GetMeshBone);

GuestPtr<SceneNode> GetMeshRootBone(GuestPtr<ModelMesh> mesh, int32_t binding) { return RootFor(mesh, binding); }
GUEST_ROUTINE_AT(0x822B5A90, GetMeshRootBone);

void UpdateMeshRootBone(GuestPtr<ModelMesh> mesh) {
    const uint32_t n = WordCount(mesh->bones.items);
    if (n == 0) {
        mesh->rootBone = nullptr;
        return;
    }
    auto bone = [&](uint32_t i) { return Load32(mesh->bones.items.begin + 4 * i); };
    GuestAddress root = bone(0);
    // Departure: each climb goes one level up a tree, so a well-formed tree ends the scan
    // within n climbs; parent links that form a loop would have kept the
    // console scanning for ever, so the climb stops after n.
    uint32_t climbs = 0;
    for (uint32_t i = 1; i < n;) {
        if (root != 0 && GuestPtr<SceneNode>(root)->parent.Address() == bone(i) && climbs < n) {
            root = bone(i);
            ++climbs;
            i = 1;
        } else {
            ++i;
        }
    }
    mesh->rootBone = GuestPtr<SceneNode>(root);
}
GUEST_ROUTINE_AT(0x822B5AD0, UpdateMeshRootBone);

uint32_t BuildBoneMatrices(GuestPtr<ModelMesh> mesh, GuestAddress out, uint32_t mode) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    const uint32_t limit = wrapper->renderMode == kPaletteLimitRenderMode ? kPaletteLimitMode3 : kPaletteLimit;
    const int32_t n = static_cast<int32_t>(uint32_t(mesh->bones.items.end) - uint32_t(mesh->bones.items.begin)) / 4;
    if ((mode & 0xFF) != 0) {
        uint32_t p = 0;
        for (; p < limit && static_cast<int32_t>(p) < n; ++p) {
            GuestPtr<SceneNode> g = GetMeshBone(mesh, p);
            WritePaletteEntry(out, p, native::MultiplyFused(Load(g->offsetMatrix), Load(g->drawWorldMatrix)));
        }
        return p;
    }
    uint32_t written = 0;
    for (int32_t i = 0; i < n && written < limit; ++i) {
        GuestPtr<SceneNode> g = GetMeshBone(mesh, static_cast<uint32_t>(i));
        if (mesh->instancedPalette) {
            if ((uint32_t(g->flags) & 7) != 7) continue;
            if (g->facingKind != 0) {
                BuildFacingNodeMatrix(g);
                Store(g->skinMatrix, Load(g->worldMatrix));
            }
        } else if (g->facingKind != 0) {
            BuildFacingNodeMatrix(g);
            Store(g->skinMatrix, native::MultiplyFused(Load(g->offsetMatrix), Load(g->worldMatrix)));
        }
        WritePaletteEntry(out, written, Load(g->skinMatrix));
        ++written;
    }
    Store32(kBonePaletteCountAddress, written);
    return written;
}
GUEST_ROUTINE_AT(0x822B5B38, BuildBoneMatrices);

GuestAddress GetRootBoneSkinMatrix(GuestPtr<ModelMesh> mesh, GuestPtr<framework::Matrix44> out, int32_t binding) {
    GuestPtr<SceneNode> root = RootFor(mesh, binding);
    // Departure: a mesh without bones has no root: the output is left as it was (the
    // console read the matrices of a null node).
    if (!root) return out.Address();
    Store(*out, native::MultiplyFused(Load(root->offsetMatrix), Load(root->worldMatrix)));
    return out.Address();
}
GUEST_ROUTINE_AT(0x822B5DF8, GetRootBoneSkinMatrix);

}  // namespace game::render
