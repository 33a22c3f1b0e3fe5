// Scene models drawn through the draw layers.
#include "game/render/instances/layer_models.h"

#include "game/framework/math/math_angle.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/render/view_records.h"

namespace game::render {

using framework::Float4;

namespace {

GuestAddress RenderObject() { return CurrentViewRecord().Address() + offsetof(ViewRecord, renderObject); }

// Layer numbers past the set's sixteen layers read layer 15's values.
uint32_t LayerIndex(uint32_t selector) {
    const uint32_t i = MaskToBitIndex(selector);
    return i < 16 ? i : 15;
}

float Fade(const LayerModelNode& node) {
    if (node.flags & kLayerModelOwnFade) return static_cast<float>(node.ownFade) * LoadFloat(kOwnFadeScaleAddress);
    return LoadFloat(kDepthFadeValueAddress);
}

// The layer's light block, then its view at the model's position.
void LightAt(GuestAddress object, GuestPtr<LightEnvironment> env, uint32_t i, const LayerModelNode& node,
             uint32_t selector) {
    CallVirtual<void>(object, kRenderObjectLightBlockSlot,
                      env.Address() + offsetof(LightEnvironment, outputs) + sizeof(LightOutputBlock) * i);
    GuestStackFrame frame(sizeof(Float4));
    const GuestPtr<Float4> position = frame.Alloc<Float4>();
    const GuestAddress m = node.matrix;
    *position = Float4{LoadFloat(m + 48), LoadFloat(m + 52), LoadFloat(m + 56), 1.0f};
    RequestLightSetUpdate(env, position, selector);
}

}  // namespace

float SetDepthFadeValues(float value) {
    StoreFloat(kDepthFadeValueAddress, value);
    const float scaled = value * LoadFloat(kDepthFadeScaleAddress);
    StoreFloat(kDepthFadeScaledAddress, scaled);
    return scaled;
}
GUEST_ROUTINE(SetDepthFadeValues);

void DrawLayerModel(GuestPtr<LayerModelNode> nodePtr) {
    const LayerModelNode& node = *nodePtr;
    if (node.drawn == 0 || node.matrix == 0) return;
    const GuestPtr<LightEnvironment> env = DrawLightEnvironmentPointer();
    if (!env) return;
    const GuestAddress object = RenderObject();
    CallVirtual<void>(object, kRenderObjectFadeSlot, Fade(node));
    const uint32_t i = LayerIndex(node.layer);
    const float s = framework::AngleSin(LoadFloat(kLayerPhaseFactorAddress) * static_cast<float>(env->factorC[i]));
    const float intensity = static_cast<float>(env->factorA[i]) * s * static_cast<float>(env->factorB[i]);
    CallVirtual<void>(object, kRenderObjectIntensitySlot, intensity);
    LightAt(object, env, i, node, node.layer);
    CallVirtual<void>(object, kRenderObjectDrawSlot, uint32_t(node.model), 0u, 0u, uint32_t(node.flags));
}
GUEST_ROUTINE_AT(0x821EECB0, DrawLayerModel);

void DrawLayerModelPulsed(GuestPtr<LayerModelNode> nodePtr) {
    const LayerModelNode& node = *nodePtr;
    if (node.drawn == 0 || node.matrix == 0) return;
    const GuestPtr<LightEnvironment> env = DrawLightEnvironmentPointer();
    if (!env) return;
    uint32_t selector = node.layer;
    if (selector != 0x80000001u && selector != 0x80000002u && selector != 0x80000004u) selector = 0x80000001u;
    const GuestAddress object = RenderObject();
    CallVirtual<void>(object, kRenderObjectFadeSlot, Fade(node));
    const uint32_t i = LayerIndex(selector);
    const float half = LoadFloat(kLayerHalfAddress);
    const float s =
        framework::AngleSin(framework::native::Fmsub(env->factorC[i], half, LoadFloat(kLayerPhaseFactorAddress)));
    const float intensity =
        (1.0f + s) * static_cast<float>(env->factorA[i]) * static_cast<float>(env->factorB[i]) * half;
    CallVirtual<void>(object, kRenderObjectIntensitySlot, intensity);
    LightAt(object, env, i, node, selector);
    MarkLightSets(env, selector);
    CallVirtual<void>(object, kRenderObjectMatrixSlot, uint32_t(node.matrix), 3u);
    CallVirtual<void>(object, kRenderObjectDrawSlot, uint32_t(node.model), 1u, 0u, uint32_t(node.flags));
    if (node.secondDraw != 0)
        CallVirtual<void>(object, kRenderObjectSecondDrawSlot, uint32_t(node.model), 1u, 0u, uint32_t(node.flags));
}
GUEST_ROUTINE_AT(0x821EEE58, DrawLayerModelPulsed);

}  // namespace game::render
