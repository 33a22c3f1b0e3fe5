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
inline constexpr uint32_t kUnlockItemTableRecords = (0x825158D0 - kUnlockItemTableAddress) / 12;

// Binds the variant table, the two map page records and the two list records
// to entries 2, 3, 7, 4 and 8 of the resident block, indexes the unlock item
// list and points the state block at the settings block. Each entry is
// located within the block's loaded size and handed over with its own size;
// an entry the block does not hold leaves its record unbound (logged). Also
// called LoadFrontEndLayouts.
void BindFrontEndDataTables();  // guest 0x821408F8

// ---- the page texts ----------------------------------------------------------------

// The heading band of every page (two quads) and its text by page kind: 0..6
// and the menu states 0x103..0x105; any other kind draws the band alone.
void DrawPageInfoTexts(int32_t kind, int32_t index, int32_t variant);  // guest 0x82137568
// The description box below the page: the description of `kind` (growing up
// from the baseline by its line breaks), the box and the button legend;
// nothing while the display switch 0x82577CD4 is 0. `text` is kind 9's
// text, drawn as an argument, never as a format.
void DrawEntryDescription(int32_t kind, int32_t index, int32_t count, int32_t text);  // guest 0x821379B0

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

// The first open entry of the page record's current grid, rows then columns;
// the result words are written only when one is found.
void FindFirstOpenGridEntry(GuestAddress pageRecord, GuestAddress rowOut, GuestAddress columnOut);  // guest 0x82137308
// Copies the name of entry `item` of `category` into the shared name buffer,
// cut to the buffer and always ended.
void CopyMenuTextToBuffer(int32_t category, int32_t item);  // guest 0x82137430
// 1 when the holder's profile block carries its tag and its 560 bytes no
// longer sum to the holder's check sum, else 0.
int32_t HasNameBlockChanged(GuestAddress holder);  // guest 0x821374A0
// The band result of the value at +32 of the record the word designates.
int32_t FindValueBandEntry(GuestAddress recordWord);  // guest 0x82137518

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

// The flow task's routine: once a frame, while its enable word is set, the
// pad, the frame counter and the state's step.
void RunFrontEndFlow();  // guest 0x821458F0

// ---- the flow's other states and pages ----
// The shared step of the three menu states 0x103..0x105, given the frame's
// two pad words and the input lock read at the start of the frame: the
// sub-state's step, the menu's drawing, then the confirm timer.
void RunMenuStateStep(uint32_t padA, uint32_t padB, uint32_t lockAtStart);  // address unknown
// The dialog screens' nine choice setters: each stores its number in the
// choice word.
void SetFrontEndChoice0();  // guest 0x82149238
void SetFrontEndChoice1();  // guest 0x82149250
void SetFrontEndChoice2();  // guest 0x82149268
void SetFrontEndChoice3();  // guest 0x82149280
void SetFrontEndChoice4();  // guest 0x82149298
void SetFrontEndChoice5();  // guest 0x821492B0
void SetFrontEndChoice6();  // guest 0x821492C8
void SetFrontEndChoice7();  // guest 0x821492E0
void SetFrontEndChoice8();  // guest 0x821492F8
// Clears the new-entry marks of the tested entries. Also called
// ClearTestedItemMarks.
void ClearNewEntryFlags();                                   // guest 0x82141538
void RunReturnState(uint32_t padA, uint32_t padB);           // address unknown; state 0x109
void RunCategorySwitchState(uint32_t padA, uint32_t padB);   // address unknown; state 0x10B
void RunClosingSequenceState(uint32_t padA, uint32_t padB);  // address unknown; state 0x10D
// Moves 0x10F on to 0x109 and 0x10E to 0x100 and starts the menus over.
void RestartFrontEndMenus();  // guest 0x821454C8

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

// Starts an information task of `kind` at (x, y) under the running task with
// copies of the parameter blocks at `blockA` and `blockB` (0: none); the
// node, or 0 when the pool is exhausted (nothing written).
GuestAddress SpawnMenuInfoTask(float x, float y, GuestAddress blockA, GuestAddress blockB, int32_t kind,
                               GuestAddress name, int32_t delay);  // guest 0x8213A318
// The panel recipes: an information task and its background rectangle (the
// screen element, whose work area they answer), the task kept in its slot.
GuestAddress SpawnInfoPanelKind3();                     // guest 0x8213A410
GuestAddress SpawnNoticeInfoPanel();                    // guest 0x8213A4D0; 0 while no notice is queued
GuestAddress SpawnCategoryInfoPanel(int32_t category);  // guest 0x8213A958
GuestAddress SpawnValueInfoPanel(int32_t value);        // guest 0x8213AAD0
// The picture panel (a kind-4 information task, the profile's character
// picture in three stacked sprites under a sprite group) and the item panel
// of the entry under the cursor (a kind-1 task by the entry's cell and its
// picture); each answers its rectangle's work area.
GuestAddress SpawnPictureInfoPanel();                              // guest 0x8213A5D8
GuestAddress SpawnItemInfoPanel(int32_t category, int32_t entry);  // guest 0x8213ACC8
// The picture panel's sprite group task and the item panel's sprite.
inline constexpr GuestAddress kPictureGroupWordAddress = kFrontEndStateAddress + offsetof(FrontEndState, taskBC);
// The entry's book view: opens on the book the entry is due in (book 1
// once the second book is reachable and the entry is cleared in book 0);
// each frame turns between the books or ends the view (0 stays, 1 back, 2
// confirm); and the way back to the running menu's sub-state 0x105.
void OpenEntryBookView(int32_t category, int32_t entry, int32_t book);  // guest 0x8213DE38
int32_t RunEntryBookView();                                             // guest 0x8213E150
void ReturnToRunningMenu(uint32_t value);                               // guest 0x8213E3E0
// The information task's frame, on the running task: nothing while its
// delay counts down; then the panel of its kind (compared unsigned): 0 a
// category's name and counts, 1 an item, 2 the entry's two books (the book
// with the cursor scrolls), 3 points and currency, 4 the rank panel, 5
// nothing, 6 a paged guide (the page word 0x82575DAC follows it), 7 the
// notices, 8 and above (a negative kind too) the texts of block A.
void UpdateMenuInfoTask();  // guest 0x82139410
// The kind-4 panel: the profile's name, rank and character line; the
// picture panel's three sprites follow the panel. A character number outside
// 0..31 reads chosen item 0.
void DrawInfoListTexts();  // guest 0x821391B8
// The body text of book `book` of entry `item` of `category`: the second
// book's shared text, or the entry's text for the profile's character
// (the alternate one when its info record asks for it).
GuestAddress LookupCharacterMenuText(int32_t book, int32_t category, int32_t item);  // guest 0x82137388

}  // namespace game::frontend
