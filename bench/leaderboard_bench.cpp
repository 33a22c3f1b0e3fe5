// A leaderboard refresh of ten rows (the ring entries read and the rank, name
// and rating cells formatted and placed into the screen's 30 text sprites)
// set against host-native code formatting and placing the same 30 cells.
// The text rendering itself and the debug trace are left out on both sides
// (replaced by routines that do nothing). Goal: at most 3 times the baseline;
// and the refresh allocates nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/online/session/online_stats.h"
#include "game/text/text_sprite.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace leaderboard_bench {
using namespace guest;
using game::frontend::LeaderboardScreen;
using game::online::LeaderboardSlot;
using game::text::TextSprite;

constexpr GuestAddress kNode = 0x20000000;
constexpr GuestAddress kSlot = 0x20001000;
constexpr GuestAddress kSprites = 0x20010000;
constexpr GuestAddress kAnchor = 0x20011000;
constexpr GuestAddress kSummary = 0x20011100;
constexpr GuestAddress kLists = 0x20020000;

void Ignore(GuestContext&, uint8_t*) {}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::text::CreateTextSprite), &Ignore);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugPrintCounted), &Ignore);
        std::memcpy(HostPtr(0x8200E2C0), "%d", 3);
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007D0, 0.5f}, {0x82009E8C, 40.0f}, {0x82000928, 60.0f}, {0x8200DECC, 300.0f}, {0x820068E8, 0.5f}};
        for (const auto& [at, value] : floats) StoreFloat(at, value);
        GuestPtr<LeaderboardScreen> s(kNode);
        s->anchor = kAnchor;
        StoreFloat(kAnchor, 100.0f);
        StoreFloat(kAnchor + 4, 80.0f);
        s->rowHeight = 37.0f;
        s->firstRowY = 20.0f;
        for (int c = 0; c < 3; ++c) {
            s->columnX[c] = 300.0f * float(c);
            s->columnWidth[c] = 120.0f;
            s->columnHeight[c] = 18.0f;
        }
        // Each text sprite shows through a sprite list of one entry, where its place goes.
        for (uint32_t i = 0; i < 30; ++i) {
            s->texts[i] = kSprites + 64 * i;
            const GuestAddress list = kLists + 0x100 * i;
            GuestPtr<TextSprite>(kSprites + 64 * i)->displayTask = list;
            Store32(list + 0x5C, list + 0x80);
        }
        GuestPtr<LeaderboardSlot> slot(kSlot);
        for (uint32_t i = 0; i < 300; ++i) {
            slot->rows[i].rank = i + 1;
            slot->rows[i].rating = 2000000 - 7000 * int64_t(i);
            std::memcpy(slot->rows[i].name, "PLAYER  NAME    ", 16);
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_LeaderboardRefresh(benchmark::State& state) {
    GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        for (int32_t i = 0; i < 10; ++i) {
            game::online::ReadRing300Entry(kSummary, kSlot, 42 + i);
            game::frontend::DrawLeaderboardRow(kNode, kSummary, i);
        }
    }
    state.counters["allocations per refresh"] = allocations.StopPerIteration(state);
    if (LoadFloat(kLists + 0x100 * 29 + 0x84) == 0.0f) state.SkipWithError("the last cell was not placed");
}
BENCHMARK(BM_LeaderboardRefresh);

// ---- host-native: the same ten rows formatted and placed -------------------------------------

struct HostRow {
    uint32_t rank;
    int64_t rating;
    char name[16];
};

void BM_NativeLeaderboardRefresh(benchmark::State& state) {
    HostRow rows[300];
    for (uint32_t i = 0; i < 300; ++i) {
        rows[i].rank = i + 1;
        rows[i].rating = 2000000 - 7000 * int64_t(i);
        std::memcpy(rows[i].name, "PLAYER  NAME    ", 16);
    }
    float places[30][2];
    char text[30][32];
    const float rowHeight = 37.0f, firstRowY = 20.0f, anchorY = 80.0f;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            const HostRow& r = rows[(42 + i) % 300];
            std::snprintf(text[3 * i], 32, "%d", int(r.rank));
            size_t n = 0;
            while (n < 16 && r.name[n] != 0) {
                text[3 * i + 1][n] = r.name[n];
                ++n;
            }
            while (n > 0 && text[3 * i + 1][n - 1] == ' ') --n;
            text[3 * i + 1][n] = 0;
            const int32_t rating = int32_t(uint32_t(uint64_t(r.rating)));
            std::snprintf(text[3 * i + 2], 32, "%d", rating < 0 ? 0 : rating > 999999 ? 999999 : rating);
            for (int c = 0; c < 3; ++c) {
                const float e = (rowHeight - 18.0f) * 0.5f + rowHeight * float(i);
                const float top = anchorY + firstRowY + (rowHeight * 0.5f + (e - 1.0f));
                const float x = 300.0f * float(c);
                places[3 * i + c][0] = c == 0 ? 40.0f + x + 60.0f : c == 1 ? 300.0f + x : 40.0f + x + 120.0f;
                places[3 * i + c][1] = top;
            }
        }
        benchmark::DoNotOptimize(places);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_NativeLeaderboardRefresh);

}  // namespace leaderboard_bench

ZUK_BENCH_RATIO(BM_LeaderboardRefresh, BM_NativeLeaderboardRefresh, 3.0);
// The refresh allocates nothing.
ZUK_BENCH_COUNT(BM_LeaderboardRefresh, "allocations per refresh", 0);
