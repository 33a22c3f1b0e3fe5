// Frame-related defaults of the system state record (the pad/time state of
// the input area).
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::input {
struct PadTimeState;
}

namespace game::framework {

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// Data of the game image whose address is not known: this build's value,
// overwritable by the image loader or a test.
struct SystemStateImageData {
    float frameTimeStep = 1.0f;  // time step of one frame
};
inline SystemStateImageData g_systemStateImageData;

// ---- routines ------------------------------------------------------------------

// Writes the frame defaults into the record at `state`: the four start-up
// flags 1, the byte 2, 60 frames per second, the frame time step, two scale
// floats 1.0 and the cleared bytes (guest 0x821EF790).
void InitSystemStateDefaults(GuestPtr<input::PadTimeState> state);  // also called InitFrameTiming, InitPlatformSettings

// The global mode word (kCurrentModeWordAddress): 0 while no system step is
// active.
int32_t GetCurrentModeWord();

}  // namespace game::framework
