// The evaluation of a light set into its output block: the refresh of the
// links, the ambient and tint averages, attenuation and the strength order,
// the four light slots, the smoothed main light, the shade colour, the key
// light, the ambient composition with the rim term, the exposure and the
// final guards.
#include "game/render/lights/light_sets.h"

#include <cmath>

#include "game/framework/framework_data.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/render/lights/light_step.h"
#include "game/render/view_records.h"

namespace game::render {

namespace native = framework::native;
using framework::ClampFloat;
using framework::Float4;
using framework::Matrix44;
using native::Vec4;

namespace {

constexpr uint32_t kMaxCollected = 32;

uint32_t SetOf(uint32_t selector) { return MaskToBitIndex(selector) & 15; }

bool IsActive(GuestPtr<LightLink> link) { return (link->light->flags & kLightActive) != 0; }
uint32_t LinkClass(GuestPtr<LightLink> link) { return static_cast<uint32_t>(link->key) >> 24; }

float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
// 1 - a * b, rounded once.
float OneMinus(float a, float b) { return -__builtin_fmaf(a, b, -1.0f); }

// p^e on |p|; 0 for a zero base.
float Power(float p, float e) { return p == 0.0f ? 0.0f : framework::ExpF(framework::LogAbsF(p) * e); }

Vec4 Scale3(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }
Vec4 Scale4(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
Vec4 Add3(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vec4 Add4(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
float Length3(const Vec4& v) { return std::sqrt(native::LengthSq3(v)); }
bool HasNaN(const Vec4& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z) || std::isnan(v.w); }
Vec4 Get(const Float4& f) { return native::Load(f); }
void Put(Float4& f, const Vec4& v) { native::Store(f, v); }

// The colour routines work on guest records: one scratch record in the
// evaluation's frame carries values to and from them.
class ColourScratch {
public:
    explicit ColourScratch(GuestStackFrame& frame) : at_(frame.Take(sizeof(Float4), 16)) {}
    Vec4 HsvToRgba(const Vec4& h) {
        framework::HsvToRgba(at_, h.x, h.y, h.z, h.w);
        return Get(*at_);
    }
    Vec4 HsvToRgbaOverbright(const Vec4& h) {
        framework::HsvToRgbaOverbright(at_, h.x, h.y, h.z, h.w);
        return Get(*at_);
    }
    Vec4 RgbToHsv(const Vec4& c) {
        framework::RgbToHsv(at_, c.x, c.y, c.z, c.w);
        return Get(*at_);
    }
    float Brightness(const Vec4& c) {
        Put(*at_, c);
        return ColourBrightness(at_);
    }

private:
    GuestPtr<Float4> at_;
};

Vec4 DirectionFromAngles(float pitch, float yaw) {
    float sp, cp, sy, cy;
    native::AngleSinCos(pitch, sp, cp);
    native::AngleSinCos(yaw, sy, cy);
    return {cp * cy, sp, cp * sy, 1.0f};
}

native::Mat44 CurrentViewMatrix() { return native::Load(*CurrentViewRecord()->viewMatrix); }

Vec4 ViewForward() {
    const float* a = g_lightImageData.viewForwardAxis;
    return {a[0], a[1], a[2], a[3]};
}

bool MainTaskPaused() {
    GuestAddress manager = Load32(framework::kMainTaskManagerWord);
    return manager != 0 && GuestPtr<framework::TaskManager>(manager)->pause != 0;
}

// What the evaluation's steps hand on to the later ones.
struct Working {
    uint32_t set;
    float factorA, factorB, factorC;
    Vec4 ambientHsv;
    GuestPtr<LightLink> nStart;
    GuestPtr<LightLink> strongest;  // head of the strength order
    Vec4 back{0, 0, 0, 0};
    float tMin = 1.0f;
    float vMin = 1.0f;
    float slotWeight[4] = {0, 0, 0, 0};
    bool type9 = false;
    // Main light.
    float level = 0.0f;  // fade-weighted level
    float cutSine = 0.0f;
    bool restart = false;
    float strongestI1 = 0.0f;
    float lastType9Level = 0.0f;
    Vec4 negatedTarget{0, 0, 0, 0};
};

}  // namespace

GuestPtr<LightLink> NextActiveLightLink(GuestPtr<LightLink> link) {
    GuestPtr<LightLink> n = link->next;
    while (n) {
        if (!n->light) {
            while (n && !n->light) n = n->next;
            return n;
        }
        if (n->light->flags & kLightActive) return n;
        n = n->next;
    }
    return nullptr;
}
GUEST_ROUTINE(NextActiveLightLink);

GuestPtr<Float4> GetLightSetReference(GuestPtr<LightEnvironment> env, uint32_t selector) {
    LightEnvironment& e = *env;
    Float4& r = e.references[SetOf(selector)];
    float w = r.w;
    if (1.0f < w) {
        float k = 1.0f / w;
        e.scratch = Float4{r.x * k, r.y * k, r.z * k, 1.0f};
        return env.Address() + offsetof(LightEnvironment, scratch);
    }
    return env.Address() + offsetof(LightEnvironment, references) + 16 * SetOf(selector);
}
GUEST_ROUTINE(GetLightSetReference);

void ReplaceNaNLanes(GuestPtr<Float4> v, float value) {
    Float4& f = *v;
    if (std::isnan(static_cast<float>(f.x))) f.x = value;
    if (std::isnan(static_cast<float>(f.y))) f.y = value;
    if (std::isnan(static_cast<float>(f.z))) f.z = value;
    if (std::isnan(static_cast<float>(f.w))) f.w = value;
}
GUEST_ROUTINE(ReplaceNaNLanes);

float AttenuatePointLight(GuestPtr<Float4> position, GuestPtr<Float4> reference, uint32_t curve,
                          GuestPtr<Float4> directionOut, float rangeIntensity) {
    Vec4 d = native::Load(*position);
    Vec4 r = native::Load(*reference);
    d = {d.x - r.x, d.y - r.y, d.z - r.z, d.w - r.w};
    float s = Fma(d.z, d.z, d.y * d.y);
    float q = Fma(d.x, d.x, s);
    if (directionOut) {
        Vec4 n = native::Normalize3(d);
        if (HasNaN(n)) n = {0.0f, -1.0f, 0.0f, 1.0f};
        Put(*directionOut, n);
    }
    const LightImageData& k = g_lightImageData;
    // Departure: a curve number outside the table gives no light (the console read
    // past the table).
    if (k.distanceCurves == nullptr || curve >= k.distanceCurveCount) return 0.0f;
    const float* c = k.distanceCurves[curve];
    float root = std::sqrt(q);
    float den = Fma(root, c[1], q * c[0]) + c[2];
    return ClampFloat(rangeIntensity / den, 0.0f, k.attenuationMax);
}
GUEST_ROUTINE(AttenuatePointLight);

float AttenuateSectorLight(framework::FloatPtr parameters, GuestPtr<Float4> position, GuestPtr<Float4> reference,
                           float inner) {
    float turn = parameters[0];
    float radiusX = parameters[1];
    float radiusZ = parameters[2];
    float halfWidth = parameters[3];
    // Departure: a sector without extent lights nothing (the console divided by the
    // zero radius and carried infinities and NaNs on).
    if (radiusX == 0.0f || radiusZ == 0.0f || std::isnan(radiusX) || std::isnan(radiusZ)) return 0.0f;
    GuestStackFrame frame(5 * 64);
    GuestPtr<Matrix44> rotation = frame.Take(sizeof(Matrix44), 16);
    GuestPtr<Matrix44> scale = frame.Take(sizeof(Matrix44), 16);
    GuestPtr<Matrix44> m = frame.Take(sizeof(Matrix44), 16);
    GuestPtr<Float4> t = frame.Take(sizeof(Float4), 16);
    GuestPtr<Float4> p = frame.Take(sizeof(Float4), 16);
    Mat44Identity(rotation);
    Mat44RotationY(rotation, -turn);
    Mat44Identity(scale);
    float ix = 1.0f / radiusX;
    float iz = 1.0f / radiusZ;
    for (int row = 0; row < 4; ++row) {
        scale->m[row][0] = scale->m[row][0] * ix;
        scale->m[row][2] = scale->m[row][2] * iz;
    }
    Mat44MultiplyRotation(m, rotation, scale);
    TransformNormal(t, m, position);
    m->m[3][0] = -static_cast<float>(t->x);
    m->m[3][1] = -static_cast<float>(t->y);
    m->m[3][2] = -static_cast<float>(t->z);
    *p = Float4{reference->x, 0.0f, reference->z, reference->w};
    TransformPoint(p, m, p);
    float ang = framework::AngleAtan2(p->z, p->x);
    if (ang < 0.0f) ang = ang + 1.0f;
    float dist = Vec3Length(p);
    float f = inner;
    float outer = 1.0f;
    if (halfWidth < ang) {
        float w = 0.5f * (1.0f - halfWidth);
        float delta = std::fabs((halfWidth + w) - ang) / w;
        float g = Fma(g_lightImageData.sectorSlope, delta * delta, g_lightImageData.sectorBase);
        if (g > 1.0f) g = 1.0f;
        f = inner * g;
        outer = g;
    }
    if (f > dist) return 1.0f;
    float x = 1.0f - (dist - f) / (outer - f);
    return x >= 0.0f ? x : 0.0f;
}
GUEST_ROUTINE(AttenuateSectorLight);

void StoreSetKeyColour(GuestPtr<LightEnvironment> env, GuestPtr<Float4> colour, uint32_t selector) {
    env->keyColours[SetOf(selector)] = *colour;
}
GUEST_ROUTINE(StoreSetKeyColour);

namespace {

// Attenuation of the lights of classes 2 to 4 at the reference and their
// order by strength, strongest first.
void OrderByStrength(Working& w, GuestPtr<Float4> reference) {
    const LightImageData& k = g_lightImageData;
    GuestPtr<LightLink> head = w.nStart;
    w.strongest = head;
    if (!head) return;
    head->strengthNext = nullptr;
    uint32_t count = 0;
    for (GuestPtr<LightLink> n = head; n && LinkClass(n) >= 2; n = NextActiveLightLink(n)) {
        GuestPtr<LightRecord> e = n->light;
        float att = 1.0f;
        if (e->type == 7) {
            att = AttenuateSectorLight(e.Address() + offsetof(LightRecord, typeWord60),
                                       e.Address() + offsetof(LightRecord, position), reference, e->param0);
        } else if (e->type == 8) {
            att = AttenuatePointLight(e.Address() + offsetof(LightRecord, position), reference, e->currentCurve,
                                      e.Address() + offsetof(LightRecord, direction), e->currentRange);
        }
        LightLink& l = *n;
        l.attenuation = att;
        l.strength0 = l.strength0 * att;
        l.strength1 = l.strength1 * att;
        if (count > 0) {
            float i0 = l.strength0;
            GuestPtr<LightLink> prev = nullptr;
            GuestPtr<LightLink> m = w.strongest;
            while (m) {
                float weight = m->merged != 0 ? 1.0f : k.unmergedWeight;
                if (weight * static_cast<float>(m->strength0) <= i0) break;
                prev = m;
                m = m->strengthNext;
            }
            l.strengthNext = m;
            if (prev) {
                prev->strengthNext = n;
            } else {
                w.strongest = n;
            }
        }
        ++count;
    }
}

void FillSlots(Working& w, LightEnvironment& env, LightOutputBlock& out, ColourScratch& colours) {
    const LightImageData& k = g_lightImageData;
    for (uint32_t g = 0; g < 4; ++g) {
        LightSlot& s = env.slots[w.set][g];
        float v = 1.0f;
        float m = 0.0f;
        bool first = true;
        Vec4 P{0, 0, 0, 0}, D{0, 0, 0, 0}, K{0, 0, 0, 0};
        float ratio = 0.0f;
        for (GuestPtr<LightLink> n = w.strongest; n && LinkClass(n) >= 2; n = n->strengthNext) {
            LightLink& l = *n;
            if (l.level != g) continue;
            LightRecord& e = *l.light;
            if (e.type == 9) w.type9 = true;
            Vec4 dir = native::Normalize3(Get(e.direction));
            if (HasNaN(dir)) dir = {0.0f, 0.0f, 0.0f, 1.0f};
            Put(e.direction, dir);
            float weight = e.slotWeight;
            if (weight > m) m = weight;
            Vec4 colour = Get(l.colour);
            float att = l.attenuation;
            if (first) {
                if (s.link != n) {
                    s.link = n;
                    s.step = k.fadeStep0;
                    if (e.unscaled == 0) {
                        s.fade = 0.0f;
                        s.step = Fma(native::Dot3(dir, dir) + 1.0f, k.stepFactor, k.stepOffset);
                    } else {
                        s.fade = 1.0f;
                    }
                }
                P = dir;
                D = dir;
                K = Scale4(colour, att);
                float i1 = l.strength1;
                ratio = i1 != 0.0f ? 1.0f / i1 : 0.0f;
                l.merged = 0;
                first = false;
            } else {
                float i1 = l.strength1;
                float t = ClampFloat(i1 * ratio, 0.0f, 1.0f);
                float cp = native::Dot3(dir, P);
                v = (v + (1.0f - t)) * 0.5f;
                if (cp >= 0.0f) {
                    float u = t * (native::AngleSin(cp * framework::kQuarterTurn) * att);
                    D = Add3(D, Scale3(dir, u));
                    K = Add3(K, Scale3(colour, u));
                    l.merged = 0x0100;
                }
                if (cp < 0.0f) w.back = Add3(w.back, Scale3(colour, k.backFactor * (cp * i1)));
            }
        }
        if (first) {
            P = {0.0f, -1.0f, 0.0f, 1.0f};
            D = {0.0f, -1.0f, 0.0f, 0.0f};
            K = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        D = native::Normalize3(D);
        if (HasNaN(D)) D = {0.0f, -1.0f, 0.0f, 0.0f};
        float b = colours.Brightness(K);
        D.w = 0.0f;
        float kk = 1.0f;
        if (g < 2) {
            kk = v * (v * v);
            if (kk < k.defaultLevel) kk = k.defaultLevel;
            v = kk;
        }
        float fade = s.fade;
        float tBlend = ClampFloat(kk * fade, k.stepOffset, 1.0f);
        s.fade = ClampFloat(fade + s.step, 0.0f, 1.0f);
        float step = s.step;
        if (step < k.stepTarget) s.step = Fma(k.stepTarget - step, k.stepRate, step);
        Vec4 outD = native::Lerp4(Get(out.slotDirection[g]), D, tBlend);
        Vec4 outK = native::Lerp4(Get(out.slotColour[g]), K, tBlend);
        if (tBlend < w.tMin) w.tMin = tBlend;
        outK.w = b;
        if (Length3(outD) == 0.0f) {
            outD = {0.0f, k.deadY, 0.0f, 0.0f};
            outK = {0.0f, 0.0f, 0.0f, 0.0f};
        }
        Put(out.slotDirection[g], outD);
        Put(out.slotColour[g], outK);
        if (v < w.vMin) w.vMin = v;
        w.slotWeight[g] = m;
    }
}

struct Collected {
    Vec4 entries[kMaxCollected];
    uint32_t count = 0;
    uint32_t strongest = 0;
    float wMax = 0.0f;
};

void UpdateCurrentMainLight(MainLightRecord& rec, GuestPtr<LightLink> n, const LightRecord& e) {
    const LightImageData& k = g_lightImageData;
    GuestPtr<LightLink> old = rec.link;
    if (old != n) {
        uint32_t mode = ((old && old->light && old->light->unscaled != 0) ? 2u : 0u) + (e.unscaled != 0 ? 1u : 0u);
        rec.step = k.mainStep0;
        if (mode == 0) {
            rec.fade = 0.0f;
            if (old) {
                float dot = old->light ? native::Dot3(Get(e.direction), Get(old->light->direction)) : 0.0f;
                rec.step = Fma(dot + 1.0f, k.mainStepFactor, k.mainStepOffset);
            }
        } else if (mode == 1) {
            if (rec.cutPhase == 0.0f && rec.cutRequest != 0) rec.cutPhase = k.backFactor;
            rec.fade = 1.0f;
        } else if (mode == 2) {
            rec.fade = 1.0f;
        }
        rec.link = n;
    }
    rec.fade = ClampFloat(rec.fade + rec.step, 0.0f, 1.0f);
}

void FollowMainLight(Working& w, LightEnvironment& env) {
    const LightImageData& k = g_lightImageData;
    MainLightRecord& rec = env.mainLights[w.set];
    Collected c;
    c.wMax = k.mainWeight0;
    bool accept = true;
    for (GuestPtr<LightLink> n = w.strongest; n && LinkClass(n) >= 2; n = n->strengthNext) {
        const LightLink& l = *n;
        const LightRecord& e = *l.light;
        if (!(static_cast<float>(e.mainWeight) > 0.0f)) continue;
        Vec4 dir;
        float f = 1.0f;
        bool isType9 = false;
        float i1 = l.strength1;
        switch (e.type) {
            case 2:
            case 6:
                if (!accept && e.unscaled == 0) continue;
                if (e.level != 0) continue;
                dir = Get(e.direction);
                break;
            case 7:
            case 8:
                if (!accept && e.unscaled == 0) continue;
                if (i1 <= 1.0f) f = 1.0f + native::AngleSin(Fma(i1, 0.25f, k.rampPhase));
                if (f > 0.0f && e.unscaled != 0 && l.level == 2) {
                    if (accept) {
                        c.count = 0;
                        c.strongest = 0;
                        c.wMax = k.mainWeight0;
                    }
                    accept = false;
                }
                dir = Get(e.direction);
                break;
            case 9:
                if (!accept && e.unscaled == 0) continue;
                dir = DirectionFromAngles(e.pitch, e.yaw);
                isType9 = true;
                break;
            default:
                continue;
        }
        if (!isType9 && !(f > 0.0f)) continue;
        if (c.count >= kMaxCollected) continue;
        float weight = f * (static_cast<float>(e.mainWeight) * i1);
        if (!(weight > 0.0f)) continue;
        if (c.count == 0) {
            UpdateCurrentMainLight(rec, n, e);
            w.strongestI1 = i1;
        }
        if (isType9) w.lastType9Level = e.typeFloat64;
        c.entries[c.count] = {dir.x, dir.y, dir.z, weight};
        if (weight > c.wMax) {
            c.strongest = c.count;
            c.wMax = weight;
            w.strongestI1 = i1;
        }
        ++c.count;
    }

    float fadeValue = env.mainFades[w.set];
    float level;
    if (accept) {
        float lvl = 1.0f;
        if (rec.cutRequest != 0) {
            float l348 = env.lightLevel;
            lvl = l348 < 1.0f ? l348 : 1.0f;
        } else if (rec.cutPhase == 0.0f && k.stepRate < static_cast<float>(env.shadeColours[w.set].w)) {
            rec.cutPhase = k.stepRate;
            fadeValue = 1.0f;
        }
        level = ClampFloat(lvl, k.defaultLevel, 1.0f);
        fadeValue = ClampFloat(fadeValue + k.stepTarget, 0.0f, 1.0f);
    } else {
        level = k.restartLevel;
        fadeValue = 0.0f;
        w.restart = true;
    }
    level = level * static_cast<float>(rec.fade);

    Vec4 sum{0, 0, 0, 0};
    if (c.count > 0) {
        float r = c.wMax <= 0.0f ? 0.0f : 1.0f / c.wMax;
        sum = c.entries[0];
        bool negative = c.entries[c.strongest].y < 0.0f;
        for (uint32_t j = 1; j < c.count; ++j) {
            Vec4 a = c.entries[j];
            a.y = negative ? -std::fabs(a.y) : std::fabs(a.y);
            float x = a.w * r;
            if (x < 1.0f) x = (native::AngleCos(Fma(x, k.combineFactor, k.combineOffset)) + 1.0f) * 0.5f;
            sum = Add3(sum, Scale3(a, x));
        }
        sum.w = 1.0f;
    }
    float turn = framework::AngleAtan2(-sum.z, -sum.x);
    float elevation = framework::AngleAtan2(-sum.y, std::sqrt(Fma(sum.z, sum.z, sum.x * sum.x)));
    elevation = -std::fabs(elevation);
    if (elevation > k.elevationLimit) elevation = k.elevationLimit;
    float stored = rec.turn;
    float d = std::fabs(turn - stored);
    if (d > 0.5f) turn = turn > stored ? stored - (1.0f - d) : stored + (1.0f - d);

    float phase = rec.cutPhase;
    float s = native::AngleSin(phase);
    float t;
    if (phase == 0.0f) {
        t = level;
    } else if (phase >= framework::kNegQuarterTurn) {
        rec.cutPhase = ClampFloat(phase + k.stepTarget, -1.0f, 0.0f);
        t = Fma(1.0f + s, level, -s);
    } else {
        phase = phase + k.cutStep;
        rec.cutPhase = phase;
        t = 0.0f;
        if (!w.restart && phase >= framework::kNegQuarterTurn) {
            rec.cutPhase = 0.0f;
            fadeValue = 0.0f;
        }
    }
    env.mainFades[w.set] = fadeValue;
    if (turn > 0.5f) {
        turn = turn - 1.0f;
    } else if (turn <= -0.5f) {
        turn = turn + 1.0f;
    }
    if (!MainTaskPaused()) {
        rec.elevation = elevation;
        rec.turn = turn;
    } else {
        elevation = rec.elevation;
        turn = rec.turn;
    }
    env.elevationTerm = k.elevationFactor * Fma(native::AngleSin(elevation), k.rampPhase, 1.0f);
    Vec4 dir = DirectionFromAngles(elevation, turn);
    Put(env.mainDirections[w.set], native::Lerp4(Get(env.mainDirections[w.set]), dir, t));

    Vec4 v{-dir.x, -dir.y, -dir.z, 0.0f};
    w.negatedTarget = v;
    env.facingBase = 0.0f;
    Vec4 lv = native::TransformNormal(CurrentViewMatrix(), v);
    float cf = native::Dot3(ViewForward(), lv);
    float q = ClampFloat(cf, k.facingFloor, 1.0f);
    rec.facing = q;
    const float* g = k.facingTerms;
    float a = q >= 0.0f ? g[0] : -Fma(q * q, k.rampPhase, -g[0]);
    float facingLevel = ClampFloat((g[1] - dir.y) * g[2] + a, 0.0f, g[3]);
    if (w.set != 0 && facingLevel > static_cast<float>(env.facingMax)) env.facingMax = facingLevel;
    env.facingRange = static_cast<float>(env.facingMax) - static_cast<float>(env.facingBase);
    w.level = level;
    w.cutSine = s;
}

void UpdateShadeColour(Working& w, LightEnvironment& env, ColourScratch& colours) {
    const LightImageData& k = g_lightImageData;
    const float* sc = k.shade;
    Vec4 hsv = w.ambientHsv;
    float value = ClampFloat(hsv.z + w.lastType9Level, 0.0f, sc[1]);
    Vec4 col = colours.HsvToRgba({hsv.x, hsv.y, value, hsv.w});
    col = {col.x * sc[2], col.y * sc[2], col.z * sc[2], col.w};
    float m = col.y < col.x ? col.y : col.x;
    if (col.z < m) m = col.z;
    float q = ClampFloat(w.strongestI1, 0.0f, 2.0f);
    if (!w.restart) {
        q = static_cast<float>(env.mainFades[w.set]) * q;
    } else {
        q = ClampFloat(q * k.attenuationMax, 0.0f, 1.0f);
    }
    float s = native::AngleSin(q * sc[3]) * sc[4];
    s = Power(s, sc[5]);
    if (w.factorC < 1.0f) s = s * Power(w.factorC, sc[6]);
    Float4& shade = env.shadeColours[w.set];
    float strength = s * (static_cast<float>(env.shadeStrength) * (1.0f + w.cutSine));
    if (std::isnan(strength)) strength = shade.w;
    Put(shade, native::Lerp4(Get(shade), {col.x - m, col.y - m, col.z - m, strength}, w.level));
    w.strongestI1 = q;  // the exposure uses q again
}

void UpdateKeyLight(Working& w, GuestPtr<LightEnvironment> envPtr, GuestPtr<LightOutputBlock> outPtr, uint32_t selector,
                    GuestPtr<LightLink> head, ColourScratch& colours) {
    const LightImageData& k = g_lightImageData;
    LightEnvironment& env = *envPtr;
    LightOutputBlock& out = *outPtr;
    GuestPtr<LightLink> n = head;
    while (n && !(n->light && n->light->lightClass <= 1)) n = NextActiveLightLink(n);
    if (!n) return;
    GuestPtr<LightRecord> light = n->light;
    LightRecord& e = *light;
    if (e.lightClass == 0) {
        e.pitch = 0.0f;
        e.yaw = 0.0f;
        e.type = 1;
        e.param0 = k.keyIntensity;
        e.keyLow = 0xFF;
        e.intensityScale = 1.0f;
        e.level = 1;
        e.currentRange = k.keyIntensity;
        e.flags |= kLightEnabled;
        e.currentPitch = 0.0f;
        e.lightClass = LightTypeClass(1);
        e.currentYaw = 0.0f;
        e.currentLevel = 1;
    }
    if (e.currentLevel == 0) {
        e.currentRange = static_cast<float>(e.param0);
        SetLightDirection(light.Address() + offsetof(LightRecord, direction), 0, 0, e.directionMode, e.currentPitch,
                          e.currentYaw);
        out.keyDirection = e.direction;
        Put(out.keyColour, Scale4(Get(e.rgb), e.currentRange));
    } else {
        native::Mat44 view = CurrentViewMatrix();
        Vec4 main = Get(env.mainDirections[w.set]);
        Vec4 m{-main.x, -main.y, -main.z, 1.0f};
        Vec4 ref{LoadFloat(kDefaultLightReferenceAddress), LoadFloat(kDefaultLightReferenceAddress + 4),
                 LoadFloat(kDefaultLightReferenceAddress + 8), 1.0f};
        Vec4 p0 = native::TransformPoint(view, ref);
        Vec4 p1 = native::TransformPoint(view, m);
        Vec4 d{p1.x - p0.x, 0.0f, p1.z - p0.z, p1.w};
        d = native::Normalize3(d);
        if (HasNaN(d)) d = {0.0f, -1.0f, 0.0f, 0.0f};
        float cd = ClampFloat(native::Dot3({0.0f, 0.0f, 1.0f, 1.0f}, d), -1.0f, 1.0f);
        float kb2 = w.level > k.keyBlendCeiling ? k.keyBlendCeiling : w.level;
        float elevation = LoadFloat(light.Address() + offsetof(LightRecord, typeWord60));
        float turn = e.typeFloat64;
        Vec4 target;
        float intensity;
        if (cd > 0.0f) {
            float k1 = ClampFloat(OneMinus(cd, k.keyElevation), k.fadeStep0, 1.0f);
            elevation = elevation * k1;
            turn = turn + ClampFloat(cd, 0.0f, k.keyTurnLimit);
            Vec4 t = DirectionFromAngles(elevation, turn);
            target = {-t.x, -t.y, -t.z, -0.0f};
            intensity = Fma(cd, 0.25f, 1.0f) * static_cast<float>(e.param0);
            e.typeFloat6C = cd;
        } else {
            target = {-main.x, -main.y, -main.z, 0.0f};
            intensity = e.param0;
        }
        e.currentRange = intensity;
        StoreFloat(light.Address() + offsetof(LightRecord, typeWord60), elevation);
        e.typeFloat64 = turn;
        if (HasNaN(target)) target = {0.0f, -1.0f, 0.0f, 0.0f};
        Put(e.basePosition, target);
        Vec4 direction = Get(e.direction);
        float t2 = ClampFloat((native::Dot3(direction, target) + 1.0f) * k.keyHalf, 0.0f, 1.0f);
        if (Length3(direction) < k.deadY) direction = target;
        direction = native::Normalize3(native::Lerp4(direction, target, kb2));
        if (HasNaN(direction)) direction = target;
        Put(e.direction, direction);
        Put(out.keyDirection, direction);

        float b0 = colours.Brightness(Get(out.slotColour[0])) * w.slotWeight[0];
        float b2 = colours.Brightness(Get(out.slotColour[2])) * w.slotWeight[2];
        Vec4 K = b2 > b0 ? Get(out.slotColour[2]) : Get(out.slotColour[0]);
        float mb = b0 > b2 ? b0 : b2;
        if (mb > 1.0f) {
            float mc = ClampFloat(mb, 1.0f, k.overbrightCeiling);
            Vec4 hsv = colours.RgbToHsv(K);
            K = colours.HsvToRgba({hsv.x, hsv.y * OneMinus(mc - 1.0f, k.shade[3]), hsv.z, hsv.w});
        }
        if (w.factorC < 1.0f &&
            (std::fabs(K.x - K.y) > k.colourDifference || std::fabs(K.x - K.z) > k.colourDifference)) {
            Vec4 hsv = colours.RgbToHsv(K);
            K = colours.HsvToRgba({hsv.x, ClampFloat(hsv.y * (2.0f - w.factorC), 0.0f, 1.0f), hsv.z, hsv.w});
        }
        K = Scale4(K, static_cast<float>(e.currentRange) * t2);
        Put(out.keyColour, native::Lerp4(Get(env.keyColours[w.set]), K, kb2));
        StoreSetKeyColour(envPtr, outPtr.Address() + offsetof(LightOutputBlock, keyColour), selector);
        Put(e.rgb, {K.x, K.y, K.z, 1.0f});
    }
    out.keyDirection.w = 0.0f;
    out.keyColour.w = 0.0f;
}

// Answers the distance from the set's reference position to the camera.
float ComposeAmbient(Working& w, LightEnvironment& env, LightOutputBlock& out, GuestPtr<Float4> reference,
                     ColourScratch& colours) {
    const LightImageData& k = g_lightImageData;
    float glare = env.glare[w.set];
    Vec4 hsv = w.ambientHsv;
    if (glare != 1.0f) {
        hsv.z = (hsv.z + glare) - 1.0f;
        Put(out.ambient, colours.HsvToRgbaOverbright(hsv));
    }
    Vec4 ambient = Get(out.ambient);
    ambient = native::Lerp4(ambient, Add4(ambient, w.back), w.tMin);
    Put(out.ambient, ambient);
    GuestPtr<ViewRecord> viewRecord = CurrentViewRecord();
    GuestAddress cameraPosition = viewRecord.Address() + 1712;
    Vec4 camera{LoadFloat(cameraPosition), LoadFloat(cameraPosition + 4), LoadFloat(cameraPosition + 8), 1.0f};
    Vec4 ref = Get(*reference);
    Vec4 diff{ref.x - camera.x, ref.y - camera.y, ref.z - camera.z, 0.0f};
    float dist = Length3(diff);
    if (!(env.markedSets & (1u << w.set))) return dist;
    native::Mat44 view = CurrentViewMatrix();
    Vec4 forward = ViewForward();
    const float* r = k.rim;
    Vec4 rim{0, 0, 0, 0};
    for (uint32_t g = 0; g < 4; ++g) {
        Vec4 lv = native::Transform4(view, Get(out.slotDirection[g]));
        float f = 1.0f - native::Dot3(lv, forward);
        if (f > 0.0f) rim = Add4(rim, Scale4(Get(out.slotColour[g]), f));
    }
    rim = Scale4(rim, 0.5f);
    rim.w = 1.0f;
    float bRim = colours.Brightness(rim);
    if (dist >= 2.0f) return dist;
    Vec4 lv = native::TransformNormal(view, w.negatedTarget);
    float cv = native::Dot3(lv, forward);
    float ev = cv >= 0.5f ? r[0] : Fma(native::AngleSin((cv + 1.0f) * r[1]), k.fadeStep0, r[3]);
    float t = Power(ev, r[4]);
    float bA = colours.Brightness(ambient);
    if (dist > r[5]) t = t * OneMinus(dist - r[5], r[6]);
    if (bA > 0.0f) {
        Vec4 h = colours.RgbToHsv(ambient);
        h.y = h.y * OneMinus(t, 2.0f);
        h.z = h.z * (1.0f + (bRim * t) / bA);
        Put(out.ambient, colours.HsvToRgbaOverbright(h));
    } else {
        out.ambient.x = bRim * t;
        out.ambient.y = bRim * t;
        out.ambient.z = bRim * t;
    }
    for (uint32_t g = 0; g < 2; ++g) {
        Vec4 h = colours.RgbToHsv(Get(out.slotColour[g]));
        Put(out.slotColour[g], colours.HsvToRgbaOverbright({h.x, h.y, h.z * (1.0f - t), h.w}));
    }
    return dist;
}

void ScaleColour(Float4& colour, float s) { Put(colour, Scale3(Get(colour), s)); }

void Expose(const Working& w, LightOutputBlock& out, float dist) {
    const LightImageData& k = g_lightImageData;
    const float* x = k.exposure;
    float c = w.factorC;
    float q = w.strongestI1;
    if (c >= x[0] && c <= x[1]) return;
    if (c > x[1]) {
        float kk = c < 2.0f ? c : 2.0f;
        float a = Fma(kk, x[2], -1.0f) * framework::kQuarterTurn;
        ScaleColour(out.keyColour, 1.0f + native::AngleSin(a));
        float f0 = 2.0f + native::AngleSin(a + x[3]);
        ScaleColour(out.slotColour[0], f0);
        if (w.type9) ScaleColour(out.slotColour[1], f0);
        float fr = 1.0f + Power(f0 - 1.0f, x[4]);
        if (!w.type9) ScaleColour(out.slotColour[1], fr);
        ScaleColour(out.slotColour[2], fr);
        ScaleColour(out.slotColour[3], fr);
        ScaleColour(out.tint, fr);
        ScaleColour(out.ambient, fr);
        return;
    }
    float y = c * x[5];
    if (q > 1.0f) {
        float h = 0.5f / q;
        y = y >= 0.5f ? Fma(native::AngleSin((y - 0.5f) * 0.5f), 1.0f - h, h) : y / q;
    }
    float dc = ClampFloat(dist, x[4], k.attenuationMax);
    float e = Fma(dc - x[4], k.shade[1], 1.0f);
    float fk = Power(y, e);
    ScaleColour(out.keyColour, fk);
    if (w.type9) ScaleColour(out.slotColour[1], fk);
    float u = native::AngleSin(Fma(fk, 0.25f, x[3])) + 1.0f;
    ScaleColour(out.slotColour[0], Power(u, x[8]));
    if (y < 0.5f) {
        float f2 = native::AngleSin(0.5f * y);
        if (!w.type9) ScaleColour(out.slotColour[1], f2);
        ScaleColour(out.slotColour[2], f2);
        ScaleColour(out.slotColour[3], f2);
        ScaleColour(out.tint, f2);
    }
    float b = y * x[9];
    float d = 1.0f - native::AngleSin(b);
    ScaleColour(out.ambient, b <= 0.25f ? 1.0f - d : Fma(d, x[10], 1.0f));
}

void Guard(GuestPtr<LightEnvironment> env, GuestPtr<LightOutputBlock> outPtr, uint32_t set) {
    const LightImageData& k = g_lightImageData;
    GuestAddress out = outPtr.Address();
    for (uint32_t offset = 0; offset <= 64; offset += 16) {
        framework::Vec3Normalize(out + offset, out + offset);
        ReplaceNaNLanes(out + offset, 1.0f);
    }
    for (uint32_t offset : {96u, 112u, 128u, 144u, 80u, 160u}) ReplaceNaNLanes(out + offset, k.colourFallback);
    // Departure: the tint is guarded too, so that no block leaves with a NaN (the
    // console passed a NaN tint from a light's colour on to the renderer).
    ReplaceNaNLanes(out + offsetof(LightOutputBlock, tint), k.colourFallback);
    ReplaceNaNLanes(env.Address() + offsetof(LightEnvironment, mainDirections) + 16 * set, k.directionFallback);
    ReplaceNaNLanes(env.Address() + offsetof(LightEnvironment, shadeColours) + 16 * set, k.setColourFallback);
    LightEnvironment& e = *env;
    if (std::isnan(static_cast<float>(e.guardValues[set]))) e.guardValues[set] = 0.0f;
    if (std::isnan(static_cast<float>(e.mainFades[set]))) e.mainFades[set] = 0.0f;
    LightOutputBlock& o = *outPtr;
    for (auto& colour : o.slotColour) colour.w = 0.0f;
}

}  // namespace

void EvaluateLightSet(GuestPtr<LightEnvironment> env, GuestPtr<LightOutputBlock> outPtr, GuestPtr<Float4>,
                      uint32_t selector) {
    const LightImageData& k = g_lightImageData;
    LightEnvironment& e = *env;
    LightOutputBlock& out = *outPtr;
    GuestStackFrame frame(sizeof(Float4));
    ColourScratch colours(frame);
    Working w;
    w.set = SetOf(selector);
    GuestPtr<LightLink> head = e.heads[w.set];
    w.factorA = e.factorA[w.set];
    w.factorB = e.factorB[w.set];
    w.factorC = e.factorC[w.set];

    // Refresh every link the walk reaches.
    for (GuestPtr<LightLink> n = head; n; n = NextActiveLightLink(n)) {
        GuestPtr<LightRecord> light = n->light;
        if (!light) continue;
        const LightRecord& l = *light;
        LightLink& link = *n;
        float s1 = l.unscaled == 0 ? w.factorA * w.factorB : w.factorA;
        float s0 = (l.unscaled == 0 && link.level == 2) ? framework::kQuarterTurn * w.factorA * w.factorB : s1;
        float intensity = l.intensity;
        link.strength1 = intensity * s1;
        link.strength0 = s0 * intensity;
        link.key = l.SortKey();
        Put(link.colour, Scale3(Get(l.rgb), s1));
        link.level = l.level;
    }

    // Ambient lights (class 6).
    GuestPtr<LightLink> n = head;
    while (n && LinkClass(n) >= 7) n = NextActiveLightLink(n);
    if (n && n->light && !IsActive(n)) n = NextActiveLightLink(n);
    if (n && LinkClass(n) == 6) {
        Vec4 hsv = Get(n->light->baseColour);
        Vec4 sum = Get(n->colour);
        uint32_t count = 1;
        for (n = NextActiveLightLink(n); n && LinkClass(n) == 6; n = NextActiveLightLink(n)) {
            hsv = Get(n->light->baseColour);
            sum = Add3(sum, Get(n->colour));
            ++count;
        }
        if (count > 1) {
            float r = 1.0f / static_cast<float>(count);
            sum = Scale3(sum, r);
        }
        float unit = framework::ColourUnit();
        if (sum.x < unit && sum.y < unit && sum.z < unit) {
            hsv.z = 0.0f;
        } else {
            hsv = colours.RgbToHsv(sum);
        }
        w.ambientHsv = hsv;
        Put(out.ambient, sum);
    } else {
        Vec4 grey{k.defaultLevel, k.defaultLevel, k.defaultLevel, 1.0f};
        Put(out.ambient, grey);
        // With no ambient light the later steps read the default ambient's
        // hue, saturation and value.
        w.ambientHsv = colours.RgbToHsv(grey);
    }

    // Tint lights (class 5).
    while (n && LinkClass(n) > 5) n = n->next;
    if (n && n->light && !IsActive(n)) n = NextActiveLightLink(n);
    if (n && n->light && n->light->lightClass == 5) {
        Vec4 tint = Get(n->colour);
        uint32_t count = 1;
        for (n = NextActiveLightLink(n); n && LinkClass(n) == 5; n = NextActiveLightLink(n)) {
            tint = Add3(tint, Get(n->colour));
            ++count;
        }
        if (count > 1) tint = Scale3(tint, static_cast<float>(1.0 / count));
        out.tint = Float4{tint.x, tint.y, tint.z, 0.0f};
    } else {
        out.tint = Float4{1.0f, 1.0f, 1.0f, 0.0f};
    }
    w.nStart = n;

    GuestPtr<Float4> reference = GetLightSetReference(env, selector);
    OrderByStrength(w, reference);
    FillSlots(w, e, out, colours);
    FollowMainLight(w, e);
    UpdateShadeColour(w, e, colours);
    UpdateKeyLight(w, env, outPtr, selector, head, colours);
    float dist = ComposeAmbient(w, e, out, reference, colours);
    Expose(w, out, dist);
    Guard(env, outPtr, w.set);
}
GUEST_ROUTINE(EvaluateLightSet);

void UpdateLightSets(GuestPtr<LightEnvironment> env, uint32_t selector) {
    uint32_t mask;
    if (selector & kLightSetMaskForm) {
        mask = selector & 0xFFFF;
    } else {
        uint32_t shift = selector & 63;
        mask = shift >= 32 ? 0u : (1u << shift);
    }
    if (static_cast<int32_t>(mask) <= 0) return;
    for (uint32_t i = 0; i < kLightSetCount && mask != 0; ++i, mask >>= 1) {
        if (mask & 1) {
            EvaluateLightSet(env, env.Address() + offsetof(LightEnvironment, outputs) + 192 * i,
                             env.Address() + offsetof(LightEnvironment, references) + 16 * i,
                             kLightSetMaskForm | (1u << i));
        }
    }
}
GUEST_ROUTINE(UpdateLightSets);

}  // namespace game::render
