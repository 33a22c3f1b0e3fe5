// The debug text formatter: printf-like conversions mixed with escapes that
// change the style and the cursor in the middle of a string.
#pragma once

#include "game/render/debugtext/debug_text.h"
#include "guest/kit.h"

namespace game::render {

// mode 0 measures (the cursor moves, nothing is drawn); any other value draws.
void FormatDebugText(int32_t mode, GuestAddress format, GuestAddress argumentPointer);
// The same with the number of argument slots the caller passed: an escape
// that would take a slot past them is consumed and does nothing. A variadic
// print cannot know its count and passes kDebugArgumentsUnbounded.
void FormatDebugTextWithSlots(int32_t mode, GuestAddress format, GuestAddress argumentPointer, uint32_t slotCount);
// One escape of the formatter. The three words hold the format position (at
// the escape's introducer), the run buffer position and the argument pointer;
// on return the format position is past the escape, the buffer position at
// the NUL after what the escape wrote (at most the run buffer's 1,023
// characters from where it started) and the argument pointer past the
// arguments it took. 1 after the '#' and '$' forms of 'b', 2 after those of
// 'c', else 0.
int32_t FormatDebugEscape(GuestAddress formatPosition, GuestAddress bufferPosition, GuestAddress argumentPointer,
                          GuestPtr<DebugTextRun> run, GuestPtr<DebugTextSettings> settings);

}  // namespace game::render
