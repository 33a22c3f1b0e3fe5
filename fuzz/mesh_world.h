// What a harness needs to build model meshes from a prepared file's PME
// records as the loader builds them: the mesh code's image tables and class
// words, a model resource with nodes, and the build of one record into heap
// storage.
#pragma once

#include <cstring>

#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/model/model_data.h"
#include "game/render/model/model_element_lists.h"
#include "game/render/model/model_elements.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "guest/kit.h"

namespace fuzz {

// The value counts and type sizes, the default type codes, the two constants
// and the class tables the mesh code calls through.
inline void PlaceMeshImageTables() {
    using namespace game::render;
    static constexpr uint8_t kCounts[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
    static constexpr uint8_t kSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
    static constexpr uint32_t kCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
    for (uint32_t j = 0; j < 10; ++j) guest::Store8(::game::image::kComponentValueCounts + j, kCounts[j]);
    for (uint32_t c = 0; c < 9; ++c) guest::Store8(::game::image::kTypeValueSizes + c, kSizes[c]);
    std::memcpy(g_geometryImageData.defaultTypeCodes, kCodes, sizeof(kCodes));
    guest::StoreFloat(kMeshOneAddress, 1.0f);
    guest::StoreFloat(kMeshZeroAddress, 0.0f);
    guest::Store32(::game::image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
    guest::Store32(::game::image::kMeshNodeBindingClass, GUEST_ADDRESS_OF(MeshNodeBindingDelete));
}

inline guest::GuestPtr<game::render::ModelResource> NewModelResource(uint32_t nodes) {
    using namespace game::render;
    guest::GuestPtr<ModelResource> r(game::platform::OperatorNew(sizeof(ModelResource)));
    std::memset(guest::HostPtr(r.Address()), 0, sizeof(ModelResource));
    ModelResourceConstruct(r);
    while (r->nodes.count < nodes) CreateResourceNode(r);
    return r;
}

inline void DeleteModelResource(guest::GuestPtr<game::render::ModelResource> r) {
    game::render::ModelResourceDestruct(r);
    game::platform::OperatorDelete(r.Address());
}

// A new mesh of `owner` built from record `rec` of the PME section with the
// loader's storage arguments (kind-4 records get storage kind 2, the others
// heap storage).
inline guest::GuestPtr<game::render::ModelMesh> BuildPmeMesh(guest::GuestPtr<game::render::ModelResource> owner,
                                                             guest::GuestAddress section,
                                                             guest::GuestPtr<game::render::PmeRecord> rec) {
    using namespace game::render;
    const bool v312 = CompareThreeByteKey(section, 3, 1, 2), v305 = CompareThreeByteKey(section, 3, 0, 5),
               v319 = CompareThreeByteKey(section, 3, 1, 9);
    const uint32_t kind = rec->head.kind, format = rec->vertexFormat;
    uint32_t indexFormat = v312 ? uint32_t(rec->indexFormat) : 0;
    if (kind == 4) indexFormat = v305 ? uint32_t(rec->indexFormat) : 0;
    guest::GuestPtr<ModelMesh> mesh(game::platform::OperatorNew(sizeof(ModelMesh)));
    ModelMeshConstruct(mesh, owner);
    CreateMeshStorage(mesh, kind == 4 ? 2 : kGeometryHeap, format, rec->vertexCount, indexFormat, rec->indexCount,
                      v312 && (format & 0x8000) ? 0 : 1, 0, v319 ? rec.Address() + offsetof(PmeRecord, typeCodes) : 0);
    BuildMeshGeometry(mesh, section, rec);
    return mesh;
}

}  // namespace fuzz
