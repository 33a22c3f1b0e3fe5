// The front end's 88-byte list records (the option lists and list widgets):
// the cursor routines the menu rows call.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::frontend {

// Moves the list index (+8) by `step`, wrapping or clamping, and runs the
// list's change routines.
void MoveListCursor(GuestAddress list, int32_t step);  // guest 0x82199CF0
// 1 when the list wraps or the index stays inside it after `step`.
uint32_t CanMoveListCursor(GuestAddress list, int32_t step);  // guest 0x82199E58
// 1 when the list wraps or 0 <= index + step <= the list's highest index.
uint32_t CanStepListItem(GuestAddress list, int32_t index, int32_t step);  // guest 0x82199E90
// The text of the list's current item.
GuestAddress GetListItemText(GuestAddress list);  // guest 0x82199C70

// The option records: the table of list records at 0x8251CC58 (record 14 at
// 0x8251D128).
inline constexpr GuestAddress kOptionRecordTableAddress = 0x8251CC58;
inline constexpr uint32_t kListRecordSize = 88;
// Copies a slot's stored index into its cursor when they differ and moves
// the cursor by 0.
void RefreshListCursor(int32_t slot);  // guest 0x82199F28
// Sets the options-changed word (0x82577D20) to 1. Also called
// GetListRecordTable.
void MarkOptionsChanged();  // guest 0x8219A048
// Stores the low byte of the cursor word (+8) of records first..last into
// consecutive bytes at `out`; nothing when last < first.
void FillListRecordRun(GuestAddress table, int32_t first, int32_t last, GuestAddress out);  // guest 0x8219A078
// 1 at the first record of first..last whose cursor's low byte differs from
// its saved byte, else 0. Also called FindListRecordMatch.
uint32_t FindListRecordMismatch(GuestAddress table, int32_t first, int32_t last,
                                GuestAddress saved);  // guest 0x8219A0B8

// ---- the options-changed word's other two routines (not built yet) ----
// Clears the options-changed word. Also called ClearPendingSaveWord.
void ClearOptionsChanged();  // guest 0x8219A058
// The options-changed word. Also called GetPendingSaveWord.
uint32_t GetOptionsChanged();  // guest 0x8219A068

}  // namespace game::frontend
