// One frame of the mode-select hub (its update and its drawing) with seven
// rows on the first list and the second panel previewing the cursor row's
// sub-list of three rows, set against host-native code making the same
// debug-text extent, print and polygon calls with the same formats and
// labels. Goal: at most 2 times the baseline; and the frames allocate
// nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "bench/text_table.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/progress/storage_job.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace menu_hub_bench {
using namespace guest;
using namespace game::frontend;
using game::flow::kLanguageWordAddress;
using game::framework::Float4;
using game::framework::TaskNode;
using game::frontend::menu::Bits;
using game::progress::kActiveUserIndexAddress;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;
constexpr GuestAddress kData = 0x20400000;
constexpr uint32_t kNodes = 16;
constexpr int32_t kRows = 7, kSubRows = 3;

// The formats the drawing uses.
constexpr GuestAddress kMeasureFormat = 0x82007580, kCursorFormat = 0x8200CD28, kRowFormat = 0x8200CD10;
constexpr GuestAddress kPanelRowFormat = 0x8200CC94, kSuffixSubList = 0x8200CC7C, kSuffixOther = 0x8200CC80;

int32_t ListCursor(GuestAddress list) { return GuestPtr<MenuHubList>(list)->cursor; }
GUEST_ROUTINE(ListCursor);
int32_t Available() { return 1; }
GUEST_ROUTINE(Available);

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<MenuHubTask> hub;
    GuestPtr<game::frontend::SelectResidentBlock> block;
    GuestAddress subTable = 0, labelBuffer = 0, extent = 0;

    GuestAddress Take(uint32_t size) {
        GuestAddress at = next;
        std::memset(HostPtr(at), 0, size);
        next += (size + 15) & ~15u;
        return at;
    }
    void Strings(GuestAddress at, const char* s) { std::memcpy(HostPtr(at), s, std::strlen(s) + 1); }

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        const std::pair<GuestAddress, float> floats[] = {
            {0x820067A0, 0.05f}, {0x820007DC, 0.25f},  {0x82000930, 1.0f},   {0x82006CF4, 1e9f},   {0x82003D10, 320.0f},
            {0x8200B768, 40.0f}, {0x82003FE0, 0.5f},   {0x8200A4A4, 300.0f}, {0x8200CD64, 260.0f}, {0x8200CD58, 120.0f},
            {0x8200CD54, 24.0f}, {0x8200B784, 200.0f}, {0x82003F3C, 10.0f},  {0x8200CD5C, 6.0f},   {0x82003F64, 0.25f},
            {0x8200CE04, 4.0f},  {0x820040EC, 0.01f},  {0x82003D04, 3.0f},   {0x82007ADC, 0.02f},  {0x82000924, 12.0f},
            {0x82003F48, 4.0f},  {0x820068C0, 20.0f},  {0x820040F0, 6.0f},
        };
        for (const auto& [at, value] : floats) StoreFloat(at, value);
        // Formats without escapes: the calls, not the formatting, are measured.
        for (GuestAddress at : {kMeasureFormat, kCursorFormat, kRowFormat, kPanelRowFormat, GuestAddress{0x8200CD40},
                                GuestAddress{0x8200CC8C}, GuestAddress{0x8200CCAC}})
            Strings(at, "MODE");
        Strings(kSuffixSubList, " >");
        Strings(kSuffixOther, "");
        // Kind-1 texts in language 0: the rows', the sub-rows' and the title's (id 0xE6).
        std::vector<std::string> texts(0xE7);
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = "Mode " + std::to_string(i);
        zuk::bench::InstallKindOneTexts(texts, [this](uint32_t size) { return Take(size); });
        Store32(kLanguageWordAddress, 0);

        GuestPtr<game::framework::TaskManager> manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        GuestPtr<TaskNode> node = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        game::framework::Scheduler()->current = node;
        hub = GuestPtr<MenuHubTask>(node.Address());
        block = GuestPtr<game::frontend::SelectResidentBlock>(Take(sizeof(game::frontend::SelectResidentBlock)));
        hub->block = block.Address();
        for (int i = 0; i < 6; ++i) block->highlightColours[i] = {1.0f, 1.0f, 1.0f, i == 2 || i == 3 ? 1.0f : 0.0f};

        const GuestAddress listClass = Take(32);
        Store32(listClass + 16, GUEST_ADDRESS_OF(ListCursor));
        for (uint32_t i = 0; i < kMenuHubListCount; ++i) MenuHubListAt(i)->classWord = listClass;
        subTable = Take(32 * (kSubRows + 1));
        for (int32_t i = 0; i < kRows; ++i) {
            GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(::game::image::kMenuHubTopTable) + i;
            e->text = 0x01000000u + uint32_t(i);
            e->action = 2;
            e->available = GUEST_ADDRESS_OF(Available);
        }
        (GuestPtr<MenuHubEntry>(::game::image::kMenuHubTopTable) + kRows)->text = 0;
        for (int32_t i = 0; i < kSubRows; ++i) {
            GuestPtr<MenuHubEntry> e = GuestPtr<MenuHubEntry>(subTable) + i;
            e->text = 0x01000010u + uint32_t(i);
            e->action = int16_t(i == 0 ? 3 : 20);
            e->available = GUEST_ADDRESS_OF(Available);
        }
        Store32(kMenuHubSubTablesAddress + 8, subTable);
        GuestPtr<MenuHubList> list0 = MenuHubListAt(0);
        list0->entryTable = ::game::image::kMenuHubTopTable;
        list0->firstIndex = 0;
        list0->lastIndex = kRows - 1;
        list0->cursor = 3;
        Hub()->currentList = list0.Address();
        Hub()->depth = 0;
        hub->state = 2;
        hub->lastCursor = 3;
        for (uint32_t p = 0; p < 4; ++p) game::input::PadTime()->input.slots[p].connected = p < 2;
        game::input::PadTime()->input.players[0].held = 1;  // no idle fall-back
        game::input::PadTime()->frameStepFactor = 1.0f;
        Store32(kActiveUserIndexAddress, 0);
        labelBuffer = Take(256);
        extent = Take(16);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_MenuHubFrame(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        UpdateMenuHub(world.hub);
        DrawMenuHub(world.hub);
        benchmark::DoNotOptimize(world.hub->pulse.get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    if (world.hub->state != 2 || MenuHubListAt(0)->cursor != 3) state.SkipWithError("the hub left its list");
}
BENCHMARK(BM_MenuHubFrame);

// ---- host-native: the same text and polygon calls ---------------------------------

// A panel row's label and its suffix in the label buffer, as the hub's draw
// writes them. Out of line: inlined, the compiler takes the buffer and the
// texts (all views into guest memory) for one object that may overlap.
[[gnu::noinline]] void ComposeLabel(char* out, const char* label, const char* suffix) {
    std::snprintf(out, 256, "%s%s", label, suffix);
}

struct NativeRow {
    GuestAddress label;
    int16_t action;
};

void BM_NativeMenuHubFrame(benchmark::State& state) {
    World& world = GetWorld();
    using game::framework::native::AngleSin;
    const GuestAddress extent = world.extent, buffer = world.labelBuffer;
    NativeRow rows[kRows], subRows[kSubRows];
    for (int32_t i = 0; i < kRows; ++i) rows[i] = {game::text::LookupText(0x01000000u + uint32_t(i), 0), 2};
    for (int32_t i = 0; i < kSubRows; ++i)
        subRows[i] = {game::text::LookupText(0x01000010u + uint32_t(i), 0), int16_t(i == 0 ? 3 : 20)};
    const GuestAddress title = game::text::LookupText(0x010000E6, 0);
    auto measure = [&](GuestAddress text) {
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugTextExtent), extent, extent + 4, kMeasureFormat, text);
        return LoadFloat(extent);
    };
    auto print = [](GuestAddress format, float x, float y, uint32_t colour, float scale, GuestAddress text) {
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), format, Bits(x), Bits(y), Bits(0.0f), colour,
                        Bits(scale), Bits(0.0f), text);
    };
    float pulse = 0.0f;
    int32_t cycle = 0;
    Float4 vertices[6];
    const int32_t cursor = 3;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        cycle = (cycle + 1) % 60;
        pulse = (1.0f + AngleSin(float(cycle) * 0.05f)) * 0.25f + 0.5f;
        const float titleWidth = measure(title);
        const float titleScale = titleWidth > 300.0f ? 300.0f / titleWidth : 1.0f;
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrintAt), 320.0f, 40.0f, kMeasureFormat, Bits(titleScale),
                        Bits(1.0f), title);
        for (int32_t i = 0; i < kRows; ++i) {
            const float y = 120.0f + float(i) * 24.0f;
            const float w = measure(rows[i].label);
            const float scale = w > 200.0f ? 200.0f / w : 1.0f;
            const float x = 260.0f - w * scale;
            if (i == cursor) {
                print(kCursorFormat, x, y, 0xFFFF00FFu, scale, rows[i].label);
                const float middle = x + (260.0f - x) * 0.5f + AngleSin(pulse) * 6.0f;
                const float xs[6] = {x, x, middle, middle, 260.0f, 260.0f};
                for (int v = 0; v < 6; ++v) {
                    vertices[v] = {xs[v], v % 2 ? y + 10.0f : y - 10.0f, 0.25f, 1.0f};
                    world.block->highlightVertices[v] = vertices[v];
                }
                game::render::DrawPolygonFloatColours(6, GuestPtr<Float4>(world.block.Address() + 56),
                                                      GuestPtr<Float4>(world.block.Address() + 152), 2, 0.0f);
            } else {
                print(kRowFormat, x, y, 0xC0C0C0FFu, scale, rows[i].label);
            }
        }
        float y = 120.0f;
        for (const NativeRow& row : subRows) {
            const char* label = reinterpret_cast<const char*>(HostPtr(row.label));
            const char* suffix =
                reinterpret_cast<const char*>(HostPtr(row.action < 13 ? kSuffixSubList : kSuffixOther));
            ComposeLabel(reinterpret_cast<char*>(HostPtr(buffer)), label, row.action < 13 ? suffix : "");
            print(kPanelRowFormat, 260.0f, y, 0xC0C0C0FFu, 1.0f, buffer);
            y += 24.0f;
        }
        benchmark::DoNotOptimize(pulse);
    }
}
BENCHMARK(BM_NativeMenuHubFrame);

}  // namespace menu_hub_bench

ZUK_BENCH_RATIO(BM_MenuHubFrame, BM_NativeMenuHubFrame, 2.0);
// A hub frame allocates nothing.
ZUK_BENCH_COUNT(BM_MenuHubFrame, "allocations per frame", 0);
