// The side presentation task's frame: the preview camera moves in on the
// side's fighter.
#pragma once

#include <cstdint>

#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

// The presentation task's frame: the preview camera moves in on the fighter.
void UpdateSidePresentation(GuestPtr<SidePresentationTask> node);

}  // namespace game::frontend
