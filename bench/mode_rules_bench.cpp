// Two per-frame routines of the match set-up's rules against plain host code
// of the same bookkeeping, with their share of a 16.7 ms frame and their
// allocations (none):
// - a frame of game mode 14's rules in scene state 2 with the score, the hit
//   counter and the reaction countdown all shown: the score's step towards
//   its target, the hit level and its scale, the countdown's frame and second
//   counters (its cue every 60 frames), and the label lookups and prints
//   they hand on;
// - a frame of a showing buffer-slot model task: the next of the three matrix
//   blocks, the draw task's bone address, the root transform (a turn about y
//   and the position) and the pose (faked: the chain build answers at once).
// The text, printing, sound, camera and spawn routines answer at once on both
// sides (the host side calls functions of its own), so the pairs measure the
// rules' own work. Goal: at most 3 times the
// baseline.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/match/mode_rules.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/fight/skeleton/chain_matrices.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "game/sound/stage_ambience.h"

namespace mode_rules_bench {
using namespace guest;
using namespace game::fight;

constexpr GuestAddress kMode = 0x825A01CE;
constexpr GuestAddress kSceneState = 0x825A01D8;
constexpr GuestAddress kHold = 0x825A01B0;
constexpr GuestAddress kOptionWord = 0x82575AC8;
constexpr GuestAddress kSeconds = 0x8257DAF2;
constexpr GuestAddress kScore = 0x8257DAF4;
constexpr GuestAddress kShown = 0x8257DAF8;
constexpr GuestAddress kHits = 0x8257DAFC;
constexpr int32_t kTargetScore = 100000;
constexpr int32_t kStartShown = 1000;
constexpr float kScoreStep = 0.25f;
constexpr GuestAddress kSlotBlock = 0x40000000;
constexpr GuestAddress kDrawTask = 0x40400000;

void AnswerZero(GuestContext& context, uint8_t*) {
    context.r3 = 0;
    context.f[1] = 0.0;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    GuestAddress slotNode = 0;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        for (GuestAddress quiet :
             {GUEST_ADDRESS_OF(game::render::DebugPrint), GUEST_ADDRESS_OF(game::render::DebugPrintAt),
              GUEST_ADDRESS_OF(game::text::LookupText), GUEST_ADDRESS_OF(game::sound::PlaySoundEffect),
              GUEST_ADDRESS_OF(game::sound::PlayPositionalSound), GUEST_ADDRESS_OF(game::sound::PlayCategory3Sound),
              GUEST_ADDRESS_OF(game::camera::StartShake), GUEST_ADDRESS_OF(game::framework::SpawnTask),
              GUEST_ADDRESS_OF(game::fight::BuildChainMatrices)})
            zuk::runtime::ReplaceRoutine(quiet, &AnswerZero);
        // Mode 14: the first player has the score, hit and countdown options.
        StoreFloat(0x82000950, kScoreStep);
        Store32(kOptionWord, 1);
        for (uint32_t m : {76u, 116u, 204u}) Store32(kOptionWord + m, 1);
        Store32(kScore, kTargetScore);
        Store16(kHits, 40);
        Store16(kSeconds, 6);
        // A showing slot task in slot 0.
        game::flow::GetModeControl()->currentMode = 3;
        LayoutBufferSlots(kSlotBlock, static_cast<int32_t>(kBufferSlotsFullSize));
        slotNode = 0x40500000;
        BufferSlotTaskWork& w = *BufferSlotTaskWorkOf(slotNode);
        w.slot = 0;
        w.state = kBufferSlotShowing;
        w.drawTask = kDrawTask;
        w.character = 3;
        w.position[0] = 1.0f;
        w.position[1] = 0.5f;
        w.position[2] = -2.0f;
        w.yaw = 0.125f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_Mode14RuleFrame(benchmark::State& state) {
    GetWorld();
    Store16(kMode, 14);
    Store32(kSceneState, 2);
    Store16(kHold, 0);
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        Store32(kShown, kStartShown);
        game::flow::UpdateGameModeRules();
        benchmark::DoNotOptimize(Load32(kShown));
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    Store16(kMode, 0);
}
BENCHMARK(BM_Mode14RuleFrame);

void BM_SlotTaskShowingFrame(benchmark::State& state) {
    World& world = GetWorld();
    game::framework::SchedulerContext& scheduler = *game::framework::Scheduler();
    const GuestAddress saved = scheduler.current.Address();
    scheduler.current = GuestPtr<game::framework::TaskNode>(world.slotNode);
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        RunBufferSlotModelTask(scheduler.current);
        benchmark::DoNotOptimize(Load32(kDrawTask + 92));
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    scheduler.current = GuestPtr<game::framework::TaskNode>(saved);
}
BENCHMARK(BM_SlotTaskShowingFrame);

// ---- the host-native baselines ----

// The routines the rules hand their results to, answering at once.
[[gnu::noinline]] void HostPrint(const char* format, uint32_t colour, float x, float y, int32_t value) {
    benchmark::DoNotOptimize(format);
    benchmark::DoNotOptimize(colour);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(value);
}
[[gnu::noinline]] void HostCue(int32_t n) { benchmark::DoNotOptimize(n); }
// The text of an id in the language (the rules look their labels up each frame).
[[gnu::noinline]] const char* HostText(uint32_t id, int32_t language) {
    benchmark::DoNotOptimize(id);
    benchmark::DoNotOptimize(language);
    return "";
}
[[gnu::noinline]] void HostPose(float* matrices, int32_t character) {
    benchmark::DoNotOptimize(matrices);
    benchmark::DoNotOptimize(character);
}

struct HostRules {
    int16_t mode, hold;
    int32_t sceneState;
    uint32_t options[4];  // the mask word and the three option words
    int32_t score, shown;
    int16_t hits, hitsOver, secondFrames, secondsLeft, phase, sinceCue;
    float hitScale;
    uint32_t frameCounter, frameWord;
    float textX, textY, offsetX, offsetY;
    int32_t language;
};

bool HostOption(const HostRules& r, int i) { return (r.options[0] & r.options[i]) != 0; }

void HostShowScore(HostRules& r) {
    if (r.score > r.shown) {
        const float gap = static_cast<float>(static_cast<int64_t>(r.score) - r.shown);
        int32_t step = static_cast<int32_t>(gap * kScoreStep);
        if (step < 1) step = 1;
        const int64_t next = static_cast<int64_t>(r.shown) + step;
        r.shown = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
        if ((r.frameCounter & 7) == 0) HostCue(29);
    }
    const float x = r.textX + r.offsetX, y = r.textY + r.offsetY;
    HostPrint("style", 0xFFCE3FFFu, 0, 0, 0);
    HostPrint(HostText(0x0700008E, r.language), 0, x, y, 0);
    HostPrint(r.shown > 0 ? "%s %d" : "%s -", 0, x + 10.0f, y + 2.0f, r.shown);
    benchmark::DoNotOptimize(HostText(0x08000030, r.language));
}

void HostShowHits(HostRules& r) {
    const int32_t d = r.hits - 20;
    r.hitsOver = static_cast<int16_t>(d);
    uint32_t colour = 0xFFC0D0FFu;
    float scale = 0.0f;
    uint32_t text = 0;
    if (d >= 0) {
        if (d < 10) colour = 0xFCFCFFFFu, scale = 1.0f, text = 0x0700007E;
        else if (d < 20) colour = 0xFCFCFFFFu, scale = 1.5f, text = 0x07000080;
        else if (d < 30) colour = 0xFFCE3FFFu, scale = 1.75f, text = 0x07000081;
        else colour = 0xFFCE3FFFu, scale = 2.0f, text = 0x07000082;
        if ((r.frameWord & 2) != 0) colour = 0xFF0000FFu;
    }
    r.hitScale = scale;
    const float x = r.textX + r.offsetX, y = r.textY + r.offsetY;
    HostPrint("style", colour, 0, 0, 0);
    HostPrint(HostText(0x0700007D, r.language), 0, x, y, 0);
    HostPrint("style", 0xFFFFFFFFu, 0, 0, 0);
    HostPrint("%d/%d", 0, x + 5.0f, y, r.hits);
    HostPrint("style", colour, 0, 0, 0);
    HostPrint(text != 0 ? HostText(text, r.language) : "", 0, x, y + 3.0f * scale, 0);
}

void HostCountdown(HostRules& r) {
    if (++r.secondFrames >= 60) {
        r.secondFrames = 0;
        const int32_t n = --r.secondsLeft;
        switch (n) {
            case 4:
                r.phase = 0;
                break;
            case 3:
                HostCue(-3);
                r.phase = 1;
                r.sinceCue = -1;
                HostCue(3);
                break;
            case 2:
                HostCue(2);
                break;
            case 1:
                HostCue(1);
                break;
            case 0:
                HostCue(-1);
                r.phase = 2;
                r.secondsLeft = 6;
                r.sinceCue = -1;
                HostCue(111);
                break;
            default:
                break;
        }
    }
    ++r.sinceCue;
    if (r.phase == 1 && r.sinceCue % 8 == 0) HostCue(108);
}

void HostRulesFrame(HostRules& r) {
    if (r.mode != 14 || r.hold != 0) return;
    if (r.sceneState == 2 || r.sceneState == 3) {
        if (HostOption(r, 1)) HostShowScore(r);
        if (HostOption(r, 2)) HostShowHits(r);
    }
    if (r.sceneState == 2 && HostOption(r, 3)) HostCountdown(r);
}

void BM_NativeMode14RuleFrame(benchmark::State& state) {
    HostRules r{};
    r.mode = 14;
    r.sceneState = 2;
    for (uint32_t& o : r.options) o = 1;
    r.score = kTargetScore;
    r.hits = 40;
    r.secondsLeft = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&r);
        r.shown = kStartShown;
        HostRulesFrame(r);
        benchmark::DoNotOptimize(r.shown);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeMode14RuleFrame);

struct HostSlotTask {
    float blocks[3][32][16];
    int32_t frames, state;
    int16_t nextBlock, character;
    float position[3], yaw;
    float* drawBones;
};

void HostSlotFrame(HostSlotTask& t) {
    if (t.state == 5 && t.drawBones != nullptr) {
        const int32_t k = t.nextBlock;
        t.nextBlock = static_cast<int16_t>(k + 1 >= 3 ? 0 : k + 1);
        float* m = t.blocks[k][0];
        t.drawBones = t.blocks[k][1];
        float s, c;
        game::framework::native::AngleSinCos(t.yaw, s, c);
        const float rows[12] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f};
        std::memcpy(m, rows, sizeof rows);
        m[12] = t.position[0];
        m[13] = t.position[1];
        m[14] = t.position[2];
        m[15] = 1.0f;
        HostPose(m, t.character);
    }
    ++t.frames;
}

void BM_NativeSlotTaskShowingFrame(benchmark::State& state) {
    static HostSlotTask t{};
    t.state = 5;
    t.character = 3;
    t.position[0] = 1.0f;
    t.position[1] = 0.5f;
    t.position[2] = -2.0f;
    t.yaw = 0.125f;
    t.drawBones = t.blocks[0][1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(&t);
        HostSlotFrame(t);
        benchmark::DoNotOptimize(t.drawBones);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NativeSlotTaskShowingFrame);

}  // namespace mode_rules_bench

ZUK_BENCH_RATIO(BM_Mode14RuleFrame, BM_NativeMode14RuleFrame, 3.0);
ZUK_BENCH_RATIO(BM_SlotTaskShowingFrame, BM_NativeSlotTaskShowingFrame, 3.0);
ZUK_BENCH_FRAME_SHARE(BM_Mode14RuleFrame, 0);
ZUK_BENCH_FRAME_SHARE(BM_SlotTaskShowingFrame, 0);
ZUK_BENCH_COUNT(BM_Mode14RuleFrame, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_SlotTaskShowingFrame, "allocations per frame", 0);
