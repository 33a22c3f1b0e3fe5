// One frame of the purchase page: the unlock-item list drawn with 39 entries
// (eight rows shown, the cursor's bar, both scroll markers) and a 20-line
// scrolled markup text with colour escapes, set against host-native code
// building the same list and making the same debug-text, text-line and draw
// calls with the same formats and texts. Goal: at most 2 times the baseline;
// and 600 frames allocate nothing.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "bench/text_table.h"
#include "fuzz/debug_text_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/render/draw/command_list.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace purchase_page_bench {
using namespace guest;
using namespace game::frontend;
using game::flow::kLanguageWordAddress;
using game::frontend::menu::Bits;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kData = 0x20400000;
constexpr int32_t kEntries = 39, kLines = 20, kCursor = 12, kFirst = 8;
constexpr uint32_t kItemTextBase = 0x01000000;  // item k's entry text: kind-1 text k
// The formats the page draws with (the list's and the renderer's).
constexpr GuestAddress kNamedFormat = 0x82009E74, kPriceFormat = 0x82009EB0;
constexpr uint32_t kPriceText = 0x0800003B;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<UnlockItemList> list;
    GuestAddress records = 0, markup = 0, buffer = 0, extent = 0, opening = 0;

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
        // Formats without conversions the page does not pass: the calls, not
        // the formatting, are measured.
        Strings(kMarkupStringFormat, "%s");
        Strings(::game::image::kMarkupPlacedFormat, "%s");
        Strings(kMarkupColourFormat, "");
        Strings(::game::image::kMarkupOpeningFormat, "");
        Strings(::game::image::kMarkupScaleFormat, "");
        Strings(::game::image::kHeaderLineFormat, "");
        Strings(kNamedFormat, "%s %s");
        Strings(kPriceFormat, "%s %d");
        for (GuestAddress at : kMarkerFormats) Strings(at, "v");
        StoreFloat(kMarkupAlphaScale, 255.0f);
        StoreFloat(::game::image::kMarkerVerticalOffset, 8.0f);
        FrontEndImageData& image = g_frontEndImageData;
        image.purchaseRowSpacing = 20.0f;
        image.purchasePriceX = 400.0f;
        image.purchaseBarX = -10.0f;
        image.purchaseBarDepth = 0.5f;
        image.purchaseBarWidth = 420.0f;
        image.purchaseBarHeight = 18.0f;
        image.purchaseMarkerX = 200.0f;
        image.purchaseMarkerUpY = -12.0f;
        image.purchaseMarkerDownY = 170.0f;
        std::vector<std::string> texts(64);
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = "Item " + std::to_string(i);
        zuk::bench::InstallKindOneTexts(texts, [this](uint32_t size) { return Take(size); });
        Store32(kLanguageWordAddress, 0);

        // Items 0..38 of a kind without an owning character, one group of 39
        // records and its terminator, indexed as a list file is.
        for (int32_t k = 0; k < kEntries; ++k) {
            GuestPtr<game::progress::UnlockEntry> e(game::progress::kUnlockEntryTableAddress + 8 * uint32_t(k));
            e->kind = 7;
            e->textId = static_cast<int32_t>(kItemTextBase + uint32_t(k));
        }
        records = Take(12 * (kEntries + 1));
        for (int32_t k = 0; k < kEntries; ++k) {
            Store32(records + 12 * uint32_t(k), uint32_t(k) << 16);
            Store32(records + 12 * uint32_t(k) + 4, uint32_t(150 + 50 * k));
        }
        Store32(records + 12 * kEntries, 0xFFFF0000u);
        list = GuestPtr<UnlockItemList>(Take(sizeof(UnlockItemList)));
        IndexEntryGroups(GuestPtr<EntryGroupIndex>(list.Address()), records, kEntries + 1);
        list->cursor = kCursor;
        list->first = kFirst;

        std::string text;
        for (int32_t i = 0; i < kLines; ++i)
            text += "Line " + std::to_string(i) + " of the #1notice#0 text" + (i + 1 < kLines ? "\n" : "");
        markup = Take(uint32_t(text.size() + 1));
        Strings(markup, text.c_str());
        buffer = Take(kMarkupSegmentBytes);
        extent = Take(16);
        opening = Take(16);
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void PageFrame(World& world) {
    game::render::ResetCommandList(game::render::CommandList());
    DrawUnlockItemList(world.list, 60.0f, 80.0f, 0, 1000, 0);
    DrawScrolledMarkupText(60.0f, 260.0f, world.markup, 1.0f, 0, kLines);
}

void BM_PurchasePageFrame(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        PageFrame(world);
        benchmark::DoNotOptimize(world.list->cursor.get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    int32_t n = 0;
    while (n <= kEntries && static_cast<int16_t>(world.list->entries[n].word0.get() >> 16) != -1) ++n;
    if (n != kEntries || world.list->cursor != kCursor || world.list->first != kFirst)
        state.SkipWithError("the list is not the page's 39 entries");
}
BENCHMARK(BM_PurchasePageFrame);

// 600 frames in one go, for their allocation count.
void BM_PurchasePageSixHundredFrames(benchmark::State& state) {
    World& world = GetWorld();
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state)
        for (int i = 0; i < 600; ++i) PageFrame(world);
    state.counters["allocations in 600 frames"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_PurchasePageSixHundredFrames);

// ---- host-native: the same list, text and draw calls ---------------------------------

struct NativeEntry {
    int32_t item;
    int32_t price;
    GuestAddress name;
};

template <class... A>
void Print(GuestAddress format, A... args) {
    CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrint), format, args...);
}

void BM_NativePurchasePageFrame(benchmark::State& state) {
    World& world = GetWorld();
    const FrontEndImageData& image = g_frontEndImageData;
    const GuestAddress extent = world.extent, buffer = world.buffer;
    const GuestAddress empty = game::text::kTextGlobalsAddress + offsetof(game::text::TextGlobals, emptyText);
    const GuestAddress drawLeft = GUEST_ADDRESS_OF(game::text::DrawTextLines),
                       drawRight = GUEST_ADDRESS_OF(game::text::DrawTextLinesRight);
    const char* text = reinterpret_cast<const char*>(HostPtr(world.markup));
    const size_t textBytes = std::strlen(text);
    NativeEntry entries[kEntries];
    const float x = 60.0f, y = 80.0f;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        // The list: walk the records to the terminator, price them by the
        // round-up to 100, name them.
        int32_t n = 0;
        for (GuestAddress at = world.records; n < kEntries; at += 12) {
            const int32_t item = static_cast<int16_t>(Load32(at) >> 16);
            if (item == -1) break;
            const int32_t base = static_cast<int32_t>(Load32(at + 4));
            GuestPtr<game::progress::UnlockEntry> info = game::progress::GetUnlockEntry(item);
            const GuestAddress name = game::progress::LookupEntryText(info);
            entries[n++] = {item, (base + 99) / 100 * 100, name != 0 ? name : empty};
        }
        const bool blink = (Load32(kFrameCounterWord) & 4u) != 0;
        GuestAddress priceText = game::text::LookupText(kPriceText, 0);
        if (priceText == 0) priceText = empty;
        for (int32_t k = kFirst, row = 0; k < n && row < 8; ++k, ++row) {
            const NativeEntry& e = entries[k];
            const float rowY = y + float(row) * image.purchaseRowSpacing;
            const int32_t status = game::progress::GetSlotStatus(e.item, 0);
            uint32_t colour = 0xFFFFFFFFu;
            if (k == kCursor) {
                DrawPulsingScreenQuad(x + image.purchaseBarX, rowY, image.purchaseBarDepth, image.purchaseBarWidth,
                                      image.purchaseBarHeight, 2u, GuestAddress{0});
                if (blink) colour = 0xFFFF00FFu;
            }
            if (e.price > 1000 || status != 0) colour = 0x999999FFu;
            Print(kMarkupColourFormat, colour);
            CallGuest<float>(drawLeft, x, rowY, kMarkupStringFormat, e.name);
            CallGuest<float>(drawRight, x + image.purchasePriceX, rowY, kPriceFormat, priceText,
                             static_cast<uint32_t>(e.price));
        }
        PrintAnimatedMarker(x + image.purchaseMarkerX, y + image.purchaseMarkerUpY, 0);
        PrintAnimatedMarker(x + image.purchaseMarkerX, y + image.purchaseMarkerDownY, 1);

        // The text: split at newlines and escapes, each segment measured and
        // printed at the pen.
        const float lineHeight = game::text::GetTextLineHeight();
        PrintDebugHeaderLine();
        for (int i = 0; i < 3; ++i) StoreFloat(world.opening + 4 * uint32_t(i), 1.0f);
        StoreFloat(world.opening + 12, 1.0f);
        Print(::game::image::kMarkupOpeningFormat, 1u, 8u, world.opening);
        const uint64_t scale = Load64(kMarkupScale);
        float penX = 60.0f, penY = 260.0f;
        size_t start = 0;
        for (;;) {
            size_t end = start;
            while (end < textBytes && text[end] != '\n' && text[end] != '#') ++end;
            std::memcpy(HostPtr(buffer), text + start, end - start);
            Store8(buffer + uint32_t(end - start), 0);
            Print(::game::image::kMarkupScaleFormat, scale, scale);
            CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugTextExtent), extent, extent + 4, kMarkupStringFormat,
                            buffer);
            Print(::game::image::kMarkupPlacedFormat, Bits(penX), Bits(penY), buffer);
            penX += LoadFloat(extent);
            if (end == textBytes) break;
            if (text[end] == '\n') {
                penY += lineHeight;
                penX = 60.0f;
                start = end + 1;
            } else {
                Print(kMarkupColourFormat, text[end + 1] == '1' ? 0xFFFF00FFu : 0xFFFFFFFFu);
                start = end + 2;
            }
        }
        benchmark::DoNotOptimize(penY);
    }
}
BENCHMARK(BM_NativePurchasePageFrame);

}  // namespace purchase_page_bench

ZUK_BENCH_RATIO(BM_PurchasePageFrame, BM_NativePurchasePageFrame, 2.0);
// A page frame allocates nothing, nor do 600 of them.
ZUK_BENCH_COUNT(BM_PurchasePageFrame, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_PurchasePageSixHundredFrames, "allocations in 600 frames", 0);
