// Two frames of the selection screen with their state handlers at work, set
// against host-native code doing the same bookkeeping and the same calls:
// - the side selection (state 2) with both sides joined and choosing their
//   character (step 1), each moving its cursor every frame, so both previews
//   and both name labels are renewed every frame; the screen's drawing;
// - the stage carousel (state 5): the carousel laid out every frame, a page
//   turned every eighth frame and eased back, the seven items shown and
//   drawn, the screen's drawing with its list texts and bands.
// The neighbours of other areas the states call (the fighters' look and
// option words, the menu sounds, the text look-ups, the pads' assignment)
// are each area's own work: both sides call the same stand-ins for them
// through the function table. Goal: at most 3 times the baseline; and 600
// frames of each allocate nothing (the game's allocation hook and the host's
// operator new).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/fight/motion/pad_input.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/crt/format.h"
#include "tests/support/selection_states_world.h"

namespace selection_states_bench {
using namespace guest;
using namespace game::frontend;
using game::fight::DriftElement;
using game::fight::FighterRecord;
using game::framework::Float4;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kData = 0x20400000;
constexpr uint32_t kMoreKey = 0x400, kLessKey = 0x800;
constexpr int32_t kItems = guest::testing::SelectionStatesWorld::kItems;

// The device's command handlers are not this frame's work.
void NoCommand(GuestAddress) {}
GUEST_ROUTINE(NoCommand);

GuestPtr<FighterRecord> F(int32_t i) { return game::fight::GetFighterRecord(i); }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    std::optional<guest::testing::SelectionStatesWorld> states;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        for (uint32_t k = 0; k < game::render::kCommandKindCount; ++k)
            if (Load32(game::render::kRenderCommandHandlersAddress + 4 * k) == 0)
                Store32(game::render::kRenderCommandHandlersAddress + 4 * k, GUEST_ADDRESS_OF(NoCommand));
        states.emplace([this](uint32_t size) {
            const GuestAddress at = next;
            next += (size + 15) & ~15u;
            return at;
        });
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// ---- the game's frames ------------------------------------------------------------------------

void SideSelectionFrame(World& w, uint32_t frame) { w.states->SideSelectionFrame(frame); }
void StageSelectionFrame(World& w, uint32_t frame) { w.states->StageSelectionFrame(frame); }
template <void (*Frame)(World&, uint32_t), void (*Enter)(World&)>
void RunGameFrames(benchmark::State& state, int32_t expectState) {
    World& w = GetWorld();
    Enter(w);
    uint32_t frame = 0;
    {
        zuk::bench::AllocationCounter allocations;
        for (uint32_t i = 0; i < 600; ++i) Frame(w, frame++);
        state.counters["allocations in 600 frames"] = double(allocations.Stop());
    }
    for (auto _ : state) Frame(w, frame++);
    if (w.states->screen->state != expectState) state.SkipWithError("the screen left its state");
    if (game::render::CommandList()->writePointer == game::render::CommandList()->bufferStart)
        state.SkipWithError("the frame drew nothing");
}

void EnterSide(World& w) { w.states->EnterSideSelection(); }
void EnterStage(World& w) { w.states->EnterStageSelection(); }

void BM_SideSelectionFrame(benchmark::State& state) {
    RunGameFrames<&SideSelectionFrame, &EnterSide>(state, 2);
    World& w = GetWorld();
    if (LoadFloat(w.states->labels[1].Address() + offsetof(ValueLabel, width)) <= 0.0f)
        state.SkipWithError("the name label was not measured");
    if (F(0)->gridRowShown == 0 || F(1)->gridRowShown == 0) state.SkipWithError("the previews were not renewed");
}
BENCHMARK(BM_SideSelectionFrame);

void BM_StageSelectionFrame(benchmark::State& state) {
    RunGameFrames<&StageSelectionFrame, &EnterStage>(state, 5);
    World& w = GetWorld();
    if (w.states->items[w.states->list->current]->shown == 0) state.SkipWithError("the carousel was not laid out");
}
BENCHMARK(BM_StageSelectionFrame);

// ---- host-native: the same bookkeeping and calls ------------------------------------------------

struct NativeScratch {
    GuestStackFrame frame{16 * 8 + 64 + 16 + 16};
    GuestAddress args = frame.Take(64, 8);
    GuestAddress extent = frame.Take(16, 8);
    GuestPtr<Float4> at = frame.Alloc<Float4>();
    GuestPtr<Float4> colour = frame.Alloc<Float4>();
};

void Print(const NativeScratch& s, float x, float y, GuestAddress format, std::initializer_list<double> floats,
           std::initializer_list<uint64_t> words) {
    uint32_t n = 0;
    for (double f : floats) StoreDouble(s.args + 8u * n++, f);
    for (uint64_t v : words) Store64(s.args + 8u * n++, v);
    game::render::DebugPrintAtCounted(x, y, format, s.args, n);
}

void BM_NativeSideSelectionFrame(benchmark::State& state) {
    World& w = GetWorld();
    using game::framework::native::AngleSin;
    const SelectionImageData& d = g_selectionImageData;
    NativeScratch s;
    int32_t cell[2] = {6, 13}, variant[2] = {0, 0};
    uint8_t marks[kGridCells] = {};
    int32_t counter = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        ++counter;
        ++frame;
        CallRegistered<&game::render::ResetDebugText>(0);
        uint32_t changed = 0;
        for (int32_t k = 0; k < 2; ++k) {
            CallRegistered<&game::flow::ClearModeSlotWord>(k);
            const uint32_t step = (frame & 1) == (k == 0 ? 1u : 0u) ? kMoreKey : kLessKey;
            CallRegistered<&game::flow::SetModeSlotWord>(k);
            const int32_t column = cell[k] % kGridColumns;
            const int32_t moved = step == kMoreKey ? (column == 4 ? cell[k] - 4 : cell[k] + 1)
                                                   : (column == 0 ? cell[k] + 4 : cell[k] - 1);
            marks[cell[k]] = uint8_t(marks[cell[k]] & ~(1u << k));
            marks[moved] = uint8_t(marks[moved] | (1u << k));
            cell[k] = moved;
            // The cursor sprite over its cell.
            game::frontend::GetGridCellPosition(s.at, moved);
            GuestPtr<DriftElement> sprite(w.states->panels[k]->element);
            sprite->x = float(s.at->x);
            sprite->y = float(s.at->y) - d.cursorOffsetY;
            const float b = AngleSin(float(counter) * d.cursorPulseRate) * d.cursorPulseScale + d.cursorPulseOffset;
            sprite->red = b;
            sprite->green = b;
            sprite->blue = b;
            variant[k] = 3;  // the kept variant is below the row's count and usable
            changed |= 1u << k;
            CallRegistered<&game::flow::PlayMenuSoundC>(k);
        }
        // The labels' placement and the panels' highlights.
        for (int k = 0; k < 2; ++k)
            GuestPtr<DriftElement>(w.states->panels[k]->element)->labelFactor = d.labelPlacement;
        GuestPtr<DriftElement>(w.states->panels[1]->element)->labelFactor =
            cell[1] < kGridColumns ? d.labelTopRowFactor : 1.0f;
        GuestPtr<DriftElement>(w.states->panels[0]->element)->labelOffset = d.labelOffset2;
        // The previews and the name labels.
        for (int32_t k = 0; k < 2; ++k) {
            if ((changed & (1u << k)) == 0) continue;
            const int32_t code = cell[k] + 1;
            CallRegistered<&game::fight::SetFighterLook>(F(k).Address(), code, variant[k], int32_t{0});
            F(k)->gridRowShown = int16_t(code);
            F(k)->variantShown = int16_t(variant[k]);
            const uint32_t name = CallRegistered<&game::text::GetCharacterTableWord>(uint32_t(code));
            GuestPtr<ValueLabel> l = w.states->labels[k];
            l->value = name;
            l->fade = 0.0f;
            crt::sprintf(w.states->labelText, 64, d.labelFormat, name);
            CallRegistered<&game::render::DebugTextExtentText>(l.Address() + offsetof(ValueLabel, width),
                                                               l.Address() + offsetof(ValueLabel, height),
                                                               w.states->labelText);
            const float width = l->width;
            const float sc = width > d.labelMaxWidth && width > 0.0f ? d.labelMaxWidth / width : 1.0f;
            l->scale = sc * d.labelBaseScale;
            l->offsetX = k == 0 ? -width * sc : width * sc + d.labelRightGap;
            l->offsetY = k == 0 ? d.labelLeftY : d.labelRightY;
            l->pulse = 0.0f;
            if (CallRegistered<&game::fight::EvaluateFighterRule>(F(k), int32_t{1}) != 0)
                CallRegistered<&game::fight::SetFighterOptionWords>(F(k).Address(), int32_t{1}, int32_t{-1},
                                                                    int32_t{-1});
        }
        // The drawing: the title and the backdrop.
        const SelectionDrawData& dd = d.draw;
        Print(s, dd.titleX, dd.titleY, dd.titleFormat, {1.0},
              {CallRegistered<&game::text::LookupText>(0x0300000Fu, int32_t{0})});
        game::render::DrawScreenRectAt(0.0f, 0.0f, dd.rectDepth, dd.rectWidth, dd.rectHeight, dd.rectColour, 6u);
        benchmark::DoNotOptimize(marks[cell[0]]);
    }
}
BENCHMARK(BM_NativeSideSelectionFrame);

void BM_NativeStageSelectionFrame(benchmark::State& state) {
    World& w = GetWorld();
    using game::framework::native::AngleSin;
    const SelectionImageData& d = g_selectionImageData;
    const SelectionDrawData& dd = d.draw;
    NativeScratch s;
    int32_t current = 3;
    float slide = 0.0f, phase = 0.0f, pulse = 0.0f;
    uint32_t frame = 0;
    auto wrap = [](int32_t i) { return ((i % kItems) + kItems) % kItems; };
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        CallRegistered<&game::render::ResetDebugText>(0);
        // The carousel's slide and the page turn.
        slide *= d.slideRateA;
        if (std::fabs(slide) < d.slideSnap) slide = 0.0f;
        if (std::fabs(slide) <= 0.5f && (frame & 7) == 0) {
            current = wrap(current + 1);
            slide = d.slideReverse;
            CallRegistered<&game::flow::PlayMenuSoundC>(0);
        }
        ++frame;
        for (int32_t n = 0; n < kItems; ++n) w.states->items[wrap(current + n)]->shown = 0;
        phase = std::fmod(phase + d.pulseRate, d.pulsePeriod);
        for (int32_t offset = -3; offset <= 3; ++offset) {
            GuestPtr<StageItem> item = w.states->items[wrap(current + offset)];
            item->shown = 1;
            float x = d.carouselStartX + float(offset) * d.carouselSpacing, y = d.carouselY;
            if (offset == 0) {
                y += slide * d.carouselSpacing;
                const float p = 1.0f + d.centrePulseScale * AngleSin(phase);
                item->scale[0] = p;
                item->scale[1] = p;
                item->scale[2] = p;
            }
            item->x = x;
            item->y = y;
            item->width = d.carouselZ;
            item->opacity = std::fmax(0.0f, 1.0f - std::fabs(float(offset)) * d.carouselFade);
        }
        // The shown items with a caption.
        for (auto& item : w.states->items) {
            if (item->shown == 0 || item->group.cellByte != 146) continue;
            CallRegistered<&game::render::ResetDebugText>(0);
            const GuestAddress caption = CallRegistered<&game::text::LookupText>(0x0700005Du, int32_t{0});
            Print(s, item->x, item->y + d.itemCaptionRaise, d.itemCaptionFormat, {double(float(item->opacity))},
                  {caption});
        }
        // The drawing: the title, the pulsing instruction, the waiting text, the backdrop and the bands.
        Print(s, dd.titleX, dd.titleY, dd.titleFormat, {1.0},
              {CallRegistered<&game::text::LookupText>(0x03000010u, int32_t{0})});
        pulse = std::fmod(pulse + dd.k[1], dd.pulsePeriod);
        game::framework::HsvToRgba(s.colour, dd.pulseHue, dd.pulseSaturation * (AngleSin(pulse) + dd.pulseBase),
                                   dd.pulseBase, dd.pulseAlpha);
        for (int32_t side = 0; side < 2; ++side)
            Print(s, dd.listTextX[side], dd.listTextY, dd.listFormat,
                  {double(s.colour->x), double(s.colour->y), double(s.colour->z), double(s.colour->w)},
                  {CallRegistered<&game::text::LookupText>(side == 0 ? 0x03000011u : 0x03000019u, int32_t{0})});
        game::render::DrawScreenRectAt(0.0f, 0.0f, dd.rectDepth, dd.rectWidth, dd.rectHeight, dd.rectColour, 6u);
        const float height = dd.bandHeight * AngleSin(dd.k[7]);
        game::render::DrawScreenRectAt(0.0f, dd.bandY - height, dd.rectDepth, dd.rectWidth, 2.0f * height, 255u, 1u);
        for (int32_t n = 15; n >= 0; --n) {
            const float alpha = float(n) * dd.k[1], out = float(15 - n);
            GuestPtr<Float4> a = s.at, b = s.colour;
            *a = Float4{dd.bandColourA[0], dd.bandColourA[1], dd.bandColourA[2], alpha};
            *b = Float4{dd.bandColourB[0], dd.bandColourB[1], dd.bandColourB[2], alpha};
            game::render::DrawScreenRectColour(0.0f, dd.bandY - height - out, dd.rectDepth, dd.rectWidth, 1.0f, a, 1u);
            game::render::DrawScreenRectColour(0.0f, dd.bandY + height + out, dd.rectDepth, dd.rectWidth, 1.0f, b, 1u);
        }
        game::render::SetCommandListMode(0);
        game::render::DrawScreenRectAt(0.0f, 0.0f, dd.rectDepth, dd.rectWidth, dd.rectHeight, 255u, 2u);
        game::render::SetCommandListMode(1);
        benchmark::DoNotOptimize(slide);
    }
}
BENCHMARK(BM_NativeStageSelectionFrame);

}  // namespace selection_states_bench

ZUK_BENCH_RATIO(BM_SideSelectionFrame, BM_NativeSideSelectionFrame, 3.0);
ZUK_BENCH_RATIO(BM_StageSelectionFrame, BM_NativeStageSelectionFrame, 3.0);
// 600 frames of each state allocate nothing.
ZUK_BENCH_COUNT(BM_SideSelectionFrame, "allocations in 600 frames", 0);
ZUK_BENCH_COUNT(BM_StageSelectionFrame, "allocations in 600 frames", 0);
