// A frame of the menu engine on a 20-row page with every row kind (measuring,
// the row under the cursor, the rows drawn, the panel) set against the same
// number of debug-text extent and print calls made directly, with the same
// label format and a label of the page: the engine's own work may cost at
// most half again what its text calls cost (goal 1.5). A second pair sets
// the frame against one frame at 60 Hz: goal under 2%.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "bench/text_table.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/render/draw/command_list.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace menu_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;
constexpr uint32_t kNodes = 64;
constexpr GuestAddress kData = 0x20400000;

// Counts the debug-text calls of one menu frame, forwarding each.
GuestRoutine g_print = nullptr, g_extent = nullptr;
uint32_t g_prints = 0, g_extents = 0;
void CountPrint(GuestContext& context, uint8_t* base) {
    ++g_prints;
    g_print(context, base);
}
void CountExtent(GuestContext& context, uint8_t* base) {
    ++g_extents;
    g_extent(context, base);
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<ScreenWork> screen;
    GuestAddress label = 0, prefix = 0;
    uint32_t prints = 0, extents = 0;

    GuestAddress Take(uint32_t size) {
        GuestAddress at = next;
        std::memset(HostPtr(at), 0, size);
        next += (size + 15) & ~15u;
        return at;
    }
    GuestAddress Text(const std::string& s) {
        GuestAddress at = Take(static_cast<uint32_t>(s.size() + 1));
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        return at;
    }
    void Strings(GuestAddress at, const char* s) { std::memcpy(HostPtr(at), s, std::strlen(s) + 1); }

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007C8, 1.0f},  {0x820007D0, 0.5f},  {0x820007D8, 2.0f},  {0x82000958, 1.0f},   {0x82006808, 12.0f},
            {0x8200680C, 20.0f}, {0x82006804, 4.0f},  {0x8200DED4, 10.0f}, {0x82004194, 8.0f},   {0x820067F8, 30.0f},
            {0x820067FC, 40.0f}, {0x82006800, 50.0f}, {0x820067B8, 16.0f}, {0x820067AC, 100.0f}, {0x820067B0, 2.0f},
            {0x820067B4, 0.5f},  {0x82003F68, 0.75f}, {0x82006940, 0.3f},  {0x8200693C, 0.6f},   {0x82003F90, 0.25f},
        };
        for (const auto& [at, value] : floats) StoreFloat(at, value);
        Strings(0x8200552C, "%s");
        Strings(0x820067DC, "%s%s");
        Strings(0x820067E4, "%s%d");
        Strings(0x82006820, "%s");
        Strings(0x82006920, "%d %d %d %s");  // label: position (as bits), colour, text
        Store32(0x82577CD4, 1);
        // Kind-1 texts in language 0.
        std::vector<std::string> texts = {"Alpha", "Bravo", "Charlie", "Delta",  "Echo", "Foxtrot",
                                          "Golf",  "Hotel", "India",   "Juliet", "Kilo", "Lima"};
        zuk::bench::InstallKindOneTexts(texts, [this](uint32_t size) { return Take(size); });

        GuestPtr<game::framework::TaskManager> manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        const GuestAddress pad = Take(136);
        StartScreenManager(0, pad);
        const int32_t id = OpenScreenWithSound(Page(), pad);
        screen = GuestPtr<ScreenWork>(Screens()->workAreas[id]);
        screen->inputEnable = 1;
        screen->cursor = 1;
        label = Text("CHARLIE");
        prefix = Text("");

        // Count the text calls of one frame.
        g_print = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugPrint), CountPrint);
        g_extent = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugTextExtent), CountExtent);
        UpdateMenuScreen(screen);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugPrint), g_print);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::DebugTextExtent), g_extent);
        prints = g_prints;
        extents = g_extents;
    }

    GuestAddress Variable(uint32_t value = 0) {
        GuestAddress v = Take(8);
        Store32(v, value);
        return v;
    }
    static uint32_t T(uint32_t n) { return 0x01000000u + n; }

    // Twenty rows, every kind, each with its item.
    GuestPtr<ScreenDescriptor> Page() {
        GuestAddress optionTable = Take(16);
        for (uint32_t i = 0; i < 4; ++i) Store32(optionTable + 4 * i, 10 * (i + 1));
        GuestPtr<MenuSpinnerItem> spinner(Take(sizeof(MenuSpinnerItem)));
        spinner->variable = Variable(3);
        spinner->highest = 99;
        spinner->step = 1;
        spinner->helpFlag = 1;
        spinner->helpText = T(2);
        GuestPtr<MenuValueItem> toggle(Take(sizeof(MenuValueItem)));
        toggle->variable = Variable();
        toggle->type = 4;
        GuestPtr<MenuOptionItem> option(Take(sizeof(MenuOptionItem)));
        option->variable = Variable(20);
        option->type = 4;
        option->count = 4;
        option->optionText = T(1);
        option->optionTable = optionTable;
        option->flags = 0x8;
        GuestPtr<MenuOptionItem> real(Take(sizeof(MenuOptionItem)));
        real->variable = Variable();
        real->type = 8;
        real->highestFloat = 10.0f;
        real->stepFloat = 0.5f;
        GuestPtr<MenuOptionItem> compact(Take(sizeof(MenuOptionItem)));
        compact->variable = Variable();
        compact->type = 1;
        compact->flags = 0x80;
        compact->count = 20;
        GuestPtr<ListRecord> list(Take(sizeof(ListRecord)));
        list->lastIndex = 3;
        list->textIdBase = T(5);
        GuestAddress spacer = Take(4);
        StoreFloat(spacer, 0.5f);
        GuestPtr<ScreenDescriptor> sub(Take(sizeof(ScreenDescriptor)));
        sub->titleText = T(10);
        const std::pair<uint32_t, GuestAddress> rows[20] = {
            {kRowHeading, 0},
            {kRowSpinner, spinner.Address()},
            {kRowSwitch, toggle.Address()},
            {kRowOption, option.Address()},
            {kRowOption, real.Address()},
            {kRowBlank, 0},
            {kRowCommand, Take(sizeof(MenuCommandItem))},
            {kRowCall, Take(sizeof(MenuCallItem))},
            {kRowTask, Take(sizeof(MenuTaskItem))},
            {kRowSubPage, sub.Address()},
            {kRowBack, Take(sizeof(MenuBackItem))},
            {kRowScreenText, 0},
            {kRowBlank2, 0},
            {kRowList, list.Address()},
            {kRowHeading2, 0},
            {kRowSpacer, spacer},
            {kRowOption, compact.Address()},
            {kRowSpinner, Take(sizeof(MenuSpinnerItem))},
            {kRowSwitch, Take(sizeof(MenuValueItem))},
            {kRowBack, Take(sizeof(MenuBackItem))},
        };
        GuestAddress entries = Take(21 * sizeof(MenuEntry));
        for (uint32_t r = 0; r < 20; ++r) {
            GuestPtr<MenuEntry> e(entries + 32 * r);
            e->kind = rows[r].first;
            e->item = rows[r].second;
            e->text = T(1 + r % 12);
            e->availability = 1;
        }
        GuestPtr<MenuEntry>(entries + 32 * 20)->kind = kRowEnd;
        GuestPtr<ScreenDescriptor> page(Take(sizeof(ScreenDescriptor)));
        page->entries = entries;
        page->anchorX = 100.0f;
        page->anchorY = 50.0f;
        page->width = 0.5f;
        page->height = 100.0f;
        page->openKind = 4;
        page->closeKind = 4;
        page->openFrames = 1;
        page->closeFrames = 1;
        page->inputEnableValue = 1;
        return page;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

uint64_t Bits(double v) {
    uint64_t out;
    std::memcpy(&out, &v, 8);
    return out;
}

void BM_UpdateMenuScreen(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        benchmark::DoNotOptimize(UpdateMenuScreen(world.screen));
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_UpdateMenuScreen);

// The frame's count of extents and prints, made directly with a label.
void BM_MenuTextCallsDirect(benchmark::State& state) {
    World& world = GetWorld();
    GuestStackFrame frame(16);
    const GuestAddress extent = frame.Take(8);
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        for (uint32_t i = 0; i < world.extents; ++i)
            CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugTextExtent), extent, extent + 4,
                            GuestAddress{0x820067DC}, world.prefix, world.label);
        for (uint32_t i = 0; i < world.prints; ++i)
            CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), GuestAddress{0x82006920}, Bits(110.0),
                            Bits(56.0 + i), uint32_t{0xF8F8F8FF}, world.label);
        benchmark::DoNotOptimize(LoadFloat(extent));
    }
}
BENCHMARK(BM_MenuTextCallsDirect);

}  // namespace menu_bench

ZUK_BENCH_RATIO(BM_UpdateMenuScreen, BM_MenuTextCallsDirect, 1.5);
ZUK_BENCH_FRAME_SHARE(BM_UpdateMenuScreen, 0.02);
// A menu frame allocates nothing.
ZUK_BENCH_COUNT(BM_UpdateMenuScreen, "allocations per frame", 0);
