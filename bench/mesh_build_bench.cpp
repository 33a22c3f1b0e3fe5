// Building a 50,000-vertex packed mesh (dense weights, coordinate bytes,
// packed colour, normal and 16-bit positions with scale and offset) against a
// plain host conversion of the same vertex data into the same floats. The
// record is restored before every build, since unpacking marks it.
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/mesh_vertices.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/pmd_builder.h"

namespace mesh_build_bench {
using namespace guest;
using namespace game::render;

constexpr GuestAddress kBlock = 0x20000000;
constexpr uint32_t kVertices = 50000;
constexpr uint32_t kData = 0x140;
constexpr uint32_t kFormat = 0x400 | 0x1000 | 0x4 | 0x40 | 0x2 | 0x1;
constexpr uint32_t kSourceStride = 8 + 2 + 2 + 6 + 6;
constexpr float kWeightScale = 1.0f / 65535.0f, kCoordScale = 1.0f / 255.0f, kColourScale = 1.0f / 15.0f;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    std::vector<uint8_t> file;
    GuestAddress section = 0, record = 0, vertices = 0;
    GuestPtr<ModelResource> resource;
    std::vector<float> host;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        static constexpr uint8_t kCounts[10] = {4, 4, 2, 2, 2, 2, 4, 4, 4, 4};
        static constexpr uint8_t kSizes[9] = {1, 1, 2, 2, 4, 4, 2, 4, 8};
        static constexpr uint32_t kCodes[10] = {7, 2, 7, 7, 7, 7, 7, 7, 1, 2};
        for (uint32_t j = 0; j < 10; ++j) Store8(::game::image::kComponentValueCounts + j, kCounts[j]);
        for (uint32_t c = 0; c < 9; ++c) Store8(::game::image::kTypeValueSizes + c, kSizes[c]);
        std::memcpy(g_geometryImageData.defaultTypeCodes, kCodes, sizeof(kCodes));
        StoreFloat(kMeshOneAddress, 1.0f);
        StoreFloat(kMeshZeroAddress, 0.0f);
        StoreFloat(kWeightScaleAddress, kWeightScale);
        StoreFloat(::game::image::kTexCoordByteScale, kCoordScale);
        StoreFloat(::game::image::kColourFieldScale, kColourScale);
        guest::testing::PmdFile pmd(3, 0, 0);
        pmd.AddRequired();
        auto& pme = pmd.Section("PME");
        pme.version[1] = 1, pme.version[2] = 5;
        guest::testing::PmdRecord mesh(kData + kSourceStride * kVertices);
        mesh.Head(kData, 1, "packed").Word(48, 0xFFFFFFFF).Word(64, kFormat).Word(68, kVertices);
        mesh.Word(72, 0).Word(76, kSourceStride * kVertices);
        for (uint32_t k = 0; k < 3; ++k) mesh.Float(220 + 4 * k, float(k)).Float(232 + 4 * k, 2.0f);
        for (uint32_t i = 0; i < kVertices; ++i) {
            const uint32_t at = kData + kSourceStride * i;
            for (uint32_t k = 0; k < 4; ++k)
                mesh.Half(at + 2 * k, static_cast<uint16_t>((i * 7 + k * 13) % 3 == 0 ? 0 : i + k));
            const uint8_t coords[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
            mesh.Bytes(at + 8, coords, 2);
            mesh.Half(at + 10, static_cast<uint16_t>(i * 31));
            for (uint32_t k = 0; k < 3; ++k) mesh.Half(at + 12 + 2 * k, static_cast<uint16_t>(i * (k + 3)));
            for (uint32_t k = 0; k < 3; ++k) mesh.Half(at + 18 + 2 * k, static_cast<uint16_t>(i * (k + 5) - 20000));
        }
        pme.records.push_back(mesh);
        file = pmd.Build(false);
        std::memcpy(HostPtr(kBlock), file.data(), file.size());
        section = kBlock + pmd.SectionOffset(1);
        record = section + 20 + 8 + Load32(section + 20);
        vertices = record + kData;
        resource = GuestPtr<ModelResource>(game::platform::OperatorNew(sizeof(ModelResource)));
        ModelResourceConstruct(resource);
        host.resize(size_t{kVertices} * 17);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_BuildPackedMesh(benchmark::State& state) {
    World& w = TheWorld();
    const GuestPtr<ModelMesh> mesh(game::platform::OperatorNew(sizeof(ModelMesh)));
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        // The record's scale, offset and mark as the file had them.
        std::memcpy(HostPtr(w.record), w.file.data() + (w.record - kBlock), kData);
        ModelMeshConstruct(mesh, w.resource);
        CreateMeshStorage(mesh, kGeometryHeap, kFormat, kVertices, 0, 0, 1, 0, 0);
        BuildMeshGeometry(mesh, w.section, GuestPtr<PmeRecord>(w.record));
        benchmark::DoNotOptimize(LoadFloat(mesh->storage->vertexData));
        DestroyModelMesh(mesh.Address());
    }
    state.counters["allocations per build"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_BuildPackedMesh);

// The same decoding on host values: big-endian reads, the same scales and
// the decode as a scale and offset per axis.
void BM_HostConversion(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        const uint8_t* p = HostPtr(w.vertices);
        float* out = w.host.data();
        auto u16 = [](const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); };
        for (uint32_t v = 0; v < kVertices; ++v, p += kSourceStride, out += 17) {
            uint32_t t = 0;
            for (uint32_t j = 0; j < 4 && t < 4; ++j)
                if (const uint16_t weight = u16(p + 2 * j)) out[t++] = float(weight) * kWeightScale;
            for (; t < 4; ++t) out[t] = 0.0f;
            out[4] = float(p[8]) * kCoordScale;
            out[5] = float(p[9]) * kCoordScale;
            const uint16_t colour = u16(p + 10);
            for (uint32_t k = 0; k < 4; ++k) out[6 + k] = float((colour >> (4 * k)) & 0xF) * kColourScale;
            for (uint32_t k = 0; k < 3; ++k) out[10 + k] = float(static_cast<int16_t>(u16(p + 12 + 2 * k)));
            for (uint32_t k = 0; k < 3; ++k)
                out[13 + k] = float(static_cast<int16_t>(u16(p + 18 + 2 * k))) * kWeightScale * 2.0f + float(k);
            out[16] = 1.0f;
        }
        benchmark::DoNotOptimize(w.host.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostConversion);

ZUK_BENCH_RATIO(BM_BuildPackedMesh, BM_HostConversion, 3.0);
// A build allocates one block per record the mesh keeps: its storage record
// and its vertex memory (the mesh has no index memory, draw groups or node
// bindings); nothing per vertex or per element decoded.
ZUK_BENCH_COUNT(BM_BuildPackedMesh, "allocations per build", 2);

}  // namespace mesh_build_bench
