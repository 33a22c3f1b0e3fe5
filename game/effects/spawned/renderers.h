// The renderer tasks of the spawned objects: each kind keeps one record per particle in a block
// of the effect pool and gives it back when it ends.
#pragma once

#include "game/effects/spawned/spawned_records.h"
#include "guest/kit.h"

namespace game::effects {

// The mesh renderers' draw headers and record initialisers.
void InitMatrixDrawHeader(GuestPtr<MatrixRenderer> renderer);
void InitStreakDrawHeader(GuestPtr<MatrixRenderer> renderer);
void InitDiscDrawHeader(GuestPtr<PlainRenderer> renderer);
void InitQuadRecords(GuestPtr<MatrixRenderer> renderer);
void InitRayBurstRecords(GuestPtr<MatrixRenderer> renderer);
void InitRibbonRecords(GuestPtr<MatrixRenderer> renderer);
void InitDiscRecords(GuestPtr<PlainRenderer> renderer);
void InitRandomRayDirections(GuestPtr<framework::Float4> out, int32_t n, float lengthBase, float lengthRange);

void EndSpriteRenderer(GuestPtr<framework::TaskNode> node);
void StartRendererType4(GuestPtr<framework::TaskNode> node);
void StartRendererType10(GuestPtr<framework::TaskNode> node);
void EndRendererType10(GuestPtr<framework::TaskNode> node);
void StartRendererType12(GuestPtr<framework::TaskNode> node);
void EndRendererType12(GuestPtr<framework::TaskNode> node);
void StartRendererType17(GuestPtr<framework::TaskNode> node);
void EndRendererType17(GuestPtr<framework::TaskNode> node);
void EndRendererType36(GuestPtr<framework::TaskNode> node);
void StartRendererType37(GuestPtr<framework::TaskNode> node);
void EndRendererType37(GuestPtr<framework::TaskNode> node);

}  // namespace game::effects
