// The light environment.
#include "game/framework/light_environment.h"

namespace game::framework {

GUEST_PENDING(ApplyEnvironmentFog, (GuestAddress env), env);

}  // namespace game::framework
