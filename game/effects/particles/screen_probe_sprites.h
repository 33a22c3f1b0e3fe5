// The screen-probe fader (the model-point effect) with its orbit and screen sprites, the ground
// rings of a chain and the spin sprite's set-up.
#pragma once

#include "game/effects/particles/particle_effects.h"
#include "guest/kit.h"

namespace game::effects {

// The caption window's fixed value (an image float), the depth of the
// screen-probe fader's anchor. Also called GetFixedPanelValue.
float GetCaptionWindowConstant();  // 0x82174DC0
// The screen-probe fader, its sprites, rings and spin sprites. Also called
// SetUpModelPointChild.
void InitScreenSpriteTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set, int32_t texture, float size,
                          float a, float b, GuestPtr<framework::Float4> position, uint32_t word);  // 0x8217a620
// Also called SetUpModelPointSprite.
void InitOrbitSpriteTask(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set,
                         GuestPtr<framework::Float4> position, GuestPtr<be<float>> sizes,
                         GuestAddress level);                    // 0x8217a8d8
void UpdateOrbitSpriteTask(GuestPtr<framework::TaskNode> node);  // 0x8217a9b0
// Also called InitScreenProbeFader.
void SetUpModelPointEffect(GuestPtr<framework::TaskNode> node, GuestPtr<RenderSet> set);  // 0x8217abe8
void UpdateScreenProbeFader(GuestPtr<framework::TaskNode> node);                          // 0x8217ae88
GuestPtr<framework::TaskNode> SpawnModelPointEffect(GuestPtr<RenderSet> set,
                                                    GuestPtr<framework::TaskNode> parent);           // 0x8217af58
void Mat44FromTranslation(GuestPtr<framework::Matrix44> out, GuestPtr<framework::Float4> position);  // 0x8217afb8
// Sets up a ring of a chain: its centre, set and the rings still to come
// (its scales and lifetime come from data not described yet).
void InitRingChainTask(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> centre, GuestPtr<RenderSet> set,
                       int32_t count);                         // 0x8217b078
void UpdateRingChainTask(GuestPtr<framework::TaskNode> node);  // 0x8217b1d8
void InitSpinSpriteTask(GuestPtr<framework::TaskNode> node, GuestPtr<framework::Float4> position,
                        GuestPtr<RenderSet> set);  // 0x8217b3b0

}  // namespace game::effects
