// Drawing one mesh in a view pass.
#include "game/render/model/mesh_draw.h"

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

// ---- still to be written with the mesh draws ------------------------------------------------
GUEST_PENDING_AT(0x822B50B8, BeginMeshDraw, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B54C8, BeginMeshDrawMode1, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B4080, EndMeshDraw, (GuestPtr<ModelMesh> mesh), mesh);
GUEST_PENDING_AT(0x822B68F0, DrawMeshPass, (GuestPtr<ModelMesh> mesh, uint32_t group), mesh, group);
GUEST_PENDING_AT(0x822B6980, DrawMeshGroupForBindings, (GuestPtr<ModelMesh> mesh, uint32_t group), mesh, group);
GUEST_PENDING_AT(0x822B6328, SelectBindingLights, (GuestPtr<ModelMesh> mesh), mesh);

}  // namespace game::render
