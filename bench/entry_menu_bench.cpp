// One frame of the entry menu (menu state 0x104 running, no pad): the eight
// entry slots' scales stepping towards their highlight, the entry under the
// cursor lit and the cursor sprites' pulse and place, the heading and the
// description, then the frames of the entry's two link arrows (the sprites'
// own task frames are not this benchmark's). The baseline is host-native code doing the same
// arithmetic on host records and making the same draw calls (the backdrop,
// the arrows' triangles and lines, and as many text-line draws and other
// debug-text prints and extents as the frame makes, counted once). Goal: at most 2 times the baseline; and
// 600 frames allocate nothing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/framework/arena.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_states.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/results/grid_result_task.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "game/sound/music.h"

namespace entry_menu_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::Float4;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kScreenEffect = 0x2000F000;
constexpr GuestAddress kCategoryStates = 0x2000F800;
constexpr GuestAddress kEntries = 0x2000F900;
constexpr GuestAddress kNativeCorners = 0x2000FC00;  // the native arrows' corners
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;
constexpr GuestAddress kWorkArea = 0x21000000;  // arena 0's block: the menus' work area
constexpr uint32_t kNodes = 96;
constexpr int kCategory = 3, kEntryCount = 8, kCursorEntry = 2, kArrows = 2;

const std::pair<GuestAddress, float> kImageFloats[] = {
    {0x820007C8, 1.0f},   {0x820007CC, 0.0f},    {0x820007D0, 0.5f},  {0x820007EC, 255.0f}, {0x820007BC, 6.2831853f},
    {0x820007DC, 0.5f},   {0x82004194, 40.0f},   {0x8200091C, 8.0f},  {0x820042F0, 1.5f},   {0x8200418C, 0.05f},
    {0x82003E60, 8.0f},   {0x82009F8C, 0.5f},    {0x8200A260, 40.0f}, {0x8200A188, 0.25f},  {0x82003D10, 1280.0f},
    {0x8200DED0, 600.0f}, {0x82005004, 40.0f},   {0x82003F68, 0.5f},  {0x820068E8, 10.0f},  {0x82006808, 48.0f},
    {0x820068D0, 40.0f},  {0x82003EA4, 1280.0f}, {0x82009EB8, 64.0f}, {0x82003F2C, 1.0f},
};

// Counts the text calls of one menu frame, forwarding each: the text-line
// draws, and the debug-text prints and extents made outside them.
enum Counted { kPrints, kPrintsAt, kExtents, kLines, kLinesRight, kLinesAt, kCounted };
GuestRoutine g_routines[kCounted] = {};
uint32_t g_counts[kCounted] = {};
int g_depth = 0;
template <Counted C>
void Count(GuestContext& context, uint8_t* base) {
    const bool lines = C >= kLines;
    if (g_depth == 0) ++g_counts[C];
    if (lines) ++g_depth;
    g_routines[C](context, base);
    if (lines) --g_depth;
}
const GuestAddress kCountedAddresses[kCounted] = {
    GUEST_ADDRESS_OF(game::render::DebugPrint),       GUEST_ADDRESS_OF(game::render::DebugPrintAt),
    GUEST_ADDRESS_OF(game::render::DebugTextExtent),  GUEST_ADDRESS_OF(game::text::DrawTextLines),
    GUEST_ADDRESS_OF(game::text::DrawTextLinesRight), GUEST_ADDRESS_OF(game::text::DrawTextLinesAt),
};
const GuestRoutine kCounters[kCounted] = {Count<kPrints>, Count<kPrintsAt>,   Count<kExtents>,
                                          Count<kLines>,  Count<kLinesRight>, Count<kLinesAt>};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<game::framework::TaskManager> manager;
    GuestPtr<TaskNode> root;
    GuestAddress arrows[kArrows] = {0, 0};
    uint32_t counts[kCounted] = {};

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        Store32(kView + game::render::kViewNumberOffset, 1);
        for (const auto& [at, value] : kImageFloats) StoreFloat(at, value);
        std::memset(HostPtr(kScreenEffect), 0, 256);
        Store32(game::framework::kScreenEffectPointerAddress, kScreenEffect);
        game::input::PadTime()->frameStepFactor = 1.0f;
        Store32(0x82577CD4, 1);  // the description's display switch
        GuestPtr<game::framework::NamedArena> arena0(game::flow::kNamedArenaTableAddress);
        arena0->base = kWorkArea;
        arena0->current = kWorkArea;
        manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        root = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);

        // Category 3, opened, with eight entries in a row.
        std::memset(HostPtr(kCategoryStates), 0, 16);
        Store8(kCategoryStates + kCategory, 3);
        ItemMarks()->flags = kCategoryStates;
        std::memset(HostPtr(kEntries), 0, sizeof(CategoryEntryRecord) * kEntryCount);
        for (int e = 0; e < kEntryCount; ++e) {
            GuestPtr<CategoryEntryRecord> r = GuestPtr<CategoryEntryRecord>(kEntries) + e;
            r->x = int16_t(100 + 120 * e);
            r->y = 300;
            for (auto& link : r->links) link[0] = link[1] = -1;
        }
        GuestPtr<CategoryInfoRecord> info = CategoryInfo(kCategory);
        info->entryCount = kEntryCount;
        info->entries = kEntries;

        // The cursor sprites (slots 0 and 1), the entries' (2..9) and their
        // shadows (18..25).
        GuestPtr<be<uint32_t>> slots = MenuSpriteSlots();
        const GuestAddress group = SpawnMenuGroupTask(0.0f, SpriteIdSetAt(0).Address(), 0, 0, 0, root.Address());
        auto sprite = [&](float x, float y, uint32_t element) {
            GuestPtr<MenuSpriteRecord> s(
                SpawnMenuSprite(x, y, 0, element, 0, 1, 1.0f, 0, SpriteIdSetAt(0).Address(), 0, 0, group, 0, 0, 0.5f));
            if (s) s->pulse = 1;
            return s.Address();
        };
        slots[0] = sprite(0.0f, 0.0f, 40);
        slots[1] = sprite(0.0f, 0.0f, 41);
        for (int e = 0; e < kEntryCount; ++e) {
            slots[2 + e] = sprite(float(100 + 120 * e), 300.0f, uint32_t(e));
            slots[18 + e] = sprite(float(104 + 120 * e), 304.0f, uint32_t(20 + e));
        }
        // The entry's two link arrows.
        game::framework::Scheduler()->current = root;
        for (int k = 0; k < kArrows; ++k) {
            GuestPtr<TaskNode> node =
                SpawnTaskWithBaseVtable(root, 0, 1, 0, 0, GUEST_ADDRESS_OF(UpdateArrowMarkerTask), 0);
            if (!node) continue;
            GuestPtr<ArrowMarkerWork> arrow(node.Address() + 80);
            arrow->x = 340.0f;
            arrow->y = 300.0f;
            arrow->phase = 0.0f;
            arrow->direction = 2 + k;
            arrows[k] = node.Address();
        }
        game::framework::Scheduler()->current = GuestPtr<TaskNode>();
        g_frontEndImageData.arrowDepth = 0.5f;
        g_frontEndImageData.arrowW = 1.0f;
        // The arrows' phase limit and start, their angles (left, right: also
        // the corner step) and radius.
        StoreFloat(0x82000924, 8.0f);
        StoreFloat(0x8200092C, 0.0f);
        StoreFloat(0x82009E48, 3.1415927f);
        StoreFloat(0x82009E44, 2.0943951f);
        StoreFloat(0x82003FE0, 6.0f);

        Rewind();
        for (int c = 0; c < kCounted; ++c)
            g_routines[c] = zuk::runtime::ReplaceRoutine(kCountedAddresses[c], kCounters[c]);
        Frame();
        for (int c = 0; c < kCounted; ++c) {
            zuk::runtime::ReplaceRoutine(kCountedAddresses[c], g_routines[c]);
            counts[c] = g_counts[c];
        }
    }
    // The same frame every time: the menu running with the cursor on entry
    // 2, whose slot grows while the others shrink, half-way.
    void Rewind() {
        FrontEndState& s = *FrontEndStateBlock();
        s.menuState = kFlowEntryMenu;
        s.subState = kSubRunning;
        s.category = kCategory;
        s.entry = kCursorEntry;
        s.inputLock = 0;
        for (int e = 0; e < kEntryCount; ++e) {
            StateBanks()->floats[2 + e] = 1.25f;
            StateBanks()->bytes[2 + e] = e == kCursorEntry ? 1 : -1;
        }
        for (GuestAddress a : arrows)
            if (a != 0) GuestPtr<ArrowMarkerWork>(a + 80)->phase = 0.0f;
    }
    void Frame() {
        game::render::ResetCommandList(game::render::CommandList());
        Rewind();
        RunMenuStateStep(0, 0, 0);
        game::framework::SchedulerContextSave save;
        for (GuestAddress a : arrows) {
            game::framework::MakeTaskCurrent(GuestPtr<TaskNode>(a));
            UpdateArrowMarkerTask();
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_EntryMenuFrame(benchmark::State& state) {
    World& world = GetWorld();
    if (world.arrows[kArrows - 1] == 0 || MenuSpriteSlots()[2 + kEntryCount - 1] == 0u) {
        state.SkipWithError("the menu's sprites or arrows were not spawned");
        return;
    }
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        world.Frame();
        benchmark::DoNotOptimize(StateBanks()->floats[2].get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    if (StateBanks()->floats[2 + kCursorEntry] <= 1.25f) state.SkipWithError("the cursor's slot did not grow");
}
BENCHMARK(BM_EntryMenuFrame);

// 600 frames in one go, for their allocation count.
void BM_EntryMenuSixHundredFrames(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state)
        for (int i = 0; i < 600; ++i) world.Frame();
    state.counters["allocations in 600 frames"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_EntryMenuSixHundredFrames);

// The sound calls of the result task answer 0 at once: the benchmark counts
// the task's own allocations.
void AnswerZero(GuestContext& context, uint8_t*) { context.r3 = 0; }

// 600 frames of the grid result task from its spawn (with the menu's tasks
// beside it): the delay, the count-up of a large result, the band line.
void BM_GridResultTaskSixHundredFrames(benchmark::State& state) {
    World& world = GetWorld();
    GuestRoutine saved[5];
    const GuestAddress sounds[5] = {
        GUEST_ADDRESS_OF(game::sound::PlaySoundEffect), GUEST_ADDRESS_OF(game::sound::PlayMusicTrack),
        GUEST_ADDRESS_OF(game::sound::PlayMusicForMode), GUEST_ADDRESS_OF(game::sound::SetEffectLevelClamped),
        GUEST_ADDRESS_OF(game::sound::SetMusicVolume)};
    for (int i = 0; i < 5; ++i) saved[i] = zuk::runtime::ReplaceRoutine(sounds[i], AnswerZero);
    StoreFloat(0x820070E4, 20.0f);  // the wait before the count
    StoreFloat(0x82009E8C, 5000.0f);
    FrontEndStateBlock()->settings = kSettingsBlockAddress;
    GuestPtr<FrontEndSettingsBlock> profile(kSettingsBlockAddress);
    int32_t counted = 0;
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        GuestPtr<GridResultTask> t(
            SpawnTaskWithBaseVtable(world.root, 0x80, 1, 0, 0, GUEST_ADDRESS_OF(UpdateGridResultTask), 0).Address());
        if (!t) break;
        t->delay = 8;
        t->result = 0;
        t->points = 400000;
        t->currency = 300000;
        t->pointsBefore = 1000;
        t->currencyBefore = 2000;
        t->bandChanged = 1;
        t->unlockedSlot = -1;
        profile->settingsWord = 401000;
        profile->funds = 302000;
        for (int i = 0; i < 600; ++i) {
            game::render::ResetCommandList(game::render::CommandList());
            game::framework::RunTaskList(world.manager);
        }
        counted = t->frameCount;
        GuestPtr<TaskNode>(t.Address())->state = game::framework::kTaskStateFinish;
        game::framework::RunTaskList(world.manager);
    }
    state.counters["allocations in 600 frames"] = allocations.StopPerIteration(state);
    for (int i = 0; i < 5; ++i) zuk::runtime::ReplaceRoutine(sounds[i], saved[i]);
    if (counted < 600) state.SkipWithError("the result task did not run its 600 frames");
}
BENCHMARK(BM_GridResultTaskSixHundredFrames);

// ---- host-native: the same arithmetic on host records, the same draw calls ----

struct NativeSlot {
    float value;
    int8_t direction;
    float scaleX, scaleY;
    uint8_t scaleForm;
    float colour[4];
};

struct NativeArrow {
    float x, y, phase;
    int direction;
};

const GuestAddress& kPrint = kRegisteredEntry<&game::render::DebugPrint>.address;
const GuestAddress& kPrintAt = kRegisteredEntry<&game::render::DebugPrintAt>.address;
const GuestAddress& kExtent = kRegisteredEntry<&game::render::DebugTextExtent>.address;
const GuestAddress& kLinesLeft = kRegisteredEntry<&game::text::DrawTextLines>.address;
const GuestAddress& kLinesRightAddress = kRegisteredEntry<&game::text::DrawTextLinesRight>.address;
const GuestAddress& kLinesAtAddress = kRegisteredEntry<&game::text::DrawTextLinesAt>.address;

void BM_NativeEntryMenuFrame(benchmark::State& state) {
    World& world = GetWorld();
    const uint32_t* counts = world.counts;
    if (counts[kLines] + counts[kLinesRight] + counts[kLinesAt] == 0) {
        state.SkipWithError("the menu frame drew no text");
        return;
    }
    // The entry's heading text stands for every text the frame draws.
    const GuestAddress label = game::text::LookupText(0x0C000001, 0);
    const GuestAddress format = 0x8200552C;  // "%s"
    std::memcpy(HostPtr(format), "%s", 3);
    NativeSlot slots[kEntryCount];
    NativeArrow arrows[kArrows];
    const float high = LoadFloat(0x820042F0), step = LoadFloat(0x8200418C), rising = LoadFloat(0x82003F2C);
    const float dim = LoadFloat(0x820007D0), dimAlpha = LoadFloat(0x820007C8);
    const float angleScale = LoadFloat(0x820007BC), pulseScale = LoadFloat(0x820007DC);
    float cursor[2][3] = {};
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        for (int e = 0; e < kEntryCount; ++e) slots[e] = {1.25f, int8_t(e == kCursorEntry ? 1 : -1), 1, 1, 1, {}};
        for (int k = 0; k < kArrows; ++k) arrows[k] = {340.0f, 300.0f, 0.0f, 2 + k};
        // The heading and the description: their text calls.
        for (uint32_t i = 0; i < counts[kPrints]; ++i) CallGuest<void>(kPrint, format, label);
        for (uint32_t i = 0; i < counts[kPrintsAt]; ++i) CallGuest<void>(kPrintAt, 40.0f, 40.0f, format, label);
        for (uint32_t i = 0; i < counts[kExtents]; ++i)
            CallGuest<void>(kExtent, kNativeCorners, kNativeCorners + 4, format, label);
        for (uint32_t i = 0; i < counts[kLines]; ++i) CallGuest<float>(kLinesLeft, 40.0f, 600.0f, format, label);
        for (uint32_t i = 0; i < counts[kLinesRight]; ++i)
            CallGuest<float>(kLinesRightAddress, 1200.0f, 600.0f, format, label);
        for (uint32_t i = 0; i < counts[kLinesAt]; ++i)
            CallGuest<float>(kLinesAtAddress, 640.0f, 300.0f, format, label);
        game::render::DrawScreenRectAt(0.0f, 40.0f, 0.25f, 1280.0f, 600.0f, 6, 2);
        // The slots' scales and colours.
        for (int e = 0; e < kEntryCount; ++e) {
            NativeSlot& s = slots[e];
            float v = s.direction > 0 ? std::fma(step, rising, s.value) : s.value - step;
            v = v < 1.0f ? 1.0f : (v > high ? high : v);
            s.value = v;
            s.scaleX = s.scaleY = v;
            s.scaleForm = v == 1.0f ? 1 : 2;
            const float grey = e == kCursorEntry ? 1.0f : dim, alpha = e == kCursorEntry ? 1.0f : dimAlpha;
            s.colour[0] = s.colour[1] = s.colour[2] = grey;
            s.colour[3] = alpha;
        }
        // The cursor's pulse and place.
        const uint32_t t = game::input::PadTime()->frameCounter;
        const int32_t period = 40;
        const float alpha = (1.0f + std::sin(angleScale * float(t % period) / float(period))) * pulseScale;
        for (int c = 0; c < 2; ++c) {
            cursor[c][0] = float(100 + 120 * kCursorEntry) + 8.0f;
            cursor[c][1] = 300.0f + 8.0f;
            cursor[c][2] = c == 0 ? 1.0f : alpha;
        }
        // The arrows: three corners each, a triangle and its three lines.
        for (NativeArrow& a : arrows) {
            a.phase += 0.5f;
            if (a.phase > 8.0f) a.phase = 0.0f;
            const float angle = a.direction == 2 ? 3.1415927f : 2.0943951f;
            const float cx = a.direction == 2 ? a.x - a.phase : a.x + a.phase;
            for (int k = 0; k < 3; ++k) {
                const float c = angle + float(k) * 2.0943951f;
                const GuestAddress corner = kNativeCorners + 16 + 16 * uint32_t(k);
                StoreFloat(corner, cx + std::cos(c) * 6.0f);
                StoreFloat(corner + 4, a.y + std::sin(c) * 6.0f);
                StoreFloat(corner + 8, 0.5f);
                StoreFloat(corner + 12, 1.0f);
            }
            GuestPtr<Float4> p(kNativeCorners + 16);
            game::render::DrawTriangle(p + 0, p + 1, p + 2, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0u, 1.0f);
            for (int k = 0; k < 3; ++k) game::render::DrawLine(p + k, p + (k + 1) % 3, 0x0000FFFFu, 0u);
        }
        benchmark::DoNotOptimize(slots[0].value);
        benchmark::DoNotOptimize(cursor[1][2]);
    }
}
BENCHMARK(BM_NativeEntryMenuFrame);

}  // namespace entry_menu_bench

ZUK_BENCH_RATIO(BM_EntryMenuFrame, BM_NativeEntryMenuFrame, 2.0);
// A menu frame allocates nothing, nor do 600 of them.
ZUK_BENCH_COUNT(BM_EntryMenuFrame, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_EntryMenuSixHundredFrames, "allocations in 600 frames", 0);
ZUK_BENCH_COUNT(BM_GridResultTaskSixHundredFrames, "allocations in 600 frames", 0);
