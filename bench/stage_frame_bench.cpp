// One match frame of the stage's and the screen elements' routines (the stage
// task's step with the stage loaded, the stage model task, the transition held
// at its release, two name banners and a timed message, their prints replaced
// by an empty routine) against host-native code doing the same field updates;
// and the match clock's step and text against host-native code doing the same
// sums and formatting.
#include <cstdio>
#include <cstring>

#include "bench/ratio.h"
#include "game/flow/scene_records.h"
#include "game/framework/debug_text.h"
#include "game/framework/task.h"
#include "game/progress/match_banners.h"
#include "game/progress/match_clock.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace stage_frame_bench {
using namespace guest;
using namespace game::progress;
using game::framework::TaskNode;

constexpr GuestAddress kModelNode = 0x20000000;
constexpr GuestAddress kStageNode = 0x20001000;
constexpr GuestAddress kTransitionNode = 0x20002000;
constexpr GuestAddress kMessageNode = 0x20003000;
constexpr GuestAddress kClock = 0x20004000;
constexpr GuestAddress kIndex = 0x20004100;
constexpr GuestAddress kStrings = 0x20005000;

void Quiet(GuestContext& context, uint8_t*) { context.r3 = 0; }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        for (GuestAddress routine :
             {GUEST_ADDRESS_OF(game::framework::DebugPrint), GUEST_ADDRESS_OF(game::framework::ResetDebugText),
              GUEST_ADDRESS_OF(game::text::SetTextLineHeight), GUEST_ADDRESS_OF(game::text::LookupText),
              GUEST_ADDRESS_OF(game::text::DrawTextLinesAt), GUEST_ADDRESS_OF(game::text::ResetTextLineHeight)})
            zuk::runtime::ReplaceRoutine(routine, &Quiet);
        game::flow::CurrentStage()->stageLoadState = kStageReady;
        Transition()->transitionState = kTransitionReady;
        Transition()->transitionRelease = 0;
        Transition()->modeFileRecord.loaded = 1;
        TransitionWork& t = *TransitionWorkOf(GuestPtr<TaskNode>(kTransitionNode));
        t.phase = 2;
        t.frames = 3;
        TimedMessageWork& m = *TimedMessageOf(GuestPtr<TaskNode>(kMessageNode));
        m.phase = kMessageHold;
        m.hold = 0x7FFFFFFF;
        g_bannerImageData.messageTextTable = kStrings;
        g_bannerImageData.bannerStopY = -1.0e30f;
        g_bannerImageData.bannerLeaveStep = 0.0f;
        std::memcpy(HostPtr(kStrings + 0x100), "%02d:%02d.%02d", 15);
        g_matchClockImageData.clockFormat = kStrings + 0x100;
        std::memcpy(HostPtr(kStrings + 0x200), "PLAYER", 7);
        for (uint8_t i : {uint8_t{0}, uint8_t{1}}) {
            Store8(kIndex, i);
            ShowPlayerNameBanner(kIndex, kStrings + 0x200);
        }
        GuestPtr<MatchClock> clock(kClock);
        clock->rate = 60;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_StageFrame(benchmark::State& state) {
    GetWorld();
    for (auto _ : state) {
        StageTaskUpdate(GuestPtr<TaskNode>(kStageNode));
        StageModelTaskUpdate(GuestPtr<TaskNode>(kModelNode));
        TransitionUpdate(GuestPtr<TaskNode>(kTransitionNode));
        TimedMessageUpdate(GuestPtr<TaskNode>(kMessageNode));
        for (uint8_t i : {uint8_t{0}, uint8_t{1}}) {
            Store8(kIndex, i);
            PlayerNameBannerStep(kIndex);
        }
        NameBanners()->counter[0] = 1;
        NameBanners()->counter[1] = 1;
        benchmark::DoNotOptimize(NameBanners()->y[0]);
    }
}
BENCHMARK(BM_StageFrame);

struct HostFrame {
    int16_t loadState = 5, viewHalf = 0;
    uint8_t viewByte = 0, visible = 0;
    uint16_t flags = 14;
    uint32_t frameCounter = 0;
    int32_t transitionState = 3, release = 0, phase = 2, frames = 3, mute = 0;
    int32_t messagePhase = 1, hold = 0x7FFFFFFF, messageFrames = 0;
    float level = 1.0f;
    float x[2] = {0, 0}, y[2] = {0, 0};
    int32_t counter[2] = {1, 1};
    uint32_t displayFlags = 0;
};

__attribute__((noinline)) void HostPrint(const char* format, float a, float b, uint32_t c, const char* d) {
    benchmark::DoNotOptimize(format);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(d);
}

// The same neighbours as the guest frame calls (the debug-text reset and two
// prints of the message, the line height, the text look-up, the line printer,
// the height's reset, one print per banner), reached through pointers as a
// call to another module would be.
__attribute__((noinline)) void HostReset(const char*, float, float, uint32_t, const char*) {}
using HostCall = void (*)(const char*, float, float, uint32_t, const char*);
HostCall volatile g_print = &HostPrint;
HostCall volatile g_other = &HostReset;

void BM_NativeStageFrame(benchmark::State& state) {
    HostFrame h;
    const char name[] = "PLAYER";
    for (auto _ : state) {
        benchmark::DoNotOptimize(h);
        if (h.mute == 0 && h.loadState != 5) h.loadState = 5;
        h.viewByte = h.viewHalf != 0;
        h.flags = static_cast<uint16_t>((h.flags & ~0xC00) | (h.viewHalf != 0 ? 0x400 : 0));
        h.visible = h.loadState == 5 && (h.transitionState == 0 || h.transitionState == 3);
        ++h.frameCounter;
        if (h.phase == 2 && h.frames >= 3 && h.release == 0) --h.frames;
        ++h.frames;
        if (h.messagePhase == 1 && --h.hold <= 0) h.messagePhase = 2;
        g_other(nullptr, 0.0f, 0.0f, 0, nullptr);
        g_print("style", 1.0f, 0.0f, 1, nullptr);
        g_print("table", 0.0f, 0.0f, 0, nullptr);
        g_other(nullptr, 17.0f, 0.0f, 0, nullptr);
        g_other(nullptr, 0.0f, 0.0f, 0x07000100, nullptr);
        g_print("text", 1.0f, 2.0f, 0, nullptr);
        g_other(nullptr, 0.0f, 0.0f, 0, nullptr);
        ++h.messageFrames;
        for (int i = 0; i < 2; ++i) {
            if (h.counter[i] < 0) continue;
            if (h.y[i] >= -1.0e30f) h.y[i] -= 0.0f;
            const uint32_t colour = (h.displayFlags & 2) ? 0x00FFFFFFu : 0xFFFFFFFFu;
            g_print("banner", h.x[i], h.y[i], colour, name);
            ++h.counter[i];
            h.counter[i] = 1;
        }
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_NativeStageFrame);

void BM_ClockStepAndText(benchmark::State& state) {
    GetWorld();
    GuestPtr<MatchClock> clock(kClock);
    for (auto _ : state) {
        AddClockFrames(clock, 1);
        if (clock->minutes > 50) clock->minutes = 0;
        benchmark::DoNotOptimize(FormatClock(clock));
    }
}
BENCHMARK(BM_ClockStepAndText);

void BM_NativeClockStepAndText(benchmark::State& state) {
    struct {
        int32_t rate = 60, minutes = 0, seconds = 0, frames = 0, capped = 0;
        char text[32];
    } c;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.rate);
        const int32_t t = c.frames + 1, carry = t / c.rate;
        c.seconds += carry;
        c.frames = t - carry * c.rate;
        const int32_t minutes = c.seconds / 60;
        c.minutes += minutes;
        c.seconds -= minutes * 60;
        if (c.minutes > 50) c.minutes = 0;
        std::snprintf(c.text, sizeof c.text, "%02d:%02d.%02d", c.minutes, c.seconds, c.frames * 100 / c.rate);
        benchmark::DoNotOptimize(c.text);
    }
}
BENCHMARK(BM_NativeClockStepAndText);

}  // namespace stage_frame_bench

ZUK_BENCH_RATIO(BM_StageFrame, BM_NativeStageFrame, 3.0);
ZUK_BENCH_RATIO(BM_ClockStepAndText, BM_NativeClockStepAndText, 3.0);
