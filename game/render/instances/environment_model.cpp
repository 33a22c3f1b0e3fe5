// Environment model preparation.
#include "game/render/instances/environment_model.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/render/instances/instance_draw.h"
#include "game/render/mesh/model_draw.h"
#include "game/render/model/scene_node.h"
#include "game/render/model_instance.h"
#include "game/render/render_math.h"

namespace game::render {

using framework::Float4;
using framework::Matrix44;
using framework::native::Fmadd;
using framework::native::Fnmsub;

uint32_t TextureAnimKind(GuestPtr<TextureAnimRecord> record) {
    const uint32_t kind = record->kind;
    if ((kind & 0xFF) != 0) return 0;
    const uint32_t high = kind >> 8;
    return high >= kTextureAnimScroll && high <= kTextureAnimSway ? high : 0;
}

uint32_t RayHitsUnitSquare(GuestPtr<Float4> origin, GuestPtr<Float4> direction) {
    const Float4 o = *origin;
    const float oy = o.y;
    float x = o.x, z = o.z;
    if (oy != 0.0f || std::isnan(oy)) {
        float s = oy / static_cast<float>(direction->y);
        if (oy > 0.0f) {
            s = -s;
        } else if (std::fabs(static_cast<float>(o.x)) > 0.5f || std::fabs(static_cast<float>(o.z)) > 0.5f) {
            return 0;
        }
        GuestStackFrame frame(2 * sizeof(Float4));
        const GuestPtr<Float4> step = frame.Alloc<Float4>(), hit = frame.Alloc<Float4>();
        framework::Vec4Scale(step, s, direction);
        framework::Vec4Add(hit, origin, step);
        x = hit->x, z = hit->z;
    }
    return std::fabs(x) <= 0.5f && std::fabs(z) <= 0.5f ? 1u : 0u;
}
GUEST_ROUTINE(RayHitsUnitSquare);

void UpdateWindowFactors(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context,
                         GuestPtr<WindowBlock> window) {
    const EnvironmentModelImageData& d = g_environmentModelImageData;
    if (window->count == 0) return;
    const GuestAddress matrices = model->vmp.Address() + window->matrices;
    const GuestAddress factors = window->factors;
    const GuestPtr<Float4> camera(context.Address() + offsetof(EnvironmentContext, cameraPosition));
    GuestStackFrame frame(4 * sizeof(Float4));
    const GuestPtr<Float4> p = frame.Alloc<Float4>(), delta = frame.Alloc<Float4>();
    const GuestPtr<Float4> turned = frame.Alloc<Float4>(), q = frame.Alloc<Float4>();
    for (uint32_t i = 0; i < window->count; ++i) {
        const GuestPtr<Matrix44> m(matrices + sizeof(Matrix44) * i);
        const GuestAddress factor = factors + 4 * i;
        StoreFloat(factor, d.thresholdA);
        framework::Vec4Transform(p, m, camera);
        const float py = p->y;
        if (!(py <= 0.0f)) continue;
        const int32_t points = context->pointCount;
        for (int32_t j = 0; j < points && j < static_cast<int32_t>(kEnvironmentPointCapacity); ++j) {
            const GuestPtr<Float4> point(context->points[j]);
            framework::Vec4Sub(delta, point, camera);
            delta->w = 0.0f;
            framework::TransformNormal(turned, m, delta);
            if (!(static_cast<float>(turned->y) > 0.0f)) continue;
            framework::Vec4Transform(q, m, point);
            if (RayHitsUnitSquare(q, turned) != 1) continue;
            float f = 1.0f;
            if (!(py <= d.thresholdA)) f = py < d.thresholdB ? 0.0f : Fnmsub(py, d.slope, d.thresholdA);
            StoreFloat(factor, f);
            break;
        }
    }
}
GUEST_ROUTINE(UpdateWindowFactors);

namespace {

// The runtime library's fractional part (sign kept) and floor, in double.
float FractionalPart(float x) {
    double whole;
    return static_cast<float>(std::modf(static_cast<double>(x), &whole));
}
float Floor(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }

}  // namespace

void AdvanceTextureAnimations(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context) {
    const GuestAddress records = model->textureAnims;
    if (records == 0 || !model->vmp) return;
    for (uint32_t r = 0; r < model->vmp->textureAnimCount; ++r) {
        const GuestPtr<TextureAnimRecord> rec(records + sizeof(TextureAnimRecord) * r);
        const float dt = context->timeStep;
        switch (TextureAnimKind(rec)) {
            case kTextureAnimScroll:
                rec->a = FractionalPart(Fmadd(rec->rateA, dt, rec->a));
                rec->b = FractionalPart(Fmadd(rec->rateB, dt, rec->b));
                break;
            case kTextureAnimCell: {
                float a = Fmadd(rec->rateA, dt, rec->a);
                if (a >= static_cast<float>(rec->b)) a -= static_cast<float>(rec->b);
                rec->a = a;
                break;
            }
            case kTextureAnimSway: {
                const float a = Fmadd(rec->rateA, dt, rec->a), b = Fmadd(rec->rateB, dt, rec->b);
                rec->a = a - Floor(a);
                rec->b = b - Floor(b);
                break;
            }
            default:
                break;
        }
    }
}
GUEST_ROUTINE(AdvanceTextureAnimations);

void PrepareEnvironmentModel(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context) {
    const GuestPtr<VmpBlock> vmp = model->vmp;
    if (!vmp) return;
    const GuestAddress nodes = model->nodes;
    if (nodes != 0 && context->nodeMatrices != 0) {
        GuestStackFrame frame(sizeof(Matrix44));
        const GuestPtr<Matrix44> local = frame.Alloc<Matrix44>();
        for (uint32_t i = 0; i < vmp->nodeCount; ++i) {
            const GuestPtr<SceneNode> node(Load32(nodes + 4 * i));
            if (!node) continue;
            Mat44Copy(local, GuestPtr<Matrix44>(context->nodeMatrices + sizeof(Matrix44) * i));
            SetNodeLocalMatrix(node, local, 1);
        }
    }
    if (vmp->version >= kWindowBlockVersion) {
        const GuestPtr<WindowBlock> window(vmp.Address() + kWindowBlockOffset);
        UpdateWindowFactors(model, context, window);
        context->windowBlock = window.Address();
        UpdateInstanceLinks(model, context);
    }
    AdvanceTextureAnimations(model, context);
    UpdateInstanceUvAnimation(model);
    if (model->model) RefreshModelResource(model->model);
}
GUEST_ROUTINE(PrepareEnvironmentModel);

}  // namespace game::render
