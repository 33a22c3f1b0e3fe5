// Byte-order conversion of the fighter data records that the data files carry
// little-endian: the motion-bank block (only bank 0's tables), the group
// table and the two-level range table of the shared fight data. Each is
// converted once, in place, right after its file is loaded.
//
// The three entry points check every table against [record, record + size)
// before touching anything: a record that does not fit is logged, left as it
// is and answered with 0, which the loaders take as a failed load.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::fight {

// Converts in place; copies `size` bytes to `destination` when it is not 0
// and answers it, else answers the record. 0 when the record is refused.
// Also called ReadFighterTableC.
GuestAddress ConvertMotionBankBlock(GuestAddress record, int32_t size, GuestAddress destination);
GuestAddress ConvertGroupTable(GuestAddress record, int32_t size, GuestAddress destination);
GuestAddress ConvertRangeTable(GuestAddress record, int32_t size, GuestAddress destination);

// The field conversions; they trust the record.
void SwapMotionBankBlock(GuestAddress block);
void SwapMotionBankFields(GuestAddress block, int32_t bank);
void SwapMotionBankRow(GuestAddress bankFields, int32_t row);
void SwapMotionEntry(GuestAddress entry);
void SwapMotionEntryHead(GuestAddress entry);
void SwapTrackEntry(GuestAddress entry);
void SwapActionRecord(GuestAddress record);
void SwapShortTriple(GuestAddress address);

}  // namespace game::fight
