// What the item list and time result screens share: their text lookups, the
// frame count of the running task, the sounds they play once, the statistics
// line and the highlight box under a measured line.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend::mode_result_detail {

// The room a measured line is formatted into.
inline constexpr uint32_t kMeasuredLineBytes = 256;

struct Extent {
    float width = 0.0f, height = 0.0f;
};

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
