// The small index objects of the selection screens and the two availability
// tests of a character entry. The screens build the objects inside their own
// records and reach their operations through the objects' class tables.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// A 28-byte cursor object: three numbers and the screen element it drives.
// The selection screen's side panels are these (its own names in brackets).
struct PickerSlot {
    be<uint32_t> vtable;         // +0x00  class table
    be<int16_t> first;           // +0x04  [first cell of the grid]
    be<int16_t> second;          // +0x06  [last cell of the grid]
    be<int16_t> current;         // +0x08  [cell under the side's cursor]
    uint8_t pad_0A[2];           // +0x0A
    be<uint32_t> element;        // +0x0C  the driven screen element (the cursor sprite), 0 = none
    be<int16_t> currentVariant;  // +0x10
    be<int16_t> keptVariant;     // +0x12  the last variant the side stepped to
    be<int16_t> active;          // +0x14  [shown flag]
    be<int16_t> pulseMode;       // +0x16  0: pulse with the frame counter; else with its own phase
    be<float> pulsePhase;        // +0x18  0.0..1.0
};
static_assert(offsetof(PickerSlot, current) == 8);
static_assert(offsetof(PickerSlot, element) == 12);
static_assert(offsetof(PickerSlot, currentVariant) == 16 && offsetof(PickerSlot, keptVariant) == 18);
static_assert(offsetof(PickerSlot, active) == 20 && offsetof(PickerSlot, pulseMode) == 22);
static_assert(offsetof(PickerSlot, pulsePhase) == 24);
static_assert(sizeof(PickerSlot) == 28);

inline constexpr int32_t kPickerEntries = 20;

// A current index over 20 entries, each with a selectable flag and a value
// byte. The selection screen's stage list is one.
struct IndexedPicker {
    be<uint32_t> vtable;                 // +0x00  class table
    be<int16_t> first;                   // +0x04  [first entry: lower wrap bound of the cursor]
    be<int16_t> highest;                 // +0x06  [last entry]
    be<int16_t> current;                 // +0x08
    uint8_t pad_0A[2];                   // +0x0A
    uint8_t selectable[kPickerEntries];  // +0x0C  non-zero = selectable
    int8_t value[kPickerEntries];        // +0x20  [the entry's variant]
};
static_assert(offsetof(IndexedPicker, highest) == 6 && offsetof(IndexedPicker, current) == 8);
static_assert(offsetof(IndexedPicker, selectable) == 12 && offsetof(IndexedPicker, value) == 32);
static_assert(sizeof(IndexedPicker) == 52);

// Slots of the two class tables as the selection screens call them. Slot 3
// of the side panel's table (the screen's "refresh") does nothing.
inline constexpr int32_t kPickerSlotSetSecond = 1;   // both: SetPickerSecond
inline constexpr int32_t kSidePanelSetCurrent = 2;   // SetPickerCurrent
inline constexpr int32_t kSidePanelRefresh = 3;      // does nothing
inline constexpr int32_t kSidePanelGetCurrent = 4;   // GetPickerCurrent
inline constexpr int32_t kSidePanelMoveCursor = 8;   // MoveGridCursor (cursor input)
inline constexpr int32_t kSidePanelPlaceCursor = 9;  // MoveCursorMark (called with the side as the mark bit)
inline constexpr int32_t kStageListSetPosition = 2;  // SelectNthSelectable
inline constexpr int32_t kStageListMoveCursor = 3;   // MoveStageListCursor
inline constexpr int32_t kStageListGetValue = 4;     // GetCurrentEntryValue

// ---- host memory: image data whose address is not known (the loader or a test fills it) ----
struct PickerImageData {
    GuestAddress pickerSlotClass = 0;     // class table of PickerSlot (the side panels)
    GuestAddress indexedPickerClass = 0;  // class table of IndexedPicker (the stage list)
};
inline PickerImageData g_pickerImageData;

void SetPickerFirst(GuestPtr<PickerSlot> object, int32_t value);
void SetPickerSecond(GuestPtr<PickerSlot> object, int32_t value);  // also called SetStageListLast
void SetPickerCurrent(GuestPtr<PickerSlot> object, int32_t value);
int32_t GetPickerFirst(GuestPtr<PickerSlot> object);
int32_t GetPickerSecond(GuestPtr<PickerSlot> object);
int32_t GetPickerCurrent(GuestPtr<PickerSlot> object);
// +8 while the slot is active, else -1.
int32_t GetActiveValue(GuestPtr<PickerSlot> slot);
// Gives the driven element state 12; frees the slot when bit 0 of `flags` is set.
GuestPtr<PickerSlot> DestroyPickerSlot(GuestPtr<PickerSlot> slot, uint32_t flags);
// Also called ConstructStageList: clears the picker and the selection
// screen's StageItemTable and StageEntryTablePointer words.
void InitIndexedPicker(GuestPtr<IndexedPicker> picker);
// The current index := the (n + 1)-th selectable entry, counting round the
// entries as often as needed. Also called SetStageListPosition.
void SelectNthSelectable(GuestPtr<IndexedPicker> picker, int32_t n);
// (value of the current entry << 24) | current. Also called GetStageListValue.
int32_t GetCurrentEntryValue(GuestPtr<IndexedPicker> picker);
// Whether a character's entry may be offered in the current game mode.
int32_t IsEntryOffered(int32_t id, int32_t index);
int32_t IsCharacterOffered(int32_t id);

// Whether entry `i` of the picker takes part in a search: its flag is set and
// it lies within the 20 entries.
inline bool IsPickerEntrySelectable(GuestPtr<IndexedPicker> picker, int32_t i) {
    return i >= 0 && i < kPickerEntries && picker->selectable[i] != 0;
}

}  // namespace game::frontend
