// Curve sampling, animated channels, point sets and random emission.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "game/effects/spawned/mesh_renderers.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_math.h"
#include "game/fight/skeleton/spline_basis.h"
#include "game/framework/random.h"
#include "standins/crt/heap.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::fight {
namespace {

using framework::Float4;
using guest::testing::FakeRoutine;

class ObjectMathTest : public guest::testing::GuestTest {
protected:
    GuestAddress Points(int n) {
        GuestAddress at = Alloc(16 * n);
        for (int i = 0; i < n; ++i) {
            StoreFloat(at + 16 * i, static_cast<float>(i));
            StoreFloat(at + 16 * i + 4, static_cast<float>(i * i));
            StoreFloat(at + 16 * i + 8, -static_cast<float>(i));
            StoreFloat(at + 16 * i + 12, 10.0f + i);
        }
        return at;
    }
};

TEST_F(ObjectMathTest, SampledCurvesCountAndEndOnTheLastPoint) {
    BuildSplineBasisTables();
    const GuestAddress p = Points(10);
    const GuestAddress out = Alloc(16 * 64);
    EXPECT_EQ(SampleSplineCurve(out, p, 7, 7, 0), 58);
    // The last point is control point 9, w included.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Load32(out + 57 * 16 + 4 * c), Load32(p + 9 * 16 + 4 * c)) << c;
    // The first point is the B-spline at t = 0 of the first span; w = 1.
    EXPECT_NEAR(LoadFloat(out), (0 + 4 * 1 + 2) / 6.0f, 1e-5f);
    EXPECT_FLOAT_EQ(LoadFloat(out + 12), 1.0f);
    // The end of the last span (t = 1): (P7 + 4 P8 + P9) / 6.
    EXPECT_NEAR(LoadFloat(out + 56 * 16), (7 + 4 * 8 + 9) / 6.0f, 1e-5f);
    // n = 0: one point, a copy of control point 2.
    EXPECT_EQ(SampleSplineCurve(out, p, 0, 7, 0), 1);
    EXPECT_EQ(Load32(out + 12), Load32(p + 2 * 16 + 12));
    EXPECT_FLOAT_EQ(LoadFloat(out), 2.0f);
    // An explicit table overrides the pointer array; the row count follows k.
    const GuestAddress table = Alloc(16 * 8);
    for (int r = 0; r < 8; ++r) StoreFloat(table + 16 * r + 4, 1.0f);  // all weight on P[i + 1]
    EXPECT_EQ(SampleSplineCurve(out, p, 1, 2, table), 5);
    EXPECT_FLOAT_EQ(LoadFloat(out + 16 * 3), 1.0f);
    // A table index outside the sixteen writes nothing.
    EXPECT_EQ(SampleSplineCurve(out, p, 1, 16, 0), 0);
    // Nor does a table not built yet (its pointer still 0).
    Store32(kSplineBasisPointers + 4 * 3, 0);
    Store32(out, 0xDEADBEEFu);
    EXPECT_EQ(SampleSplineCurve(out, p, 4, 3, 0), 0);
    EXPECT_EQ(Load32(out), 0xDEADBEEFu);
}

TEST_F(ObjectMathTest, ChannelsTakeTheirRatePerStep) {
    GuestPtr<ObjectChannelDef> def(Alloc(sizeof(ObjectChannelDef)));
    GuestPtr<ObjectChannelState> state(Alloc(sizeof(ObjectChannelState)));
    for (int k = 0; k < 8; ++k) def->channels[k].start = 1.0f + k, def->channels[k].rate = 2.0f;
    def->maskB = 1u << 3;
    def->maskA = 1u << 5;
    InitObjectChannels(state, def, 4.0f);
    EXPECT_FLOAT_EQ(state->channels[0].rate, 0.5f);
    EXPECT_FLOAT_EQ(state->channels[3].rate, 2.0f);
    EXPECT_FLOAT_EQ(state->channels[5].rate, 2.0f);
    EXPECT_FLOAT_EQ(state->channels[7].value, 8.0f);

    // The steps: every channel but the skipped ones moves by its rate; the
    // bounds are wide enough that nothing clamps, wraps or bounces.
    for (int k = 0; k < 8; ++k) def->channels[k].bound = 100.0f;
    EXPECT_EQ(UpdateObjectMotion(state, def, 0x01, 1.0f), 0);
    EXPECT_FLOAT_EQ(state->channels[0].value, 1.0f);  // skipped
    EXPECT_FLOAT_EQ(state->channels[1].value, 2.5f);  // 2.0 + 0.5
    EXPECT_FLOAT_EQ(state->channels[3].value, 6.0f);  // 4.0 + 2.0 (bouncing: the rate per step)
    EXPECT_FLOAT_EQ(state->channels[5].value, 8.0f);  // 6.0 + 2.0 (wrapping)
    // Channel 0 clamped at its lower bound ends the life (-1); above it, 0.
    def->channels[0].start = 1.0f, def->channels[0].bound = 0.0f;
    state->channels[0].value = 0.25f, state->channels[0].rate = -0.5f;
    EXPECT_EQ(UpdateObjectMotion(state, def, 0xFE, 1.0f), -1);
    EXPECT_FLOAT_EQ(state->channels[0].value, 0.0f);
    EXPECT_FLOAT_EQ(state->channels[0].rate, 0.0f);
    EXPECT_FLOAT_EQ(state->channels[1].value, 2.5f);  // skipped this time
    state->channels[0].value = 0.75f, state->channels[0].rate = -0.5f;
    EXPECT_EQ(UpdateObjectMotion(state, def, 0xFE, 1.0f), 0);
    EXPECT_FLOAT_EQ(state->channels[0].value, 0.25f);
}

TEST_F(ObjectMathTest, ScatterVectorsAndTheByteFill) {
    g_objectMathImageData.scatterBase = 2.0f;
    g_objectMathImageData.scatterSpan = 0.0f;
    FakeRoutine<decltype(effects::SweepPoints)> shape(&effects::SweepPoints);
    shape.Invokes([](GuestPtr<framework::Float4> out, GuestPtr<framework::Float4>, int32_t, int32_t, int32_t count,
                     int32_t, float, float) {
        const GuestAddress array = out.Address();
        for (int32_t i = 0; i < count; ++i) {
            StoreFloat(array + 16 * i, 1.0f), StoreFloat(array + 16 * i + 4, 2.0f);
            StoreFloat(array + 16 * i + 8, 3.0f), StoreFloat(array + 16 * i + 12, 0.5f);
        }
    });
    GuestPtr<PointList> list(Alloc(8));
    const GuestAddress array = Alloc(16 * 4);
    EXPECT_EQ(CreateScatterVectors(list, array, 4), array);
    EXPECT_EQ(list->count, 4);
    EXPECT_EQ(list->points.Address(), array);
    ASSERT_EQ(shape.callCount(), 1u);
    EXPECT_EQ(std::get<1>(shape.calls()[0]).Address(), kScatterShapeAddress);
    // The sweep: one point about axis 2 in `count` exclusive steps over a whole turn.
    EXPECT_EQ(std::get<2>(shape.calls()[0]), 1);
    EXPECT_EQ(std::get<3>(shape.calls()[0]), 2);
    EXPECT_EQ(std::get<4>(shape.calls()[0]), 4);
    EXPECT_EQ(std::get<5>(shape.calls()[0]), 0);
    EXPECT_FLOAT_EQ(std::get<7>(shape.calls()[0]), 1.0f);
    EXPECT_FLOAT_EQ(LoadFloat(array + 16 * 3 + 8), 6.0f);
    EXPECT_FLOAT_EQ(LoadFloat(array + 16 * 3 + 12), 0.5f);

    const GuestAddress bytes = Alloc(8);
    Store32(bytes, 0x11111111);
    FillBytes(bytes, 0, 0xAB);
    EXPECT_EQ(Load32(bytes), 0x11111111u);
    FillBytes(bytes, 3, 0x1AB);
    EXPECT_EQ(Load32(bytes), 0xABABAB11u);
}

TEST_F(ObjectMathTest, ANewScatterTableStartsFromZerosWhateverTheHeapHeld) {
    g_objectMathImageData.scatterBase = 2.0f;
    g_objectMathImageData.scatterSpan = 1.0f;
    FakeRoutine<decltype(effects::SweepPoints)> shape(&effects::SweepPoints);  // writes nothing
    GuestPtr<PointList> list(Alloc(8));
    crt::SetHeapFillByte(0xA5);
    const GuestAddress array = CreateScatterVectors(list, 0, 4);
    crt::SetHeapFillByte(-1);
    ASSERT_NE(array, 0u);
    EXPECT_EQ(array % 16, 0u);
    for (uint32_t word = 0; word < 16; ++word) EXPECT_EQ(Load32(array + 4 * word), 0u) << word;
}

TEST_F(ObjectMathTest, RebuildingAScatterTableKeepsItsBlock) {
    g_objectMathImageData.scatterBase = 2.0f;
    g_objectMathImageData.scatterSpan = 0.0f;
    FakeRoutine<decltype(effects::SweepPoints)> shape(&effects::SweepPoints);
    shape.Invokes([](GuestPtr<framework::Float4> out, GuestPtr<framework::Float4>, int32_t, int32_t, int32_t count,
                     int32_t, float, float) {
        for (int32_t i = 0; i < count; ++i) StoreFloat(out.Address() + 16 * i, 1.0f);
    });
    GuestPtr<PointList> list(Alloc(8));
    const GuestAddress first = CreateScatterVectors(list, 0, 4);
    const crt::HeapStats before = crt::GetHeapStats();
    // Every pool reset rebuilds the table: the same block, no new one taken,
    // and points scaled once from the sampler's values, not again.
    for (int reset = 0; reset < 5; ++reset) {
        EXPECT_EQ(CreateScatterVectors(list, 0, 4), first);
        EXPECT_FLOAT_EQ(LoadFloat(first + 16 * 3), 2.0f);
    }
    const crt::HeapStats after = crt::GetHeapStats();
    EXPECT_EQ(after.blocksInUse, before.blocksInUse);
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
    EXPECT_EQ(after.top, before.top);
    // Another size takes a block of its own.
    const GuestAddress other = CreateScatterVectors(list, 0, 8);
    EXPECT_NE(other, first);
    EXPECT_EQ(list->count, 8);
}

TEST_F(ObjectMathTest, PointListsMoveAndKeepTheirOwnW) {
    GuestPtr<PointList> list(Alloc(8));
    const GuestAddress points = Points(3);
    list->count = 3;
    list->points = GuestPtr<Float4>(points);
    const GuestAddress zero = Alloc(16), ones = Alloc(16), move = Alloc(16);
    for (int i = 0; i < 3; ++i) StoreFloat(ones + 4 * i, 1.0f);
    StoreFloat(move, 1.0f), StoreFloat(move + 4, 2.0f), StoreFloat(move + 8, 3.0f);
    const GuestAddress out = Alloc(16 * 4);
    Store32(out + 48, 0xDEADBEEF);
    EXPECT_EQ(TransformPointList(list, out, 0.0f, 1.0f, GuestPtr<Float4>(zero), GuestPtr<Float4>(ones),
                                 GuestPtr<Float4>(move)),
              out + 48);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(LoadFloat(out + 16 * i), i + 1.0f, 1e-5f);
        EXPECT_NEAR(LoadFloat(out + 16 * i + 4), i * i + 2.0f, 1e-5f);
        EXPECT_NEAR(LoadFloat(out + 16 * i + 8), -i + 3.0f, 1e-5f);
        EXPECT_FLOAT_EQ(LoadFloat(out + 16 * i + 12), 10.0f + i);  // its own w
    }
    EXPECT_EQ(Load32(out + 48), 0xDEADBEEFu);
    list->count = 0;
    EXPECT_EQ(TransformPointList(list, out, 0.0f, 1.0f, GuestPtr<Float4>(zero), GuestPtr<Float4>(ones),
                                 GuestPtr<Float4>(move)),
              out);
}

TEST_F(ObjectMathTest, EmissionDirectionsAndPoints) {
    effects::g_spawnedImageData.minNormalLength = 0.001f;  // a unit vector stays as it is, a zero one too
    GuestPtr<EmissionDescriptor> d(Alloc(sizeof(EmissionDescriptor)));
    d->centre[2] = -1.0f;
    d->speedMin = 3.0f;
    d->radiusMin = 2.0f;
    GuestPtr<Float4> velocity(Alloc(16)), direction(Alloc(16)), offset(Alloc(16)), point(Alloc(16)), base(Alloc(16));
    base->x = 10.0f;
    auto seed = [] {
        Store32(framework::kTausStateAddress, 0x12345678);
        Store32(framework::kTausStateAddress + 4, 0x9ABCDEF0);
        Store32(framework::kTausStateAddress + 8, 0x0F1E2D3C);
    };
    auto state = [] {
        return std::make_tuple(Load32(framework::kTausStateAddress), Load32(framework::kTausStateAddress + 4),
                               Load32(framework::kTausStateAddress + 8));
    };
    seed();
    RandomEmissionDirection(d, velocity, direction, offset, 0);
    EXPECT_FLOAT_EQ(direction->z, 1.0f);
    EXPECT_FLOAT_EQ(direction->w, 0.0f);
    EXPECT_FLOAT_EQ(velocity->z, 3.0f);
    EXPECT_FLOAT_EQ(velocity->x, 0.0f);
    // Four draws of the generator for a direction, five for a point.
    const auto afterDirection = state();
    seed();
    for (int i = 0; i < 4; ++i) framework::RandomFloatTaus();
    EXPECT_EQ(state(), afterDirection);
    seed();
    RandomEmissionPoint(d, point, velocity, base, offset, 0);
    const auto afterPoint = state();
    seed();
    for (int i = 0; i < 5; ++i) framework::RandomFloatTaus();
    EXPECT_EQ(state(), afterPoint);
    EXPECT_FLOAT_EQ(point->x, 10.0f);
    EXPECT_FLOAT_EQ(point->z, 2.0f);
    // A zero direction gives a zero velocity.
    d->centre[2] = 0.0f;
    RandomEmissionDirection(d, velocity, direction, offset, 0);
    EXPECT_FLOAT_EQ(velocity->z, 0.0f);
}

}  // namespace
}  // namespace game::fight
