// The character-bound effects that the sound and effect commands of a
// fighter's motions request: ground effects at its points, script effects,
// positional sound 23 and effect texts; and the release of the objects linked
// to a fighter.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::effects {

// Address unknown. A negative surface kind means the ground the fighter
// stands on.
void EmitGroundEffectAtFighterPoint(GuestAddress fighter, int32_t point, int32_t unused, int32_t zero);
void EmitGroundEffectUnderPoint(GuestAddress fighter, int32_t point, int32_t unused, int32_t zero);
void EmitGroundEffectAtBodyPoints(GuestAddress fighter, int32_t kind, GuestAddress unused, int32_t value, float scale);
// `idWord` may carry the flags 0x1000, 0x8000, 0x5000 or 0x7000.
void SpawnScriptEffect(GuestAddress fighter, int32_t effect, int32_t idWord, int32_t point, int32_t extra,
                       int32_t extra2, int32_t zero);
void EmitGroundImpactEffect(GuestAddress fighter, int32_t kind, int32_t strength, int32_t unused, int32_t fifth,
                            float scale);
void ComputeFighterPoint5(GuestAddress fighter, int32_t unused);
// Also called ShowVoiceSubtitle (fighter, text index + 1, frames, -1, -1).
void ShowFighterEffectText(GuestAddress fighter, int32_t a, int32_t b, int32_t c, int32_t d);
// Lets go of the fighter's fifteen linked objects.
void ReleaseFighterLinkedObjects(GuestAddress fighter);

// ---- reached by the sound front-end (not built yet) ----
// Adds 5 plus a random 0..3 to the player's talk counter when the voice-activity object exists.
void PulseFighterVoiceActivity(int32_t player);  // address unknown
// The flat index of the current stage: kinds below 12 themselves, 12..16 their variants' ranges, others 0.
int32_t GetStageSoundIndex();  // address unknown
// 1 when the ground state differs from the current stage's base ground byte, else 0.
int32_t IsGroundStateOffBase(int32_t groundState);  // address unknown

// Reached by the computer opponent.
// Builds the stage-edge record for a stage code (stage variant x 256 + stage kind).
void BuildOpponentStageEdges(int32_t code);  // guest 0x8211AC78
// How near the point (four floats) stands to the stage's edge; 0 out of reach.
float GetOpponentStageEdgeProximity(GuestAddress point);  // guest 0x8211AC68

}  // namespace game::effects
