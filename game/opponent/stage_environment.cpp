// The stage environment.
#include "game/opponent/stage_environment.h"

namespace game::opponent {

GUEST_PENDING(ApplyStageEnvironment, (GuestAddress record, float unusedA, float unusedB), record, unusedA, unusedB);
GUEST_PENDING(ApplyStageEnvironmentEntry, (uint32_t unused, GuestAddress record), unused, record);
GUEST_PENDING(StoreEnvironmentOverride, (GuestAddress entry), entry);
GUEST_PENDING(GetEnvironmentKind5Item, (GuestAddress remembered, int32_t selector), remembered, selector);
GUEST_PENDING(GetEnvironmentKind2Item, (GuestAddress remembered, int32_t selector), remembered, selector);

GUEST_PENDING(SetDistanceCueNearStrength, (GuestAddress layerSet, float strength), layerSet, strength);
GUEST_PENDING(SetDistanceCueFarStrength, (GuestAddress layerSet, float strength), layerSet, strength);
GUEST_PENDING_AT(0x820FF090, InitEffectItemKind2,
                 (GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4, uint32_t order,
                  float firstAngle, float secondAngle, float scale),
                 descriptor, unused2, unused3, unused4, order, firstAngle, secondAngle, scale);
GUEST_PENDING_AT(0x820FF130, InitEnvironmentItemKind6,
                 (GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t tint, float firstOffset,
                  float secondOffset, float size),
                 descriptor, unused2, unused3, tint, firstOffset, secondOffset, size);

}  // namespace game::opponent
