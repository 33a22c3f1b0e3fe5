// The effects' shared scratch arrays: guest arrays of the effects data page,
// each used by one routine at a time (the renderer or trail that is being
// processed), never kept from one object to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math_routines.h"
#include "guest/kit.h"

namespace game::effects {

inline constexpr uint32_t kRibbonScratchLength = 24;

struct EffectScratchPage {
    // The ribbon renderer (types 12 and 13): the unrolled path (then the
    // curve points in view space), the curve in world space, the two edges.
    framework::Float4 ribbonPath[kRibbonScratchLength];   // +0x000
    framework::Float4 ribbonCurve[kRibbonScratchLength];  // +0x180
    framework::Float4 ribbonEdgeA[kRibbonScratchLength];  // +0x300
    framework::Float4 ribbonEdgeB[kRibbonScratchLength];  // +0x480
};
static_assert(offsetof(EffectScratchPage, ribbonCurve) == 0x180 && offsetof(EffectScratchPage, ribbonEdgeB) == 0x480);
static_assert(sizeof(EffectScratchPage) == 0x600);

inline constexpr GuestAddress kEffectScratchPageAddress = 0x1BF10000;
inline GuestPtr<EffectScratchPage> EffectScratch() { return GuestPtr<EffectScratchPage>(kEffectScratchPageAddress); }

}  // namespace game::effects
