// The draw-command list's cost per line: 50,000 screen lines recorded with
// their depth keys, committed and walked in execution order (in five frames
// of 10,000, as many as one command buffer holds comfortably), against
// appending the same payloads to a host array, sorting it by key and walking
// it.
#include <algorithm>
#include <vector>

#include "bench/ratio.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/draw/immediate_draw.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace command_list_bench {
using namespace guest;
using namespace game::render;

constexpr uint32_t kLines = 50000;
constexpr uint32_t kFrameLines = 10000;
constexpr GuestAddress kPoints = 0x20000000;
constexpr GuestAddress kBuffer = 0x20100000;

// Depths spread over 1 to 100: a different key for most lines.
std::vector<float> Depths() {
    std::vector<float> depths(kLines);
    uint32_t x = 12345;
    for (float& d : depths) {
        x = x * 1664525u + 1013904223u;
        d = 1.0f + static_cast<float>(x >> 8) * (99.0f / 16777216.0f);
    }
    return depths;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    std::vector<float> depths = Depths();
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(kNearDepthLimitAddress, 0.25f);
        StoreFloat(::game::image::kMapOneScale, 8000.0f);
        // The buffer is in place before set-up, so set-up keeps it.
        CommandList()->bufferStart = kBuffer;
        InitCommandList(CommandList());
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_RecordCommitAndWalkLines(benchmark::State& state) {
    World& world = GetWorld();
    GuestPtr<RenderCommandList> list = CommandList();
    GuestPtr<game::framework::Float4> a(kPoints), b(kPoints + 16);
    b->z = 200.0f;
    for (auto _ : state) {
        uint32_t walked = 0;
        for (uint32_t frame = 0; frame < kLines; frame += kFrameLines) {
            ResetCommandList(list);
            for (uint32_t i = frame; i < frame + kFrameLines; ++i) {
                a->z = world.depths[i];
                RecordLine(a, b, 0xFFFFFFFFu, i);
            }
            for (uint32_t g = 0; g < kGroupCount; ++g) {
                if (list->groupFlags[g] == 0) continue;
                for (uint32_t bucket = 64 * g; bucket < 64 * g + 64; ++bucket)
                    for (GuestAddress h = list->bucketHeads[bucket]; h != 0; h = Load32(h)) walked += Load32(h + 4) + 1;
            }
        }
        benchmark::DoNotOptimize(walked);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RecordCommitAndWalkLines);

struct HostLine {
    float a[4], b[4];
    uint32_t colourA, colourB, mode;
    float key;
};

void BM_HostArraySortAndWalk(benchmark::State& state) {
    World& world = GetWorld();
    std::vector<HostLine> lines;
    lines.reserve(kFrameLines);
    for (auto _ : state) {
        uint32_t walked = 0;
        for (uint32_t frame = 0; frame < kLines; frame += kFrameLines) {
            lines.clear();
            for (uint32_t i = frame; i < frame + kFrameLines; ++i) {
                float z = world.depths[i];
                lines.push_back({{0, 0, z, 1}, {0, 0, 200.0f, 1}, 0xFFFFFFFFu, 0xFFFFFFFFu, i, std::min(z, 200.0f)});
            }
            // Back to front: the farther line first.
            std::sort(lines.begin(), lines.end(), [](const HostLine& x, const HostLine& y) { return x.key > y.key; });
            for (const HostLine& line : lines) walked += line.mode & 1;
        }
        benchmark::DoNotOptimize(walked);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_HostArraySortAndWalk);

}  // namespace command_list_bench

ZUK_BENCH_RATIO(BM_RecordCommitAndWalkLines, BM_HostArraySortAndWalk, 1.0);
