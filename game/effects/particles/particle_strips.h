// Lightning strips: the strip manager and host singletons, the quad strips with their flashes,
// the billboard quads a flash bursts, and the bolts with their paths, ribbons and branches.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// Quad strips, their singletons and their quads.
void SpawnQuadStripEffect(GuestPtr<RenderSet> source, GuestPtr<framework::TaskNode> parent);  // 0x82179388
void InitStripManagerTask(GuestPtr<framework::TaskNode> node);                                // 0x82178780
void EndStripManagerTask(GuestPtr<framework::TaskNode> node);                                 // 0x821787d0
void EndStripHostTask(GuestPtr<framework::TaskNode> node);                                    // 0x82179378
void InitQuadStripTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> source);       // 0x821787f0
void SetRandomStripLife(GuestPtr<framework::TaskNode> node);                                  // 0x82177f00
void StartQuadStripTask(GuestPtr<framework::TaskNode> node);                                  // 0x821789a8
void EmptyTaskRoutineA(GuestPtr<framework::TaskNode> node);                                   // 0x8217877c
void StartStripQuadTask(GuestPtr<framework::TaskNode> node);    // 0x82178c08 (also called StartBillboardQuad)
void UpdateStripQuadWait(GuestPtr<framework::TaskNode> node);   // 0x82178c98
void UpdateStripQuadAlpha(GuestPtr<framework::TaskNode> node);  // 0x82178ce0 (also called UpdateBillboardQuadAlpha)
// The element a child quad draws: quad `index` of its strip's buffer; 0 when
// the strip has no buffer or the index lies outside 0..4.
GuestAddress StripQuadElements(GuestPtr<framework::TaskNode> quad);

// The billboard burst.
void SpawnBillboardBurst(GuestPtr<framework::TaskNode> emitter);  // 0x8217c3d0 (also called EmitCameraFacingSpray)
void SetUpBillboardQuad(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, int32_t index,
                        GuestPtr<framework::Float4> position, GuestPtr<framework::Matrix44> rotation,
                        GuestAddress intensitySource, float width, float height, float ownFactor);

// Bolts.
void SetUpLightningArc(GuestPtr<framework::TaskNode> node, uint32_t mode, GuestPtr<framework::Float4> start,
                       GuestPtr<framework::Float4> end, float step, float width, float budget, float param4,
                       GuestAddress fadeSource, float fadeFactor,
                       GuestPtr<RenderSet> set);              // 0x82178510 (also called InitBoltTask)
void StartBoltTask(GuestPtr<framework::TaskNode> node);       // 0x821785e0
void BuildLightningPath(GuestPtr<framework::TaskNode> node);  // 0x82177f78 (also called GenerateBoltPoints)
int32_t BuildRibbonStrip(GuestPtr<framework::TaskNode> node, GuestPtr<EffectElement> out, float width,
                         GuestPtr<framework::Float4> points, int32_t count);  // 0x82178258
void UpdateBoltTask(GuestPtr<framework::TaskNode> node);    // 0x8217bd30 (also called UpdateLightningArc)
void EmitBoltBranches(GuestPtr<framework::TaskNode> node);  // 0x8217bb18
// The bolt's fourth routine: the ribbon's alpha follows the intensity.
void UpdateArcFade(GuestPtr<framework::TaskNode> node);

// The flash and the manager.
void UpdateFlashEmitterTask(GuestPtr<framework::TaskNode> node);  // 0x8217c9d8 (also called UpdateQuadEmitter)
void EmitFlashFans(GuestPtr<framework::TaskNode> node);           // 0x8217c7c8
void UpdateStripManagerTask(GuestPtr<framework::TaskNode> node);  // 0x8217bf28

}  // namespace game::effects
