// The node animation scripts.
#include "game/render/instances/node_anim_script.h"

#include <cmath>
#include <cstring>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/render/model_instance.h"
#include "game/doors/sound.h"
#include "zuk/log.h"

namespace game::render {

using framework::Float4;
using framework::FloatPtr;
using framework::Matrix44;
using framework::native::Fmadd;
using framework::native::Fnmsub;

namespace {

// Sizes of the instructions' records by opcode (0 ends the script).
constexpr uint16_t kRecordSizes[kScriptOpCount] = {16, 16, 32, 32, 16, 16, 16, 64, 1040, 64, 48, 48, 32, 16};
static_assert(sizeof(kRecordSizes) == sizeof(kVmpItemSizes) && kRecordSizes[8] == kVmpItemSizes[8]);

// The runtime library's fractional part (sign kept) and floor, in double.
float ScriptFractionalPart(float x) {
    double whole;
    return static_cast<float>(std::modf(static_cast<double>(x), &whole));
}
float ScriptFloor(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }

float F(GuestAddress record, uint32_t at) { return LoadFloat(record + at); }
void SetF(GuestAddress record, uint32_t at, float v) { StoreFloat(record + at, v); }

// M := R x M (R applied in the node's own space first).
void PreMultiply(GuestPtr<Matrix44> m, GuestPtr<Matrix44> r, GuestPtr<Matrix44> scratch) {
    framework::Mat44Multiply(scratch, m, r);
    std::memcpy(HostPtr(m.Address()), HostPtr(scratch.Address()), sizeof(Matrix44));
}

void SetTranslation(GuestPtr<Matrix44> m, float x, float y, float z, float w) {
    m->m[3][0] = x, m->m[3][1] = y, m->m[3][2] = z, m->m[3][3] = w;
}

enum class Step { kContinue, kFail, kEnd };

// The window light test; `factors`/`count` are the model's window factor array.
Step WindowLight(GuestAddress p, GuestPtr<EnvironmentContext> context, FloatPtr vis) {
    const NodeScriptImageData& d = g_nodeScriptImageData;
    GuestAddress factors = 0;
    uint32_t count = 0;
    if (const GuestAddress window = context->windowBlock) {
        count = Load16(window + 2);
        factors = Load32(window + 8);
    }
    uint32_t n = Load8(p + 2);
    if (n > kScriptWindowIndexCapacity) n = kScriptWindowIndexCapacity;
    auto factor = [&](uint32_t i, float& v) {
        const uint32_t k = Load8(p + 4 + i);
        if (factors == 0 || k >= count) return false;  // no such element: no light through it
        v = LoadFloat(factors + 4 * k);
        return true;
    };
    if (Load8(p + 1) == 0) {
        float target = 1.0f;
        bool found = false;
        for (uint32_t i = 0; i < n; ++i) {
            float v;
            if (factor(i, v) && v >= 0.0f) {
                found = true;
                target = std::fmin(target, v);
            }
        }
        if (!found) return Step::kFail;
        const float old = static_cast<float>(Load8(p + 3)) * d.levelScale;
        float v = Fmadd(target - old, d.smoothingRate, old);
        Store8(p + 3, static_cast<uint8_t>(ConvertToS32Saturating(static_cast<double>(v * d.levelQuantum))));
        if (v < d.snapThreshold) v = d.snapValue;
        *vis = v;
        return Step::kContinue;
    }
    *vis = 1.0f;
    for (uint32_t i = 0; i < n; ++i) {
        float v;
        if (factor(i, v) && v >= 0.0f) return Step::kFail;
    }
    return Step::kContinue;
}

Step PlaneRegion(GuestAddress p, GuestPtr<EnvironmentContext> context, GuestPtr<Float4> y) {
    uint32_t n = Load8(p + 2);
    if (n == 0) Store8(p + 2, n = 1);
    if (n > kScriptPlaneCapacity) n = kScriptPlaneCapacity;
    const bool invert = Load8(p + 1) != 0;
    if (context->modelFlags & kModelFlagPlanesBypassed) return invert ? Step::kContinue : Step::kFail;
    const GuestPtr<Float4> camera(context.Address() + offsetof(EnvironmentContext, cameraPosition));
    const bool anyMode = Load8(p + 3) != 0;
    bool some = false;
    for (uint32_t k = 0; k < n && !some; ++k) {
        framework::Vec4Transform(y, GuestPtr<Matrix44>(p + 16 + 64 * k), camera);
        some = anyMode ? y->y > 0.0f : y->y < 0.0f;
    }
    if (anyMode) return some || !invert ? Step::kContinue : Step::kFail;
    if (some) return !invert ? Step::kContinue : Step::kFail;
    return invert ? Step::kContinue : Step::kFail;
}

Step Bounce(GuestAddress p, GuestPtr<EnvironmentContext> context, GuestPtr<Matrix44> m, float dt) {
    const NodeScriptImageData& d = g_nodeScriptImageData;
    const float gravityScale = F(p, 4);
    float height = F(p, 12), velocity = F(p, 16), bounceSpeed = F(p, 20);
    uint8_t landings = Load8(p + 2);
    if (height == 0.0f) {
        if ((context->modelFlags & kModelFlagBounce) && landings == 0) {
            const float r = framework::RandomFloat15();
            const float launch = Fmadd(r, d.launch[0], d.launch[1]) / gravityScale * F(p, 8) * d.launch[2];
            velocity = launch;
            bounceSpeed = launch;
        } else if (velocity == 0.0f) {
            return Step::kContinue;
        }
    }
    bool rest = false;
    if (height >= 0.0f) {
        velocity = Fnmsub(dt * gravityScale, d.gravity, velocity);
    } else {
        bounceSpeed = bounceSpeed * 0.5f;
        ++landings;
        height = 0.0f;
        velocity = bounceSpeed;
        if (landings > 5) {
            velocity = 0.0f;
            landings = 0;
            rest = true;
        }
    }
    if (!rest) {
        height = Fmadd(dt, velocity, height);
        m->m[3][1] = m->m[3][1] + height;
    }
    SetF(p, 12, height), SetF(p, 16, velocity), SetF(p, 20, bounceSpeed);
    Store8(p + 2, landings);
    return Step::kContinue;
}

}  // namespace

void RunNodeAnimScript(GuestPtr<ModelInstance> model, GuestPtr<EnvironmentContext> context, GuestAddress script,
                       GuestPtr<Matrix44> m, FloatPtr vis) {
    const NodeScriptImageData& d = g_nodeScriptImageData;
    // The records lie in the description's item stream, which the instance bounds.
    const GuestAddress end = model ? static_cast<GuestAddress>(model->itemStreamEnd) : 0;
    const float dt = context->timeStep;
    GuestStackFrame frame(4 * sizeof(Matrix44) + 4 * sizeof(Float4));
    const GuestPtr<Matrix44> r = frame.Alloc<Matrix44>(), a = frame.Alloc<Matrix44>(), s = frame.Alloc<Matrix44>();
    const GuestPtr<Float4> v0 = frame.Alloc<Float4>(), v1 = frame.Alloc<Float4>(), v2 = frame.Alloc<Float4>();
    const GuestPtr<Float4> camera(context.Address() + offsetof(EnvironmentContext, cameraPosition));

    GuestAddress p = script;
    for (uint32_t steps = 0; steps < kScriptStepBudget; ++steps) {
        if (p < script || p >= end) return;
        const uint8_t op = Load8(p);
        if (op >= kScriptOpCount) {
            Store8(p, kScriptEnd);
            return;
        }
        if (op == kScriptEnd) return;
        if (end - p < kRecordSizes[op]) return;  // a record cut by the stream's end is not run
        Step step = Step::kContinue;
        switch (op) {
            case kScriptWindowLight:
                step = WindowLight(p, context, vis);
                break;
            case kScriptCameraDistance: {
                const float dist = framework::Vec3Distance(camera, GuestPtr<Float4>(p + 16));
                const bool inside = F(p, 8) <= dist && dist <= F(p, 12);
                if (inside == (Load8(p + 1) != 0)) step = Step::kFail;
                break;
            }
            case kScriptFacing: {
                float c =
                    framework::Vec3Dot(GuestPtr<Float4>(p + 16),
                                       GuestPtr<Float4>(context.Address() + offsetof(EnvironmentContext, cameraAxis)));
                if (Load8(p + 2) != 0) c = std::fabs(c);
                const float la = F(p, 8), lb = F(p, 12);
                if (Load8(p + 1) == 0) {
                    if (c >= la) *vis = 1.0f;
                    else if (lb <= c) *vis = 1.0f - (la - c) / (la - lb);
                    else step = Step::kFail;
                } else {
                    if (c >= la) step = Step::kFail;
                    else if (c < lb) *vis = 1.0f;
                    else *vis = (la - c) / (la - lb);
                }
                break;
            }
            case kScriptSpinY: {
                const float angle = ScriptFractionalPart(Fmadd(F(p, 4), dt, F(p, 8)));
                SetF(p, 8, angle);
                framework::Mat44RotationY(r, angle);
                float t[3] = {0.0f, 0.0f, 0.0f};
                if (Load8(p + 2) != 0) {
                    const float j = F(p, 12);
                    for (float& e : t) e = j * framework::RandomFloat15();
                }
                r->m[3][0] = t[0], r->m[3][1] = t[1], r->m[3][2] = t[2];
                PreMultiply(m, r, s);
                break;
            }
            case kScriptFaceCamera: {
                v0->x = m->m[3][0], v0->y = m->m[3][1], v0->z = m->m[3][2], v0->w = 0.0f;
                framework::Vec4Sub(v0, v0, camera);
                framework::Vec3Normalize(v0, v0);  // f
                const Matrix44& view = context->viewMatrix;
                v2->x = view.m[0][1], v2->y = view.m[1][1], v2->z = view.m[2][1], v2->w = 0.0f;  // up
                framework::Vec3Cross(v1, v0, v2);
                framework::Vec3Normalize(v1, v1);  // r
                framework::Vec3Cross(v2, v0, v1);
                framework::Vec3Normalize(v2, v2);  // u
                const GuestPtr<Float4> rows[3] = {v1, v2, v0};
                for (int i = 0; i < 3; ++i)
                    m->m[i][0] = rows[i]->x, m->m[i][1] = rows[i]->y, m->m[i][2] = rows[i]->z, m->m[i][3] = 0.0f;
                break;
            }
            case kScriptFlicker: {
                const float phase = F(p, 12);
                float value = Fmadd(F(p, 4), framework::AngleSin(d.flickerFactor * phase), 1.0f);
                value = Fmadd(F(p, 8), framework::AngleSin(phase), value);
                *vis = value < 0.0f ? 0.0f : value;
                SetF(p, 12, ScriptFractionalPart(phase + dt));
                break;
            }
            case kScriptDrift: {
                const GuestPtr<Float4> position(p + 48);
                SetTranslation(m, position->x, position->y, position->z, 1.0f);
                const float lifetime = F(p, 4), fade = F(p, 8), age = F(p, 12);
                if (age < fade) *vis = age / fade;
                else if (age > lifetime - fade) *vis = (lifetime - age) / fade;
                if (*vis < 0.0f) *vis = 0.0f;
                framework::Vec4Scale(v0, dt, GuestPtr<Float4>(p + 32));
                framework::Vec4Add(position, position, v0);
                const float older = age + dt;
                SetF(p, 12, older);
                if (lifetime < older) {
                    SetF(p, 12, 0.0f);
                    std::memcpy(HostPtr(p + 48), HostPtr(p + 16), sizeof(Float4));
                }
                break;
            }
            case kScriptPlaneRegion:
                step = PlaneRegion(p, context, v0);
                break;
            case kScriptBob: {
                framework::Mat44FromEulerXYZ(r, F(p, 40), F(p, 44), F(p, 48));
                SetTranslation(r, F(p, 28), F(p, 32), F(p, 36), 1.0f);
                PreMultiply(m, r, s);
                const float step9 = dt * d.bobTimeScale * F(p, 4);
                const float r0 = framework::RandomFloat15(), r1 = framework::RandomFloat15();
                const float r2 = framework::RandomFloat15(), r3 = framework::RandomFloat15();
                float ph[4];
                ph[0] = Fmadd(Fmadd(r0, d.bob[0], d.bob[1]), step9, F(p, 12));
                ph[1] = Fmadd(Fmadd(r1, d.bob[2], d.bob[3]), step9, F(p, 16));
                ph[2] = Fmadd((r2 + 1.0f) * d.bob[2], step9, F(p, 20));
                ph[3] = Fnmsub(Fmadd(r3, d.bob[4], d.bob[2]), step9, F(p, 24));
                for (int k = 0; k < 4; ++k) {
                    ph[k] = ph[k] - ScriptFloor(ph[k]);
                    SetF(p, 12 + 4 * k, ph[k]);
                }
                SetF(p, 32, F(p, 8) * Fmadd(framework::AngleSin(ph[0]), d.bob[5], d.bob[6]));
                for (int k = 0; k < 3; ++k) SetF(p, 40 + 4 * k, F(p, 52 + 4 * k) * framework::AngleSin(ph[1 + k]));
                break;
            }
            case kScriptPulse: {
                framework::Mat44ScaleAxes(m, m, F(p, 24), F(p, 28), F(p, 32));
                const float interval = F(p, 4), pulseTime = F(p, 8);
                float timer = F(p, 36) + dt, freePhase = F(p, 40) + dt, pulse = F(p, 44);
                if (timer > interval) {
                    const uint8_t side = Load8(p + 1);
                    if (side != 0 && pulse == 0.0f)
                        CallRegistered<&sound::PlayScreenPannedSound>(kScriptPulseSound, kScriptPulseSoundCategory,
                                                                      side - 1);
                    pulse = Fmadd(dt / pulseTime, 0.5f, pulse);
                    if (timer > interval + pulseTime) {
                        pulse = 0.0f;
                        timer = timer - (interval + pulseTime);
                    }
                }
                const float sn = framework::AngleSin(pulse);
                for (int k = 0; k < 3; ++k) SetF(p, 24 + 4 * k, Fmadd(F(p, 12 + 4 * k), sn, 1.0f));
                SetF(p, 36, timer), SetF(p, 40, freePhase - ScriptFloor(freePhase)), SetF(p, 44, pulse);
                break;
            }
            case kScriptPivotSpin: {
                const float spin = ScriptFractionalPart(Fmadd(F(p, 16), dt, F(p, 20)));
                SetF(p, 20, spin);
                framework::Mat44FromEulerXYZ(s, 0.0f, F(p, 24), F(p, 28));
                SetTranslation(s, F(p, 32), F(p, 36), F(p, 40), 1.0f);
                framework::Mat44InverseRigid(a, s);
                framework::Mat44FromEulerXYZ(r, spin, F(p, 24), F(p, 28));
                SetTranslation(r, F(p, 32), F(p, 36), F(p, 40), 1.0f);
                framework::Mat44Multiply(s, r, a);  // C := A x B
                PreMultiply(m, s, r);
                break;
            }
            case kScriptBounce:
                step = Bounce(p, context, m, dt);
                break;
            case kScriptHideOnFlag:
                if (context->modelFlags & kModelFlagHide) *vis = 0.0f;
                break;
            default:
                break;
        }
        if (step == Step::kFail) {
            *vis = 0.0f;
            return;
        }
        p += kRecordSizes[op];
    }
    static bool warned = false;
    if (!warned) {
        warned = true;
        ZUK_LOG_WARN("render", "a node script ran {} instructions without ending; its run was stopped",
                     kScriptStepBudget);
    }
}
GUEST_ROUTINE_AT(0x821F3178, RunNodeAnimScript);

}  // namespace game::render
