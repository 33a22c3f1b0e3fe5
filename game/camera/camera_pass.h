// The camera system's start-up and the camera pass task that runs the camera
// works in every view pass.
#pragma once

#include <cstdint>

#include "game/camera/camera_controller.h"
#include "guest/kit.h"

namespace game::camera {

// Binds the five controllers to the view records' blend sets, builds children
// 0 and 1 of each, and spawns the camera pass task. Once, before the first
// frame: the effects' draw-layer set-up runs it first when the game flow
// starts. Also called ResetCameraSetup.
void StartCameraSystem();  // 0x820E9F88
// 1, or 0 when the child block cannot be allocated.
int32_t InitCameraController(ControllerPtr controller, BlendSetPtr blendSet);
// The pass task's update: the pass's controller becomes the active one, then
// (unless the game state holds) the works of slots 0..7, the shake and the
// permanent work.
void RunCameraWorkPass();

// The blend set inside view record `index`.
BlendSetPtr ViewBlendSet(uint32_t index);

}  // namespace game::camera
