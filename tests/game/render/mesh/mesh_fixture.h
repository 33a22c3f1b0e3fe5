// Shared set-up of the mesh tests: the image tables and constants the mesh
// code reads, a model resource with nodes and materials, and a plan of a PME
// record (with its vertex, index, group, bone, binding and auxiliary data)
// that the PMD builder turns into a file.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/mesh_vertices.h"
#include "game/render/model/model_elements.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/materials/param_block.h"
#include "support/pmd_builder.h"

namespace game::render::mesh_testing {

// The component value counts and type sizes of the format, the storage's
// default type codes.
inline constexpr uint8_t kValueCounts[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
inline constexpr uint8_t kValueSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
inline constexpr uint32_t kDefaultCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};

// This suite's values of the writers' image constants.
inline constexpr float kScale16 = 32767.0f;
inline constexpr float kInverseScale16 = 1.0f / 32768.0f;
inline constexpr float kPackedLower = -32767.0f;
inline constexpr float kHalfExtentFactor = 0.5f;
inline constexpr float kPositionQuant = 32767.0f;
inline constexpr float kCoordByteScale = 1.0f / 256.0f;
inline constexpr float kWeightScale = 1.0f / 65535.0f;
inline constexpr float kColourByteScale = 1.0f / 255.0f;
inline constexpr float kTexCoordByteScale = 1.0f / 255.0f;
inline constexpr float kColourFieldScale = 1.0f / 15.0f;
inline constexpr float kBlendThreshold = 0.001f;

inline void PlaceMeshImageData() {
    for (uint32_t j = 0; j < 10; ++j) Store8(image::kComponentValueCounts + j, kValueCounts[j]);
    for (uint32_t c = 0; c < 9; ++c) Store8(image::kTypeValueSizes + c, kValueSizes[c]);
    std::memcpy(g_geometryImageData.defaultTypeCodes, kDefaultCodes, sizeof(kDefaultCodes));
    StoreFloat(image::kScale16, kScale16);
    StoreFloat(image::kInverseScale16, kInverseScale16);
    StoreFloat(image::kPackedLowerClamp, kPackedLower);
    StoreFloat(image::kHalfExtentFactor, kHalfExtentFactor);
    StoreFloat(image::kPositionQuantScale, kPositionQuant);
    StoreFloat(kCoordByteScaleAddress, kCoordByteScale);
    StoreFloat(kWeightScaleAddress, kWeightScale);
    StoreFloat(kColourByteScaleAddress, kColourByteScale);
    StoreFloat(image::kTexCoordByteScale, kTexCoordByteScale);
    StoreFloat(image::kColourFieldScale, kColourFieldScale);
    StoreFloat(image::kMeshBlendThreshold, kBlendThreshold);
    StoreFloat(kMeshOneAddress, 1.0f);
    StoreFloat(kMeshZeroAddress, 0.0f);
}

// One PME record and its data block, big-endian.
struct MeshPlan {
    uint32_t kind = 1;
    std::string name = "mesh";
    int32_t primaryNode = -1;
    uint32_t primitiveType = 4;
    uint32_t format = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices;
    int32_t vertexSize = -2;  // -2: the vertices' size
    uint32_t indexCount = 0;
    uint32_t indexFormat = 0;
    std::vector<uint8_t> indices;
    int32_t indexSize = -2;
    std::vector<std::array<uint32_t, 6>> groups;
    uint32_t groupStride = 24;
    std::vector<uint32_t> bones;
    uint32_t boneCountWord = 0xFFFFFFFF;  // the bone count word, when not the list's length
    std::vector<uint32_t> bindingNodes;
    int32_t bindingCount = -2;  // -2: the list's length
    uint32_t settings[7] = {};
    float boundsMin[4] = {-1, -2, -3, 7};
    float boundsMax[4] = {1, 2, 3, 9};
    uint32_t halfDraw = 0, keyFlagB = 0, passMode0 = 0, alphaChoice = 0, storageFlagB = 0;
    float positionOffset[3] = {0, 0, 0};
    float positionScale[3] = {1, 1, 1};
    uint32_t cachedState = 0, state2 = 0, alphaSwitch = 0;
    uint32_t stageSets[4] = {};
    uint32_t typeCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
    std::vector<uint8_t> aux;

    static constexpr uint32_t kDataOffset = 320;

    guest::testing::PmdRecord Build() const {
        guest::testing::PmdRecord r(kDataOffset);
        r.Head(kDataOffset, kind, name);
        r.Word(48, static_cast<uint32_t>(primaryNode)).Word(60, primitiveType).Word(64, format).Word(68, vertexCount);
        uint32_t at = 0;
        auto put = [&](const std::vector<uint8_t>& bytes) {
            at = (at + 15) & ~15u;
            const uint32_t offset = at;
            if (!bytes.empty()) r.Bytes(kDataOffset + offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
            at += static_cast<uint32_t>(bytes.size());
            return offset;
        };
        const uint32_t vOff = put(vertices);
        r.Word(72, vOff).Word(76, static_cast<uint32_t>(vertexSize == -2 ? int32_t(vertices.size()) : vertexSize));
        const uint32_t iOff = put(indices);
        r.Word(80, indexCount).Word(84, iOff);
        r.Word(88, static_cast<uint32_t>(indexSize == -2 ? int32_t(indices.size()) : indexSize));
        std::vector<uint8_t> groupBytes;
        for (const auto& g : groups) {
            std::vector<uint8_t> one(groupStride, 0);
            for (uint32_t k = 0; k < 6 && 4 * k + 4 <= groupStride; ++k) Put32(one, 4 * k, g[k]);
            groupBytes.insert(groupBytes.end(), one.begin(), one.end());
        }
        const uint32_t gOff = put(groupBytes);
        r.Word(92, static_cast<uint32_t>(groups.size())).Word(96, gOff);
        r.Word(100, static_cast<uint32_t>(groups.size()) * groupStride);
        r.Word(104, boneCountWord != 0xFFFFFFFF ? boneCountWord : static_cast<uint32_t>(bones.size()))
            .Word(108, put(Words(bones)));
        for (uint32_t k = 0; k < 7; ++k) r.Word(116 + 4 * k, settings[k]);
        for (uint32_t k = 0; k < 4; ++k) r.Float(144 + 4 * k, boundsMin[k]).Float(160 + 4 * k, boundsMax[k]);
        r.Word(176, static_cast<uint32_t>(bindingCount == -2 ? int32_t(bindingNodes.size()) : bindingCount));
        r.Word(180, put(Words(bindingNodes)));
        r.Word(188, halfDraw).Word(192, keyFlagB).Word(196, indexFormat).Word(200, passMode0);
        r.Word(204, put(aux)).Word(208, static_cast<uint32_t>(aux.size()));
        r.Word(212, alphaChoice).Word(216, storageFlagB);
        for (uint32_t k = 0; k < 3; ++k) r.Float(220 + 4 * k, positionOffset[k]).Float(232 + 4 * k, positionScale[k]);
        r.Word(244, cachedState).Word(248, state2).Word(252, alphaSwitch);
        for (uint32_t k = 0; k < 4; ++k) r.Word(256 + 4 * k, stageSets[k]);
        for (uint32_t k = 0; k < 10; ++k) r.Word(272 + 4 * k, typeCodes[k]);
        return r;
    }

    static void Put32(std::vector<uint8_t>& out, uint32_t at, uint32_t value) {
        for (uint32_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    static std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
        std::vector<uint8_t> out(4 * words.size());
        for (size_t i = 0; i < words.size(); ++i) Put32(out, static_cast<uint32_t>(4 * i), words[i]);
        return out;
    }
};

// Big-endian byte strings for vertex data.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    Bytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    Bytes& F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Bytes& Append(const Bytes& other) {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
};

class MeshTest : public device_testing::DeviceTest {
protected:
    MeshTest() {
        PlaceMeshImageData();
        Store32(image::kSceneNodeClass, GUEST_ADDRESS_OF(DeleteSceneNode));
        Store32(image::kMeshNodeBindingClass, GUEST_ADDRESS_OF(MeshNodeBindingDelete));
        resource_ = GuestPtr<ModelResource>(platform::OperatorNew(sizeof(ModelResource)));
        std::memset(HostPtr(resource_.Address()), 0, sizeof(ModelResource));
        ModelResourceConstruct(resource_);
    }
    ~MeshTest() override { g_geometryImageData = GeometryImageData{}; }

    GuestPtr<ModelResource> r() const { return resource_; }
    // Adds nodes until the resource has `count` (the root is node 0).
    void Nodes(uint32_t count) {
        while (r()->nodes.count < count) CreateResourceNode(resource_);
    }
    GuestPtr<SceneNode> Node(uint32_t index) const { return ResolveNodeIndex(resource_, index); }
    // Material list entries: `count` distinct blocks.
    std::vector<GuestAddress> Materials(GuestPtr<ModelResource> owner, uint32_t count) {
        std::vector<GuestAddress> out;
        const GuestAddress words = platform::OperatorNew(4 * count);
        for (uint32_t i = 0; i < count; ++i) {
            // Enough of a material for the mesh code: its owner, which finds
            // the block's index in the owner's material list.
            const GuestAddress block = Alloc(sizeof(ParamBlockObject));
            std::memset(HostPtr(block), 0, sizeof(ParamBlockObject));
            GuestPtr<ParamBlockObject>(block)->owner = owner;
            out.push_back(block);
            Store32(words + 4 * i, out.back());
        }
        owner->elementLists[kMaterialList].items.begin = words;
        owner->elementLists[kMaterialList].items.end = words + 4 * count;
        owner->elementLists[kMaterialList].items.capacity = words + 4 * count;
        return out;
    }
    GuestPtr<ModelMesh> NewMesh(GuestPtr<ModelResource> owner = nullptr) {
        GuestPtr<ModelMesh> mesh(platform::OperatorNew(sizeof(ModelMesh)));
        std::memset(HostPtr(mesh.Address()), 0xEE, sizeof(ModelMesh));
        ModelMeshConstruct(mesh, owner ? owner : resource_);
        return mesh;
    }

    // A prepared file of version 3.0.0 whose PME section has `version` and
    // the given records; 0 when the reader refuses it.
    GuestAddress PlaceModel(std::array<int8_t, 3> version, const std::vector<MeshPlan>& meshes,
                            uint32_t* size = nullptr) {
        guest::testing::PmdFile file(3, 0, 0);
        file.AddRequired(3, 0, 0);
        auto& pme = file.Section("PME");
        std::memcpy(pme.version, version.data(), 3);
        for (const MeshPlan& m : meshes) pme.records.push_back(m.Build());
        const std::vector<uint8_t> bytes = file.Build(false);
        block_ = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        section_ = block_ + file.SectionOffset(1);
        if (size) *size = static_cast<uint32_t>(bytes.size());
        return PrepareModelDataChecked(block_, static_cast<uint32_t>(bytes.size())) ? block_ : 0;
    }
    GuestAddress Section() const { return section_; }
    GuestPtr<PmeRecord> Record(uint32_t i) const {
        const uint32_t n = Load32(section_ + 16), table = section_ + Load32(section_ + 8);
        return GuestPtr<PmeRecord>(table + 8 * n + Load32(table + 4 * i));
    }
    // The storage arguments of the loader for record `i`, then the build.
    GuestPtr<ModelMesh> LoadMesh(uint32_t i, uint32_t storageKind = kGeometryHeap) {
        GuestPtr<PmeRecord> rec = Record(i);
        GuestPtr<ModelMesh> mesh = NewMesh();
        const bool v312 = CompareThreeByteKey(section_, 3, 1, 2) != 0;
        const uint32_t format = rec->vertexFormat;
        const uint32_t kind = rec->head.kind == 4 ? 2 : storageKind;
        uint32_t indexFormat = v312 ? uint32_t(rec->indexFormat) : 0;
        if (rec->head.kind == 4) indexFormat = CompareThreeByteKey(section_, 3, 0, 5) ? uint32_t(rec->indexFormat) : 0;
        const uint32_t flag = v312 && (format & kVertexPlanar) ? 0 : 1;
        const GuestAddress table =
            CompareThreeByteKey(section_, 3, 1, 9) ? rec.Address() + offsetof(PmeRecord, typeCodes) : 0;
        // The component table travels in the caller's frame (ninth argument).
        CallGuest<void>(GUEST_ADDRESS_OF(CreateMeshStorage), mesh, kind, format, uint32_t(rec->vertexCount),
                        indexFormat, uint32_t(rec->indexCount), flag, 0xDEADBEEFu, table);
        BuildMeshGeometry(mesh, section_, rec);
        return mesh;
    }
    static uint32_t WordCountOf(const ElementList& list) { return (list.items.end - list.items.begin) / 4; }
    static std::vector<float> Floats(GuestAddress at, uint32_t count) {
        std::vector<float> out;
        for (uint32_t i = 0; i < count; ++i) out.push_back(LoadFloat(at + 4 * i));
        return out;
    }

    GuestPtr<ModelResource> resource_;
    GuestAddress block_ = 0, section_ = 0;
};

}  // namespace game::render::mesh_testing
