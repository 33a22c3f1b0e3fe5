// A five-line message window: its layout and one drawing of it with the
// two-prompt row, set against host-native code making the same debug-text
// extent and print calls with the same formats and texts and the same cursor
// quad. Goal: at most 3 times the baseline; and the drawing allocates nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "bench/text_table.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/message_text.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/render/draw/command_list.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace message_text_bench {
using namespace guest;
using game::frontend::MessageTextLayout;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kData = 0x20400000;
constexpr GuestAddress kLineFormat = 0x8200E270, kPromptFormat = 0x82010B18, kStyleFormat = 0x8200A314;
constexpr int kLines = 5;

uint64_t Bits(double v) {
    uint64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<MessageTextLayout> layout;
    GuestAddress sources = 0, extent = 0;
    GuestAddress lines[kLines] = {};

    GuestAddress Take(uint32_t size) {
        GuestAddress at = next;
        std::memset(HostPtr(at), 0, size);
        next += (size + 15) & ~15u;
        return at;
    }
    GuestAddress String(const std::string& s) {
        const GuestAddress at = Take(uint32_t(s.size() + 1));
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        return at;
    }
    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        const std::pair<GuestAddress, float> floats[] = {
            {0x82003F88, 4.0f}, {0x82006808, 12.0f}, {0x820007D0, 0.5f}, {0x82010B2C, 1.0f}, {0x8200883C, 1.0f},
            {0x8200091C, 4.0f}, {0x820007D8, 2.0f},  {0x8200DED4, 8.0f}, {0x82003F64, 4.0f},
        };
        for (const auto& [at, value] : floats) StoreFloat(at, value);
        StoreDouble(0x8200B9D8, 4.0);
        // Formats without escapes past the arguments: the calls are measured.
        std::memcpy(HostPtr(kLineFormat), "%s", 3);
        std::memcpy(HostPtr(kPromptFormat), "%s", 3);
        std::memcpy(HostPtr(kStyleFormat), "", 1);
        std::vector<std::string> texts(115, "-");
        texts[113] = "Yes";
        texts[114] = "No";
        zuk::bench::InstallTexts(0, texts, [this](uint32_t size) { return Take(size); });
        layout = GuestPtr<MessageTextLayout>(Take(sizeof(MessageTextLayout)));
        sources = Take(4 * 3);
        Store32(sources, String("The connection to the other\nplayer was lost.\n"));
        Store32(sources + 4, String("Returning to the lobby\nwith @Z points."));
        Store32(sources + 8, 0);
        const char* plain[kLines] = {"The connection to the other", "player was lost.", "Returning to the lobby",
                                     "with 12 points.", "Yes"};
        for (int i = 0; i < kLines; ++i) lines[i] = String(plain[i]);
        extent = Take(16);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_MessageText(benchmark::State& state) {
    World& world = GetWorld();
    game::frontend::LayoutMessageText(world.layout, 0, world.sources, 12, 0);  // the run's first call
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        game::frontend::LayoutMessageText(world.layout, 0, world.sources, 12, 0);
        game::frontend::DrawMessageText(world.layout, 0, 640.0f, 360.0f, 1.0f, 2, 0, 0.0f, 0.0f);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    if (world.layout->lineCount != 4u) state.SkipWithError("the message did not lay out in four lines");
}
BENCHMARK(BM_MessageText);

// ---- host-native: the same extent, print and quad calls ---------------------------------

void BM_NativeMessageText(benchmark::State& state) {
    World& world = GetWorld();
    using namespace game::framework;
    const GuestAddress w = world.extent, h = world.extent + 4, pw = world.extent + 8;
    float widths[kLines], heights[kLines];
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        const GuestAddress yes = game::text::LookupText(113, 0), no = game::text::LookupText(114, 0);
        float width = 0.0f, height = 0.0f;
        for (int i = 0; i < kLines - 1; ++i) {
            game::render::DebugTextExtentText(w, h, world.lines[i]);
            widths[i] = LoadFloat(w);
            heights[i] = LoadFloat(h) + 4.0f;
            width = widths[i] > width ? widths[i] : width;
            height += heights[i];
        }
        game::render::DebugTextExtentText(pw, h, yes);
        game::render::DebugTextExtentText(pw + 4, h, no);
        const float promptHeight = LoadFloat(h);
        height += promptHeight + 4.0f;
        const float left = 640.0f - width * 0.5f, top = 360.0f - height * 0.5f;
        game::render::SetDebugItemDepth(1.0f);
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), kStyleFormat, Bits(1.0));
        float y = top;
        for (int i = 0; i < kLines - 1; ++i) {
            CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), kLineFormat, Bits(left), Bits(y),
                            world.lines[i]);
            y += heights[i];
        }
        game::frontend::DrawPulsingScreenQuad(640.0f - 12.0f - LoadFloat(pw) - 4.0f, y - 2.0f, 1.0f,
                                              LoadFloat(pw) + 8.0f, promptHeight + 4.0f, 2, 0x8251C3D4);
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), kPromptFormat, Bits(640.0 - 12.0 - LoadFloat(pw)),
                        Bits(y), 0xFFFFFFFFu, yes);
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), kPromptFormat, Bits(652.0), Bits(y), 0xFFFFFFFFu,
                        no);
        game::render::SetDebugItemDepth(0.0f);
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_NativeMessageText);

}  // namespace message_text_bench

ZUK_BENCH_RATIO(BM_MessageText, BM_NativeMessageText, 3.0);
// Laying out and drawing allocates nothing.
ZUK_BENCH_COUNT(BM_MessageText, "allocations per frame", 0);
