// A material's shader variants: the two variant keys from its flag words, the
// mesh drawn and the device's state, and the shaders bound for them.
#include "game/render/materials/param_block_shaders.h"

#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/shader_param_state.h"

namespace game::render {

namespace {

uint8_t WrapperByte(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t offset) {
    return Load8(wrapper.Address() + offset);
}

}  // namespace

void SelectShaderVariants(GuestPtr<ParamBlockObject> block, GuestPtr<ModelMesh> mesh, uint32_t extraA, uint32_t extraB,
                          GuestAddress keyA, GuestAddress keyB) {
    uint32_t v = extraA | uint32_t(block->flagsA);
    uint32_t w = extraB | uint32_t(block->flagsB);
    if (mesh) {
        if (IsMeshBlended(mesh)) v |= 4;
        if (v & 8) {
            if (GetMeshPassOwnerWord132(mesh) == 2) {
                const GuestAddress p = GetMeshBindingBlock80(mesh);
                const uint32_t q = p != 0 ? Load32(p) : 0;
                if (q != 0) w |= q < 3 ? 4u : 8u;
            } else {
                v = (v & ~8u) | 1u;
                w &= ~2u;
            }
        }
        if (GetMeshPassOwnerWord132(mesh) == 0) {
            v &= ~0x10u;
            w &= ~0x20000u;
        }
        if ((v & 0x100) == 0) {
            GuestAddress binding = mesh->drawnBinding;
            if (binding == 0 && platform::VectorWordCount(mesh->bindings.items) != 0)
                binding = Load32(mesh->bindings.items.begin);
            // Departure: a mesh without bindings has no node to ask (the console read
            // past the empty vector).
            GuestPtr<SceneNode> node =
                binding ? GuestPtr<MeshNodeBinding>(binding)->node : GuestPtr<SceneNode>(nullptr);
            if (node && (node->flags & kNodeIdentity)) v |= 0x2000;
        }
    }
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    switch (uint32_t(wrapper->renderMode)) {
        case 1:
            v = (v & ~0xD88F9u) | 0x20u;
            w = (w & ~0x37BD3u) | 0x20u;
            if (mesh && mesh->alphaSwitch) w |= 1;
            break;
        case 2:
            v &= ~0x100D8u;
            if (WrapperByte(wrapper, 263)) v |= 0x4000;
            w &= ~0x279D2u;
            break;
        case 3:
            v = (v & ~0x188D9u) | 0x1000u;
            w = (w & ~0x27BD3u) | 0x400u;
            break;
        default:
            break;
    }
    if (WrapperByte(wrapper, 253) == 0) {
        v &= ~9u;
        w &= ~0x3912u;
    }
    const GuestAddress shadow = wrapper->shadowSetup.Address();
    if (WrapperByte(wrapper, 255) == 0 || shadow == 0 || Load32(shadow + 96) == 0) {
        v &= ~0x10u;
        w &= ~0x20000u;
    }
    if (WrapperByte(wrapper, 260) == 0) {
        v &= ~0x800u;
        w &= ~0x200u;
    }
    if (WrapperByte(wrapper, 261) == 0 || wrapper->word0B90 == 0) {
        v &= ~0x80u;
        w &= ~0x80u;
    }
    if (w & 0x4000) w = 0x4000;
    if (w & 0x10000) w &= 0xFFFF0000u;
    Store32(keyA, (v & 0x10000) ? 0x10000u : v);
    Store32(keyB, w);
}
GUEST_ROUTINE_AT(0x822ABB70, SelectShaderVariants);

uint32_t BindParamBlockShaders(GuestPtr<ParamBlockObject> block, GuestPtr<ModelMesh> mesh, uint32_t extraA,
                               uint32_t extraB) {
    GuestStackFrame frame(8);
    const GuestAddress keys = frame.Take(8, 4);
    SelectShaderVariants(block, mesh, extraA, extraB, keys, keys + 4);
    GuestPtr<ShaderParamState> state = ShaderParams();
    if (extraA != 0xFFFFFFFFu) {
        const GuestAddress record = FindVertexShaderEntry(state, Load32(keys));
        block->shaderA = SetShaderByKey(state, record, mesh.Address(), block.Address());
        if (block->shaderA == 0) return 0;
    }
    if (extraB == 0xFFFFFFFFu) return 1;
    const GuestAddress record = FindPixelShaderEntry(state, Load32(keys + 4));
    block->shaderB = SetShaderByKey(state, record, mesh.Address(), block.Address());
    return block->shaderB != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x822ABDC0, BindParamBlockShaders);

GuestAddress FindShaderAForKey(GuestAddress, uint32_t key) {
    GuestPtr<ShaderParamState> state = ShaderParams();
    return FindShaderByKey(state, FindVertexShaderEntry(state, key));
}
GUEST_ROUTINE_AT(0x822AB140, FindShaderAForKey);

GuestAddress FindShaderBForKey(GuestAddress, uint32_t key) {
    GuestPtr<ShaderParamState> state = ShaderParams();
    return FindShaderByKey(state, FindPixelShaderEntry(state, key));
}
GUEST_ROUTINE_AT(0x822AB180, FindShaderBForKey);

}  // namespace game::render
