// The particle chain step on guest records against plain host code of the
// same solve: four chains of ten particles hanging from one bone, each
// particle kept at its length from its parent, pushed out of four ellipsoid
// colliders and given its bone (the post-step's orientation) every step.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "bench/ratio.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/particle_chain.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace particle_chain_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;
using native::Mat44;
using native::Vec4;

constexpr GuestAddress kArea = 0x20000000;
constexpr int kChains = 4;
constexpr int kLength = 10;
constexpr int kColliders = 4;
constexpr float kRest = 0.12f;
constexpr int kRootBone = 10;  // node 0's bone: the first bone handed out

Mat44 Identity() {
    Mat44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0f}; }
Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 Scale(const Vec4& v, float s) { return {v.x * s, v.y * s, v.z * s, 1.0f}; }
Vec4 Mid(const Vec4& a, const Vec4& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f}; }
Vec4 AtLength(const Vec4& a, const Vec4& v, float length) { return Add(a, Scale(native::Normalize3(v), length)); }

// Where collider k sits: around the chains, so that hanging particles touch them.
Mat44 ColliderPlace(int k) {
    Mat44 m = Identity();
    m.m[3][0] = (k & 1) ? 0.35f : -0.35f;
    m.m[3][1] = -0.6f;
    m.m[3][2] = (k & 2) ? 0.35f : -0.35f;
    return m;
}
constexpr float kInverseRadius = 1.0f / 0.3f;
constexpr float kRadiansToAngle = 0.159154943f;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<FighterPoseBlock> owner{kArea};
    GuestPtr<Matrix44> bones{kArea + 0x1000};  // from matrix 2 on
    GuestAddress roots = 0;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        StoreFloat(::game::image::kRadiansToAngle, kRadiansToAngle);
        StoreFloat(kPoseWeightEpsilonAddress, 1.0e-4f);
        PoseImageData& c = g_poseImageData;
        c.particleScales[0] = 1.0f / 256.0f;
        c.particleScales[1] = 1.0f / 256.0f;
        c.particleScales[2] = 1.0f / 128.0f;
        c.particleScales[3] = 1.0f / 64.0f;
        c.minAimLengthSq = 1.0e-6f;
        c.upperHitBound = 1.5f;
        ControllerStep()->groundHeight = -100.0f;
        // Node 0 a fixed bone, nodes 1..4 the colliders, then the chains.
        const GuestAddress nodes = kArea + 0x10000;
        const int count = 1 + kColliders + kChains * kLength;
        std::memset(HostPtr(nodes), 0, 64 * count);
        auto node = [&](int i) { return nodes + 64u * static_cast<uint32_t>(i); };
        Store8(node(0) + 61, 255);
        Store8(node(0) + 63, 10);
        StoreFloat(node(0) + 48, 1.0f);
        StoreFloat(node(0) + 52, 1.0f);
        StoreFloat(node(0) + 56, 1.0f);
        for (int k = 0; k < kColliders; ++k) {
            const GuestAddress n = node(1 + k);
            const Mat44 place = ColliderPlace(k);
            for (int a = 0; a < 3; ++a) StoreFloat(n + 16 + 4 * a, place.m[3][a]);
            for (int a = 0; a < 3; ++a) StoreFloat(n + 48 + 4 * a, 0.3f);
            Store8(n + 61, 0);
            Store8(n + 63, 12);
        }
        for (int c = 0; c < kChains; ++c)
            for (int j = 0; j < kLength; ++j) {
                const int i = 1 + kColliders + c * kLength + j;
                const GuestAddress n = node(i);
                StoreFloat(n, kRest);
                for (int k = 0; k < kColliders; ++k) Store8(n + 4 + k, static_cast<uint8_t>(1 + k));
                Store16(n + 48, 256);  // weight 1
                Store16(n + 50, 200);
                Store8(n + 52, static_cast<uint8_t>(-120));
                Store8(n + 53, 120);
                Store8(n + 54, static_cast<uint8_t>(-120));
                Store8(n + 55, 120);
                Store8(n + 57, kColliders);
                // Each chain starts at a corner of the bone, turned down.
                if (j == 0) {
                    StoreFloat(n + 16, (c & 1) ? 0.1f : -0.1f);
                    StoreFloat(n + 24, (c & 2) ? 0.1f : -0.1f);
                    StoreFloat(n + 40, -0.25f);
                }
                Store8(n + 61, static_cast<uint8_t>(j == 0 ? 0 : i - 1));
                Store8(n + 63, 11);
            }
        GuestStackFrame frame(8);
        GuestPtr<be<int32_t>> next = frame.Alloc<be<int32_t>>();
        *next = 10;
        BuildNodeControllers(owner, GuestPtr<ModelNode>(nodes), count, kArea + 0x20000, 0, next,
                             GuestPtr<be<int32_t>>());
        for (int b = 0; b < 254; ++b) native::Store(bones[b], Identity());
        roots = owner->chainList2;
        // The colliders' frames, then a few steps so every particle is set up.
        for (int step = 0; step < 4; ++step) Step();
    }

    void Step() {
        for (GuestAddress c = owner->slotListB; c != 0; c = Load32(c + 24)) CallVirtual(c, 1, bones.Address());
        for (GuestAddress r = roots; r != 0; r = Load32(r + 64)) {
            TrackChainRootRotation(GuestPtr<ChainRootNode>(r), bones, 0);
            SimulateParticleChain(GuestPtr<ChainRootNode>(r), bones);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// ---- the same solve on host values ----------------------------------------------------

struct PlainParticle {
    Vec4 position, previous, velocity, offset, rest;
    Vec4 restPoint[kColliders];
    float length;
    float elevation[2], heading[2];
    int parent;  // index in the chain, -1 = the bone
    int bone;
};

struct PlainWorld {
    PlainParticle chains[kChains][kLength];
    Mat44 bones[256];
    Mat44 toWorld[kColliders], toCollider[kColliders];
    float limitSink = 0.0f;

    PlainWorld() {
        World& w = TheWorld();
        for (int b = 0; b < 256 - 2; ++b) bones[b] = native::Load(w.bones[b]);
        for (int k = 0; k < kColliders; ++k) {
            toWorld[k] = ColliderPlace(k);
            toCollider[k] = native::InverseRigid(toWorld[k]);
        }
        int c = 0;
        for (GuestAddress r = w.roots; r != 0; r = Load32(r + 64), ++c) {
            GuestAddress p = Load32(r + 68);
            for (int j = 0; j < kLength && p != 0; ++j, p = Load32(p + 24)) {
                const ChainParticle& e = *GuestPtr<ChainParticle>(p);
                PlainParticle& q = chains[c][j];
                q.position = native::Load(e.position);
                q.previous = native::Load(e.previous);
                q.velocity = native::Load(e.velocity);
                q.offset = native::Load(e.header.translation);
                q.rest = native::Load(e.rest);
                for (int k = 0; k < kColliders; ++k) q.restPoint[k] = native::Load(e.colliders[k].restPoint);
                q.length = e.restLength;
                q.elevation[0] = e.elevationMin;
                q.elevation[1] = e.elevationMax;
                q.heading[0] = e.headingMin;
                q.heading[1] = e.headingMax;
                q.parent = j - 1;
                q.bone = static_cast<int16_t>(e.header.bone.get());
            }
        }
    }

    Mat44 Frame(const PlainParticle& p, int parentBone) const {
        Mat44 f = native::QuatToRotation(p.rest);
        native::SetMatRow(f, 3, p.offset, 1.0f);
        return native::Multiply(bones[parentBone], f);
    }

    void Step() {
        const float eps = 1.0e-4f;
        for (auto& chain : chains) {
            Vec4 work[kLength];
            Vec4 anchors[kLength];
            for (int j = 0; j < kLength; ++j) {
                anchors[j] = chain[j].parent < 0 ? native::TransformPoint(bones[kRootBone], chain[j].offset)
                                                 : chain[chain[j].parent].position;
                const Vec4 a = j == 0 ? anchors[0] : work[j - 1];
                work[j] = AtLength(a, Sub(chain[j].position, a), chain[j].length);
            }
            for (int j = 0; j < kLength; ++j) {
                const Vec4 a = j == 0 ? anchors[0] : work[j - 1];
                work[j] = AtLength(a, Sub(work[j], a), chain[j].length);
                for (int k = 0; k < kColliders; ++k) {
                    const Vec4 point = native::TransformPoint(toWorld[k], chain[j].restPoint[k]);
                    const Vec4 t = AtLength(a, Sub(Mid(point, work[j]), a), chain[j].length);
                    const Vec4 scale{kInverseRadius, kInverseRadius, kInverseRadius, 0.0f};
                    float t1 = 0.0f, t2 = 0.0f;
                    Vec4 push = native::TransformPoint(toCollider[k], point);
                    if (IntersectSegmentEllipsoidNative(native::TransformPoint(toCollider[k], a),
                                                        native::TransformPoint(toCollider[k], t), scale, t1, t2,
                                                        &push) != 0 &&
                        eps < t1 && t1 < 1.5f) {
                        work[j] =
                            AtLength(a, Sub(Add(t, native::TransformNormal(toWorld[k], push)), a), chain[j].length);
                        continue;
                    }
                    push = native::TransformPoint(toCollider[k], point);
                    if (IntersectSegmentEllipsoidNative(native::TransformPoint(toCollider[k], a),
                                                        native::TransformPoint(toCollider[k], work[j]), scale, t1, t2,
                                                        &push) != 0 &&
                        eps < t1 && t1 < 1.5f)
                        work[j] = AtLength(a, Sub(Add(work[j], native::TransformNormal(toWorld[k], push)), a),
                                           chain[j].length);
                }
            }
            // The post-step: the bone turned toward the particle, the particle at its length along it.
            for (int j = 0; j < kLength; ++j) {
                PlainParticle& p = chain[j];
                const Mat44 f = Frame(p, j == 0 ? kRootBone : chain[j - 1].bone);
                const Vec4 a{f.m[3][0], f.m[3][1], f.m[3][2], 1.0f};
                Vec4 at = AtLength(a, Sub(work[j], a), p.length);
                // The limits, measured in the anchor frame.
                const Vec4 l = native::TransformPoint(native::InverseRigid(f), at);
                const float elevation = native::AngleAtan2(-l.z, std::sqrt(l.x * l.x + l.y * l.y), kRadiansToAngle);
                const float heading = native::AngleAtan2(l.y, l.x, kRadiansToAngle);
                limitSink += std::clamp(elevation, p.elevation[0], p.elevation[1]) +
                             std::clamp(heading, p.heading[0], p.heading[1]);
                const Vec4 from = native::Normalize3(native::MatRow(f, 0));
                const Vec4 to = native::Normalize3(Sub(at, a));
                const Vec4 n = native::Cross3(from, to);
                const float s = std::sqrt((1.0f + native::Dot3(from, to)) * 2.0f);
                const Vec4 q{n.x / s, n.y / s, n.z / s, 0.5f * s};
                Mat44 bone = native::Multiply(native::QuatToRotation(q), f);
                native::SetMatRow(bone, 3, a, 1.0f);
                bones[p.bone] = bone;
                p.position = Add(a, Scale(native::MatRow(bone, 0), p.length));
                p.velocity = Sub(p.position, p.previous);
                p.previous = p.position;
                for (int k = 0; k < kColliders; ++k) p.restPoint[k] = native::TransformPoint(toCollider[k], p.previous);
            }
        }
    }
};

void BM_PlainParticleChains(benchmark::State& state) {
    PlainWorld plain;
    for (auto _ : state) {
        plain.Step();
        benchmark::DoNotOptimize(plain.chains[0][kLength - 1].position);
        benchmark::DoNotOptimize(plain.limitSink);
    }
}
BENCHMARK(BM_PlainParticleChains);

void BM_SimulateParticleChain(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        for (GuestAddress r = w.roots; r != 0; r = Load32(r + 64))
            SimulateParticleChain(GuestPtr<ChainRootNode>(r), w.bones);
        benchmark::DoNotOptimize(w.bones[20].m[3][0].raw);
    }
}
BENCHMARK(BM_SimulateParticleChain);

ZUK_BENCH_RATIO(BM_SimulateParticleChain, BM_PlainParticleChains, 2.0);

}  // namespace particle_chain_bench
