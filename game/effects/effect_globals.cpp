// Effect globals.
#include "game/effects/effect_globals.h"

namespace game::effects {

GUEST_PENDING_AT(0x8211c0f0, EffectEmitterHelperA, (GuestPtr<framework::Float4> v), v);

GUEST_PENDING_AT(0x8211fd00, ApplyStageEffectWords, ());
GUEST_PENDING_AT(0x82121C98, CheckGameStateForEffects, ());
GUEST_PENDING_AT(0x82121F70, InitEffectGlobalsB, ());

GUEST_PENDING(InitEffectSystem, ());
GUEST_PENDING(AppendTimingMarkerNow, (GuestAddress log, uint32_t colour, uint32_t kind), log, colour, kind);

}  // namespace game::effects
