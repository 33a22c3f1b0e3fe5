#include "game/effects/character_effects.h"

namespace game::effects {

GUEST_PENDING(EmitGroundEffectAtFighterPoint, (GuestAddress fighter, int32_t point, int32_t unused, int32_t zero),
              fighter, point, unused, zero);
GUEST_PENDING(EmitGroundEffectUnderPoint, (GuestAddress fighter, int32_t point, int32_t unused, int32_t zero), fighter,
              point, unused, zero);
GUEST_PENDING(EmitGroundEffectAtBodyPoints,
              (GuestAddress fighter, int32_t kind, GuestAddress unused, int32_t value, float scale), fighter, kind,
              unused, value, scale);
GUEST_PENDING(SpawnScriptEffect,
              (GuestAddress fighter, int32_t effect, int32_t idWord, int32_t point, int32_t extra, int32_t extra2,
               int32_t zero),
              fighter, effect, idWord, point, extra, extra2, zero);
GUEST_PENDING(EmitGroundImpactEffect,
              (GuestAddress fighter, int32_t kind, int32_t strength, int32_t unused, int32_t fifth, float scale),
              fighter, kind, strength, unused, fifth, scale);
GUEST_PENDING(ComputeFighterPoint5, (GuestAddress fighter, int32_t unused), fighter, unused);
GUEST_PENDING(ShowFighterEffectText, (GuestAddress fighter, int32_t a, int32_t b, int32_t c, int32_t d), fighter, a, b,
              c, d);
GUEST_PENDING(ReleaseFighterLinkedObjects, (GuestAddress fighter), fighter);

// ---- reached by the sound front-end (not built yet) ----
GUEST_PENDING(PulseFighterVoiceActivity, (int32_t player), player);
GUEST_PENDING(GetStageSoundIndex, ());
GUEST_PENDING(IsGroundStateOffBase, (int32_t groundState), groundState);

// Reached by the computer opponent.
GUEST_PENDING_AT(0x8211AC78, BuildOpponentStageEdges, (int32_t code), code);
GUEST_PENDING_AT(0x8211AC68, GetOpponentStageEdgeProximity, (GuestAddress point), point);

}  // namespace game::effects
