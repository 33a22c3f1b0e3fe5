// One frame of the uncovering screen wipe (its main step moving the 20 strips,
// then its draw: 20 rectangles and 700 edge lines recorded into the draw-command
// list) against host-native code doing the same sums and appending the same
// rectangles and lines to a host array.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/frame_render_data.h"
#include "game/text/hud_popup.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace hud_wipe_bench {
using namespace guest;
using namespace game::text;
using game::framework::TaskNode;

constexpr GuestAddress kNode = 0x20000000;
constexpr GuestAddress kBuffer = 0x20100000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        StoreFloat(game::render::kNearDepthLimitAddress, 0.25f);
        StoreFloat(::game::image::kMapOneScale, 8000.0f);
        game::render::CommandList()->bufferStart = kBuffer;
        game::render::InitCommandList(game::render::CommandList());
        StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        game::framework::ResetRandomState();
        game::framework::SeedRandomGenerators(3);
        std::memset(HostPtr(kNode), 0, sizeof(TaskNode));
        HudObject& w = *HudObjectOf(GuestPtr<TaskNode>(kNode));
        w.phaseFlag = 1;
        w.mode = 2;
        w.detached = 1;
        w.waves[0] = 0.013f;
        w.waves[1] = 0.017f;
        w.waves[2] = 0.011f;
        w.baseSpeed = 40.0f;
        w.speedScale = 16.0f;
        w.opaqueColour = 0x102030FFu;
        w.clearColour = 0x10203000u;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_WipeFrame(benchmark::State& state) {
    GetWorld();
    GuestPtr<TaskNode> node(kNode);
    HudObject& w = *HudObjectOf(node);
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        for (uint32_t s = 0; s < kHudStripCount; ++s) w.extents[s] = 30.0f * static_cast<float>(s);
        node->command = uint16_t{0};
        HudObjectMainStep(node);
        DrawHudObject(node);
        benchmark::DoNotOptimize(game::render::CommandList()->bufferStart);
    }
}
BENCHMARK(BM_WipeFrame);

struct HostRect {
    float x, y, z, width, height;
    uint32_t colour;
};
struct HostLine {
    float a[4], b[4];
    uint32_t colourA, colourB;
};

float Wrap(float x) { return x - std::floor(x); }
float TurnSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a * 6.28318531f))); }

void BM_NativeWipeFrame(benchmark::State& state) {
    const HudObjectImageData& k = g_hudObjectImageData;
    std::vector<HostRect> rects;
    std::vector<HostLine> lines;
    rects.reserve(kHudStripCount);
    lines.reserve(kHudStripCount * kHudEdgeLineCount);
    float extents[kHudStripCount];
    uint32_t seed = 12345;
    for (auto _ : state) {
        rects.clear();
        lines.clear();
        for (uint32_t s = 0; s < kHudStripCount; ++s) extents[s] = 30.0f * static_cast<float>(s);
        float phase = 0.5f, smallest = k.cap;
        for (float& e : extents) {
            seed = seed * 1664525u + 1013904223u;
            const float r = static_cast<float>(seed >> 9) * (1.0f / 8388608.0f);
            e += 40.0f + 16.0f * (1.0f + TurnSin(phase)) * (r * k.mainRandomWeight + k.mainBaseWeight);
            smallest = std::fmin(smallest, e);
            phase += k.mainPhaseStep;
        }
        benchmark::DoNotOptimize(smallest);
        const float s1 = Wrap(0.013f), s2 = Wrap(0.017f), s3 = Wrap(0.011f);
        float p1 = s2, p2 = s3, p3 = s1;
        for (uint32_t s = 0; s < kHudStripCount; ++s) {
            const float top = static_cast<float>(s * kHudStripHeight);
            const float reach = std::fmin(extents[s], k.rightEdge);
            rects.push_back({reach, top, k.depth, k.rightEdge - reach, 36.0f, 0x102030FFu});
            for (uint32_t i = 0; i < kHudEdgeLineCount; ++i) {
                p1 = Wrap(p1 + s1);
                p2 = Wrap(p2 + s2);
                p3 = Wrap(p3 + s3);
                const float wave = (TurnSin(p1) + 0.5f * TurnSin(p2) + 0.5f * TurnSin(p3)) * k.edgeWave + 0.5f;
                const float y = top + static_cast<float>(i);
                lines.push_back({{reach, y, k.depth, 1.0f},
                                 {reach - wave * k.edgeLength, y, k.depth, 1.0f},
                                 0x102030FFu,
                                 0x10203000u});
            }
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_NativeWipeFrame);

}  // namespace hud_wipe_bench

ZUK_BENCH_RATIO(BM_WipeFrame, BM_NativeWipeFrame, 3.0);
