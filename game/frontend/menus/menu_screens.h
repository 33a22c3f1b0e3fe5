// The menu engine: every menu window of the game (pause and in-match menus,
// front-end pages, option and confirmation windows, online dialogs) is a
// screen task on one screen stack. A screen shows a ScreenDescriptor (a menu
// page of the game image) whose rows are MenuEntry records bound to item
// records; each frame the top screen reads the controlling pad, moves its
// cursor, runs the row under it and draws its rows, highlight bar and panel.
//
// Every request to a screen is a write of its descriptor's state word; the
// screen's own task carries it out on its next update. The stack's state
// lives in guest memory only (ScreenManagerBlock and the screens' nodes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/frontend/list_records.h"
#include "game/records/vectors.h"
#include "game/render/draw/panels.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}
namespace game::input {
struct PadInputRecord;
}

namespace game::frontend {

// ---- state words of a ScreenDescriptor ------------------------------------------

inline constexpr uint32_t kScreenOpening = 0x1;
inline constexpr uint32_t kScreenActive = 0x2;
inline constexpr uint32_t kScreenResume = 0x4;
inline constexpr uint32_t kScreenCovered = 0x8;
inline constexpr uint32_t kScreenSuspended = 0x10;
inline constexpr uint32_t kScreenClosing = 0x40;
inline constexpr uint32_t kScreenClosingTransition = 0x80;
inline constexpr uint32_t kScreenClosed = 0x100;
inline constexpr uint32_t kScreenCloseAtOnce = 0x200;
inline constexpr uint32_t kScreenEnded = 0x400;
inline constexpr uint32_t kCloseBelowToo = 0x4000;       // the screen below closes too
inline constexpr uint32_t kClosePropagates = 0x8000;     // the close travels down the stack
inline constexpr uint32_t kCloseNoTransition = 0x10000;  // skip the closing transition
inline constexpr uint32_t kScreenCloseEverything = kClosePropagates | kScreenClosing;

// ---- descriptor flags (+136) ------------------------------------------------------

inline constexpr uint32_t kPageRoutineEveryFrame = 0x8;
inline constexpr uint32_t kPageStartAtRemembered = 0x2;
inline constexpr uint32_t kPageOpenedOnce = 0x4;
inline constexpr uint32_t kPageNotifyOnOpen = 0x10;
inline constexpr uint32_t kPageNotifyOnClose = 0x20;
inline constexpr uint32_t kPageClosesBelow = 0x40;
inline constexpr uint32_t kPageCoversBelow = 0x80;
inline constexpr uint32_t kPageSubTitleFromRow = 0x100;
inline constexpr uint32_t kPageSubTitleFromPage = 0x200;
inline constexpr uint32_t kPageSubArgument = 0x400;
inline constexpr uint32_t kPageSubNoBlock = 0x800;
inline constexpr uint32_t kPageRunBelowOnClose = 0x1000;
inline constexpr uint32_t kPageRunWhileCovered = 0x2000;
inline constexpr uint32_t kPageRoutineOnConfirm = 0x4000;
inline constexpr uint32_t kPageSecondRoutine = 0x8000;
inline constexpr uint32_t kPageRoutineTakesInput = 0x10000;
inline constexpr uint32_t kPageTwoPartLabels = 0x40000;
inline constexpr uint32_t kPageShortRows = 0x80000;
inline constexpr uint32_t kPageSecondRowStyle = 0x100000;
inline constexpr uint32_t kPageKeepsLastScreen = 0x200000;
inline constexpr uint32_t kPageTranslucent = 0x800000;
inline constexpr uint32_t kPageListPlacementB = 0x01000000;
inline constexpr uint32_t kPageListPlacementA = 0x02000000;
inline constexpr uint32_t kPageValuesLeft = 0x04000000;
inline constexpr uint32_t kPageExtraWidth = 0x08000000;
inline constexpr uint32_t kPageTextAsIs = 0x10000000;
inline constexpr uint32_t kPageLocked = 0x20000000;
inline constexpr uint32_t kPageSilent = 0x40000000;

// ---- menu input bits ------------------------------------------------------------------

inline constexpr uint32_t kMenuTimesTen = 0x200;
inline constexpr uint32_t kMenuIncrease = 0x400;
inline constexpr uint32_t kMenuDecrease = 0x800;
inline constexpr uint32_t kMenuNext = 0x1000;
inline constexpr uint32_t kMenuPrevious = 0x2000;
inline constexpr uint32_t kMenuConfirm = 0x40;
inline constexpr uint32_t kMenuConfirmAlt = 0x8000;
inline constexpr uint32_t kMenuBack = 0x4020;

// Menu sound effects.
inline constexpr int32_t kSoundScreenOpens = 14;
inline constexpr int32_t kSoundScreenCloses = 15;
inline constexpr int32_t kSoundValueChanged = 17;
inline constexpr int32_t kSoundCursorMoved = 18;
inline constexpr int32_t kSoundConfirm = 19;

// Row kinds (MenuEntry +0).
enum MenuEntryKind : uint32_t {
    kRowHeading = 0,
    kRowSpinner = 1,
    kRowSwitch = 2,
    kRowOption = 3,
    kRowBlank = 4,
    kRowCommand = 5,
    kRowCall = 6,
    kRowTask = 7,
    kRowSubPage = 8,
    kRowBack = 9,
    kRowScreenText = 10,
    kRowBlank2 = 11,
    kRowList = 12,
    kRowHeading2 = 13,
    kRowSpacer = 14,
    kRowEnd = 15,
};

inline constexpr uint32_t kMaxOpenScreens = 32;
// The searches by id compare at most this many screens from the top.
inline constexpr int32_t kScreenSearchDepth = 17;
// The walk over an entry list stops here when no end row came.
inline constexpr int32_t kMaxMenuRows = 256;

// ---- records ----------------------------------------------------------------------

// A menu page of the game image (192 bytes).
struct ScreenDescriptor {
    be<uint32_t> titleText;         // +0x00  TextId; heading rows fall back to it
    be<uint32_t> state;             // +0x04  every request to the screen is a write of this word
    be<uint32_t> placementKind;     // +0x08
    be<float> anchorX;              // +0x0C
    be<float> anchorY;              // +0x10
    be<float> width;                // +0x14  below the automatic-size threshold: computed
    be<float> height;               // +0x18
    be<uint32_t> word1C;            // +0x1C
    uint8_t block[16];              // +0x20  handed on to sub-pages
    uint8_t pad_30[0x40];           // +0x30
    be<uint32_t> entries;           // +0x70  MenuEntry list, ended by a kind-15 row
    be<int32_t> rowCount;           // +0x74
    be<int32_t> initialRow;         // +0x78
    be<uint32_t> word7C;            // +0x7C
    be<uint32_t> cursorRepeat;      // +0x80  non-zero: the cursor follows the repeat word
    be<uint32_t> inputEnableValue;  // +0x84
    be<uint32_t> flags;             // +0x88
    be<uint16_t> openKind;          // +0x8C
    be<uint16_t> closeKind;         // +0x8E
    be<uint16_t> openFrames;        // +0x90
    be<uint16_t> closeFrames;       // +0x92
    be<uint32_t> word94;            // +0x94
    be<int32_t> rememberedRow;      // +0x98
    be<uint32_t> routine;           // +0x9C  notification / page routine
    be<uint32_t> argument;          // +0xA0
    be<uint32_t> routine2;          // +0xA4  called with the argument word
    be<uint32_t> helpFlag;          // +0xA8  1: help as a sub-page
    be<uint32_t> wordAC;            // +0xAC
    be<float> extraWidth;           // +0xB0
    be<uint32_t> helpText;          // +0xB4
    be<uint32_t> helpText2;         // +0xB8
    be<uint16_t> halfBC;            // +0xBC
    be<uint16_t> promptKind;        // +0xBE
};
static_assert(offsetof(ScreenDescriptor, state) == 4 && offsetof(ScreenDescriptor, placementKind) == 8);
static_assert(offsetof(ScreenDescriptor, anchorX) == 12 && offsetof(ScreenDescriptor, width) == 20);
static_assert(offsetof(ScreenDescriptor, height) == 24 && offsetof(ScreenDescriptor, block) == 32);
static_assert(offsetof(ScreenDescriptor, entries) == 112 && offsetof(ScreenDescriptor, rowCount) == 116);
static_assert(offsetof(ScreenDescriptor, initialRow) == 120 && offsetof(ScreenDescriptor, cursorRepeat) == 128);
static_assert(offsetof(ScreenDescriptor, inputEnableValue) == 132 && offsetof(ScreenDescriptor, flags) == 136);
static_assert(offsetof(ScreenDescriptor, openKind) == 140 && offsetof(ScreenDescriptor, closeKind) == 142);
static_assert(offsetof(ScreenDescriptor, openFrames) == 144 && offsetof(ScreenDescriptor, closeFrames) == 146);
static_assert(offsetof(ScreenDescriptor, rememberedRow) == 152 && offsetof(ScreenDescriptor, routine) == 156);
static_assert(offsetof(ScreenDescriptor, argument) == 160 && offsetof(ScreenDescriptor, routine2) == 164);
static_assert(offsetof(ScreenDescriptor, helpFlag) == 168 && offsetof(ScreenDescriptor, extraWidth) == 176);
static_assert(offsetof(ScreenDescriptor, helpText) == 180 && offsetof(ScreenDescriptor, helpText2) == 184);
static_assert(offsetof(ScreenDescriptor, promptKind) == 190);
static_assert(sizeof(ScreenDescriptor) == 192);

// The menu pages' screen descriptors, static data of the front end: by the
// page kind GetScreenDescriptor gives them out for (a kind's B descriptor is
// the one it gives while the game state's mode set B is on), and the pages
// whose width FitPageWidthsToText sets.
inline constexpr GuestAddress kFittedPage1Screen = 0x824F29D0, kPage2Screen = 0x824F2B10,
                              kFittedPage2Screen = 0x824F2BD0, kFittedPage5Screen = 0x824F2D18,
                              kFittedPage4Screen = 0x824F2F18, kFittedPage3Screen = 0x824F3068,
                              kPage36Screen = 0x824F35E0, kPage0Screen = 0x824F6348, kPage1Screen = 0x824F6408,
                              kPage4Screen = 0x824F64C8, kPage5Screen = 0x824F6588, kPage7Screen = 0x824F6648,
                              kPage8Screen = 0x824F6708, kPage9Screen = 0x824F67C8, kPage11Screen = 0x824F6888,
                              kPage12Screen = 0x824F6948, kPage13Screen = 0x824F6A08, kPage14Screen = 0x824F6AC8,
                              kPage15Screen = 0x824F6B88, kPage16Screen = 0x824F6C48, kPage17Screen = 0x824F6D08,
                              kPage18Screen = 0x824F6DC8, kPage19Screen = 0x824F6E88, kPage21Screen = 0x824F6F48,
                              kPage20Screen = 0x824F7008, kPage0ScreenB = 0x824F70C8, kPage1ScreenB = 0x824F7188,
                              kPage4ScreenB = 0x824F7248, kPage5ScreenB = 0x824F7308, kPage10Screen = 0x824F73C8,
                              kPage11ScreenB = 0x824F7488, kPage12ScreenB = 0x824F7548, kPage13ScreenB = 0x824F7608,
                              kPage14ScreenB = 0x824F76C8, kPage15ScreenB = 0x824F7788, kPage16ScreenB = 0x824F7848,
                              kPage17ScreenB = 0x824F7908, kPage29Screen = 0x824F7A40, kPage30Screen = 0x824F7C28,
                              kPage35Screen = 0x824F7D68, kPage31Screen = 0x824F81C0, kPage32Screen = 0x824F8280,
                              kPage33Screen = 0x824F8340, kPage34Screen = 0x824F8400, kPage6Screen = 0x824FA330,
                              kPage6ScreenB = 0x824FA3F0, kPage22Screen = 0x82516230, kPage23Screen = 0x825162F0,
                              kPage24Screen = 0x825163B0, kPage25Screen = 0x82516470, kPage26Screen = 0x8251E388,
                              kPage27Screen = 0x8251E530;

// One row of a page (32 bytes).
struct MenuEntry {
    be<uint32_t> kind;          // +0x00  MenuEntryKind
    be<uint32_t> item;          // +0x04  the row's item record
    be<uint32_t> text;          // +0x08  label TextId; fetched when its low 16 bits are non-zero
    be<uint32_t> availability;  // +0x0C  0: unavailable; 3 two-part label; 4, 5 a line across
    uint8_t pad_10[16];         // +0x10
};
static_assert(offsetof(MenuEntry, item) == 4 && offsetof(MenuEntry, text) == 8);
static_assert(offsetof(MenuEntry, availability) == 12);
static_assert(sizeof(MenuEntry) == 32);

// Kind 1: integer spinner.
struct MenuSpinnerItem {
    be<uint32_t> variable;    // +0x00  signed 32-bit variable
    be<float> column;         // +0x04  value column / fixed label width
    be<int32_t> lowest;       // +0x08
    be<int32_t> highest;      // +0x0C
    be<int32_t> shown;        // +0x10
    be<int32_t> step;         // +0x14
    be<uint32_t> word18;      // +0x18
    be<uint32_t> flags;       // +0x1C  0x2: the shown value follows the variable
    be<uint32_t> clamp;       // +0x20  0 wraps
    be<uint32_t> repeat;      // +0x24
    be<uint32_t> helpFlag;    // +0x28
    be<uint32_t> word2C;      // +0x2C
    be<uint32_t> helpText;    // +0x30
    be<uint32_t> helpText2;   // +0x34
    be<uint16_t> half38;      // +0x38
    be<uint16_t> promptKind;  // +0x3A
};
static_assert(offsetof(MenuSpinnerItem, shown) == 16 && offsetof(MenuSpinnerItem, flags) == 28);
static_assert(offsetof(MenuSpinnerItem, clamp) == 32 && offsetof(MenuSpinnerItem, helpFlag) == 40);
static_assert(offsetof(MenuSpinnerItem, helpText) == 48 && offsetof(MenuSpinnerItem, promptKind) == 58);
static_assert(sizeof(MenuSpinnerItem) == 60);

// Kind 2: on/off switch.
struct MenuValueItem {
    be<uint32_t> variable;    // +0x00
    be<uint32_t> type;        // +0x04  0 u8, 1 s8, 2 u16, 3 s16, 4 and 5 32-bit
    be<float> column;         // +0x08
    be<int32_t> shown;        // +0x0C  0 or 1
    be<uint32_t> word10;      // +0x10
    be<uint32_t> flags;       // +0x14  0x8 read the variable first; 0x2 follow it
    be<uint32_t> word18;      // +0x18
    be<uint32_t> repeat;      // +0x1C
    be<uint32_t> helpFlag;    // +0x20
    be<uint32_t> word24;      // +0x24
    be<uint32_t> helpText;    // +0x28
    be<uint32_t> helpBase;    // +0x2C
    be<uint16_t> half30;      // +0x30
    be<uint16_t> promptKind;  // +0x32
};
static_assert(offsetof(MenuValueItem, column) == 8 && offsetof(MenuValueItem, shown) == 12);
static_assert(offsetof(MenuValueItem, flags) == 20 && offsetof(MenuValueItem, repeat) == 28);
static_assert(offsetof(MenuValueItem, helpFlag) == 32 && offsetof(MenuValueItem, helpText) == 40);
static_assert(offsetof(MenuValueItem, promptKind) == 50);
static_assert(sizeof(MenuValueItem) == 52);

// Kind 3: option, number or float.
struct MenuOptionItem {
    be<uint32_t> labelText;    // +0x00
    be<int32_t> lowest;        // +0x04
    be<int32_t> count;         // +0x08  option count; a compact item's highest value
    be<int32_t> current;       // +0x0C
    be<int32_t> defaultValue;  // +0x10
    uint8_t pad_14[12];        // +0x14
    be<float> highestFloat;    // +0x20
    be<float> lowestFloat;     // +0x24
    be<float> stepFloat;       // +0x28
    be<float> currentFloat;    // +0x2C
    be<float> defaultFloat;    // +0x30
    be<float> multiplier;      // +0x34
    uint8_t pad_38[12];        // +0x38
    be<float> labelWidth;      // +0x44
    be<uint32_t> optionText;   // +0x48  text of option 0; option n is this + n
    be<uint32_t> optionTable;  // +0x4C
    be<uint32_t> variable;     // +0x50
    be<uint32_t> flags;        // +0x54
    be<uint32_t> word58;       // +0x58
    be<uint32_t> routine;      // +0x5C
    be<uint32_t> type;         // +0x60  0..5 integers, 8 float
    be<int32_t> noWrap;        // +0x64
    be<uint32_t> repeat;       // +0x68
    uint8_t pad_6C[16];        // +0x6C
    be<uint32_t> routine1;     // +0x7C  takes one argument
    be<uint32_t> routineArg;   // +0x80
    be<uint32_t> helpFlag;     // +0x84
    be<uint32_t> word88;       // +0x88
    be<uint32_t> helpText;     // +0x8C
    be<uint32_t> helpBase;     // +0x90
    be<uint16_t> half94;       // +0x94
    be<uint16_t> promptKind;   // +0x96
};
static_assert(offsetof(MenuOptionItem, current) == 12 && offsetof(MenuOptionItem, defaultValue) == 16);
static_assert(offsetof(MenuOptionItem, highestFloat) == 32 && offsetof(MenuOptionItem, currentFloat) == 44);
static_assert(offsetof(MenuOptionItem, defaultFloat) == 48 && offsetof(MenuOptionItem, multiplier) == 52);
static_assert(offsetof(MenuOptionItem, labelWidth) == 68 && offsetof(MenuOptionItem, optionText) == 72);
static_assert(offsetof(MenuOptionItem, optionTable) == 76 && offsetof(MenuOptionItem, variable) == 80);
static_assert(offsetof(MenuOptionItem, flags) == 84 && offsetof(MenuOptionItem, routine) == 92);
static_assert(offsetof(MenuOptionItem, type) == 96 && offsetof(MenuOptionItem, noWrap) == 100);
static_assert(offsetof(MenuOptionItem, repeat) == 104 && offsetof(MenuOptionItem, routine1) == 124);
static_assert(offsetof(MenuOptionItem, routineArg) == 128 && offsetof(MenuOptionItem, helpFlag) == 132);
static_assert(offsetof(MenuOptionItem, helpText) == 140 && offsetof(MenuOptionItem, helpBase) == 144);
static_assert(offsetof(MenuOptionItem, promptKind) == 150);
static_assert(sizeof(MenuOptionItem) == 152);

// Kind 5: command row.
struct MenuCommandItem {
    be<uint32_t> routine;     // +0x00
    be<uint32_t> routine2;    // +0x04
    be<uint32_t> action;      // +0x08
    char label[16];           // +0x0C  the row's own text
    be<uint32_t> helpFlag;    // +0x1C
    be<uint32_t> word20;      // +0x20
    be<uint32_t> helpText;    // +0x24
    be<uint32_t> helpText2;   // +0x28
    be<uint16_t> half2C;      // +0x2C
    be<uint16_t> promptKind;  // +0x2E
    be<uint32_t> labelText;   // +0x30
};
static_assert(offsetof(MenuCommandItem, label) == 12 && offsetof(MenuCommandItem, helpFlag) == 28);
static_assert(offsetof(MenuCommandItem, helpText) == 36 && offsetof(MenuCommandItem, promptKind) == 46);
static_assert(offsetof(MenuCommandItem, labelText) == 48);
static_assert(sizeof(MenuCommandItem) == 52);

// Kind 6: routine row.
struct MenuCallItem {
    be<uint32_t> routine;     // +0x00  without argument
    be<uint32_t> routineArg;  // +0x04  one argument, 32-bit result
    be<uint32_t> argument;    // +0x08
    be<uint32_t> action;      // +0x0C
    be<uint32_t> argMode;     // +0x10  1 input record, 2 cursor row, else +8
    uint8_t pad_14[16];       // +0x14
    be<uint32_t> helpFlag;    // +0x24
    be<uint32_t> word28;      // +0x28
    be<uint32_t> helpText;    // +0x2C
    be<uint32_t> helpText2;   // +0x30
    be<uint16_t> half34;      // +0x34
    be<uint16_t> promptKind;  // +0x36
};
static_assert(offsetof(MenuCallItem, argMode) == 16 && offsetof(MenuCallItem, helpFlag) == 36);
static_assert(offsetof(MenuCallItem, helpText) == 44 && offsetof(MenuCallItem, promptKind) == 54);
static_assert(sizeof(MenuCallItem) == 56);

// Kind 7: task row.
struct MenuTaskItem {
    be<uint32_t> start;       // +0x00
    be<uint32_t> update;      // +0x04
    be<uint32_t> end;         // +0x08
    be<uint32_t> action;      // +0x0C
    char name[16];            // +0x10
    be<uint32_t> helpFlag;    // +0x20
    be<uint32_t> word24;      // +0x24
    be<uint32_t> helpText;    // +0x28
    be<uint32_t> helpText2;   // +0x2C
    be<uint16_t> half30;      // +0x30
    be<uint16_t> promptKind;  // +0x32
};
static_assert(offsetof(MenuTaskItem, name) == 16 && offsetof(MenuTaskItem, helpFlag) == 32);
static_assert(offsetof(MenuTaskItem, helpText) == 40 && offsetof(MenuTaskItem, promptKind) == 50);
static_assert(sizeof(MenuTaskItem) == 52);

// Kind 9: back row.
struct MenuBackItem {
    be<uint32_t> labelText;   // +0x00
    be<uint32_t> helpFlag;    // +0x04
    be<uint32_t> word08;      // +0x08
    be<uint32_t> helpText;    // +0x0C
    be<uint32_t> helpText2;   // +0x10
    be<uint16_t> half14;      // +0x14
    be<uint16_t> promptKind;  // +0x16
};
static_assert(offsetof(MenuBackItem, helpText) == 12 && offsetof(MenuBackItem, promptKind) == 22);
static_assert(sizeof(MenuBackItem) == 24);

// Kind 12: list selector: the front end's 88-byte ListRecord (list_records.h);
// the menu's label words (+68..+83) share its number buffer. 0x08000000 in its
// flags asks for the help id without the index.

// Kind 14: spacer.
struct MenuSpacerItem {
    be<float> height;  // +0x00  in rows of the spacer scale
};
static_assert(sizeof(MenuSpacerItem) == 4);

// A screen's work area: 80 bytes into its task node (node offset = this + 80).
struct ScreenWork {
    be<uint32_t> word00;                    // +0x00
    be<float> float04;                      // +0x04  1.0 at open
    be<int32_t> cursor;                     // +0x08
    be<int32_t> move;                       // +0x0C  -1, 0 or +1 this frame
    be<uint32_t> word10;                    // +0x10  1 at open
    be<uint32_t> noWrap;                    // +0x14
    be<uint32_t> steadyHighlight;           // +0x18
    be<uint32_t> inputRecord;               // +0x1C  the stack's pad-record copy
    be<int32_t> screenId;                   // +0x20
    be<float> x;                            // +0x24
    be<float> y;                            // +0x28
    be<uint32_t> word2C;                    // +0x2C
    be<uint32_t> word30;                    // +0x30
    be<float> panelWidth;                   // +0x34
    be<float> panelHeight;                  // +0x38
    be<float> currentWidth;                 // +0x3C
    be<float> currentHeight;                // +0x40
    be<uint32_t> openKind;                  // +0x44
    be<uint32_t> closeKind;                 // +0x48
    be<uint32_t> word4C;                    // +0x4C
    GuestPtr<framework::TaskNode> below;    // +0x50  the manager's node when none
    GuestPtr<framework::TaskNode> above;    // +0x54  0 for the top screen
    be<float> openRate;                     // +0x58
    be<float> closeRate;                    // +0x5C
    be<float> offsetX;                      // +0x60
    be<float> offsetY;                      // +0x64
    be<float> rowHeight;                    // +0x68
    be<uint32_t> inputEnable;               // +0x6C
    be<uint32_t> word70;                    // +0x70
    be<int32_t> lastRowArgument;            // +0x74
    GuestPtr<ScreenDescriptor> descriptor;  // +0x78
    GuestPtr<ScreenDescriptor> openedWith;  // +0x7C
    be<uint32_t> frameCounter;              // +0x80
    be<uint32_t> cursorKind;                // +0x84
    be<uint32_t> word88;                    // +0x88
    be<float> valueColumnWidth;             // +0x8C
};
static_assert(offsetof(ScreenWork, cursor) == 8 && offsetof(ScreenWork, move) == 12);
static_assert(offsetof(ScreenWork, noWrap) == 20 && offsetof(ScreenWork, steadyHighlight) == 24);
static_assert(offsetof(ScreenWork, inputRecord) == 28 && offsetof(ScreenWork, screenId) == 32);
static_assert(offsetof(ScreenWork, x) == 36 && offsetof(ScreenWork, panelWidth) == 52);
static_assert(offsetof(ScreenWork, currentWidth) == 60 && offsetof(ScreenWork, openKind) == 68);
static_assert(offsetof(ScreenWork, below) == 80 && offsetof(ScreenWork, above) == 84);
static_assert(offsetof(ScreenWork, openRate) == 88 && offsetof(ScreenWork, offsetX) == 96);
static_assert(offsetof(ScreenWork, rowHeight) == 104 && offsetof(ScreenWork, inputEnable) == 108);
static_assert(offsetof(ScreenWork, lastRowArgument) == 116 && offsetof(ScreenWork, descriptor) == 120);
static_assert(offsetof(ScreenWork, openedWith) == 124 && offsetof(ScreenWork, frameCounter) == 128);
static_assert(offsetof(ScreenWork, cursorKind) == 132 && offsetof(ScreenWork, valueColumnWidth) == 140);
static_assert(sizeof(ScreenWork) == 144);

inline constexpr uint32_t kScreenWorkOffset = 80;
inline GuestPtr<ScreenWork> WorkOf(GuestAddress node) { return GuestPtr<ScreenWork>(node + kScreenWorkOffset); }

// The stack's globals.
struct ScreenManagerBlock {
    GuestPtr<framework::TaskNode> end;  // +0x000  the manager's node: the stack's end
    GuestPtr<framework::TaskNode> top;  // +0x004  equal to `end` when no screen is open
    uint8_t padCopy[0x88];              // +0x008  the controlling pad's record, copied every frame
    be<uint32_t> startRecord;           // +0x090
    be<uint32_t> padRecord;             // +0x094  the controlling pad's record, or 0
    be<int32_t> openCount;              // +0x098  0..32
    be<uint32_t> closingWord;           // +0x09C  16 while the last screen closes; bits 1, 2, 4
    be<uint32_t> wordA0;                // +0x0A0
    be<uint32_t> wordA4;                // +0x0A4
    be<int32_t> screenSetId;            // +0x0A8
    uint8_t pad_AC[12];                 // +0x0AC
    be<uint32_t> wordB8;                // +0x0B8
    uint8_t pad_BC[4];                  // +0x0BC
    be<uint32_t> topLocked;             // +0x0C0
    be<uint32_t> closeRefused;          // +0x0C4
    uint8_t pad_C8[4];                  // +0x0C8
    be<uint32_t> wordCC;                // +0x0CC
    be<uint32_t> workAreas[32];         // +0x0D0  work area of the screen with id i
    be<int32_t> cursorRow;              // +0x150  the last cursor row of a menu frame
    be<int32_t> padIndex;               // +0x154
    be<int32_t> word158;                // +0x158
    be<uint32_t> word15C;               // +0x15C
};
static_assert(offsetof(ScreenManagerBlock, top) == 0x04 && offsetof(ScreenManagerBlock, padCopy) == 0x08);
static_assert(offsetof(ScreenManagerBlock, startRecord) == 0x90 && offsetof(ScreenManagerBlock, padRecord) == 0x94);
static_assert(offsetof(ScreenManagerBlock, openCount) == 0x98 && offsetof(ScreenManagerBlock, closingWord) == 0x9C);
static_assert(offsetof(ScreenManagerBlock, wordA0) == 0xA0 && offsetof(ScreenManagerBlock, wordA4) == 0xA4);
static_assert(offsetof(ScreenManagerBlock, screenSetId) == 0xA8 && offsetof(ScreenManagerBlock, wordB8) == 0xB8);
static_assert(offsetof(ScreenManagerBlock, topLocked) == 0xC0 && offsetof(ScreenManagerBlock, closeRefused) == 0xC4);
static_assert(offsetof(ScreenManagerBlock, wordCC) == 0xCC && offsetof(ScreenManagerBlock, workAreas) == 0xD0);
static_assert(offsetof(ScreenManagerBlock, cursorRow) == 0x150 && offsetof(ScreenManagerBlock, padIndex) == 0x154);
static_assert(offsetof(ScreenManagerBlock, word158) == 0x158 && offsetof(ScreenManagerBlock, word15C) == 0x15C);
static_assert(sizeof(ScreenManagerBlock) == 0x160);

inline constexpr GuestAddress kScreenManagerBlockAddress = 0x82565830;
inline GuestPtr<ScreenManagerBlock> Screens() { return GuestPtr<ScreenManagerBlock>(kScreenManagerBlockAddress); }

// A second screen list, laid out as the manager block's first 0xA0 bytes; the
// fighters' object lists walk it (its first item and count) and reset its pad
// and closing words. What follows it in the image is not a manager block: the
// galleries', the presentations' flags and the button assignments lie there.
struct SecondScreenList {
    be<uint32_t> end;          // +0x000
    be<uint32_t> first;        // +0x004  the list's first item (the manager's `top`), 0 none
    uint8_t padCopy[0x88];     // +0x008
    be<uint32_t> startRecord;  // +0x090
    be<uint32_t> padRecord;    // +0x094  the controlling pad's record, or 0
    be<uint32_t> openCount;    // +0x098  the items in the list
    be<uint32_t> closingWord;  // +0x09C
};
static_assert(offsetof(SecondScreenList, first) == offsetof(ScreenManagerBlock, top));
static_assert(offsetof(SecondScreenList, padRecord) == offsetof(ScreenManagerBlock, padRecord));
static_assert(offsetof(SecondScreenList, openCount) == offsetof(ScreenManagerBlock, openCount));
static_assert(offsetof(SecondScreenList, closingWord) == offsetof(ScreenManagerBlock, closingWord));
static_assert(sizeof(SecondScreenList) == 0xA0);
inline constexpr GuestAddress kSecondScreenListAddress = 0x82565C88;
inline GuestPtr<SecondScreenList> SecondScreens() { return GuestPtr<SecondScreenList>(kSecondScreenListAddress); }
inline constexpr GuestAddress kScreenPadCopyAddress =
    kScreenManagerBlockAddress + offsetof(ScreenManagerBlock, padCopy);

// A screen element's work area (a growing and shrinking coloured panel).
struct ScreenElement {
    be<float> x;                     // +0x00
    be<float> y;                     // +0x04
    be<float> z;                     // +0x08
    be<uint32_t> word0C;             // +0x0C
    be<float> width;                 // +0x10
    be<float> height;                // +0x14
    be<uint32_t> state;              // +0x18  2 opening, 3 open, 4 closing, 5 closed
    be<float> openFrames;            // +0x1C
    be<float> closeFrames;           // +0x20
    be<float> currentWidth;          // +0x24
    be<float> currentHeight;         // +0x28
    framework::Float4 topColour;     // +0x2C
    framework::Float4 bottomColour;  // +0x3C
    be<uint32_t> status;             // +0x4C  the owner's status word, or 0
    be<uint32_t> drawMode;           // +0x50
};
static_assert(offsetof(ScreenElement, width) == 16 && offsetof(ScreenElement, state) == 24);
static_assert(offsetof(ScreenElement, currentWidth) == 36 && offsetof(ScreenElement, topColour) == 44);
static_assert(offsetof(ScreenElement, bottomColour) == 60 && offsetof(ScreenElement, status) == 76);
static_assert(offsetof(ScreenElement, drawMode) == 80);
static_assert(sizeof(ScreenElement) == 84);

inline constexpr uint32_t kElementOpening = 2;
inline constexpr uint32_t kElementOpen = 3;
inline constexpr uint32_t kElementClosing = 4;
inline constexpr uint32_t kElementClosed = 5;

// The panel record a screen's frame is drawn from: the framed panel's own
// record (fill colours +32..+80, frame colour +96).
using ScreenPanelRecord = render::FramedPanelStyle;
static_assert(sizeof(ScreenPanelRecord) == 112);

// The text buffer every PrepareMenuText shares.
inline constexpr GuestAddress kMenuTextBufferAddress = 0x82565730;
inline constexpr uint32_t kMenuTextBufferSize = 256;
// The element colours written at every spawn.
inline constexpr GuestAddress kElementTopColourAddress = 0x82565720;
inline constexpr GuestAddress kElementBottomColourAddress = 0x82565710;

}  // namespace game::frontend
