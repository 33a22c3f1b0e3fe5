// Converting a loaded model-data file to the guest's byte order against a
// bare host byte swap of the same words: a 50,000-vertex mesh of four-word
// vertices, in the opposite byte order, copied back before every conversion
// in both.
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/render/model/model_data.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/pmd_builder.h"

namespace model_data_bench {
using namespace guest;

constexpr GuestAddress kBlock = 0x20000000;
constexpr uint32_t kVertices = 50000;
constexpr uint32_t kData = 0x140;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    std::vector<uint8_t> file;
    uint32_t vertexStart = 0;  // offset of the vertex words in the file

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        guest::testing::PmdFile pmd(3, 0, 0);
        pmd.AddRequired();
        guest::testing::PmdRecord mesh(kData + 16 * kVertices);
        mesh.Head(kData).Word(64, 0x1).Word(68, kVertices).Word(72, 0).Word(76, 16 * kVertices);
        for (uint32_t i = 0; i < 4 * kVertices; ++i) mesh.Word(kData + 4 * i, 0x3F800000u + i);
        pmd.Section("PME").records.push_back(mesh);
        file = pmd.Build(true);
        vertexStart = pmd.SectionOffset(1) + 20 + 8 + kData;
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_PrepareModelData(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        std::memcpy(HostPtr(kBlock), w.file.data(), w.file.size());
        benchmark::DoNotOptimize(game::render::PrepareModelData(kBlock));
    }
}
BENCHMARK(BM_PrepareModelData);

void BM_HostByteSwap(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        std::memcpy(HostPtr(kBlock), w.file.data(), w.file.size());
        uint8_t* p = HostPtr(kBlock + w.vertexStart);
        for (uint32_t i = 0; i < 4 * kVertices; ++i, p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = __builtin_bswap32(v);
            std::memcpy(p, &v, 4);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostByteSwap);

ZUK_BENCH_RATIO(BM_PrepareModelData, BM_HostByteSwap, 2.0);

}  // namespace model_data_bench
