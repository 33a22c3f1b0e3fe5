// Effect globals that the game flow sets up once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/platform/image_constants.h"
#include "game/effects/stage/force_fields.h"

namespace game::framework {
struct Float4;
struct TaskNode;
}  // namespace game::framework

namespace game::effects {

// The last vector handed to EffectEmitterHelperA (all four lanes), and its
// unit direction, or (0, 0, 0, 1) when it was too short. The skeleton's
// particles read them as their force vector and direction.
inline constexpr GuestAddress kEffectDirectionUnitAddress = 0x8257600C;
inline constexpr GuestAddress kEffectDirectionRawAddress = 0x8257601C;

// ---- render sets ----

// A set record of an effect's image data: a header (byte +1 the number of
// words, byte +2 the number of entries), a word table and a table of
// 32-byte entries.
struct RenderSet {
    be<uint32_t> header;   // +0x00  0: an empty set
    be<uint32_t> words;    // +0x04
    be<uint32_t> entries;  // +0x08  entry i at entries + 32 i
};
static_assert(offsetof(RenderSet, words) == 4 && offsetof(RenderSet, entries) == 8);
static_assert(sizeof(RenderSet) == 12);

}  // namespace game::effects
