// States 3 to 6 of the selection screen: the confirmation that picks the way
// on by game mode, the stage list's entry, the stage carousel, and the way
// back from the stage list to the side selection.
#include "game/frontend/selection/selection_stage_states.h"

#include <cmath>

#include "game/frontend/selection/selection_cells.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_labels.h"
#include "game/frontend/selection/selection_lists.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/fight/tasks/character_setup.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/screens/button_assignments.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr int32_t kStagePriority = 550;
constexpr int32_t kListEntryFrames = 24;
constexpr int32_t kCarouselStartFrame = 17;
constexpr int32_t kGridBackFrame = 24;
constexpr int32_t kTaskEnded = 12;
constexpr int32_t kCellFlyOff = kGridCellFlyingOff;
constexpr uint32_t kConfirm = 0x40, kBack = 0x4020, kPageUp = 0x2000, kPageDown = 0x1000;
constexpr uint32_t kRight = 0x400, kLeft = 0x800;
constexpr int32_t kStageVariants = 4;  // the row's variant bytes +8..+11
constexpr int32_t kBannerSprite = 9;

GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }
int16_t GameMode() { return flow::GetGameState()->gameMode; }
GuestPtr<framework::TaskNode> Parent(GuestPtr<SelectionScreenTask> task) {
    return GuestPtr<framework::TaskNode>(task->parent);
}
int32_t StageChoice() {
    const GuestAddress word = g_selectionImageData.stageChoiceWord;
    return word != 0 ? int32_t(Load32(word)) : 0;
}
GuestPtr<StageItem> ItemAt(int32_t entry) {
    const GuestAddress items = Selection()->stageItemTable;
    if (items == 0 || entry < 0 || entry >= kStageItems) return GuestPtr<StageItem>();
    return GuestPtr<StageItem>(Load32(items + 4u * uint32_t(entry)));
}
const StageEntryRow* EntryRow(int32_t entry) {
    GuestPtr<StageEntryRow> rows = Selection()->stageEntryTablePointer;
    if (!rows || entry < 0 || entry >= kStageItems) return nullptr;
    return &rows[entry];
}
int32_t RowCode(GuestPtr<GridSidePanel> panel) {
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    const int32_t cell = panel->current;
    if (!table || cell < 0 || cell >= kGridCells) return 0;
    return table->rows[cell].rowId;
}

// Both fighters' characters follow the side panels (states 3 and 6).
void RefreshFighters(GuestPtr<SelectionScreenTask> task) {
    for (int32_t s = 0; s < 2; ++s) {
        GuestPtr<fight::FighterRecord> f = Fighter(s);
        if (RowCode(task->sidePanel[s]) < 1) {
            CallRegistered<&fight::SetFighterOptionWords>(f.Address(), int32_t{0}, int32_t{-1}, int32_t{-1});
        } else if (task->sideJoined[s] != 0 && CallRegistered<&fight::EvaluateFighterRule>(f, int32_t{1}) != 0 &&
                   task->teamSelect == 0) {
            CallRegistered<&fight::SetFighterOptionWords>(f.Address(), int32_t{1}, int32_t{-1}, int32_t{-1});
            if (const GuestAddress item = task->sideItem[s]) GuestPtr<SideItem>(item)->request = kItemReset;
        }
    }
}

void LoadStage(GuestPtr<SelectionScreenTask> task, int32_t code, int32_t variant) {
    CallRegistered<&progress::StartStageLoad>(code, kStagePriority, variant, Parent(task));
}

// The next state after the confirmation's delay, loading the stage where the
// game mode fixes it.
int32_t NextAfterConfirm(GuestPtr<SelectionScreenTask> task) {
    const int16_t mode = GameMode();
    switch (mode) {
        case flow::kGameModeVersus:
        case flow::kGameModeTeamVersus:
        case flow::kGameModeEight:
        case flow::kGameModeWatch:
        case flow::kGameModeChallenger:
            if (StageChoice() != 0) return 4;
            LoadStage(task, CallRegistered<&flow::ChooseMatchStage>(int32_t{-1}), 0);
            return 8;
        case flow::kGameModePractice:
        case flow::kGameModeSparring:
            return 4;
        case flow::kGameModeArcade:
        case flow::kGameModeTimeAttack:
        case flow::kGameModeTeam:
        case flow::kGameModeSurvival:
        case flow::kGameModeShowcase:
            LoadStage(task, CallRegistered<&flow::ChooseMatchStage>(int32_t{-1}), 0);
            return 8;
        case flow::kGameModeViewer: {
            GuestPtr<fight::FighterRecord> f = Fighter(task->sideJoined[0] != 0 ? 0 : 1);
            GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
            const int32_t id = f->characterId;
            if (!table || id < 0 || id > kMaxCharacterId) {
                // A character without a row has no home stage: none is loaded.
                ZUK_LOG_WARN("game", "Selection: character id {} has no home stage", id);
                return 8;
            }
            const uint32_t code = table->rows[table->rowIndex[id]].homeStage;
            LoadStage(task, int32_t(code & 0xFFFu), int32_t(code >> 12));
            return 8;
        }
        case flow::kGameModeOnline: {
            Selection()->exchangeFlags = 0;
            const GuestAddress manager = CallRegistered<&online::GetOnlineManager>();
            if (CallRegistered<&online::IsLocalSessionHost>(manager) != 0) return 4;
            task->limitCounter = 0;
            task->timeUp = 0;
            task->limitFrames = 3900;
            return 7;
        }
        default:
            return 8;
    }
}

}  // namespace

void RunSelectionConfirmState(GuestPtr<SelectionScreenTask> task) {
    for (int32_t s = 0; s < 2; ++s) {
        CallRegistered<&flow::ClearModeSlotWord>(s);
        if (const GuestAddress prompt = task->sidePrompt[s]) {
            GuestPtr<SidePrompt>(prompt)->mode = kPromptClose;
            task->sidePrompt[s] = 0;
        }
        if (task->sideJoined[s] != 0)
            CallVirtual<int32_t>(task->sidePanel[s].Address(), frontend::kSidePanelMoveCursor, s, uint32_t{0});
    }
    for (int32_t s = 0; s < 2; ++s) {
        if (task->sideJoined[s] == 0 && Fighter(s)->controlKind == 0) {
            task->state = 2;
            return;
        }
    }
    const float step = input::PadTime()->frameStep;
    if (step > 0.0f && float(task->framesInState) >= g_selectionImageData.confirmDelayFrames / step) {
        task->state = NextAfterConfirm(task);
        task->framesInState = -1;
    }
    RefreshFighters(task);
}
GUEST_ROUTINE(RunSelectionConfirmState);

void RunStageListEntryState(GuestPtr<SelectionScreenTask> task) {
    GuestPtr<SelectResidentBlock> block(task->residentBlock);
    const int32_t frame = task->framesInState;
    if (frame == 0) {
        if (block) {
            for (int32_t i = 0; i < kGridCells; ++i)
                if (const GuestAddress cell = block->gridCells[i]) GuestPtr<GridCell>(cell)->state = kCellFlyOff;
        }
        for (int32_t s = 0; s < 2; ++s) {
            GuestPtr<GridSidePanel> panel = task->sidePanel[s];
            if (panel && panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 0;
        }
        return;
    }
    if (frame < kListEntryFrames) return;
    if (block) Selection()->stageItemTable = block.Address() + offsetof(SelectResidentBlock, stageItems);
    GuestPtr<StageList> list = task->stageList;
    const int32_t column = flow::GetGameState()->modeSetB != 0 ? 2 : 1;
    for (int32_t i = 0; i < kStageItems; ++i) {
        const StageEntryRow* row = EntryRow(i);
        const int32_t id = row ? int32_t(row->stageId) : -1;
        const bool usable = id == -1 || CallRegistered<&progress::GetThreeColumnEntry>(id, column, int32_t{0}) != 0;
        if (list) list->selectable[i] = usable ? 1 : 0;
    }
    if (list) CallVirtual<void>(list.Address(), frontend::kPickerSlotSetSecond, int32_t{15});
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int16_t mode = game->gameMode;
    if (mode == flow::kGameModePractice || mode == flow::kGameModeWatch || mode == flow::kGameModeOnline)
        task->stageChooserSide = int16_t(game->soloFighter);  // the byte +0x16
    else task->stageChooserSide = int16_t(int8_t(game->playerSideCopy ^ 1));
    task->stageStep = 0;
    task->state = 5;
    task->stageListScale = 1.0f;
}
GUEST_ROUTINE(RunStageListEntryState);

// ---- the stage carousel ---------------------------------------------------------------------------

namespace {

void EndBanner(GuestPtr<SelectionScreenTask> task) {
    if (const GuestAddress banner = task->stageBanner) {
        GuestPtr<framework::TaskNode>(banner)->state = kTaskEnded;
        task->stageBanner = 0;
    }
}

void QueuePages(GuestPtr<SelectionScreenTask> task, int32_t chooser, uint32_t press) {
    if ((press & kPageUp) != 0) {
        task->stageStep = int16_t(task->stageStep - 1);
        CallRegistered<&flow::PlayMenuSoundC>(chooser);
    }
    if ((press & kPageDown) != 0) {
        task->stageStep = int16_t(task->stageStep + 1);
        CallRegistered<&flow::PlayMenuSoundC>(chooser);
    }
}

void CommitStage(GuestPtr<SelectionScreenTask> task) {
    GuestPtr<StageList> list = task->stageList;
    const int32_t entry = list->current;
    const StageEntryRow* row = EntryRow(entry);
    int32_t stage = -1, variant = 0;
    if (!row || row->stageId == -1) {
        const int32_t result = CallRegistered<&flow::ChooseMatchStage>(int32_t{-1});
        stage = result;
        variant = (result >> 8) & 0xFF;
    } else {
        stage = row->stageId;
        const int32_t k = int8_t(uint32_t(CallVirtual<int32_t>(list.Address(), frontend::kStageListGetValue)) >> 24);
        // Departure: only the row's four variant bytes (the console read past the row
        // for a larger k).
        variant = (k >= 0 && k < kStageVariants) ? row->stageVariant[k] : row->stageVariant[0];
    }
    if (GameMode() == flow::kGameModeOnline) {
        task->limitCounter = 0;
        task->timeUp = 0;
        task->onlineStage[0] = int16_t(stage);
        task->onlineStage[1] = int16_t(variant);
        task->state = 7;
        task->limitFrames = 3600;
        return;
    }
    LoadStage(task, stage, variant);
    CallRegistered<&progress::SetMenuItemStatus>(stage & 0xFF, int32_t{-1});
    task->state = 8;
}

void SpawnBanner(GuestPtr<SelectionScreenTask> task, GuestPtr<StageItem> item) {
    const SelectionImageData& d = g_selectionImageData;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> velocity = frame.Alloc<framework::Float4>();
    *position = framework::Float4{item->x, item->y, 0.0f, 1.0f};
    *velocity = framework::Float4{0.0f, 0.0f, 0.0f, 0.0f};
    const GuestAddress node = CallRegistered<&fight::SpawnDriftTask>(
        GuestAddress(task->screenTextures), kBannerSprite, position.Address(), velocity.Address(), d.bannerName,
        int32_t{0}, GuestAddress{0}, int32_t{0});
    task->stageBanner = node;
    if (node == 0) return;
    GuestPtr<fight::DriftElement> e(node);
    GuestPtr<framework::TaskNode>(node)->runMask = 8;
    e->message = 6;
    e->byteBA = 4;
    e->offsetX = d.bannerOffset[0];
    e->offsetY = d.bannerOffset[1];
}

void LayOutCarousel(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<StageList> list = task->stageList;
    const float dt = input::PadTime()->frameStep;
    // Hide every item, walking the usable entries from the current one.
    for (int32_t n = 0; n < kStageItems; ++n) {
        const int32_t entry = StepAvailableEntry(list, n);
        if (GuestPtr<StageItem> item = ItemAt(entry)) item->shown = 0;
        if (n > 0 && entry == list->current) break;
    }
    const float rate = task->stageConfirmed != 0 ? d.pulseRateConfirmed : d.pulseRate;
    task->centrePhase = framework::WrapFloat(task->centrePhase + dt * rate, d.pulsePeriod);
    for (int32_t offset = -3; offset <= 3; ++offset) {
        GuestPtr<StageItem> item = ItemAt(StepAvailableEntry(list, offset));
        if (!item) continue;
        item->shown = 1;
        float x = d.carouselStartX + float(offset) * d.carouselSpacing;
        float y = d.carouselY;
        if (offset == 0) {
            x += task->slideB * d.carouselSpacing;
            y += task->slideA * d.carouselSpacing;
            const float pulse = 1.0f + d.centrePulseScale * framework::AngleSin(task->centrePhase);
            item->scale[0] = pulse;
            item->scale[1] = pulse;
            item->scale[2] = pulse;
        }
        item->x = x;
        item->y = y;
        item->width = d.carouselZ;
        const float fade = 1.0f - std::fabs(float(offset)) * d.carouselFade;
        item->opacity = fade < 0.0f ? 0.0f : fade;
    }
}

}  // namespace

void RunStageSelectState(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    const int32_t frame = task->framesInState;
    if (frame < kCarouselStartFrame) return;
    GuestPtr<StageList> list = task->stageList;
    if (!list) return;
    const int32_t chooser = task->stageChooserSide & 1;
    GuestPtr<fight::FighterRecord> f = Fighter(chooser);
    const uint32_t press = task->inputBlocked != 0 ? 0u : (uint32_t(f->buttonsB) & 0xFFFFu);
    const float dt = input::PadTime()->frameStep;
    if (frame == kCarouselStartFrame) {
        GuestPtr<framework::TaskNode> node =
            CallRegistered<&framework::SpawnTaskUnderCurrent>(2u, 0, d.stagePreviewName, 0u, 0u, 0u);
        if (node) {
            node->descriptor = GuestPtr<framework::TaskDescriptor>(d.stagePreviewDescriptor);
            GuestPtr<StagePreview> preview(node.Address());
            preview->side = chooser;
            GuestPtr<SelectResidentBlock> block(task->residentBlock);
            if (block) {
                preview->entries = block.Address() + offsetof(SelectResidentBlock, stagePreviewEntries);
                const GuestAddress data = block->textureData;
                preview->textures =
                    data != 0 ? CallRegistered<&render::LoadTextureSet>(data, uint32_t(block->selectLoad[3])).Address()
                              : 0u;
            }
            preview->arrows = 0;
        }
        task->stagePreview = node.Address();
        CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, int32_t{2});
    }
    if (task->stageListScale > 0.0f) {
        int32_t n = 0;
        for (uint8_t b : list->selectable) n += b != 0 ? 1 : 0;
        const float p = framework::AngleSin(task->stageListScale * d.spinSpan) * float(n > 0 ? n - 1 : 0);
        task->stageListScale = framework::ClampFloat(task->stageListScale - dt * d.spinRate, 0.0f, 1.0f);
        const float whole = std::floor(p);
        CallVirtual<void>(list.Address(), frontend::kStageListSetPosition, int32_t(whole));
        task->slideA = p - whole;
        QueuePages(task, chooser, press);
        LayOutCarousel(task);
        return;
    }
    task->slideA = task->slideA * d.slideRateA;
    if (std::fabs(task->slideA) < d.slideSnap) task->slideA = 0.0f;
    if (task->slideB != 0.0f) {
        task->slideB = task->slideB * d.slideRateB;
        if (std::fabs(task->slideB) < d.slideSnap) {
            task->slideB = 0.0f;
            EndBanner(task);
        }
    }
    if (task->stageConfirmed != 0) {
        task->confirmDelay = task->confirmDelay + d.confirmDelayStep;
        if (task->confirmDelay > 1.0f) CommitStage(task);
        LayOutCarousel(task);
        return;
    }
    if (std::fabs(task->slideA) > 0.5f || std::fabs(task->slideB) > d.slideSnap) {
        QueuePages(task, chooser, press);
        LayOutCarousel(task);
        return;
    }
    uint32_t buttons = uint32_t(f->directionB) & 0xFFFFu;
    bool queued = false;
    if (task->stageStep > 0) {
        buttons |= kPageDown;
        task->stageStep = int16_t(task->stageStep - 1);
        queued = true;
    } else if (task->stageStep < 0) {
        buttons |= kPageUp;
        task->stageStep = int16_t(task->stageStep + 1);
        queued = true;
    }
    // The entry and its variant before and after the buttons.
    const int32_t r = CallVirtual<int32_t>(list.Address(), frontend::kStageListGetValue);
    const int32_t moved =
        CallVirtual<int32_t>(list.Address(), frontend::kStageListMoveCursor, task->inputBlocked != 0 ? 0u : buttons);
    if (moved != r) {
        if ((buttons & kPageUp) != 0) {
            task->slideA = 1.0f;
        } else if ((buttons & kPageDown) != 0) {
            task->slideA = d.slideReverse;
        } else if ((buttons & (kRight | kLeft)) != 0) {
            task->slideB = (buttons & kRight) != 0 ? 1.0f : d.slideReverse;
            const int32_t k = int8_t(uint32_t(moved) >> 24);
            GuestPtr<StageItem> item = ItemAt(list->current);
            const StageEntryRow* row = EntryRow(list->current);
            if (item && row) item->group.cellByte = uint8_t(row->sprite[(k >= 0 && k < kStageVariants) ? k : 0]);
            EndBanner(task);
            if (item) SpawnBanner(task, item);
        }
        if ((task->slideA != 0.0f || task->slideB != 0.0f) && !queued) CallRegistered<&flow::PlayMenuSoundC>(chooser);
        task->centrePhase = 0.0f;
        if (const GuestAddress preview = task->stagePreview) {
            const StageEntryRow* row = EntryRow(list->current);
            GuestPtr<StagePreview>(preview)->arrows = int16_t(row && row->variantCount >= 2 ? 1 : 0);
        }
    } else if (((press & kConfirm) != 0) || task->timeUp != 0) {
        task->stageConfirmed = 1;
        if (const GuestAddress preview = task->stagePreview) GuestPtr<StagePreview>(preview)->confirmMode = 1;
        CallRegistered<&flow::PlayMenuSoundA>(chooser);
        CallRegistered<&flow::SetSceneKindForMode>(flow::kSceneKindWordAddress, int32_t{0});
    } else if (task->inputBlocked == 0 && GameMode() != flow::kGameModeOnline) {
        const int32_t other = chooser ^ 1;
        const bool mine = (press & kBack) != 0;
        const bool theirs = (uint32_t(Fighter(other)->buttonsB) & kBack) != 0;
        const int16_t mode = GameMode();
        uint32_t mask = 0;
        if (mode == flow::kGameModePractice || mode == flow::kGameModeWatch) {
            if (mine) mask = 1u << other;
        } else {
            if (mine) mask |= 1u << chooser;
            if (theirs) mask |= 1u << other;
        }
        if (mask != 0) {
            task->sideReturnMask = mask;
            task->state = 6;
            CallRegistered<&flow::PlayMenuSoundB>(chooser);
        }
    }
    LayOutCarousel(task);
}
GUEST_ROUTINE(RunStageSelectState);

// ---- the way back from the stage list -------------------------------------------------------------

void RunStageListReturnState(GuestPtr<SelectionScreenTask> task) {
    const int32_t frame = task->framesInState;
    GuestPtr<IdListTable> table = Selection()->gridRowTablePointer;
    if (frame == 0) {
        if (const GuestAddress preview = task->stagePreview) GuestPtr<StagePreview>(preview)->fadeOut = 1;
        for (int32_t s = 0; s < 2; ++s) {
            if ((task->sideReturnMask & (1u << s)) == 0) continue;
            GuestPtr<fight::FighterRecord> f = Fighter(s);
            GuestPtr<GridSidePanel> panel = task->sidePanel[s];
            CallRegistered<&ReleaseSideFighter>(task, s);
            const int32_t cell = panel->current;
            const int32_t id = RowCode(panel);
            if (task->teamSelect == 0) {
                if (const GuestAddress item = task->sideItem[s])
                    CallRegistered<&SetSelectionItemValue>(GuestPtr<SideItem>(item),
                                                           SideItemImage(cell, panel->currentVariant));
                CallRegistered<&fight::SetFighterLook>(f.Address(), id, int32_t(panel->currentVariant),
                                                       int32_t(task->sideLookExtra[s]));
            } else if (task->memberIndex[s] > 0) {
                // Departure: index 0 names no member to take back (the console read entry -1).
                const int32_t index = task->memberIndex[s] - 1;
                task->memberIndex[s] = int16_t(index);
                const fight::TeamMember& member = f->teamMembers[index < fight::kTeamMembers ? index : 0];
                const int32_t code = member.character;
                if (table && code >= 0 && code <= kMaxCharacterId) {
                    const GuestAddress cells = Selection()->gridCellTable;
                    if (cells != 0) {
                        if (const GuestAddress c = Load32(cells + 4u * uint32_t(table->rowIndex[code]))) {
                            GuestPtr<GridCell> gc(c);
                            gc->lockBits = uint8_t(gc->lockBits & ~(1u << s));
                        }
                    }
                }
                task->sideLookExtra[s] = member.item;
            }
            if (const GuestAddress label = task->sideNameLabel[s])
                CallRegistered<&SetValueLabel>(
                    GuestPtr<ValueLabel>(label),
                    id > 0 ? CallRegistered<&text::GetCharacterTableWord>(uint32_t(id)) : 0u);
            const int16_t mode = GameMode();
            task->sideStep[s] = int16_t(mode == flow::kGameModePractice || mode == flow::kGameModeWatch ? 3 : 1);
        }
    }
    // The stage entries fade out, walked once from the current entry.
    GuestPtr<StageList> list = task->stageList;
    float level = 1.0f - float(frame) * g_selectionImageData.listFade;
    if (level < 0.0f) level = 0.0f;
    if (list) {
        GuestPtr<StageItem> first = ItemAt(list->current);
        GuestPtr<StageItem> item = first;
        for (int32_t n = 1; item && n <= kStageItems; ++n) {
            if (level <= 0.0f) item->shown = 0;
            else item->opacity = level;
            item = ItemAt(StepAvailableEntry(list, n));
            if (item.Address() == first.Address()) break;
        }
    }
    if (const GuestAddress preview = task->stagePreview;
        preview != 0 && GuestPtr<StagePreview>(preview)->level <= 0.0f) {
        GuestPtr<StagePreview>(preview)->taskState = kTaskEnded;
        task->stagePreview = 0;
    }
    GuestPtr<SelectResidentBlock> block(task->residentBlock);
    if (frame == kGridBackFrame && block) {
        for (int32_t i = 0; i < kGridCells; ++i) {
            const GuestAddress address = block->gridCells[i];
            if (address == 0) continue;
            GuestPtr<GridCell> cell(address);
            cell->header.float48 = 0.0f;
            cell->speed = 0.0f;
            cell->state = 0;
            CallRegistered<&GetGridCellPosition>(GuestPtr<framework::Float4>(address + offsetof(GridCell, position)),
                                                 int32_t(cell->index));
        }
    }
    if (frame > kGridBackFrame && block && block->gridCells[0] != 0 &&
        GuestPtr<GridCell>(block->gridCells[0])->state != 0) {
        for (int32_t s = 0; s < 2; ++s) {
            GuestPtr<GridSidePanel> panel = task->sidePanel[s];
            const int32_t row = CallVirtual<int32_t>(panel.Address(), frontend::kSidePanelGetCurrent);
            CallVirtual<void>(panel.Address(), frontend::kSidePanelPlaceCursor, s, row);
            panel->active = 1;
            if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 1;
        }
        task->state = 2;
    }
    RefreshFighters(task);
}
GUEST_ROUTINE(RunStageListReturnState);

}  // namespace game::frontend
