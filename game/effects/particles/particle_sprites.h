// Single-sprite particle tasks: the sprite animation counter, the fade, brightness and flare
// updaters, the pulse timer, spinning flakes, glows and the drip chain.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// The tick AdvanceSpriteAnim steps by this frame.
int32_t SpriteAnimTick();
// Also called InitFrameAnimation.
void InitSpriteAnim(GuestPtr<SpriteAnim> anim, uint8_t frameCount, uint8_t loopCount, float rate);  // 0x8217b018
void AdvanceSpriteAnim(GuestPtr<SpriteAnim> anim);  // 0x82177820 (also called StepFrameAnimation)

// Single-sprite updaters.
void UpdateSpriteFadeOut(GuestPtr<framework::TaskNode> node);     // 0x821779c0
void UpdateSpriteBrightness(GuestPtr<framework::TaskNode> node);  // 0x82177a30
void UpdateChainColourRamp(GuestPtr<framework::TaskNode> node);
void UpdateAlphaFromSource(GuestPtr<framework::TaskNode> node);  // 0x82179148 (also called DrawTimedSpriteTask)
void UpdateFlareElement(GuestPtr<framework::TaskNode> node);     // 0x8217a700 (also called UpdateScreenSpriteTask)

// The pulse timer (the strip host's update).
void UpdatePulseTimer(GuestPtr<framework::TaskNode> node);

// Flakes and glows.
void SetUpSpinningFlake(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set,
                        GuestPtr<framework::Float4> position,
                        GuestPtr<framework::Float4> direction);  // 0x82178d58 (also called InitFanSparkTask)
void UpdateFanSparkTask(GuestPtr<framework::TaskNode> node);     // 0x82178f28 (also called UpdateSpinningFlake)
void InitTimedSpriteTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set,
                         GuestPtr<framework::Float4> position, float width, float height,
                         GuestAddress level);                    // 0x82178fc8
void UpdateTimedSpriteTask(GuestPtr<framework::TaskNode> node);  // 0x821790e0

// The drip chain.
void SetupPointSparkLife(GuestPtr<framework::TaskNode> node);  // 0x82177b70 (also called ResetDripInterval)
void SetUpDripEmitter(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> formPoint,
                      GuestPtr<framework::Float4> landPoint,
                      GuestPtr<RenderSet> dataSet);  // 0x82177c90 (also called InitPointSparkTask)
// The start routine of the word task SpawnWordTask spawns.
void UpdatePointPairEmitter(GuestPtr<framework::TaskNode> node);  // 0x82177de8 (also called SpawnDripEmitters)
void UpdateDripEmitter(GuestPtr<framework::TaskNode> node);       // 0x8217ba50 (also called UpdatePointSparkTask)
void SetUpFallingDrop(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> formPoint,
                      GuestPtr<framework::Float4> landPoint, GuestPtr<RenderSet> dataSet);  // 0x8217b528
void UpdateFallingDrop(GuestPtr<framework::TaskNode> node);
void SetUpImpactSplash(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> position,
                       GuestPtr<RenderSet> dataSet, int32_t variant);
// The ripple of a drop that lands high.
void SetUpImpactRipple(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> position,
                       GuestPtr<RenderSet> dataSet);

}  // namespace game::effects
