// The force field's query over a fight's worth of fields and points: twenty
// fields (swaying winds, travelling gusts and bursts) asked at four hundred
// points through SumForceFieldsAtPoint, against a host-native loop of the
// same sums on host floats.
#include <cmath>
#include <vector>

#include "bench/ratio.h"
#include "game/effects/stage/force_fields.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/task.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace force_field_bench {
using namespace guest;
using namespace game;
using namespace game::effects;
using framework::Float4;
namespace native = framework::native;
using native::Vec4;

constexpr GuestAddress kTasks = 0x20000000;
constexpr uint32_t kNodes = 64;
constexpr GuestAddress kPoints = 0x20100000;
constexpr GuestAddress kOut = 0x20110000;
constexpr int kFields = 20;
constexpr int kPointCount = 400;
constexpr float kLimit = 2.0f;
constexpr float kFallOff = 2.0f;

void PlaceDescriptor(GuestAddress at, GuestAddress force) {
    for (uint32_t i = 0; i < 7; ++i) Store32(at + 4 * i, i == 5 ? force : 0u);
}

// The same fields on host floats.
struct HostField {
    int kind;  // 0 wind, 2 gust, 4 burst
    Vec4 base;
    Vec4 centre;
    native::Mat44 basis;
    float a, b, range, radius;
    Vec4 direction;
    float burstRadius, magnitude;
};

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<ForceFieldManager> manager;
    std::vector<HostField> host;
    std::vector<Vec4> points;

    World() {
        context.r1 = 0x2FFF0000 - 0x70;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        StoreFloat(0x820007CC, 0.0f);
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x8200092C, kLimit);
        StoreFloat(0x820007E4, 0.0625f);
        StoreFloat(0x82003F8C, kFallOff);
        StoreFloat(0x8200094C, 1.1f);
        StoreFloat(0x820042A8, 0.9f);
        PlaceDescriptor(kForceFieldKinds[1].descriptor, GUEST_ADDRESS_OF(GetWindForce));
        PlaceDescriptor(kForceFieldKinds[2].descriptor, GUEST_ADDRESS_OF(TravellingGustForceAtPoint));
        PlaceDescriptor(kForceFieldKinds[4].descriptor, GUEST_ADDRESS_OF(BurstForceAtPoint));
        auto tasks = framework::InitTaskManager(kTasks, 0, kNodes);
        framework::Scheduler()->manager = tasks;
        flow::GetGameState()->word12C = 1;
        StartForceFieldManager();
        manager = CurrentForceFieldManager();
        manager->strengthScale = 0.75f;
        for (int i = 0; i < kFields; ++i) {
            const float f = static_cast<float>(i);
            const int kind = i % 3 == 0 ? 1 : (i % 3 == 1 ? 2 : 4);
            GuestPtr<ForceFieldNode> n = SpawnLinkedEffectTask(manager, kind);
            HostField h{};
            h.kind = kind == 1 ? 0 : kind;
            h.base = {0.1f * f, 0.05f, -0.02f * f, 1.0f};
            native::Store(n->base, h.base);
            if (kind == 2) {
                GuestPtr<GustForceNode> g(n.Address());
                h.centre = {f * 0.3f - 3.0f, 1.0f, 0.5f, 1.0f};
                native::SetIdentityRotation(h.basis);
                native::SetEulerXYZRotation(h.basis, 0.01f * f, 0.03f * f, 0.0f);
                h.a = 0.4f;
                h.b = 0.3f;
                h.range = 3.0f;
                h.radius = 1.5f;
                native::Store(g->centre, h.centre);
                native::Store(*GuestPtr<framework::Matrix44>(g.Address() + kTravellingGustBasisOffset), h.basis);
                g->coneA = h.a;
                g->coneB = h.b;
                g->coneRange = h.range;
                g->sphereRadius = h.radius;
            } else if (kind == 4) {
                GuestPtr<BurstForceNode> b(n.Address());
                h.centre = {1.0f - f * 0.2f, 0.8f, -0.5f, 1.0f};
                h.direction = {0.0f, 0.6f, 0.8f, 1.0f};
                h.burstRadius = 2.5f;
                h.magnitude = 0.05f;
                native::Store(b->centre, h.centre);
                native::Store(b->direction, h.direction);
                b->radius = h.burstRadius;
                b->magnitude = h.magnitude;
            }
            host.push_back(h);
        }
        // Newest first, as the list holds them.
        std::vector<HostField> listed(host.rbegin(), host.rend());
        host = listed;
        for (int p = 0; p < kPointCount; ++p) {
            const float t = static_cast<float>(p);
            const Vec4 v{std::sin(t * 0.1f) * 4.0f, 0.5f + 0.01f * t, std::cos(t * 0.07f) * 3.0f, 1.0f};
            points.push_back(v);
            native::Store(*GuestPtr<Float4>(kPoints + 16u * p), v);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

float Power(float x, float k) { return x == 0.0f ? 0.0f : framework::ExpF(framework::LogAbsF(x) * k); }

// The host-native sum of the same fields at one point.
Vec4 HostSum(const std::vector<HostField>& fields, const Vec4& p, float scale) {
    Vec4 v{0, 0, 0, 0};
    for (const HostField& h : fields) {
        Vec4 r{};
        if (h.kind == 0) {
            r = h.base;
        } else if (h.kind == 2) {
            Vec4 d = native::TransformNormal(h.basis, {p.x - h.centre.x, p.y - h.centre.y, p.z - h.centre.z, p.w});
            const float l = std::sqrt(native::LengthSq3(d));
            float factor = 0.0f;
            if (l > 0.0f) {
                d = native::Normalize3(d);
                const float a = 1.0f - std::fabs(d.x), b = 1.0f - std::fabs(d.y);
                if (d.z < 0.0f && l < h.range && a > h.a && b > h.b) factor = 1.0f;
                else if (h.radius > 0.0f && l < h.radius) factor = Power(1.0f - l / h.radius, kFallOff);
            }
            r = {h.base.x * factor, h.base.y * factor, h.base.z * factor, h.base.w * factor};
        } else {
            Vec4 d{p.x - h.centre.x, p.y - h.centre.y, p.z - h.centre.z, p.w};
            const float l = std::sqrt(native::LengthSq3(d));
            if (h.burstRadius > l && l > 0.0f) {
                d = native::Normalize3(d);
                const float s = native::Dot3(d, h.direction);
                const float m = h.magnitude * 0.5f * (1.1f + s);
                r = {d.x * m, d.y * m * 0.9f, d.z * m, 1.0f};
            } else {
                r = {0, 0, 0, 1};
            }
        }
        v = {v.x + r.x, v.y + r.y, v.z + r.z, v.w + r.w};
    }
    v = {v.x * scale, v.y * scale, v.z * scale, v.w * scale};
    const float l = std::sqrt(native::LengthSq3(v));
    if (l > kLimit) {
        const float s = kLimit / l;
        v = {v.x * s, v.y * s, v.z * s, v.w};
    }
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v.y = 0.0625f;
    return v;
}

void BM_SumForceFieldsAtPoint(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (int p = 0; p < kPointCount; ++p) SumForceFieldsAtPoint(w.manager, kPoints + 16u * p, kOut + 16u * p);
        benchmark::DoNotOptimize(LoadFloat(kOut));
    }
    // Both sides compute the same sums.
    for (int p = 0; p < kPointCount; ++p) {
        const Vec4 guestSum = native::Load(*GuestPtr<Float4>(kOut + 16u * p));
        const Vec4 hostSum = HostSum(w.host, w.points[p], 0.75f);
        if (std::fabs(guestSum.x - hostSum.x) > 1e-4f || std::fabs(guestSum.y - hostSum.y) > 1e-4f ||
            std::fabs(guestSum.z - hostSum.z) > 1e-4f || std::fabs(guestSum.w - hostSum.w) > 1e-4f) {
            state.SkipWithError("the guest and host sums differ");
            return;
        }
    }
}
BENCHMARK(BM_SumForceFieldsAtPoint);

void BM_HostNativeFieldSum(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<Vec4> out(kPointCount);
    for (auto _ : state) {
        for (int p = 0; p < kPointCount; ++p) out[p] = HostSum(w.host, w.points[p], 0.75f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HostNativeFieldSum);

ZUK_BENCH_RATIO(BM_SumForceFieldsAtPoint, BM_HostNativeFieldSum, 2.0);

}  // namespace force_field_bench
