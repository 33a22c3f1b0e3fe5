// The render tasks the start-up and the scene flow spawn, the routine that
// draws the current view in every pass, and the display-event callback that
// counts display events and keeps the frame-stamp history.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {
struct TaskNode;
}

namespace game::render {

inline constexpr GuestAddress kViewPassTaskWordAddress = 0x825A1E1C;
inline constexpr GuestAddress kRenderSideTaskWordAddress = 0x825A1E20;
inline constexpr GuestAddress kScreenEffectRunningAddress = 0x825A1E14;
// When non-zero the view's scene is rendered with time 0.0.
inline constexpr GuestAddress kSceneTimeStopAddress = 0x825A1E18;
// Slot of the view's render object called after its scene.
inline constexpr uint32_t kRenderObjectFinishSlot = 14;

// The view task (priority -32768, every pass, also while paused), once.
// Also called StartFirstSystemTask.
void StartViewPassTask();
void EndViewPassTask(GuestPtr<framework::TaskNode> task);  // 0x821EC200
// The side task under `parent`, unless one runs; clears the done byte. The
// scene flow's round start and the selection screens' match session start it
// with priority 400. Also called StartRenderHelperTask.
void StartRenderSideTask(GuestPtr<framework::TaskNode> parent, int32_t priority);  // 0x821EC2E0
void EndRenderSideTask(GuestPtr<framework::TaskNode> task);                        // 0x821EC2C0
void RenderSideTaskNoOp(GuestPtr<framework::TaskNode> task);                       // 0x821EC2BC
// The render task (priority 9999) under the current task. Also called
// StartLightEnvironmentTask.
void StartViewRenderTask();
// Every pass: the light step (first pass), the requested light sets, then
// (unless drawing is suppressed) the view's scene. Also called
// StartEnvironmentTask.
void RenderViewPassRoutine(GuestPtr<framework::TaskNode> task);  // 0x821EC378
void EndScreenEffectTask(GuestPtr<framework::TaskNode> task);    // 0x821EB640
// Counts a display event and records the frame stamp. Also called
// VblankCallback.
void DisplayEventCallback();  // 0x821EF1E0
// Forwards its arguments unchanged to CreateModelInstance (Departure: the
// data's byte size is an argument the console did not have).
uint8_t CreateModelInstanceThunk(GuestAddress instance, GuestAddress data, uint32_t options,
                                 uint32_t size);  // 0x821EE990

}  // namespace game::render
