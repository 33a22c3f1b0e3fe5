// The pose path's hot routines on guest records against plain host code of
// the same computation: the motion sampler at its worst (135 values, 44
// channel entries, 15-bit codes, the last frame of a block with the next
// row), and the skeleton update's core (bones 2..31 to local form and back,
// the limb solver with four records, the pose fade).
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion.h"
#include "game/fight/skeleton/pose_native.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/skeleton/skeleton.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/support/motion_encoder.h"

namespace pose_bench {
using namespace guest;
using namespace game::fight;
namespace native = game::framework::native;

constexpr GuestAddress kArea = 0x20000000;
constexpr int kValues = 135;
constexpr int kFrames = 24;
constexpr float kTime = 15.5f;  // frame 8 x 1 + 7, with the next row

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    std::vector<uint8_t> motion;  // the motion's bytes, for the plain decoder
    GuestAddress bank = kArea;
    GuestPtr<MotionReference> reference{kArea + 0x10000};
    GuestPtr<BoneTransform> nodes{kArea + 0x11000};
    GuestPtr<Float4> defaults{kArea + 0x12000};
    GuestPtr<be<uint32_t>> types{kArea + 0x13000};
    GuestPtr<FighterPoseState> state{kArea + 0x20000};
    GuestPtr<Matrix44> bones{kArea + 0x30000};
    GuestPtr<Matrix44> previous{kArea + 0x34000};
    uint32_t typeTable[kChannelTypeCount];

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000;
        StoreFloat(::game::image::kRadiansToAngle, 0.159154943f);
        StoreFloat(kPoseWeightEpsilonAddress, 1.0e-4f);
        PoseImageData& c = g_poseImageData;
        c.angleStep = 1.0f / 65536.0f;
        c.translationScale = 1.0f / 1024.0f;
        c.phaseWrapLow = -0.5f;
        c.poseLengthEpsilon = 1.0e-8f;
        c.hingeAxisFactor = -1.0f;
        c.cosineLawFactor = 2.0f;
        c.blendRowEpsilon = 1.0e-4f;
        // Entry 0 the root, 1..42 rotations, 43 a translation: 133 values.
        typeTable[0] = ChannelRoot;
        for (int k = 1; k < 43; ++k) typeTable[k] = ChannelRotation;
        typeTable[43] = ChannelTranslation;
        for (int k = 0; k < kChannelTypeCount; ++k) types[k] = typeTable[k];
        guest::testing::MotionPlan plan;
        std::mt19937 rng(1);
        // Second differences of every size, the small ones most often: the
        // skewed code then runs up to 15 bits.
        std::geometric_distribution<int> bits(0.35);
        std::vector<int> velocity(kValues, 0);
        std::vector<int16_t> row(kValues, 0);
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < kValues; ++i) {
                const int n = std::min(bits(rng), 13);
                const int d = (static_cast<int>(rng() % (2u << n)) - (1 << n));
                velocity[i] = std::clamp(velocity[i] + d, -2000, 2000);
                row[i] = static_cast<int16_t>(row[i] + velocity[i]);
            }
            plan.rows.push_back(row);
        }
        plan.presence = (1ull << 44) - 1;
        plan.flags = kMotionCoding18;
        plan.lengthScheme = 1;
        motion = guest::testing::EncodeMotion(plan);
        std::vector<uint8_t> block = guest::testing::BuildMotionBank({motion});
        std::memcpy(HostPtr(bank), block.data(), block.size());
        reference->motionBank = bank;
        reference->motion = 0;
        reference->frame = kTime;
        for (int k = 0; k < 64; ++k) defaults[k] = Float4{0.1f * k, 0.2f, 0.0f, 1.0f};

        // A fighter: chain parents, bones posed a little apart, four limbs.
        ConstructPoseState(state);
        for (int e = 0; e < 32; ++e) state->parents[e] = e == 0 ? -1 : (e == 2 || e == 14 ? 1 : (e >= 23 ? 5 : e - 1));
        const int limbs[4][3] = {{9, 8, 7}, {13, 12, 11}, {17, 16, 15}, {21, 20, 19}};
        for (int k = 0; k < 4; ++k) {
            IkTargetRecord& r = state->ik[4 + k];
            r.endBone = static_cast<int8_t>(limbs[k][0]);
            r.middleBone = static_cast<int8_t>(limbs[k][1]);
            r.baseBone = static_cast<int8_t>(limbs[k][2]);
            r.hinge = static_cast<uint8_t>(k >= 2);
            r.lowerLength = 0.3f;
            r.upperLength = 0.3f;
            r.target = Float4{0.2f * k, 0.3f, 0.1f, 1.0f};
            r.weight = 0.8f;
        }
        state->blendMask = 0xFFFFFFFFull;
        for (int k = 0; k < 32; ++k) state->blendWeights[k] = 0.4f;
        for (int b = 0; b < 32; ++b) {
            native::Mat44 m{};
            native::SetEulerXYZRotation(m, 0.01f * b, -0.02f * b, 0.015f * b);
            m.m[3][0] = 0.05f * b;
            m.m[3][1] = 0.1f * b;
            m.m[3][3] = 1.0f;
            native::Store(bones[b], m);
            native::SetEulerXYZRotation(m, 0.012f * b, -0.01f * b, 0.02f * b);
            native::Store(previous[b], m);
        }
        state->blendSource = previous;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

// ---- the plain sampler: host bytes, host rows, host transforms -------------------

struct PlainBits {
    const uint8_t* p;
    uint32_t off;
    uint32_t Take(int n) {
        uint64_t w = 0;
        for (int i = 0; i < 5; ++i) w = (w << 8) | p[i];
        const uint32_t v = n == 0 ? 0u : static_cast<uint32_t>((w >> (40 - off - n)) & ((1ull << n) - 1));
        p += (off + n) / 8;
        off = (off + n) % 8;
        return v;
    }
};

int16_t Be16(const uint8_t* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }

[[gnu::noinline]] void PlainDecode(const std::vector<uint8_t>& m, int frame, int16_t* a, int16_t* b) {
    const int k = frame / 8, j = frame % 8;
    int sum = 0;
    for (int i = 0; i <= k; ++i) sum += Be16(&m[28 + 2 * i]);
    const uint8_t* block = &m[28] + sum;
    uint16_t vel[kValues] = {};
    for (int i = 0; i < kValues; ++i) a[i] = Be16(block + 2 * i);
    PlainBits bits{block + 2 * kValues, 0};
    int lengths[18], maxLength = 0, count = 0;
    uint16_t codes[18];
    uint8_t lens[18], syms[18];
    for (int s = 0; s < 18; ++s) maxLength = std::max(maxLength, lengths[s] = static_cast<int>(bits.Take(4)));
    uint32_t code = 0, step = 1;
    for (int l = maxLength; l >= 1; --l, step *= 2)
        for (int s = 0; s < 18; ++s)
            if (lengths[s] == l) {
                codes[count] = static_cast<uint16_t>(code);
                lens[count] = static_cast<uint8_t>(l);
                syms[count++] = static_cast<uint8_t>(s);
                code += step;
            }
    auto difference = [&]() {
        PlainBits peek = bits;
        const uint32_t v = peek.Take(maxLength);
        int e = count - 1;
        while (e > 0 && codes[e] > v) --e;
        bits.Take(lens[e]);
        const int s = syms[e];
        if (s <= 3) return s - 2;
        const int n = s - 2;
        const int u = static_cast<int>(bits.Take(n));
        return u >= (1 << (n - 1)) ? u : u - (1 << n);
    };
    for (int f = 0; f < j; ++f)
        for (int i = 0; i < kValues; ++i) {
            vel[i] = static_cast<uint16_t>(vel[i] + difference());
            a[i] = static_cast<int16_t>(a[i] + vel[i]);
        }
    if (j == 7) {
        const uint8_t* next = &m[28] + sum + Be16(&m[28 + 2 * (k + 1)]);
        for (int i = 0; i < kValues; ++i) b[i] = Be16(next + 2 * i);
    } else {
        for (int i = 0; i < kValues; ++i) b[i] = static_cast<int16_t>(a[i] + vel[i] + difference());
    }
}

native::Vec4 PlainAxisAngle(const native::Vec4& axis, float angle) {
    float s, c;
    native::AngleSinCos(angle * 0.5f, s, c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

[[gnu::noinline]] void PlainSample(const World& w, Xform* nodes, const native::Vec4* defaults, float radiansToAngle) {
    int16_t a[kValues], b[kValues];
    const int frame = static_cast<int>(kTime);
    PlainDecode(w.motion, frame, a, b);
    const float t = kTime - static_cast<float>(frame), step = 1.0f / 65536.0f;
    int pos = 0;
    for (int k = 0; k < kChannelTypeCount; ++k) {
        const int16_t* ra = a + pos;
        const int16_t* rb = b + pos;
        Xform& n = nodes[k];
        if (w.typeTable[k] == ChannelRoot) {
            n.q = PlainAxisAngle({0, 1, 0, 0}, 0.0f);
            const native::Vec4 v = native::Lerp4({float(ra[0]), float(ra[1]), float(ra[2]), 1},
                                                 {float(rb[0]), float(rb[1]), float(rb[2]), 1}, t);
            n.t = {v.x / 1024.0f, v.y / 1024.0f, v.z / 1024.0f, 1.0f};
            pos += 4;
        } else if (w.typeTable[k] == ChannelRotation) {
            native::Vec4 q[2];
            for (int r = 0; r < 2; ++r) {
                const int16_t* v = r == 0 ? ra : rb;
                float sa, ca, sb, cb;
                native::AngleSinCos(v[1] * step, sa, ca);
                native::AngleSinCos(v[2] * step, sb, cb);
                q[r] = PlainAxisAngle({ca * cb, sb, -sa * cb, 1}, v[0] * step);
            }
            n.q = native::QuatSlerp(q[0], q[1], t, 1.0e-5f, radiansToAngle);
            n.t = defaults[k];
            pos += 3;
        } else {
            const native::Vec4 v = native::Lerp4({float(ra[0]), float(ra[1]), float(ra[2]), 1},
                                                 {float(rb[0]), float(rb[1]), float(rb[2]), 1}, t);
            n.t = {v.x / 1024.0f, v.y / 1024.0f, v.z / 1024.0f, 1.0f};
            pos += 3;
        }
    }
}

void BM_PlainSampleMotion(benchmark::State& state) {
    World& w = GetWorld();
    Xform nodes[64];
    native::Vec4 defaults[64];
    for (int k = 0; k < 64; ++k) defaults[k] = native::Load(w.defaults[k]);
    const float radiansToAngle = game::framework::RadiansToAngle();
    for (auto _ : state) {
        PlainSample(w, nodes, defaults, radiansToAngle);
        benchmark::DoNotOptimize(nodes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSampleMotion);

void BM_SampleMotionPose(benchmark::State& state) {
    World& w = GetWorld();
    if (SampleMotionPose(w.reference, w.nodes, w.defaults, w.types, 0, ~0ull, 0.0f, 0.0f) != (1ull << 44) - 1)
        state.SkipWithError("the motion did not sample every entry");
    for (auto _ : state) {
        benchmark::DoNotOptimize(SampleMotionPose(w.reference, w.nodes, w.defaults, w.types, 0, ~0ull, 0.0f, 0.0f));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SampleMotionPose);

// ---- the skeleton update's core ------------------------------------------------

void BM_PlainSkeletonCore(benchmark::State& state) {
    World& w = GetWorld();
    native::Mat44 start[32];
    int32_t parents[32];
    pose::LoadBones(w.bones.Address(), start, 32);
    pose::LoadParents(w.state, parents);
    native::Mat44 m[32];
    for (auto _ : state) {
        std::memcpy(m, start, sizeof(m));
        native::Mat44 scratch;
        pose::Decompose(m, parents, 2, 31, 32);
        pose::Concatenate(m, parents, 2, 32, 32, scratch);
        pose::SolveIk(w.state, m);
        pose::BlendPose(w.state, m, w.previous.Address(),
                        GuestPtr<be<float>>(w.state.Address() + offsetof(FighterPoseState, blendWeights)), 0);
        benchmark::DoNotOptimize(m);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainSkeletonCore);

void BM_GuestSkeletonCore(benchmark::State& state) {
    World& w = GetWorld();
    GuestPtr<be<int32_t>> parents(w.state.Address() + offsetof(FighterPoseState, parents));
    GuestPtr<be<float>> weights(w.state.Address() + offsetof(FighterPoseState, blendWeights));
    GuestPtr<Matrix44> work(kArea + 0x38000);
    for (auto _ : state) {
        std::memcpy(work.Get(), w.bones.Get(), 64 * 32);
        DecomposeBoneHierarchy(work, parents, 2, 31);
        ConcatenateBoneHierarchy(work, parents, 2, 32);
        SolveTwoBoneIK(w.state, work);
        BlendSkeletonPose(w.state, work, w.previous.Address(), weights, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuestSkeletonCore);

ZUK_BENCH_RATIO(BM_SampleMotionPose, BM_PlainSampleMotion, 2.0);
ZUK_BENCH_RATIO(BM_GuestSkeletonCore, BM_PlainSkeletonCore, 2.0);

}  // namespace pose_bench
