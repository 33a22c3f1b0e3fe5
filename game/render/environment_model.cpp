// Environment model preparation.
#include "game/render/environment_model.h"

#include "game/render/model_instance.h"

namespace game::render {

GUEST_PENDING(PrepareEnvironmentModel, (GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context), model,
              context);

}  // namespace game::render
