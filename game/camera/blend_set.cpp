// The camera blend set.
#include "game/camera/blend_set.h"

namespace game::camera {

GUEST_PENDING_AT(0x82202268, GetDominantCameraKind, (GuestAddress blendSet), blendSet);
GUEST_PENDING(UpdateBlendSet, (GuestAddress blendSet), blendSet);

}  // namespace game::camera
