// One frame of a full fight HUD run through the task runner: two sides with
// eight win markers each, every marker lighting with its three overlays, both
// panels' colour pulses, seven history icons, a blinking timer and two falling
// pieces of the health bars (one dropping, one fading). The baseline is
// host-native code doing the same arithmetic and the same field writes on
// host records laid out as a flat array, and the timer's same text calls
// made directly. Goal: at most 3 times the baseline; and the frames allocate
// nothing. Nothing is drawn (the kind-2 hook is the renderer's).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/input/pad_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace fight_hud_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kScreenEffect = 0x2000F000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;
constexpr uint32_t kNodes = 128;

// The timer's formats (the image's are stood in by one number each).
constexpr GuestAddress kTimerFormats[] = {0x82013EC0, 0x82013EC8, 0x82013EB0, 0x82013E98};

// Image constants the pieces read: distinct values, none 0 where a size or
// a division depends on it.
const std::pair<GuestAddress, float> kImageFloats[] = {
    {0x820007D0, 0.5f},       {0x820007D8, 0.25f},     {0x820007DC, 0.125f},    {0x820007E8, -1.5f},
    {0x82000924, 10.0f},      {0x8200DED0, 8.0f},      {0x82000930, 0.25f},     {0x82000934, 0.75f},
    {0x82000938, 0.375f},     {0x82003FB4, 0.625f},    {0x82003F2C, 1.5f},      {0x82003F90, 0.0625f},
    {0x82003F68, 0.3125f},    {0x82000950, 0.0625f},   {0x8200B7C4, 24.0f},     {0x82006934, 48.0f},
    {0x82007034, 160.0f},     {0x8200A3CC, 100.0f},    {0x82000954, 0.015625f}, {0x82004194, 4.0f},
    {0x820041C4, 0.0078125f}, {0x820067A0, 0.09375f},  {0x8200D200, 2.0f},      {0x82003E60, 64.0f},
    {0x82013E94, 0.03125f},   {0x8200092C, 3.0f},      {0x82008A18, 12.0f},     {0x82013EBC, 1.25f},
    {0x82004D50, 20.0f},      {0x82577CE8, 6.0f},      {0x82003F48, 10.0f},     {0x82006E4C, 7.0f},
    {0x8200ECF8, -9.0f},      {0x82013ED4, 1.75f},     {0x82013ED0, 1.375f},    {0x8200091C, 11.0f},
    {0x82003F88, 13.0f},      {0x8200DED4, 17.0f},     {0x82013ED8, 0.875f},    {0x8200A518, 5.5f},
    {0x82013F64, 6.5f},       {0x82004100, 7.5f},      {0x82003F94, 8.5f},      {0x820067B8, 9.5f},
    {0x820070E4, 33.0f},      {0x82006F84, 34.0f},     {0x820072AC, 35.0f},     {0x8200B6C4, 36.0f},
    {0x82013E90, 1.5f},       {0x82013E8C, 0.1875f},   {0x82005000, 40.0f},     {0x82013EDC, 41.0f},
    {0x82008704, 26.0f},      {0x8200413C, 0.046875f}, {0x82006808, 30.0f},     {0x820067FC, 2.75f},
    {0x82003D10, 640.0f},     {0x82007540, 3.5f},      {0x82013E88, 44.0f},     {0x82007E18, 45.0f},
    {0x82003F64, 46.0f},      {0x8200A260, 47.0f},     {0x82013FE0, 49.0f},     {0x82000928, 50.0f},
    {0x8200E8FC, 51.0f},      {0x82007E74, 52.0f},     {0x8200723C, 360.0f},    {0x82013474, 53.0f},
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<game::framework::TaskManager> manager;
    GuestPtr<HudTask> hud;
    GuestPtr<SpriteTask> pieces[2];  // dropping, fading

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        Store32(kView + game::render::kViewNumberOffset, 1);
        for (const auto& [at, value] : kImageFloats) StoreFloat(at, value);
        for (GuestAddress at : kTimerFormats) std::memcpy(HostPtr(at), "%d", 3);
        StoreDouble(0x82013EA8, 2.5);
        StoreDouble(0x82013FE8, 2.25);
        std::memset(HostPtr(kScreenEffect), 0, 256);
        Store32(game::framework::kScreenEffectPointerAddress, kScreenEffect);
        game::input::PadTime()->frameStep = 0.125f;
        game::input::PadTime()->frameStepFactor = 0.5f;
        // The kind-2 hook draws the pieces; the frame measured here leaves
        // the drawing out.
        Store32(game::framework::kTaskHookTableAddress + 4 * 2, 0);

        manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        GuestPtr<TaskNode> root = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
        hud = GuestPtr<HudTask>(SpawnTaskWithBaseVtable(root, 0, 1, 0, 0, 0, 0).Address());
        BuildHud(hud.Address(), 0);
        Store32(kHudTaskPointerAddress, hud.Address());
        hud->shown = 1;
        for (int32_t side = 0; side < 2; ++side) {
            SetMarkerSlots(hud.Address(), side, 8);
            SetHudWinCount(hud.Address(), side, 8);
            for (int32_t i = 0; i < 8; ++i) hud->markers[side][i]->marker.state = 2;  // lighting
            hud->sidePanels[side]->pulse->pulse.mode = 1;
        }
        hud->timer->timer.value = 5.0f;  // under the low mark: blinking
        ClearHistoryRow(hud->historyRow.Address());
        for (int32_t code = 0; code < 7; ++code) PushHistoryIcon(hud->historyRow.Address(), code);
        ShowHealthChange(hud->sidePanels[0].Address(), 0, kHealthChangeDrop, 0, 0, 62, 0.5f);
        ShowHealthChange(hud->sidePanels[1].Address(), 0, kHealthChangeFade, 0, 0, 63, 0.25f);
        // The first frame spawns the overlays and starts the pieces.
        game::framework::RunTaskList(manager);
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<SpriteTask> node(manager->nodes.Address() + i * sizeof(TaskNode));
            if (game::framework::IsFreeTask(GuestPtr<TaskNode>(node.Address()))) continue;
            if (node->header.wordB != GUEST_ADDRESS_OF(UpdateHealthBar)) continue;
            if (node->bar.pieceState == 2) pieces[0] = node;
            if (node->bar.pieceState == 4) pieces[1] = node;
        }
    }

    // What keeps every frame the same: the pieces mid-fall, the fade
    // overlays mid-fade.
    void Rewind() {
        for (GuestPtr<SpriteTask> piece : pieces) piece->bar.clock = 0.25f;
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < 8; ++i)
                GuestPtr<SpriteTask>(hud->markers[side][i]->marker.fadeOverlay.get())->clock = 0.5f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_FullHudFrame(benchmark::State& state) {
    World& world = GetWorld();
    if (!world.pieces[0] || !world.pieces[1] || world.hud->markers[1][7]->marker.state != 3) {
        state.SkipWithError("the HUD was not built in full");
        return;
    }
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        world.Rewind();
        game::framework::RunTaskList(world.manager);
        benchmark::DoNotOptimize(world.hud->timer->timer.blinkPhase.get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_FullHudFrame);

// ---- host-native: the same sums and writes on host records ---------------------

struct NativeEntry {
    float base[3];
    float colour[4];
    float widthA, heightA, widthB;
    uint8_t enabled, textureIndex;
};
struct NativeMarker {
    NativeEntry entry;
    int32_t state;
    float clock;
    uint32_t holder;
};
struct NativeClocked {
    NativeEntry entry;
    float clock;
};
struct NativePulse {
    NativeEntry entry;
    int32_t mode;
    float phase;
};
struct NativeBar {
    NativeEntry entry;
    int32_t pieceState;
    float clock, restY;
};
struct NativeTimer {
    NativeEntry entry;
    float value, blinkPhase;
};
struct NativeHud {
    uint8_t shown;
    uint16_t taskFlags;
    NativeMarker markers[16];
    NativeClocked staticOverlays[16], fades[16], pulses[16];
    NativePulse panelPulses[2];
    NativeBar bars[2], pieces[2];
    NativeEntry frames[2], corners[2], icons[7];
    NativeTimer timer;
    int32_t historyCount;
};

// The image constants, as native code would hold them.
struct NativeConstants {
    float k0, k1, k2, fadeOutStart, fadeInSlope, fadeInOffset, fadeOutSlope, frameStep;
    float half, pieceFade, clockStep, gravity, widthLimit, dropSpeed;
    float low, shift, shift3, size2, size3, offsetX, left3, offsetY, blinkSpeed, pieceScale;
};

void NativeFrame(NativeHud& h, const NativeConstants& k, GuestAddress formats[3]) {
    using game::framework::native::AngleSin;
    if (h.shown == 0) h.taskFlags = static_cast<uint16_t>(h.taskFlags | 0x0C00);
    for (int i = 0; i < 16; ++i) {
        NativeMarker& m = h.markers[i];
        m.entry.colour[0] = m.entry.colour[1] = m.entry.colour[2] = 1.0f;
        benchmark::DoNotOptimize(m.holder);
        benchmark::DoNotOptimize(m.state);
        NativeClocked& f = h.fades[i];
        const float t = f.clock;
        if (t > k.k1) {
            f.entry.enabled = 0;
        } else {
            f.entry.colour[3] = t > k.fadeOutStart ? 1.0f - (t - k.fadeOutStart) * k.fadeOutSlope
                                                   : std::fma(t, k.fadeInSlope, k.fadeInOffset);
        }
        f.clock = t + k.frameStep;
        NativeClocked& p = h.pulses[i];
        p.entry.colour[3] = std::fma(k.k0, AngleSin(p.clock), 1.0f);
        p.clock = p.clock + k.frameStep;
    }
    for (NativePulse& p : h.panelPulses) {
        if (p.mode != 1) {
            p.entry.colour[0] = p.entry.colour[1] = p.entry.colour[2] = 1.0f;
            continue;
        }
        const float level = std::fma(k.k0, AngleSin(p.phase), k.k1);
        const float next = p.phase + k.k2;
        p.entry.colour[0] = p.entry.colour[1] = p.entry.colour[2] = level;
        p.phase = next - std::floor(next);
    }
    for (NativeBar& b : h.bars) benchmark::DoNotOptimize(b.pieceState);
    for (NativeBar& b : h.pieces) {
        const float t = b.clock;
        if (t > k.half) {
            b.entry.enabled = 0;
            continue;
        }
        b.entry.colour[3] = 1.0f - t * k.pieceFade;
        if (b.pieceState == 2) {
            const float w = std::fmin(b.entry.widthA, k.widthLimit);
            const float d = k.dropSpeed * w;
            const float u = d * k.gravity + d * t;
            b.entry.base[1] = b.restY - u * t;
        }
        b.clock = t + k.clockStep;
    }
    NativeTimer& timer = h.timer;
    const float v = timer.value;
    float shift = v >= k.low ? k.shift : 0.0f;
    const int32_t n = static_cast<int32_t>(v);
    const int32_t shown = n < 999 ? n : 999;
    const float scale = timer.entry.widthB;
    float size = k.size2 * scale;
    if (n > 99) {
        size = k.size3 * scale;
        shift = k.shift3;
    }
    game::render::ResetDebugText(0);
    float x0 = timer.entry.base[0] + k.offsetX;
    if (n > 99) x0 -= k.left3;
    const float y = timer.entry.base[1] + k.offsetY;
    if (v >= 0.0f && v < k.low) {
        const bool off = AngleSin(timer.blinkPhase) < 0.0f;
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), off ? formats[0] : formats[1], off ? 8 : 2);
        timer.blinkPhase = timer.blinkPhase + (k.low - v) * k.blinkSpeed;
    }
    uint64_t bits[3];
    const float values[3] = {size, scale * k.pieceScale, timer.entry.colour[3]};
    for (int i = 0; i < 3; ++i) {
        const double d = values[i];
        std::memcpy(&bits[i], &d, 8);
    }
    const double s = shift;
    uint64_t shiftBits;
    std::memcpy(&shiftBits, &s, 8);
    CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrintAt), x0 + shift, y, formats[2], bits[0], bits[1], bits[2],
                    shiftBits, shown);
    benchmark::DoNotOptimize(h.historyCount > 7);
}

void BM_NativeFullHudFrame(benchmark::State& state) {
    GetWorld();
    const auto K = [](GuestAddress at) { return LoadFloat(at); };
    const NativeConstants k{K(0x82000930), K(0x82000934), K(0x82000938), K(0x82003FB4), K(0x82003F2C), K(0x82003F90),
                            K(0x820007D8), 0.125f,        K(0x820007D0), K(0x820007D8), K(0x820067A0), K(0x8200D200),
                            K(0x82003E60), K(0x82013E94), K(0x82003F48), K(0x82006E4C), K(0x8200ECF8), K(0x82013ED4),
                            K(0x82013ED0), K(0x820007D8), K(0x8200091C), K(0x82003F88), K(0x820067A0), K(0x82013EBC)};
    GuestAddress formats[3] = {kTimerFormats[0], kTimerFormats[1], kTimerFormats[2]};
    std::vector<NativeHud> huds(1);
    NativeHud& h = huds[0];
    std::memset(&h, 0, sizeof h);
    h.shown = 1;
    for (NativeMarker& m : h.markers) m.state = 3;
    for (NativePulse& p : h.panelPulses) p.mode = 1;
    h.pieces[0].pieceState = 2;
    h.pieces[1].pieceState = 4;
    for (NativeBar& b : h.pieces) b.entry.widthA = 80.0f;
    h.timer.value = 5.0f;
    h.timer.entry.widthB = 1.25f;
    h.historyCount = 7;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        for (NativeBar& b : h.pieces) b.clock = 0.25f;
        for (NativeClocked& f : h.fades) f.clock = 0.5f;
        NativeFrame(h, k, formats);
        benchmark::DoNotOptimize(h.timer.blinkPhase);
    }
}
BENCHMARK(BM_NativeFullHudFrame);

}  // namespace fight_hud_bench

ZUK_BENCH_RATIO(BM_FullHudFrame, BM_NativeFullHudFrame, 3.0);
// A HUD frame allocates nothing.
ZUK_BENCH_COUNT(BM_FullHudFrame, "allocations per frame", 0);
