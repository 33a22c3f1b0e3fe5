// Records, globals and image data of the selection screen.
#pragma once

#include <cstdint>

#include "game/fight/skeleton/drift_element.h"
#include "game/frontend/selection/picker_objects.h"
#include "game/framework/arena.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/selection/select_resident.h"
#include "game/records/task_header.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::frontend {

// One side's panel on the character grid and the stage list.
using GridSidePanel = frontend::PickerSlot;
using StageList = frontend::IndexedPicker;

inline constexpr int32_t kGridCells = 30;  // cells of the character grid, one per id list row
inline constexpr int32_t kGridColumns = 5;
inline constexpr int32_t kMaxCharacterId = 32;
inline constexpr int32_t kInfoPanelPages = 11;

// ---- game data -----------------------------------------------------------------------

// A row of the id list table: one per grid cell.
struct IdListRow {
    be<int16_t> rowId;                 // +0x00  negative: no character; passed to the check routine
    be<int16_t> variantCount;          // +0x02
    be<uint32_t> variantCheckRoutine;  // +0x04  (row id, variant) -> non-zero when usable; 0 = all usable
    uint8_t firstImages[8];            // +0x08  image of variant v (member slots, GetIdListEntry)
    uint8_t secondImages[18];          // +0x10  image of variant v (side items)
    be<uint16_t> homeStage;            // +0x22  low 12 bits stage id, top 4 bits its variant
};
static_assert(offsetof(IdListRow, firstImages) == 8 && offsetof(IdListRow, secondImages) == 16);
static_assert(offsetof(IdListRow, homeStage) == 34);
static_assert(sizeof(IdListRow) == 36);

// The id list table: 30 rows, then the row of each id 0..32.
struct IdListTable {
    IdListRow rows[kGridCells];             // +0x000
    uint8_t rowIndex[kMaxCharacterId + 1];  // +0x438  IdListRowIndex
};
static_assert(offsetof(IdListTable, rowIndex) == 1080);

// A row of the stage entry table: one per stage list entry.
struct StageEntryRow {
    be<int16_t> stageId;       // +0x00  -1: the random entry
    be<int16_t> variantCount;  // +0x02
    uint8_t sprite[4];         // +0x04  image of variant k
    uint8_t stageVariant[4];   // +0x08  stage variant that variant k loads
};
static_assert(sizeof(StageEntryRow) == 12);

// ---- the selection screen's globals (a front-end data page of its own) ----------------

inline constexpr GuestAddress kSelectionGlobalsAddress = 0x1BF20000;

struct SelectionGlobals {
    uint8_t selectionAbortFlag;                      // +0x00  SelectionAbortFlag: non-zero asks the screen to give up
    uint8_t pad_01[3];                               // +0x01
    GuestPtr<IdListTable> gridRowTablePointer;       // +0x04  GridRowTablePointer
    GuestPtr<StageEntryRow> stageEntryTablePointer;  // +0x08  StageEntryTablePointer
    be<uint32_t> stageItemTable;                     // +0x0C  StageItemTable: the 16 stage item nodes
    be<uint32_t> gridCellTable;                      // +0x10  GridCellTable: 30 words, the cells' nodes
    uint8_t exchangeFlags;                           // +0x14  ExchangeFlags: bit 0 the peer's choice, bit 1 its answer
    uint8_t pad_15[3];                               // +0x15
    be<uint32_t> onlineNamePlateA;                   // +0x18  OnlineNamePlateA: side 0's name plate, or 0
    be<uint32_t> onlineNamePlateB;                   // +0x1C  OnlineNamePlateB
    // The copies of the session's round count, round time and voice flag are
    // the online match block's words +28, +32 and +36 (online_match_state.h).
    uint8_t pad_20[32];  // +0x20
};
static_assert(offsetof(SelectionGlobals, gridRowTablePointer) == 4);
static_assert(offsetof(SelectionGlobals, gridCellTable) == 16 && offsetof(SelectionGlobals, exchangeFlags) == 20);
static_assert(offsetof(SelectionGlobals, onlineNamePlateA) == 24 && offsetof(SelectionGlobals, onlineNamePlateB) == 28);
static_assert(sizeof(SelectionGlobals) == 64);

inline GuestPtr<SelectionGlobals> Selection() { return GuestPtr<SelectionGlobals>(kSelectionGlobalsAddress); }

// ---- the grid cell ------------------------------------------------------------------------

inline constexpr int32_t kGridCellAppearing = 0;
inline constexpr int32_t kGridCellIdle = 1;
inline constexpr int32_t kGridCellMarked = 2;    // marked and rising
inline constexpr int32_t kGridCellSteady = 3;    // marked
inline constexpr int32_t kGridCellUnmarked = 4;  // unmarked and falling
inline constexpr int32_t kGridCellFlyingOff = 5;
inline constexpr int32_t kGridCellGone = 6;

// Row ids of the cells without a character.
inline constexpr int16_t kGridRowEmpty = -1;
inline constexpr int16_t kGridRowSpecial = -2;  // the cell of sprite 73
inline constexpr int16_t kGridRowBlank = -3;

inline constexpr uint8_t kSpriteFrame = 71;
inline constexpr uint8_t kSpriteRing = 72;
inline constexpr uint8_t kSpriteSpecial = 73;
inline constexpr uint8_t kSpriteUnavailable = 74;

// A cell of the character grid: a task node.
struct GridCell {
    // The task node's own words: hookEnabled draws the cell, float48 is the highlight timer of the state machine.
    framework::TaskHeader header;  // +0x000  the task node's own words
    framework::Float4 position;    // +0x50  the sprites' anchor; z cleared every frame
    be<float> speed;               // +0x60  fly-off speed
    be<float> fadePhase;           // +0x64  cross-fade phase 0..1 while both sides mark the cell
    be<float> alpha;               // +0x68  the cell's alpha of this frame
    uint8_t unavailable;           // +0x6C  the check routine refused variant 0
    uint8_t markBits;              // +0x6D  bit n while mark n stands on the cell
    uint8_t previousMarks;         // +0x6E
    uint8_t lockBits;              // +0x6F  GridCellTakenBits: per-side variant lock bits
    uint8_t locked;                // +0x70  the character's status is 0
    uint8_t newBits;               // +0x71  bit 0 the character is new, bit n variant n
    uint8_t takenVariant[2];       // +0x72  the variant each side took, 255 none
    uint8_t shownVariant[2];       // +0x74  the variant each side shows
    uint8_t pad_76[2];             // +0x76
    be<int32_t> index;             // +0x78  the cell's row of the id list table
    be<int32_t> state;             // +0x7C  kGridCell*
    be<uint32_t> portrait;         // +0x80  sprites (drift elements)
    be<uint32_t> innerRing;        // +0x84
    be<uint32_t> frame;            // +0x88
    be<uint32_t> outerRing;        // +0x8C
    GuestPtr<IdListRow> row;       // +0x90
};
static_assert(offsetof(GridCell, header) == 0);
static_assert(offsetof(GridCell, position) == 80);
static_assert(offsetof(GridCell, speed) == 96 && offsetof(GridCell, alpha) == 104);
static_assert(offsetof(GridCell, unavailable) == 108 && offsetof(GridCell, markBits) == 109);
static_assert(offsetof(GridCell, newBits) == 113 && offsetof(GridCell, shownVariant) == 116);
static_assert(offsetof(GridCell, lockBits) == 111 && offsetof(GridCell, takenVariant) == 114);
static_assert(offsetof(GridCell, index) == 120 && offsetof(GridCell, state) == 124);
static_assert(offsetof(GridCell, portrait) == 128 && offsetof(GridCell, outerRing) == 140);
static_assert(offsetof(GridCell, row) == 144 && sizeof(GridCell) == 148);

// ---- the value label ------------------------------------------------------------------------

struct ValueLabel {
    framework::TaskHeader header;  // +0x000  the task node's own words: hookEnabled draws it
    be<float> offsetX;             // +0x50  of the text from the label's anchor
    be<float> pairA;               // +0x54
    be<float> pairB;               // +0x58
    uint8_t pad_5C[4];             // +0x5C
    be<float> offsetY;             // +0x60
    be<float> pairA2;              // +0x64
    be<float> pairB2;              // +0x68
    uint8_t pad_6C[4];             // +0x6C
    be<uint32_t> value;            // +0x70  0 shows nothing
    be<int32_t> side;              // +0x74  0 the left-hand label
    be<uint32_t> word78;           // +0x78  cleared when a value is set
    be<float> fade;                // +0x7C  0..1
    be<float> width;               // +0x80  the text's extent at the base size
    be<float> height;              // +0x84
    be<float> scale;               // +0x88  after fitting
    be<float> pulse;               // +0x8C  falling to 0
};
static_assert(offsetof(ValueLabel, header) == 0);
static_assert(offsetof(ValueLabel, offsetX) == 80 && offsetof(ValueLabel, offsetY) == 96);
static_assert(offsetof(ValueLabel, pairB2) == 104 && offsetof(ValueLabel, value) == 112);
static_assert(offsetof(ValueLabel, side) == 116 && offsetof(ValueLabel, fade) == 124);
static_assert(offsetof(ValueLabel, width) == 128 && offsetof(ValueLabel, pulse) == 140);

// The sprite group of a screen sprite object (node +80..+111, overlaid by
// render::SpriteList) and its first entry.
struct ScreenSpriteGroup {
    be<uint32_t> word50;          // +0x50  0
    be<uint32_t> groupWord;       // +0x54  1 plain sprites, 2 and 7 also used
    be<uint16_t> entryCount;      // +0x58
    uint8_t byte5A;               // +0x5A
    uint8_t pad_5B[1];            // +0x5B
    be<uint32_t> entries;         // +0x5C  normally node +112
    be<uint32_t> spriteTemplate;  // +0x60  or 0
    be<uint32_t> textures;        // +0x64  the texture set holder
    uint8_t cellByte;             // +0x68
    uint8_t visibleByte;          // +0x69
    uint8_t byte6A;               // +0x6A
    uint8_t byte6B;               // +0x6B
    uint8_t pad_6C[1];            // +0x6C
    uint8_t byte6D;               // +0x6D
    uint8_t pad_6E[2];            // +0x6E
};
static_assert(sizeof(ScreenSpriteGroup) == 32);

// One of the information panel's feature icons.
struct InfoPanelIcon {
    framework::TaskHeader header;  // +0x000  the task node's header
    ScreenSpriteGroup group;       // +0x50  cellByte (+104) the feature's image
    be<float> x;                   // +0x70  sprite entry 0
    be<float> y;                   // +0x74
    uint8_t entry[0x44];           // +0x78
    uint8_t shown;                 // +0xBC
    uint8_t pad_BD[3];             // +0xBD
    be<uint32_t> holder;           // +0xC0  its TextureSetHolder
};
static_assert(offsetof(InfoPanelIcon, group) == 80 && offsetof(InfoPanelIcon, shown) == 188);
static_assert(offsetof(InfoPanelIcon, holder) == 192);

// The panel of a side's option pages: a screen sprite object with its page
// tabs, icons, model preview and description lines.
inline constexpr int32_t kInfoPanelIcons = 8;
struct InfoPanelTask {
    // The task node's own words: the parent is the selection screen task, wordC 1 after the start routine,
    // hookEnabled draws it.
    framework::TaskHeader header;                    // +0x000  the task node's own words
    ScreenSpriteGroup group;                         // +0x050
    be<float> x;                                     // +0x070  sprite entry 0: the slide writes its x
    be<float> y;                                     // +0x074
    uint8_t pad_078[0x44];                           // +0x078
    uint8_t shown;                                   // +0x0BC  Visible
    uint8_t pad_0BD[3];                              // +0x0BD
    be<uint32_t> childSprites[kInfoPanelPages];      // +0x0C0  the page tabs
    be<uint32_t> frameSprite;                        // +0x0EC  marks the current page
    be<uint32_t> previewNode;                        // +0x0F0  PreviewNode, 0 none
    be<uint32_t> scrollElement;                      // +0x0F4  ScrollElement: the description element, 0 none
    be<int32_t> panelMode;                           // +0x0F8  PanelMode: 3 open, 5 closed
    be<uint32_t> iconSprites[kInfoPanelIcons];       // +0x0FC
    int8_t iconCount;                                // +0x11C  IconCount
    uint8_t scrollShown;                             // +0x11D  ScrollShown: the description element is open
    be<int16_t> topLine;                             // +0x11E  TopLine
    be<int16_t> lineCount;                           // +0x120  LineCount
    be<int16_t> iconFirstLine[kInfoPanelIcons + 1];  // +0x122  -1 until the lines are built
    be<int16_t> side;                                // +0x134
    be<int16_t> page;                                // +0x136  Page: 0..10
    be<uint32_t> textureData;                        // +0x138  the screen's texture data
    be<uint32_t> textures;                           // +0x13C  the panel's TextureSetHolder, or 0
    be<int32_t> slideState;                          // +0x140  SlideState: 0 sliding in, 1 at rest, 2 sliding out
    be<float> slideFactor;                           // +0x144  0 hidden .. 1 in
    be<int16_t> character;                           // +0x148
    be<int16_t> variant;                             // +0x14A
    be<int16_t> previewPage;                         // +0x14C  -1 none
    be<uint16_t> previewAngle;                       // +0x14E
    uint8_t pageUsable[kInfoPanelPages];             // +0x150
    uint8_t pad_15B[1];                              // +0x15B
};
static_assert(offsetof(InfoPanelTask, header) == 0);
static_assert(offsetof(InfoPanelTask, group) == 80 && offsetof(InfoPanelTask, x) == 112);
static_assert(offsetof(InfoPanelTask, shown) == 188 && offsetof(InfoPanelTask, childSprites) == 192);
static_assert(offsetof(InfoPanelTask, frameSprite) == 236 && offsetof(InfoPanelTask, previewNode) == 240);
static_assert(offsetof(InfoPanelTask, scrollElement) == 244 && offsetof(InfoPanelTask, panelMode) == 248);
static_assert(offsetof(InfoPanelTask, iconSprites) == 252 && offsetof(InfoPanelTask, iconCount) == 284);
static_assert(offsetof(InfoPanelTask, scrollShown) == 285 && offsetof(InfoPanelTask, topLine) == 286);
static_assert(offsetof(InfoPanelTask, lineCount) == 288 && offsetof(InfoPanelTask, iconFirstLine) == 290);
static_assert(offsetof(InfoPanelTask, side) == 308 && offsetof(InfoPanelTask, textureData) == 312);
static_assert(offsetof(InfoPanelTask, textures) == 316 && offsetof(InfoPanelTask, slideState) == 320);
static_assert(offsetof(InfoPanelTask, character) == 328 && offsetof(InfoPanelTask, previewPage) == 332);
static_assert(offsetof(InfoPanelTask, page) == 310 && offsetof(InfoPanelTask, pageUsable) == 336);

// ---- the selection screen's task ----------------------------------------------------------

inline constexpr int32_t kSelectionStates = 9;
inline constexpr int32_t kSelectionExitState = 8;

// The online manager's listener object at the start of the screen's work
// area: its class word; the fields it reads are the task's own.
struct SelectionListener {
    be<uint32_t> vtable;  // +0x00
};
static_assert(sizeof(SelectionListener) == 4);

struct SelectionScreenTask {
    uint8_t pad_000[0x0C];                 // +0x000  the task node's header
    be<uint32_t> parent;                   // +0x00C  the match session task; its word +68 is the outcome
    uint8_t pad_010[2];                    // +0x010
    be<uint16_t> runMask;                  // +0x012
    uint8_t pad_014[8];                    // +0x014
    be<uint32_t> word1C;                   // +0x01C  1 once the start routine has run
    be<uint32_t> frameHook;                // +0x020
    uint8_t pad_024[0x19];                 // +0x024
    uint8_t setUpDone;                     // +0x03D
    uint8_t pad_03E[6];                    // +0x03E
    be<int32_t> framesInState;             // +0x044  FramesInState
    be<float> stageListScale;              // +0x048
    uint8_t pad_04C[4];                    // +0x04C
    SelectionListener listener;            // +0x050  SelectionListener: the online manager's listener object
    be<int32_t> state;                     // +0x054  State 0..8
    be<int32_t> lastMainState;             // +0x058  the last of 0..6 the dispatcher ran
    be<int16_t> sideJoined[2];             // +0x05C
    be<int16_t> sideStep[2];               // +0x060
    be<int16_t> residentLoad;              // +0x064
    uint8_t overlayRequest;                // +0x066  0, or 1 + the pad that asked for the option overlay
    uint8_t inputBlocked;                  // +0x067
    be<int16_t> memberCount[2];            // +0x068
    be<int16_t> memberIndex[2];            // +0x06C
    be<int16_t> memberCountSet[2];         // +0x070
    be<uint32_t> residentBlock;            // +0x074
    GuestPtr<GridSidePanel> sidePanel[2];  // +0x078
    be<uint32_t> sideTask[2];              // +0x080  the sides' presentation tasks, 0 none
    be<uint32_t> memberSlot[2][8];         // +0x088
    be<uint32_t> countPanel[2];            // +0x0C8
    be<uint32_t> sideInfoPanel[2];         // +0x0D0
    be<uint32_t> sideLevelSelector[2];     // +0x0D8
    be<uint32_t> sidePrompt[2];            // +0x0E0
    be<uint16_t> sidePromptFlags[2];       // +0x0E8
    be<uint32_t> sideNameLabel[2];         // +0x0EC
    be<int16_t> stepEntered[2];            // +0x0F4
    be<uint16_t> droppedMessages;          // +0x0F8  peer messages refused (counted, saturating)
    be<uint16_t> outOfTurnMessages;        // +0x0FA  of those, choices and answers outside state 7
    uint8_t pad_0FC[4];                    // +0x0FC
    be<int16_t> sideLookExtra[2];          // +0x100
    GuestPtr<StageList> stageList;         // +0x104
    be<float> slideA;                      // +0x108  the carousel's slides, eased back to 0
    be<float> slideB;                      // +0x10C
    be<float> centrePhase;                 // +0x110  the centre item's pulse
    be<float> confirmDelay;                // +0x114  past 1.0 the confirmed stage is taken
    be<float> pulsePhase;                  // +0x118  PulsePhase: the instruction colour's phase
    be<int16_t> stageChooserSide;          // +0x11C
    be<int16_t> stageConfirmed;            // +0x11E
    be<uint32_t> sideReturnMask;           // +0x120
    be<uint32_t> stagePreview;             // +0x124
    be<uint32_t> stageBanner;              // +0x128
    be<uint32_t> sideItem[2];              // +0x12C
    be<int16_t> exitStarted;               // +0x134  ExitStarted: the exit state's first frame has run
    be<int16_t> stageStep;                 // +0x136
    be<int16_t> teamSelect;                // +0x138
    be<int16_t> maxMembers;                // +0x13A
    be<int32_t> framesInMainState;         // +0x13C
    be<int32_t> frameCounterB;             // +0x140
    be<int32_t> frameCounterA;             // +0x144
    be<int16_t> limitCounter;              // +0x148
    be<int16_t> limitFrames;               // +0x14A
    uint8_t timeUp;                        // +0x14C
    uint8_t pad_14D[3];                    // +0x14D
    be<int32_t> overlayScreenId;           // +0x150  -1 none
    be<int16_t> recordValueByCharacter[kMaxCharacterId + 1];  // +0x154
    uint8_t pad_196[2];                                       // +0x196
    be<uint32_t> screenTextures;                              // +0x198
    be<int16_t> onlineStage[2];                               // +0x19C
};
static_assert(offsetof(SelectionScreenTask, framesInState) == 68 && offsetof(SelectionScreenTask, state) == 84);
static_assert(offsetof(SelectionScreenTask, sideJoined) == 92 && offsetof(SelectionScreenTask, overlayRequest) == 102);
static_assert(offsetof(SelectionScreenTask, residentBlock) == 116 && offsetof(SelectionScreenTask, sideTask) == 128);
static_assert(offsetof(SelectionScreenTask, memberSlot) == 136 && offsetof(SelectionScreenTask, countPanel) == 200);
static_assert(offsetof(SelectionScreenTask, sideLevelSelector) == 216 &&
              offsetof(SelectionScreenTask, sideNameLabel) == 236);
static_assert(offsetof(SelectionScreenTask, sideLookExtra) == 256 && offsetof(SelectionScreenTask, stageList) == 260);
static_assert(offsetof(SelectionScreenTask, stageChooserSide) == 284 && offsetof(SelectionScreenTask, sideItem) == 300);
static_assert(offsetof(SelectionScreenTask, stageStep) == 310 &&
              offsetof(SelectionScreenTask, framesInMainState) == 316);
static_assert(offsetof(SelectionScreenTask, limitCounter) == 328 && offsetof(SelectionScreenTask, timeUp) == 332);
static_assert(offsetof(SelectionScreenTask, overlayScreenId) == 336);
static_assert(offsetof(SelectionScreenTask, recordValueByCharacter) == 340);
static_assert(offsetof(SelectionScreenTask, screenTextures) == 408 && sizeof(SelectionScreenTask) == 416);
static_assert(offsetof(SelectionScreenTask, listener) == 80 && offsetof(SelectionScreenTask, exitStarted) == 308);
static_assert(offsetof(SelectionScreenTask, pulsePhase) == 280 && offsetof(SelectionScreenTask, onlineStage) == 412);

// ---- the match session task ------------------------------------------------------------------

// The parent of the selection screen: a task node whose word +68 carries the
// selection's outcome.
struct MatchSessionTask {
    uint8_t pad_000[0x44];     // +0x000  the task node's header
    be<int32_t> matchOutcome;  // +0x044  MatchOutcome: 0 waiting, > 0 the match, < 0 leave
    uint8_t pad_048[0x158];    // +0x048
};
static_assert(offsetof(MatchSessionTask, matchOutcome) == 68 && sizeof(MatchSessionTask) == 416);

// The online notice task of game mode 17.
struct OnlineNoticeTask {
    framework::TaskHeader header;  // +0x000  the task node's header
    be<uint32_t> hostFlag;         // +0x50  the local console hosts the session
    be<uint32_t> text;             // +0x54  the notice's text
    be<uint32_t> word58;           // +0x58  0
};
static_assert(offsetof(OnlineNoticeTask, hostFlag) == 80 && offsetof(OnlineNoticeTask, text) == 84);
static_assert(offsetof(OnlineNoticeTask, word58) == 88);

// ---- a side's presentation task and level object ----------------------------------------------

struct SidePresentationTask {
    uint8_t pad_00[0x44];           // +0x00  the task node's header
    be<int32_t> side;               // +0x44
    uint8_t pad_48[8];              // +0x48
    framework::Float4 cameraPoint;  // +0x50  CameraPoint: the preview child's second vector
    framework::Float4 targetPoint;  // +0x60  TargetPoint: from the fighter's model data
    be<float> angleFrom;            // +0x70
    be<float> angleTo;              // +0x74
    be<float> easeAngle;            // +0x78
    be<float> easeBase;             // +0x7C
    be<float> countdown;            // +0x80
    be<float> duration;             // +0x84
    uint8_t pad_88[4];              // +0x88
    uint8_t soundPlayed;            // +0x8C
    uint8_t pad_8D[3];              // +0x8D
};
static_assert(offsetof(SidePresentationTask, side) == 68 && offsetof(SidePresentationTask, cameraPoint) == 80);
static_assert(offsetof(SidePresentationTask, angleFrom) == 112 && offsetof(SidePresentationTask, duration) == 132);
static_assert(offsetof(SidePresentationTask, soundPlayed) == 140);

// The member count panel.
struct CountPanel {
    framework::TaskHeader header;  // +0x000  the task node's own words: hookEnabled draws it
    ScreenSpriteGroup group;       // +0x50
    be<float> x;                   // +0x70  entry 0: the position
    be<float> y;                   // +0x74
    uint8_t pad_78[8];             // +0x78
    be<float> entryWord10;         // +0x80  entry 0 +16
    be<float> entryWord14;         // +0x84  entry 0 +20
    uint8_t pad_88[0x34];          // +0x88
    uint8_t shown;                 // +0xBC
    uint8_t pad_BD[3];             // +0xBD
    be<int32_t> side;              // +0xC0
    be<uint32_t> holder;           // +0xC4  the texture set
    be<int32_t> number;            // +0xC8  the member count
    be<int32_t> maximum;           // +0xCC
    be<int32_t> state;             // +0xD0  0 slide in, 1 rest, 2 slide out
    be<float> progress;            // +0xD4  0 off screen .. 1 fully in
};
static_assert(offsetof(CountPanel, header) == 0);
static_assert(offsetof(CountPanel, group) == 80 && offsetof(CountPanel, x) == 112);
static_assert(offsetof(CountPanel, entryWord10) == 128 && offsetof(CountPanel, shown) == 188);
static_assert(offsetof(CountPanel, side) == 192 && offsetof(CountPanel, number) == 200);
static_assert(offsetof(CountPanel, state) == 208 && offsetof(CountPanel, progress) == 212);

// The side level panel (game mode 3).
struct SideLevelObject {
    framework::TaskHeader header;  // +0x000  the task node's own words: hookEnabled draws it
    ScreenSpriteGroup group;       // +0x50
    be<float> x;                   // +0x70
    be<float> y;                   // +0x74
    uint8_t pad_78[8];             // +0x78
    be<float> entryWord10;         // +0x80
    be<float> entryWord14;         // +0x84
    uint8_t pad_88[0x34];          // +0x88
    uint8_t shown;                 // +0xBC
    uint8_t pad_BD[3];             // +0xBD
    be<uint32_t> frameChild;       // +0xC0  drawn behind the label, or 0
    uint8_t pad_C4[4];             // +0xC4
    be<int32_t> side;              // +0xC8
    be<uint32_t> holder;           // +0xCC
    be<int32_t> state;             // +0xD0
    be<int32_t> level;             // +0xD4  0..9
    be<float> progress;            // +0xD8
};
static_assert(offsetof(SideLevelObject, header) == 0);
static_assert(offsetof(SideLevelObject, frameChild) == 192 && offsetof(SideLevelObject, side) == 200);
static_assert(offsetof(SideLevelObject, holder) == 204 && offsetof(SideLevelObject, state) == 208);
static_assert(offsetof(SideLevelObject, level) == 212 && offsetof(SideLevelObject, progress) == 216);

inline constexpr int32_t kLevelCount = 10;
inline constexpr int32_t kDefaultLevel = 4;

// ---- the side items and the member slots -----------------------------------------------------

inline constexpr int32_t kMemberSlots = 8;

struct SideItem {
    framework::TaskHeader header;     // +0x000  the task node's own words: hookEnabled draws it
    framework::Float4 restPosition;   // +0x50  of the display sprite
    framework::Float4 entryPosition;  // +0x60
    be<uint32_t> display;             // +0x70  the display sprite (a drift element) or 0
    be<int32_t> side;                 // +0x74
    be<uint32_t> value;               // +0x78  the image shown
    be<int32_t> valueSet;             // +0x7C  flash enable and the sprite's visibility
    be<float> float80;                // +0x80  show level 0..1
    be<float> float84;                // +0x84  reset timer, 1 at rest
    be<float> float88;                // +0x88  flash timer, 1 at rest
    be<uint32_t> spriteSet;           // +0x8C
    be<int32_t> request;              // +0x90  0 idle, 1 (2) show the value, 3 reset
};
static_assert(offsetof(SideItem, header) == 0);
static_assert(offsetof(SideItem, restPosition) == 80 && offsetof(SideItem, entryPosition) == 96);
static_assert(offsetof(SideItem, display) == 112 && offsetof(SideItem, value) == 120);
static_assert(offsetof(SideItem, side) == 116 && offsetof(SideItem, spriteSet) == 140);
static_assert(offsetof(SideItem, float88) == 136 && offsetof(SideItem, request) == 144);

inline constexpr int32_t kItemShowValue = 1;

// ---- the side prompt -------------------------------------------------------------------------

// A side's prompt: a task whose words name its column and its text.
struct SidePrompt {
    uint8_t pad_00[0x12];     // +0x00  the task node's header
    be<uint16_t> runMask;     // +0x12
    uint8_t pad_14[0x29];     // +0x14
    uint8_t drawEnabled;      // +0x3D
    uint8_t pad_3E[6];        // +0x3E
    be<int32_t> counter;      // +0x44  frames of the closing state
    uint8_t pad_48[8];        // +0x48
    be<int32_t> side;         // +0x50  the side whose column shows it
    be<uint32_t> text;        // +0x54
    be<uint32_t> word58;      // +0x58  0
    be<int32_t> mode;         // +0x5C  0 opening, 1 shown, 2 closing (the creator writes 2)
    be<uint32_t> element;     // +0x60  the background element, 0 none
    be<int32_t> elementMode;  // +0x64  the element reports 3 open, 5 closed
};
static_assert(offsetof(SidePrompt, runMask) == 18 && offsetof(SidePrompt, drawEnabled) == 61);
static_assert(offsetof(SidePrompt, counter) == 68 && offsetof(SidePrompt, side) == 80);
static_assert(offsetof(SidePrompt, text) == 84 && offsetof(SidePrompt, mode) == 92);
static_assert(offsetof(SidePrompt, element) == 96 && offsetof(SidePrompt, elementMode) == 100);

inline constexpr int32_t kPromptClose = 2;
inline constexpr int32_t kRandomCell = 22;

// ---- the stage items and the screen's backdrop nodes -------------------------------------------

inline constexpr int32_t kStageItems = 16;

// One of the 16 stage entries: a screen sprite object with one entry.
struct StageItem {
    framework::TaskHeader header;  // +0x000  the task node's own words
    ScreenSpriteGroup group;       // +0x50  cellByte (+104) the stage's image
    be<float> x;                   // +0x70  entry 0: position and size
    be<float> y;                   // +0x74
    be<float> width;               // +0x78
    be<float> height;              // +0x7C
    be<float> float80;             // +0x80  entry 0 +16
    be<float> float84;             // +0x84  entry 0 +20
    uint8_t pad_88[8];             // +0x88
    be<float> scale[3];            // +0x90  entry 0 +32
    be<float> opacity;             // +0x9C  entry 0 +44
    uint8_t pad_A0[0x1A];          // +0xA0
    uint8_t imageFlags;            // +0xBA  entry 0 +74: bit 0x40 set
    uint8_t pad_BB[1];             // +0xBB
    uint8_t shown;                 // +0xBC  entry 0 +76
    uint8_t pad_BD[3];             // +0xBD
    be<int32_t> newStage;          // +0xC0  the stage's unlock status is 2
};
static_assert(offsetof(StageItem, header) == 0);
static_assert(offsetof(StageItem, group) == 80 && offsetof(StageItem, x) == 112);
static_assert(offsetof(StageItem, float80) == 128 && offsetof(StageItem, opacity) == 156);
static_assert(offsetof(StageItem, scale) == 144);
static_assert(offsetof(StageItem, imageFlags) == 186 && offsetof(StageItem, shown) == 188);
static_assert(offsetof(StageItem, newStage) == 192 && sizeof(StageItem) == 196);

// The stage preview frame of the chooser side.
struct StagePreview {
    uint8_t pad_000[0x24];    // +0x000  the task node's header
    uint8_t taskState;        // +0x024  12 ends it
    uint8_t pad_025[0x1F];    // +0x025
    be<int32_t> side;         // +0x044  the choosing side
    uint8_t pad_048[8];       // +0x048
    ScreenSpriteGroup group;  // +0x050
    uint8_t pad_070[0x50];    // +0x070  sprite entry 0 when no entries are given
    be<float> base[8][4];     // +0x0C0  each piece's base vector (x, y)
    be<uint32_t> entries;     // +0x140  the resident block's eight sprite entries, or 0
    be<uint32_t> textures;    // +0x144  the preview's own TextureSetHolder
    be<float> level;          // +0x148  0..1
    be<float> slideStart;     // +0x14C
    be<float> shimmer;        // +0x150
    be<int16_t> confirmMode;  // +0x154  1 once the stage is confirmed
    be<int16_t> arrows;       // +0x156  the horizontal arrows too
    be<int16_t> fadeOut;      // +0x158  1 asks it to fade out
    uint8_t pad_15A[2];       // +0x15A
};
static_assert(offsetof(StagePreview, taskState) == 36 && offsetof(StagePreview, side) == 68);
static_assert(offsetof(StagePreview, group) == 80 && offsetof(StagePreview, base) == 192);
static_assert(offsetof(StagePreview, entries) == 320 && offsetof(StagePreview, level) == 328);
static_assert(offsetof(StagePreview, shimmer) == 336);
static_assert(offsetof(StagePreview, confirmMode) == 340 && offsetof(StagePreview, fadeOut) == 344);

// A small arrow that drifts out of the stage preview.
struct StageArrow {
    framework::TaskHeader header;  // +0x000  the task node's own words: hookEnabled draws it
    framework::Float4 position;    // +0x50
    framework::Float4 colour;      // +0x60  w the opacity
    be<float> vx;                  // +0x70
    be<float> vy;                  // +0x74
    be<int32_t> direction;         // +0x78  0..3
    be<int32_t> side;              // +0x7C
    be<int32_t> state;             // +0x80  0 fading in, 1 fading out
    be<int32_t> image;             // +0x84
};
static_assert(offsetof(StageArrow, header) == 0);
static_assert(offsetof(StageArrow, position) == 80 && offsetof(StageArrow, colour) == 96);
static_assert(offsetof(StageArrow, vx) == 112 && offsetof(StageArrow, direction) == 120);
static_assert(offsetof(StageArrow, side) == 124 && offsetof(StageArrow, state) == 128);
static_assert(offsetof(StageArrow, image) == 132 && sizeof(StageArrow) == 136);

// A backdrop node of the set-up (flags 13): its sprite group's words with a
// depth in place of the entry address.
struct BackdropNode {
    framework::TaskHeader header;  // +0x000  the task node's own words
    uint8_t pad_50[10];            // +0x50
    uint8_t byte5A;                // +0x5A  1
    uint8_t byte5B;                // +0x5B  1
    be<float> depth;               // +0x5C  the view's depth of the node's plane
    uint8_t pad_60[4];             // +0x60
    be<uint32_t> data;             // +0x64  texture data or picture data
    uint8_t image;                 // +0x68
    uint8_t byte69;                // +0x69
    uint8_t byte6A;                // +0x6A
    uint8_t byte6B;                // +0x6B
    uint8_t byte6C;                // +0x6C
    uint8_t pad_6D[3];             // +0x6D
};
static_assert(offsetof(BackdropNode, header) == 0 && offsetof(BackdropNode, byte5A) == 90);
static_assert(offsetof(BackdropNode, depth) == 92 && offsetof(BackdropNode, data) == 100);
static_assert(offsetof(BackdropNode, image) == 104 && offsetof(BackdropNode, byte6C) == 108);

// The set-up's plain task whose words carry the screen's textures.
struct ScreenTexturesTask {
    framework::TaskHeader header;  // +0x000  the task node's header
    be<uint32_t> textures;         // +0x50
    be<uint32_t> word54;           // +0x54  0
};
static_assert(offsetof(ScreenTexturesTask, textures) == 80 && offsetof(ScreenTexturesTask, word54) == 84);
inline constexpr int32_t kItemReset = 3;

// Member slot states.
inline constexpr int32_t kMemberHidden = 0;
inline constexpr int32_t kMemberEmpty = 1;
inline constexpr int32_t kMemberChoosing = 2;
inline constexpr int32_t kMemberChosen = 3;
inline constexpr int32_t kMemberLeaving = 4;
inline constexpr int32_t kMemberAppearing = 5;

// A team member's frame: a screen sprite object (its sprite group overlaid
// by render::SpriteList) with two child sprites.
struct MemberSlot {
    be<uint32_t> classWord;   // +0x00
    uint8_t pad_04[0x0E];     // +0x04
    be<uint16_t> runMask;     // +0x12
    uint8_t pad_14[0x30];     // +0x14
    be<int32_t> counter;      // +0x44  animation counter 0..4
    uint8_t pad_48[8];        // +0x48
    be<uint32_t> word50;      // +0x50  the sprite group: 0
    be<uint32_t> groupWord;   // +0x54  2
    be<uint16_t> entryCount;  // +0x58  1
    uint8_t byte5A;           // +0x5A  1
    uint8_t pad_5B[1];        // +0x5B
    be<uint32_t> entries;     // +0x5C  node +112
    be<uint32_t> parameter;   // +0x60
    be<uint32_t> textures;    // +0x64  the texture holder
    uint8_t cellByte;         // +0x68  image index
    uint8_t visibleByte;      // +0x69
    uint8_t byte6A;           // +0x6A
    uint8_t byte6B;           // +0x6B
    uint8_t pad_6C[1];        // +0x6C
    uint8_t byte6D;           // +0x6D
    uint8_t pad_6E[2];        // +0x6E
    uint8_t entry[80];        // +0x70  sprite entry 0: x +0, y +4
    be<uint32_t> highlight;   // +0xC0  child sprite (scale +180, shown +188) or 0
    be<uint32_t> image;       // +0xC4  child sprite (image +104, alpha +156, shown +188) or 0
    be<int16_t> member;       // +0xC8  image of the chosen member, -1 none
    be<int16_t> slotNumber;   // +0xCA  from 1
    be<int32_t> pulseMode;    // +0xCC  0 or 1: the own sprite pulses
    be<int32_t> state;        // +0xD0
};
static_assert(offsetof(MemberSlot, runMask) == 18 && offsetof(MemberSlot, counter) == 68);
static_assert(offsetof(MemberSlot, word50) == 80 && offsetof(MemberSlot, entries) == 92);
static_assert(offsetof(MemberSlot, textures) == 100 && offsetof(MemberSlot, byte6D) == 109);
static_assert(offsetof(MemberSlot, entry) == 112 && offsetof(MemberSlot, highlight) == 192);
static_assert(offsetof(MemberSlot, member) == 200 && offsetof(MemberSlot, slotNumber) == 202);
static_assert(offsetof(MemberSlot, pulseMode) == 204 && offsetof(MemberSlot, state) == 208);

// The decorative twin sprite task.
struct TwinSpriteTask {
    uint8_t pad_00[0x12];      // +0x00  the task node's header
    be<uint16_t> runMask;      // +0x12
    uint8_t pad_14[0x29];      // +0x14
    uint8_t drawEnabled;       // +0x3D
    uint8_t pad_3E[6];         // +0x3E
    be<int32_t> counter;       // +0x44  0..59
    uint8_t pad_48[8];         // +0x48
    be<uint32_t> spriteSet;    // +0x50
    uint8_t pad_54[4];         // +0x54
    be<int32_t> offset;        // +0x58  the second sprite's animation offset
    be<uint32_t> sprites[2];   // +0x5C
    be<float> phases[3];       // +0x64
    framework::Float4 colour;  // +0x70
};
static_assert(offsetof(TwinSpriteTask, counter) == 68 && offsetof(TwinSpriteTask, spriteSet) == 80);
static_assert(offsetof(TwinSpriteTask, offset) == 88 && offsetof(TwinSpriteTask, sprites) == 92);
static_assert(offsetof(TwinSpriteTask, phases) == 100 && offsetof(TwinSpriteTask, colour) == 112);

// ---- host memory: image data whose address is not known (the loader or a test fills it) ----

// The screen's drawing: the fade constants K1..K7, the title blink (P, R,
// D, E1, E2), the title's and the result line's places and formats, the
// width limit, the description block (level format, positions, spacing,
// formats, the three text tables), the record line's place and formats,
// the stage list's texts (places by side, the pulse's period, hue, base
// and saturation, alpha), the rectangles (depth, width, height, band
// height, colours).
struct SelectionDrawData {
    float k[8] = {};  // k[1]..k[7]
    float blinkP = 0.0f, blinkR = 0.0f, blinkD = 0.0f, blinkE1 = 0.0f, blinkE2 = 0.0f;
    GuestAddress titleFormat = 0;  // (level, text)
    float titleX = 0.0f, titleY = 0.0f;
    GuestAddress resultJoinFormat = 0;  // joins the three texts (%s%s%s)
    GuestAddress resultFormat = 0;      // (level, line) after its scale
    float widthLimit = 0.0f;
    float resultX = 0.0f, resultY = 0.0f;
    GuestAddress levelFormat = 0;  // (level)
    float blockX[2] = {}, blockY[2] = {}, blockThreeY = 0.0f, lineSpacing = 0.0f;
    GuestAddress lineFormat = 0;        // (text)
    GuestAddress scaledLineFormat = 0;  // (scale, text)
    GuestAddress closingFormat = 0;
    uint32_t firstTable[18] = {};  // by game mode
    uint32_t secondTable[18] = {};
    uint32_t thirdTable[4][3] = {};
    float recordX = 0.0f, recordY = 0.0f;
    GuestAddress recordTextFormat = 0;  // (text)
    float listTextX[2] = {}, listTextY = 0.0f;
    GuestAddress listFormat = 0;  // (red, green, blue, alpha, text)
    float pulsePeriod = 0.0f, pulseHue = 0.0f, pulseBase = 0.0f, pulseSaturation = 0.0f, pulseAlpha = 0.0f;
    float rectDepth = 0.0f, rectWidth = 0.0f, rectHeight = 0.0f, bandHeight = 0.0f, bandY = 0.0f;
    uint32_t rectColour = 0;
    float bandColourA[3] = {}, bandColourB[3] = {};
};

struct SelectionImageData {
    GuestAddress idListTable = 0;      // the IdListTable (IdListRowIndex follows it)
    GuestAddress stageEntryTable = 0;  // the StageEntryTable
    int32_t residentFileNumber = 0;    // the resident file
    uint32_t residentFileLastArgument = 0;
    // The grid cursor sprite: its height above the cell, the steady pulse
    // (angle per frame step, scale, offset) and the own-phase pulse (phase per
    // frame step, angle per phase, scale, offset).
    float cursorOffsetY = 0.0f;
    float cursorPulseRate = 0.0f;
    float cursorPulseScale = 0.0f;
    float cursorPulseOffset = 0.0f;
    float cursorPhaseRate = 0.0f;
    float cursorPhaseAngle = 0.0f;
    float cursorPhaseScale = 0.0f;
    float cursorPhaseOffset = 0.0f;
    // The grid's placement: cell (row, column) at (column x stepX + offsetX,
    // row x stepY + offsetY, z).
    float gridStepX = 0.0f;
    float gridOffsetX = 0.0f;
    float gridStepY = 0.0f;
    float gridOffsetY = 0.0f;
    float gridZ = 0.0f;
    // The information panel's four-column slots.
    float slotStepFlagged = 0.0f;
    float slotStepPlain = 0.0f;
    float slotOffsetX = 0.0f;
    float slotOffsetY = 0.0f;
    // The grid cells: the data word of their sprites, the appear time, the
    // mark level and the scale a unit of the timer adds, the sprites' scale,
    // the portrait's alpha, the outer ring's colour and x offset per scale,
    // the brightness pulse (rate, amplitude), the dimmed brightness of a
    // locked variant, the fly-off acceleration and limit, the cross-fade rate
    // and the power that shapes its curve, the portrait's height (badge).
    uint32_t cellSpriteData = 0;
    float cellAppearTime = 0.0f;
    float cellMarkLevel = 0.0f;
    float cellMarkScale = 0.0f;
    float cellSpriteScale = 0.0f;
    float cellPortraitAlpha = 0.0f;
    float outerRingRed = 0.0f;
    float outerRingGreen = 0.0f;
    float outerRingBlue = 0.0f;
    float outerRingOffset = 0.0f;
    float cellPulseRate = 0.0f;
    float cellPulseScale = 0.0f;
    float cellDimBrightness = 0.0f;
    float cellFlyAcceleration = 0.0f;
    float cellFlyLimit = 0.0f;
    float cellFadeRate = 0.0f;
    float cellFadeShape = 0.0f;
    float portraitHeight = 0.0f;
    // The value label: its start pair, the format of its value, the maximum
    // width, the base scale, the right-hand label's x gap, the y offsets of
    // the left- and right-hand labels, the fade-in and pulse rates.
    float labelPairA = 0.0f;
    float labelPairB = 0.0f;
    GuestAddress labelFormat = 0;
    float labelMaxWidth = 0.0f;
    float labelBaseScale = 0.0f;
    float labelRightGap = 0.0f;
    float labelLeftY = 0.0f;
    float labelRightY = 0.0f;
    float labelFadeRate = 0.0f;
    float labelPulseRate = 0.0f;
    // The pulsing text: phase per frame (of 60), the red, the alpha's scale
    // and offset of 1 + sine, and its four passes (format, x and y offsets).
    float pulsePhaseRate = 0.0f;
    float pulseRed = 0.0f;
    float pulseAlphaScale = 0.0f;
    float pulseAlphaOffset = 0.0f;
    GuestAddress pulseFormats[4] = {};
    float pulseOffsets[4][2] = {};
    // The sides: the presentation task's descriptor and duration, the
    // preview camera's reset height and view angle, the factors of levels
    // 1..9 and the factor of any other level.
    GuestAddress sidePresentationDescriptor = 0;
    float presentationDuration = 0.0f;
    float previewResetHeight = 0.0f;
    float previewViewAngle = 0.0f;
    float levelFactors[9] = {};
    float levelFactorDefault = 0.0f;
    // The member slots: class and parameter words, depth and size of the
    // frame, the scale per counter step, the image's pulse (phase rate,
    // scale, offset), the frame's pulse (rate, scale, offset), the number's
    // y offset, format and size value.
    GuestAddress memberSlotClass = 0;
    uint32_t memberSlotParameter = 0;
    float memberSlotDepth = 0.0f;
    float memberSlotSize = 0.0f;
    float memberScaleStep = 0.0f;
    float memberPulseRate = 0.0f;
    float memberPulseScale = 0.0f;
    float memberPulseOffset = 0.0f;
    float memberFrameRate = 0.0f;
    float memberFrameScale = 0.0f;
    float memberFrameOffset = 0.0f;
    float memberNumberOffsetY = 0.0f;
    GuestAddress memberNumberFormat = 0;
    int32_t memberNumberSize = 0;
    // The grid cursors: start position, velocity, the y offset, the data
    // word; their labels' factors (top row, alternate) and offsets 1 and 2.
    float cursorStart[3] = {};
    float cursorVelocity[3] = {};
    float cursorSpriteOffsetY = 0.0f;
    float cursorLabelFactor = 0.0f;
    uint32_t cursorDataWord = 0;
    float labelTopRowFactor = 0.0f;
    float labelAlternateFactor = 0.0f;
    float labelOffset1 = 0.0f;
    float labelOffset2 = 0.0f;
    // The preview camera's move: the approach factor, a quarter turn, the
    // ease scale and rate, the overrun cap and rate, the sound threshold.
    float previewApproach = 0.0f;
    float previewQuarterTurn = 0.0f;
    float previewEaseScale = 0.0f;
    float previewEaseRate = 0.0f;
    float previewOverrunCap = 0.0f;
    float previewOverrunRate = 0.0f;
    float previewSoundThreshold = 0.0f;
    // The sprite objects: the side template table (64 bytes a side), the
    // entry's vector (y, z), its scales, the panels' y and side x words, the
    // frame child's scale, the item highlight template, depth and scales,
    // the children's task name texts.
    GuestAddress sideTemplates = 0;
    float panelVectorY = 0.0f;
    float panelVectorZ = 0.0f;
    float panelScaleX = 0.0f;
    float panelScaleY = 0.0f;
    float panelEntryY = 0.0f;
    float panelEntryX[2] = {};
    float frameChildScale = 0.0f;
    GuestAddress itemHighlightTemplate = 0;
    float itemDepth = 0.0f;
    float itemScaleX = 0.0f;
    float itemScaleY = 0.0f;
    GuestAddress frameChildName = 0;
    GuestAddress highlightChildName = 0;
    GuestAddress imageChildName = 0;
    // The count and level panels' slide: the angle per progress, the slide
    // distance, the margin, the right edge, the speed, the level panel's
    // side-1 shift.
    float slideAngle = 0.0f;
    float slideDistance = 0.0f;
    float slideMargin = 0.0f;
    float slideRightEdge = 0.0f;
    float slideSpeed = 0.0f;
    float levelSlideShift = 0.0f;
    // Their drawing: the anchor offset by side, the text's y offset, the
    // count label's field width and number gap, its formats (label, measure,
    // number); the level labels (levels 1..9, then any other), the label's
    // right edge by side, its format and size value, the arrow formats
    // (both, raise, lower) and their x offset; the frame child's depth and
    // size factors; the bar rectangles.
    float panelAnchorOffset[2] = {};
    float panelTextOffsetY = 0.0f;
    float countFieldWidth = 0.0f;
    float countNumberGap = 0.0f;
    GuestAddress countLabelFormat = 0;
    GuestAddress countMeasureFormat = 0;
    GuestAddress countNumberFormat = 0;
    GuestAddress levelLabels[10] = {};
    float levelLabelRight[2] = {};
    GuestAddress levelFormat = 0;
    int32_t levelTextSize = 0;
    GuestAddress levelArrowFormats[3] = {};
    float levelArrowOffsetX = 0.0f;
    float frameChildDepth = 0.0f;
    float frameSizeFactors[3] = {};
    float levelRectX[2] = {};
    float levelRectY = 0.0f;
    float levelRectWidth = 0.0f;
    float levelRectHeight = 0.0f;
    float levelBarOffsets[13] = {};
    // The side item: entry and rest x by side, the y, the sprite's vector,
    // the reset, flash and show rates, the sine factors of the reset timer
    // and the flash, the colour (scale, offset) of s, the half width, the
    // flash's y and height.
    float itemEntryX[2] = {};
    float itemRestX[2] = {};
    float itemY = 0.0f;
    float itemVector[3] = {};
    float itemResetRate = 0.0f;
    float itemFlashRate = 0.0f;
    float itemShowRate = 0.0f;
    float itemResetAngle = 0.0f;
    float itemColourScale = 0.0f;
    float itemColourOffset = 0.0f;
    float itemHalfWidth = 0.0f;
    float itemFlashY = 0.0f;
    float itemFlashHeight = 0.0f;
    float itemFlashAngle = 0.0f;
    // The twin sprites: hue and value by mode group (2, 4 and 5, 6, 7, any
    // other), the saturation and alpha.
    float twinHue[5] = {};
    float twinValue[5] = {};
    float twinSaturation = 0.0f;
    float twinAlpha = 0.0f;
    // The twin sprites' pulse (random step, drift, scale, base) and their
    // light bands: the task name, the hue shift and period, the saturation
    // drop, the value gain, the tint factors, the mix constants A and B, the
    // top and middle factors, the bottom y, the v of the middle and bottom
    // rows, the depth, the first band's right x, the second's left x, the
    // screen width.
    float twinPulseStep = 0.0f;
    float twinPulseDrift = 0.0f;
    float twinPulseScale = 0.0f;
    float twinPulseBase = 0.0f;
    GuestAddress bandName = 0;
    float bandHueShift = 0.0f;
    float bandHuePeriod = 0.0f;
    float bandSaturationDrop = 0.0f;
    float bandValueGain = 0.0f;
    float bandTint[3] = {};
    float bandMixA = 0.0f;
    float bandMixB = 0.0f;
    float bandTop = 0.0f;
    float bandMiddle = 0.0f;
    float bandBottomY = 0.0f;
    float bandMiddleV = 0.0f;
    float bandBottomV = 0.0f;
    float bandDepth = 0.0f;
    float bandFirstRight = 0.0f;
    float bandSecondLeft = 0.0f;
    float screenWidth = 0.0f;
    // The twin sprites' draw: the depth, the lower band's top and bottom,
    // the upper band's saturation, colour scale and height.
    float bandsDepth = 0.0f;
    float lowerBandTop = 0.0f;
    float lowerBandBottom = 0.0f;
    float upperBandSaturation = 0.0f;
    float upperBandScale = 0.0f;
    float upperBandHeight = 0.0f;
    // The value label's draw: the red and green of its two colour records,
    // the alpha pulse (angle per pulse level, scale) and the shadow's alpha
    // factor; the size wobble (angle per fade, phase); the ease's quarter
    // turn; the style format and its value; the number and measuring
    // formats, the shadow pass's offset, the text layer's value; the
    // backing's depth, outer widths (left, right edge), row heights (top,
    // middle), tint and alpha factor.
    float valueColourA = 0.0f;
    float valueColourB = 0.0f;
    float valuePulseAngle = 0.0f;
    float valuePulseScale = 0.0f;
    float valueShadowAlpha = 0.0f;
    float valueSizeAngle = 0.0f;
    float valueSizePhase = 0.0f;
    float valueQuarterTurn = 0.0f;
    GuestAddress valueStyleFormat = 0;
    double valueStyleValue = 0.0;
    GuestAddress valueNumberFormat = 0;
    GuestAddress valueMeasureFormat = 0;
    float valueShadowOffset[2] = {};
    double valuePrintValue = 0.0;
    float valueBackingDepth = 0.0f;
    float valueBackingLeftWidth = 0.0f;
    float valueBackingRightInner = 0.0f;
    float valueBackingTop = 0.0f;
    float valueBackingMiddle = 0.0f;
    float valueBackingTint = 0.0f;
    float valueBackingAlpha = 0.0f;
    // The match session: the selection screen's descriptor and task name, the
    // listener's base and own class words, the effect layer's value (clamped
    // to 0..limit), the side rigs' preview child height and view angle, the
    // music fade's constant when the selection is left.
    GuestAddress selectionScreenDescriptor = 0;
    GuestAddress selectionScreenName = 0;
    GuestAddress listenerBaseClass = 0;
    GuestAddress listenerClass = 0;
    float effectLayerValue = 0.0f;
    float effectLayerLimit = 0.0f;
    float rigChildHeight = 0.0f;
    float rigViewAngle = 0.0f;
    float leaveMusicFade = 0.0f;
    // Words of other areas the selection writes, named by role (0: not
    // known, not written): the word holding the effect layer object, the
    // environment's freeze byte, the mode switch frame flag byte.
    GuestAddress effectLayerObjectWord = 0;
    GuestAddress environmentFreezeFlag = 0;
    GuestAddress modeSwitchFrameFlag = 0;
    // The start: the full views' size and centre, the side views' width and
    // centre x, the screen's repeat timing, the records block of game mode 6,
    // the online notice's descriptor and name, the name plates' positions.
    float viewFullWidth = 0.0f;
    float viewFullHeight = 0.0f;
    float viewCentreX = 0.0f;
    float viewCentreY = 0.0f;
    float viewSideWidth = 0.0f;
    float viewSideCentreX[2] = {};
    float screenRepeatDelay = 0.0f;
    float screenRepeatInterval = 0.0f;
    GuestAddress recordsBlock = 0;
    GuestAddress onlineNoticeDescriptor = 0;
    GuestAddress onlineNoticeName = 0;
    float namePlateX[2] = {};
    float namePlateY = 0.0f;
    float namePlateZ = 0.0f;
    // The exit: the closing pop-up's colour style.
    uint32_t exitPopupStyle = 0;
    // The set-up state: the descriptors and task names of its nodes (the
    // textures task, the five backdrop nodes in their order, the grid cells,
    // the name labels, the side items, the stage items, the member slots, the
    // count panels, the information panels, the level selectors), the
    // backdrop nodes' depth points, the six drift sprites' positions,
    // velocities and names, the animation words P1..P5, the stage items'
    // positions and size, the fade's red, the name labels' restart value.
    GuestAddress texturesTaskDescriptor = 0;
    GuestAddress backdropDescriptors[5] = {};
    GuestAddress backdropNames[5] = {};
    float backdropDepthZ[5] = {};
    GuestAddress gridCellDescriptor = 0;
    GuestAddress nameLabelDescriptor = 0;
    GuestAddress sideItemDescriptor = 0;
    GuestAddress stageItemDescriptor = 0;
    GuestAddress memberSlotDescriptor = 0;
    GuestAddress countPanelDescriptor = 0;
    GuestAddress infoPanelDescriptor = 0;
    GuestAddress levelSelectorDescriptor = 0;
    GuestAddress setUpTaskName = 0;
    float driftPositions[6][4] = {};
    float driftVelocities[6][4] = {};
    GuestAddress driftNames[6] = {};
    uint32_t animationWords[5] = {};
    float stageItemPositions[kStageItems][3] = {};
    float stageItemSize[2] = {};
    float setUpFadeRed = 0.0f;
    float nameLabelRestart = 0.0f;
    // The side selection: the prompt's descriptor and task name, the name
    // label's blank value and its shown scale, the label elements' placement
    // values (usual, then each panel's own on a shared cell).
    GuestAddress promptDescriptor = 0;
    GuestAddress promptName = 0;
    uint32_t nameLabelBlank = 0;
    float nameLabelShownScale = 0.0f;
    float labelPlacement = 0.0f;
    float labelSharedPlacement[2] = {};
    // The confirmation and the stage list: the address of the options word
    // that makes the stage a choice (StageChoiceWord; 0 none), the delay
    // before the next state (in frames of one step), the stage preview's
    // descriptor and name, the banner's name and offsets, the carousel's
    // constants (the slides' reverse value, their easing rates and snap size,
    // the spin rate and span, the pulse rates before and after the confirm and
    // its period, the confirm-delay step, the items' start x, spacing, y, z,
    // fade per step and the centre's pulse scale), the list's fade constant.
    GuestAddress stageChoiceWord = 0;
    float confirmDelayFrames = 0.0f;
    GuestAddress stagePreviewDescriptor = 0;
    GuestAddress stagePreviewName = 0;
    GuestAddress bannerName = 0;
    float bannerOffset[2] = {};
    float slideReverse = 0.0f;
    float slideRateA = 0.0f;
    float slideRateB = 0.0f;
    float slideSnap = 0.0f;
    float spinRate = 0.0f;
    float spinSpan = 0.0f;
    float pulseRate = 0.0f;
    float pulseRateConfirmed = 0.0f;
    float pulsePeriod = 0.0f;
    float confirmDelayStep = 0.0f;
    float carouselStartX = 0.0f;
    float carouselSpacing = 0.0f;
    float carouselY = 0.0f;
    float carouselZ = 0.0f;
    float carouselFade = 0.0f;
    float centrePulseScale = 0.0f;
    float listFade = 0.0f;
    // The online exchange: the listener's slots of the selection event and
    // of the time-up operation; the lobby's bytes the abort writes and the
    // notice byte the link events clear (0: not known, not written).
    uint32_t listenerSlotSelectionEvent = 0;
    uint32_t listenerSlotTimeUp = 0;
    GuestAddress onlineExitFlag = 0;
    GuestAddress onlineExitPad = 0;
    GuestAddress onlineNoticeByte = 0;
    // The prompt: its element's x by column and its other floats (y, z,
    // width, height, the open and close time in frames of one step), the
    // text's x by column, the size format and value, the prefix string, the
    // lines' y (one line; two; three).
    float promptElementX[2] = {};
    float promptElement[4] = {};
    float promptElementTime = 0.0f;
    float promptTextX[2] = {};
    GuestAddress promptSizeFormat = 0;
    double promptSizeValue = 0.0;
    GuestAddress promptPrefix = 0;
    float promptY1 = 0.0f;
    float promptY2[2] = {};
    float promptY3[3] = {};
    // The information panel: its element's x by side and other floats, the
    // slide (angle, travel, margin, screen width, speed), the window and
    // line heights (normal, short), the preview's height and angle unit,
    // the separator text.
    float panelElementX[2] = {};
    float panelElement[4] = {};
    float panelElementTime = 0.0f;
    float panelSlideAngle = 0.0f;
    float panelTravel = 0.0f;
    float panelMargin = 0.0f;
    float panelScreenWidth = 0.0f;
    float panelSlideSpeed = 0.0f;
    float panelWindowHeight = 0.0f;
    float panelLineHeight = 0.0f;
    float panelShortLineHeight = 0.0f;
    float panelPreviewHeight = 0.0f;
    float panelAngleUnit = 0.0f;
    GuestAddress panelSeparatorText = 0;
    // The panel's start: its position (y, z), scales, placement words by
    // side, the tabs' and frame's scales, the frame's template, the icons'
    // descriptor, template, depth and scale, the children's task name.
    float panelPosition[2] = {};
    float panelScale[2] = {};
    float panelPlacement[2][2] = {};
    float tabScale = 0.0f;
    float frameScale = 0.0f;
    GuestAddress frameTemplate = 0;
    GuestAddress iconDescriptor = 0;
    GuestAddress iconTemplate = 0;
    float iconDepth = 0.0f;
    float iconScale = 0.0f;
    GuestAddress panelChildName = 0;
    // The stage preview: its parameter words by side, side 1's slide start,
    // the pieces' layout rows (x, y, width, height), the fade's width factor,
    // the level step, the slide sine (A, B), the phase steps (choosing,
    // confirmed), the brightness amplitude, the zoom (G0, G1), the slide (K,
    // T), the arrows' threshold, class, names by direction, speed, positions
    // (X0, Y0, Z, Yd by direction 0 and 1, Xd by direction 2 and 3), colours
    // (C1, C2, C3), fade in and out and the side's fades (F, G), the label
    // format; the stage item's mark (P, Ymax, the size format, N1, N2), the
    // caption's y offset and format.
    GuestAddress previewParameter[2] = {};
    float previewSlideStart = 0.0f;
    float previewPieces[8][4] = {};
    float previewFadeWidth = 0.0f;
    float previewLevelStep = 0.0f;
    float previewSineA = 0.0f;
    float previewSineB = 0.0f;
    float previewPhaseStep[2] = {};
    float previewBrightness = 0.0f;
    float previewZoom[2] = {};
    float previewSlide[2] = {};
    float arrowThreshold = 0.0f;
    GuestAddress arrowClass = 0;
    GuestAddress arrowNames[4] = {};
    float arrowSpeed = 0.0f;
    float arrowX0 = 0.0f;
    float arrowY0 = 0.0f;
    float arrowZ = 0.0f;
    float arrowYd[2] = {};
    float arrowXd[2] = {};
    float arrowColour[3] = {};
    float arrowFadeIn = 0.0f;
    float arrowFadeOut = 0.0f;
    float arrowFadeF = 0.0f;
    float arrowFadeG = 0.0f;
    GuestAddress arrowLabelFormat = 0;
    float itemMarkRaise = 0.0f;
    float itemMarkBottom = 0.0f;
    GuestAddress itemSizeFormat = 0;
    double itemSizeValues[2] = {};
    float itemCaptionRaise = 0.0f;
    GuestAddress itemCaptionFormat = 0;
    // The backing square behind a screen sprite: its inset K, depth, size.
    float backingInset = 0.0f;
    float backingDepth = 0.0f;
    float backingSize = 0.0f;
    // The information panel's drawing: the tab row (W, X0, X1, S, Y0, the
    // tabs' and the frame's depth, the frame's offset, its pulse P and K1),
    // the page text (x by side, TY0..TY2, format), the arrows' formats and
    // offsets, the lines (format, size format and value, first y, step, icon
    // offset, bottom), the hint (offset by side, format).
    float tabRowWidth = 0.0f;
    float tabStartX[2] = {};
    float tabStep = 0.0f;
    float tabY = 0.0f;
    float tabDepth = 0.0f;
    float tabFrameDepth = 0.0f;
    float tabFrameOffset[2] = {};
    float tabPulse = 0.0f;
    float tabPulseScale = 0.0f;
    float pageTextX[2] = {};
    float pageTextY[3] = {};
    GuestAddress pageTextFormat = 0;
    GuestAddress pageArrowFormat = 0;
    float pageArrowOffset = 0.0f;
    GuestAddress lineUpFormat = 0;
    GuestAddress lineDownFormat = 0;
    GuestAddress lineFormat = 0;
    GuestAddress lineSizeFormat = 0;
    double lineSizeValue = 0.0;
    float lineX[2] = {};
    float lineFirstY = 0.0f;
    float lineStep = 0.0f;
    float lineIconOffset = 0.0f;
    float lineBottom = 0.0f;
    float hintOffsetX[2] = {};
    GuestAddress hintFormat = 0;
    SelectionDrawData draw;
};
inline SelectionImageData g_selectionImageData;

}  // namespace game::frontend
