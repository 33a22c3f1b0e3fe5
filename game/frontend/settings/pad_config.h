// The pads' button layouts: each pad's 14-byte configuration (twelve
// button bindings, a preset, the vibration switch), the moves between a
// pad's record and the fourteen rows of ButtonListTable, the preset and
// vibration rows' change routines, the completeness rule (functions 1..4
// must each be bound), the configuration screen, and the refresh of a
// fighter's mapped button words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/motion/pad_input.h"
#include "game/frontend/list_records.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// PadConfigRecord: signed bytes.
struct PadConfigRecord {
    int8_t buttons[12];  // +0x00  function index bound to button 0..11
    int8_t preset;       // +0x0C  0, 1, 2, or 3 = custom
    int8_t vibration;    // +0x0D  0 off, non-zero on
};
static_assert(offsetof(PadConfigRecord, preset) == 12 && offsetof(PadConfigRecord, vibration) == 13);
static_assert(sizeof(PadConfigRecord) == 14);

inline constexpr int32_t kPadConfigPads = 4;
inline constexpr int8_t kCustomPreset = 3;
inline constexpr int32_t kButtonRows = 12;
inline constexpr int32_t kPresetRow = 12;
inline constexpr int32_t kVibrationRow = 13;
// Bits 1..4 of the function mask: functions 1, 2, 3 and 4 are each bound.
inline constexpr uint32_t kRequiredFunctions = 0x1E;

// PadConfigTable: record i for pad i (the record of a pad and group is
// number pad + group).
inline constexpr GuestAddress kPadConfigTableAddress = 0x82577D38;
// PadConfigBackup: the edited record as the page opened.
inline constexpr GuestAddress kPadConfigBackupAddress = 0x82577D28;
// PadConfigPresets: group g, preset p at g x 42 + p x 14.
inline constexpr GuestAddress kPadConfigPresetsAddress = 0x8251D97C;
inline constexpr int32_t kPresetsPerGroup = 3;
inline GuestPtr<PadConfigRecord> PadConfig(int32_t number) {
    return GuestPtr<PadConfigRecord>(kPadConfigTableAddress + sizeof(PadConfigRecord) * static_cast<uint32_t>(number));
}
inline GuestPtr<PadConfigRecord> PadPreset(int32_t group, int32_t preset) {
    return GuestPtr<PadConfigRecord>(kPadConfigPresetsAddress + 42u * static_cast<uint32_t>(group) +
                                     14u * static_cast<uint32_t>(preset));
}

// PadConfigContext (also called ControllerPageContext): the record whose
// address the word 0x8251D8C4 holds.
struct PadConfigContext {
    be<int32_t> pad;         // +0x00  the pad being configured
    be<int32_t> group;       // +0x04  0 when the screen opens
    be<int32_t> watch[2];    // +0x08  per fighter side: last seen status byte of its pad
    be<int32_t> pending[2];  // +0x10  per side: non-zero = apply the pad's map at the next change
    be<int32_t> incomplete;  // +0x18  1 = an assignment lacks a required function
};
static_assert(offsetof(PadConfigContext, watch) == 8 && offsetof(PadConfigContext, pending) == 16);
static_assert(offsetof(PadConfigContext, incomplete) == 24 && sizeof(PadConfigContext) == 28);
inline GuestPtr<PadConfigContext> PadConfigContextRecord() {
    return GuestPtr<PadConfigContext>(Load32(fight::kPlayerPadObjectAddress));
}

// The configuration screen's task node (also called the controller page).
struct PadConfigScreen {
    framework::TaskHeader header;  // +0x000  TaskNode fields (+36 the state byte)
    uint8_t pad_50[8];             // +0x50
    be<GuestAddress> slot;         // +0x58  receives the node; 0 = none
    be<GuestAddress> result;       // +0x5C  set to 1 at the end; 0 = none (and the short form)
    be<GuestAddress> padRecord;    // +0x60  the page pad's 136-byte record
    be<int32_t> screenId;          // +0x64
    be<GuestAddress> caption;      // +0x68  the text panel, 0 = none
    be<GuestAddress> notice;       // +0x6C  the notice element, 0 = none
    be<uint32_t> noticeState;      // +0x70  5 at construction; 3 shown, 5 closed
};
static_assert(offsetof(PadConfigScreen, slot) == 88 && offsetof(PadConfigScreen, result) == 92);
static_assert(offsetof(PadConfigScreen, padRecord) == 96 && offsetof(PadConfigScreen, screenId) == 100);
static_assert(offsetof(PadConfigScreen, caption) == 104 && offsetof(PadConfigScreen, notice) == 108);
static_assert(offsetof(PadConfigScreen, noticeState) == 112 && sizeof(PadConfigScreen) == 116);

// The descriptor of the screen (update UpdateControllerPage, end
// CommitPadConfigScreen), its definition record and item table word.
inline constexpr GuestAddress kPadConfigDefinitionAddress = 0x8251E078;
inline constexpr GuestAddress kPadConfigItemTableWordAddress = 0x8251E03C;
inline constexpr GuestAddress kPadConfigFullItemTable = 0x8251D948;
inline constexpr GuestAddress kPadConfigShortItemTable = 0x8251D914;

// ---- host memory: image data without a known address ----
struct PadConfigImageData {
    GuestAddress rowEnableWords = 0;    // the first of the page's nine row-enable words (32 bytes apart); 0: none
    GuestAddress vibrationPattern = 0;  // VibrationPulsePattern, handed to PadRumblePulse
    GuestAddress pendingCloseWord = 0;  // the screen list's pending-close word; 0: read as 0
    GuestAddress noticePanel = 0;       // the notice panel's layout record (a MessageTextLayout)
    float noticeX = 0.0f, noticeY = 0.0f, noticeZ = 0.0f;  // centre and depth of the notice
    float noticeMarginW = 0.0f, noticeMarginH = 0.0f;      // added to the measured size
    float noticeOpen = 0.0f, noticeClose = 0.0f;           // frames
    float noticeScale = 0.0f;
};
inline PadConfigImageData g_padConfigImageData{};
inline constexpr uint32_t kRowEnableCount = 9;
inline constexpr uint32_t kRowEnableStride = 32;
inline constexpr uint32_t kIncompleteNoticeText = 6;

// ---- routines ----

// Copies preset 0 of group 0 into the four pads' records.
void ResetPadConfigRecords();  // guest 0x8219A150
// Fills button rows 0..11 and their defaults from `preset` (3: the pad's own
// record, defaults preset 0). Also called ApplyPadConfigToLists.
void ApplyPadPresetToList(int32_t pad, int32_t preset, int32_t group);  // guest 0x8219A198
// Loads record (pad + group) into the list without pulsing the rumble. Also
// called LoadPadConfigIntoLists.
void LoadPadConfigToList(int32_t pad, int32_t group);  // guest 0x8219A240
// Writes the list back into record (pad + group). Also called StorePadConfigFromLists.
void StorePadConfigFromList(int32_t pad, int32_t group);  // guest 0x8219A2F0
// Preset 0 of the context's group into the lists for the context's pad.
// Also called ResetControllerPageButtons.
void LoadDefaultPadConfig();  // guest 0x8219A368
// The page's frame. Also called UpdatePadConfigScreen.
void UpdateControllerPage(GuestAddress page);  // guest 0x8219A4F8
// Marks the fighter's side to re-apply its pad's map at the next refresh.
// Also called ClearFighterPanelWords.
void ClearPadWatchSlots(GuestAddress context, GuestAddress fighter);  // guest 0x8219A7A8
// Re-applies the pad's map when its status byte changed and recomputes the
// fighter's mapped words; answers the new word +36.
uint32_t RefreshPlayerPadEntry(GuestAddress context, GuestAddress fighter);  // guest 0x8219A7D8
// The pad's vibration byte (0 for a pad outside 0..3). Also called QueryPadRumble.
int32_t GetPadVibration(GuestAddress unused, int32_t pad);  // guest 0x8219A8C8
// The screen's constructor. Also called RefreshUserSlotEntry.
GuestAddress OpenPadConfigScreen(GuestAddress node, int32_t pad, GuestAddress padRecord, GuestAddress result,
                                 GuestAddress slot);  // guest 0x8219A8E8
// The screen's end routine. Also called ConfirmControllerPage.
void CommitPadConfigScreen(GuestAddress node);  // guest 0x8219AA70
// Closes the page when the assignment is complete, else raises the flag.
void CheckPadConfigComplete();  // address unknown
// Change routines of rows 12 and 13; both answer 0.
uint32_t OnPadPresetChanged(int32_t preset);     // address unknown
uint32_t OnVibrationChanged(int32_t vibration);  // address unknown

// The OR over button rows 0..11 of (1 << index); indexes outside 0..31 add nothing.
uint32_t ButtonFunctionMask();

}  // namespace game::frontend
