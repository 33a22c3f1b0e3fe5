// The debug print family: the entry points through which the game puts debug
// text on the screen.
#pragma once

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace game::render {

// A variadic routine's values: r3..r10 go to their argument save slots so
// that the values after the fixed arguments form one list of 8-byte slots;
// the address of the first variable slot. Called first thing, before
// anything else uses the registers.
GuestAddress SpillArguments(uint32_t firstVariable);
// The "%s" the literal forms print their text through; its address.
GuestAddress LiteralFormat();

void DebugPrint(GuestAddress format);                      // guest 0x821EACB0
void DebugPrintAt(float x, float y, GuestAddress format);  // guest 0x821EAF80
void DebugPrintAt2(float x, float y, GuestAddress format);
void DebugTextExtent(GuestAddress width, GuestAddress height, GuestAddress format);  // guest 0x821EB1A0
void DebugPrintAlt(GuestAddress format);                                             // guest 0x821EB258
void DebugPrintPlaced(float x, float y, uint32_t extra, uint32_t scaleByte, GuestAddress format);
void DebugPrintPlaced2(float x, float y, uint32_t extra, uint32_t scaleByte, GuestAddress format);
void ApplyDebugTextFormat(GuestAddress format);
void ResetDebugTextStyle(uint32_t unused0, uint32_t unused1);
void ResetDebugText(int32_t enable);  // guest 0x821EB2C0

// Literal forms: the text is data, printed through a "%s" of their own, so no
// escape in it reads an argument.
void DebugPrintText(GuestAddress text);
void DebugPrintAtText(float x, float y, GuestAddress text);
void DebugTextExtentText(GuestAddress width, GuestAddress height, GuestAddress text);
// Styled forms: the text is read as a format, so its style escapes take
// effect, but no arguments come with it: an escape that takes one does
// nothing. For text whose '%' the caller has doubled.
void DebugPrintStyledText(GuestAddress text);
void DebugPrintAtStyledText(float x, float y, GuestAddress text);
void DebugTextExtentStyledText(GuestAddress width, GuestAddress height, GuestAddress text);
// Counted forms: the text is a format with `slotCount` argument slots at
// `args` (a guest list of 8-byte slots); an escape past them does nothing.
// For data that is a format by design, with the values its caller passes.
void DebugPrintAtCounted(float x, float y, GuestAddress format, GuestAddress args, uint32_t slotCount);
void DebugPrintCounted(GuestAddress format, GuestAddress args, uint32_t slotCount);
void DebugTextExtentCounted(GuestAddress width, GuestAddress height, GuestAddress format, GuestAddress args,
                            uint32_t slotCount);

}  // namespace game::render
