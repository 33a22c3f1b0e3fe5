// The start of the game flow from the fight subsystem's routines: the text
// language task the effects' start-up hands its node to, and the top-level
// task whose start routine is the game-flow root.
#pragma once

#include <cstddef>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// ---- guest records ------------------------------------------------------------

// The text language task's work area (task node +80).
struct TextLanguageTaskWork {
    be<uint32_t> handleOut;   // +0x00  the caller's handle word (0 when none)
    be<int32_t> state;        // +0x04  -1 set up, 0 waiting, 1 wait finished, 3 ended
    be<uint32_t> waitHandle;  // +0x08  the platform wait task's node (0 once it has finished)
};
static_assert(offsetof(TextLanguageTaskWork, state) == 4);
static_assert(offsetof(TextLanguageTaskWork, waitHandle) == 8);
static_assert(sizeof(TextLanguageTaskWork) == 12);

// The text language task's descriptor: no place in the image is known for
// it, so it lies in the fight area's page (after the pose globals and the
// controller tables) and is written when the task starts.
inline constexpr GuestAddress kTextLanguageTaskDescriptorAddress = 0x1BFD3000;

// The byte that says the text language has been chosen (read by the flow's
// follow-up): PadTimeState::frameFlags[1], 0x825B3A5C.

// ---- the text language task -------------------------------------------------------

// Gives the node the text language task's descriptor, puts the built-in text
// table in the system language's row (0, 1 and 7 become 2), marks the
// language chosen, stores the node in *handleOut when it is not 0 and starts
// the wait for the archive mount; when the mount has finished the task ends
// and starts the top-level flow task. Also called StartLanguageTask.
void StartTextLanguageTask(GuestPtr<framework::TaskNode> node, GuestAddress handleOut);  // guest 0x8218F668
// State 0: spawns the archive mount under the current task, its handle word
// the work's; state 3: ends the node and starts the top-level flow task. The
// state is stored.
void SetTextLanguageTaskState(GuestPtr<framework::TaskNode> node, int32_t state);
// The task's update routine: 0 → 1 once the mount's handle word is 0, 1 → 3
// while it stays 0.
void UpdateTextLanguageTask(GuestPtr<framework::TaskNode> node);

// ---- the flow root ----------------------------------------------------------------

// Spawns the top-level flow task (generic descriptor, start routine
// StartGameFlow); answers its node, or 0 when the pool is exhausted.
GuestPtr<framework::TaskNode> StartTopLevelFlowTask();  // guest 0x8218F500

}  // namespace game::fight
