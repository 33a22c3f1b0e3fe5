// CPU skin meshes of model instances and the per-frame preparation of the
// depth-sorted instance meshes.
#include "game/render/instances/instance_skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/model/model_data.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model_instance.h"
#include "game/render/render_math.h"
#include "game/render/device/transform_state.h"
#include "game/platform/memory.h"

namespace game::render {

namespace {

using platform::OperatorNew;

// Vertex element numbers of a PME vertex stream.
constexpr uint32_t kElementPosition = 0, kElementNormal = 1, kElementTexCoord = 2, kElementColour = 6,
                   kElementWeights = 7, kElementIndices = 8;
constexpr uint32_t kTypeCodeCount = 9;

struct PmeView {
    GuestAddress section = 0, tableA = 0, data = 0;
    uint32_t dataSize = 0;
    int32_t count = 0;
};

GuestAddress FindSection(GuestAddress position, const char* tag, int32_t minimumMajor, PmeView& view) {
    ModelSectionView v;
    const GuestAddress next = FindModelSectionView(position, tag, minimumMajor, v);
    if (next == 0) return 0;
    view.section = v.section;
    view.tableA = v.tableA;
    view.data = v.data;
    view.dataSize = Load32(v.section + 12);
    view.count = static_cast<int32_t>(Load32(v.section + 16));
    return next;
}

GuestAddress NewZeroed(uint64_t bytes) {
    const uint32_t n = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    const GuestAddress block = OperatorNew(n);
    std::memset(HostPtr(block), 0, n);
    return block;
}

uint32_t BoneCount(GuestPtr<ModelMesh> mesh) { return mesh ? platform::VectorWordCount(mesh->bones.items) : 0u; }
GuestAddress BoneSkinMatrix(GuestPtr<ModelMesh> mesh, uint32_t j) {
    const GuestAddress bone = Load32(mesh->bones.items.begin + 4 * j);
    return bone ? bone + offsetof(SceneNode, skinMatrix) : 0u;
}

struct V4 {
    float x, y, z, w;
};
V4 Load4(GuestAddress a) { return {LoadFloat(a), LoadFloat(a + 4), LoadFloat(a + 8), LoadFloat(a + 12)}; }
void Store4(GuestAddress a, V4 v) {
    StoreFloat(a, v.x), StoreFloat(a + 4, v.y), StoreFloat(a + 8, v.z), StoreFloat(a + 12, v.w);
}
// v (a row vector) times the 4 x 4 matrix at m.
V4 Transform(V4 v, GuestAddress m) {
    float r[4];
    for (uint32_t c = 0; c < 4; ++c) {
        float s = v.x * LoadFloat(m + 4 * c);
        s = std::fma(v.y, LoadFloat(m + 16 + 4 * c), s);
        s = std::fma(v.z, LoadFloat(m + 32 + 4 * c), s);
        r[c] = std::fma(v.w, LoadFloat(m + 48 + 4 * c), s);
    }
    return {r[0], r[1], r[2], r[3]};
}

// The per-triangle key without its factor: zw x a.z + zw x b.z + zw x c.z.
float ZSum(float zw, float az, float bz, float cz) { return std::fma(zw, cz, std::fma(zw, bz, zw * az)); }

void BuildOne(GuestPtr<InstanceMesh> slot, const PmeView& pme) {
    GuestPtr<CpuSkinMesh> skin = slot->skin;
    GuestPtr<ModelMesh> mesh = slot->mesh;
    const int32_t index = mesh ? GetMeshIndexInModel(mesh) : -1;
    // A mesh the model data has no record for keeps an empty skin copy.
    if (index < 0 || index >= pme.count) return;
    const GuestAddress record = pme.data + Load32(pme.tableA + 4 * static_cast<uint32_t>(index));
    const GuestAddress areaEnd = pme.data + pme.dataSize;
    const GuestAddress d = record + Load32(record + 4);
    const uint32_t flags = Load32(record + 64);
    const uint32_t n = Load32(record + 68);
    const uint32_t m = Load32(record + 80);
    const uint32_t t = m / 3;
    skin->vertexCount = n;
    skin->sourceVertices = NewZeroed(uint64_t{n} * kSkinVertexSize);
    skin->drawableVertices = NewZeroed(uint64_t{n} * kSkinVertexSize);
    GuestPtr<platform::WordVector> order(skin.Address() + offsetof(CpuSkinMesh, triangleOrder));
    platform::VectorReserveWords(order, t);
    skin->triangles = NewZeroed(uint64_t{t} * sizeof(SkinTriangle));

    // Each element is copied up to its own size in the stream (the rest of
    // its field stays 0), and nothing past the data area is read; a position
    // narrower than four floats gets w = 1.
    uint32_t elementBytes[kGeometryComponentCount];
    uint64_t stride = 0;
    for (uint32_t i = 0; i < kGeometryComponentCount; ++i) {
        const uint32_t code = Load32(record + 272 + 4 * i);
        elementBytes[i] = (flags & (1u << i)) && code < kTypeCodeCount
                              ? uint32_t{Load8(image::kComponentValueCounts + i)} * Load8(image::kTypeValueSizes + code)
                              : 0u;
        stride += elementBytes[i];
    }
    GuestAddress p = d + Load32(record + 72);
    const uint64_t room = p <= areaEnd ? areaEnd - p : 0;
    const uint32_t copied = stride == 0 ? n : static_cast<uint32_t>(std::min<uint64_t>(n, room / stride));
    for (uint32_t v = 0; v < copied; ++v) {
        const GuestAddress src = skin->sourceVertices + kSkinVertexSize * v;
        const GuestAddress dst = skin->drawableVertices + kSkinVertexSize * v;
        for (uint32_t i = 0; i < kGeometryComponentCount; ++i) {
            const uint32_t bytes = elementBytes[i];
            if (bytes == 0) continue;
            auto copy = [&](GuestAddress to, uint32_t fixed) {
                std::memcpy(HostPtr(to), HostPtr(p), std::min(bytes, fixed));
            };
            switch (i) {
                case kElementPosition:
                    copy(src, 16), copy(dst, 16);
                    if (bytes < 16) StoreFloat(src + 12, 1.0f), StoreFloat(dst + 12, 1.0f);
                    break;
                case kElementNormal:
                    copy(src + 16, 16), copy(dst + 16, 16);
                    break;
                case kElementTexCoord:
                    copy(dst + 48, 8);
                    break;
                case kElementColour:
                    copy(dst + 32, 16);
                    break;
                case kElementWeights:
                    copy(src + 32, 16);
                    break;
                case kElementIndices:
                    copy(src + 48, 4);
                    break;
                default:
                    break;
            }
            p += bytes;
        }
    }

    // Triangles: one naming a vertex the mesh does not have is left out of
    // the order list.
    if (m >= 3) {
        const GuestAddress q = d + Load32(record + 84);
        const uint64_t indexRoom = q <= areaEnd ? (areaEnd - q) / 2 : 0;
        for (uint32_t k = 0; k < t && uint64_t{3} * k + 3 <= indexRoom; ++k) {
            GuestPtr<SkinTriangle> tri(skin->triangles + sizeof(SkinTriangle) * k);
            bool inside = true;
            for (uint32_t c = 0; c < 3; ++c) {
                tri->index[c] = Load16(q + 2 * (3 * k + c));
                inside = inside && tri->index[c] < n;
            }
            tri->key = 0.0f;
            if (inside) platform::VectorAppendWord(order, tri.Address());
        }
    }

    const uint32_t nb = BoneCount(mesh);
    skin->boneMatrices = NewZeroed(uint64_t{nb} * 4);
    skin->bindMatrices = NewZeroed(uint64_t{nb} * 64);
    for (uint32_t j = 0; j < nb; ++j) {
        const GuestAddress matrix = BoneSkinMatrix(mesh, j);
        Store32(skin->boneMatrices + 4 * j, matrix);
        if (matrix) std::memcpy(HostPtr(skin->bindMatrices + 64 * j), HostPtr(matrix), 64);
    }
}

float PlainKeys(GuestAddress vertices, uint32_t stride, GuestAddress indices, uint32_t n, float zw, float k) {
    float s = 0.0f;
    if (n < 3) return s;
    for (uint32_t t = 0; t < n / 3; ++t) {
        const float az = LoadFloat(vertices + stride * Load32(indices + 12 * t) + 8);
        const float bz = LoadFloat(vertices + stride * Load32(indices + 12 * t + 4) + 8);
        const float cz = LoadFloat(vertices + stride * Load32(indices + 12 * t + 8) + 8);
        s = std::fma(k, ZSum(zw, az, bz, cz), s);
    }
    return s;
}

}  // namespace

void BuildCpuSkinMeshes(GuestPtr<ModelInstance> instance, GuestAddress modelData, uint32_t) {
    PmeView ptr, pme;
    const GuestAddress area = modelData + Load32(modelData + 8);
    const GuestAddress next = FindSection(area, "PTR", 2, ptr);
    if (next == 0 || FindSection(next, "PME", 3, pme) == 0) return;
    for (uint32_t i = 0; i < instance->meshCount; ++i)
        if (instance->meshes[i].skin) BuildOne(instance->meshes + i, pme);
}
GUEST_ROUTINE_AT(0x821F5040, BuildCpuSkinMeshes);

void SortTrianglesByKey(GuestAddress first, GuestAddress last) {
    if (last <= first) return;
    be<uint32_t>* begin = reinterpret_cast<be<uint32_t>*>(HostPtr(first));
    be<uint32_t>* end = begin + (last - first) / 4;
    std::sort(begin, end, [](const be<uint32_t>& a, const be<uint32_t>& b) {
        return LoadFloat(uint32_t(a) + 8) > LoadFloat(uint32_t(b) + 8);
    });
}
GUEST_ROUTINE(SortTrianglesByKey);

float PrepareSortedPart(GuestPtr<InstanceMesh> part) {
    GuestPtr<VmpMeshRecord> rec(part->record);
    if (!(rec->flags & kMeshDepthSorted)) return g_modelInstanceImageData.unsortedPartKey;
    GuestPtr<RenderDeviceWrapper> w = GraphicsRootRecord() ? GraphicsRootRecord()->wrapper : nullptr;
    const float zw = w ? LoadFloat(GetTransformMatrix(w, 1).Address() + 40) : 0.0f;
    const float k = g_modelInstanceImageData.triangleKeyFactor;
    const uint32_t n = rec->indexCount;
    float s = 0.0f;
    GuestPtr<ModelMesh> mesh = part->mesh;
    const uint32_t nb = BoneCount(mesh);
    if (!(rec->flags & kMeshSkinned)) {
        s = PlainKeys(part->sourceVertices, kPlainSourceVertexSize, part->indices, n, zw, k);
    } else if (GuestPtr<CpuSkinMesh> skin = part->skin) {
        for (uint32_t j = 0; j < nb; ++j) {
            const GuestAddress live = Load32(skin->boneMatrices + 4 * j);
            const GuestAddress bind = skin->bindMatrices + 64 * j;
            if (live) std::memcpy(HostPtr(bind), HostPtr(live), 64);
            Store4(bind + 48, {0.0f, 0.0f, 0.0f, 1.0f});
        }
        for (uint32_t i = 0; i < skin->vertexCount; ++i) {
            const GuestAddress src = skin->sourceVertices + kSkinVertexSize * i;
            const GuestAddress dst = skin->drawableVertices + kSkinVertexSize * i;
            const V4 position = Load4(src), normal = Load4(src + 16), weights = Load4(src + 32);
            const float wk[4] = {weights.x, weights.y, weights.z, weights.w};
            V4 p{0.0f, 0.0f, 0.0f, 1.0f}, nrm{0.0f, 0.0f, 0.0f, 0.0f};
            for (uint32_t b = 0; b < 4; ++b) {
                const uint32_t bone = Load8(src + 48 + b);
                // An influence naming a bone the mesh does not have is skipped.
                if (bone >= nb) continue;
                const GuestAddress live = Load32(skin->boneMatrices + 4 * bone);
                if (live) {
                    const V4 q = Transform(position, live);
                    p.x = std::fma(wk[b], q.x, p.x), p.y = std::fma(wk[b], q.y, p.y), p.z = std::fma(wk[b], q.z, p.z);
                }
                const V4 r = Transform(normal, skin->bindMatrices + 64 * bone);
                nrm.x = std::fma(wk[b], r.x, nrm.x), nrm.y = std::fma(wk[b], r.y, nrm.y);
                nrm.z = std::fma(wk[b], r.z, nrm.z);
            }
            Store4(dst, p);
            Store4(dst + 16, nrm);
            Vec3NormalizeGuarded(GuestPtr<Float4>(dst + 16), GuestPtr<Float4>(dst + 16));
        }
        for (GuestAddress at = skin->triangleOrder.begin; at < skin->triangleOrder.end; at += 4) {
            GuestPtr<SkinTriangle> tri(Load32(at));
            const GuestAddress v = skin->drawableVertices;
            const float key = k * ZSum(zw, LoadFloat(v + kSkinVertexSize * tri->index[0] + 8),
                                       LoadFloat(v + kSkinVertexSize * tri->index[1] + 8),
                                       LoadFloat(v + kSkinVertexSize * tri->index[2] + 8));
            tri->key = key;
            s += key;
        }
        SortTrianglesByKey(skin->triangleOrder.begin, skin->triangleOrder.end);
    } else {
        const GuestAddress dst = part->drawableVertices;
        const uint32_t count = dst ? uint32_t(rec->vertexCount) : 0u;
        for (uint32_t i = 0; i < count; ++i) {
            const GuestAddress src = part->sourceVertices + kSkinSourceVertexSize * i;
            const V4 position = Load4(src);
            V4 p{0.0f, 0.0f, 0.0f, 1.0f};
            for (uint32_t b = 0; b < 4; ++b) {
                const uint32_t bone = Load32(src + 32 + 4 * b);
                if (bone >= nb) continue;
                const GuestAddress live = BoneSkinMatrix(mesh, bone);
                if (!live) continue;
                const float weight = LoadFloat(src + 16 + 4 * b);
                const V4 q = Transform(position, live);
                p.x = std::fma(weight, q.x, p.x), p.y = std::fma(weight, q.y, p.y), p.z = std::fma(weight, q.z, p.z);
            }
            Store4(dst + 16 * i, p);
        }
        if (dst) s = PlainKeys(dst, 16, part->indices, n, zw, k);
    }
    // Departure: a sorted mesh without indexes gets 0.0 (the console divided 0.0 by 0).
    return n == 0 ? 0.0f : s / static_cast<float>(n);
}
GUEST_ROUTINE(PrepareSortedPart);

}  // namespace game::render
