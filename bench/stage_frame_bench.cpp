// One match frame of the stage's and the screen elements' routines (the stage
// task's step with the stage loaded, the stage model task, the transition held
// at its release, two name banners and a timed message, printing through the
// real debug text layer and text routines) against host-native code doing the
// same field updates and making the same print and text calls; and the match
// clock's step and text against host-native code doing the same sums and
// formatting.
#include <cstdio>
#include <cstring>

#include "bench/ratio.h"
#include "bench/text_table.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task.h"
#include "game/progress/match_banners.h"
#include "game/progress/match_clock.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/text/text_lines.h"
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
constexpr GuestAddress kArgs = 0x20006000;  // the host frame's argument slots
constexpr GuestAddress kTextTable = 0x20007000;
constexpr GuestAddress kTables = 0x21000000, kLayout = 0x21008000, kImage = 0x21010000, kView = 0x21020000,
                       kCommandBuffer = 0x21100000;
constexpr uint32_t kMessageTextId = 0x01000001;  // kind 1, text 1

// The frame's prints record their text runs in the draw-command list; it is
// emptied (32 KiB of bucket heads) only when half its buffer is used, as a
// frame's passes would, so neither side pays the clear every frame.
void MakeRoomForPrints() {
    GuestPtr<game::render::RenderCommandList> list = game::render::CommandList();
    if (list->writePointer - list->bufferStart > game::render::kCommandBufferSize / 2)
        game::render::ResetCommandList(list);
}

GuestAddress Place(GuestAddress at, const char* text) {
    std::memcpy(HostPtr(at), text, std::strlen(text) + 1);
    return at;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        zuk::bench::InstallKindOneTexts({"ROUND CLEAR"}, [](uint32_t) { return kTextTable; });
        game::flow::CurrentStage()->stageLoadState = kStageReady;
        TransitionStateWord() = kTransitionReady;
        TransitionReleaseWord() = 0;
        Transition()->modeFileRecord.loaded = 1;
        TransitionWork& t = *TransitionWorkOf(GuestPtr<TaskNode>(kTransitionNode));
        t.phase = 2;
        t.frames = 3;
        TimedMessageWork& m = *TimedMessageOf(GuestPtr<TaskNode>(kMessageNode));
        m.phase = kMessageHold;
        m.hold = 0x7FFFFFFF;
        BannerImageData& k = g_bannerImageData;
        k.messageTextTable = kStrings;
        Store32(kStrings, kMessageTextId);
        k.bannerStopY = -1.0e30f;
        k.bannerLeaveStep = 0.0f;
        // Formats in the debug text's own escapes: the banner's position,
        // colour and name; the message's style and the table text's font.
        k.bannerFormat = Place(kStrings + 0x300, "#X#Y#C%s");
        k.messageStyleFormat = Place(kStrings + 0x340, "#P");
        k.tableTextStyleFormat = Place(kStrings + 0x380, "$F1");
        k.messageLineHeight = 18.0f;
        k.messageX = 100.0f;
        k.messageY = 200.0f;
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

struct HostFrame;
void NativeFrame(HostFrame& h);
bool SidesPrintAlike(benchmark::State& state);

void GuestFrame() {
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
}

void BM_StageFrame(benchmark::State& state) {
    GetWorld();
    if (!SidesPrintAlike(state)) return;
    for (auto _ : state) {
        MakeRoomForPrints();
        GuestFrame();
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

// The same field updates as the guest frame and the same print and text calls
// (the debug-text reset and the message's two style prints, the line height,
// the text look-up, the line printer, the height's reset, one print per
// banner), each print with its values in argument slots.
void NativeFrame(HostFrame& h) {
    using namespace game::framework;
    using namespace game::text;
    const BannerImageData& k = g_bannerImageData;
    const GuestAddress name = kNameBannerStateAddress + offsetof(NameBannerState, name);
    benchmark::DoNotOptimize(h);
    if (h.mute == 0 && h.loadState != 5) h.loadState = 5;
    h.viewByte = h.viewHalf != 0;
    h.flags = static_cast<uint16_t>((h.flags & ~0xC00) | (h.viewHalf != 0 ? 0x400 : 0));
    h.visible = h.loadState == 5 && (h.transitionState == 0 || h.transitionState == 3);
    ++h.frameCounter;
    if (h.phase == 2 && h.frames >= 3 && h.release == 0) --h.frames;
    ++h.frames;
    if (h.messagePhase == 1 && --h.hold <= 0) h.messagePhase = 2;
    game::render::ResetDebugText(0);
    Store64(kArgs, 1);
    game::render::DebugPrintCounted(k.messageStyleFormat, kArgs, 1);
    game::render::DebugPrintCounted(k.tableTextStyleFormat, kArgs, 0);
    SetTextLineHeight(k.messageLineHeight);
    const GuestAddress line = LookupText(Load32(k.messageTextTable), 0);
    DrawTextLinesAt(k.messageX, k.messageY, line);
    ResetTextLineHeight();
    ++h.messageFrames;
    for (uint32_t i = 0; i < 2; ++i) {
        if (h.counter[i] < 0) continue;
        if (h.y[i] >= k.bannerStopY) h.y[i] -= k.bannerSlideStep;
        const uint32_t colour = (h.displayFlags & 2) ? 0x00FFFFFFu : 0xFFFFFFFFu;
        StoreDouble(kArgs, h.x[i]);
        StoreDouble(kArgs + 8, h.y[i]);
        Store64(kArgs + 16, colour);
        Store64(kArgs + 24, name + kNameBannerNameSize * i);
        game::render::DebugPrintCounted(k.bannerFormat, kArgs, 4);
        ++h.counter[i];
        h.counter[i] = 1;
    }
    benchmark::DoNotOptimize(h);
}

void BM_NativeStageFrame(benchmark::State& state) {
    GetWorld();
    HostFrame h;
    for (auto _ : state) {
        MakeRoomForPrints();
        NativeFrame(h);
    }
}
BENCHMARK(BM_NativeStageFrame);

// Both sides record the same draw commands in a frame (and some).
uint32_t CommandBytesOfOneFrame(void (*frame)()) {
    GuestPtr<game::render::RenderCommandList> list = game::render::CommandList();
    game::render::ResetCommandList(list);
    frame();
    const uint32_t used = list->writePointer - list->bufferStart;
    game::render::ResetCommandList(list);
    return used;
}

bool SidesPrintAlike(benchmark::State& state) {
    const uint32_t guest = CommandBytesOfOneFrame(&GuestFrame);
    const uint32_t native = CommandBytesOfOneFrame([] {
        HostFrame h;
        NativeFrame(h);
    });
    if (guest != 0 && guest == native) return true;
    static char message[96];
    std::snprintf(message, sizeof message, "the frames record %u and %u bytes of draw commands", guest, native);
    state.SkipWithError(message);
    return false;
}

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
