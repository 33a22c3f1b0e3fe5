// Effect globals that the game flow sets up once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/effect_words.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {
struct Float4;
struct TaskNode;
}  // namespace game::framework

namespace game::effects {

// The effect direction words (kEffectDirectionUnitAddress, kEffectDirectionRawAddress), which
// the skeleton's particles read too, are game/records/effect_words.h.

// The routine at 0x82119468 (InitEffectGlobalsA) is SetUpEffectDrawLayers
// (effect_draw_layers.h); the one at 0x82121F70 (InitEffectGlobalsB) is
// ResetCharacterEffects (fighters/character_effects.h).
// The game-state gate of the fighter captions, CheckGameStateForEffects,
// is the on-screen text's (game/text/elements/caption_gate.h).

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
