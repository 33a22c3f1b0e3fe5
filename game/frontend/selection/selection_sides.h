// The routines that join, show and release a side's fighter and keep its level.
#pragma once

#include <cstdint>

#include "game/camera/camera_node.h"
#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// Spawns side `side`'s presentation task under the running task (its slot
// holds 0 when the pool is exhausted); the presentation state becomes 3.
void StartSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side);
// Destroys the side's presentation task, if any, and puts its preview camera back.
void StopSidePresentation(GuestPtr<SelectionScreenTask> screen, int32_t side);
void InitSidePresentation(GuestPtr<SidePresentationTask> node);

void ShowSidePanel(GuestPtr<SelectionScreenTask> screen, int32_t side);
void ReleaseSideFighter(GuestPtr<SelectionScreenTask> screen, int32_t side);
void SetSideLevel(GuestPtr<SideLevelObject> object, int32_t level);
// Steps the level down (0x800) or up (0x400) by one; the level.
int32_t StepSideLevel(GuestPtr<SideLevelObject> object, uint32_t bits);
float GetLevelFactor(int32_t level);
// The preview camera child (child 5 of the side's rig) of fighter record `side`'s rig; null when none.
camera::NodePtr SidePreviewChild(int32_t rigSide);

}  // namespace game::frontend
