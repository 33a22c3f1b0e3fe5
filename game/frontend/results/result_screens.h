// The result screens' shared widgets: the character name box and the screen
// icon task the mode screens label and show their characters with.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"
#include "game/records/game_state.h"
#include "game/records/task_header.h"

namespace game::frontend {

// ---- the character name box ------------------------------------------------------------

// 25 entries of 34 bytes: a signed id byte, then a terminated short name.
inline constexpr GuestAddress kCharacterNameTableAddress = 0x825270B8;
inline constexpr uint32_t kCharacterNameCount = 25;
inline constexpr uint32_t kCharacterNameEntrySize = 34;
// The character that never gets the second (localized) line.
inline constexpr int32_t kNameBoxNoSecondLine = 24;

// Image constants of the box (floats unless told).
inline constexpr GuestAddress kNameBoxDepthAddress = image::kAt82004124;
inline constexpr GuestAddress kNameBoxHeightAddress = image::kAt82011F7C;
inline constexpr GuestAddress kNameBoxMarginAAddress = image::kAt82000924;
inline constexpr GuestAddress kNameBoxMarginBAddress = image::kAt820067FC;
inline constexpr GuestAddress kNameBoxLeftInsetAddress = image::kAt82006E98;
inline constexpr GuestAddress kNameBoxFirstLineAddress = image::kAt8200DED4;
inline constexpr GuestAddress kNameBoxScaleAddress = image::kAt82010FA0;  // a double
// Formats and the fixed text.
inline constexpr GuestAddress kNameBoxSecondLineTextAddress = image::kAt8200E32C;
inline constexpr uint32_t kNameBoxColour = 0x000000B3;
// The box's text buffer.
inline constexpr uint32_t kNameBoxTextSize = 256;

// ---- the screen icon task ------------------------------------------------------------------

inline constexpr GuestAddress kScreenIconDescriptorAddress = image::kAt82007C14;
inline constexpr GuestAddress kScreenIconParameterAddress = image::kAt8200E758;
// The game state's icon texture set word the mode screens pass.
inline constexpr GuestAddress kIconTextureSetWordAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, frontEndSpriteSet);

// An icon task's work area from the node start: the sprite group header of
// the screen objects with one 80-byte entry after it.
struct ScreenIconSprite {
    framework::Float4 position;  // +0x00  w = 1.0
    framework::Float4 rotation;  // +0x10  zero
    be<uint32_t> colour[4];      // +0x20  first word all ones
    be<float> halfWidth;         // +0x30
    be<float> halfHeight;        // +0x34
    be<float> scale;             // +0x38  1.0
    be<float> spare;             // +0x3C  0.0
    be<float> extent[2];         // +0x40  the third float twice
    be<uint16_t> frame;          // +0x48
    uint8_t flags;               // +0x4A  0x40
    uint8_t pad_4b;              // +0x4B
    uint8_t display;             // +0x4C  0 = hidden
    uint8_t pad_4d[3];           // +0x4D
};
static_assert(offsetof(ScreenIconSprite, halfWidth) == 0x30 && offsetof(ScreenIconSprite, display) == 0x4C);
static_assert(sizeof(ScreenIconSprite) == 80);

struct ScreenIconTask {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<int64_t> blend;             // +0x50
    be<uint16_t> entryCount;       // +0x58  1
    uint8_t group;                 // +0x5A  1
    uint8_t pad_5b;                // +0x5B
    be<uint32_t> entries;          // +0x5C  node + 112
    be<uint32_t> parameters;       // +0x60
    be<uint32_t> textureSet;       // +0x64
    uint8_t element;               // +0x68
    uint8_t one;                   // +0x69  1
    uint8_t kind;                  // +0x6A
    uint8_t pad_6b[5];             // +0x6B
    ScreenIconSprite sprite;       // +0x70
};
static_assert(offsetof(ScreenIconTask, header) == 0);
static_assert(offsetof(ScreenIconTask, blend) == 0x50 && offsetof(ScreenIconTask, entries) == 0x5C);
static_assert(offsetof(ScreenIconTask, element) == 0x68 && offsetof(ScreenIconTask, sprite) == 0x70);
static_assert(offsetof(ScreenIconTask, sprite) + offsetof(ScreenIconSprite, display) == 188);

// ---- the character count screen (game mode 6) ----------------------------------------------

inline constexpr GuestAddress kCountScreenFinishedAddress = 0x8257D248;  // byte
inline constexpr GuestAddress kCountScreenIdsAddress = 0x8257D250;       // 25 words
inline constexpr GuestAddress kCountScreenCountAddress = 0x8257D2B4;     // 0..25
inline constexpr GuestAddress kCountScreenSoundsAddress = 0x8257D2B8;    // 25 words, slot 24 the total
inline constexpr GuestAddress kCountScreenIconsAddress = 0x8257D320;     // 32 icon nodes
inline constexpr GuestAddress kCountScreenPlayerIconAddress = 0x8257D39C;
inline constexpr uint32_t kCountScreenCells = 24;
// The per-character counts of the game state: 16-bit, indexed by character id.
inline constexpr GuestAddress kCharacterCountsAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, defeatsByCharacter);
// Layout constants of a cell (floats).
inline constexpr GuestAddress kCountCellBaseXAddress = image::kAt82012060;
inline constexpr GuestAddress kCountIconHalfSizeAddress = image::kAt82009EB8;
inline constexpr GuestAddress kCountCellSideAddress = image::kAt82004200;
inline constexpr GuestAddress kCountCellDepthAddress = image::kAt82004124;
inline constexpr GuestAddress kCountTextBaseXAddress = image::kAt8201204C;
inline constexpr int32_t kCountCellSound = 25;

inline constexpr GuestAddress kCountedCharacterTableAddress = 0x82527768;  // 25 entries of 34 bytes
inline constexpr GuestAddress kCountFirstIconXAddress = image::kAt8201204C;
inline constexpr GuestAddress kCountIconDepthAddress = image::kAt8201203C;
// Game-state words the screens read.
inline constexpr GuestAddress kControllingFighterWordAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, controllingPlayer);
inline constexpr GuestAddress kModeSubModeWordAddress = flow::kGameStateAddress + offsetof(flow::GameState, word24);
// Fighter record fields the screens read (16-bit).
inline constexpr uint32_t kFighterCharacterOffset = 88;
inline constexpr uint32_t kFighterVariantOffset = 100;
inline constexpr uint32_t kFighterCostumeOffset = 140;

// Layout and texts of the screen's frame (floats unless told).
inline constexpr GuestAddress kCountSubCaptionXAddress = image::kAt82003D10;
inline constexpr GuestAddress kCountSubCaptionFormatAddress = image::kAt82011F38;
inline constexpr GuestAddress kCountNameBoxXAddress = image::kAt820120BC;
inline constexpr GuestAddress kCountNameBoxYAddress = image::kAt82009F78;
inline constexpr GuestAddress kCountTotalScaleAddress = image::kAt82003FD0;
inline constexpr GuestAddress kCountTotalHeightScaleAddress = image::kAt82009E28;  // a double
inline constexpr GuestAddress kCountBackingSlantAddress = image::kAt8200091C;
inline constexpr GuestAddress kCountBackingInsetAAddress = image::kAt8200DED4;
inline constexpr GuestAddress kCountBackingInsetBAddress = image::kAt820067B8;
inline constexpr GuestAddress kCountBackingExtraWidthAddress = image::kAt82005080;
inline constexpr GuestAddress kCountBackingDepthAddress = image::kAt82008A50;
inline constexpr GuestAddress kCountBackingHeightAddress = image::kAt82011F7C;
inline constexpr GuestAddress kCountRatioScaleAddress = image::kAt82006830;  // a double
inline constexpr uint32_t kCountTitleText = 0x07000088;                      // sub-mode 7
inline constexpr uint32_t kCountOtherTitleText = 0x07000089;                 // the other sub-modes
inline constexpr uint32_t kCountTotalText = 0x07000027;
inline constexpr uint32_t kCountRatioText = 0x07000028;
inline constexpr int32_t kCountTotalSound = 26;
// The total line's text buffer.
inline constexpr uint32_t kCountTotalTextSize = 256;
// Fighter record fields of the ratio line (32-bit signed).
inline constexpr uint32_t kFighterRatioDivisorOffset = 17772;
inline constexpr uint32_t kFighterRatioValueAOffset = 17780;
inline constexpr uint32_t kFighterRatioValueBOffset = 17784;
inline constexpr uint32_t kFighterRatioDividendOffset = 17788;
inline constexpr uint32_t kFighterRatioCapOffset = 17792;

// ---- the two-list screen and its team charts (game mode 5) ---------------------------------

// One row of a chart: a team member and how one of its fights ended.
struct TwoListEntry {
    be<int32_t> character;     // +0
    be<int32_t> variant;       // +4
    be<int32_t> costume;       // +8
    be<int32_t> linkKind;      // +12  1 win, 0 both fell or still standing, -1 loss
    be<int32_t> memberSlot;    // +16  the member's slot on the left, 0..7
    be<int32_t> opponentSlot;  // +20  the opponent's slot on the right, 0..7, or -1: none was left
};
static_assert(sizeof(TwoListEntry) == 24 && offsetof(TwoListEntry, memberSlot) == 16);

inline constexpr uint32_t kTwoListRows = 16;
inline constexpr uint32_t kTeamChartMembers = 8;
inline constexpr GuestAddress kTwoListAAddress = 0x8257D6C8;  // side 0's chart
inline constexpr GuestAddress kTwoListBAddress = 0x8257D548;  // side 1's chart
inline constexpr GuestAddress kTwoListCountAAddress = 0x8257D544;
inline constexpr GuestAddress kTwoListCountBAddress = 0x8257D540;
inline constexpr GuestAddress kTwoListCursorAddress = 0x8257D530;
// Side 0's tallies: both fell, its losses (list B's tally), its wins (list A's).
inline constexpr GuestAddress kTwoListSharedTallyAddress = 0x8257D534;
inline constexpr GuestAddress kTwoListTallyBAddress = 0x8257D538;
inline constexpr GuestAddress kTwoListTallyAAddress = 0x8257D53C;
inline constexpr GuestAddress kTwoListIconsAAddress = 0x8257D4B0;  // 16 nodes, then list B's 16
inline constexpr GuestAddress kTwoListIconsBAddress = 0x8257D4F0;
inline constexpr GuestAddress kTwoListLinkSoundsAddress = 0x8257D430;  // one word per row
inline constexpr GuestAddress kTwoListSummarySoundAddress = 0x8257D4AC;
inline constexpr GuestAddress kTwoListFinishedAddress = 0x8257D428;  // byte
// Game-state words the versus and two-list screens read.
inline constexpr GuestAddress kResultTitleWordAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, modeSetB);  // 1: the other title, two-line name boxes
inline constexpr GuestAddress kWinningSideAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, byte1A);  // signed byte: 0, 1 or -1
inline constexpr GuestAddress kGlobalFrameCounterAddress =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameCounter);

// Layout of the screen (floats unless told).
inline constexpr GuestAddress kTwoListHeadingAXAddress = image::kAt82012060;
inline constexpr GuestAddress kTwoListHeadingScaleAddress = image::kAt82010FA0;  // a double
inline constexpr GuestAddress kTwoListNameBoxAXAddress = image::kZero;
inline constexpr GuestAddress kTwoListNameBoxBXAddress = image::kAt820120BC;
inline constexpr GuestAddress kTwoListLinkLeftXAddress = image::kAt82011170;
inline constexpr GuestAddress kTwoListLinkPitchAddress = image::kAt8200E8FC;
inline constexpr GuestAddress kTwoListLinkDepthAddress = image::kAt82004124;
inline constexpr GuestAddress kTwoListBandDepthAddress = image::kAt82008A50;
inline constexpr GuestAddress kTwoListSummaryAXAddress = image::kAt82006FF8;
inline constexpr GuestAddress kTwoListSummaryBXAddress = image::kAt8200A288;
inline constexpr GuestAddress kTwoListSharedScaleAddress = image::kAt82009ED0;  // a double
inline constexpr uint32_t kStepUpBit = 0x2000, kStepDownBit = 0x1000;
// The screen's texts built into one heading.
inline constexpr uint32_t kTwoListSummaryHeadingText = 0x07000078;
inline constexpr uint32_t kTwoListSideTextA = 0x0300000A, kTwoListSideTextB = 0x0300000B;
inline constexpr uint32_t kSharedTallyText = 0x03000014;
inline constexpr uint32_t kTallyColour = 14, kTallyBlinkColour = 8;
inline constexpr uint32_t kTwoListHeadingTextSize = 256;

// Chart row layout and name formats: no known address, filled by the image
// loader or a test.
struct TeamChartImageData {
    float rowBase = 0.0f;  // y of slot 0's bar
    float rowStep = 0.0f;  // y step per slot
    float barHeight = 0.0f;
    float barDepth = 0.0f;
    float barLeft[2] = {};         // the side's column
    float barRight = 0.0f;         // the fixed right edge
    float nameX[2] = {};           // the side's name column
    float nameOffsetY = 0.0f;      // the name's y below the bar's top
    GuestAddress nameFormat = 0;   // formats the name into the row's buffer
    GuestAddress printFormat = 0;  // prints the buffer
    double nameSize = 0.0;
};
inline TeamChartImageData g_teamChartImageData;

// ---- the versus result screen (the two-player flow) --------------------------------------

inline constexpr GuestAddress kVersusFinishedAddress = 0x8257D910;  // byte
// Each fighter record's 16-bit count the screen shows.
inline constexpr uint32_t kFighterVersusCountOffset = 19312;
inline constexpr GuestAddress kVersusSharedCountAddress = flow::kGameStateAddress + offsetof(flow::GameState, word258);
// Layout (floats unless told).
inline constexpr GuestAddress kVersusBandDepthAddress = image::kAt82008A50;
inline constexpr GuestAddress kVersusPolygonSlantAddress = image::kAt8200DED4;
inline constexpr GuestAddress kVersusPolygonDepthAddress = image::kAt82004124;
inline constexpr GuestAddress kVersusNameBoxAXAddress = image::kZero;
inline constexpr GuestAddress kVersusNameBoxBXAddress = image::kAt820120BC;
inline constexpr GuestAddress kVersusSharedShiftAddress = image::kAt82006CFC;
inline constexpr GuestAddress kVersusSharedScaleAddress = image::kAt82009ED0;  // a double
inline constexpr GuestAddress kVersusMeasureFormatAddress = image::kAt82007580;
inline constexpr uint32_t kVersusHeadingText = 0x0700002A;
inline constexpr uint32_t kVersusSideTextA = 0x03000013, kVersusSideTextB = 0x03000015;
inline constexpr uint32_t kVersusHeadingTextSize = 256;

// Where the two fighters' icons stand: no known address, filled by the image
// loader or a test.
struct TwoFighterResultImageData {
    float x[2] = {};  // fighter 0's and fighter 1's
    float y = 0.0f;
    float z = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f, extent = 0.0f;
};
inline TwoFighterResultImageData g_twoFighterResultImageData;

}  // namespace game::frontend
