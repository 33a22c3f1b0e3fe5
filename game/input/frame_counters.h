// The frame counters' step, the pads' clear-and-poll and the positive-count copy.
#pragma once

#include "guest/kit.h"

namespace game::input {

// Per-frame step of the counters; runs the frame's pad input first.
void AdvanceFrameCounters();
// Zeroes the four words at `record` and polls every pad (null: nothing).
void ClearAndPollPads(GuestAddress record);  // also called ClearPadRecordInput, ReplayPadInput
void CopyIfPositive(GuestAddress destination, GuestAddress source, int32_t count);

}  // namespace game::input
