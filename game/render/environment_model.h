// Environment model preparation: what each listed model does before its
// meshes are collected (node matrices, window factors, node scripts, texture
// animations, the model's own update).
#pragma once

#include "game/render/render_setup_list.h"
#include "guest/kit.h"

namespace game::render {

struct ModelInstance;

void PrepareEnvironmentModel(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context);

}  // namespace game::render
