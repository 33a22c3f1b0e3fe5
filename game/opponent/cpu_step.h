// The computer opponent's per-frame step: the think path, the copied pads or the style's action
// object, the think dispatcher, the generated-button latch and the action objects' binding.
#pragma once

#include "game/doors/opponent.h"
#include "guest/kit.h"

namespace game::opponent {

// RunCpuStep: in the opponent door (game/doors/opponent.h), which lower rooms call it through.
void RunCpuThink(GuestAddress fighter);
int32_t RunCpuThinkDispatcher(GuestAddress record);
void WriteGeneratedButtons(GuestAddress latch, GuestAddress fighter, uint32_t mask);
// Copies the opponent's four pad words into the fighter's.
void CopyOpponentInput(GuestAddress fighter);
// Pad word A (directions and 0x40) and B (the four action buttons).
void ComposeCpuPadWords(GuestAddress record, GuestAddress outA, GuestAddress outB);

// Binds fighter n to the action object of its style and starts it.
void LoadCpuPresets(int32_t fighterNumber);  // guest 0x820FE770
void LoadCpuPresetsA();                      // guest 0x820FEC80
void LoadCpuPresetsB();                      // guest 0x820FEC88
void ResetCpuPresetBlock(GuestAddress block);
void BindDefaultCpuAction(GuestAddress block);

}  // namespace game::opponent
