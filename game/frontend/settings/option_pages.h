// The option pages the system hub opens: the ten-option page (option slots
// 0..9 and 24, with entries and a help panel) and the single-option page
// (slot 23). Each snapshots its records when it opens and raises the
// options-changed word when it is confirmed with a changed index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/list_records.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// OptionPage: the page's task node.
struct OptionPage {
    framework::TaskHeader header;  // +0x000  TaskNode fields (+36 the state byte)
    uint8_t pad_50[8];             // +0x50
    be<GuestAddress> slot;         // +0x58  the caller's open word: receives the node (0 = none)
    be<GuestAddress> result;       // +0x5C  the caller's confirm word: set to 1 (0 = none)
    be<GuestAddress> padRecord;    // +0x60  the caller's pad argument
    be<int32_t> screenId;          // +0x64
    be<GuestAddress> caption;      // +0x68  the text panel (0 = none)
    be<GuestAddress> background;   // +0x6C  the background panel element (0 = none)
    be<uint32_t> backgroundState;  // +0x70  its state word (3 while shown)
    be<float> helpX;               // +0x74  the list anchor: the help panel's place
    be<float> helpY;               // +0x78
    uint8_t snapshot[10];          // +0x7C  low bytes of slots 0..9
    uint8_t snapshot24;            // +0x86  low byte of slot 24
    uint8_t pad_87;                // +0x87
};
static_assert(offsetof(OptionPage, slot) == 88 && offsetof(OptionPage, result) == 92);
static_assert(offsetof(OptionPage, padRecord) == 96 && offsetof(OptionPage, screenId) == 100);
static_assert(offsetof(OptionPage, caption) == 104 && offsetof(OptionPage, background) == 108);
static_assert(offsetof(OptionPage, backgroundState) == 112 && offsetof(OptionPage, helpX) == 116);
static_assert(offsetof(OptionPage, helpY) == 120 && offsetof(OptionPage, snapshot) == 124);
static_assert(offsetof(OptionPage, snapshot24) == 134 && sizeof(OptionPage) == 136);

inline constexpr uint32_t kOptionPageScreen = 26;
inline constexpr uint32_t kSingleOptionScreen = 27;
inline constexpr int32_t kSingleOptionSlot = 23;
inline constexpr int32_t kOptionPageExtraSlot = 24;
// SingleOptionSnapshot: slot 23's index when its page opened.
inline constexpr GuestAddress kSingleOptionSnapshotAddress = 0x82578FB8;
// The entries of the ten-option page: 16 texts (then a 0 word) from the text
// ids at 0x8251E170, and 16 availability words (-1 available, 0 locked).
inline constexpr uint32_t kOptionEntryCount = 16;
inline constexpr GuestAddress kOptionEntryTextsAddress = 0x825786A0;
inline constexpr GuestAddress kOptionEntryAvailabilityAddress = 0x82578660;
inline constexpr GuestAddress kOptionEntryTextIdsAddress = 0x8251E170;
// The word holding the entry list widget's layout record.
inline constexpr GuestAddress kOptionListWidgetWordAddress = 0x8251E138;

// ---- host memory: image data without a known address ----
struct OptionPageImageData {
    GuestAddress helpPanel = 0;    // the help panel's layout record (a MessageTextLayout); 0: none drawn
    GuestAddress helpColours = 0;  // OptionHelpLineColours: 16 words, 0 = line not shown
    float helpScale = 0.0f;
};
inline OptionPageImageData g_optionPageImageData{};
inline constexpr uint32_t kHelpLit = 0xFFFFFFFFu;
inline constexpr uint32_t kHelpDimmed = 0xFF999999u;

// ---- routines ----

// The ten-option page's constructor. Also called OpenOptionPage and
// OpenStatusListSubScreen.
GuestAddress ConstructOptionListScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                       GuestAddress slot);  // guest 0x8219AC00
// Its frame: releases its elements while the screen closes, ends at 0x100 or
// on the hub byte, draws the help panel. Also called UpdateOptionListScreen.
void UpdateOptionPage(GuestAddress page);  // guest 0x8219AF58
// Its end routine. Also called EndOptionListScreen.
void ConfirmOptionPage(GuestAddress page);  // guest 0x8219B0D0
// The single-option page's constructor; the hub passes its scratch area as the
// slot and two words more, not read. Also called OpenSingleOptionPage and
// OpenPadMenuSubScreen.
GuestAddress ConstructSingleOptionScreen(GuestAddress node, GuestAddress padRecord, GuestAddress result,
                                         GuestAddress slot, uint32_t unused5,
                                         GuestAddress unused6);  // guest 0x8219B1F0
void UpdateSingleOptionScreen(GuestAddress page);                // guest 0x8219B290
// Also called EndSingleOptionScreen.
void ConfirmSingleOptionPage(GuestAddress page);  // guest 0x8219B300
// RefreshListCursor on slots 0..9 and 24.
void ResetOptionPageDefaults(GuestAddress page);  // address unknown
// A task routine: snapshots slot 23 (unless the work area's third word is
// set) and ends, once the work area's first word is 0.
void PrepareSingleOptionPage();  // address unknown
// ResumeCoveredTopScreen (the top screen's controller state 8 becomes 4).
void PageStepTopScreenState(GuestAddress page);  // address unknown

}  // namespace game::frontend
