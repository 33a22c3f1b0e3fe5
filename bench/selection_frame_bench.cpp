// One frame of the selection screen's side-selection state, its own work:
// the frame routine with the state's handler faked, the 30 grid cells, the
// two cursors' labels and the two value labels, the twin sprites with their
// bands, the 16 member slots and both sides' level panels, set against
// host-native code doing the same arithmetic and the same print and polygon
// calls. The twin sprites lay their two light bands every frame as tasks of
// the pool, and the task list runs once a frame, so each band lives its two
// frames and is freed; the baseline writes the same band records and vertices
// into fixed places. Goal: at most 3 times the baseline; and the frames
// allocate nothing.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/drawing/selection_panels.h"
#include "game/framework/task_runner.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/selection/selection_side_steps.h"
#include "game/frontend/selection/drawing/selection_twin_sprites.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/draw/immediate_draw.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/crt/format.h"

namespace selection_frame_bench {
using namespace guest;
using namespace game::frontend;
using game::fight::DriftElement;
using game::framework::Float4;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kData = 0x20400000;
constexpr int32_t kSlots = 16;
// The pool: the screen, the twin sprite task and the bands of two frames, with room to spare.
constexpr uint32_t kPoolNodes = 16;

void FakeSideSelectionState(GuestContext&, uint8_t*) {}

// The level panel's rectangles run at once in sort mode 0: the device's
// command handlers are not this frame's work, so every kind does nothing.
void NoCommand(GuestAddress) {}
GUEST_ROUTINE(NoCommand);

int32_t PanelCurrent(GuestAddress panel) { return GuestPtr<GridSidePanel>(panel)->current; }
GUEST_ROUTINE(PanelCurrent);

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<SelectionScreenTask> screen;
    GuestPtr<GridCell> cells[kGridCells];
    GuestPtr<GridSidePanel> panels[2];
    GuestPtr<ValueLabel> labels[2];
    GuestPtr<TwinSpriteTask> twin;
    GuestPtr<MemberSlot> slots[kSlots];
    GuestPtr<SideLevelObject> levels[2];
    GuestPtr<game::framework::TaskManager> manager;
    GuestAddress block = 0;
    GuestAddress nativeBands = 0;  // the baseline's two band records
    GuestAddress name = 0;

    GuestAddress Take(uint32_t size) {
        GuestAddress at = next;
        std::memset(HostPtr(at), 0, size);
        next += (size + 15) & ~15u;
        return at;
    }
    GuestAddress Text(const char* s) {
        const GuestAddress at = Take(uint32_t(std::strlen(s) + 1));
        std::memcpy(HostPtr(at), s, std::strlen(s) + 1);
        return at;
    }
    GuestAddress Sprite() {
        const GuestAddress s = Take(256);
        GuestPtr<DriftElement>(s)->entries = s + 112;
        return s;
    }

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(RunSideSelectionState), &FakeSideSelectionState);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        for (uint32_t k = 0; k < game::render::kCommandKindCount; ++k)
            if (Load32(game::render::kRenderCommandHandlersAddress + 4 * k) == 0)
                Store32(game::render::kRenderCommandHandlersAddress + 4 * k, GUEST_ADDRESS_OF(NoCommand));
        SelectionImageData& d = g_selectionImageData;
        d.cellSpriteScale = 1.0f;
        d.cellMarkLevel = 4.0f;
        d.cellMarkScale = 0.05f;
        d.cellPortraitAlpha = 1.0f;
        d.cellPulseRate = 0.02f;
        d.cellPulseScale = 0.1f;
        d.cellFadeRate = 0.01f;
        d.cellFadeShape = 0.5f;
        d.cellDimBrightness = 0.5f;
        d.outerRingOffset = 2.0f;
        d.labelTopRowFactor = -1.0f;
        d.labelAlternateFactor = 2.0f;
        d.labelOffset1 = 11.0f;
        d.labelOffset2 = 22.0f;
        d.labelFadeRate = 0.02f;
        d.labelPulseRate = 0.01f;
        d.valueColourA = 0.9f;
        d.valueColourB = 0.2f;
        d.valuePulseAngle = 0.25f;
        d.valuePulseScale = 0.5f;
        d.valueShadowAlpha = 0.75f;
        d.valueSizeAngle = 0.1f;
        d.valueSizePhase = 0.05f;
        d.valueQuarterTurn = 0.25f;
        d.valueStyleFormat = Text("LABEL");
        d.valueStyleValue = 1.0;
        d.valueNumberFormat = Text("%s");
        d.valueMeasureFormat = Text("%s");
        d.valueShadowOffset[0] = 2.0f;
        d.valueShadowOffset[1] = 2.0f;
        d.valuePrintValue = 0.5;
        d.valueBackingDepth = 0.5f;
        d.valueBackingLeftWidth = 300.0f;
        d.valueBackingRightInner = 980.0f;
        d.valueBackingTop = 560.0f;
        d.valueBackingMiddle = 620.0f;
        d.bandBottomY = 720.0f;
        d.valueBackingTint = 0.3f;
        d.valueBackingAlpha = 0.8f;
        d.screenWidth = 1280.0f;
        d.twinPulseStep = 0.01f;
        d.twinPulseDrift = 0.002f;
        d.twinPulseScale = 0.2f;
        d.twinPulseBase = 0.8f;
        d.bandsDepth = 0.9f;
        d.bandName = Text("LIGHT");
        d.bandHueShift = 0.05f;
        d.bandHuePeriod = 1.0f;
        d.bandSaturationDrop = 0.1f;
        d.bandValueGain = 1.2f;
        d.bandTint[0] = 0.8f;
        d.bandTint[1] = 0.9f;
        d.bandTint[2] = 1.0f;
        d.bandMixA = 0.5f;
        d.bandMixB = 0.25f;
        d.bandTop = 40.0f;
        d.bandMiddle = 8.0f;
        d.bandMiddleV = 0.5f;
        d.bandBottomV = 1.0f;
        d.bandDepth = 0.8f;
        d.bandFirstRight = 900.0f;
        d.bandSecondLeft = 380.0f;
        d.lowerBandTop = 600.0f;
        d.lowerBandBottom = 720.0f;
        d.upperBandSaturation = 0.6f;
        d.upperBandScale = 0.8f;
        d.upperBandHeight = 80.0f;
        d.memberPulseRate = 0.03f;
        d.memberPulseScale = 0.3f;
        d.memberPulseOffset = 0.7f;
        d.memberFrameRate = 0.02f;
        d.memberFrameScale = 0.25f;
        d.memberFrameOffset = 0.5f;
        d.memberNumberSize = 12;
        d.memberNumberOffsetY = 8.0f;
        d.memberNumberFormat = Text("N");
        d.slideRightEdge = 1280.0f;
        d.panelTextOffsetY = 4.0f;
        for (int k = 0; k < 10; ++k) d.levelLabels[k] = Text("LEVEL");
        d.levelLabelRight[0] = 200.0f;
        d.levelLabelRight[1] = 200.0f;
        d.levelFormat = Text("L");
        d.levelTextSize = 14;
        for (GuestAddress& f : d.levelArrowFormats) f = Text("<>");
        d.levelRectX[0] = 40.0f;
        d.levelRectX[1] = 1040.0f;
        d.levelRectWidth = 8.0f;
        d.levelRectHeight = 13.0f;
        for (int i = 0; i < 13; ++i) d.levelBarOffsets[i] = float(i);

        // The screen and its twin sprite task are nodes of the pool; the bands
        // spawn under the twin sprite task.
        manager = game::framework::InitTaskManager(
            Take(sizeof(game::framework::TaskManager) + kPoolNodes * sizeof(game::framework::TaskNode) + 16), 0,
            kPoolNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        GuestPtr<game::framework::TaskNode> node =
            game::framework::SpawnTask(GuestPtr<game::framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        screen = GuestPtr<SelectionScreenTask>(node.Address());
        screen->state = 2;
        screen->overlayScreenId = -1;
        block = Take(sizeof(SelectResidentBlock));
        screen->residentBlock = block;
        nativeBands = Take(2 * sizeof(game::framework::TaskNode));
        std::memset(HostPtr(kSelectionGlobalsAddress), 0, sizeof(SelectionGlobals));

        const GuestAddress rows = Take(sizeof(IdListRow) * kGridCells);
        for (int32_t i = 0; i < kGridCells; ++i) {
            GuestPtr<IdListRow> row(rows + sizeof(IdListRow) * uint32_t(i));
            row->rowId = int16_t(i + 1);
            row->variantCount = 4;
            GuestPtr<GridCell> c(Take(sizeof(GridCell)));
            c->state = i % 3 == 0 ? kGridCellSteady : kGridCellIdle;
            c->index = i;
            c->row = row;
            c->portrait = Sprite();
            c->innerRing = Sprite();
            c->frame = Sprite();
            c->outerRing = Sprite();
            c->markBits = uint8_t(i == 7 ? 3 : i == 12 ? 1 : 0);
            cells[i] = c;
        }
        const GuestAddress panelClass = Take(64);
        Store32(panelClass + 4 * game::frontend::kSidePanelGetCurrent, GUEST_ADDRESS_OF(PanelCurrent));
        for (int k = 0; k < 2; ++k) {
            panels[k] = GuestPtr<GridSidePanel>(Take(sizeof(GridSidePanel)));
            panels[k]->vtable = panelClass;
            panels[k]->element = Sprite();
            panels[k]->current = int16_t(k == 0 ? 12 : 3);
            labels[k] = GuestPtr<ValueLabel>(Take(sizeof(ValueLabel)));
            labels[k]->side = k;
            labels[k]->scale = 1.0f;
            labels[k]->fade = 0.0f;
            labels[k]->pulse = 1.0f;
            StoreFloat(labels[k].Address() + 80, k == 0 ? -100.0f : 1380.0f);
            StoreFloat(labels[k].Address() + 84, 600.0f);
            StoreFloat(labels[k].Address() + 96, k == 0 ? 40.0f : 1240.0f);
            StoreFloat(labels[k].Address() + 100, 600.0f);
            levels[k] = GuestPtr<SideLevelObject>(Take(sizeof(SideLevelObject)));
            levels[k]->side = k;
            levels[k]->state = 1;
            levels[k]->progress = 1.0f;
            levels[k]->shown = 1;
            levels[k]->level = k == 0 ? 3 : 9;
            levels[k]->y = 500.0f;
            levels[k]->frameChild = Sprite();
        }
        name = Text("Character");
        for (auto& l : labels) l->value = name;
        twin = GuestPtr<TwinSpriteTask>(game::framework::SpawnTask(node, 0, 0, 0, 0, 0, 0).Address());
        twin->spriteSet = 0x8200B000;
        twin->offset = 13;
        twin->colour = {0.4f, 0.6f, 1.0f, 1.0f};
        for (uint32_t k = 0; k < 2; ++k) {
            const GuestAddress s = twin->sprites[k] = Sprite();
            GuestPtr<DriftElement>(s)->red = 0.4f;
            GuestPtr<DriftElement>(s)->green = 0.6f;
            GuestPtr<DriftElement>(s)->blue = 1.0f;
            GuestPtr<DriftElement>(s)->alpha = 1.0f;
            StoreFloat(s + 116, 300.0f + 200.0f * float(k));  // the entry's y, its y placement, its scale
            StoreFloat(s + 132, 12.0f);
            StoreFloat(s + 164, 1.5f);
        }
        for (int32_t k = 0; k < kSlots; ++k) {
            slots[k] = GuestPtr<MemberSlot>(Take(sizeof(MemberSlot)));
            slots[k]->entries = slots[k].Address() + offsetof(MemberSlot, entry);
            slots[k]->highlight = Sprite();
            slots[k]->image = Sprite();
            slots[k]->state = k % 2 == 0 ? 1 : 3;  // empty or chosen
            slots[k]->slotNumber = int16_t(k + 1);
            slots[k]->member = int16_t(k);
        }
        // A mode with light bands (modes 4 and 5 have none).
        game::flow::GetGameState()->gameMode = 1;
        game::input::PadTime()->frameStep = 1.0f;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_SelectionFrame(benchmark::State& state) {
    World& w = GetWorld();
    const GuestAddress bandLeft = w.block + offsetof(SelectResidentBlock, bandVerticesB) + 16;
    StoreFloat(bandLeft, 0.0f);  // the baseline writes the same place
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        game::input::PadTime()->frameCounter = game::input::PadTime()->frameCounter + 1;
        RunSelectionScreen(w.screen);
        for (auto& c : w.cells) UpdateGridCell(c);
        UpdatePanelHighlights(w.panels[0], w.panels[1]);
        for (auto& l : w.labels) {
            UpdateValueLabel(l);
            if (l->fade >= 1.0f) l->fade = 0.0f;  // keep the labels sliding in
            DrawValueLabel(l);
        }
        // The twin sprite task runs as the current task: its bands spawn under it.
        game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(w.twin.Address());
        UpdateTwinSpriteTask(w.twin);
        DrawTwinSpriteBands(w.twin);
        for (auto& m : w.slots) {
            UpdateMemberSlot(m);
            DrawMemberSlotNumber(m);
        }
        for (auto& p : w.levels) {
            UpdateLevelPanel(p);
            DrawLevelPanel(p);
        }
        // The task list: this frame's bands take their first step, last frame's end.
        game::framework::RunTaskList(w.manager);
        benchmark::DoNotOptimize(w.twin->phases[0].get());
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    // Two frames' bands at most: the screen, the twin task and this frame's two bands are in use.
    uint32_t used = 0;
    for (uint32_t i = 0; i < kPoolNodes; ++i)
        if (!game::framework::IsFreeTask(w.manager->nodes + int32_t(i))) ++used;
    if (used != 4) state.SkipWithError("the light bands did not live their two frames");
    if (LoadFloat(bandLeft) != g_selectionImageData.bandSecondLeft)
        state.SkipWithError("the light bands were not laid");
    const int32_t frameStart = w.screen->frameCounterA;
    game::render::ResetCommandList(game::render::CommandList());
    const GuestAddress empty = game::render::CommandList()->writePointer;
    RunSelectionScreen(w.screen);
    DrawValueLabel(w.labels[1]);
    if (w.screen->state != 2 || w.screen->frameCounterA == frameStart)
        state.SkipWithError("the screen did not run its frame");
    if (game::render::CommandList()->writePointer == empty) state.SkipWithError("the label drew nothing");
}
BENCHMARK(BM_SelectionFrame);

// ---- host-native: the same arithmetic, prints and polygons -------------------------

struct NativeCell {
    int32_t state;
    uint8_t marks;
    float timer, phase;
    GuestAddress sprites[4];
};

void BM_NativeSelectionFrame(benchmark::State& state) {
    World& w = GetWorld();
    using game::framework::native::AngleSin;
    const SelectionImageData& d = g_selectionImageData;
    NativeCell cells[kGridCells];
    for (int32_t i = 0; i < kGridCells; ++i) {
        GuestPtr<GridCell> c = w.cells[i];
        cells[i] = {
            c->state, c->markBits, c->header.float48, 0.0f, {c->portrait, c->innerRing, c->frame, c->outerRing}};
    }
    float fades[2] = {0.0f, 0.0f}, pulses[2] = {1.0f, 1.0f};
    float phases[3] = {0.0f, 0.0f, 0.0f};
    int32_t counter = 0, frames = 0;
    GuestStackFrame frame(16 * 16 + 8 * 8 + 8 + 512);
    GuestPtr<Float4> f[16];
    for (auto& x : f) x = frame.Alloc<Float4>();
    const GuestAddress args = frame.Take(8 * 8, 8), extent = frame.Take(8, 4), text = frame.Take(512, 8);
    auto slots = [&](std::initializer_list<uint64_t> values) {
        uint32_t n = 0;
        for (uint64_t v : values) Store64(args + 8 * n++, v);
        return n;
    };
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        ++frames;
        // The frame's own counters and its text reset.
        game::render::ResetDebugText(0);
        // The grid cells.
        const float pulse = 1.0f + d.cellPulseScale * AngleSin(float(frames) * d.cellPulseRate);
        for (NativeCell& c : cells) {
            float scale = d.cellSpriteScale, alpha = d.cellPortraitAlpha, bright = 1.0f;
            if (c.state == kGridCellSteady) {
                scale = d.cellSpriteScale + c.timer * d.cellMarkScale;
                bright = pulse;
            }
            if (c.marks == 3) {
                c.phase = std::fmod(c.phase + d.cellFadeRate, 1.0f);
                const float s = AngleSin(c.phase);
                alpha *= std::exp(d.cellFadeShape * std::log(std::fabs(s) + 1e-6f));
            }
            for (GuestAddress sp : c.sprites) {
                GuestPtr<DriftElement> e(sp);
                e->scaleX = scale;
                e->scaleY = scale;
                e->angle = 0.0f;
                e->red = bright;
                e->green = bright;
                e->blue = bright;
                e->alpha = alpha;
                e->placed = 1;
            }
            GuestPtr<DriftElement>(c.sprites[0])->spriteNumber = 100;
            GuestPtr<DriftElement>(c.sprites[3])->offsetX = d.outerRingOffset * scale;
        }
        // The cursors' labels.
        for (int k = 0; k < 2; ++k) {
            GuestPtr<DriftElement> e(w.panels[k]->element);
            e->labelMode = 1;
            e->labelFactor = k == 0 ? 1.0f : d.labelTopRowFactor;
            if (k == 0) e->labelOffset = d.labelOffset1;
        }
        // The value labels.
        for (int k = 0; k < 2; ++k) {
            fades[k] = std::fmin(fades[k] + d.labelFadeRate, 1.0f);
            if (fades[k] >= 1.0f) fades[k] = 0.0f;
            pulses[k] = pulses[k] > 0.0f ? pulses[k] - d.labelPulseRate : 0.0f;
            const float fade = fades[k];
            const float a1 = pulses[k] > 0.0f
                                 ? fade + pulses[k] * AngleSin(pulses[k] * d.valuePulseAngle) * d.valuePulseScale
                                 : fade;
            *f[0] = {d.valueColourA, d.valueColourA, 1.0f, a1};
            *f[1] = {d.valueColourB, d.valueColourB, 0.0f, fade * d.valueShadowAlpha};
            const float scale = 1.0f + AngleSin(fade * d.valueSizeAngle + d.valueSizePhase);
            const float t = 0.5f * (1.0f + AngleSin(0.5f * fade - d.valueQuarterTurn));
            const float x0 = k == 0 ? -100.0f : 1380.0f, x1 = k == 0 ? 40.0f : 1240.0f;
            float x = x0 + (x1 - x0) * t;
            Store64(args, 0);
            StoreDouble(args, d.valueStyleValue);
            game::render::DebugPrintCounted(d.valueStyleFormat, args, 1);
            if (k != 0) {
                crt::sprintf(text, 256, d.valueMeasureFormat, w.name);
                game::render::DebugTextExtentStyledText(extent, extent + 4, text);
                x -= LoadFloat(extent);
            }
            crt::sprintf(text, 256, d.valueNumberFormat, w.name);
            for (int pass = 0; pass < 2; ++pass) {
                StoreDouble(args, double(x + (pass ? 2.0f : 0.0f)));
                StoreDouble(args + 8, 600.0);
                Store64(args + 16, pass ? 0 : 14);
                Store64(args + 24, f[pass].Address());
                StoreDouble(args + 32, double(scale));
                StoreDouble(args + 40, d.valuePrintValue);
                Store64(args + 48, 1);
                game::render::DebugPrintCounted(text, args, 7);
            }
            const float bx0 = k == 0 ? 0.0f : d.screenWidth,
                        bx1 = k == 0 ? d.valueBackingLeftWidth : d.valueBackingRightInner;
            const float rows[3] = {d.valueBackingTop, d.valueBackingMiddle, d.bandBottomY};
            for (int r = 0; r < 3; ++r) {
                *f[2 + 2 * r] = {bx0, rows[r], d.valueBackingDepth, 1.0f};
                *f[3 + 2 * r] = {bx1, rows[r], d.valueBackingDepth, 1.0f};
            }
            *f[8] = {d.valueBackingTint, 0.0f, 0.5f, 0.0f};
            *f[9] = {d.valueBackingTint, 0.0f, 0.5f, fade * d.valueBackingAlpha};
            *f[10] = {0.0f, 0.0f, 0.0f, 1.0f};
            game::render::DrawTriangleFloatColours(f[2], f[3], f[4], f[8], f[8], f[9], 1, 1.0f);
            game::render::DrawTriangleFloatColours(f[5], f[4], f[3], f[9], f[9], f[8], 1, 1.0f);
            game::render::DrawTriangleFloatColours(f[4], f[5], f[6], f[9], f[9], f[10], 1, 1.0f);
            game::render::DrawTriangleFloatColours(f[7], f[6], f[5], f[10], f[10], f[9], 1, 1.0f);
        }
        // The twin sprites and their bands.
        float pulsed[3];
        for (int k = 0; k < 3; ++k) {
            phases[k] =
                std::fmod(phases[k] + game::framework::RandomFloatB() * d.twinPulseStep + d.twinPulseDrift, 1.0f);
            pulsed[k] = AngleSin(phases[k]) * d.twinPulseScale + d.twinPulseBase;
        }
        counter = counter + 1 >= 60 ? 0 : counter + 1;
        const int32_t h = counter / 2, j = (h + 13) % 30;
        // The light bands: each band's record and its six vertices from its sprite.
        for (uint32_t k = 0; k < 2; ++k) {
            const uint8_t cell = uint8_t(26 + (k ? j : h)), value = uint8_t(2 + (k ? j : h));
            const GuestAddress b = w.nativeBands + k * uint32_t(sizeof(game::framework::TaskNode));
            const GuestAddress vertices = w.block + (k == 0 ? offsetof(SelectResidentBlock, bandVerticesA)
                                                            : offsetof(SelectResidentBlock, bandVerticesB));
            Store16(b + 0x12, 8);
            Store16(b + 40, 4);
            Store16(b + 42, 2);
            Store8(b + 110, 1);
            StoreFloat(b + 120, 1.0f);
            Store32(b + 80, 0);
            Store32(b + 84, 2);
            Store16(b + 88, 6);
            Store8(b + 90, 0);
            Store8(b + 91, 1);
            Store32(b + 92, vertices);
            Store32(b + 100, w.twin->spriteSet);
            Store8(b + 104, cell);
            Store8(b + 105, 1);
            Store8(b + 106, 2);
            Store8(b + 107, value);
            Store8(b + 109, 0);
            const GuestAddress sprite = w.twin->sprites[k];
            const float base[4] = {LoadFloat(sprite + 144), LoadFloat(sprite + 148), LoadFloat(sprite + 152),
                                   LoadFloat(sprite + 156)};
            game::framework::RgbToHsv(f[11], base[0], base[1], base[2], base[3]);
            float hue = std::fmod(f[11]->x - d.bandHueShift, d.bandHuePeriod);
            if (hue < 0.0f) hue += d.bandHuePeriod;
            const float saturation = std::fmin(std::fmax(f[11]->y - d.bandSaturationDrop, 0.0f), 1.0f);
            game::framework::HsvToRgba(f[12], hue, saturation, f[11]->z * d.bandValueGain, f[11]->w);
            const float shifted[4] = {f[12]->x, f[12]->y, f[12]->z, f[12]->w};
            const float tinted[4] = {base[0] * d.bandTint[0], base[1] * d.bandTint[1], base[2] * d.bandTint[2],
                                     base[3]};
            const float mix = k == 0 ? d.bandMixA : d.bandMixB;
            float mixed[4];
            for (int c = 0; c < 4; ++c) mixed[c] = shifted[c] + (base[c] - shifted[c]) * mix;
            const float y = LoadFloat(sprite + 116) + LoadFloat(sprite + 132), sc = LoadFloat(sprite + 164);
            const float top = y - sc * d.bandTop, middle = y + sc * d.bandMiddle;
            const float left = k == 0 ? 0.0f : d.bandSecondLeft, right = k == 0 ? d.bandFirstRight : d.screenWidth;
            const float uLeft = k == 0 ? 1.0f : 0.0f, uRight = 1.0f - uLeft;
            auto vertex = [&](uint32_t n, float u, float v, float x, float yy, const float* colour, float alpha) {
                const GuestAddress at = vertices + 64 * n;
                StoreFloat(at + 0, u);
                StoreFloat(at + 4, v);
                StoreFloat(at + 12, 0.0f);
                StoreFloat(at + 16, x);
                StoreFloat(at + 20, yy);
                StoreFloat(at + 24, d.bandDepth);
                StoreFloat(at + 28, 1.0f);
                StoreFloat(at + 32, colour[0]);
                StoreFloat(at + 36, colour[1]);
                StoreFloat(at + 40, colour[2]);
                StoreFloat(at + 44, alpha);
            };
            vertex(0, uLeft, 0.0f, left, top, k == 0 ? shifted : mixed, 0.0f);
            vertex(1, uRight, 0.0f, right, top, k == 0 ? mixed : base, 1.0f);
            vertex(2, uLeft, d.bandMiddleV, left, middle, tinted, 1.0f);
            vertex(3, uRight, d.bandMiddleV, right, middle, tinted, 1.0f);
            vertex(4, uLeft, d.bandBottomV, left, d.bandBottomY, base, 0.0f);
            vertex(5, uRight, d.bandBottomV, right, d.bandBottomY, base, 0.0f);
        }
        for (int k = 0; k < 2; ++k) {
            GuestPtr<DriftElement> e(w.twin->sprites[k]);
            e->spriteNumber = uint8_t(26 + (k ? j : h));
            e->red = 0.4f * pulsed[0];
            e->green = 0.6f * pulsed[1];
            e->blue = pulsed[2];
            e->alpha = 1.0f;
        }
        for (int r = 0; r < 2; ++r) {
            const float top = r == 0 ? d.lowerBandTop : 0.0f, bottom = r == 0 ? d.lowerBandBottom : d.upperBandHeight;
            *f[0] = {0.0f, top, d.bandsDepth, 1.0f};
            *f[1] = {d.screenWidth, top, d.bandsDepth, 1.0f};
            *f[2] = {0.0f, bottom, d.bandsDepth, 1.0f};
            *f[3] = {d.screenWidth, bottom, d.bandsDepth, 1.0f};
            uint32_t tc = 0xFFFFFF00u, bc = 0xFFFFFFFFu, mode = 3;
            if (r == 1) {
                game::framework::RgbToHsv(f[4], 0.4f, 0.6f, 1.0f, 1.0f);
                game::framework::HsvToRgba(f[5], f[4]->x, d.upperBandSaturation, 1.0f, 1.0f);
                game::framework::Vec4Scale(f[5], d.upperBandScale, f[5]);
                tc = game::framework::PackColourFloat4(f[5]);
                bc = 0x000000FFu;
                mode = 2;
            }
            game::render::DrawTriangle(f[0], f[1], f[2], tc, tc, bc, mode, 1.0f);
            game::render::DrawTriangle(f[2], f[1], f[3], bc, tc, bc, mode, 1.0f);
        }
        // The member slots.
        const float level =
            (1.0f + AngleSin(float(frames) * d.memberFrameRate)) * d.memberFrameScale + d.memberFrameOffset;
        for (int32_t k = 0; k < kSlots; ++k) {
            GuestPtr<MemberSlot> m = w.slots[k];
            GuestPtr<DriftElement> hi(m->highlight), im(m->image);
            hi->placed = 1;
            hi->scaleX = 1.0f;
            im->placed = k % 2 ? 1 : 0;
            if (k % 2) im->spriteNumber = uint8_t(k);
            const GuestAddress entry = m.Address() + offsetof(MemberSlot, entry);
            StoreFloat(entry + 44, 1.0f);
            StoreFloat(entry + 32, level);
            StoreFloat(entry + 36, level);
            StoreFloat(entry + 40, level);
            if (k % 2 == 0) {
                game::render::ResetDebugText(0);
                const uint32_t n = slots({uint64_t(int64_t(-1)), uint64_t(d.memberNumberSize), uint64_t(k + 1)});
                game::render::DebugPrintAtCounted(LoadFloat(entry), LoadFloat(entry + 4) + d.memberNumberOffsetY,
                                                  d.memberNumberFormat, args, n);
            }
        }
        // The level panels.
        for (int k = 0; k < 2; ++k) {
            GuestPtr<SideLevelObject> p = w.levels[k];
            const float y = 500.0f + d.panelTextOffsetY;
            game::render::DebugTextExtentText(extent, extent + 4, d.levelLabels[2]);
            const float lx = d.levelLabelRight[k] - LoadFloat(extent);
            uint32_t n = slots({uint64_t(d.levelTextSize), 0xFFFF00FFu, d.levelLabels[2]});
            game::render::DebugPrintAtCounted(lx, y, d.levelFormat, args, n);
            if ((uint32_t(frames) & 0x10) != 0) {
                n = slots({0xFFFFFFu});
                game::render::DebugPrintAtCounted(lx, y, d.levelArrowFormats[0], args, n);
            }
            GuestPtr<DriftElement> child(p->frameChild);
            child->placed = 1;
            StoreFloat(p->frameChild + 112, lx);
            game::render::SetCommandListMode(0);
            const float rx = d.levelRectX[k], ry = 500.0f;
            game::render::DrawScreenRectAt(rx, ry, 0.0f, d.levelRectWidth, d.levelRectHeight, 255u, 3u);
            for (int i = 0; i < 13; ++i)
                game::render::DrawScreenRectAt(rx + d.levelBarOffsets[i], ry + float(i), 0.0f, d.levelRectWidth, 1.0f,
                                               255u, 3u);
            game::render::SetCommandListMode(1);
        }
        benchmark::DoNotOptimize(phases[0]);
    }
}
BENCHMARK(BM_NativeSelectionFrame);

}  // namespace selection_frame_bench

ZUK_BENCH_RATIO(BM_SelectionFrame, BM_NativeSelectionFrame, 3.0);
// A side-selection frame allocates nothing.
ZUK_BENCH_COUNT(BM_SelectionFrame, "allocations per frame", 0);
