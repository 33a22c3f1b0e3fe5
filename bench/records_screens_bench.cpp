// A frame of a records table panel over a time table (ten rows drawn by the
// ranking row drawer, six grid columns) against host-native code that
// fills the same rows from a host copy of the table and makes the same print,
// measure and rectangle calls into the same counting sinks: goal within 3x.
// And 600 frames of the records browser and of the roll allocate nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/records/records_browser.h"
#include "game/frontend/records/records_panels.h"
#include "game/frontend/records/records_roll.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace records_screens_bench {
using namespace guest;
using namespace game;
using namespace game::frontend;

constexpr GuestAddress kPanel = 0x20000000;
constexpr GuestAddress kTasks = 0x20100000;
constexpr GuestAddress kText = 0x20200000;
constexpr uint32_t kTaskNodes = 32;

// The sinks both sides call: a print, a placed print, a measure and a rectangle.
uint64_t g_calls = 0;
void PrintSink(GuestContext&, uint8_t*) { ++g_calls; }
void MeasureSink(GuestContext& c, uint8_t*) {
    StoreFloat(static_cast<GuestAddress>(c.r3), 12.0f);
    StoreFloat(static_cast<GuestAddress>(c.r(4)), 8.0f);
    ++g_calls;
}
void TextSink(GuestContext& c, uint8_t*) { c.r3 = kText; }
void ZeroSink(GuestContext& c, uint8_t*) { c.r3 = 0; }
void Nothing(GuestContext&, uint8_t*) {}

void NativePrint(uint32_t format) {
    benchmark::DoNotOptimize(format);
    ++g_calls;
}
void NativeMeasure(float& w, float& h) {
    w = 12.0f;
    h = 8.0f;
    ++g_calls;
}

struct NativeEntry {
    uint8_t character, variant;
    char name[11];
    uint8_t minutes, seconds, hundredths;
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    std::vector<NativeEntry> native;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        using zuk::runtime::ReplaceRoutine;
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::DebugPrintCounted), GUEST_ADDRESS_OF(render::DebugPrintAtCounted),
              GUEST_ADDRESS_OF(render::DebugPrintAtText), GUEST_ADDRESS_OF(render::DebugPrintText),
              GUEST_ADDRESS_OF(render::DrawScreenRectXY)})
            ReplaceRoutine(a, &PrintSink);
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::DebugTextExtentCounted), GUEST_ADDRESS_OF(render::DebugTextExtentText)})
            ReplaceRoutine(a, &MeasureSink);
        for (GuestAddress a : {GUEST_ADDRESS_OF(text::LookupText), GUEST_ADDRESS_OF(flow::GetCharacterInfoWord),
                               GUEST_ADDRESS_OF(text::GetCharacterTableWord)})
            ReplaceRoutine(a, &TextSink);
        for (GuestAddress a : {GUEST_ADDRESS_OF(text::SpawnScreenObject), GUEST_ADDRESS_OF(GetIdListEntry),
                               GUEST_ADDRESS_OF(SpawnScreenElementTask), GUEST_ADDRESS_OF(fight::IsVariantAvailable),
                               GUEST_ADDRESS_OF(sound::PlaySoundEffect), GUEST_ADDRESS_OF(progress::GetSlotStatus),
                               GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus)})
            ReplaceRoutine(a, &ZeroSink);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ResetDebugText), &Nothing);
        std::memcpy(HostPtr(kText), "Name", 5);
        for (int i = 0; i < 25; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, static_cast<int16_t>(1 + i));
        for (int i = 0; i < 21; ++i) g_recordsImageData.defaultOrder[i] = static_cast<int16_t>(1 + i);
        ResetRecordsBlock(Records());
        for (int i = 0; i < 21; ++i) {
            const RecordEntry& e = *GuestPtr<RecordEntry>(GetRecordTable(Records(), 0) + 28 * i);
            NativeEntry n{e.character, e.variant, {}, e.minutes, e.seconds, e.hundredths};
            std::memcpy(n.name, e.name, 11);
            native.push_back(n);
        }
        // A time-table panel: six columns, ten rows, row drawer A.
        GuestPtr<RecordTablePanel> panel(kPanel);
        RecordTablePanel& p = *panel;
        const GuestAddress element = kPanel + 0x400, position = kPanel + 0x480, descriptor = kPanel + 0x500;
        p.position = position;
        p.element = element;
        Store32(element + kElementMode, kElementShown);
        p.ready = 1;
        p.kind = 0;
        p.columnCount = 6;
        p.rowHeight = 20.0f;
        p.bodyWidth = 500.0f;
        for (int j = 0; j < 6; ++j) {
            p.columnX[j] = 80.0f * static_cast<float>(j);
            p.columnWidth[j] = 70.0f;
            p.columnHeight[j] = 10.0f;
        }
        p.lastScroll = 11;
        Store32(kPanel, descriptor);
        Store32(descriptor + 24, GUEST_ADDRESS_OF(DrawRankingRowA));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_RecordTablePanelFrame(benchmark::State& state) {
    TheWorld();
    const GuestPtr<RecordTablePanel> panel(kPanel);
    g_calls = 0;
    for (auto _ : state) UpdateRecordTablePanel(panel);
    state.counters["calls per frame"] = benchmark::Counter(static_cast<double>(g_calls) / double(state.iterations()));
}
BENCHMARK(BM_RecordTablePanelFrame);

// The same frame in host-native form: the rows from the host copy, the same
// geometry, and one sink call for each print, measure and rectangle the
// guest frame makes.
void BM_NativeRecordTablePanelFrame(benchmark::State& state) {
    World& w = TheWorld();
    const RecordTablePanel p = *GuestPtr<RecordTablePanel>(kPanel);
    const float rowHeight = p.rowHeight, ex = 0.0f, ey = 0.0f;
    float sink = 0.0f;
    g_calls = 0;
    for (auto _ : state) {
        NativePrint(1);  // the header rule (the styles, captions, heading and title are not named: no calls)
        for (int i = 0; i < 10; ++i) {
            const NativeEntry& e = w.native[static_cast<size_t>(i)];
            if (i != 9) NativePrint(5);  // a separator
            float tw, th;
            char label[64];
            std::snprintf(label, sizeof label, "%d", i + 1);
            NativeMeasure(tw, th);  // the rank label
            NativePrint(6);
            char name[64];
            std::memcpy(name, "NAME", 5);
            NativePrint(7);  // the character
            char time[256] = {};
            std::snprintf(time, sizeof time, "%u'%02u\"%02u", e.minutes, e.seconds, e.hundredths);
            char copy[256];
            std::strncpy(copy, e.name, sizeof copy - 1);
            copy[255] = 0;
            NativePrint(9);  // the text cell's reset and the name
            NativePrint(10);
            sink += ex + ey + rowHeight * static_cast<float>(i) + tw + th +
                    static_cast<float>(label[0] + name[0] + time[0] + copy[0]);
        }
        for (int j = 0; j < 6; ++j) NativePrint(15);
        for (int i = 0; i < 60; ++i) NativePrint(16);
        benchmark::DoNotOptimize(sink);
    }
    state.counters["calls per frame"] = benchmark::Counter(static_cast<double>(g_calls) / double(state.iterations()));
}
BENCHMARK(BM_NativeRecordTablePanelFrame);

ZUK_BENCH_RATIO(BM_RecordTablePanelFrame, BM_NativeRecordTablePanelFrame, 3.0);

// 600 frames of the roll from its spawn, over the task runner.
void BM_RecordsRoll600Frames(benchmark::State& state) {
    TheWorld();
    framework::InstallGenericTaskDescriptor();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        framework::Scheduler()->manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->currentLevel = 0xFF;
        Store32(::game::image::kRecordsScreenDescriptor + 4, GUEST_ADDRESS_OF(UpdateRecordsRoll));
        Store32(::game::image::kScreenHeaderDescriptor + 4, GUEST_ADDRESS_OF(UpdateScreenHeaderSlide));
        input::PadTime()->framesPerSecond = 30;
        input::PadTime()->frameStep = 1.0f;
        StoreFloat(0x820040F4, 0.5f);
        StoreFloat(0x820007DC, 0.25f);
        RecordsRollImageData& d = g_recordsRollImageData;
        d.sweepRate = 0.25f;
        d.sineFactor = 0.25f;
        d.introFade = 0.5f;
        d.initialFade = 0.0f;
        d.spawnLine = 100.0f;
        d.spacingLine = 130.0f;
        d.stopLine2 = 140.0f;
        d.stopLine3 = 150.0f;
        d.stopLine4 = 160.0f;
        d.secondRowLine = 170.0f;
        d.exitLine = 400.0f;
        d.scrollSpeed = 5.0f;
        d.fadeInStep = 1.0f;
        d.fadeOutLength = 1.0f;
        SpawnRecordsScreen(Records(), 0, 0, nullptr, 5);
        state.ResumeTiming();
        zuk::bench::AllocationCounter counter;
        for (int f = 0; f < 600; ++f) framework::RunTaskList(framework::Scheduler()->manager);
        allocations += counter.Stop();
        state.PauseTiming();
        g_recordsRollImageData = RecordsRollImageData{};
        state.ResumeTiming();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations));
}
BENCHMARK(BM_RecordsRoll600Frames)->Iterations(2);
ZUK_BENCH_COUNT(BM_RecordsRoll600Frames / iterations : 2, "allocations", 0);

// 600 frames of the browser with a panel, paging right every 40th frame.
void BM_RecordsBrowser600Frames(benchmark::State& state) {
    TheWorld();
    framework::InstallGenericTaskDescriptor();
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        framework::Scheduler()->manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->currentLevel = 0xFF;
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        GuestPtr<RecordsScreen> screen(node.Address());
        const GuestAddress pad = kPanel + 0x800;
        screen->padRecord = pad;
        screen->currentPanel = kPanel;
        g_recordsBrowserImageData.slideDuration = 10.0f;
        state.ResumeTiming();
        zuk::bench::AllocationCounter counter;
        for (int f = 0; f < 600; ++f) {
            Store32(pad + 12, f % 40 == 0 ? 0x0400u : 0u);
            UpdateRecordsScreen(screen);
            if (screen->currentPanel == 0) screen->currentPanel = kPanel;
        }
        allocations += counter.Stop();
        state.PauseTiming();
        g_recordsBrowserImageData = RecordsBrowserImageData{};
        state.ResumeTiming();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations));
}
BENCHMARK(BM_RecordsBrowser600Frames)->Iterations(2);
ZUK_BENCH_COUNT(BM_RecordsBrowser600Frames / iterations : 2, "allocations", 0);

}  // namespace records_screens_bench
