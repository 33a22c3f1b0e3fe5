#include "game/render/shader_param_state.h"

namespace game::render {

GUEST_PENDING(ReleaseShaderByKey, (GuestPtr<ShaderParamState> state, GuestAddress key), state, key);

}  // namespace game::render
