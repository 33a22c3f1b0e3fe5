// A depth-sorted CPU-skinned mesh of 2,000 vertices prepared for drawing
// (bind matrices taken, every vertex skinned by four weighted bones, its
// normal renormalised, every triangle keyed and the triangles sorted by
// descending key) against the same work on host values and host arrays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/instances/instance_skin.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/scene_node.h"
#include "game/render/model_instance.h"
#include "game/render/device/transform_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace instance_skin_bench {
using namespace guest;
using namespace game::render;

constexpr GuestAddress kRecords = 0x20000000;
constexpr uint32_t kMinimumFrame = 0x70;
constexpr uint32_t kVertices = 2000, kTriangles = 1998, kBones = 4;

GuestAddress New(uint32_t bytes) {
    const GuestAddress a = game::platform::OperatorNew(bytes);
    std::memset(HostPtr(a), 0, bytes);
    return a;
}

// A bone's matrix: a rotation about y by `angle` and a translation.
void BoneMatrix(float out[16], uint32_t j) {
    const float angle = 0.1f * static_cast<float>(j + 1), c = std::cos(angle), s = std::sin(angle);
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.5f * j, 0.25f * j, 3.0f + j, 1};
    std::memcpy(out, m, sizeof m);
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<InstanceMesh> part;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(::game::image::kNormalizeGuardThreshold, 1.0e-6f);
        Store32(kGraphicsRootWordAddress, kRecords);
        GuestPtr<RenderDeviceWrapper> wrapper(kRecords + 0x1000);
        std::memset(HostPtr(wrapper.Address()), 0, sizeof(RenderDeviceWrapper));
        Store32(kRecords + 8, wrapper.Address());
        StoreFloat(GetTransformMatrix(wrapper, 1).Address() + 40, -1.0f);
        g_modelInstanceImageData.triangleKeyFactor = 1.0f / 3.0f;

        GuestPtr<ModelMesh> mesh(New(sizeof(ModelMesh)));
        const GuestAddress bones = New(4 * kBones);
        for (uint32_t j = 0; j < kBones; ++j) {
            const GuestAddress node = New(sizeof(SceneNode));
            float m[16];
            BoneMatrix(m, j);
            for (uint32_t k = 0; k < 16; ++k) StoreFloat(node + offsetof(SceneNode, skinMatrix) + 4 * k, m[k]);
            Store32(bones + 4 * j, node);
        }
        mesh->bones.items.begin = bones;
        mesh->bones.items.end = bones + 4 * kBones;
        mesh->bones.items.capacity = bones + 4 * kBones;

        GuestPtr<CpuSkinMesh> skin(New(sizeof(CpuSkinMesh)));
        skin->vertexCount = kVertices;
        skin->sourceVertices = New(kSkinVertexSize * kVertices);
        skin->drawableVertices = New(kSkinVertexSize * kVertices);
        for (uint32_t i = 0; i < kVertices; ++i) {
            const GuestAddress v = skin->sourceVertices + kSkinVertexSize * i;
            const float f = static_cast<float>(i);
            const float values[12] = {
                std::sin(f), std::cos(f * 0.7f), 0.01f * f, 1.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.4f, 0.3f, 0.2f, 0.1f};
            for (uint32_t k = 0; k < 12; ++k) StoreFloat(v + 4 * k, values[k]);
            for (uint32_t b = 0; b < 4; ++b) Store8(v + 48 + b, static_cast<uint8_t>((i + b) % kBones));
        }
        skin->triangles = New(sizeof(SkinTriangle) * kTriangles);
        skin->triangleOrder.begin = New(4 * kTriangles);
        skin->triangleOrder.end = skin->triangleOrder.begin + 4 * kTriangles;
        skin->triangleOrder.capacity = skin->triangleOrder.end;
        for (uint32_t t = 0; t < kTriangles; ++t) {
            GuestPtr<SkinTriangle> tri(skin->triangles + sizeof(SkinTriangle) * t);
            for (uint32_t c = 0; c < 3; ++c) tri->index[c] = static_cast<uint16_t>((t * 7 + c * 13) % kVertices);
            Store32(skin->triangleOrder.begin + 4 * t, tri.Address());
        }
        skin->boneMatrices = New(4 * kBones);
        skin->bindMatrices = New(64 * kBones);
        for (uint32_t j = 0; j < kBones; ++j)
            Store32(skin->boneMatrices + 4 * j, Load32(bones + 4 * j) + offsetof(SceneNode, skinMatrix));

        GuestPtr<VmpMeshRecord> record(New(sizeof(VmpMeshRecord)));
        record->flags = kMeshSkinned | kMeshDepthSorted;
        record->indexCount = 3 * kTriangles;
        part = GuestPtr<InstanceMesh>(New(sizeof(InstanceMesh)));
        part->record = record.Address();
        part->mesh = mesh;
        part->skin = skin;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_PrepareSortedPartSkinned(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(PrepareSortedPart(w.part));
}
BENCHMARK(BM_PrepareSortedPartSkinned);

// ---- the same work on host arrays ------------------------------------------------------

struct HostVertex {
    float position[4], normal[4], weights[4];
    uint8_t bones[4];
    uint8_t rest[12];
};
struct HostTriangle {
    uint16_t index[3];
    float key;
};
struct HostMesh {
    std::vector<HostVertex> source, drawable;
    std::vector<HostTriangle> triangles;
    std::vector<HostTriangle*> order;
    float live[kBones][16], bind[kBones][16];
};

void Transform(const float v[4], const float m[16], float r[4]) {
    for (uint32_t c = 0; c < 4; ++c) {
        float s = v[0] * m[c];
        s = std::fma(v[1], m[4 + c], s);
        s = std::fma(v[2], m[8 + c], s);
        r[c] = std::fma(v[3], m[12 + c], s);
    }
}

float HostPrepare(HostMesh& m, float zw, float k) {
    for (uint32_t j = 0; j < kBones; ++j) {
        std::memcpy(m.bind[j], m.live[j], 64);
        m.bind[j][12] = 0.0f, m.bind[j][13] = 0.0f, m.bind[j][14] = 0.0f, m.bind[j][15] = 1.0f;
    }
    for (size_t i = 0; i < m.source.size(); ++i) {
        const HostVertex& s = m.source[i];
        HostVertex& d = m.drawable[i];
        float p[4] = {0, 0, 0, 1}, n[4] = {0, 0, 0, 0}, q[4], r[4];
        for (uint32_t b = 0; b < 4; ++b) {
            const uint32_t bone = s.bones[b];
            if (bone >= kBones) continue;
            Transform(s.position, m.live[bone], q);
            for (uint32_t c = 0; c < 3; ++c) p[c] = std::fma(s.weights[b], q[c], p[c]);
            Transform(s.normal, m.bind[bone], r);
            for (uint32_t c = 0; c < 3; ++c) n[c] = std::fma(s.weights[b], r[c], n[c]);
        }
        std::memcpy(d.position, p, 16);
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 1.0e-6f)
            for (uint32_t c = 0; c < 3; ++c) n[c] /= len;
        std::memcpy(d.normal, n, 16);
    }
    float sum = 0.0f;
    for (HostTriangle* t : m.order) {
        const float az = m.drawable[t->index[0]].position[2], bz = m.drawable[t->index[1]].position[2];
        const float cz = m.drawable[t->index[2]].position[2];
        t->key = k * std::fma(zw, cz, std::fma(zw, bz, zw * az));
        sum += t->key;
    }
    std::sort(m.order.begin(), m.order.end(),
              [](const HostTriangle* a, const HostTriangle* b) { return a->key > b->key; });
    return sum / static_cast<float>(3 * m.triangles.size());
}

void BM_HostPrepareSortedPartSkinned(benchmark::State& state) {
    World& w = TheWorld();
    const CpuSkinMesh& skin = *w.part->skin;
    HostMesh m;
    m.source.resize(kVertices);
    m.drawable.resize(kVertices);
    for (uint32_t i = 0; i < kVertices; ++i) {
        const GuestAddress v = skin.sourceVertices + kSkinVertexSize * i;
        HostVertex& h = m.source[i];
        for (uint32_t k = 0; k < 4; ++k) {
            h.position[k] = LoadFloat(v + 4 * k), h.normal[k] = LoadFloat(v + 16 + 4 * k);
            h.weights[k] = LoadFloat(v + 32 + 4 * k), h.bones[k] = Load8(v + 48 + k);
        }
    }
    m.triangles.resize(kTriangles);
    for (uint32_t t = 0; t < kTriangles; ++t) {
        GuestPtr<SkinTriangle> tri(skin.triangles + sizeof(SkinTriangle) * t);
        for (uint32_t c = 0; c < 3; ++c) m.triangles[t].index[c] = tri->index[c];
        m.order.push_back(&m.triangles[t]);
    }
    for (uint32_t j = 0; j < kBones; ++j) BoneMatrix(m.live[j], j);
    for (auto _ : state) benchmark::DoNotOptimize(HostPrepare(m, -1.0f, 1.0f / 3.0f));
}
BENCHMARK(BM_HostPrepareSortedPartSkinned);

ZUK_BENCH_RATIO(BM_PrepareSortedPartSkinned, BM_HostPrepareSortedPartSkinned, 2.0);

}  // namespace instance_skin_bench
