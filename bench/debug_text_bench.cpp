// The on-screen text's cost as a share of one frame at 60 Hz: 50 styled
// screen prints of 96 glyphs each (laid out, outlined, nine glyph batches
// recorded) and 50 debug prints of a 60-character format with style escapes
// and conversions, each as its share of the frame. Goal: under 5% each.
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/ratio.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/records/image_constants.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/text_layout.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace debug_text_bench {
using namespace guest;
using namespace game::framework;

constexpr GuestAddress kData = 0x20000000;  // glyph tables, font, strings
constexpr GuestAddress kView = 0x20040000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr uint32_t kPrints = 50;
constexpr uint32_t kPrintsPerList = 10;  // the command list is emptied as a frame's passes would

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress screenFormat = 0, debugFormat = 0, name = 0;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(game::render::kNearDepthLimitAddress, 0.25f);
        StoreFloat(game::render::kFarDepthLimitAddress, 1000.0f);
        StoreFloat(::game::image::kMapOneScale, 4096.0f);
        Store32(game::render::kCurrentViewAddress, kView);
        const GuestAddress identity = kView + 0x1400;
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(identity + 20 * i, 1.0f);
        for (uint32_t offset = 1644; offset <= 1688; offset += 4) Store32(kView + offset, identity);
        game::render::CommandList()->bufferStart = kCommandBuffer;
        game::render::InitCommandList(game::render::CommandList());
        SetUpDebugText();
        SetUpScreenText();
        std::string text(96, 'A');
        for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
        screenFormat = Place(text);
        debugFormat = Place("$C2Score %6d $C5Time %5.2f $M1Name %-8s$Q3 round %2d of %d!");
        name = Place("Player");
    }

    GuestAddress next = kData + 0x30000;
    GuestAddress Place(const std::string& s) {
        GuestAddress at = next;
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        next += static_cast<GuestAddress>(s.size() + 16) & ~7u;
        return at;
    }

    void SetUpDebugText() {
        game::render::DebugTextImageData& image = game::render::g_debugTextImageData;
        image.texelScaleX = image.texelScaleY = 1.0f / 256.0f;
        image.iconSize = 16.0f;
        image.iconAdvance = 2.0f;
        image.iconColourScale = 1.0f;
        image.defaultDepth = 10.0f;
        image.decimalStep = 0.1f;
        image.metricsFactor = 1.0f;
        image.colourUnit = 1.0f / 255.0f;
        image.iconSizeFactor = 16.0f;
        image.iconSortDepth = 5.0f;
        image.iconTexelU = image.iconTexelV = 1.0f / 256.0f;
        image.palette = kData + 0x20000;
        for (uint32_t i = 0; i < 21 * 4; ++i) StoreFloat(image.palette + 4 * i, 0.01f * static_cast<float>(i));
        image.iconStyles = kData + 0x20200;
        std::string layout;
        for (int c = 33; c < 127; ++c) layout.push_back(static_cast<char>(c));
        const GuestAddress layoutAt = kData + 0x20400;
        std::memcpy(HostPtr(layoutAt), layout.c_str(), layout.size() + 1);
        for (uint32_t j = 0; j < game::render::kDebugFontSlotCount; ++j) {
            game::render::DebugFontSlot& slot = game::render::DebugFontSlots()[j];
            std::memset(&slot, 0, sizeof slot);
            slot.layout = layoutAt;
            slot.cellWidth = 8;
            slot.cellHeight = 16;
            slot.cellsPerRow = 16;
            GuestAddress table = kData + 4096 * (j < 5 ? j : 4);
            Store32(game::render::kDebugGlyphTablesAddress + 4 * j, table);
            BuildGlyphTable(game::render::DebugFontSlots() + j, table, j < 5 ? 1u : 0u);
        }
        game::render::DebugTextSettings& d = *game::render::DebugSettings().Get();
        std::memset(&d, 0, sizeof d);
        d.enabled = 1;
        d.mode = 1;
        d.bucket = 2;
        d.scaleX = d.scaleY = 1.0f;
        d.depth = 10.0f;
        d.glyphWidth = d.columnWidth = 8.0f;
        d.glyphHeight = d.lineHeight = 16.0f;
        d.quadWidth = 9.0f;
        d.quadHeight = 17.0f;
        d.colour.x = d.colour.y = d.colour.z = d.colour.w = 1.0f;
    }

    void SetUpScreenText() {
        game::render::TextLayoutImageData& font = game::render::g_textLayoutImageData;
        font.glyphCellSize = 20.0f;
        font.spaceAdvanceProportional = 10.0f;
        font.glyphTexelBottom = 19.5f;
        font.fallbackCellX = 941.0f;
        font.halfWidthScale = 0.5f;
        font.wideAdvanceThreshold = 16.0f;
        font.narrowGlyphGap = 2.0f;
        font.narrowDigitGap = 1.0f;
        font.iconWidth = 16.0f;
        font.markerLift = 4.0f;
        for (uint32_t c = 0x20; c < 0xE0; ++c) {
            uint16_t code = 0x8145;
            if (c >= 'A' && c <= 'Z') code = static_cast<uint16_t>(0x8260 + (c - 'A'));
            else if (c >= 'a' && c <= 'z') code = static_cast<uint16_t>(0x8281 + (c - 'a'));
            font.singleByteCodeTable[c - 0x20] = code;
        }
        const GuestAddress description = kData + 0x24000;
        Store16(description + 4, 1024);
        Store16(description + 6, 1024);
        Store32(description + 12, 0x100);
        Store32(description + 16, 0x1300);
        game::render::DebugTextImageData& image = game::render::g_debugTextImageData;
        image.screenTextDepth = 50.0f;
        image.screenLineHeight = 24.0f;
        image.screenCentringMargin = 4.0f;
        image.outlineStep = 1.5f;
        image.textQuadSortDepth = 3.0f;
        image.textQuadModeTable = kData + 0x23F00;
        Store8(image.textQuadModeTable, 7);
        Store8(image.textQuadModeTable + 1, 9);
        image.textQuadModeCount = 2;
        GuestPtr<game::render::ScreenTextState> state = game::render::ScreenText();
        game::render::ConstructScreenTextState(GuestPtr<game::render::TextLayoutContext>(state.Address()));
        game::render::BindTextFont(GuestPtr<game::render::TextLayoutContext>(state.Address()), description);
        state->enabled = 1;
        ResetScreenTextState(state);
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

void BM_FiftyStyledScreenPrints(benchmark::State& state) {
    World& world = GetWorld();
    const GuestAddress print = GUEST_ADDRESS_OF(game::render::ScreenDebugPrintfStyled);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kPrints; ++i) {
            if (i % kPrintsPerList == 0) game::render::ResetCommandList(game::render::CommandList());
            CallGuest<void>(print, 20.0f, 10.0f * static_cast<float>(i), 0xFFC080FFu, uint32_t{0x11},
                            world.screenFormat);
        }
        benchmark::DoNotOptimize(game::render::ScreenText()->glyphCounter);
    }
    state.SetItemsProcessed(state.iterations() * kPrints);
}
BENCHMARK(BM_FiftyStyledScreenPrints);

void BM_FiftyEscapedDebugPrints(benchmark::State& state) {
    World& world = GetWorld();
    const GuestAddress print = GUEST_ADDRESS_OF(game::render::DebugPrint);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kPrints; ++i) {
            if (i % kPrintsPerList == 0) game::render::ResetCommandList(game::render::CommandList());
            game::render::DebugSettings()->cursorX = 16.0f;
            game::render::DebugSettings()->cursorY = 8.0f * static_cast<float>(i);
            CallGuest<void>(print, world.debugFormat, static_cast<int32_t>(i * 37), Bits(12.5 + i), world.name,
                            static_cast<int32_t>(i % 3 + 1), int32_t{3});
        }
        benchmark::DoNotOptimize(game::render::DebugSettings()->cursorX);
    }
    state.SetItemsProcessed(state.iterations() * kPrints);
}
BENCHMARK(BM_FiftyEscapedDebugPrints);

}  // namespace debug_text_bench

ZUK_BENCH_FRAME_SHARE(BM_FiftyStyledScreenPrints, 0.05);
ZUK_BENCH_FRAME_SHARE(BM_FiftyEscapedDebugPrints, 0.05);
