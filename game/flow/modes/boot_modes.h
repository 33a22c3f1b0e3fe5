// The boot load (mode 0), the start-up screen (mode 1), the shared text
// renderer's creation and what the front modes share.
#pragma once

#include <cstdint>

#include "game/flow/modes/front_modes.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// ---- shared by the front modes ---------------------------------------------------

GuestPtr<FrontModeWork> FrontWork(GuestPtr<framework::TaskNode> node);
// Starts the read of member `number` of archive 3 into `destination` with
// the node's result block.
// Departure: unlike the console, which read whole files into
// their destinations unbounded, a member whose whole sectors do not fit
// `room` bytes is not requested: logged in "io", and the result block stays
// unread, so the step that waits for it waits (and uses none of it).
void StartModeFileLoad(GuestPtr<framework::TaskNode> node, GuestAddress nameWords, int32_t number,
                       GuestAddress destination, uint64_t room, const char* what);
// Presets the fade object's colour and alpha (no fade is started).
void PresetFadeColour(float red, float green, float blue, float alpha);

// ---- boot load and start-up screen ------------------------------------------------

// Mode 0: the start-up resource file into the boot buffer (its sections to
// the debug font and icon textures and the shader sets), then the resident
// file into arena 5 (its texture set, the opponent data), then mode 1.
void UpdateBootLoad(GuestPtr<framework::TaskNode> node);  // guest 0x821D1FD0
// Mode 1: a black screen fading in while the sound, the language text, the
// online layer and the text renderer come up; at least 120 frames, then
// mode 38.
void StartStartupScreen(GuestPtr<framework::TaskNode> node);   // guest 0x821D0F18
void UpdateStartupScreen(GuestPtr<framework::TaskNode> node);  // guest 0x821D22C8
// Creates the shared text renderer on first use; 1 when it exists. Also
// called GetOrCreateTextRenderer.
uint32_t EnsureTextRenderer();  // guest 0x821D1F70

}  // namespace game::flow
