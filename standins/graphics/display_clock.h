// The display clock of the recording device: in the program a 60 Hz clock
// delivers the device's display event (the routine installed with
// D3DSetCallbackB) on a guest thread of its own, and a swap with
// presentation interval 1 waits for the next tick. Tests never start it:
// they fire the event by hand (FireCallbackB) and their swaps do not wait.
#pragma once

#include <cstdint>
#include <functional>

namespace d3d {

// Starts the clock at `hz` ticks a second (nothing when it runs already).
void StartDisplayClock(uint32_t hz);
// Stops the clock and waits for its thread.
void StopDisplayClock();
bool DisplayClockRunning();
// Ticks delivered since the clock started.
uint64_t DisplayTicks();
// Presents that waited for a tick since the clock started (one a frame), and
// the ticks delivered since the first of them.
uint64_t PacedPresents();
uint64_t TicksSinceFirstPresent();
// While the clock runs: waits until the tick after the one current now (at
// most a few ticks' time); returns at once otherwise.
void WaitForNextDisplayTick();

// A program that paces the game's frames itself (the headless road) puts its
// pacer here: every swap then calls it on the game's thread, in place of the
// wait for a tick, and the frame goes on when it returns. Empty: none.
void SetFramePacer(std::function<void()> pacer);

// A program that looks at the game's state once a frame puts its look here:
// every swap calls it on the game's thread, before the frame waits for its
// tick (or its pacer), so it reads guest memory while nothing else writes it.
// Empty: none. Set before the game starts.
void SetSwapObserver(std::function<void()> observer);

}  // namespace d3d
