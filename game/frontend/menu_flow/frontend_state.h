// The front end's page layer: the state block of the menu flow, the settings
// block, the layout records and the cell and option entries of the loaded
// layout files, the character variant table and the variable banks. All of it
// lives in fixed globals of guest memory (0x82574FA8..0x82575E33).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/named_arenas.h"
#include "game/records/frontend_state.h"
#include "game/records/layout_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The state block (FrontEndState at 0x82575D68) is in game/records/frontend_state.h.

// The front end's texture set words (0x82575D44..0x82575D67): the menu
// sprites' set, the picture slot, and the holders the release routines free.
struct FrontEndTextureSets {
    be<uint32_t> menuSprites;  // +0x00  0x82575D44, loaded by the boot state
    be<uint32_t> picture;      // +0x04  0x82575D48, the picture ShowMenuPicture shows last
    be<uint32_t> setA;         // +0x08  0x82575D4C
    be<uint32_t> setC;         // +0x0C  0x82575D50
    be<uint32_t> object;       // +0x10  0x82575D54
    be<uint32_t> setD1;        // +0x14  0x82575D58
    be<uint32_t> setD2;        // +0x18  0x82575D5C
    be<uint32_t> setF;         // +0x1C  0x82575D60
    be<uint32_t> introSet;     // +0x20  0x82575D64, the intro pictures; the word below the state block (was menuSet)
};
static_assert(offsetof(FrontEndTextureSets, picture) == 0x04 && offsetof(FrontEndTextureSets, setA) == 0x08);
static_assert(offsetof(FrontEndTextureSets, setF) == 0x1C && offsetof(FrontEndTextureSets, introSet) == 0x20);
static_assert(sizeof(FrontEndTextureSets) == 0x24);
inline constexpr GuestAddress kFrontEndTextureSetsAddress = 0x82575D44;
inline GuestPtr<FrontEndTextureSets> TextureSetWords() {
    return GuestPtr<FrontEndTextureSets>(kFrontEndTextureSetsAddress);
}

// ---- the settings block -------------------------------------------------------------------

struct FrontEndSettingsBlock {
    char name[11];                  // +0x000
    uint8_t pad_00B[1];             // +0x00B
    char tag[5];                    // +0x00C
    uint8_t pad_011[15];            // +0x011
    be<uint32_t> settingsWord;      // +0x020
    uint8_t markFlags[16];          // +0x024
    be<uint32_t> markWords[2][58];  // +0x034
    be<int32_t> funds;              // +0x204
    be<int32_t> secondBook;         // +0x208  above 0 once the second book is reachable
    be<int16_t> selectionCode;      // +0x20C
    be<int16_t> characterId;        // +0x20E  1..32
    uint8_t flags[29];              // +0x210
    uint8_t pad_22D[3];             // +0x22D
};
static_assert(offsetof(FrontEndSettingsBlock, tag) == 12 && offsetof(FrontEndSettingsBlock, settingsWord) == 32);
static_assert(offsetof(FrontEndSettingsBlock, markFlags) == 36 && offsetof(FrontEndSettingsBlock, markWords) == 52);
static_assert(offsetof(FrontEndSettingsBlock, funds) == 516 && offsetof(FrontEndSettingsBlock, selectionCode) == 524);
static_assert(offsetof(FrontEndSettingsBlock, characterId) == 526 && offsetof(FrontEndSettingsBlock, flags) == 528);
static_assert(sizeof(FrontEndSettingsBlock) == 560);
inline constexpr GuestAddress kSettingsBlockAddress = 0x82575310;

// Two words of the match item block (ItemMarks(), game/frontend/grid/match_items.h): the
// item-mark flag bytes and the mark words.
struct ItemMarkHolder {
    be<uint32_t> flags;  // +0x00
    be<uint32_t> words;  // +0x04
};
static_assert(offsetof(ItemMarkHolder, words) == 4 && sizeof(ItemMarkHolder) == 8);

// ---- layout records -----------------------------------------------------------------------------

// The list and map page records, their cells and the map cursor's queries: game/records/layout_records.h.

// One entry of a cell's option run: list A runs while itemA is not 0xFF,
// list B while itemB is not 0xFF.
struct LayoutOption {
    be<uint32_t> wordA;        // +0x00
    be<uint32_t> wordB;        // +0x04
    uint8_t itemA;             // +0x08
    uint8_t itemB;             // +0x09
    be<int16_t> shortA;        // +0x0A
    be<int16_t> shortB;        // +0x0C
    be<uint16_t> flaggedA;     // +0x0E  bit 0x4000 the flag, bits 0..11 the value
    be<uint16_t> flaggedB;     // +0x10
    be<uint16_t> flaggedBoth;  // +0x12  defined up to the longer list
    int8_t triple[3];          // +0x14
    int8_t byte23;             // +0x17
};
static_assert(offsetof(LayoutOption, itemA) == 8 && offsetof(LayoutOption, itemB) == 9);
static_assert(offsetof(LayoutOption, shortA) == 10 && offsetof(LayoutOption, shortB) == 12);
static_assert(offsetof(LayoutOption, flaggedA) == 14 && offsetof(LayoutOption, flaggedB) == 16);
static_assert(offsetof(LayoutOption, flaggedBoth) == 18 && offsetof(LayoutOption, triple) == 20);
static_assert(offsetof(LayoutOption, byte23) == 23 && sizeof(LayoutOption) == 24);

inline constexpr uint8_t kOptionRunEnd = 0xFF;

// The layout files' headers and grids, as the set-up leaves them (big-endian).
struct LayoutFileHeader {
    uint8_t pad_00[4];          // +0x00
    be<uint32_t> word04;        // +0x04
    uint8_t pad_08[2];          // +0x08
    be<uint16_t> half0A;        // +0x0A
    uint8_t pad_0C[4];          // +0x0C
    be<uint32_t> word10;        // +0x10
    be<uint32_t> cellOffset;    // +0x14
    be<uint32_t> optionOffset;  // +0x18
};
static_assert(offsetof(LayoutFileHeader, word04) == 4 && offsetof(LayoutFileHeader, half0A) == 10);
static_assert(offsetof(LayoutFileHeader, word10) == 16 && offsetof(LayoutFileHeader, cellOffset) == 20);
static_assert(offsetof(LayoutFileHeader, optionOffset) == 24 && sizeof(LayoutFileHeader) == 28);

inline constexpr uint32_t kListGridEntries = 16 * 8;
inline constexpr uint32_t kMapGridEntries = 10 * 10 * 6;

struct ListLayoutFile {
    LayoutFileHeader header;        // +0x000
    be<int16_t> cellGrid[16][8];    // +0x01C
    be<int16_t> optionGrid[16][8];  // +0x11C
};
static_assert(offsetof(ListLayoutFile, cellGrid) == 28 && offsetof(ListLayoutFile, optionGrid) == 284);
static_assert(sizeof(ListLayoutFile) == 540);

struct MapLayoutFile {
    LayoutFileHeader header;            // +0x000
    be<int16_t> cellGrid[10][10][6];    // +0x01C
    be<int16_t> optionGrid[10][10][6];  // +0x4CC
};
static_assert(offsetof(MapLayoutFile, cellGrid) == 28 && offsetof(MapLayoutFile, optionGrid) == 1228);
static_assert(offsetof(MapLayoutFile, cellGrid) == kMapLayoutCellGridOffset);
static_assert(sizeof(MapLayoutFile) == 2428);

// ---- the character variant table ------------------------------------------------------------

struct CharacterVariantTable {
    be<uint32_t> slots;    // +0x00  signed slot byte at +ch per character, -1 none
    uint8_t pad_04[4];     // +0x04
    be<uint32_t> records;  // +0x08  CharacterVariantRecord (slot * 12 + variant)
};
static_assert(offsetof(CharacterVariantTable, records) == 8 && sizeof(CharacterVariantTable) == 12);
inline constexpr GuestAddress kCharacterVariantTableAddress = 0x8257504C;

struct CharacterVariantRecord {
    be<uint32_t> params[10];  // +0x00
    be<uint32_t> variantId;   // +0x28
    uint8_t pad_2C[6];        // +0x2C
    int8_t tableEntry;        // +0x32
    uint8_t pad_33[2];        // +0x33
    int8_t scaled;            // +0x35
    int8_t value36;           // +0x36
    uint8_t byte37;           // +0x37
    uint8_t byte38;           // +0x38
    int8_t value39;           // +0x39
    uint8_t pad_3A[2];        // +0x3A
    be<uint32_t> word60;      // +0x3C
};
static_assert(offsetof(CharacterVariantRecord, variantId) == 40 && offsetof(CharacterVariantRecord, tableEntry) == 50);
static_assert(offsetof(CharacterVariantRecord, scaled) == 53 && offsetof(CharacterVariantRecord, value36) == 54);
static_assert(offsetof(CharacterVariantRecord, byte37) == 55 && offsetof(CharacterVariantRecord, value39) == 57);
static_assert(offsetof(CharacterVariantRecord, word60) == 60 && sizeof(CharacterVariantRecord) == 64);

// The 60-byte record the variant parameters are copied into.
struct CharacterVariantParams {
    uint8_t pad_00[4];        // +0x00
    be<uint32_t> variantId;   // +0x04
    be<uint32_t> params[10];  // +0x08
    be<float> scaled;         // +0x30
    be<float> value;          // +0x34
    be<int16_t> half38;       // +0x38
    uint8_t byte3A;           // +0x3A
    uint8_t byte3B;           // +0x3B
};
static_assert(offsetof(CharacterVariantParams, variantId) == 4 && offsetof(CharacterVariantParams, params) == 8);
static_assert(offsetof(CharacterVariantParams, scaled) == 48 && offsetof(CharacterVariantParams, value) == 52);
static_assert(offsetof(CharacterVariantParams, half38) == 56 && offsetof(CharacterVariantParams, byte3A) == 58);
static_assert(sizeof(CharacterVariantParams) == 60);

// 21 slots of 12 variants: the variant file's 252 records.
inline constexpr int kVariantSlotCount = 21;
inline constexpr int kVariantsPerSlot = 12;

// ---- the banks ---------------------------------------------------------------------------------

// The state bank and the page tasks beside it (0x825750A0..0x8257520B).
struct FrontEndStateBanks {
    be<float> floats[64];    // +0x000  0x825750A0
    int8_t bytes[64];        // +0x100  0x825751A0
    be<uint32_t> taskB;      // +0x140  0x825751E0: the category panel's information task (kind 0)
    be<uint32_t> taskC1;     // +0x144  0x825751E4: the item panel's (kind 1)
    be<uint32_t> taskF1;     // +0x148  0x825751E8: the book view's (kind 2)
    be<uint32_t> taskA;      // +0x14C  0x825751EC: the picture panel's (kind 4)
    be<uint32_t> word1F0;    // +0x150  0x825751F0
    be<uint32_t> infoKind3;  // +0x154  0x825751F4: the points and currency panel's information task
    be<uint32_t> infoKind6;  // +0x158  0x825751F8: the value panel's (a paged guide)
    be<uint32_t> infoKind7;  // +0x15C  0x825751FC: the notice panel's
    be<uint32_t> taskC2;     // +0x160  0x82575200
    be<uint32_t> taskF2;     // +0x164  0x82575204
    be<uint32_t> taskF3;     // +0x168  0x82575208
};
static_assert(offsetof(FrontEndStateBanks, bytes) == 0x100 && offsetof(FrontEndStateBanks, taskB) == 0x140);
static_assert(offsetof(FrontEndStateBanks, taskA) == 0x14C && offsetof(FrontEndStateBanks, taskC2) == 0x160);
static_assert(offsetof(FrontEndStateBanks, infoKind3) == 0x154 && offsetof(FrontEndStateBanks, infoKind7) == 0x15C);
static_assert(offsetof(FrontEndStateBanks, taskF3) == 0x168 && sizeof(FrontEndStateBanks) == 0x16C);
inline constexpr GuestAddress kFrontEndStateBanksAddress = 0x825750A0;
inline GuestPtr<FrontEndStateBanks> StateBanks() { return GuestPtr<FrontEndStateBanks>(kFrontEndStateBanksAddress); }

// The work area is the block whose address is arena 0's current pointer (the
// word kFrontEndWorkAreaWord); every access re-reads the word. Offsets of its banks:
inline constexpr GuestAddress kFrontEndWorkAreaWord =
    flow::kNamedArenaTableAddress + offsetof(framework::NamedArena, current);
inline constexpr uint32_t kWorkObjectWords = 0x5520F8;  // 64 task words
inline constexpr uint32_t kWorkBytes = 0x5521F8;        // 64 signed bytes
inline constexpr uint32_t kWorkFloats = 0x552238;       // 64 floats
inline constexpr uint32_t kWorkObjectList = 0x552338;   // 48 further task words
inline constexpr int kBankSlots = 64;
inline constexpr int kWorkObjectListSize = 48;

// Other globals of the page layer.
inline constexpr GuestAddress kMenuScratchRecordAddress = 0x82574FA8;
inline constexpr GuestAddress kCharacterPanelFloatsAddress = 0x82574FE8;
inline constexpr int kCharacterPanelFloatCount = 25;

// Constants of the game image that are named only by their role; the image
// loader or a test fills them.
struct FrontEndImageData {
    float gridLevelScale = 0.0f;    // level of a map cell to a 0..1 attribute
    float variantScale = 0.0f;      // factor of a variant record's scaled byte
    float variantDefault40 = 0.0f;  // the default parameters' word +40
    float menuRepeatDelay = 0.0f;   // the mode tasks' repeat timing (delay, interval)
    float menuRepeatInterval = 0.0f;
    // The link arrow's corner depth and fourth component.
    float arrowDepth = 0.0f;
    float arrowW = 0.0f;
    // The purchase list's rows, from the list's (x, y): row k of the eight
    // shown at y + k x spacing; the price column, the highlight bar, the
    // kind-8 icon and the two scroll markers by their offsets.
    float purchaseRowSpacing = 0.0f;
    float purchasePriceX = 0.0f;
    float purchaseBarX = 0.0f;
    float purchaseBarDepth = 0.0f;
    float purchaseBarWidth = 0.0f;
    float purchaseBarHeight = 0.0f;
    float purchaseIconX = 0.0f;
    float purchaseMarkerX = 0.0f;
    float purchaseMarkerUpY = 0.0f;
    float purchaseMarkerDownY = 0.0f;
    // Where the intro state places its two picture sprites (x, y, z).
    float introPictureX = 0.0f;
    float introPictureY = 0.0f;
    float introPictureZ = 0.0f;
};
inline FrontEndImageData g_frontEndImageData{};

}  // namespace game::frontend
