// The option readers of the list and map layouts, and the cell look-ups the page layer
// shares.
#pragma once

#include "game/frontend/pages/layout_files.h"
#include "guest/kit.h"

namespace game::frontend {

// The cell entry at a position, or null when the record is unbound, the
// position lies outside the grid, or the grid holds -1 there.
GuestPtr<ListLayoutCell> ListCellAt(GuestPtr<ListLayoutRecord> record, int32_t row, int32_t column);
GuestPtr<MapLayoutCell> MapCellAt(GuestPtr<MapPageRecord> record, int32_t group, int32_t row, int32_t column);

OptionRun ListOptionRun(GuestPtr<ListLayoutRecord> record, int32_t row, int32_t column);
OptionRun MapOptionRun(GuestPtr<MapPageRecord> record, int32_t row, int32_t column);

// ---- the readers: (record, row, column, n) -> the field of option n of the cell's run ----
// The map family takes the group from the record. A position without a run,
// an unbound record or an n outside the list gives the reader's default.
int32_t ListOptionByteA(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82132FD0
int32_t ListOptionWordA(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133040
int32_t ListOptionByteB(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x821330A8
int32_t ListOptionWordB(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133118
int32_t ListOptionShort10(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133180
int32_t ListOptionPlain16(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x821331E8
int32_t ListOptionFlagged16(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x82133258
int32_t ListOptionShort12(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x821332C8
int32_t ListOptionPlain14(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133330
int32_t ListOptionFlagged14(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x821333A0
// Writes the three signed bytes +20..+22 and answers 0; -1 and three zeroes
// without an option.
int32_t ListOptionTriple(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n, GuestPtr<be<int32_t>> a,
                         GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c);  // guest 0x82133410
// Also called GetListEntryCode.
int32_t ListOptionByte23(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);     // guest 0x821334F8
int32_t ListOptionPlain18(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133568
int32_t ListOptionFlagged18(GuestPtr<ListLayoutRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x82133610

int32_t PageOptionCountA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col);                // guest 0x82133AD0
int32_t PageOptionCountB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col);                // guest 0x82133B28
int32_t PageOptionByteA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133B80
int32_t PageOptionWordA(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133BF0
int32_t PageOptionByteB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133C58
int32_t PageOptionWordB(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);      // guest 0x82133CC8
int32_t PageOptionShort10(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133D38
int32_t PageOptionPlain16(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133DA8
int32_t PageOptionFlagged16(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x82133E18
int32_t PageOptionShort12(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133E90
int32_t PageOptionPlain14(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82133F00
int32_t PageOptionFlagged14(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x82133F70
int32_t PageOptionTriple(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n, GuestPtr<be<int32_t>> a,
                         GuestPtr<be<int32_t>> b, GuestPtr<be<int32_t>> c);  // guest 0x82133FE8
// Also called GetGridEntryCode.
int32_t PageOptionByte23(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);     // guest 0x82134100
int32_t PageOptionPlain18(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);    // guest 0x82134170
int32_t PageOptionFlagged18(GuestPtr<MapPageRecord> r, int32_t row, int32_t col, int32_t n);  // guest 0x821341F8

}  // namespace game::frontend
