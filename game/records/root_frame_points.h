// The fighters' root-frame points, which the effects' named points read and the
// stage ground rewrites: the game image's `RootFramePointTable`, and the point
// id of the contact midpoint.
#pragma once

#include <cstdint>

#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::effects {

using framework::Float4;

// `RootFramePointTable`: points 45..49 in the fighter's own frame, one entry
// per fighter index and a spare that holds the default. The stage ground
// rewrites the fighter entries of 45..48 (the extent points).
struct RootFramePointBlock {
    Float4 fighter[2];  // +0x00  per fighter index
    Float4 spare;       // +0x20  the default
};
static_assert(sizeof(RootFramePointBlock) == 48);

inline constexpr int32_t kFirstRootFramePoint = 45;
inline constexpr int32_t kRootFramePointCount = 5;
inline constexpr GuestAddress kRootFramePointTableAddress = 0x82502D30;
inline GuestPtr<RootFramePointBlock> RootFramePointFor(int32_t id) {
    return GuestPtr<RootFramePointBlock>(kRootFramePointTableAddress +
                                         48u * static_cast<uint32_t>(id - kFirstRootFramePoint));
}

// The point id halfway between bones 21 and 17.
inline constexpr int32_t kContactMidpoint = 268;

}  // namespace game::effects
