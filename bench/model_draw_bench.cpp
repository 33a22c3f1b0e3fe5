// Two per-frame costs of drawing models against host-native code of the same
// work: ordering 1,000 mesh indices by their meshes' depth keys (read through
// the sort table word, as the draw does) against std::sort of the same
// indices over a host key array; and setting 40 shader parameters whose
// values did not change against comparing the same floats on the host.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "game/platform/memory.h"
#include "game/render/mesh/model_draw.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/materials/shader_constant_param.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace model_draw_bench {
using namespace guest;
using namespace game::render;

constexpr uint32_t kMeshes = 1000;
constexpr uint32_t kParams = 40;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress meshList = 0;  // begin and end words
    GuestAddress indices = 0;
    std::vector<uint32_t> shuffled;
    std::vector<float> keys;
    GuestAddress params = 0;
    GuestAddress values = 0;
    std::vector<float> hostCache, hostValues;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        std::mt19937 random(11);
        const GuestAddress array = game::platform::OperatorNew(4 * kMeshes);
        for (uint32_t i = 0; i < kMeshes; ++i) {
            const GuestAddress mesh = game::platform::OperatorNew(sizeof(ModelMesh));
            std::memset(HostPtr(mesh), 0, sizeof(ModelMesh));
            const float key = static_cast<float>(random() % 5000) * 0.01f;
            GuestPtr<ModelMesh>(mesh)->viewDepth = key;
            keys.push_back(key);
            Store32(array + 4 * i, mesh);
            shuffled.push_back(i);
        }
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        meshList = game::platform::OperatorNew(8);
        Store32(meshList, array);
        Store32(meshList + 4, array + 4 * kMeshes);
        Store32(kSortTableWordAddress, meshList);
        indices = game::platform::OperatorNew(4 * kMeshes);

        // Parameters whose cache already holds their values, nothing pending.
        params = game::platform::OperatorNew(kParams * sizeof(ShaderConstantParam));
        values = game::platform::OperatorNew(16 * kParams);
        for (uint32_t i = 0; i < kParams; ++i) {
            GuestPtr<ShaderConstantParam> p(params + sizeof(ShaderConstantParam) * i);
            VertexConstantParamConstruct(p);
            p->uploadPending = 0;
            for (uint32_t k = 0; k < 4; ++k) {
                const float v = 0.5f * float(i) + float(k);
                p->cache[k] = v;
                StoreFloat(values + 16 * i + 4 * k, v);
                hostCache.push_back(v);
                hostValues.push_back(v);
            }
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_SortMeshIndices(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (uint32_t i = 0; i < kMeshes; ++i) Store32(w.indices + 4 * i, w.shuffled[i]);
        SortIndexListAscending(w.indices, w.indices + 4 * kMeshes, int32_t(kMeshes), 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SortMeshIndices);

void BM_HostSortIndices(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<uint32_t> order(kMeshes);
    for (auto _ : state) {
        std::copy(w.shuffled.begin(), w.shuffled.end(), order.begin());
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return w.keys[a] < w.keys[b]; });
        benchmark::DoNotOptimize(order.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostSortIndices);

ZUK_BENCH_RATIO(BM_SortMeshIndices, BM_HostSortIndices, 2.0);

void BM_SetUnchangedParameters(benchmark::State& state) {
    World& w = TheWorld();
    // The arrays' places are read once, as the baseline reads its vectors'.
    const GuestAddress params = w.params, values = w.values;
    for (auto _ : state) {
        for (uint32_t i = 0; i < kParams; ++i)
            VertexParamSetVec4(GuestPtr<ShaderConstantParam>(params + sizeof(ShaderConstantParam) * i),
                               values + 16 * i);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetUnchangedParameters);

void BM_HostCompareValues(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        uint32_t changed = 0;
        for (uint32_t i = 0; i < 4 * kParams; ++i) changed += w.hostValues[i] == w.hostCache[i] ? 0 : 1;
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostCompareValues);

ZUK_BENCH_RATIO(BM_SetUnchangedParameters, BM_HostCompareValues, 3.0);

}  // namespace model_draw_bench
