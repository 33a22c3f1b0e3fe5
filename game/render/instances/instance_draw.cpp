// The per-frame work of a model instance: lights, texture animations, node
// links and the CPU-skinned mesh draw.
#include "game/framework/math/math_angle.h"
#include "game/records/image_constants.h"
#include "game/render/instances/instance_draw.h"

#include <cstring>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/instances/environment_model.h"
#include "game/render/mesh/geometry_storage.h"
#include "game/render/mesh/mesh_draw.h"
#include "game/render/model/model_resource.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/node_transform.h"
#include "game/render/materials/param_block.h"
#include "game/render/model/scene_node.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/model_instance.h"
#include "game/render/instances/node_anim_script.h"
#include "game/render/frame/render_pass.h"
#include "game/render/device/transform_state.h"
#include "game/platform/word_vector.h"

namespace game::render {

using framework::Float4;
using framework::Matrix44;
using framework::native::Fnmsub;

// ---- lights -------------------------------------------------------------------------------

void ApplyLightSet(GuestPtr<RenderGlobals> globals, GuestPtr<LightOutputBlock> set) {
    const GuestPtr<RenderDeviceWrapper> w(globals->device);
    const float k1 = LoadFloat(kLightDirectionScaleAddress), k2 = LoadFloat(image::kLocalLightDistance);
    const float range = LoadFloat(image::kLocalLightRange);
    // Each slot's direction scaled by k1 (the directional lights' and the
    // local lights' direction), the local lights' position that times k2.
    framework::native::Vec4 directions[4], positions[2];
    for (uint32_t i = 0; i < 4; ++i) {
        const Float4& v = set->slotDirection[i];
        directions[i] = {k1 * static_cast<float>(v.x), k1 * static_cast<float>(v.y), k1 * static_cast<float>(v.z),
                         0.0f};
    }
    for (uint32_t k = 0; k < 2; ++k) {
        const framework::native::Vec4& d = directions[2 + k];
        positions[k] = {k2 * d.x, k2 * d.y, k2 * d.z, 0.0f};
    }
    SetLightSetLights(w, directions, positions, range, set.Address() + offsetof(LightOutputBlock, slotColour));
    const Float4 ambient = set->ambient;
    w->transform.ambient[0] = ambient.x;
    w->transform.ambient[1] = ambient.y;
    w->transform.ambient[2] = ambient.z;
}
GUEST_ROUTINE(ApplyLightSet);

// ---- texture animations -------------------------------------------------------------------

void UpdateInstanceUvAnimation(GuestPtr<ModelInstance> instance) {
    const GuestAddress records = instance->textureAnims;
    const GuestPtr<VmpBlock> vmp = instance->vmp;
    if (records == 0 || !vmp || vmp->textureAnimCount == 0 || !instance->model) return;
    const platform::WordVector& textures = instance->model->elementLists[kTextureList].items;
    for (uint32_t i = 0; i < vmp->textureAnimCount; ++i) {
        const GuestPtr<TextureAnimRecord> rec(records + sizeof(TextureAnimRecord) * i);
        const uint32_t kind = TextureAnimKind(rec);
        if (kind == 0 || i >= platform::VectorWordCount(textures)) continue;
        const GuestPtr<TextureEntry> m(Load32(textures.begin + 4 * i));
        if (!m) continue;
        float u, v;
        const float a = rec->stepU, b = rec->stepV;
        if (kind == kTextureAnimScroll) {
            SetTextureEntryWrap(m, 1, 1);
            u = a * static_cast<float>(rec->a);
            v = Fnmsub(b, rec->b, 1.0f);
        } else if (kind == kTextureAnimCell) {
            const int32_t n = ConvertToS32Saturating(static_cast<double>(static_cast<float>(rec->a)));
            const int32_t perRow = static_cast<int32_t>(static_cast<uint32_t>(rec->param));
            const int32_t row = DivS32(n, perRow);
            const int32_t column = static_cast<int32_t>(static_cast<uint32_t>(n) -
                                                        static_cast<uint32_t>(row) * static_cast<uint32_t>(perRow));
            SetTextureEntryWrap(m, 1, 1);
            u = a * static_cast<float>(column);
            v = Fnmsub(b, static_cast<float>(row), 1.0f);
        } else {
            uint32_t bits = rec->param;
            float amplitude;
            std::memcpy(&amplitude, &bits, 4);
            const float su = framework::AngleSin(rec->a);
            SetTextureEntryWrap(m, 1, 1);
            u = a * su * amplitude;
            const float sv = framework::AngleSin(rec->a);
            v = Fnmsub(b * sv, amplitude, 1.0f);
        }
        m->uvOffset[0] = u;
        m->uvOffset[1] = v;
    }
}
GUEST_ROUTINE(UpdateInstanceUvAnimation);

// ---- node links ---------------------------------------------------------------------------

namespace {

constexpr uint32_t kMaterialAlphaOffset = offsetof(ParamBlockObject, colour0) + 12;

// The draw groups of the mesh carrying a linked node (none without one).
template <typename Visit>
void ForEachGroup(GuestAddress mesh, Visit visit) {
    if (mesh == 0) return;
    const platform::WordVector& groups = GuestPtr<ModelMesh>(mesh)->drawGroups.items;
    for (uint32_t g = 0; g < platform::VectorWordCount(groups); ++g)
        if (const GuestAddress group = Load32(groups.begin + 4 * g)) visit(GuestPtr<MeshDrawGroup>(group));
}

}  // namespace

void UpdateInstanceLinks(GuestPtr<ModelInstance> instance, GuestPtr<EnvironmentContext> options) {
    const GuestPtr<VmpBlock> vmp = instance->vmp;
    if (!instance->links || !vmp) return;
    GuestStackFrame frame(2 * sizeof(Matrix44) + 16);
    const GuestPtr<Matrix44> m = frame.Alloc<Matrix44>(), m2 = frame.Alloc<Matrix44>();
    const GuestPtr<be<float>> weight = frame.Alloc<be<float>>();
    for (uint32_t k = 0; k < vmp->linkCount; ++k) {
        const LinkSlot& slot = instance->links[k];
        const GuestPtr<SceneNode> first(slot.nodes[0]);
        if (!first) continue;  // its names found nothing in the model
        uint32_t nodes = 1;
        while (nodes < 8 && slot.nodes[nodes] != 0) ++nodes;
        *weight = 1.0f;
        UpdateNodeLocalMatrix(first, 1);
        UpdateNodeLocalMatrix(first, 0);
        std::memcpy(HostPtr(m.Address()), HostPtr(first.Address() + offsetof(SceneNode, localMatrix)),
                    sizeof(Matrix44));
        if (const GuestAddress script = slot.script)
            RunNodeAnimScript(instance, options, script, m, framework::FloatPtr(weight.Address()));
        std::memcpy(HostPtr(m2.Address()), HostPtr(m.Address()), sizeof(Matrix44));
        const float w = *weight;
        for (uint32_t i = 0; i < nodes; ++i) {
            const GuestPtr<SceneNode> node(slot.nodes[i]);
            const GuestAddress mesh = slot.meshes[i];
            if (w == 0.0f) {
                SetObjectFlagBit0(node, 0);
            } else if (w < 0.0f) {
                uint32_t opaque = 0;
                ForEachGroup(mesh, [&](GuestPtr<MeshDrawGroup> group) {
                    const GuestAddress material = group->materialOverride;
                    if (material == 0) return;
                    const GuestPtr<VmpMaterialEntry> entry(GuestPtr<InstanceMaterial>(material)->entry);
                    if (entry && entry->blendType == 0) opaque = 1;
                    StoreFloat(material + kMaterialAlphaOffset, 1.0f);
                });
                SetObjectFlagBit0(node, opaque);
                SetNodeLocalMatrix(node, m2, 1);
            } else {
                SetObjectFlagBit0(node, 1);
                SetNodeLocalMatrix(node, m2, 1);
                ForEachGroup(mesh, [&](GuestPtr<MeshDrawGroup> group) {
                    GuestAddress material = group->materialOverride;
                    if (material == 0) material = group->material;
                    if (material != 0) StoreFloat(material + kMaterialAlphaOffset, w);
                });
            }
        }
    }
}
GUEST_ROUTINE(UpdateInstanceLinks);

// ---- the CPU-skinned draw -----------------------------------------------------------------

namespace {

constexpr uint32_t kBatchVertexSize = 56;

bool TriangleValid(GuestAddress triangle, uint32_t vertexCount) {
    if (triangle == 0) return false;
    for (uint32_t c = 0; c < 3; ++c)
        if (Load16(triangle + 2 * c) >= vertexCount) return false;
    return true;
}

}  // namespace

uint32_t DrawPartSlot(GuestPtr<InstanceMesh> part) {
    const GuestPtr<ModelMesh> o = part->mesh;
    const GuestPtr<CpuSkinMesh> skin = part->skin;
    if (!o) return 0;
    if (!skin) {
        const uint8_t draw = BeginChildDraw(o);
        if (draw == 0) return draw;
        SetChildDrawState(o, 0);
        return DrawChildObject(o);
    }
    GuestAddress material = 0;
    if (platform::VectorWordCount(o->drawGroups.items) != 0) {
        if (const GuestAddress group = Load32(o->drawGroups.items.begin)) {
            material = Load32(group + offsetof(MeshDrawGroup, materialOverride));
            if (material == 0) material = Load32(group);
        }
    }
    const GuestAddress texture = material ? GetLinkTexture(GuestPtr<ParamBlockObject>(material)) : 0;
    const GuestPtr<RenderGlobals> globals = RenderGlobalsBlock();
    globals->passOpen = 0;
    // Triangles naming a vertex past the copy are left out.
    const uint32_t vertexCount = skin->vertexCount;
    const GuestAddress vertices = skin->drawableVertices;
    const platform::WordVector& order = skin->triangleOrder;
    const uint32_t triangles = platform::VectorWordCount(order);
    uint32_t valid = 0;
    for (uint32_t t = 0; t < triangles; ++t) valid += TriangleValid(Load32(order.begin + 4 * t), vertexCount);
    GuestAddress out = BeginPrimitiveBatch(globals, 2, static_cast<int32_t>(3 * valid));
    if (out != 0) {
        for (uint32_t t = 0; t < triangles; ++t) {
            const GuestAddress triangle = Load32(order.begin + 4 * t);
            if (!TriangleValid(triangle, vertexCount)) continue;
            for (uint32_t c = 0; c < 3; ++c) {
                const uint8_t* src = HostPtr(vertices + kSkinVertexSize * Load16(triangle + 2 * c));
                uint8_t* dst = HostPtr(out);
                std::memcpy(dst, src, 16);
                std::memcpy(dst + 16, src + 32, 16);
                std::memcpy(dst + 32, src + 16, 16);
                std::memcpy(dst + 48, src + 48, 8);
                out += kBatchVertexSize;
            }
        }
        const bool keyed = o->keyFlagA != 0;
        if (material != 0) CallVirtual<uint32_t>(material, 6, 0u, keyed ? 0xA010u : 0xA000u, keyed ? 0x20000u : 0u);
        DrawPrimitiveBatch(globals, 4, 1, GuestPtr<Matrix44>(), texture, 1, 0);
    }
    globals->passOpen = 1;
    return 1;
}
GUEST_ROUTINE(DrawPartSlot);

}  // namespace game::render
