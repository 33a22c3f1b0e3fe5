// Reading a mesh shape's triangles from the render mesh it is linked to (the
// shapes of files that carry no collision meshes): the vertex and index
// storage of the model mesh, walked group by group.
#include <algorithm>
#include <cstring>

#include "game/render/collision/collision_native.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/model_mesh.h"

namespace game::render::collision {

namespace {

// The read-only lock flag of the graphics library.
constexpr uint32_t kReadOnlyLock = 16;

}  // namespace

RenderMeshView::RenderMeshView(GuestPtr<MeshShape> shape) {
    const GuestAddress mesh = shape->base.renderMesh;
    if (mesh == 0) return;
    const uint32_t locked = CallVirtual<uint32_t>(shape.Address(), kShapeSlotLocked) & 0xFF;
    if (locked == 0) {
        const GuestAddress vertices = ForwardToModelDataA(mesh, kReadOnlyLock);
        const GuestAddress indices = ForwardToModelDataC(mesh, kReadOnlyLock);
        lockedHere_ = true;
        Open(mesh, vertices, indices);
    } else {
        const GuestAddress vertices = CallVirtual<uint32_t>(shape.Address(), kShapeSlotLockedVertices);
        const GuestAddress indices = CallVirtual<uint32_t>(shape.Address(), kShapeSlotLockedIndices);
        Open(mesh, vertices, indices);
    }
}

RenderMeshView::RenderMeshView(GuestAddress renderMesh, Direct) {
    if (renderMesh == 0) return;
    const GuestAddress vertices = ForwardToModelDataA(renderMesh, kReadOnlyLock);
    const GuestAddress indices = ForwardToModelDataC(renderMesh, kReadOnlyLock);
    lockedHere_ = true;
    Open(renderMesh, vertices, indices);
}

RenderMeshView::~RenderMeshView() {
    if (!lockedHere_) return;
    ForwardToModelDataB(mesh_);
    ForwardToModelDataD(mesh_);
}

void RenderMeshView::Open(GuestAddress renderMesh, GuestAddress vertices, GuestAddress indices) {
    mesh_ = renderMesh;
    GuestPtr<ModelMesh> mesh(renderMesh);
    const platform::WordVector& groups = mesh->drawGroups.items;
    if (groups.begin != 0 && uint32_t{groups.end} > uint32_t{groups.begin})
        groupCount_ = (uint32_t{groups.end} - uint32_t{groups.begin}) / 4;
    GuestPtr<GeometryStorage> storage = mesh->storage;
    if (!storage || vertices == 0 || indices == 0) return;
    const GeometryStorage& s = *storage;
    stride_ = s.stride;
    positionOffset_ = s.componentOffsets[0];
    // A layout whose position does not hold three words inside the vertex
    // gives no vertex at all.
    if (uint64_t{positionOffset_} + 12 > stride_) return;
    vertexCount_ = s.vertexCount;
    indexCount_ = s.indexCount;
    wideIndices_ = s.indexFormat == kIndex32;
    restart_ = wideIndices_ ? 0xFFFFFFFFu : 0x7FFFu;
    vertices_ = HostPtr(vertices);
    indices_ = HostPtr(indices);
}

bool RenderMeshView::Group(uint32_t g, uint32_t& mode, uint64_t& first, uint64_t& end) const {
    if (indices_ == nullptr) return false;
    const GuestAddress group = GetPointerArrayEntryAt120(mesh_, g);
    if (group == 0) return false;
    const MeshDrawGroup& d = *GuestPtr<MeshDrawGroup>(group);
    mode = d.mode;
    first = d.firstIndex;
    end = std::min<uint64_t>(first + uint32_t{d.indexCount}, indexCount_);
    return true;
}

uint32_t RenderMeshView::Index(uint32_t at) const {
    if (at >= indexCount_) return restart_;
    if (wideIndices_) return BigWord(indices_ + size_t{4} * at);
    const uint8_t* p = indices_ + size_t{2} * at;
    return (uint32_t{p[0]} << 8) | p[1];
}

bool RenderMeshView::Position(uint32_t index, Vec4& out) const {
    if (index >= vertexCount_) return false;
    const uint8_t* p = vertices_ + size_t{stride_} * index + positionOffset_;
    out = {BigFloat(p), BigFloat(p + 4), BigFloat(p + 8), 1.0f};
    return true;
}

}  // namespace game::render::collision
