// The option page's frame (its ten records drawn through GetListRecordText
// and both CanMoveListCursor questions, then the page's frame routine with
// its help colours) and a cursor move publishing to four targets, each set
// against host-native code doing the same work on native records: goal 3x.
// Neither allocates.
#include <array>
#include <cstdint>
#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/settings/option_pages.h"
#include "game/progress/system_jobs.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace option_page_bench {
using namespace guest;
using namespace game::frontend;

constexpr GuestAddress kData = 0x20000000;
constexpr GuestAddress kPage = 0x20100000;

// The same records on the host.
struct NativeRecord {
    int32_t last, index;
    uint32_t flags;
    const uint32_t* texts;
    const float* values;
    std::array<float*, 4> targets;
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    std::array<NativeRecord, 11> native{};
    std::array<uint32_t, 8> nativeTexts{};
    std::array<float, 8> nativeValues{};
    std::array<float, 4> nativeTargets{};
    std::array<uint32_t, 16> nativeColours{};

    GuestAddress Take(uint32_t bytes) {
        const GuestAddress at = next;
        next += (bytes + 15) & ~15u;
        return at;
    }
    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        const GuestAddress texts = Take(32), values = Take(32), targets = Take(16), list = Take(32);
        for (uint32_t i = 0; i < 8; ++i) {
            Store32(texts + 4 * i, 0x82000000u + i);
            StoreFloat(values + 4 * i, 0.25f * static_cast<float>(i));
            nativeTexts[i] = 0x82000000u + i;
            nativeValues[i] = 0.25f * static_cast<float>(i);
        }
        for (uint32_t k = 0; k < 4; ++k) Store32(list + 4 * k, targets + 4 * k);
        Store32(list + 16, 0);
        for (int32_t k = 0; k < kOptionRecordCount; ++k) {
            GuestPtr<ListRecord> r = OptionRecord(k);
            r->lastIndex = 7;
            r->index = k % 8;
            r->flags = kListFloatValues | kListWraps | static_cast<uint32_t>(1u << (k % 16));
            r->textTable = texts;
            r->valueSource = values;
            r->targetList = list;
        }
        for (size_t k = 0; k < native.size(); ++k) {
            const int32_t slot = k < 10 ? static_cast<int32_t>(k) : 24;
            native[k] = {7,
                         slot % 8,
                         kListFloatValues | kListWraps | (1u << (slot % 16)),
                         nativeTexts.data(),
                         nativeValues.data(),
                         {&nativeTargets[0], &nativeTargets[1], &nativeTargets[2], &nativeTargets[3]}};
        }
        g_optionPageImageData.helpColours = Take(64);
        for (uint32_t k = 0; k < 16; ++k) Store32(g_optionPageImageData.helpColours + 4 * k, 0xFFFFFFFFu);
        nativeColours.fill(0xFFFFFFFFu);
        std::memset(HostPtr(kPage), 0, sizeof(OptionPage));
        GuestPtr<OptionPage>(kPage)->backgroundState = 3;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_OptionPageFrame(benchmark::State& state) {
    GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        for (int32_t slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24}) {
            const GuestAddress r = OptionRecord(slot).Address();
            benchmark::DoNotOptimize(GetListRecordText(r));
            benchmark::DoNotOptimize(CanMoveListCursor(r, -1));
            benchmark::DoNotOptimize(CanMoveListCursor(r, 1));
        }
        UpdateOptionPage(kPage);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_OptionPageFrame);

void BM_NativeOptionPageFrame(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        for (NativeRecord& r : w.native) {
            if (r.index < 0 || r.index > r.last) r.index = r.index < 0 ? 0 : r.last;
            benchmark::DoNotOptimize(r.texts[r.index]);
            benchmark::DoNotOptimize((r.flags & kListWraps) != 0 || (r.index - 1 >= 0 && r.index - 1 <= r.last));
            benchmark::DoNotOptimize((r.flags & kListWraps) != 0 || (r.index + 1 >= 0 && r.index + 1 <= r.last));
        }
        benchmark::DoNotOptimize(w.native.data());
        // The help colours of row -1 (no row): every shown line dimmed.
        const uint32_t mask = 0;
        for (uint32_t k = 0; k < 16; ++k)
            if (w.nativeColours[k] != 0u) w.nativeColours[k] = (mask >> k) & 1u ? kHelpLit : kHelpDimmed;
        benchmark::DoNotOptimize(w.nativeColours.data());
    }
}
BENCHMARK(BM_NativeOptionPageFrame);

// The floor of the page's frame: the same reads and writes on the guest
// records, written inline in the loop as the native frame is, with nothing
// of a call's or a check's own: each record's index against its range, the
// number-text flag and text id base its text is chosen by, its text word and
// its wraps flag for both questions; then the page's screen word, the
// invitation byte, the top screen's row and the sixteen help colours (the
// screen queries are the ones the page calls). No frame of the page on guest
// records does less.
void BM_OptionPageFloor(benchmark::State& state) {
    GetWorld();
    for (auto _ : state) {
        for (int32_t slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24}) {
            const ListRecord& r = *OptionRecord(slot);
            const int32_t index = r.index, last = r.lastIndex;
            if (index < 0 || index > last) continue;
            const uint32_t flags = r.flags;
            if ((flags & kListNumberText) == 0u && r.textIdBase == 0u)
                benchmark::DoNotOptimize(Load32(r.textTable + 4u * static_cast<uint32_t>(index)));
            benchmark::DoNotOptimize((flags & kListWraps) != 0u || (index - 1 >= 0 && index - 1 <= last));
            benchmark::DoNotOptimize((flags & kListWraps) != 0u || (index + 1 >= 0 && index + 1 <= last));
        }
        const uint32_t screen = GetScreenField4(kOptionPageScreen);
        benchmark::DoNotOptimize(screen);
        // Widened first: handed to the barrier as it stands, the byte's own
        // place would be passed and nothing read.
        const uint32_t accepted = Load8(game::progress::kInvitationAcceptedAddress);
        benchmark::DoNotOptimize(accepted);
        const int32_t row = GetTopScreenValue();
        const uint32_t mask = row >= 0 && row < kOptionRecordCount ? OptionRecord(row)->flags.get() : 0u;
        const GuestAddress colours = g_optionPageImageData.helpColours;
        for (uint32_t k = 0; k < 16; ++k)
            if (Load32(colours + 4 * k) != 0u) Store32(colours + 4 * k, (mask >> k) & 1u ? kHelpLit : kHelpDimmed);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OptionPageFloor);

void BM_CursorMove(benchmark::State& state) {
    GetWorld();
    const GuestAddress r = OptionRecord(3).Address();
    zuk::bench::AllocationCounter allocations;
    int32_t delta = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MoveListCursor(r, delta));
        delta = -delta;
    }
    state.counters["allocations per move"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_CursorMove);

void BM_NativeCursorMove(benchmark::State& state) {
    World& w = GetWorld();
    NativeRecord& r = w.native[3];
    int32_t delta = 1;
    for (auto _ : state) {
        int32_t previous = r.index;
        benchmark::DoNotOptimize(previous);
        if (r.index < 0 || r.index > r.last) r.index = r.index < 0 ? 0 : r.last;
        int64_t n = static_cast<int64_t>(r.index) + delta;
        if ((r.flags & kListWraps) != 0u) n = n < 0 ? r.last : n > r.last ? 0 : n;
        else n = n < 0 ? 0 : n > r.last ? r.last : n;
        r.index = static_cast<int32_t>(n);
        const float value = r.values[r.index];
        for (float* t : r.targets) *t = value;
        benchmark::DoNotOptimize(w.nativeTargets.data());
        delta = -delta;
    }
}
BENCHMARK(BM_NativeCursorMove);

// The floor of a move: the same reads and writes on the guest record, inline
// in the loop: the previous index stored, the index against its range, the
// wrapping step stored, the value read and stored to each target of the
// ended list, and the change routine's word read.
void BM_CursorMoveFloor(benchmark::State& state) {
    GetWorld();
    ListRecord& r = *OptionRecord(3);
    int32_t delta = 1;
    for (auto _ : state) {
        int32_t index = r.index;
        const int32_t last = r.lastIndex;
        Store32(kPreviousListIndexAddress, static_cast<uint32_t>(index));
        if (index >= 0 && index <= last) {
            index = index + delta < 0 ? last : index + delta > last ? 0 : index + delta;
            r.index = index;
            const uint32_t value = Load32(r.valueSource + 4u * static_cast<uint32_t>(index));
            for (GuestAddress at = r.targetList; const GuestAddress target = Load32(at); at += 4)
                Store32(target, value);
        }
        benchmark::DoNotOptimize(r.changeRoutine.get());
        delta = -delta;
    }
}
BENCHMARK(BM_CursorMoveFloor);

}  // namespace option_page_bench

ZUK_BENCH_RATIO(BM_OptionPageFrame, BM_NativeOptionPageFrame, 3.0);
ZUK_BENCH_RATIO(BM_CursorMove, BM_NativeCursorMove, 3.0);
// For information (no goal): each floor (the same reads and writes on the
// guest records, inline) against the native side, and each routine against
// its floor.
ZUK_BENCH_RATIO(BM_OptionPageFloor, BM_NativeOptionPageFrame, 0.0);
ZUK_BENCH_RATIO(BM_OptionPageFrame, BM_OptionPageFloor, 0.0);
ZUK_BENCH_RATIO(BM_CursorMoveFloor, BM_NativeCursorMove, 0.0);
ZUK_BENCH_RATIO(BM_CursorMove, BM_CursorMoveFloor, 0.0);
ZUK_BENCH_COUNT(BM_OptionPageFrame, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_CursorMove, "allocations per move", 0);
