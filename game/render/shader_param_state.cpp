#include "game/render/shader_param_state.h"

namespace game::render {

GUEST_PENDING(GetShaderParamState, ());
GUEST_PENDING(ReleaseShaderByKey, (GuestPtr<ShaderParamState> state, GuestAddress key), state, key);
GUEST_PENDING(AddShaderByName,
              (GuestPtr<ShaderParamState> state, uint32_t type, GuestAddress data, uint32_t nameIndex,
               GuestAddress name),
              state, type, data, nameIndex, name);
GUEST_PENDING(ClearCurrentShaders, (GuestPtr<ShaderParamState> state), state);
GUEST_PENDING(EndFrameShaders, (GuestPtr<ShaderParamState> state), state);

}  // namespace game::render
