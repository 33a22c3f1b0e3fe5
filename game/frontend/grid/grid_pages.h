// The menu's option pages and grids: the character grid's and item page's
// records and sizes, the item page, the grid's visit counters and the grid
// match result's task record.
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
// The item page of the profile's character (sub-state 0x107): the item
// list with its locked rows, the chosen-item marker and the preview, and the
// property list of the item under the cursor with its scrolling.
void RunCharacterItemPage();  // guest 0x8213C5E8

// The item page's sizes.
inline constexpr int32_t kItemPageItems = 11;  // items 1..11 of a character
inline constexpr int32_t kItemPageRows = 7;    // rows shown at once
inline constexpr int32_t kItemPageIcons = 8;   // property icons and texts at most
inline constexpr int32_t kItemPageScrollStep = 36;

// ---- grid marks, entry states and rosters ----
// The signed visit counter of every grid cell of the two books' page
// records. Departure: the console kept them in the page record from +204,
// where the record keeps its set-up's bounds; they live in the front-end
// flow's data page instead (GridVisitCounters, 0x1BF60000).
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
// The largest roster a line-up fills.
inline constexpr int32_t kRosterEntries = 8;

// ---- the grid match result and the unlock rules ----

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
