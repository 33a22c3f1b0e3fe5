// The move list screen's drawing: the page of move rows, their panels, boxes
// and scroll bars, the hint line, the shared frame and the extra page's legend.
#pragma once

#include "game/flow/move_list/move_list_screen.h"
#include "guest/kit.h"

namespace game::flow {

// The page's four rows (only items the page has), then its frame and scroll bar.
void DrawMoveListPage(GuestAddress record);  // guest 0x8210BBF8
// Row `number` (as shown) of move `move` at (x, y): the number, the command
// string in glyphs, the name (compressed when it does not fit), the
// description with its command notation and the marks. The other integer
// arguments are not read.
void DrawMoveListRow(GuestAddress record, uint32_t unused2, uint32_t unused3, int32_t move, int32_t number, float x,
                     float y);  // guest 0x82107ED0
// The glyph letter of a command letter; the colour word of a glyph letter.
uint8_t MapCommandGlyph(GuestAddress unused, uint32_t letter);          // guest 0x82107E38
uint32_t GetCommandLetterColour(GuestAddress unused, uint32_t letter);  // guest 0x82107D50
// The image's 14-byte escape a wrapped glyph of a description starts with.
// Converts a description's markup (';' line breaks, bracketed command
// notation) into the debug text's codes: at most `capacity` - 1 bytes, no
// code cut in two, the rest of `out` zero. Answers the bytes written.
uint32_t ConvertMoveDescription(const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity);
// A panel with a gradient fill and a border (the fight screens' own, not
// render::DrawFramedPanel): the fill colour at all four corners, opaque for a
// blend value of 0. Our arguments are the ones it reads, in their order.
void DrawFramedPanel(GuestAddress fill, GuestAddress centre, GuestAddress border, int32_t blend, float x, float y,
                     float depth, float width, float height, float borderWidth,
                     float borderHeight);  // guest 0x82109328
// The row's box at (x, y, depth), highlighted when `highlight` is not 0;
// the first four integer arguments are not read.
void DrawRowBox(GuestAddress unused1, uint32_t unused2, uint32_t unused3, uint32_t unused4, int32_t highlight, float x,
                float y, float depth);  // guest 0x8210B158
// The scroll bar of `count` rows, `visible` of them shown from `first`; no
// thumb for 0 rows.
void DrawScrollBar(GuestAddress unused, int32_t first, int32_t count, int32_t visible);  // guest 0x8210B058
void DrawPageScrollBar(GuestAddress record);                                             // guest 0x8210AF30
void DrawMoveListExtraPage(GuestAddress record);                                         // guest 0x8210BCD0
// The demonstration's hint line: the overlay toggle's text and the stop text.
void DrawMoveListHint(GuestAddress record);  // guest 0x82108878
// What every page shares: the page index with its cursor, the hint line,
// the frame panel, the row boxes and the label boxes.
void DrawMoveListFrame(GuestAddress record);  // guest 0x8210B298
// The extra page's 52-row legend, nine rows from its scroll.
void DrawMoveListLegend(GuestAddress record);  // guest 0x8210A360

}  // namespace game::flow
