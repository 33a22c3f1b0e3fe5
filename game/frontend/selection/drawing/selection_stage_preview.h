// The stage preview frame of the chooser side, the arrows that drift out of it,
// and the stage items' new-stage mark and captions.
#pragma once

#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/selection/selection_records.h"
#include "guest/kit.h"

namespace game::frontend {

void StartStagePreview(GuestPtr<StagePreview> preview);
// The fade, shimmer, zoom and slide of the eight pieces and the arrows.
void UpdateStagePreview(GuestPtr<StagePreview> preview);
void EndStagePreview(GuestPtr<StagePreview> preview);
void StartStageArrow(GuestPtr<StageArrow> arrow);
void UpdateStageArrow(GuestPtr<StageArrow> arrow);
void DrawStageArrowLabel(GuestPtr<StageArrow> arrow);
// The new-stage mark and the caption of three special entries.
void DrawStageItem(GuestPtr<StageItem> item);
void EnableTaskDraw(GuestPtr<framework::TaskNode> node);
// A plain square behind a shown screen sprite.
void DrawBackingSquare(GuestPtr<StageItem> node);

}  // namespace game::frontend
