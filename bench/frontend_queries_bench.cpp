// The fight's per-frame questions to the front end (the current object, the
// map cursor cell's mark, the controlling player's progress slot and, in the
// map game mode, the cell's level attribute) over a bound map layout, set
// against the same answers read from plain host-native copies of the same
// fixture: goal within 3x.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/layout_builder.h"
#include "game/frontend/pages/cell_queries.h"

namespace frontend_queries_bench {
using namespace guest;
using namespace game::frontend;

constexpr GuestAddress kFile = 0x20000000;
constexpr GuestAddress kPlayer = 0x20100000;
constexpr int kRow = 4, kColumn = 3, kGroup = 2;

// The host-native form of the same answers' data.
struct NativeCell {
    uint8_t flags;
    int8_t level;
};
struct NativeFixture {
    uint32_t currentObject = 0;
    int32_t pageIndex = 0, mapRow = 0, mapColumn = 0, group = 0;
    std::vector<int16_t> cellGrid;
    std::vector<NativeCell> cells;
    int32_t progressSlots[8] = {};
    const int16_t* progressIndex = nullptr;
    int16_t gameMode = 0;
    float scale = 0.0f;
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    NativeFixture native;
    int16_t nativeProgressIndex = 5;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        layout_test::LayoutPlan plan = layout_test::LayoutPlan::Map();
        for (uint32_t c = 0; c < 40; ++c) {
            plan.cells.push_back(layout_test::MakeCell(c));
            plan.cells.back().bytes[0] = c % 3 == 0 ? 0x40 : 0x01;      // flags
            plan.cells.back().bytes[3] = static_cast<uint8_t>(c % 12);  // level
        }
        for (uint32_t i = 0; i < 600; ++i) plan.cellGrid[i] = static_cast<int16_t>(i % 40);
        plan.options.push_back(layout_test::MakeOption(1, true, true));
        std::vector<uint8_t> bytes = plan.Build(false);
        std::memcpy(HostPtr(kFile), bytes.data(), bytes.size());
        GuestPtr<MapPageRecord> record(kMapPageRecordsAddress + sizeof(MapPageRecord));
        SetUpMapLayout(record, kFile, static_cast<uint32_t>(bytes.size()));
        record->group = kGroup;
        record->progressSlots[5] = -48;
        GuestPtr<FrontEndState> state = FrontEndStateBlock();
        state->gridSource = 0x82001000;
        state->bookIndex = 1;
        state->gridRow = kRow;
        state->gridColumn = kColumn;
        game::flow::GetGameState()->gameMode = 14;
        game::flow::GetGameState()->controllingPlayer = kPlayer;
        GuestPtr<game::fight::FighterRecord>(kPlayer)->progressIndex = 5;
        g_frontEndImageData.gridLevelScale = 0.125f;

        native.currentObject = 0x82001000;
        native.pageIndex = 1;
        native.mapRow = kRow;
        native.mapColumn = kColumn;
        native.group = kGroup;
        native.cellGrid = plan.cellGrid;
        for (const layout_test::CellPlan& c : plan.cells)
            native.cells.push_back({c.bytes[0], static_cast<int8_t>(c.bytes[3])});
        native.progressSlots[5] = -48;
        native.progressIndex = &nativeProgressIndex;
        native.gameMode = 14;
        native.scale = 0.125f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_FrontEndQueries(benchmark::State& state) {
    GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFrontEndObject());
        benchmark::DoNotOptimize(IsCursorEntryFlagged());
        benchmark::DoNotOptimize(GetPlayerProgressSlot());
        benchmark::DoNotOptimize(ReadGridEntryAttribute());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_FrontEndQueries);

// The same four answers, with the same checks, from host-native data.
const NativeCell* NativeCursorCell(const NativeFixture& f) {
    if (f.pageIndex < 0 || f.pageIndex > 1 || f.mapRow < 0 || f.mapRow >= 10 || f.mapColumn < 0 || f.mapColumn >= 6)
        return nullptr;
    const int16_t index = f.cellGrid[static_cast<size_t>((f.group * 10 + f.mapRow) * 6 + f.mapColumn)];
    if (index < 0 || static_cast<size_t>(index) >= f.cells.size()) return nullptr;
    return &f.cells[static_cast<size_t>(index)];
}

void BM_NativeReads(benchmark::State& state) {
    World& world = GetWorld();
    NativeFixture* f = &world.native;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f);
        // The word read by a load of its own: handed to the barrier as it
        // stands (or through a plain copy), the barrier is given the word's
        // place and nothing is read.
        const uint32_t object = *static_cast<const volatile uint32_t*>(&f->currentObject);
        benchmark::DoNotOptimize(object);
        const NativeCell* cell = NativeCursorCell(*f);
        benchmark::DoNotOptimize(cell && (cell->flags & 0x40) != 0 ? 1u : 0u);
        const int16_t p = *f->progressIndex;
        benchmark::DoNotOptimize(p >= 0 && p <= 7 && f->progressSlots[p] == -48 ? 1u : 0u);
        float v = f->gameMode == 14 ? static_cast<float>(cell ? cell->level : 0) * f->scale : 0.0f;
        v = !(v >= 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_NativeReads);

}  // namespace frontend_queries_bench

ZUK_BENCH_RATIO(BM_FrontEndQueries, BM_NativeReads, 3.0);
// A frame's questions allocate nothing.
ZUK_BENCH_COUNT(BM_FrontEndQueries, "allocations per frame", 0);
