// One frame of a category page: 64 menu sprites stepping their pulse, fade
// and glide through the task runner, then the page's heading and its
// description box, and two information tasks (a category's name and counts,
// the points and currency panel). The baseline is host-native code doing the
// same arithmetic on host records and making the same drawing calls. Goal: at
// most 2 times the baseline; and the frames allocate nothing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/framework/task_runner.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/input/pad_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace menu_page_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kScreenEffect = 0x2000F000;
constexpr GuestAddress kMove = 0x2000F800;
constexpr GuestAddress kColour = 0x2000FC00;      // the native box's colour
constexpr GuestAddress kInfoBlocks = 0x2000FD00;  // the category panel's two blocks
constexpr GuestAddress kExtentOut = 0x2000FE00;   // the native points panel's measure
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;
constexpr uint32_t kNodes = 96;
constexpr int kSprites = 64;

const std::pair<GuestAddress, float> kImageFloats[] = {
    {0x820007C8, 1.0f},    {0x820007CC, 0.0f},   {0x820007D0, 0.5f},    {0x820007EC, 255.0f}, {0x820007BC, 6.2831853f},
    {0x82005004, 40.0f},   {0x82009F6C, 0.125f}, {0x82009F70, 0.25f},   {0x82009F74, 0.875f}, {0x82009F78, 200.0f},
    {0x820068E8, 10.0f},   {0x82006BF4, 11.0f},  {0x82006FF8, 640.0f},  {0x82006808, 48.0f},  {0x82009F18, 32.0f},
    {0x820068D0, 40.0f},   {0x820079C8, 600.0f}, {0x820068A8, 1200.0f}, {0x82009F60, 580.0f}, {0x82006CC4, 0.5f},
    {0x82003EA4, 1280.0f}, {0x82009EB8, 64.0f},  {0x82003F68, 0.5f},
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<game::framework::TaskManager> manager;
    GuestPtr<MenuSpriteRecord> sprites[kSprites];
    GuestAddress infoTasks[2] = {0, 0};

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
        manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        GuestPtr<TaskNode> root = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
        const GuestAddress group = SpawnMenuGroupTask(0.0f, SpriteIdSetAt(0).Address(), 0, 0, 0, root.Address());
        for (int i = 0; i < kSprites; ++i) {
            sprites[i] =
                GuestPtr<MenuSpriteRecord>(SpawnMenuSprite(float(10 * i), 20.0f, 0, uint32_t(i), 0, 1, 1.0f, 0,
                                                           SpriteIdSetAt(0).Address(), 0, kMove, group, 0, 0, 0.5f));
            sprites[i]->pulse = 1;
            sprites[i]->pulsePhase = 6 * i;
        }
        // The two information tasks beside the page.
        game::framework::Scheduler()->current = root;
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
        GuestPtr<FrontEndSettingsBlock> profile(kSettingsBlockAddress);
        profile->settingsWord = 1234;
        profile->funds = 56;
        Store32(kInfoBlocks, game::text::LookupText(0x0C000001, 0));
        Store32(kInfoBlocks + 16, 3);
        Store32(kInfoBlocks + 20, 3);
        infoTasks[0] = SpawnMenuInfoTask(100.0f, 200.0f, kInfoBlocks, kInfoBlocks + 16, 0, 0, 0);
        infoTasks[1] = SpawnMenuInfoTask(300.0f, 40.0f, 0, 0, 3, 0, 0);
        game::framework::Scheduler()->current = GuestPtr<TaskNode>();
        GuestPtr<SpriteMoveCommand> m(kMove);
        m->command = 1;
        m->offsetX = 64.0f;
        m->offsetY = -32.0f;
        Rewind();
    }
    // The same frame every time: each sprite mid-fade and mid-glide.
    void Rewind() {
        for (GuestPtr<MenuSpriteRecord> s : sprites) {
            s->fadeActive = 1;
            s->fadeValue = 0.25f;
            s->fadeTarget = 1.0f;
            s->fadeStep = 0.05f;
            s->moveState = 1;
            s->x = 10.0f;
            s->y = 20.0f;
            s->targetX = 74.0f;
            s->targetY = -12.0f;
            s->moveStamp = GuestPtr<SpriteMoveCommand>(kMove)->stamp;
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void PageTexts() {
    DrawPageInfoTexts(3, 5, 0);
    DrawEntryDescription(0x103, 5, 0, 0);
}

void BM_CategoryPageFrame(benchmark::State& state) {
    World& world = GetWorld();
    if (!world.sprites[kSprites - 1] || world.infoTasks[0] == 0 || world.infoTasks[1] == 0) {
        state.SkipWithError("the page's sprites or information tasks were not spawned");
        return;
    }
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        world.Rewind();
        game::framework::RunTaskList(world.manager);
        PageTexts();
        benchmark::DoNotOptimize(world.sprites[0]->x.get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_CategoryPageFrame);

// ---- host-native: the same arithmetic on host records, the same drawing calls ----

struct NativeSprite {
    float x, y, targetX, targetY;
    int32_t delay, pulsePhase, moveState;
    bool pulse, fadeActive, visible;
    float fadeValue, fadeTarget, fadeStep;
    uint8_t alpha;
};

void NativeSpriteFrame(NativeSprite& s, uint32_t frame, float periodLength, float angleScale, float glide,
                       float small) {
    if (s.delay != 0) return;
    s.visible = true;
    if (s.pulse) {
        const int32_t period = static_cast<int32_t>(periodLength);
        if (period != 0) {
            const uint32_t r = (frame + uint32_t(s.pulsePhase)) % uint32_t(period);
            float a = (1.0f + std::sin(float(r) / float(period) * angleScale)) * 0.5f;
            a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
            s.alpha = uint8_t(int32_t(a * 255.0f));
        }
    }
    if (s.fadeActive) {
        float v = s.fadeValue + s.fadeStep;
        if ((s.fadeStep > 0 && v > s.fadeTarget) || (s.fadeStep < 0 && v < s.fadeTarget)) {
            v = s.fadeTarget;
            s.fadeActive = false;
        }
        s.fadeValue = v;
        const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        s.alpha = uint8_t(int32_t(c * 255.0f));
    }
    if (s.moveState == 1) {
        auto step = [&](float from, float to) {
            float d = (to - from) * glide;
            const float m = std::fabs(d);
            if (m > small && m < 1.0f) d = d * std::fabs(1.0f / d);
            return d;
        };
        float x = s.x + step(s.x, s.targetX), y = s.y + step(s.y, s.targetY);
        int arrived = 0;
        if (std::fabs(s.targetX - x) < 1.0f) x = s.targetX, ++arrived;
        if (std::fabs(s.targetY - y) < 1.0f) y = s.targetY, ++arrived;
        s.x = x;
        s.y = y;
        if (arrived == 2) s.moveState = 0;
    }
}

// The variadic print and text routines are reached by their addresses, found
// once, as the game code reaches them; the others are called directly.
const GuestAddress& kPrint = kRegisteredEntry<&game::render::DebugPrint>.address;
const GuestAddress& kExtent = kRegisteredEntry<&game::render::DebugTextExtent>.address;
const GuestAddress& kLines = kRegisteredEntry<&game::text::DrawTextLines>.address;
const GuestAddress& kLinesAt = kRegisteredEntry<&game::text::DrawTextLinesAt>.address;
const GuestAddress& kLinesRight = kRegisteredEntry<&game::text::DrawTextLinesRight>.address;

void NativePageTexts() {
    // The band, the style line and the heading; the box and the legend.
    CallRegistered<&DrawMenuPanelQuad>(0.0f, 10.0f, 640.0f, 48.0f, 1);
    CallRegistered<&DrawMenuPanelQuad>(640.0f, 10.0f, 640.0f, 48.0f, 2);
    CallRegistered<&PrintDebugHeaderLine>();
    CallGuest<void>(kPrint, GuestAddress{0x82009F1C}, int32_t{-1});
    const GuestAddress empty = game::text::LookupText(0x08000004, 0);
    CallGuest<float>(kLines, 32.0f, 11.0f, GuestAddress{0x82009F04}, empty, int32_t{1}, empty);
    CallRegistered<&PrintDebugHeaderLine>();
    CallGuest<float>(kLines, 40.0f, 600.0f, empty, empty, int32_t{1}, empty);
    CallRegistered<&game::render::DrawScreenRectColour>(0.0f, 580.0f, 0.5f, 1280.0f, 64.0f,
                                                        GuestPtr<game::framework::Float4>(kColour), 1u);
    CallGuest<float>(kLinesRight, 1200.0f, 600.0f, GuestAddress{0x82009F40}, empty, empty);
}

// The two information panels: the category's name and counts (they meet:
// the complete line too), the points and currency right-aligned.
void NativeInfoPanels() {
    const GuestAddress print = kPrint, at = kLinesAt;
    const uint64_t scale = Load64(0x82006830);
    struct Category {
        float x, y;
        uint32_t colour, text, count, total;
    } c{100.0f, 200.0f, 0xFFFFFFFFu, Load32(kInfoBlocks), 3, 3};
    CallRegistered<&PrintDebugHeaderLine>();
    CallGuest<void>(print, GuestAddress{0x8200A074}, c.colour);
    const float tx = c.x + LoadFloat(0x8200A07C);
    CallGuest<float>(at, tx, c.y + LoadFloat(0x82006E84), c.text);
    CallGuest<void>(print, GuestAddress{0x8200A070}, scale, scale);
    CallGuest<float>(at, tx, c.y + LoadFloat(0x82009F24), game::text::LookupText(0x0800002B, 0), c.count, c.total);
    if (c.count == c.total) {
        CallGuest<void>(print, GuestAddress{0x8200A064}, uint32_t{0xFFFF00FFu}, scale, scale);
        CallGuest<float>(at, tx, c.y + LoadFloat(0x8200A060), game::text::LookupText(0x0800002D, 0));
    }

    const struct {
        float x;
        int32_t points, funds;
    } p{300.0f, 1234, 56};
    CallRegistered<&PrintDebugHeaderLine>();
    double x = p.x;
    uint64_t xBits;
    std::memcpy(&xBits, &x, sizeof xBits);
    const uint64_t rows[2] = {Load64(0x8200A008), Load64(0x82009FF0)}, size = Load64(0x820069D0);
    const uint32_t labels[2] = {0x08000038, 0x08000039};
    for (int i = 0; i < 2; ++i)
        CallGuest<void>(print, GuestAddress{0x82009FF8}, uint32_t{0xFFFFFFFFu}, xBits, rows[i], size, size,
                        game::text::LookupText(labels[i], 0));
    const int32_t values[2] = {p.points, p.funds};
    for (int i = 0; i < 2; ++i) {
        Store32(kExtentOut, 0);
        Store32(kExtentOut + 4, 0);
        CallGuest<void>(kExtent, kExtentOut, kExtentOut + 4, GuestAddress{0x82009FE8}, values[i]);
        double right = LoadFloat(0x820068A8) - LoadFloat(kExtentOut);
        uint64_t rightBits;
        std::memcpy(&rightBits, &right, sizeof rightBits);
        CallGuest<void>(print, GuestAddress{0x82009FD8}, uint32_t{0xFFFFFFFFu}, rightBits, rows[i], values[i]);
    }
}

void BM_NativeCategoryPageFrame(benchmark::State& state) {
    GetWorld();
    std::vector<NativeSprite> sprites(kSprites);
    uint32_t frame = 1000;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        for (int i = 0; i < kSprites; ++i) {
            NativeSprite& s = sprites[size_t(i)];
            s = {10.0f, 20.0f, 74.0f, -12.0f, 0, 6 * i, 1, true, true, false, 0.25f, 1.0f, 0.05f, 0};
            NativeSpriteFrame(s, frame, 40.0f, 6.2831853f, 0.25f, 0.125f);
        }
        NativePageTexts();
        NativeInfoPanels();
        benchmark::DoNotOptimize(sprites[0].x);
    }
}
BENCHMARK(BM_NativeCategoryPageFrame);

}  // namespace menu_page_bench

ZUK_BENCH_RATIO(BM_CategoryPageFrame, BM_NativeCategoryPageFrame, 2.0);
// A page frame allocates nothing.
ZUK_BENCH_COUNT(BM_CategoryPageFrame, "allocations per frame", 0);
