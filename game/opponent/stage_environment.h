// The stage environment: the distance cue of the layer set and the item
// descriptors of the environment.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// Clamp the strength to 0..1 and store it with its scaled copy in the layer
// set (the light environment).
void SetDistanceCueNearStrength(GuestAddress layerSet, float strength);
void SetDistanceCueFarStrength(GuestAddress layerSet, float strength);
// Sets up a kind-2 item descriptor (a light of type 2); the order byte is the
// fifth integer argument. Also called SetUpSpriteDescriptorAlt.
void InitEffectItemKind2(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4, uint32_t order,
                         float firstAngle, float secondAngle, float scale);  // 0x820FF090
// Sets up a kind-6 item descriptor (a sprite): the tint's complement, the
// fractional parts of the two offsets and the size; the tint is the fourth
// integer argument. Also called SetUpSpriteDescriptor.
void InitEnvironmentItemKind6(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t tint,
                              float firstOffset, float secondOffset, float size);  // 0x820FF130

}  // namespace game::opponent
