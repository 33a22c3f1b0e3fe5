// The two paths of the fused operations: the processor's instruction (taken
// when start-up found it) and the maths library's operation (taken on a
// processor without it). Both must give the same bits for every input, the
// awkward ones (exact zeros, ties, tiny and huge values, infinities) first.
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_quat.h"
#include "game/framework/math/math_vector.h"

namespace game::framework::testing {
namespace {

namespace native = framework::native;

#if defined(MATH_FUSED_INLINE)

// Runs its body with the library's path, then puts the start-up answer back.
class PortablePath {
public:
    PortablePath() : saved_(native::g_hostHasFusedMultiplyAdd) { native::g_hostHasFusedMultiplyAdd = false; }
    ~PortablePath() { native::g_hostHasFusedMultiplyAdd = saved_; }

private:
    bool saved_;
};

struct Triple {
    float a, b, c;
};

std::vector<Triple> Inputs() {
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float least = std::numeric_limits<float>::min();
    const float most = std::numeric_limits<float>::max();
    std::vector<Triple> in = {
        {1.5f, 2.0f, -3.0f},  // an exact zero: its sign
        {-1.5f, 2.0f, 3.0f},  // the other exact zero
        {0.0f, 5.0f, -0.0f},  // zero products and zeros
        {-0.0f, 5.0f, 0.0f},
        {1.0f + 0x1p-23f, 1.0f - 0x1p-24f, -1.0f},     // the product's low bits decide
        {1.0f + 0x1p-12f, 1.0f + 0x1p-12f, 0x1p-48f},  // a tie broken by the unrounded product
        {least, 0.5f, 0.0f},                           // subnormal results
        {tiny, 1.0f, tiny},
        {least, -least, tiny},
        {most, 2.0f, -most},  // overflow of the product alone
        {most, 1.0f, most},   // overflow of the sum
        {inf, 1.0f, -inf},    // invalid: a NaN
        {inf, 0.0f, 1.0f},
        {3.0f, inf, 1.0f},
        {std::nanf(""), 1.0f, 2.0f},
        {1.0f, 2.0f, std::nanf("")},
    };
    // A spread of ordinary values of mixed signs and magnitudes.
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return std::bit_cast<float>((s & 0x807FFFFFu) | ((110u + (s >> 27)) << 23));
    };
    for (int i = 0; i < 2000; ++i) in.push_back({next(), next(), next()});
    return in;
}

using Op = float (*)(float, float, float);

TEST(FusedPaths, EachOperationGivesTheSameBitsOnBothPaths) {
    if (!native::HostHasFusedMultiplyAdd()) GTEST_SKIP() << "this processor has no fused instructions";
    const struct {
        const char* name;
        Op op;
    } ops[] = {{"Fmadd", native::Fmadd}, {"Fmsub", native::Fmsub}, {"Fnmsub", native::Fnmsub}};
    for (const auto& [name, op] : ops) {
        for (const Triple& t : Inputs()) {
            const float fast = op(t.a, t.b, t.c);
            float portable;
            {
                PortablePath p;
                portable = op(t.a, t.b, t.c);
            }
            ASSERT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(portable))
                << name << "(" << t.a << ", " << t.b << ", " << t.c << ")";
        }
    }
}

TEST(FusedPaths, LaneWiseOperationGivesTheSameBitsOnBothPaths) {
    if (!native::HostHasFusedMultiplyAdd()) GTEST_SKIP() << "this processor has no fused instructions";
    const std::vector<Triple> in = Inputs();
    for (size_t i = 0; i + 4 <= in.size(); i += 4) {
        native::Lanes a, b, c;
        for (int l = 0; l < 4; ++l) a[l] = in[i + l].a, b[l] = in[i + l].b, c[l] = in[i + l].c;
        const native::Lanes fast = native::FmaddLanes(a, b, c);
        const native::Lanes portable = native::FmaddLanesPortable(a, b, c);
        for (int l = 0; l < 4; ++l) {
            ASSERT_EQ(std::bit_cast<uint32_t>(fast[l]), std::bit_cast<uint32_t>(portable[l])) << "inputs " << i + l;
            ASSERT_EQ(std::bit_cast<uint32_t>(fast[l]),
                      std::bit_cast<uint32_t>(native::FmaddPortable(a[l], b[l], c[l])))
                << "inputs " << i + l;
        }
    }
}

// Whole routines of the maths, once on each path: every result word alike.
TEST(FusedPaths, MathRoutinesComputeTheSameOnBothPaths) {
    if (!native::HostHasFusedMultiplyAdd()) GTEST_SKIP() << "this processor has no fused instructions";
    auto run = [] {
        std::vector<float> out;
        auto keep = [&out](const native::Vec4& v) { out.insert(out.end(), {v.x, v.y, v.z, v.w}); };
        auto keepM = [&keep](const native::Mat44& m) {
            for (int r = 0; r < 4; ++r) keep(native::MatRow(m, r));
        };
        for (int i = 0; i < 64; ++i) {
            const float f = 0.37f * static_cast<float>(i) - 11.0f;
            native::Mat44 a{}, b{};
            native::SetEulerXYZRotation(a, 0.01f * f, -0.03f * f, 0.07f);
            native::SetEulerXYZRotation(b, 0.2f, 0.011f * f, -0.05f * f);
            native::SetMatRow(a, 3, {f, 2.0f - f, 0.5f * f, 1.0f}, 1.0f);
            const native::Vec4 v{1.25f * f, -0.75f, 3.0f + f, 1.0f};
            const native::Vec4 q = native::Normalize4({0.1f * f, 0.2f, -0.3f, 0.9f});
            const native::Vec4 r = native::Normalize4({-0.5f, 0.5f * f, 0.5f, 0.5f});
            keepM(native::Multiply(a, b));
            keepM(native::MultiplyRotation(a, b));
            keepM(native::InverseRigid(a));
            keepM(native::Blend(a, b, 0.3f, 1e-6f));
            keepM(native::QuatToRotation(q));
            keep(native::Transform4(a, v));
            keep(native::TransformPoint(a, v));
            keep(native::TransformNormal(a, v));
            keep(native::Cross3(v, q));
            keep(native::Lerp4(v, r, 0.7f));
            keep(native::QuatMultiply(q, r));
            keep(native::QuatSlerp(q, r, 0.4f, 1e-5f, 0.159154943f));
            keep(native::QuatFromRotation(a));
        }
        return out;
    };
    const std::vector<float> fast = run();
    std::vector<float> portable;
    {
        PortablePath p;
        portable = run();
    }
    ASSERT_EQ(fast.size(), portable.size());
    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(fast[i]), std::bit_cast<uint32_t>(portable[i])) << "result word " << i;
}

#endif  // MATH_FUSED_INLINE

}  // namespace
}  // namespace game::framework::testing
