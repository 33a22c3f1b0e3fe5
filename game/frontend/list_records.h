// The front end's list records: every choice the player steps through with
// left and right (an option value, a button assignment, a preset, a display
// level) is an 88-byte ListRecord. Moving its cursor keeps the index in
// range and publishes the index's value into the game's setting words, so the
// rest of the game reads only its ordinary words. Also the menu rows' kind-12
// list item, whose label words share the number buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Flags word (+40) bits; the low 16 bits are the option's help mask.
inline constexpr uint32_t kListFloatValues = 0x80000000u;  // targets and values are floats
inline constexpr uint32_t kListNumberText = 0x40000000u;   // the text is the index printed
inline constexpr uint32_t kListWraps = 0x20000000u;
inline constexpr uint32_t kListBaseValue = 0x10000000u;  // value = base + index
inline constexpr uint32_t kListHelpMask = 0x0000FFFFu;
inline constexpr uint32_t kListNumberTextBytes = 32;

// The menu rows' words that share the number buffer (+52..+83): only number
// records write the buffer, and the menu's list rows are never number records.
struct ListMenuWords {
    uint8_t pad_00[16];       // +0x34
    be<uint32_t> helpText;    // +0x44
    be<uint32_t> helpBase;    // +0x48
    be<uint16_t> promptKind;  // +0x4C
    be<uint16_t> half4E;      // +0x4E
    be<uint32_t> labelText;   // +0x50
};
static_assert(sizeof(ListMenuWords) == kListNumberTextBytes);

struct ListRecord {
    be<uint32_t> label;            // +0x00  not read by the cursor routines; the menu's label string
    be<int32_t> lastIndex;         // +0x04  the largest valid index
    be<int32_t> index;             // +0x08  the current choice
    be<int32_t> defaultIndex;      // +0x0C  the choice the resets restore (the stored index)
    be<int32_t> defaultCopies[3];  // +0x10  written together with +12
    be<uint32_t> textTable;        // +0x1C  one text address per index
    be<uint32_t> valueSource;      // +0x20  0: the index; a value table; or (base flag) one base value
    be<uint32_t> targetList;       // +0x24  0-ended list of target addresses, or 0
    be<uint32_t> flags;            // +0x28
    be<uint32_t> word2C;           // +0x2C  not read here (a page opener's table on the preset row)
    be<uint32_t> changeRoutine;    // +0x30  called after every move, or 0
    union {                        // +0x34
        uint8_t numberText[kListNumberTextBytes];
        ListMenuWords menu;
    };
    be<uint32_t> textIdBase;  // +0x54  non-zero: the text of index i is text id base + i
};
static_assert(offsetof(ListRecord, lastIndex) == 4 && offsetof(ListRecord, index) == 8);
static_assert(offsetof(ListRecord, defaultIndex) == 12 && offsetof(ListRecord, defaultCopies) == 16);
static_assert(offsetof(ListRecord, textTable) == 28 && offsetof(ListRecord, valueSource) == 32);
static_assert(offsetof(ListRecord, targetList) == 36 && offsetof(ListRecord, flags) == 40);
static_assert(offsetof(ListRecord, word2C) == 44 && offsetof(ListRecord, changeRoutine) == 48);
static_assert(offsetof(ListRecord, numberText) == 52 && offsetof(ListRecord, menu) == 52);
static_assert(offsetof(ListRecord, textIdBase) == 84);
static_assert(sizeof(ListRecord) == 88);
inline constexpr uint32_t kListRecordSize = sizeof(ListRecord);

// The two tables of the game image. OptionRecordTable is also called
// MenuListRecords; ButtonListTable PadConfigListRecords.
inline constexpr GuestAddress kOptionRecordTableAddress = 0x8251CC58;
inline constexpr int32_t kOptionRecordCount = 33;
inline constexpr GuestAddress kButtonListTableAddress = 0x8251D9E8;
inline constexpr int32_t kButtonListCount = 14;
inline GuestPtr<ListRecord> OptionRecord(int32_t slot) {
    return GuestPtr<ListRecord>(kOptionRecordTableAddress + kListRecordSize * static_cast<uint32_t>(slot));
}
inline GuestPtr<ListRecord> ButtonListRecord(int32_t row) {
    return GuestPtr<ListRecord>(kButtonListTableAddress + kListRecordSize * static_cast<uint32_t>(row));
}

// OptionsChangedFlag (also called ListsChangedFlag): 1 when option values
// changed and must be saved.
inline constexpr GuestAddress kOptionsChangedFlagAddress = 0x82577D20;
// PreviousListIndex: the index a record held when MoveListCursor was entered.
inline constexpr GuestAddress kPreviousListIndexAddress = 0x82577C70;

// ---- host memory: image data without a known address ----
struct ListRecordImageData {
    GuestAddress numberFormat = 0;  // the format a number record's index is printed with
};
inline ListRecordImageData g_listRecordImageData{};

// ---- routines ----

// The text of the record's current index: the number buffer (number flag),
// the text of id base + index (0 when its low half is 0), else the text table's
// entry.
GuestAddress GetListRecordText(GuestAddress record);  // guest 0x82199C70
// Moves the index by `delta` (wrapping or clamping; 0 keeps it), publishes
// the index's value to the target list and calls the change routine with the
// new index: its result, or 0 when there is none.
uint32_t MoveListCursor(GuestAddress record, int32_t delta);  // guest 0x82199CF0
// 1 when the record wraps or 0 <= index + delta <= last index.
uint32_t CanMoveListCursor(GuestAddress record, int32_t delta);  // guest 0x82199E58
// Also called CanStepListItem.
uint32_t CanMoveListCursorFrom(GuestAddress record, int32_t index, int32_t delta);  // guest 0x82199E90
// Brings every option record back to its default and publishes all 33.
// Also called MoveOptionsCursor.
void ResetOptionRecords();  // guest 0x82199EC0
// RefreshListCursorIn on the option table.
void RefreshListCursor(int32_t slot);  // guest 0x82199F28
// When the default differs from the index, copies it into the index and
// publishes. Also called RestoreListRecord.
void RefreshListCursorIn(GuestAddress table, int32_t slot);  // guest 0x82199F58
// Publishes all 33 option records (after the save's option bytes were read).
// Also called ApplyOptionRecords.
void RepublishOptionRecords();  // guest 0x82199F80
// On the option table: stores `value` as the index and publishes, when it
// differs. Also called SetListRecordIndex.
void SetListCursor(int32_t slot, int32_t value);                        // guest 0x82199FD0
void SetListCursorIn(GuestAddress table, int32_t slot, int32_t value);  // address unknown
// Writes `value` into the default and its three copies, then publishes the
// unchanged index. Also called SetListDefaultIn.
void SetListStoredIndexes(GuestAddress table, int32_t slot, int32_t value);  // guest 0x8219A028
// Sets OptionsChangedFlag to 1.
void MarkOptionsChanged();  // guest 0x8219A048 (also called GetListRecordTable)
// Also called ClearPendingSaveWord.
void ClearOptionsChanged();  // guest 0x8219A058
// Also called GetPendingSaveWord.
uint32_t GetOptionsChanged();  // guest 0x8219A068
// Stores the low byte of the index of records first..last into consecutive
// bytes at `out`; nothing when last < first.
void FillListRecordRun(GuestAddress table, int32_t first, int32_t last, GuestAddress out);  // guest 0x8219A078
// 1 at the first record of first..last whose index's low byte differs from its
// saved byte, else 0. Also called ListRecordsDiffer and FindListRecordMatch.
uint32_t FindListRecordMismatch(GuestAddress table, int32_t first, int32_t last,
                                GuestAddress saved);  // guest 0x8219A0B8

}  // namespace game::frontend
