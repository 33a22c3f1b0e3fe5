// One frame of the two-list screen (game mode 5) with both lists full: 16
// rows a side on the summary view, each row's two chart bars with their
// names and its link, the summary's tallies and the cursor arrow. The draw,
// print, text and sound routines are stood in by routines that only count
// (the renderer is not what is measured). The baseline is host code making
// the same calls with the same arguments worked out natively and the names
// formatted with snprintf. Goal: at most 3 times the baseline; and the frame
// allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_two_list.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/crt/format.h"

namespace two_list_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::Float4;

constexpr GuestAddress kHeap = 0x20000000;
constexpr GuestAddress kTask = kHeap;
constexpr GuestAddress kText = kHeap + 0x1000;     // the looked-up texts: "%s"
constexpr GuestAddress kScratch = kHeap + 0x2000;  // the baseline's vertices and buffers
constexpr GuestAddress kFormat = kHeap + 0x3000;   // the chart's name format
constexpr GuestAddress kPrintFormat = kHeap + 0x3010;
constexpr int32_t kRows = 16;

long g_calls = 0;
void CountCall(GuestContext& context, uint8_t*) {
    ++g_calls;
    context.r3 = 0;
}
void AnswerText(GuestContext& context, uint8_t*) {
    ++g_calls;
    context.r3 = kText;
}

const std::pair<GuestAddress, float> kImageFloats[] = {
    {kResultScreenWidthAddress, 1280.0f},
    {kResultLeftMarginAddress, 96.0f},
    {kTwoListHeadingAXAddress, 100.0f},
    {::game::image::kTwoListHeadingBX, 700.0f},
    {::game::image::kTwoListHeadingY, 120.0f},
    {kTwoListLinkLeftXAddress, 560.0f},
    {::game::image::kTwoListLinkRightX, 720.0f},
    {::game::image::kTwoListLinkTop, 150.0f},
    {kTwoListLinkPitchAddress, 30.0f},
    {kTwoListLinkDepthAddress, 0.25f},
    {::game::image::kTwoListNameBoxY, 600.0f},
    {kTwoListBandDepthAddress, 0.5f},
    {::game::image::kTwoListBandHeight, 90.0f},
    {kTwoListSummaryAXAddress, 200.0f},
    {kTwoListSummaryBXAddress, 900.0f},
    {::game::image::kTwoListSummaryHeadingY, 610.0f},
    {::game::image::kTwoListSummaryTallyY, 640.0f},
    {::game::image::kTwoListSharedHeadingY, 612.0f},
    {::game::image::kTwoListSharedValueY, 650.0f},
    {::game::image::kTwoListUpArrowY, 140.0f},
    {::game::image::kResultBandTop, 40.0f},
    {::game::image::kResultBandHeight, 64.0f},
    {kResultDimmerDepthAddress, 0.75f},
    {kResultScreenHeightAddress, 720.0f},
    {::game::image::kResultTitleRow, 52.0f},
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const auto& [at, value] : kImageFloats) StoreFloat(at, value);
        StoreDouble(kTwoListHeadingScaleAddress, 1.25);
        StoreDouble(kResultTitleSizeAddress, 1.5);
        StoreDouble(kTwoListSharedScaleAddress, 1.75);
        std::memcpy(HostPtr(kText), "%s", 3);
        std::memcpy(HostPtr(kFormat), "%s", 3);
        g_resultDrawImageData.bandDepth = 0.625f;
        g_teamChartImageData = {150.0f, 30.0f,   24.0f,        0.375f, {40.0f, 680.0f}, 1240.0f, {60.0f, 700.0f},
                                4.0f,   kFormat, kPrintFormat, 0.875};
        for (uint32_t e = 0; e < kCharacterNameCount; ++e) {
            Store8(kCharacterNameTableAddress + kCharacterNameEntrySize * e, static_cast<uint8_t>(e));
            char name[16];
            std::snprintf(name, sizeof name, "NAME%02u", e);
            std::memcpy(HostPtr(kCharacterNameTableAddress + kCharacterNameEntrySize * e + 1), name, 7);
        }
        for (GuestAddress at :
             {GUEST_ADDRESS_OF(game::render::DrawScreenRectAt),
              GUEST_ADDRESS_OF(game::render::DrawPolygonPackedColours),
              GUEST_ADDRESS_OF(game::render::DrawLineTwoColours), GUEST_ADDRESS_OF(game::render::DebugPrintAtCounted),
              GUEST_ADDRESS_OF(game::render::ResetDebugText), GUEST_ADDRESS_OF(game::sound::PlaySoundEffect)})
            zuk::runtime::ReplaceRoutine(at, &CountCall);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::text::LookupText), &AnswerText);
        // Both lists full, every row linked, on the summary view long after
        // the reveal, every sound played.
        for (int side = 0; side < 2; ++side) {
            Store32(side == 0 ? kTwoListCountAAddress : kTwoListCountBAddress, kRows);
            for (int32_t i = 0; i < kRows; ++i) {
                TwoListEntry& e = GuestPtr<TwoListEntry>(side == 0 ? kTwoListAAddress : kTwoListBAddress)[i];
                e.character = (i + 3 * side) % 24;
                e.linkKind = i % 3 - 1;
                e.memberSlot = i / 2;
                e.opponentSlot = (i + 1) / 2 % 8;
            }
        }
        Store32(kTwoListCursorAddress, kRows);
        for (uint32_t i = 0; i < 32; ++i) Store32(kTwoListLinkSoundsAddress + 4 * i, 1);
        Store8(kWinningSideAddress, 0xFF);
        std::memset(HostPtr(kTask), 0, sizeof(game::framework::TaskNode));
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_TwoListFrame(benchmark::State& state) {
    World& world = GetWorld();
    (void)world;
    const GuestPtr<game::framework::TaskNode> task(kTask);
    g_calls = 0;
    UpdateTwoListScreen(task);
    const long perFrame = g_calls;
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        task->word44 = 1000;  // the same blink phase every frame
        UpdateTwoListScreen(task);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    state.counters["calls per frame"] = static_cast<double>(perFrame);
}
BENCHMARK(BM_TwoListFrame);

// ---- host code making the same calls ------------------------------------------------

float K(GuestAddress at) { return LoadFloat(at); }

template <class... A>
void PrintAt(float x, float y, GuestAddress format, A... values) {
    const uint64_t slots[] = {crt::detail::ToSlot(values)...};
    for (size_t i = 0; i < sizeof...(A); ++i) Store64(kScratch + 0x400 + 8 * static_cast<uint32_t>(i), slots[i]);
    CallGuest<void>(GUEST_ADDRESS_OF(game::render::DebugPrintAtCounted), x, y, format, kScratch + 0x400,
                    static_cast<uint32_t>(sizeof...(A)));
}

// Formats a text into a guest buffer through a host one.
void FormatInto(GuestAddress buffer, const char* text) {
    char host[256];
    const int n = std::snprintf(host, sizeof host, "%s", text);
    std::memcpy(HostPtr(buffer), host, static_cast<size_t>(std::min(n, 255)) + 1);
}

GuestAddress Text(uint32_t id) { return CallGuest<GuestAddress>(GUEST_ADDRESS_OF(game::text::LookupText), id, 0); }

void NativeFrame(int32_t n) {
    const float width = K(kResultScreenWidthAddress), margin = K(kResultLeftMarginAddress);
    const auto rect = [](float x, float y, float z, float w, float h, uint32_t colour) {
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DrawScreenRectAt), x, y, z, w, h, colour, 1u);
    };
    rect(0.0f, 0.0f, K(kResultDimmerDepthAddress), width, K(kResultScreenHeightAddress), kResultDimmerColour);
    const GuestAddress title = Text(0x0700008C);
    rect(0.0f, K(::game::image::kResultBandTop), g_resultDrawImageData.bandDepth, width,
         K(::game::image::kResultBandHeight), kResultBandColour);
    CallGuest<void>(GUEST_ADDRESS_OF(game::render::ResetDebugText), 0);
    const double ts = LoadDouble(kResultTitleSizeAddress), hs = LoadDouble(kTwoListHeadingScaleAddress);
    PrintAt(margin, K(::game::image::kResultTitleRow), kResultTitleFormatAddress, kResultTitleColour, ts, ts, title);
    PrintAt(K(kTwoListHeadingAXAddress), K(::game::image::kTwoListHeadingY), ::game::image::kTwoListHeadingFormat, 8,
            hs, hs, Text(kTwoListSideTextA));
    PrintAt(K(::game::image::kTwoListHeadingBX), K(::game::image::kTwoListHeadingY),
            ::game::image::kTwoListHeadingFormat, 8, hs, hs, Text(kTwoListSideTextB));
    const TeamChartImageData& k = g_teamChartImageData;
    const GuestPtr<Float4> v(kScratch);
    const GuestPtr<be<uint32_t>> colours(kScratch + 0x80);
    const GuestAddress buffer = kScratch + 0x100;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int side = 0; side < 2; ++side) {
            const TwoListEntry& e = GuestPtr<TwoListEntry>(side == 0 ? kTwoListAAddress : kTwoListBAddress)[row];
            const float top = k.rowBase + static_cast<float>(e.memberSlot) * k.rowStep, bottom = top + k.barHeight;
            v[0] = Float4{k.barLeft[side], top, k.barDepth, 1.0f};
            v[1] = Float4{k.barRight, top, k.barDepth, 1.0f};
            v[2] = Float4{k.barLeft[side], bottom, k.barDepth, 1.0f};
            v[3] = Float4{k.barRight, bottom, k.barDepth, 1.0f};
            const uint32_t nearC = side == 0 ? 0x80000080u : 0x80404000u, farC = side == 0 ? 0x80000040u : 0x80808000u;
            colours[0] = nearC, colours[1] = nearC, colours[2] = farC, colours[3] = farC;
            CallGuest<void>(GUEST_ADDRESS_OF(game::render::DrawPolygonPackedColours), 4, v, colours, 1u, 1.0f);
            const int32_t id = e.character;
            const char* name = reinterpret_cast<const char*>(
                HostPtr(kCharacterNameTableAddress + kCharacterNameEntrySize * static_cast<uint32_t>(id) + 1));
            FormatInto(buffer, name);
            PrintAt(k.nameX[side], top + k.nameOffsetY, k.printFormat, buffer, 0, k.nameSize, k.nameSize);
        }
        const TwoListEntry& a = GuestPtr<TwoListEntry>(kTwoListAAddress)[row];
        const uint32_t colour = a.linkKind == -1 ? 0x00808080u : a.linkKind == 1 ? 0x80000080u : 0x80800080u;
        const double top = K(::game::image::kTwoListLinkTop), pitch = K(kTwoListLinkPitchAddress);
        v[0] = Float4{K(kTwoListLinkLeftXAddress), static_cast<float>(std::fma(a.memberSlot, pitch, top)),
                      K(kTwoListLinkDepthAddress), 1.0f};
        v[1] = Float4{K(::game::image::kTwoListLinkRightX), static_cast<float>(std::fma(a.opponentSlot, pitch, top)),
                      K(kTwoListLinkDepthAddress), 1.0f};
        CallGuest<void>(GUEST_ADDRESS_OF(game::render::DrawLineTwoColours), v, v + 1, colour, colour, 1u);
    }
    rect(0.0f, K(::game::image::kTwoListNameBoxY), K(kTwoListBandDepthAddress), width,
         K(::game::image::kTwoListBandHeight), 0x00008040u);
    const uint32_t blink = (n & 2) != 0 ? kTallyBlinkColour : kTallyColour;
    const float xs[2] = {K(kTwoListSummaryAXAddress), K(kTwoListSummaryBXAddress)};
    const uint32_t sides[2] = {kTwoListSideTextA, kTwoListSideTextB};
    const GuestAddress tallies[2] = {kTwoListTallyAAddress, kTwoListTallyBAddress};
    for (int side = 0; side < 2; ++side) {
        // The heading text is the format (here "%s") the side's text goes into.
        Text(kTwoListSummaryHeadingText);
        FormatInto(buffer, reinterpret_cast<const char*>(HostPtr(Text(sides[side]))));
        PrintAt(xs[side], K(::game::image::kTwoListSummaryHeadingY), ::game::image::kSummaryHeadingFormat, -1, buffer);
        PrintAt(xs[side], K(::game::image::kTwoListSummaryTallyY), ::game::image::kTwoListTallyFormat, -1, kTallyColour,
                std::min<uint32_t>(Load32(tallies[side]), 999));
    }
    PrintAt(margin, K(::game::image::kTwoListSharedHeadingY), ::game::image::kSummaryHeadingFormat, -1,
            Text(kSharedTallyText));
    const double ss = LoadDouble(kTwoListSharedScaleAddress);
    PrintAt(margin, K(::game::image::kTwoListSharedValueY), ::game::image::kTwoListSharedFormat, -1, blink, ss, ss,
            std::min<uint32_t>(Load32(kTwoListSharedTallyAddress), 999));
    PrintAt(margin,
            K(::game::image::kTwoListUpArrowY) + static_cast<float>((Load32(kGlobalFrameCounterAddress) >> 3) & 3),
            ::game::image::kTwoListUpArrowFormat, -1);
}

void BM_NativeTwoListFrame(benchmark::State& state) {
    World& world = GetWorld();
    (void)world;
    g_calls = 0;
    NativeFrame(1000);
    const long perFrame = g_calls;
    for (auto _ : state) NativeFrame(1000);
    state.counters["calls per frame"] = static_cast<double>(perFrame);
}
BENCHMARK(BM_NativeTwoListFrame);

}  // namespace two_list_bench

ZUK_BENCH_RATIO(BM_TwoListFrame, BM_NativeTwoListFrame, 3.0);
// A two-list frame allocates nothing.
ZUK_BENCH_COUNT(BM_TwoListFrame, "allocations per frame", 0);
