// The front-end menu flow: the flow task's routine and its state block, the
// binding of the resident data's tables, and the states the flow runs.
#pragma once

#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/settings/item_marks.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the resident data's tables -------------------------------------------------

// The resident block is the base of named arena 5 (its loaded size the
// arena's consumed bytes).
inline constexpr int kResidentArenaIndex = 5;
// The entries of the resident block and what they are bound to.
inline constexpr int32_t kResidentVariantEntry = 2;
inline constexpr int32_t kResidentMapEntries[2] = {3, 7};
inline constexpr int32_t kResidentListEntries[2] = {4, 8};
// The image's table the variant record keeps, and the unlock item table the
// purchase list is indexed from; the latter runs to the item owner table
// that follows it in the image (488 records of 12 bytes).
inline constexpr GuestAddress kVariantValueTableAddress = 0x825139F0;
inline constexpr GuestAddress kUnlockItemTableAddress = 0x825141F0;
inline constexpr uint32_t kUnlockItemTableRecords = 488;  // up to the table at 0x825158D0

// ---- the shared page routines -------------------------------------------------------

// The shared name buffer is kMenuScratchRecordAddress: 184 bytes up to the notice ring.
inline constexpr uint32_t kSharedNameBufferBytes = 184;
// NoticeRing: the 16 queued unlock notices and the write index that counts them.
struct NoticeRing {
    be<uint32_t> notices[16];  // +0x00
};
static_assert(sizeof(NoticeRing) == 64);
inline constexpr GuestAddress kNoticeRingAddress = 0x82575060;
inline constexpr GuestAddress kNoticeWriteIndexAddress = 0x82574FA4;
// The band table: band m's limit at 0x825159DC + 8m and its result at 0x825159D0 + 8m, m = 0..100.
inline constexpr GuestAddress kBandResultsAddress = 0x825159D0;
inline constexpr GuestAddress kBandLimitsAddress = 0x825159DC;
inline constexpr int32_t kLastBand = 100;

// ---- the flow task --------------------------------------------------------------

// The flow task's node: its own file request record, whose completion word is
// the flow's enable word, and the main arena its start stored.
struct FrontEndFlowTask {
    uint8_t pad_00[68];       // +0x00  the task header
    be<int32_t> frameCount;   // +0x44  frames inside the state
    uint8_t pad_48[24];       // +0x48
    be<uint32_t> request[2];  // +0x60  the flow's own file request record (LoadFrontEndFile)
    be<uint32_t> enable;      // +0x68  its completion word: 0 while a file the flow asked for loads
    be<uint32_t> request6C;   // +0x6C
    be<uint32_t> mainArena;   // +0x70
};
static_assert(offsetof(FrontEndFlowTask, frameCount) == 68 && offsetof(FrontEndFlowTask, request) == 96);
static_assert(offsetof(FrontEndFlowTask, enable) == 104 && offsetof(FrontEndFlowTask, mainArena) == 112);
static_assert(sizeof(FrontEndFlowTask) == 116);

// The flow's states (the state word) and the sub-state values they share.
enum : uint32_t {
    kFlowBoot = 0x100,
    kFlowIntro = 0x101,
    kFlowLoading = 0x102,
    kFlowCategoryMenu = 0x103,
    kFlowEntryMenu = 0x104,
    kFlowGridPage = 0x105,
    kFlowReturn = 0x109,
    kFlowMatchStarting = 0x10A,
    kFlowCategorySwitch = 0x10B,
    kFlowClosing = 0x10D,
    kFlowRestartToBoot = 0x10E,
    kFlowRestartToReturn = 0x10F,
    kSubEnter = 0x100,
    kSubRun = 0x102,
};

// The sub-states of the menu states and the closing sequence.
enum : uint32_t {
    kSubClosingFade = 0x103,
    kSubDialog = 0x104,
    kSubRunning = 0x105,
    kSubAfterChoice = 0x106,
    kSubItemPage = 0x107,
    kSubCharacterGrid = 0x108,
    kSubPurchasePage = 0x109,
    kSubNameBlock = 0x10A,
    kSubLeaveBox = 0x10B,
    kSubClosingEnd = 0x10C,
    kSubSettle = 0x10D,
    kSubChoiceBox = 0x10E,
};

// The work-area regions the flow uses (offsets from the work area's address,
// the word 0x8257DFC0).
inline constexpr uint32_t kWorkPictureBuffer = 0x300000;
inline constexpr uint32_t kWorkMenuTextureFile = 0x380000;
inline constexpr uint32_t kWorkIntroTextureFile = 0x3F2000;
inline constexpr uint32_t kWorkMenuFileRecords[3] = {0x55208C, 0x55209C, 0x5520AC};  // completion word at +8
inline constexpr uint32_t kWorkMapPageTasks = 0x5520F0;  // the current and the next map page task
inline constexpr uint32_t kWorkTextFile = 0x557414;      // the front end's text file (two tables)

// The words beside the state block the flow resets: 64 sprite slots from
// 0x82575210 (slots 0 and 1 the cursor or intro picture sprites; 2 + k and
// 18 + k category k's).
inline constexpr GuestAddress kMenuSpriteSlotsAddress = 0x82575210;
inline constexpr int kMenuSpriteSlotCount = 64;
inline GuestPtr<be<uint32_t>> MenuSpriteSlots() { return GuestPtr<be<uint32_t>>(kMenuSpriteSlotsAddress); }
// Word +0x4C of the three records 0x82515F90, 0x82516070 and 0x82516150, set
// by whether the shared character (24) is unlocked.
inline constexpr GuestAddress kSharedCharacterWord0 = 0x82515FDC, kSharedCharacterWord1 = 0x825160BC,
                              kSharedCharacterWord2 = 0x8251619C;
inline constexpr GuestAddress kSharedCharacterWords[3] = {kSharedCharacterWord0, kSharedCharacterWord1,
                                                          kSharedCharacterWord2};

// The texts and files the boot, intro and loading states use.
inline constexpr uint32_t kMenuTextKindA = 11, kMenuTextKindB = 12;
inline constexpr uint32_t kIntroTextBase = 0x0B000001;
inline constexpr uint32_t kPageCounterText = 0x0800002C;
inline constexpr int32_t kBootMusicTrack = 22;

// The intro text file of category `category` in language `language`; the
// intro picture file of character `character`.
int32_t IntroTextFile(int32_t language, int32_t category);
int32_t IntroPictureFile(int32_t character);

// 1 when every load slot of the work area is done: its key word -1, or its
// file in.
uint32_t AreLoadSlotsDone();
// The command word the flow reads (`padA`, the controlling pad's pressed
// word) without the start that the mode manager's pad pass copies from an A
// while nobody has joined: a start pressed with an A while the pad does not
// hold start is dropped.
uint32_t TakeBackCopiedStart(uint32_t padA);

// The flow task's routine: once a frame, while its enable word is set, the
// pad, the frame counter and the state's step.
void RunFrontEndFlow();  // guest 0x821458F0

// ---- the information panels ----

// CategoryInfoTable (0x82513870; also the file sets' table): one record per
// menu category.
struct CategoryInfoRecord {
    be<int32_t> entryCount;  // +0x00
    be<uint32_t> entries;    // +0x04  its CategoryEntryRecord array
    be<int32_t> markerX;     // +0x08
    be<int32_t> markerY;     // +0x0C
    int8_t neighbours[4];    // +0x10  by the pad bits 0x2000, 0x1000, 0x0800, 0x0400; -1 none
    be<int16_t> panelX;      // +0x14
    be<int16_t> panelY;      // +0x16
};
static_assert(offsetof(CategoryInfoRecord, entries) == 4 && offsetof(CategoryInfoRecord, markerX) == 8);
static_assert(offsetof(CategoryInfoRecord, neighbours) == 16 && offsetof(CategoryInfoRecord, panelX) == 20);
static_assert(offsetof(CategoryInfoRecord, panelY) == 22 && sizeof(CategoryInfoRecord) == 24);
inline constexpr GuestAddress kCategoryInfoTableAddress = kMenuItemTable;  // also kMenuItemTable
inline constexpr int kCategoryCount = 16;
inline GuestPtr<CategoryInfoRecord> CategoryInfo(int32_t category) {
    return GuestPtr<CategoryInfoRecord>(kCategoryInfoTableAddress) + category;
}
// CategoryEntryRecord: an entry of a category's map.
struct CategoryEntryRecord {
    be<int16_t> x;            // +0x00
    be<int16_t> y;            // +0x02
    int8_t links[4][2];       // +0x04  the target category and entry by direction
    be<int16_t> bends[4][2];  // +0x0C  the path's two bend offsets by direction; 0xDEAD bits: a page exit
};
static_assert(offsetof(CategoryEntryRecord, links) == 4 && offsetof(CategoryEntryRecord, bends) == 12);
static_assert(sizeof(CategoryEntryRecord) == 28);

// An information task's node: two four-word parameter blocks, the text
// colour, the position and the kind.
struct MenuInfoTask {
    uint8_t pad_00[68];      // +0x00  the task header
    be<int32_t> delay;       // +0x44  frames before it draws
    uint8_t pad_48[8];       // +0x48
    be<uint32_t> blockA[4];  // +0x50
    be<uint32_t> colour;     // +0x60  0xFFFFFFFF
    be<float> x;             // +0x64
    be<float> y;             // +0x68
    be<uint32_t> blockB[4];  // +0x6C
    uint8_t pad_7C[16];      // +0x7C
    be<int32_t> kind;        // +0x8C
};
static_assert(offsetof(MenuInfoTask, delay) == 68 && offsetof(MenuInfoTask, blockA) == 80);
static_assert(offsetof(MenuInfoTask, colour) == 96 && offsetof(MenuInfoTask, x) == 100);
static_assert(offsetof(MenuInfoTask, blockB) == 108 && offsetof(MenuInfoTask, kind) == 140);
static_assert(sizeof(MenuInfoTask) == 144);
inline constexpr int32_t kInfoPanelDelay = 8;

// The picture panel's sprite group task and the item panel's sprite.
inline constexpr GuestAddress kPictureGroupWordAddress = kFrontEndStateAddress + offsetof(FrontEndState, taskBC);

}  // namespace game::frontend
