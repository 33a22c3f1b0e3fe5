// Switching the shapes of a fighter's collision part block on and off, and
// the centre of a part.
#pragma once

#include <cstdint>

#include "game/fight/collision/collision_shapes.h"
#include "guest/kit.h"

namespace game::fight {

// The push-list shapes of one part id on (non-zero) or off; ids at or above
// the push list's id count change nothing.
// Also called SetFirstListPartFlagById.
void SetPushPartFlagById(GuestAddress partBlock, int32_t partId, int32_t on);  // 0x8215BC08
// The contact-list shapes of one part id on (non-zero) or off; ids at or
// above the contact list's id count change nothing.
void SetPartFlagById(GuestAddress partBlock, int32_t partId, int32_t on);  // 0x8215BC48
// Every contact-list shape on when its part id's bit is in the mask (ids with
// bit 0x40 always off).
void SetPartFlagsByMask(GuestAddress partBlock, uint64_t mask);  // 0x8215BC88
// The mean world position of the contact-list shapes of `partId` (enabled or
// not), and of their previous positions when `previousOut` is not 0; (0, 0, 0)
// when no shape has the id. w is not written.
void ComputePartCentroid(GuestAddress partBlock, int32_t partId, GuestPtr<Float4> currentOut,
                         GuestPtr<Float4> previousOut);  // 0x8215BCC8

}  // namespace game::fight
