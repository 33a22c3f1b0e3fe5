// Drawing one mesh in a view pass.
#include "game/render/model/mesh_draw.h"

#include <cmath>

#include "game/render/device_wrapper.h"
#include "game/render/model/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/transform_state.h"

namespace game::render {

uint32_t CollectMeshForPass(GuestPtr<ModelMesh> mesh, uint8_t nodeTest) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    const uint32_t g = GetRenderModeClass(wrapper);
    const uint32_t mode = wrapper->renderMode;
    ModelMesh& m = *mesh;
    m.queuedThisFrame[g] = 0;
    if (m.anyBindingShown == 0) return 0;
    if ((mode == 0 && m.passMode0 == 0) || (mode == 1 && m.passMode1 == 0) || (mode == 2 && m.passMode2 == 0)) return 0;
    const uint32_t inView = TestSphereVisible(wrapper, mesh.Address() + offsetof(ModelMesh, sphereCentre),
                                              mesh.Address() + offsetof(ModelMesh, viewDepth), 0);
    m.queuedThisFrame[g] = inView ? 1 : 0;
    if (!inView) return 0;
    GuestPtr<WordVector> queue(mesh.Address() + offsetof(ModelMesh, passQueues) + sizeof(ElementList) * g);
    VectorResizeWords(queue, 0);
    const WordVector& bindings = m.bindings.items;
    if (m.blendKind != 0 && m.owner && m.owner->word248 == 0 && VectorWordCount(bindings) != 0) {
        GuestPtr<MeshNodeBinding> first(Load32(bindings.begin));
        if (first) m.viewDepth = -static_cast<float>(static_cast<int32_t>(uint32_t(first->nodeIndex)));
    }
    m.queuedThisFrame[g] = 0;
    for (uint32_t i = 0; i < VectorWordCount(bindings); ++i) {
        GuestPtr<MeshNodeBinding> binding(Load32(bindings.begin + 4 * i));
        if (!binding) continue;
        const uint32_t f = binding->node ? uint32_t(binding->node->flags) : 0u;
        const bool tested = (f & kNodeActive) != 0 && (nodeTest == 0 ? (f & kNodeAncestorsActive) != 0
                                                                     : (f & (kNodeShown | kNodeAncestorsShown)) ==
                                                                           (kNodeShown | kNodeAncestorsShown));
        if (!tested) {
            binding->visible = 0;
            continue;
        }
        const uint32_t visible = TestSphereVisible(wrapper, binding.Address() + offsetof(MeshNodeBindingBase, sphere),
                                                   binding.Address() + offsetof(MeshNodeBinding, depthKey), 0);
        binding->visible = static_cast<uint8_t>(visible);
        if (visible == 1) {
            VectorAppendWord(queue, binding.Address() + offsetof(MeshNodeBinding, selfSlot));
            m.queuedThisFrame[g] = 1;
        }
    }
    return m.queuedThisFrame[g];
}
GUEST_ROUTINE_AT(0x822B7690, CollectMeshForPass);

void SelectBindingLights(GuestPtr<ModelMesh> mesh) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    const WordVector& bindings = mesh->bindings.items;
    for (uint32_t i = 0; i < VectorWordCount(bindings); ++i) {
        GuestPtr<MeshNodeBinding> b(Load32(bindings.begin + 4 * i));
        if (!b) continue;
        const uint32_t level = b->detailLevel;
        if (level == 0) {
            b->lightCount = 0;
            continue;
        }
        const uint32_t limit = level == 1 ? 2 : 4;
        GuestAddress slots = b.Address() + offsetof(MeshNodeBinding, lightSelection);
        GuestAddress weights = slots + 16;
        uint32_t n = 0, weakest = 0;
        bool haveWeakest = false;
        const float cx = b->base.sphere[0], cy = b->base.sphere[1], cz = b->base.sphere[2];
        const float radius = b->base.sphereRadius;
        for (uint32_t g = 0; g < 16; ++g) {
            if ((GetLocalLightEnabled(wrapper, g) & 0xFF) == 0) continue;
            const GuestAddress position = GetLocalLightPosition(wrapper, g);
            const float dx = LoadFloat(position) - cx, dy = LoadFloat(position + 4) - cy,
                        dz = LoadFloat(position + 8) - cz;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (radius + GetLocalLightRange(wrapper, g) < d) continue;
            const GuestAddress colour = GetSlotRecordAfterTwo(wrapper, g).Address();
            const float brightness =
                std::fmax(std::fmax(LoadFloat(colour), LoadFloat(colour + 4)), LoadFloat(colour + 8));
            float weight = brightness;
            if (d > radius) {
                const GuestAddress falloff = GetLocalLightAttenuation(wrapper, g);
                const float term = d * std::fmaf(LoadFloat(falloff), d, LoadFloat(falloff + 4));
                weight = brightness * (term > 0.0f ? term : 0.0f);
            }
            if (n < limit) {
                Store32(slots + 4 * n, g);
                StoreFloat(weights + 4 * n, weight);
                if (!haveWeakest || weight < LoadFloat(weights + 4 * weakest)) weakest = n, haveWeakest = true;
                ++n;
                continue;
            }
            if (LoadFloat(weights + 4 * weakest) < weight) {
                Store32(slots + 4 * weakest, g);
                StoreFloat(weights + 4 * weakest, weight);
                weakest = 0;
                for (uint32_t k = 1; k < limit; ++k)
                    if (LoadFloat(weights + 4 * k) < LoadFloat(weights + 4 * weakest)) weakest = k;
            }
        }
        b->lightCount = n;
        uint32_t mask = 0;
        for (uint32_t k = 0; k < n; ++k)
            if (Load32(slots + 4 * k) < 32) mask |= 1u << Load32(slots + 4 * k);
        b->lightMask = mask;
    }
}
GUEST_ROUTINE_AT(0x822B6328, SelectBindingLights);

// ---- still to be written with the mesh draws ------------------------------------------------
GUEST_PENDING_AT(0x822B50B8, BeginMeshDraw, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B54C8, BeginMeshDrawMode1, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B4080, EndMeshDraw, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B68F0, DrawMeshPass, (GuestPtr<ModelMesh> mesh, uint32_t group), mesh, group);
GUEST_PENDING_AT(0x822B6980, DrawMeshGroupForBindings, (GuestPtr<ModelMesh> mesh, uint32_t group), mesh, group);

}  // namespace game::render
