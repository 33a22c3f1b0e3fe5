// Refreshing a model whose nodes did not change against a single byte read:
// a 200-node resource (a root, eight chains of limbs and their leaves) whose
// tree walk has already brought every node up to date, so the refresh is the
// tree flag's test alone.
#include "bench/ratio.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/model/model_resource.h"
#include "game/render/model/scene_node.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace model_resource_bench {
using namespace guest;
using namespace game::render;

constexpr uint32_t kNodes = 200;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<ModelResource> resource;
    GuestAddress flagByte = 0;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(::game::image::kTwo, 2.0f);
        StoreFloat(::game::image::kMinusOne, -1.0f);
        resource = GuestPtr<ModelResource>(game::platform::OperatorNew(sizeof(ModelResource)));
        ModelResourceConstruct(resource);
        GuestPtr<SceneNode> chain[8];
        for (uint32_t i = 1; i < kNodes; ++i) {
            GuestPtr<SceneNode> node = CreateResourceNode(resource);
            GuestPtr<SceneNode>& last = chain[i % 8];
            if (last) SetNodeParent(node, last);
            if (i % 3 != 0) last = node;
            node->translation.x = 0.25f * float(i);
            node->flags = node->flags | kNodeTranslationDirty;
        }
        while (resource->treeChanged) UpdateNodeTree(resource);
        flagByte = resource.Address() + offsetof(ModelResource, treeChanged);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_RefreshUnchangedModel(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        UpdateNodeTree(w.resource);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshUnchangedModel);

void BM_SingleByteRead(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        // The byte held in a variable of its own: passed straight in, the
        // compiler hands the asm barrier the guest byte's own place and reads
        // nothing.
        uint32_t value = Load8(w.flagByte);
        benchmark::DoNotOptimize(value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SingleByteRead);

ZUK_BENCH_RATIO(BM_RefreshUnchangedModel, BM_SingleByteRead, 2.0);

}  // namespace model_resource_bench
