// The selection screen's routines: the id list and list cursors, the
// resident block, the grid cursor and variant steps.
#pragma once

#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the task and its frame ---------------------------------------------------------------

// The task's routine of every frame: fade, pads, the option overlay, the
// state's handler and the counters.
void RunSelectionScreen(GuestPtr<SelectionScreenTask> task);

// The handlers of the nine states: the set-up builds the screen's objects
// once the resident file is in (a failed or never requested file leaves the
// selection); the grid-ready state shows the players' panels.
void RunSelectionSetUpState(GuestPtr<SelectionScreenTask> task);
void RunGridReadyState(GuestPtr<SelectionScreenTask> task);
void RunSideSelectionState(GuestPtr<SelectionScreenTask> task);
void RunSelectionConfirmState(GuestPtr<SelectionScreenTask> task);
void RunStageListEntryState(GuestPtr<SelectionScreenTask> task);
void RunStageSelectState(GuestPtr<SelectionScreenTask> task);
void RunStageListReturnState(GuestPtr<SelectionScreenTask> task);
void RunOnlineExchangeState(GuestPtr<SelectionScreenTask> task);
void RunSelectionExitState(GuestPtr<SelectionScreenTask> task);

// ---- the match session task, the screen's start and its end ----------------------------------

// The match session task's start: the selection screen task, both fighters'
// tasks, the scene's camera rigs.
void StartMatchSession(GuestPtr<MatchSessionTask> task);  // guest 0x82157B18
// Waits for the outcome: the fight (mode 7) once both fighters are ready, or
// back to the menus.
void UpdateMatchSession(GuestPtr<MatchSessionTask> task);  // guest 0x82157E68
// The selection screen task's start routine.
void StartSelectionScreen(GuestPtr<SelectionScreenTask> task);  // guest 0x82157FF8
// The selection screen task's end routine.
void EndSelectionScreen(GuestPtr<SelectionScreenTask> task);  // guest 0x8214D118
// The information panel task's end routine: its texture set.
void EndInfoPanel(GuestPtr<InfoPanelTask> panel);

// The screen's texts and rectangles of the frame, by the last main state.
void DrawSelectionScreen(GuestPtr<SelectionScreenTask> task);

// ---- the stage preview, its arrows and the stage items --------------------------------------------

void StartStagePreview(GuestPtr<StagePreview> preview);
// The fade, shimmer, zoom and slide of the eight pieces and the arrows.
void UpdateStagePreview(GuestPtr<StagePreview> preview);
void EndStagePreview(GuestPtr<StagePreview> preview);
void StartStageArrow(GuestPtr<StageArrow> arrow);
void UpdateStageArrow(GuestPtr<StageArrow> arrow);
void DrawStageArrowLabel(GuestPtr<StageArrow> arrow);
// The new-stage mark and the caption of three special entries.
void DrawStageItem(GuestPtr<StageItem> item);
void EnableTaskDraw(GuestPtr<framework::TaskNode> node);
// A plain square behind a shown screen sprite.
void DrawBackingSquare(GuestPtr<StageItem> node);

// ---- the online exchange: the listener's operations -------------------------------------------

inline constexpr uint8_t kMessageSideHello = 192, kMessageSideHelloAnswer = 193;
inline constexpr uint8_t kMessageChoice = 194, kMessageChoiceAnswer = 195;
inline constexpr uint32_t kSideHelloBytes = 56, kChoiceBytes = 10, kAnswerBytes = 2;

// A peer's message to the listener at the start of the screen's work area.
void HandleSelectionMessage(GuestAddress listener, GuestAddress source, GuestAddress message, uint32_t length);
void NotifyLinkLost(GuestAddress listener);
void NotifySessionEnded(GuestAddress listener);
// Leaves the online selection (game mode 17 only): the outcome -1.
void AbortOnlineSelection(GuestAddress listener, int32_t player);

// ---- the side prompt and the information panel ------------------------------------------------

void StartSidePrompt(GuestPtr<SidePrompt> prompt);
void UpdateSidePrompt(GuestPtr<SidePrompt> prompt);
// The prompt's text, blinking, in one to three lines.
void DrawSidePrompt(GuestPtr<SidePrompt> prompt);
// Opens or closes the panel's description element; whether it is shown after.
int32_t ToggleSelectionInfoElement(GuestPtr<InfoPanelTask> panel);
// The panel's start routine: its textures, sprite group, page tabs, frame and icons.
void StartInfoPanel(GuestPtr<InfoPanelTask> panel);
// Makes a spawned node one of the panel's feature icons; the node.
GuestAddress SetUpInfoPanelIcon(GuestPtr<InfoPanelIcon> icon);
// The panel's slide, model preview, icons and description lines of the frame.
void UpdateInfoPanel(GuestPtr<InfoPanelTask> panel);
// The panel's tabs, page text, icons or description lines, and the hint.
void DrawInfoPanel(GuestPtr<InfoPanelTask> panel);
// Scrolls the panel's description by the step bits; 1 when it took them.
int32_t ScrollInfoPanelText(GuestPtr<InfoPanelTask> panel, uint32_t bits);

// ---- the id list and the list cursors ------------------------------------------------

// The image of a variant of a character id: 0..255, or -1 for none (then
// (0, 0) gives 73).
int32_t GetIdListEntry(int32_t id, int32_t variant);  // guest 0x82152228
// The entry `steps` usable entries away from the current one; the list is not changed.
int32_t StepAvailableEntry(GuestPtr<StageList> list, int32_t steps);
// Slot 3 of the stage list: moves the cursor (0x1000, 0x2000) or the current
// entry's variant (0x400, 0x800); answers (variant << 24) | current.
int32_t MoveStageListCursor(GuestPtr<StageList> list, uint32_t bits);
// The previous (0x800) or next (0x400) usable page of the panel, stored in Page.
int32_t StepScreenPageIndex(GuestPtr<InfoPanelTask> panel, uint32_t bits);

// ---- the resident block ----------------------------------------------------------------

// ConstructSelectResidentBlock and PrepareSelectResidentData: select_resident.h.
// Callbacks: asks the running screen to give up; whether the online session
// still knows a peer (outside the online mode: the object itself).
void RequestSelectionAbort();
GuestAddress CheckSelectionPeer(GuestAddress object, GuestAddress peer);

// ---- the grid cursor and the variant steps ------------------------------------------------

// Slot 8 of the side panel: moves the cursor over the grid by the pad bits
// (0x2000 up, 0x1000 down, 0x800 left, 0x400 right) with mark `bit`.
int32_t MoveGridCursor(GuestPtr<SidePanel> panel, int32_t bit, uint32_t bits);
int32_t StepVariantForward(GuestPtr<SidePanel> panel, int32_t skip);
void PickLowerVariant(GuestPtr<SidePanel> panel, int32_t skip);
void ClampVariantToUsable(GuestPtr<SidePanel> panel);
// Slot 9 of the side panel: moves mark `bit` to cell `cell`.
void MoveCursorMark(GuestPtr<SidePanel> panel, int32_t bit, int32_t cell);

// ---- the sides ----------------------------------------------------------------------------

// Spawns side `side`'s presentation task under the running task (its slot
// holds 0 when the pool is exhausted); the presentation state becomes 3.
void StartSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side);
// Destroys the side's presentation task, if any, and puts its preview camera back.
void StopSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side);
void InitSidePresentation(GuestPtr<SidePresentationTask> node);
// The presentation task's frame: the preview camera moves in on the fighter.
void UpdateSidePresentation(GuestPtr<SidePresentationTask> node);
void ShowSidePanel(GuestPtr<SelectionScreenTask> screen, int32_t side);
void ReleaseSideFighter(GuestPtr<SelectionScreenTask> screen, int32_t side);
void SetSideLevel(GuestPtr<SideLevelObject> object, int32_t level);
// Steps the level down (0x800) or up (0x400) by one; the level.
int32_t StepSideLevel(GuestPtr<SideLevelObject> object, uint32_t bits);
float GetLevelFactor(int32_t level);
// The preview camera child (child 5 of the side's rig) of fighter record `side`'s rig; null when none.
camera::NodePtr SidePreviewChild(int32_t rigSide);

// ---- the cursor sprites ----------------------------------------------------------------------

// Makes the panel's cursor sprite (panel +12; 0 when none).
void SpawnPanelCursorSprite(GuestPtr<SidePanel> panel, GuestAddress set, int32_t number);
// Places both cursors' labels so that they stay readable; `a` on the higher
// cell (panel 0 first when both share one).
void UpdatePanelHighlights(GuestPtr<SidePanel> a, GuestPtr<SidePanel> b);

// ---- the side items and the member slots -------------------------------------------------

void SetSelectionItemValue(GuestPtr<SideItem> item, uint32_t value);
// The side item's image of a grid cell's variant (the row's first image for
// a variant past its images; 0 for a cell outside the grid).
uint32_t SideItemImage(int32_t cell, int32_t variant);
// Returns side `side` to its unjoined state.
void ResetPlayerSelection(GuestPtr<SelectionScreenTask> screen, int32_t side);
// Builds member slot `k` of a side's column group on a spawned node; the node.
GuestAddress ConstructGridCellSprite(GuestPtr<MemberSlot> node, int32_t side, int32_t k, GuestAddress textures);
void UpdateMemberSlot(GuestPtr<MemberSlot> slot);
void DrawMemberSlotNumber(GuestPtr<MemberSlot> slot);
// Writes the address words of textures first .. first + count - 1 of the set.
void SetTextureRangeParams(GuestAddress holder, uint32_t first, uint32_t count, uint32_t a, uint32_t b);

// ---- the count and level panels ------------------------------------------------------------

void UpdateCountPanel(GuestPtr<CountPanel> panel);
void UpdateLevelPanel(GuestPtr<SideLevelObject> panel);
void DrawCountPanel(GuestPtr<CountPanel> panel);
void DrawLevelPanel(GuestPtr<SideLevelObject> panel);

// ---- the sprite objects' start routines ------------------------------------------------------

// Shared by the sprite objects' start routines: the one-sprite group of a
// screen sprite object (node +80; textures and cell only with a holder), and
// its entry 0 at (x, y, z) in white with the scales.
void InitGroup(GuestAddress node, uint32_t groupWord, GuestAddress spriteTemplate, GuestAddress holder, uint8_t cell);
void FillEntry(GuestAddress node, float x, float y, float z, float scaleX, float scaleY);

void StartSideCountPanel(GuestPtr<CountPanel> node);
void StartSideModePanel(GuestPtr<SideLevelObject> node);
// The member slot's start routine: its highlight and image children.
void StartItemSprite(GuestPtr<MemberSlot> node);

// ---- the side item and the twin sprite tasks ---------------------------------------------

void StartSideItem(GuestPtr<SideItem> item);
void UpdateSideItem(GuestPtr<SideItem> item);
// The reset flash over the side's half of the screen.
void DrawSideItem(GuestPtr<SideItem> item);
void StartTwinSpriteTask(GuestPtr<TwinSpriteTask> node);
// The twin sprites' flip-books, colour pulse and light bands of the frame.
void UpdateTwinSpriteTask(GuestPtr<TwinSpriteTask> node);
// The two full-width gradient bands behind the twin sprites.
void DrawTwinSpriteBands(GuestPtr<TwinSpriteTask> node);

// ---- the grid cells ------------------------------------------------------------------------

void GetGridCellPosition(GuestPtr<framework::Float4> out, int32_t index);
// The information panel's slot `index` of four columns: x at item +112, y at +116.
void GetGridSlotPosition(GuestAddress item, int32_t flag, int32_t index);
void StartGridCell(GuestPtr<GridCell> cell);
void UpdateGridCell(GuestPtr<GridCell> cell);
// Draws the badge of a cell with something new.
void DrawGridCellBadge(GuestPtr<GridCell> cell);

// ---- the value labels and the badge text -------------------------------------------------

void StartValueLabel(GuestPtr<ValueLabel> label);
// Sets the value (a text's address, printed through the label format), fits
// and places its text and restarts the fade; 0 shows nothing.
void SetValueLabel(GuestPtr<ValueLabel> label, uint32_t value);
void UpdateValueLabel(GuestPtr<ValueLabel> label);
// The label's text twice (bright, then its shadow) sliding from the start
// position (+80) to the end position (+96) as it fades in, over a gradient
// backing at its side's screen edge; nothing while the value is 0.
void DrawValueLabel(GuestPtr<ValueLabel> label);
// The short label at position (x, y) - raise, its colour pulsing every 60
// frames; flag 0 the bright colour.
void DrawPulsingText(GuestAddress position, float alpha, float raise, int32_t flag);

}  // namespace game::frontend
