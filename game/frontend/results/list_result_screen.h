// The item list screen of game mode 4: its set-up, its frame and finished flag; the
// highlight box and the statistics line the time result shares.
#pragma once

#include "game/frontend/results/mode_result_internal.h"
#include "game/frontend/results/mode_result_screens.h"
#include "guest/kit.h"

namespace game::frontend::mode_result_detail {

// The text of `id` in the current language (the empty text for none).
GuestAddress TextOf(uint32_t id);
// The task's frame count (its word +68) and its step at the end of a frame.
int32_t FrameOf(GuestPtr<framework::TaskNode> node);
void CountFrame(GuestPtr<framework::TaskNode> node);
// Plays `sound` unless the flag word says it did; sets the flag.
bool PlayOnce(GuestAddress flag, int32_t sound);
// A statistics-format line at the left margin: colour, the size value twice,
// the label and three numbers.
void PrintStatisticsLine(float row, uint32_t colour, GuestAddress label, int32_t a, int32_t b, int32_t c);
// The size of a line formatted from `format` with four values.
Extent MeasureFormatted(GuestAddress format, uint64_t a, int64_t b, int64_t c, int64_t d);
// The four-corner highlight box behind a measured line at `row`.
void DrawHighlightBox(float row, Extent measured);

}  // namespace game::frontend::mode_result_detail

namespace game::frontend {

// The item list screen's start: clears both blocks, spawns one hidden icon
// (blend 1) per entry of the controlling player's list (at most 15), tries
// achievement 10 and clears the finished flag.
void StartItemListScreen();  // guest 0x821AC880
// The list result's frame (on the running task): dimmer, title, the entries
// from frame 61 at 7-frame steps, the caption while the player is ranked, and
// from frame 7n + 71 the statistics line with its box, sound and the finished
// flag; then the frame count.
void RunListResultFrame();
// Entry i of the list (variant 0 or 1): its row, its icon shown, sound 25 once.
void DrawListResultEntry(int32_t index, int32_t variant);

void ItemListScreenStartEntry(GuestPtr<framework::TaskNode> task);   // guest 0x821AC870
void ItemListScreenUpdateEntry(GuestPtr<framework::TaskNode> task);  // guest 0x821AC878
// 1 once the item list screen's list result has shown its statistics line.
// Also called IsModeFourScreenReady, IsItemListScreenFinished.
uint32_t IsListResultDone();  // guest 0x821AC9E8

}  // namespace game::frontend
