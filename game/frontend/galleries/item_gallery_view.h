// The item gallery's item view phase: the character display with the opened
// item, its caption page and the steps to the neighbouring unlocked items.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::frontend {

// The item view phase.
void GalleryViewPhase(GuestPtr<framework::TaskNode> node);
void DrawItemStepMarkers(GuestPtr<framework::TaskNode> node);

}  // namespace game::frontend
