// A material's shader variants: the two variant keys from its flag words, the
// mesh drawn and the device's state, and the shaders bound for them.
#pragma once

#include "game/render/materials/param_block.h"
#include "guest/kit.h"

namespace game::render {

// Turns the block's flag words, the two extra words, the mesh (or 0) and the
// device's pass state into the two shader variant keys, stored big-endian at
// `keyA` and `keyB`. Also called SelectMaterialPrograms (guest 0x822ABB70).
void SelectShaderVariants(GuestPtr<ParamBlockObject> block, GuestPtr<ModelMesh> mesh, uint32_t extraA, uint32_t extraB,
                          GuestAddress keyA, GuestAddress keyB);
// Slot 6 of the block's class: binds the variants' shaders into shaderA and
// shaderB (an extra word of -1 leaves that stage); 1 when the requested ones
// were bound. Also called BindMaterialPrograms (guest 0x822ABDC0).
uint32_t BindParamBlockShaders(GuestPtr<ParamBlockObject> block, GuestPtr<ModelMesh> mesh, uint32_t extraA,
                               uint32_t extraB);
// The shader already made for a key's record, or 0 (guest 0x822AB140, 0x822AB180).
GuestAddress FindShaderAForKey(GuestAddress self, uint32_t key);
GuestAddress FindShaderBForKey(GuestAddress self, uint32_t key);

}  // namespace game::render
