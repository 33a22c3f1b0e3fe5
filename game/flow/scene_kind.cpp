// The scene kind.
#include "game/flow/scene_kind.h"

namespace game::flow {

GUEST_PENDING_AT(0x821D6210, SetSceneKindForMode, (GuestAddress kindWord, int32_t kind), kindWord, kind);

}  // namespace game::flow
