// One frame of a move list page: four rows (a command string of twelve
// glyphs, a name, a description with command notation, two marks), the
// frame every page shares and the page's scroll bar. The baseline is
// host-native code that reads the same moves from host arrays and makes the
// same print and draw calls (the shared frame through the same routine).
// Goals: at most 2 times the baseline, and a small share of the 16.7 ms
// frame; the frames allocate nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/flow/move_list/move_list_draw.h"
#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"
#include "game/render/view_records.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace move_list_bench {
using namespace guest;
using namespace game::fight;
using game::framework::Float4;

constexpr GuestAddress kTables = 0x20000000, kLayout = 0x20008000, kImage = 0x20009000, kView = 0x2000C000;
constexpr GuestAddress kMoves = 0x20010000, kScratch = 0x20018000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr int kMovesPerPage = 8;

const char* const kCommand = "BDGIKLMPSTUB";
const char* const kName = "Rising Knee Strike";
const char* const kDescription = "Hold;[1-2a] then [K-]";
const char* const kMarks[2] = {"K", "P"};

// Every format the page prints through: a two-glyph text each.
const GuestAddress kFormats[] = {0x82006C50, 0x82006C3C, 0x82006C1C, 0x82006C20, 0x82006C34, 0x82006C08, 0x82006C04,
                                 0x82006920, 0x82006BF8, 0x82006BE4, 0x82006BC0, 0x82006820, 0x82006BB8, 0x82006BA4,
                                 0x82006EE4, 0x82006ED4, 0x82006EC4, 0x82006DB0, 0x82006DBC, 0x82006DC4, 0x82006EBC,
                                 0x8200684C, 0x82006838, 0x8200686C, 0x8200685C};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<game::flow::MoveListRecord> record = game::flow::MoveListRecordOf(0);

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        Store32(kView + game::render::kViewNumberOffset, 1);
        for (GuestAddress f : kFormats) std::memcpy(HostPtr(f), "ab", 3);
        for (auto [a, v] : std::initializer_list<std::pair<GuestAddress, float>>{{0x82006C68, 600.0f},
                                                                                 {0x820067B8, 10.0f},
                                                                                 {0x82003F68, 1.0f},
                                                                                 {0x82003F2C, 2.0f},
                                                                                 {0x8200091C, 4.0f},
                                                                                 {0x820068D0, 40.0f},
                                                                                 {0x82003F64, 4.0f},
                                                                                 {0x82003FB4, 0.5f},
                                                                                 {0x82006E98, 80.0f},
                                                                                 {0x82006E64, 120.0f},
                                                                                 {0x82006E78, 64.0f},
                                                                                 {0x82005080, 90.0f},
                                                                                 {0x82006E5C, 256.0f},
                                                                                 {0x82006E7C, 700.0f}})
            StoreFloat(a, v);
        for (uint32_t c = 0; c < 4; ++c)
            *GuestPtr<Float4>(0x824F8A60 + 16 * c) = Float4{0.2f * float(c), 0.3f, 0.4f, 0.8f};
        // The moves: one pool for commands and marks, one for the language-1
        // names and descriptions, each move's offsets the same.
        const GuestAddress pool = kMoves, names = kMoves + 0x400, offsets = kMoves + 0x800, marks = kMoves + 0x900;
        const GuestAddress page = kMoves + 0xA00;
        uint32_t at = 1;
        auto put = [&](GuestAddress base, uint32_t& p, const char* s) {
            const uint32_t o = p;
            std::memcpy(HostPtr(base + p), s, std::strlen(s) + 1);
            p += uint32_t(std::strlen(s)) + 1;
            return uint16_t(o);
        };
        const uint16_t command = put(pool, at, kCommand), markA = put(pool, at, kMarks[0]),
                       markB = put(pool, at, kMarks[1]);
        uint32_t nameAt = 1;
        const uint16_t name = put(names, nameAt, kName), description = put(names, nameAt, kDescription);
        for (uint32_t b = 0; b < kMovesPerPage; ++b) {
            Store16(offsets + 2 * b, command);
            Store16(offsets + 0x20 + 2 * b, name);
            Store16(offsets + 0x40 + 2 * b, description);
            Store16(marks + 2 * b, markA);
            Store16(marks + 0x20 + 2 * b, markB);
            Store16(marks + 0x40 + 2 * b, 0);
        }
        Store16(page, kMovesPerPage);
        for (uint32_t i = 0; i < kMovesPerPage; ++i) Store16(page + 6 + 4 * i, uint16_t(i));
        game::flow::MoveListRefSizes& sizes = game::flow::g_moveListRefSizes[0];
        auto ref = [&](int32_t k, GuestAddress a, uint32_t size) { record->dataRefs[k] = a, sizes.refs[k] = size; };
        ref(game::flow::kMoveListCommandPoolRef, pool, at);
        ref(game::flow::kMoveListNamePoolRef + 1, names, nameAt);
        ref(game::flow::kMoveListCommandOffsetsRef, offsets, 2 * kMovesPerPage);
        ref(game::flow::kMoveListNameOffsetsRef + 1, offsets + 0x20, 2 * kMovesPerPage);
        ref(game::flow::kMoveListDescriptionRef + 1, offsets + 0x40, 2 * kMovesPerPage);
        for (int32_t k = 0; k < 3; ++k)
            ref(game::flow::kMoveListMarkRef + k, marks + 0x20 * uint32_t(k), 2 * kMovesPerPage);
        for (int32_t p = 0; p < kMovesPerPage; ++p)
            record->pageTables[p] = page, sizes.pages[p] = 4 + 4 * kMovesPerPage;
        record->fighter = GetFighterRecord(0).Address();
        record->page = 1, record->firstItem[1] = 2, record->cursorRow = 1;
        Store32(0x825A0308, 1);
        std::memcpy(HostPtr(::game::image::kMoveDescriptionEscape), "ESCAPESTRING14", 14);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_MoveListPageFrame(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        game::flow::DrawMoveListPage(world.record.Address());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_MoveListPageFrame);

// ---- host-native: the moves in host arrays, the same calls ----

const GuestAddress& kPrint = kRegisteredEntry<&game::render::DebugPrint>.address;
const GuestAddress& kExtent = kRegisteredEntry<&game::render::DebugTextExtent>.address;

uint64_t Slot(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
template <typename... Args>
float NativeMeasure(GuestAddress format, Args... args) {
    const GuestAddress w = kScratch + 0x7F0, h = kScratch + 0x7F4;
    Store32(w, 0), Store32(h, 0);
    CallGuest<void>(kExtent, w, h, format, args...);
    return LoadFloat(w);
}
// A host string where the printers read it.
GuestAddress Place(GuestAddress at, const char* s, size_t n) {
    std::memcpy(HostPtr(at), s, n);
    Store8(at + uint32_t(n), 0);
    return at;
}

struct NativeGlyphs {
    char glyph[21];
    uint32_t colour[20];
    size_t n;
};
char NativeGlyph(char c) {
    static const char from[] = "BDGIKLMPSTU", to[] = "bauiklmswth";
    const char* p = std::strchr(from, c);
    return p && c ? to[p - from] : c;
}

void NativeRow(const NativeGlyphs& g, const uint8_t* converted, size_t convertedLength, const uint32_t* markColours,
               const char* marks, int32_t number, float x, float y) {
    const float y1 = y + 2.0f;
    const uint64_t depth = Load64(0x82006C60), scale = Load64(0x82006830);
    const float right = x + 600.0f - 10.0f;
    const GuestAddress glyphs = Place(kScratch, g.glyph, g.n);
    const float left = right - NativeMeasure(GuestAddress{0x82006C50}, glyphs);
    CallGuest<void>(kPrint, GuestAddress{0x82006C3C}, Slot(left), Slot(y1), depth, uint32_t{0xFFFFFFFF});
    float gx = left;
    for (size_t i = 0; i < g.n; ++i) {
        const uint32_t c = uint8_t(g.glyph[i]);
        const float advance = NativeMeasure(GuestAddress{0x82006C1C}, c);
        CallGuest<void>(kPrint, GuestAddress{0x82006C20}, Slot(gx), Slot(y1), depth, scale, scale,
                        uint32_t{0xFFFFFFFF});
        CallGuest<void>(kPrint, GuestAddress{0x82006C34}, g.colour[i], c);
        gx += advance;
    }
    CallGuest<void>(kPrint, GuestAddress{0x82006C08}, Slot(x + 4.0f), Slot(y1), depth, uint32_t{0xFFFFFFFF},
                    uint32_t(number));
    CallGuest<void>(kPrint, GuestAddress{0x82006C04});
    const GuestAddress name = Place(kScratch + 0x100, kName, std::strlen(kName));
    const float xn = x + 40.0f, available = left - xn - 4.0f;
    const GuestAddress w = kScratch + 0x7F0, h = kScratch + 0x7F4;
    CallRegistered<&game::render::DebugTextExtentText>(w, h, name);
    if (available > LoadFloat(w)) CallGuest<void>(kPrint, GuestAddress{0x82006920}, Slot(xn), Slot(y1), -1, name);
    CallGuest<void>(kPrint, GuestAddress{0x82006BE4}, Slot(x), Slot(y), depth, uint32_t{0xFFFFFFFF});
    std::memcpy(HostPtr(kScratch + 0x200), converted, convertedLength + 1);
    CallGuest<void>(kPrint, GuestAddress{0x82006BC0}, Slot(x), Slot(y), depth);
    CallGuest<void>(kPrint, GuestAddress{0x82006820}, kScratch + 0x200);
    CallGuest<void>(kPrint, GuestAddress{0x82006BB8}, depth);
    for (int k = 0; k < 2; ++k)
        CallGuest<void>(kPrint, GuestAddress{0x82006BA4}, Slot(x + 600.0f), Slot(y1 + float(k)), scale, scale,
                        markColours[k], uint32_t(uint8_t(marks[k])));
}

void BM_NativeMoveListPageFrame(benchmark::State& state) {
    World& world = GetWorld();
    NativeGlyphs g{};
    g.n = std::min<size_t>(std::strlen(kCommand), 20);
    for (size_t i = 0; i < g.n; ++i) {
        g.glyph[i] = NativeGlyph(kCommand[i]);
        g.colour[i] = game::flow::GetCommandLetterColour(0, uint8_t(g.glyph[i]));
    }
    uint8_t converted[256];
    const uint32_t length = game::flow::ConvertMoveDescription(reinterpret_cast<const uint8_t*>(kDescription),
                                                               uint32_t(std::strlen(kDescription)), converted, 256);
    const char marks[2] = {'k', 's'};
    const uint32_t markColours[2] = {game::flow::GetCommandLetterColour(0, 'k'),
                                     game::flow::GetCommandLetterColour(0, 's')};
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        // The same glyph work each frame as the page: map and colour them.
        for (size_t i = 0; i < g.n; ++i) g.glyph[i] = NativeGlyph(kCommand[i]);
        for (int i = 0; i < 4; ++i)
            NativeRow(g, converted, length, markColours, marks, 3 + i, 80.0f, 120.0f + 64.0f * i);
        game::flow::DrawMoveListFrame(world.record.Address());
        GuestPtr<game::render::PanelDescription> panel(kScratch + 0x400);
        panel->x = 0.0f, panel->y = 120.0f, panel->width = 16.0f, panel->height = 256.0f;
        game::render::DrawGradientPanel(panel, 0, 0);
        CallRegistered<&game::render::DrawScreenRectColour>(0.0f, 120.0f + 2.0f * 32.0f, 0.0f, 8.0f, 128.0f,
                                                            GuestPtr<Float4>(0x824F8A90), 0u);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_NativeMoveListPageFrame);

ZUK_BENCH_RATIO(BM_MoveListPageFrame, BM_NativeMoveListPageFrame, 2.0);
ZUK_BENCH_FRAME_SHARE(BM_MoveListPageFrame, 0.05);
ZUK_BENCH_COUNT(BM_MoveListPageFrame, "allocations per frame", 0);

}  // namespace move_list_bench
