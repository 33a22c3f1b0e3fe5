// The random sources' scaled, ranged and vector draws, directly and through
// both class tables.
#include <cstring>
#include <tuple>

#include "game/platform/random_source.h"
#include "game/online/net/net_match.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace {

using namespace guest;
using namespace game::platform;
using game::framework::Float4;

constexpr GuestAddress kRawSlot = 0x82300100;     // a source's slot 3
constexpr GuestAddress kScaledSlot = 0x82300110;  // slot 4
constexpr GuestAddress kUnitSlot = 0x82300120;    // slot 5

class RandomSourceDrawTest : public guest::testing::GuestTest {
protected:
    RandomSourceDrawTest() { StoreDouble(::game::image::kRandomUnitScale, 1.0 / 4294967296.0); }
    GuestAddress ScriptedSource() { return PlaceObject(PlaceVtable({0, 0, 0, kRawSlot, kScaledSlot, kUnitSlot}), 8); }
};

TEST_F(RandomSourceDrawTest, ScaledDrawRoundsTheRawValueThenScales) {
    guest::testing::FakeRoutine<uint32_t(GuestAddress)> raw(kRawSlot);
    GuestAddress source = ScriptedSource();
    struct Case {
        uint32_t raw;
        float scale;
    } cases[] = {{0, 3.0f}, {0x80000000u, 2.0f}, {0xFFFFFFFFu, 1.0f}, {0x12345678u, -0.5f}};
    for (const auto& c : cases) {
        raw.Returns(c.raw);
        float unit =
            static_cast<float>(static_cast<double>(static_cast<float>(static_cast<double>(c.raw))) / 4294967296.0);
        EXPECT_EQ(RandomSourceFloatScaled(source, c.scale), unit * c.scale) << c.raw;
    }
    // 0xFFFFFFFF rounds up to 2^32: a full-scale draw gives the scale itself.
    raw.Returns(0xFFFFFFFFu);
    EXPECT_EQ(RandomSourceFloatScaled(source, 1.0f), 1.0f);
}

TEST_F(RandomSourceDrawTest, IntInRangeExcludesHighAndWorksOnTheUnsignedRange) {
    guest::testing::FakeRoutine<uint32_t(GuestAddress)> raw(kRawSlot);
    GuestAddress source = ScriptedSource();
    struct Case {
        uint32_t raw;
        int32_t low, high, expected;
    } cases[] = {
        {9, 0, 10, 9},          {10, 0, 10, 0},  // high is never drawn
        {7, 5, 2, 12},                           // (5, 2): the range is 0xFFFFFFFD
        {0xFFFFFFFEu, 5, 2, 6}, {3, -10, 10, -7},
    };
    for (const auto& c : cases) {
        raw.Returns(c.raw);
        EXPECT_EQ(RandomSourceIntInRange(source, c.low, c.high), c.expected) << c.raw << " " << c.low << ".." << c.high;
    }
}

TEST_F(RandomSourceDrawTest, Vector3KeepsWAndVector4MakesFourScaledCallsInLaneOrder) {
    guest::testing::FakeRoutine<float(GuestAddress)> unit(kUnitSlot);
    guest::testing::FakeRoutine<float(GuestAddress, float)> scaled(kScaledSlot);
    unit.ReturnsInOrder({0.25f, 0.5f, 0.75f});
    scaled.Invokes([](GuestAddress, float s) { return s * 10.0f; });
    GuestAddress source = ScriptedSource();
    GuestPtr<Float4> out(Alloc(16)), scale(Alloc(16));
    out->w = 9.0f;
    RandomSourceVector3(source, out);
    EXPECT_EQ(unit.callCount(), 3u);
    EXPECT_EQ(std::make_tuple(float(out->x), float(out->y), float(out->z), float(out->w)),
              std::make_tuple(0.25f, 0.5f, 0.75f, 9.0f));
    scale->x = 1.0f, scale->y = 2.0f, scale->z = 3.0f, scale->w = 4.0f;
    RandomSourceVector4Scaled(source, out, scale);
    ASSERT_EQ(scaled.callCount(), 4u);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(std::get<0>(scaled.calls()[lane]), source);
        EXPECT_EQ(std::get<1>(scaled.calls()[lane]), float(lane + 1)) << lane;
    }
    EXPECT_EQ(std::make_tuple(float(out->x), float(out->y), float(out->z), float(out->w)),
              std::make_tuple(10.0f, 20.0f, 30.0f, 40.0f));
}

TEST_F(RandomSourceDrawTest, SlotsFourAndFiveThroughBothClassTables) {
    for (GuestAddress table : {game::platform::MersenneTwisterClass(), game::online::NetRandomSourceClass()}) {
        EXPECT_EQ(Load32(table + 4 * kRandomSourceNextFloatOfSlot), GUEST_ADDRESS_OF(RandomSourceFloatScaled));
        EXPECT_EQ(Load32(table + 4 * kRandomSourceNextFloatSlot), GUEST_ADDRESS_OF(RandomSourceUnit));
        // Two identically seeded sources of this class: the slot calls give the
        // direct draws of the same raw values.
        GuestAddress a = Alloc(kRandomSourceSize), b = Alloc(kRandomSourceSize);
        for (GuestAddress s : {a, b}) {
            Store32(s, table);
            game::platform::MersenneTwisterSeed(s, 77);
        }
        EXPECT_EQ(CallVirtual<float>(a, kRandomSourceNextFloatOfSlot, 4.0f), RandomSourceFloatScaled(b, 4.0f));
        EXPECT_EQ(CallVirtual<float>(a, kRandomSourceNextFloatSlot), RandomSourceUnit(b));
        GuestPtr<Float4> va(Alloc(16)), vb(Alloc(16)), scale(Alloc(16));
        scale->x = 1.0f, scale->y = 2.0f, scale->z = 3.0f, scale->w = 4.0f;
        RandomSourceVector4Scaled(a, va, scale);
        vb->x = RandomSourceFloatScaled(b, 1.0f), vb->y = RandomSourceFloatScaled(b, 2.0f);
        vb->z = RandomSourceFloatScaled(b, 3.0f), vb->w = RandomSourceFloatScaled(b, 4.0f);
        EXPECT_EQ(std::memcmp(HostPtr(va.Address()), HostPtr(vb.Address()), 16), 0);
    }
    // The derived table's words 6..9 are empty.
    GuestAddress derived = game::online::NetRandomSourceClass();
    for (uint32_t slot = 6; slot < kNetRandomSourceClassWords; ++slot)
        EXPECT_EQ(Load32(derived + 4 * slot), 0u) << slot;
}

}  // namespace
