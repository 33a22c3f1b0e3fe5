// The collision shape classes: construction, the set-up from PCO records,
// bounds, copies, destruction and the mesh shape's geometry lock.
#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/collision/collision_pairs.h"
#include "game/render/collision/collision_shape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/render/collision/collision_native.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "zuk/log.h"

namespace game::render {

using namespace collision;

namespace {

// The read-only lock flag of the graphics library.
constexpr uint32_t kShapeReadOnlyLock = 16;

uint32_t ListCount(GuestPtr<ModelResource> owner, uint32_t list) {
    const platform::WordVector& v = owner->elementLists[list].items;
    return (static_cast<int32_t>(v.end - v.begin) > 0) ? (v.end - v.begin) / 4 : 0;
}

void FillPairTable(GuestPtr<CollisionShape> shape, const GuestAddress (&table)[8]) {
    GuestPtr<PairShape> pair(shape.Address());
    for (int i = 0; i < 8; ++i) pair->pairTable[i] = table[i];
}

GuestPtr<CollisionShape> ConstructAs(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                     GuestPtr<SceneNode> node, uint32_t kind, GuestAddress classWord) {
    ConstructCollisionShape(shape, owner, node);
    shape->kind = kind;
    shape->classWord = classWord;
    return shape;
}

}  // namespace

// ---- records -------------------------------------------------------------------------------

void ReadShapeRecord(GuestPtr<CollisionShape> shape, GuestAddress header, GuestPtr<ShapeRecord> record) {
    CollisionShape& s = *shape;
    // Read field by field, never bound as a record: only the checked
    // preparation holds a file's records to word boundaries.
    const GuestAddress r = record.Address();
    GuestStrNCopy(s.name, reinterpret_cast<const char*>(HostPtr(r + offsetof(ShapeRecord, name))), 31);
    s.kind = Load32(r + offsetof(ShapeRecord, kind));
    s.radius = LoadFloat(r + offsetof(ShapeRecord, radius));
    std::memmove(&s.size, HostPtr(r + offsetof(ShapeRecord, size)), 16);
    s.length = LoadFloat(r + offsetof(ShapeRecord, length));
    const int32_t index = static_cast<int32_t>(Load32(r + offsetof(ShapeRecord, meshIndex)));
    if (index < 0) return;
    GuestPtr<ModelResource> owner = s.owner;
    // Departure: a mesh index past its list
    // links nothing (the console read the word past the list's end).
    if (CompareThreeByteKey(header, 2, 1, 1)) {
        if (static_cast<uint32_t>(index) < ListCount(owner, kPcmList))
            s.meshData = GetPointerArrayEntryAt128(owner.Address(), static_cast<uint32_t>(index));
    } else if (CompareThreeByteKey(header, 2, 1, 0)) {
        if (static_cast<uint32_t>(index) < ListCount(owner, kMeshList))
            s.renderMesh = GetPointerArrayEntryAt16(owner.Address(), static_cast<uint32_t>(index));
    }
}
GUEST_ROUTINE_AT(0x822BAA80, ReadShapeRecord);

void LockShapeGeometry(GuestPtr<MeshShape> shape) {
    const GuestAddress mesh = shape->base.renderMesh;
    if (mesh == 0) return;
    shape->lockedVertices = ForwardToModelDataA(mesh, kShapeReadOnlyLock);
    shape->lockedIndices = ForwardToModelDataC(mesh, kShapeReadOnlyLock);
    shape->locked = 1;
}
GUEST_ROUTINE_AT(0x822BB5A8, LockShapeGeometry);

void UnlockShapeGeometry(GuestPtr<MeshShape> shape) {
    const GuestAddress mesh = shape->base.renderMesh;
    if (mesh == 0) return;
    ForwardToModelDataB(mesh);
    ForwardToModelDataD(mesh);
    shape->locked = 0;
}
GUEST_ROUTINE_AT(0x822BB610, UnlockShapeGeometry);

GuestPtr<CollisionShape> ConstructCollisionShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                 GuestPtr<SceneNode> node) {
    CollisionShape& s = *shape;
    s.owner = owner;
    s.node = node;
    s.renderMesh = 0;
    s.meshData = nullptr;
    s.kind = 0;
    s.radius = 0.0f;
    s.length = 0.0f;
    s.classWord = kCollisionShapeClass;
    s.contactPartner = nullptr;
    s.name[0] = 0;
    s.byte60 = 0;
    if (node) {
        SetNodeTransformMode(node, 5);
        SetObjectFlagBit0(node, 1);
    }
    std::memset(&s.halfExtents, 0, 16);
    s.boundingRadius = 0.0f;
    std::memset(&s.boundsMin, 0, 32);
    return shape;
}
GUEST_ROUTINE_AT(0x822BBB08, ConstructCollisionShape);

GuestPtr<CollisionShape> ShapeBoxConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                           GuestPtr<SceneNode> node) {
    return ConstructAs(shape, owner, node, kShapeBox, image::kBoxShapeClass);
}
GUEST_ROUTINE_AT(0x822BD300, ShapeBoxConstruct);

GuestPtr<CollisionShape> ConstructMeshShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                            GuestPtr<SceneNode> node) {
    ConstructAs(shape, owner, node, kShapeMesh, image::kMeshShapeClass);
    GuestPtr<MeshShape> mesh(shape.Address());
    mesh->locked = 0;
    mesh->lockedVertices = 0;
    mesh->lockedIndices = 0;
    return shape;
}
GUEST_ROUTINE_AT(0x822BD390, ConstructMeshShape);

uint8_t IsMeshGeometryLocked(GuestPtr<MeshShape> shape) { return shape->locked; }
GUEST_ROUTINE_AT(0x822BD3E8, IsMeshGeometryLocked);

GuestAddress GetLockedVertexData(GuestPtr<MeshShape> shape) {
    const uint32_t locked = CallVirtual<uint32_t>(shape.Address(), kShapeSlotLocked);
    return (locked & 0xFF) != 0 ? uint32_t{shape->lockedVertices} : 0u;
}
GUEST_ROUTINE_AT(0x822BD3F0, GetLockedVertexData);

GuestAddress GetMeshShapeLockedIndices(GuestPtr<MeshShape> shape) {
    const uint32_t locked = CallVirtual<uint32_t>(shape.Address(), kShapeSlotLocked);
    return (locked & 0xFF) != 0 ? uint32_t{shape->lockedIndices} : 0u;
}
GUEST_ROUTINE_AT(0x822BD440, GetMeshShapeLockedIndices);

void DestroyMeshShapeBody(GuestPtr<MeshShape> shape) {
    shape->base.classWord = image::kMeshShapeClass;
    if (shape->locked) UnlockShapeGeometry(shape);
    shape->base.classWord = kCollisionShapeClass;
}
GUEST_ROUTINE_AT(0x822BD490, DestroyMeshShapeBody);

GuestPtr<CollisionShape> ConstructAuxiliaryShape(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                 GuestPtr<SceneNode> node) {
    return ConstructAs(shape, owner, node, kShapePlainSix, image::kPlainShapeClass);
}
GUEST_ROUTINE_AT(0x822BDF68, ConstructAuxiliaryShape);

GuestPtr<CollisionShape> ShapePlainConstructSeven(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                                  GuestPtr<SceneNode> node) {
    return ConstructAs(shape, owner, node, kShapePlainSeven, image::kPlainShapeClass);
}
GUEST_ROUTINE_AT(0x822BDFB0, ShapePlainConstructSeven);

void CopyCollisionShape(GuestPtr<CollisionShape> destination, GuestPtr<CollisionShape> source) {
    CollisionShape& d = *destination;
    const CollisionShape& s = *source;
    GuestStrNCopy(d.name, s.name, 31);
    d.kind = s.kind;
    d.radius = s.radius;
    std::memmove(&d.size, &s.size, 16);
    d.length = s.length;
    std::memmove(&d.halfExtents, &s.halfExtents, 16);
    d.boundingRadius = s.boundingRadius;
    std::memmove(&d.boundsMin, &s.boundsMin, 32);
    if (!s.meshData) {
        d.meshData = nullptr;
        return;
    }
    const int32_t index = FindMeshDataIndex(s.meshData);
    GuestPtr<ModelResource> owner = d.owner;
    // Departure: a record not found in its
    // owner's list, or a destination list without that position, links
    // nothing (the console read entry -1 or past the list).
    if (index < 0 || static_cast<uint32_t>(index) >= ListCount(owner, kPcmList)) {
        d.meshData = nullptr;
        return;
    }
    d.meshData = GetPointerArrayEntryAt128(owner.Address(), static_cast<uint32_t>(index));
}
GUEST_ROUTINE_AT(0x822BE238, CopyCollisionShape);

GuestPtr<CollisionShape> ShapeCapsuleConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                               GuestPtr<SceneNode> node) {
    ConstructAs(shape, owner, node, kShapeCapsule, image::kCapsuleShapeClass);
    const GuestAddress zero = GUEST_ADDRESS_OF(platform::ReturnZero);
    const GuestAddress swapped = GUEST_ADDRESS_OF(CollideSwapped);
    const GuestAddress capsule = GUEST_ADDRESS_OF(TestCapsuleCapsule);
    FillPairTable(shape, {zero, swapped, swapped, capsule, capsule, GUEST_ADDRESS_OF(CollideCapsuleMesh), zero, zero});
    return shape;
}
GUEST_ROUTINE_AT(0x822C1BC0, ShapeCapsuleConstruct);

GuestPtr<CollisionShape> ShapeSphereConstruct(GuestPtr<CollisionShape> shape, GuestPtr<ModelResource> owner,
                                              GuestPtr<SceneNode> node) {
    ConstructAs(shape, owner, node, kShapeSphere, kSphereShapeClass);
    const GuestAddress zero = GUEST_ADDRESS_OF(platform::ReturnZero);
    const GuestAddress capsule = GUEST_ADDRESS_OF(TestSphereCapsule);
    FillPairTable(shape, {zero, GUEST_ADDRESS_OF(TestSphereSphere), GUEST_ADDRESS_OF(CollideSphereBox), capsule,
                          capsule, GUEST_ADDRESS_OF(CollideSphereMesh), zero, zero});
    return shape;
}
GUEST_ROUTINE_AT(0x822C2090, ShapeSphereConstruct);

// ---- routines whose addresses are not known ----------------------------------------------------

void ComputeShapeBounds(GuestPtr<CollisionShape> shape) {
    CollisionShape& s = *shape;
    const float negate = g_collisionImageData.reverse;
    switch (uint32_t{s.kind}) {
        case kShapeSphere: {
            const float r = s.radius;
            s.boundsMin.x = -r, s.boundsMin.y = -r, s.boundsMin.z = -r;
            s.boundsMax.x = r, s.boundsMax.y = r, s.boundsMax.z = r;
            s.boundingRadius = r;
            return;
        }
        case kShapeBox:
        case kShapePlainSix: {
            const float hx = 0.5f * s.size.x, hy = 0.5f * s.size.y, hz = 0.5f * s.size.z;
            s.boundsMax.x = hx, s.boundsMax.y = hy, s.boundsMax.z = hz;
            s.boundsMin.x = hx * negate, s.boundsMin.y = hy * negate, s.boundsMin.z = hz * negate;
            s.boundsMin.w = 0.0f, s.boundsMax.w = 0.0f;
            s.boundingRadius = std::sqrt(hx * hx + hy * hy + hz * hz);
            return;
        }
        case kShapeCapsuleThree:
        case kShapeCapsule:
        case kShapePlainSeven: {
            // The record holds the core's full length; the bound takes half of it.
            const float r = s.radius, h = 0.5f * s.length;
            s.boundingRadius = r > h ? r : h;
            s.boundsMin.x = -r, s.boundsMin.y = -h, s.boundsMin.z = -r;
            s.boundsMax.x = r, s.boundsMax.y = h, s.boundsMax.z = r;
            return;
        }
        case kShapeMesh:
            break;
        default:
            return;
    }
    GuestPtr<CollisionMeshData> mesh = s.meshData;
    if (mesh) {
        const Vec4 lo = LoadVec(GuestAddressOf(&mesh->boxMin));
        const Vec4 hi = LoadVec(GuestAddressOf(&mesh->boxMax));
        const Vec4 d = Sub3(hi, lo);
        s.halfExtents.x = 0.5f * d.x, s.halfExtents.y = 0.5f * d.y, s.halfExtents.z = 0.5f * d.z;
        s.boundingRadius = std::sqrt(LengthSq3(d));
        std::memmove(&s.boundsMin, &mesh->boxMin, 32);
        return;
    }
    if (s.renderMesh == 0) return;
    // Departure: the bounding radius over the render mesh's vertices, at least 1.0; the
    // half extents and corners stay. Deliberate difference from the console,
    // which read the index data at the positions of each group's vertex range
    // (past the group's indices and past the data): each group's own indices
    // are visited.
    float m = 1.0f;
    {
        const RenderMeshView view(s.renderMesh, RenderMeshView::Direct{});
        view.ForEachGroupVertex([&](const Vec4& p) { m = std::max(m, LengthSq3(p)); });
    }
    s.boundingRadius = std::sqrt(m);
}
GUEST_ROUTINE(ComputeShapeBounds);

void LoadShapeFromRecord(GuestPtr<CollisionShape> shape, GuestAddress header, GuestPtr<ShapeRecord> record) {
    ReadShapeRecord(shape, header, record);
    ComputeShapeBounds(shape);
}
GUEST_ROUTINE(LoadShapeFromRecord);

int32_t FindMeshDataIndex(GuestPtr<CollisionMeshData> mesh) {
    GuestPtr<ModelResource> owner = mesh->owner;
    for (int32_t i = 0;; ++i) {
        const platform::WordVector& v = owner->elementLists[kPcmList].items;
        const int32_t count = static_cast<int32_t>(v.end - v.begin) / 4;
        if (!(count > i)) return -1;
        if (GetPointerArrayEntryAt128(owner.Address(), static_cast<uint32_t>(i)) == mesh.Address()) return i;
    }
}
GUEST_ROUTINE(FindMeshDataIndex);

GuestPtr<CollisionShape> DestroyBaseShape(GuestPtr<CollisionShape> shape, uint32_t flags) {
    shape->classWord = kCollisionShapeClass;
    if (flags & 1) platform::OperatorDelete(shape.Address());
    return shape;
}
GUEST_ROUTINE(DestroyBaseShape);

GuestPtr<MeshShape> DestroyMeshShape(GuestPtr<MeshShape> shape, uint32_t flags) {
    DestroyMeshShapeBody(shape);
    if (flags & 1) platform::OperatorDelete(shape.Address());
    return shape;
}
GUEST_ROUTINE(DestroyMeshShape);

}  // namespace game::render
