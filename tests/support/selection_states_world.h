// The selection screen in its side-selection state (both sides joined and
// choosing their character) and in its stage carousel, built in guest memory
// from a caller's bump allocator, with the frames the benchmark and the
// allocation test run: the neighbours of other areas the states call (the
// fighters' look and option words, the menu sounds, the text look-ups, the
// pads' assignment) answer through stand-ins that record nothing. The caller
// installs the function table and the debug text world first.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

#include "game/fight/motion/pad_input.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/frontend/selection/drawing/selection_drawing.h"
#include "game/frontend/selection/selection_frame.h"
#include "game/frontend/selection/selection_grid.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/selection/drawing/selection_stage_preview.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/command_list.h"
#include "game/text/screens/button_assignments.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace guest::testing {

// The name every look-up answers.
inline GuestAddress g_selectionStandInName = 0;
inline void SelectionStandInNothing(GuestContext&, uint8_t*) {}
inline void SelectionStandInOne(GuestContext& c, uint8_t*) { c.r3 = 1; }
inline void SelectionStandInName(GuestContext& c, uint8_t*) { c.r3 = g_selectionStandInName; }

class SelectionStatesWorld {
public:
    static constexpr uint32_t kMoreKey = 0x400, kLessKey = 0x800, kPageDown = 0x1000;
    static constexpr int32_t kItems = 16;

    explicit SelectionStatesWorld(std::function<GuestAddress(uint32_t)> take) : take_(std::move(take)) {
        using namespace game::frontend;
        g_selectionStandInName = Text("Character");
        // Other areas' work, the same stand-in for both sides.
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::fight::ApplyPadAssignments), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::fight::SetFighterLook), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::fight::SetFighterOptionWords), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::fight::EvaluateFighterRule), &SelectionStandInOne);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::flow::PlayMenuSoundA), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::flow::PlayMenuSoundB), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::flow::PlayMenuSoundC), &SelectionStandInNothing);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::text::GetCharacterTableWord), &SelectionStandInName);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::text::LookupText), &SelectionStandInName);

        SelectionImageData& d = g_selectionImageData;
        d.labelFormat = Text("%s");
        d.labelMaxWidth = 200.0f;
        d.labelBaseScale = 1.0f;
        d.labelRightGap = 8.0f;
        d.labelLeftY = 600.0f;
        d.labelRightY = 600.0f;
        d.labelPlacement = 1.0f;
        d.labelSharedPlacement[0] = -1.0f;
        d.labelSharedPlacement[1] = 2.0f;
        d.labelTopRowFactor = -1.0f;
        d.labelAlternateFactor = 2.0f;
        d.labelOffset1 = 11.0f;
        d.labelOffset2 = 22.0f;
        d.cursorOffsetY = 30.0f;
        d.cursorPulseRate = 0.02f;
        d.cursorPulseScale = 0.2f;
        d.cursorPulseOffset = 0.8f;
        d.slideReverse = -1.0f;
        d.slideRateA = 0.8f;
        d.slideRateB = 0.8f;
        d.slideSnap = 0.01f;
        d.pulseRate = 0.02f;
        d.pulseRateConfirmed = 0.05f;
        d.pulsePeriod = 1.0f;
        d.carouselStartX = 640.0f;
        d.carouselSpacing = 160.0f;
        d.carouselY = 360.0f;
        d.carouselZ = 128.0f;
        d.carouselFade = 0.25f;
        d.centrePulseScale = 0.1f;
        d.itemCaptionFormat = Text("%f%s");
        d.itemCaptionRaise = 40.0f;
        SelectionDrawData& w = d.draw;
        w.titleFormat = Text("T%f%s");
        w.titleX = 640.0f;
        w.titleY = 40.0f;
        w.listFormat = Text("I%f%f%f%f%s");
        w.listTextX[0] = 100.0f;
        w.listTextX[1] = 900.0f;
        w.listTextY = 650.0f;
        w.rectDepth = 0.5f;
        w.rectWidth = 1280.0f;
        w.rectHeight = 720.0f;
        w.rectColour = 0x20202080u;
        w.bandY = 360.0f;
        w.bandHeight = 100.0f;
        for (int i = 0; i < 8; ++i) w.k[i] = 0.05f;
        w.pulsePeriod = 1.0f;
        w.pulseHue = 0.6f;
        w.pulseBase = 1.0f;
        w.pulseSaturation = 0.5f;
        w.pulseAlpha = 1.0f;
        for (int i = 0; i < 3; ++i) {
            w.bandColourA[i] = 0.2f * float(i + 1);
            w.bandColourB[i] = 0.1f * float(i + 1);
        }

        screen = GuestPtr<SelectionScreenTask>(Take(sizeof(game::framework::TaskNode)));
        screen->overlayScreenId = -1;
        std::memset(HostPtr(kSelectionGlobalsAddress), 0, sizeof(SelectionGlobals));
        // The grid: 30 rows of four variants, their cells.
        GuestPtr<IdListTable> table(Take(sizeof(IdListTable)));
        for (int32_t i = 0; i < kGridCells; ++i) {
            table->rows[i].rowId = int16_t(i + 1);
            table->rows[i].variantCount = 4;
        }
        for (int32_t id = 0; id <= kMaxCharacterId; ++id)
            table->rowIndex[id] = uint8_t((id + kGridCells - 1) % kGridCells);
        Selection()->gridRowTablePointer = table;
        cells = Take(4 * kGridCells);
        for (int32_t i = 0; i < kGridCells; ++i) {
            GuestPtr<GridCell> c(Take(sizeof(GridCell)));
            c->state = kGridCellUnmarked;
            c->index = i;
            Store32(cells + 4u * uint32_t(i), c.Address());
        }
        Selection()->gridCellTable = cells;
        const GuestAddress panelClass = Take(64);
        Store32(panelClass + 4 * game::frontend::kSidePanelGetCurrent,
                GUEST_ADDRESS_OF(game::frontend::GetPickerCurrent));
        Store32(panelClass + 4 * game::frontend::kSidePanelMoveCursor, GUEST_ADDRESS_OF(MoveGridCursor));
        for (int k = 0; k < 2; ++k) {
            GuestPtr<GridSidePanel> p(Take(sizeof(GridSidePanel)));
            p->vtable = panelClass;
            p->first = 0;
            p->second = kGridCells - 1;
            p->current = int16_t(k == 0 ? 6 : 13);
            p->active = 1;
            p->element = Take(256);
            panels[k] = p;
            screen->sidePanel[k] = p;
            GuestPtr<ValueLabel> l(Take(sizeof(ValueLabel)));
            l->side = k;
            labels[k] = l;
            screen->sideNameLabel[k] = l.Address();
        }
        labelText = Take(64);
        // The stage list and its items: 16 entries, the last the random one.
        GuestPtr<StageEntryRow> rows(Take(sizeof(StageEntryRow) * kStageItems));
        for (int i = 0; i < kStageItems; ++i) {
            rows[i].stageId = int16_t(i == kStageItems - 1 ? -1 : i);
            rows[i].variantCount = 1;
        }
        Selection()->stageEntryTablePointer = rows;
        const GuestAddress listClass = Take(64);
        Store32(listClass + 4 * game::frontend::kStageListSetPosition,
                GUEST_ADDRESS_OF(game::frontend::SelectNthSelectable));
        Store32(listClass + 4 * game::frontend::kStageListMoveCursor, GUEST_ADDRESS_OF(MoveStageListCursor));
        Store32(listClass + 4 * game::frontend::kStageListGetValue,
                GUEST_ADDRESS_OF(game::frontend::GetCurrentEntryValue));
        list = GuestPtr<StageList>(Take(sizeof(StageList)));
        list->vtable = listClass;
        list->first = 0;
        list->highest = kItems - 1;
        for (int i = 0; i < kItems; ++i) list->selectable[i] = 1;
        screen->stageList = list;
        const GuestAddress itemTable = Take(4 * kItems);
        for (int i = 0; i < kItems; ++i) {
            items[i] = GuestPtr<StageItem>(Take(sizeof(StageItem)));
            items[i]->group.cellByte = uint8_t(i % 3 == 0 ? 146 : 20 + i);  // every third with its caption
            Store32(itemTable + 4u * uint32_t(i), items[i].Address());
        }
        Selection()->stageItemTable = itemTable;
        // The fighters: both players on pads 0 and 1.
        for (int k = 0; k < 2; ++k) {
            F(k)->humanControlled = 1;
            F(k)->controlKind = 0;
            F(k)->padNumber = int8_t(k);
            F(k)->displayEnableMain = 1;
        }
        game::flow::GetGameState()->gameMode = 1;
        game::input::PadTime()->frameStep = 1.0f;
    }

    // The side selection: both sides joined, choosing their character, the prompts already shown.
    void EnterSideSelection() {
        screen->state = 2;
        screen->lastMainState = 2;
        for (int k = 0; k < 2; ++k) {
            screen->sideJoined[k] = 1;
            screen->sideStep[k] = 1;
            screen->sidePromptFlags[k] = 1;
        }
    }
    // The carousel at rest after its spin-in.
    void EnterStageSelection() {
        screen->state = 5;
        screen->lastMainState = 5;
        screen->framesInState = 100;
        screen->framesInMainState = 100;
        screen->stageListScale = 0.0f;
        screen->stageConfirmed = 0;
        screen->stageChooserSide = 0;
        screen->stagePreview = 0;
        list->current = 3;
    }

    void SideSelectionFrame(uint32_t frame) {
        game::render::ResetCommandList(game::render::CommandList());
        game::input::PadTime()->frameCounter = game::input::PadTime()->frameCounter + 1;
        F(0)->directionB = (frame & 1) != 0 ? kMoreKey : kLessKey;
        F(1)->directionB = (frame & 1) != 0 ? kLessKey : kMoreKey;
        game::frontend::RunSelectionScreen(screen);
        game::frontend::DrawSelectionScreen(screen);
    }

    void StageSelectionFrame(uint32_t frame) {
        game::render::ResetCommandList(game::render::CommandList());
        game::input::PadTime()->frameCounter = game::input::PadTime()->frameCounter + 1;
        F(0)->directionB = (frame & 7) == 0 ? kPageDown : 0u;
        game::frontend::RunSelectionScreen(screen);
        for (auto& item : items) game::frontend::DrawStageItem(item);
        game::frontend::DrawSelectionScreen(screen);
    }

    GuestPtr<game::frontend::SelectionScreenTask> screen;
    GuestPtr<game::frontend::GridSidePanel> panels[2];
    GuestPtr<game::frontend::ValueLabel> labels[2];
    GuestPtr<game::frontend::StageList> list;
    GuestPtr<game::frontend::StageItem> items[kItems];
    GuestAddress cells = 0;
    GuestAddress labelText = 0;  // a baseline's label text

private:
    GuestAddress Take(uint32_t size) {
        const GuestAddress at = take_(size);
        std::memset(HostPtr(at), 0, size);
        return at;
    }
    GuestAddress Text(const char* s) {
        const GuestAddress at = Take(uint32_t(std::strlen(s) + 1));
        std::memcpy(HostPtr(at), s, std::strlen(s) + 1);
        return at;
    }
    static GuestPtr<game::fight::FighterRecord> F(int32_t i) { return game::fight::GetFighterRecord(i); }

    std::function<GuestAddress(uint32_t)> take_;
};

}  // namespace guest::testing
