// The item gallery's item view phase: the character display with the opened
// item, its caption page and the steps to the neighbouring unlocked items.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::text {  // keeps its first place's namespace: its routines' placeholder addresses follow their names

// The item view phase.
void GalleryViewPhase(GuestPtr<framework::TaskNode> node);
void DrawItemStepMarkers(GuestPtr<framework::TaskNode> node);

}  // namespace game::text
