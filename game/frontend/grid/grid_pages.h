// The menu's option pages and grids: the character grid and item pages, the
// purchase page, the yes/no boxes, the grid page's sprites, the grid marks
// and the match rosters built from a menu entry or a grid cell.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::frontend {

// CharacterGridTable: 21 cells of the character grid page, +0 the variant
// byte (rewritten by the page), +1 the character.
inline constexpr GuestAddress kCharacterGridTableAddress = 0x82513B6C;
// The word that holds the address of the character picture table (one element per character 0..32).
inline constexpr GuestAddress kCharacterIconTableWord = 0x8252EC6C;

// The character grid page's pulse colour and its initialised bit
// (0x82575E34..0x82575E47).
struct GridPulseColour {
    be<float> colour[4];  // +0x00
    be<uint32_t> flags;   // +0x10  bit 0: the colour was initialised
};
static_assert(sizeof(GridPulseColour) == 20);
inline constexpr GuestAddress kGridPulseColourAddress = 0x82575E34;

// ---- the option pages (each run every frame of its sub-state) ----
void SetUpCharacterGridPage();                   // guest 0x8213B408
void UpdateCharacterGridPage(int32_t inScreen);  // guest 0x8213BA30; 1 in the character grid scene
void SetUpCharacterItemPage();                   // guest 0x8213C180
// The item page of the profile's character (sub-state 0x107): the item
// list with its locked rows, the chosen-item marker and the preview, and the
// property list of the item under the cursor with its scrolling.
void RunCharacterItemPage();  // guest 0x8213C5E8
void RunItemPurchasePage();   // guest 0x8213D2A8

// The item page's panel rectangle at `x`, `width` wide, under the current
// task (the set-up's two and the page's frame element).
GuestAddress SpawnItemPagePanel(float x, float width);

// The item page's sizes.
inline constexpr int32_t kItemPageItems = 11;  // items 1..11 of a character
inline constexpr int32_t kItemPageRows = 7;    // rows shown at once
inline constexpr int32_t kItemPageIcons = 8;   // property icons and texts at most
inline constexpr int32_t kItemPageScrollStep = 36;

// ---- the grid page's sprites ----
// The frame element (the caller keeps it) and one icon per reachable cell
// with the links between reachable neighbours.
GuestAddress SpawnGridPageSprites(GuestPtr<MapPageRecord> record);  // guest 0x8213EBD8
// The two cursor sprites on cell (row, column), into sprite slots 0 and 1.
void SpawnGridCursorSprites(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E850

// The price list's icons: the list rebuilt for `group`, then one hidden
// icon (delay -10) per character item in the sprite table from the work
// area's +0x552338, in list order; `delay` is overwritten by the hiding.
void SpawnPriceListIcons(GuestAddress list, int32_t group, int32_t delay);  // guest 0x8213F160

// ---- grid marks, entry states and rosters ----
// The signed visit counter of every grid cell of the two books' page
// records. The console kept them in the page record from +204, where the
// record keeps its set-up's bounds; they live in the front-end flow's data
// page instead (GridVisitCounters, 0x1BF60000).
struct GridVisitCounters {
    be<int16_t> counts[kLayoutPageCount][10][6];  // +0x00  by book, row, column
};
static_assert(sizeof(GridVisitCounters) == 240);
// Departure: the price list icons' texture set, kept beside the counters so that the
// next purchase page releases it (the console loaded a new set each time and
// never freed the last).
inline constexpr GuestAddress kPriceIconSetWordAddress = kGridVisitCountersAddress + sizeof(GridVisitCounters);
// The full heights (+164) of the item page's eight list icons, kept by its
// set-up beside the price icons' set word: an icon at an edge of the
// property window is drawn at half of it, whatever it showed before.
inline constexpr GuestAddress kItemPageIconHeightsAddress = kPriceIconSetWordAddress + 4;
// The visit counter of cell (row, column) of a page record; null for a
// record other than the two books' or a cell outside the grid.
GuestPtr<be<int16_t>> GridVisitCounter(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);
// The mark byte (+84) of cell (row, column), or null outside the grid.
GuestPtr<uint8_t> GridCellMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);
// The largest roster a line-up fills.
inline constexpr int32_t kRosterEntries = 8;

// The mark class of the cell's entry; 0 for an empty cell.
int32_t GetGridEntryMark(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E790
// Every filled cell's mark := value, then the first open entry and its
// linked neighbours are opened.
void ResetGridCellMarks(GuestPtr<MapPageRecord> record, int32_t value);  // guest 0x8213EA38
// Every filled cell's second byte and visit counter := value.
void ResetGridCellCounters(GuestPtr<MapPageRecord> record, int32_t value);  // guest 0x8213EB28
// Opens the linked neighbours of cell (row, column).
void MarkGridNeighbours(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);  // guest 0x8213E980
// Records entry `entry` of `category` cleared (mode 1) or reset (mode 0) in
// book `book` and updates the category's state byte.
void MarkGridCellState(GuestPtr<ItemMarkHolder> states, int32_t category, int32_t entry, int32_t book,
                       int32_t mode);  // guest 0x8213E490
// Both fighters' rosters for a match of a menu entry or a grid cell.
void BuildMatchRostersFromList(GuestPtr<ListLayoutRecord> record, GuestAddress unused, int32_t character,
                               int32_t variant, int32_t category, int32_t entry);  // guest 0x8213E558
void BuildMatchRostersFromGrid(GuestPtr<MapPageRecord> record, GuestAddress unused, int32_t character, int32_t variant,
                               int32_t row, int32_t column);  // guest 0x8213EF80

// ---- the grid match result and the unlock rules ----
// The unlock rules of `category` after entry `entry` was cleared: links set
// (new ones marked in word B), notices queued once per target entry, hidden
// categories opened (state 1). Answers the category the last opening rule
// named, or -1. `book` is not read.
int32_t ApplyCategoryUnlockRules(GuestAddress words, int32_t category, int32_t entry, int32_t book,
                                 GuestPtr<ItemMarkHolder> states);  // guest 0x821425D8

// The result task's work area (ApplyGridMatchResult writes it, the result
// task's routine shows it).
struct GridResultTask {
    uint8_t pad_00[68];          // +0x00  the task header
    be<int32_t> frameCount;      // +0x44
    uint8_t pad_48[8];           // +0x48
    be<int32_t> category;        // +0x50
    be<int32_t> entry;           // +0x54
    be<uint32_t> word58;         // +0x58
    be<int32_t> delay;           // +0x5C  frames before the result is drawn
    uint8_t pad_60[4];           // +0x60
    be<int32_t> bandStart;       // +0x64  the counter when the band-change label began
    be<int32_t> result;          // +0x68  0 cleared, 1 failed, 2 completed the category, 4 no bookable fight
    be<int32_t> bandChanged;     // +0x6C
    be<int32_t> cleared;         // +0x70  1 unless the result is 1
    be<int32_t> unlockedSlot;    // +0x74  -1 none
    be<int32_t> points;          // +0x78
    be<int32_t> currency;        // +0x7C
    be<int32_t> pointsBefore;    // +0x80  the points shown (counting up to the profile's)
    be<int32_t> currencyBefore;  // +0x84  the currency shown
    be<int32_t> pointsStep;      // +0x88
    be<int32_t> currencyStep;    // +0x8C
    uint8_t pad_90[4];           // +0x90
    be<uint32_t> element;        // +0x94  the screen element under the task, 0 none
};
static_assert(offsetof(GridResultTask, frameCount) == 68 && offsetof(GridResultTask, category) == 80);
static_assert(offsetof(GridResultTask, delay) == 92 && offsetof(GridResultTask, result) == 104);
static_assert(offsetof(GridResultTask, unlockedSlot) == 116 && offsetof(GridResultTask, currencyBefore) == 132);
static_assert(offsetof(GridResultTask, element) == 148 && sizeof(GridResultTask) == 152);
static_assert(offsetof(GridResultTask, bandStart) == 100 && offsetof(GridResultTask, pointsStep) == 136);

}  // namespace game::frontend
