// The value labels of the sides and the pulsing badge text.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void StartValueLabel(GuestPtr<ValueLabel> label);
// Sets the value (a text's address, printed through the label format), fits
// and places its text and restarts the fade; 0 shows nothing.
void SetValueLabel(GuestPtr<ValueLabel> label, uint32_t value);
void UpdateValueLabel(GuestPtr<ValueLabel> label);
// The label's text twice (bright, then its shadow) sliding from the start
// position (+80) to the end position (+96) as it fades in, over a gradient
// backing at its side's screen edge; nothing while the value is 0.
void DrawValueLabel(GuestPtr<ValueLabel> label);
// The short label at position (x, y) - raise, its colour pulsing every 60
// frames; flag 0 the bright colour.
void DrawPulsingText(GuestAddress position, float alpha, float raise, int32_t flag);

}  // namespace game::frontend
