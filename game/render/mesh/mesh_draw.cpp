// Drawing one mesh in a view pass.
#include "game/records/image_constants.h"
#include "game/render/mesh/mesh_draw.h"

#include <cmath>

#include "game/render/device/device_wrapper.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/model_resource.h"
#include "game/render/mesh/bone_palette.h"
#include "game/render/model/morph_targets.h"
#include "game/render/model/node_transform.h"
#include "game/render/materials/param_block.h"
#include "game/render/render_math.h"
#include "game/render/device/transform_state.h"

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
    GuestPtr<platform::WordVector> queue(mesh.Address() + offsetof(ModelMesh, passQueues) + sizeof(ElementList) * g);
    platform::VectorResizeWords(queue, 0);
    const platform::WordVector& bindings = m.bindings.items;
    if (m.blendKind != 0 && m.owner && m.owner->word248 == 0 && platform::VectorWordCount(bindings) != 0) {
        GuestPtr<MeshNodeBinding> first(Load32(bindings.begin));
        if (first) m.viewDepth = -static_cast<float>(static_cast<int32_t>(uint32_t(first->nodeIndex)));
    }
    m.queuedThisFrame[g] = 0;
    for (uint32_t i = 0; i < platform::VectorWordCount(bindings); ++i) {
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
            platform::VectorAppendWord(queue, binding.Address() + offsetof(MeshNodeBinding, selfSlot));
            m.queuedThisFrame[g] = 1;
        }
    }
    return m.queuedThisFrame[g];
}
GUEST_ROUTINE_AT(0x822B7690, CollectMeshForPass);

void SelectBindingLights(GuestPtr<ModelMesh> mesh) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    const platform::WordVector& bindings = mesh->bindings.items;
    for (uint32_t i = 0; i < platform::VectorWordCount(bindings); ++i) {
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

// ---- the per-mesh set-up and the group draws ---------------------------------------------

namespace {

GuestPtr<RenderDeviceWrapper> Wrapper() {
    GuestPtr<GraphicsRoot> root = GraphicsRootRecord();
    return root ? root->wrapper : GuestPtr<RenderDeviceWrapper>(nullptr);
}

GuestPtr<platform::WordVector> PassQueue(GuestPtr<ModelMesh> mesh, uint32_t passClass) {
    return GuestPtr<platform::WordVector>(mesh.Address() + offsetof(ModelMesh, passQueues) +
                                          sizeof(ElementList) * passClass);
}

// The binding at the head of a pass queue (its entries are self slots), or 0
// for an empty queue.
GuestAddress FirstQueued(GuestPtr<ModelMesh> mesh, uint32_t passClass) {
    const platform::WordVector& queue = *PassQueue(mesh, passClass);
    return platform::VectorWordCount(queue) != 0 ? Load32(Load32(queue.begin)) : 0u;
}

// Sends a world matrix to a transform slot: packed positions (component
// type 5 or less) take the storage's decode matrix first.
void SendWorldMatrix(GuestPtr<RenderDeviceWrapper> wrapper, GuestPtr<GeometryStorage> storage, uint32_t slot,
                     GuestAddress world) {
    if (storage && storage->typeCodes[0] <= 5) {
        GuestStackFrame frame(sizeof(Matrix44));
        GuestPtr<Matrix44> product(frame.Take(sizeof(Matrix44), 16));
        Mat44MultiplyVector(product, GuestPtr<Matrix44>(storage.Address() + offsetof(GeometryStorage, decodeMatrix)),
                            GuestPtr<Matrix44>(world));
        SetTransformMatrix(wrapper, slot, product);
        return;
    }
    SetTransformMatrix(wrapper, slot, GuestPtr<Matrix44>(world));
}

GuestAddress NodeWorld(GuestPtr<SceneNode> node) { return node.Address() + offsetof(SceneNode, worldMatrix); }

GuestAddress GroupMaterial(GuestPtr<MeshDrawGroup> group) {
    return group->materialOverride != 0 ? GuestAddress(group->materialOverride) : GuestAddress(group->material);
}

GuestPtr<MeshDrawGroup> Group(GuestPtr<ModelMesh> mesh, uint32_t index) {
    return GuestPtr<MeshDrawGroup>(Load32(mesh->drawGroups.items.begin + 4 * index));
}

// Binds a material's shaders for the mesh (slot 6 of its class); a refusal
// clears the selection.
bool SelectMaterial(GuestPtr<ModelMesh> mesh, GuestAddress material, uint32_t keyA, uint32_t keyB, int32_t group) {
    const uint8_t accepted = CallVirtual<uint8_t>(material, kParamBlockSlotBindShaders, mesh.Address(), keyA, keyB);
    ModelMesh& m = *mesh;
    if (accepted == 0) {
        m.drawnBinding = 0;
        m.appliedMaterial = 0;
        m.appliedGroup = -1;
        return false;
    }
    m.appliedMaterial = material;
    m.appliedGroup = group;
    return true;
}

// The morph set a binding draws with: its skeleton's set, else the mesh's
// own for the mesh's first binding when the binding has no skeleton.
GuestAddress BindingMorphSet(GuestPtr<ModelMesh> mesh, GuestPtr<MeshNodeBinding> binding) {
    if (!binding) return 0;
    if (binding->skeleton != 0) return Load32(binding->skeleton);
    const platform::WordVector& bindings = mesh->bindings.items;
    if (platform::VectorWordCount(bindings) != 0 && Load32(bindings.begin) == binding.Address())
        return mesh->pblElement;
    return 0;
}

// The instanced-palette draw: as many of the group's equal per-bone blocks
// of indices as bones were written into the palette.
uint32_t DrawPaletteBlocks(GuestPtr<ModelMesh> mesh, GuestPtr<MeshDrawGroup> group) {
    const uint32_t written = Load32(kBonePaletteCountAddress);
    const uint32_t bones = platform::VectorWordCount(mesh->bones.items);
    // Departure: the console divided by the bone count without a test; a mesh with the
    // palette flag and no bones draws nothing here.
    if (written == 0 || bones == 0) return 0;
    return DrawGeometryStorage(mesh->storage, group->mode, group->firstIndex, (group->indexCount / bones) * written,
                               group->minVertex, group->maxVertex);
}

// The render states of a mesh by render mode (`BeginMeshDraw` only).
void SetMeshStates(GuestPtr<RenderDeviceWrapper> wrapper, const ModelMesh& m) {
    const uint32_t mode = wrapper->renderMode;
    if (mode == 3) {
        SetColourWriteMask(wrapper, 1, 1, 1, 1);
        SetDepthWriteEnable(wrapper, 1);
        SetCachedRenderState(wrapper, 7, 0);
        SetCachedRenderState(wrapper, 6, 1);
        SetBlendFactorsAlphaOne(wrapper, 6, 7);
        SetCachedRenderState(wrapper, 8, 0);
        SetCachedRenderState(wrapper, 2, 1);
        SetCachedRenderState(wrapper, 3, 1);
        SetDepthFunc(wrapper, 6);
        SetAlphaFuncAndRef(wrapper, 6, LoadFloat(kMeshAlphaReferenceAddress));
    } else if (mode == 0 || mode == 2) {
        SetCachedRenderState(wrapper, 7, mode == 0 ? m.state7Flag : 0);
        SetCachedRenderState(wrapper, 8, mode == 0 ? m.state8Flag : 0);
        switch (uint32_t(m.blendKind)) {
            case 0:
                SetCachedRenderState(wrapper, 6, 0);
                break;
            case 1:
                SetCachedRenderState(wrapper, 6, 1);
                ForwardWithZeroArg(wrapper, 0);
                SetBlendFactors(wrapper, 6, 7, 1, 7);
                break;
            case 2:
            case 3:
                SetCachedRenderState(wrapper, 6, 1);
                ForwardWithZeroArg(wrapper, m.blendKind == 3 ? 4 : 0);
                SetBlendFactorsAlphaOne(wrapper, 6, 1);
                break;
            case 4:
                SetCachedRenderState(wrapper, 6, 1);
                ForwardWithZeroArg(wrapper, 0);
                SetBlendFactorsAlphaOne(wrapper, 0, 4);
                break;
            default:
                break;
        }
        SetColourWriteMask(wrapper, m.colourWrite[0], m.colourWrite[1], m.colourWrite[2], m.colourWrite[3]);
        SetCachedRenderState(wrapper, 3, m.alphaChoice);
        SetCachedRenderState(wrapper, 2, m.state2Flag);
        SetDepthWriteEnable(wrapper, m.cachedStateFlag);
        SetDepthFunc(wrapper, 4);
    }
    SetCachedRenderState(wrapper, 1, m.state1Flag == 0 ? 1 : 0);
}

// The common part of both set-ups: the pass class's first queued binding,
// its node's transforms (`mode1`: only slot 0, and the node's flags decide)
// and the material of a single-group mesh. 0 when the mesh is not drawn.
uint32_t BeginMeshCommon(GuestPtr<ModelMesh> mesh, bool mode1) {
    ModelMesh& m = *mesh;
    const uint32_t kind = m.kind;
    if (kind == 0 || kind == 2 || kind == 4) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return 0;
    const uint32_t k = GetRenderModeClass(wrapper);
    if (m.queuedThisFrame[k] == 0) return 0;
    // Departure: a queue flagged but empty has no binding to draw (the console read the
    // vector's stale first word).
    GuestPtr<MeshNodeBinding> binding(FirstQueued(mesh, k));
    if (!binding) return 0;
    m.drawnBinding = binding.Address();
    GuestPtr<SceneNode> node = binding->node;
    if (kind != kMeshKindMulti) {
        if (!node) return 0;
        if (kind != kMeshKindMorph) {
            if (mode1 ? (node->flags & (kNodeActive | kNodeAncestorsActive)) != (kNodeActive | kNodeAncestorsActive)
                      : binding->visible == 0)
                return 0;
        }
        if (node->facingKind != 0) BuildFacingNodeMatrix(node);
        SendWorldMatrix(wrapper, m.storage, 0, NodeWorld(node));
        if (!mode1)
            SetTransformMatrix(wrapper, 4, GuestPtr<Matrix44>(node.Address() + offsetof(SceneNode, drawWorldMatrix)));
    }
    if (platform::VectorWordCount(m.drawGroups.items) == 1) {
        m.appliedGroup = 0;
        GuestPtr<MeshDrawGroup> group = Group(mesh, 0);
        const GuestAddress material = group ? GroupMaterial(group) : 0u;
        if (material == 0) return 0;
        const uint32_t keyA = mode1 ? m.shaderKeyA & Load32(image::kMode1ShaderKeyMaskA) : uint32_t(m.shaderKeyA);
        const uint32_t keyB = mode1 ? m.shaderKeyB & Load32(image::kMode1ShaderKeyMaskB) : uint32_t(m.shaderKeyB);
        if (!SelectMaterial(mesh, material, keyA, keyB, 0)) return 0;
    }
    BindGeometryStorage(m.storage);
    GuestAddress morph = m.pblElement;
    if (kind == kMeshKindMorph && binding->skeleton != 0 && Load32(binding->skeleton) != 0)
        morph = Load32(binding->skeleton);
    if (morph != 0) BindMorphStreams(GuestPtr<PblElement>(morph));
    else ClearMorphStates();
    return 1;
}

}  // namespace

uint32_t BeginMeshDraw(GuestPtr<ModelMesh> mesh) {
    if (BeginMeshCommon(mesh, false) == 0) return 0;
    SetMeshStates(Wrapper(), *mesh);
    return 1;
}
GUEST_ROUTINE_AT(0x822B50B8, BeginMeshDraw);

uint32_t BeginMeshDrawMode1(GuestPtr<ModelMesh> mesh) {
    if (BeginMeshCommon(mesh, true) == 0) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    const ModelMesh& m = *mesh;
    SetCachedRenderState(wrapper, 7, 0);
    SetCachedRenderState(wrapper, 8, 0);
    SetColourWriteMask(wrapper, 1, 1, 1, 1);
    SetCachedRenderState(wrapper, 2, m.state2Flag);
    SetDepthWriteEnable(wrapper, m.cachedStateFlag);
    SetCachedRenderState(wrapper, 6, 0);
    SetCachedRenderState(wrapper, 3, m.alphaSwitch);
    if (m.alphaSwitch != 0) SetAlphaFuncAndRef(wrapper, 6, LoadFloat(kMeshAlphaReferenceAddress));
    SetDepthFunc(wrapper, 4);
    SetCachedRenderState(wrapper, 1, m.state1Flag == 0 ? 1 : 0);
    return 1;
}
GUEST_ROUTINE_AT(0x822B54C8, BeginMeshDrawMode1);

uint32_t DrawMeshGroup(GuestPtr<ModelMesh> mesh, uint32_t index, GuestAddress world) {
    ModelMesh& m = *mesh;
    if (index >= platform::VectorWordCount(m.drawGroups.items)) return 0;
    GuestPtr<MeshDrawGroup> group = Group(mesh, index);
    if (!group || group->indexCount == 0) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    const uint32_t k = GetRenderModeClass(wrapper);
    if (m.appliedGroup != static_cast<int32_t>(index)) {
        const GuestAddress material = GroupMaterial(group);
        if (material == 0) return 0;
        if (!SelectMaterial(mesh, material, m.shaderKeyA, m.shaderKeyB, static_cast<int32_t>(index))) return 0;
    }
    GuestPtr<ParamBlockObject> material(m.appliedMaterial);
    GuestPtr<MeshNodeBinding> drawn(m.drawnBinding);
    if (m.kind != kMeshKindMulti) {
        if (m.kind == kMeshKindMorph && drawn.Address() != FirstQueued(mesh, k)) {
            const GuestAddress morph = BindingMorphSet(mesh, drawn);
            if (morph != 0) {
                BindMorphStreams(GuestPtr<PblElement>(morph));
                ApplyBlockShaderGroup64(material, mesh.Address());
            }
        }
        if (m.skinned != 0) ApplyBlockShaderGroup60(material, mesh.Address());
        SendWorldMatrix(wrapper, m.storage, 0, world);
        ApplyBlockShaderGroup48(material, mesh.Address());
    } else {
        SendWorldMatrix(wrapper, m.storage, 0, world);
        ApplyBlockShaderGroup48(material, mesh.Address());
        ApplyBlockShaderGroup56(material, mesh.Address());
    }
    if (material->linkEnabled != 0) {
        if (m.alphaChoice == 0) SetAlphaFuncAndRef(wrapper, 4, LoadFloat(kMeshZeroAddress));
        else SetAlphaFuncAndRef(wrapper, 6, LoadFloat(kMeshOneAddress));
    }
    const GuestAddress node = drawn ? drawn->node.Address() : 0u;
    CallVirtual<void>(material.Address(), kParamBlockSlotAfterBind, mesh.Address(), node);
    if (m.instancedPalette == 0) return DrawGroupIndexRange(m.storage, group);
    return DrawPaletteBlocks(mesh, group);
}
GUEST_ROUTINE_AT(0x822B5770, DrawMeshGroup);

void EndMeshDraw(GuestPtr<ModelMesh> mesh) {
    if (!Wrapper()) return;
    ModelMesh& m = *mesh;
    ClearDeviceGeometryBindings(m.storage.Address());
    if (m.pblElement != 0) UnbindMorphStreams(GuestPtr<PblElement>(m.pblElement));
    m.drawnBinding = 0;
    m.appliedGroup = -1;
    m.appliedMaterial = 0;
}
GUEST_ROUTINE_AT(0x822B4080, EndMeshDraw);

namespace {

// The binding drawn next: a different detail level than the last one's
// selects the group's material again.
void TakeDrawnBinding(ModelMesh& m, GuestPtr<MeshNodeBinding> binding) {
    if (m.drawnBinding != 0 && GuestPtr<MeshNodeBinding>(m.drawnBinding)->detailLevel != binding->detailLevel)
        m.appliedGroup = -1;
    m.previousBinding = m.drawnBinding;
    m.drawnBinding = binding.Address();
}

}  // namespace

uint32_t DrawMeshBinding(GuestPtr<ModelMesh> mesh, uint32_t index, GuestPtr<MeshNodeBinding> binding) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    ModelMesh& m = *mesh;
    if (!wrapper || !m.storage || !binding || binding->visible == 0) return 0;
    GuestPtr<SceneNode> node = binding->node;
    if (!node) return 0;
    if (node->facingKind != 0) BuildFacingNodeMatrix(node);
    // The node's world matrix is read in place: nothing below writes it.
    if (m.owner && m.owner->cullingEnabled != 0) {
        const bool flip = (wrapper->renderMode == 2) != ((node->flags & kNodeMirrored) != 0);
        SetCullMode(wrapper, flip ? 6 : 2);
    }
    TakeDrawnBinding(m, binding);
    return DrawMeshGroup(mesh, index, NodeWorld(node));
}
GUEST_ROUTINE_AT(0x822B65D0, DrawMeshBinding);

void SetDrawGroupOverride(GuestPtr<ModelMesh> mesh, int32_t index, GuestAddress material) {
    const platform::WordVector& groups = mesh->drawGroups.items;
    const uint32_t n = platform::VectorWordCount(groups);
    if (index >= 0) {
        // Departure: an index past the group list changes nothing (the console wrote
        // through whatever word lay there).
        if (static_cast<uint32_t>(index) < n) Group(mesh, static_cast<uint32_t>(index))->materialOverride = material;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) Group(mesh, i)->materialOverride = material;
}
GUEST_ROUTINE_AT(0x822B68B8, SetDrawGroupOverride);

uint32_t DrawMeshPass(GuestPtr<ModelMesh> mesh, uint32_t index) {
    if (mesh->storage && mesh->storage->auxBlock != 0) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return 0;
    const platform::WordVector& queue = *PassQueue(mesh, GetRenderModeClass(wrapper));
    uint32_t sum = 0;
    for (GuestAddress at = queue.begin; at < queue.end; at += 4)
        sum += DrawMeshBinding(mesh, index, GuestPtr<MeshNodeBinding>(Load32(Load32(at))));
    return sum;
}
GUEST_ROUTINE_AT(0x822B68F0, DrawMeshPass);

uint32_t DrawMeshGroupForBindings(GuestPtr<ModelMesh> mesh, uint32_t index) {
    ModelMesh& m = *mesh;
    const uint32_t n = platform::VectorWordCount(m.drawGroups.items);
    const platform::WordVector& bindings = m.bindings.items;
    if (platform::VectorWordCount(bindings) == 0) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!wrapper) return 0;
    uint32_t sum = 0;
    for (GuestAddress at = bindings.begin; at < bindings.end; at += 4) {
        GuestPtr<MeshNodeBinding> binding(Load32(at));
        if (!binding || binding->detailLevel == 0) continue;
        GuestPtr<SceneNode> node = binding->node;
        if (!node || (node->flags & (kNodeActive | kNodeAncestorsActive)) != (kNodeActive | kNodeAncestorsActive))
            continue;
        SetCullMode(wrapper, (node->flags & kNodeMirrored) != 0 ? 2 : 6);
        TakeDrawnBinding(m, binding);
        if (index >= n) return 0;
        if (node->facingKind != 0) BuildFacingNodeMatrix(node);
        GuestPtr<MeshDrawGroup> group = Group(mesh, index);
        if (!group || group->indexCount == 0) return 0;
        // Departure: a group's first binding comes before its material is bound (the
        // mesh's last draw ended with none), so there is nothing to apply yet; the
        // console read the shader words of a null material.
        GuestPtr<ParamBlockObject> applied(m.appliedMaterial);
        if (m.kind == kMeshKindMulti) {
            SendWorldMatrix(wrapper, m.storage, 0, NodeWorld(node));
            if (applied) ApplyBlockShaderGroup56(applied, mesh.Address());
        } else if (m.kind == kMeshKindMorph) {
            const GuestAddress head = platform::VectorWordCount(m.passQueues[1].items) != 0
                                          ? Load32(Load32(m.passQueues[1].items.begin))
                                          : 0u;
            if (binding.Address() != head && binding->skeleton != 0 && Load32(binding->skeleton) != 0) {
                BindMorphStreams(GuestPtr<PblElement>(Load32(binding->skeleton)));
                if (applied) ApplyBlockShaderGroup64(applied, mesh.Address());
            }
            SendWorldMatrix(wrapper, m.storage, 0, NodeWorld(node));
            if (applied) ApplyBlockShaderGroup60(applied, mesh.Address());
            if (applied) ApplyBlockShaderGroup48(applied, mesh.Address());
        }
        if (m.appliedGroup != static_cast<int32_t>(index)) {
            const GuestAddress material = GroupMaterial(group);
            if (material == 0) return 0;
            // The answer is not looked at here.
            CallVirtual<uint8_t>(material, kParamBlockSlotBindShaders, mesh.Address(),
                                 m.shaderKeyA & Load32(image::kMode1ShaderKeyMaskA),
                                 m.shaderKeyB & Load32(image::kMode1ShaderKeyMaskB), uint32_t(m.shaderKeyA),
                                 uint32_t(m.shaderKeyB));
            m.appliedMaterial = material;
            m.appliedGroup = static_cast<int32_t>(index);
        }
        const GuestAddress drawnNode =
            m.drawnBinding != 0 ? GuestPtr<MeshNodeBinding>(m.drawnBinding)->node.Address() : 0u;
        CallVirtual<void>(GuestAddress(m.appliedMaterial), kParamBlockSlotAfterBind, mesh.Address(), drawnNode);
        if (m.halfDraw != 0) {
            sum += DrawGeometryStorage(m.storage, group->mode, group->firstIndex, group->indexCount / 2,
                                       group->minVertex, group->minVertex + (group->maxVertex - group->minVertex) / 2);
        } else if (m.instancedPalette == 0) {
            sum += DrawGroupIndexRange(m.storage, group);
        } else {
            if (Load32(kBonePaletteCountAddress) == 0) return 0;
            sum += DrawPaletteBlocks(mesh, group);
        }
    }
    return sum;
}
GUEST_ROUTINE_AT(0x822B6980, DrawMeshGroupForBindings);

void QueueBindingForPass(GuestPtr<MeshNodeBinding> binding) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    const uint32_t g = GetRenderModeClass(wrapper);
    GuestPtr<SceneNode> node = binding->node;
    const uint32_t need = kNodeActive | kNodeShown | kNodeAncestorsShown;
    binding->visible = 0;
    if (node && (node->flags & need) == need)
        binding->visible =
            static_cast<uint8_t>(TestSphereVisible(wrapper, binding.Address() + offsetof(MeshNodeBindingBase, sphere),
                                                   binding.Address() + offsetof(MeshNodeBinding, depthKey), 0));
    if (binding->visible == 0) return;
    GuestPtr<ModelMesh> mesh(binding->mesh);
    if (!mesh) return;
    platform::VectorAppendWord(PassQueue(mesh, g), binding.Address() + offsetof(MeshNodeBinding, selfSlot));
    mesh->queuedThisFrame[g] = 1;
}
GUEST_ROUTINE_AT(0x822B7250, QueueBindingForPass);

// ---- a mesh drawn on its own ---------------------------------------------------------------

namespace {

// Render mode 1 draws group-major, and only while the wrapper asks for it
// (its byte +255).
bool GroupMajorMode(GuestPtr<RenderDeviceWrapper> wrapper) { return wrapper && wrapper->renderMode == 1; }

}  // namespace

uint8_t BeginChildDraw(GuestPtr<ModelMesh> mesh) {
    GuestPtr<RenderDeviceWrapper> wrapper = Wrapper();
    if (!GroupMajorMode(wrapper)) return BeginMeshDraw(mesh) != 0 ? 1 : 0;
    if (Load8(wrapper.Address() + 255) == 0) return 0;
    return BeginMeshDrawMode1(mesh) != 0 ? 1 : 0;
}
GUEST_ROUTINE(BeginChildDraw);

GUEST_PENDING(SetChildDrawState, (GuestPtr<ModelMesh> mesh, uint32_t state), mesh, state);

uint32_t DrawChildObject(GuestPtr<ModelMesh> mesh) {
    const bool groupMajor = GroupMajorMode(Wrapper());
    uint32_t sum = 0;
    for (uint32_t g = 0; g < platform::VectorWordCount(mesh->drawGroups.items); ++g)
        sum += groupMajor ? DrawMeshGroupForBindings(mesh, g) : DrawMeshPass(mesh, g);
    EndMeshDraw(mesh);
    return sum;
}
GUEST_ROUTINE(DrawChildObject);

}  // namespace game::render
