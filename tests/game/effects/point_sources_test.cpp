// The point sources: each member's outputs on two known nodes, null outputs,
// the random draw and the mean axis.
#include <gtest/gtest.h>

#include <cstring>

#include "game/framework/random.h"
#include "game/effects/point_sources.h"
#include "game/records/image_constants.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

using framework::Float4;
using Routine = void (*)(GuestAddress, PointOut, PointOut, PointOut, GuestAddress);

struct V {
    float x, y, z;
};

class PointSourcesTest : public guest::testing::GuestTest {
protected:
    void SetUp() override {
        StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
        bones_ = Alloc(3 * 64);
        // Node 0: unit axes, at (1, 2, 3). Node 1: scaled and turned, at (10, 20, 30).
        const float n0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
        const float n1[16] = {2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 10, 20, 30, 1};
        for (int i = 0; i < 16; ++i) {
            StoreFloat(bones_ + 4 * i, n0[i]);
            StoreFloat(bones_ + 64 + 4 * i, n1[i]);
        }
        offset1_ = Point(1, 1, 1, 7);
        offset2_ = Point(0.5f, -1, 2, 9);
        source_ = Descriptor(0, 1);
        for (GuestAddress& o : out_) o = Alloc(16);
    }
    GuestAddress Point(float x, float y, float z, float w) {
        GuestAddress at = Alloc(16);
        StoreFloat(at, x);
        StoreFloat(at + 4, y);
        StoreFloat(at + 8, z);
        StoreFloat(at + 12, w);
        return at;
    }
    GuestAddress Descriptor(uint32_t a, uint32_t b) {
        GuestAddress at = Alloc(sizeof(PointSourceDescriptor));
        GuestPtr<PointSourceDescriptor> d(at);
        d->nodeA = a;
        d->nodeB = b;
        d->offset1 = offset1_;
        d->offset2 = offset2_;
        return at;
    }
    void Fill() {
        for (GuestAddress o : out_) std::memset(HostPtr(o), 0xEE, 16);
    }
    bool Untouched(GuestAddress o, uint32_t bytes = 16) const {
        for (uint32_t i = 0; i < bytes; ++i)
            if (Load8(o + i) != 0xEE) return false;
        return true;
    }
    void ExpectXyz(GuestAddress o, V v, const char* what) const {
        EXPECT_FLOAT_EQ(LoadFloat(o), v.x) << what;
        EXPECT_FLOAT_EQ(LoadFloat(o + 4), v.y) << what;
        EXPECT_FLOAT_EQ(LoadFloat(o + 8), v.z) << what;
    }
    static void SeedTaus() {
        Store32(framework::kTausStateAddress, 0x12345678u);
        Store32(framework::kTausStateAddress + 4, 0x9ABCDEF0u);
        Store32(framework::kTausStateAddress + 8, 0x0F1E2D3Cu);
    }
    static uint32_t TausWord() { return Load32(framework::kTausStateAddress); }

    GuestAddress bones_ = 0, offset1_ = 0, offset2_ = 0, source_ = 0;
    GuestAddress out_[3] = {};
};

constexpr V kOriginA{1, 2, 3}, kOriginB{10, 20, 30};
constexpr V kOffset1A{2, 3, 4}, kOffset2A{1.5f, 1, 5}, kOffset2B{11, 16, 28};
constexpr V kAxisA{0, 1, 0}, kMeanAxis{0, 0.5f, 1};

struct Member {
    const char* name;
    Routine routine;
    bool random;
    V position;  // the point, or the first end of the random segment
    V other;     // the second point, or the second end of the segment
    bool hasSecond;
    bool mean;
};

const Member kMembers[] = {
    {"Origin", &PointSourceOrigin, false, kOriginA, {}, false, false},
    {"Offset", &PointSourceOffset, false, kOffset1A, kOriginA, true, false},
    {"OneNode", &PositionSourceOneNode, false, kOriginA, kOffset2A, true, false},
    {"OffsetPair", &PointSourceOffsetPair, false, kOffset1A, kOffset2A, true, false},
    {"OffsetToOrigin", &PointSourceOffsetToOrigin, true, kOffset1A, kOriginA, false, false},
    {"OriginToOffset", &PointSourceOriginToOffset, true, kOriginA, kOffset2A, false, false},
    {"BetweenOffsets", &PointSourceBetweenOffsets, true, kOffset1A, kOffset2A, false, false},
    {"SecondOrigin", &PointSourceSecondOrigin, false, kOriginB, {}, false, true},
    {"TwoNodes", &PositionSourceTwoNodes, false, kOffset1A, kOriginB, true, true},
    {"OffsetToSecondOrigin", &PointSourceOffsetToSecondOrigin, true, kOffset1A, kOriginB, false, true},
    {"OriginAndOffset", &PointSourceOriginAndOffset, false, kOriginA, kOffset2B, true, true},
    {"RandomTwoNodes", &PositionSourceRandomTwoNodes, true, kOriginA, kOffset2B, false, true},
    {"TwoNodeOffsets", &PointSourceTwoNodeOffsets, false, kOffset1A, kOffset2B, true, true},
    {"BetweenNodeOffsets", &PointSourceBetweenNodeOffsets, true, kOffset1A, kOffset2B, false, true},
};

TEST_F(PointSourcesTest, EachMemberWritesItsPointsAndAxis) {
    for (const Member& m : kMembers) {
        Fill();
        SeedTaus();
        const float t = framework::RandomFloatTaus();
        SeedTaus();
        m.routine(source_, PointOut(out_[0]), PointOut(out_[1]), PointOut(out_[2]), bones_);
        if (m.random) {
            const V p = m.position, q = m.other;
            ExpectXyz(out_[0], {p.x * (1 - t) + q.x * t, p.y * (1 - t) + q.y * t, p.z * (1 - t) + q.z * t}, m.name);
        } else {
            ExpectXyz(out_[0], m.position, m.name);
        }
        if (m.hasSecond) ExpectXyz(out_[1], m.other, m.name);
        else EXPECT_TRUE(Untouched(out_[1])) << m.name;
        ExpectXyz(out_[2], m.mean ? kMeanAxis : kAxisA, m.name);
        if (!m.mean) {
            EXPECT_TRUE(Untouched(out_[2] + 12, 4)) << m.name << ": a one-node axis leaves w";
        }
        // Origins, and random points whose first end is an origin, carry w = 1.0.
        const auto isOrigin = [](V v) { return v.x == kOriginA.x || v.x == kOriginB.x; };
        if (isOrigin(m.position)) {
            EXPECT_FLOAT_EQ(LoadFloat(out_[0] + 12), 1.0f) << m.name;
        }
        if (m.hasSecond && isOrigin(m.other)) {
            EXPECT_FLOAT_EQ(LoadFloat(out_[1] + 12), 1.0f) << m.name;
        }
    }
}

TEST_F(PointSourcesTest, NullOutputsAreSkippedAndDrawNothing) {
    for (const Member& m : kMembers) {
        SeedTaus();
        m.routine(source_, PointOut(0u), PointOut(0u), PointOut(0u), bones_);
        EXPECT_EQ(TausWord(), 0x12345678u) << m.name;
        // Only the axis: written, still no draw.
        Fill();
        m.routine(source_, PointOut(0u), PointOut(0u), PointOut(out_[2]), bones_);
        EXPECT_EQ(TausWord(), 0x12345678u) << m.name;
        ExpectXyz(out_[2], m.mean ? kMeanAxis : kAxisA, m.name);
        // Only the position: the other buffers stay as they were.
        Fill();
        m.routine(source_, PointOut(out_[0]), PointOut(0u), PointOut(0u), bones_);
        EXPECT_EQ(TausWord() != 0x12345678u, m.random) << m.name << ": one draw only when the point is wanted";
        EXPECT_FALSE(Untouched(out_[0])) << m.name;
        EXPECT_TRUE(Untouched(out_[1])) << m.name;
        EXPECT_TRUE(Untouched(out_[2])) << m.name;
    }
}

TEST_F(PointSourcesTest, OppositeSegmentsRunFromTheirOwnEnds) {
    // Offset 2 = offset 1, so the two members share a segment run both ways.
    GuestPtr<PointSourceDescriptor>(source_)->offset2 = offset1_;
    SeedTaus();
    PointSourceOffsetToOrigin(source_, PointOut(out_[0]), PointOut(0u), PointOut(0u), bones_);
    SeedTaus();
    PointSourceOriginToOffset(source_, PointOut(out_[1]), PointOut(0u), PointOut(0u), bones_);
    SeedTaus();
    const float t = framework::RandomFloatTaus();
    ExpectXyz(out_[0], {2 * (1 - t) + 1 * t, 3 * (1 - t) + 2 * t, 4 * (1 - t) + 3 * t}, "offset to origin");
    ExpectXyz(out_[1], {1 * (1 - t) + 2 * t, 2 * (1 - t) + 3 * t, 3 * (1 - t) + 4 * t}, "origin to offset");
    EXPECT_FLOAT_EQ(LoadFloat(out_[1] + 12), 1.0f);  // the origin's w
}

TEST_F(PointSourcesTest, SameNodeTwiceGivesThatNodesAxis) {
    const GuestAddress same = Descriptor(1, 1);
    Fill();
    PointSourceTwoNodeOffsets(same, PointOut(0u), PointOut(0u), PointOut(out_[2]), bones_);
    ExpectXyz(out_[2], {0, 0, 2}, "node 1 twice");
}

TEST_F(PointSourcesTest, TheAddressedMembersKeepTheirAddresses) {
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceOneNode), 0x8219B5B0u);
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceTwoNodes), 0x8219B8C8u);
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceRandomTwoNodes), 0x8219BB40u);
}

}  // namespace
}  // namespace game::effects

namespace game::effects {
namespace {

// The fixed members: two points laid out at +0 and +16 of their source.
class FixedPointSourcesTest : public PointSourcesTest {};

TEST_F(FixedPointSourcesTest, CopyTheirPointsAndDrawOnlyForTheSegment) {
    const GuestAddress two = Alloc(32);
    const float points[8] = {1, 2, 3, 0.25f, 5, 6, 7, 0.75f};
    for (int i = 0; i < 8; ++i) StoreFloat(two + 4 * i, points[i]);
    Fill();
    PointSourceFixed(two, PointOut(out_[0]), PointOut(out_[1]), PointOut(out_[2]), 0);
    ExpectXyz(out_[0], {1, 2, 3}, "fixed");
    EXPECT_TRUE(Untouched(out_[0] + 12, 4));  // x, y, z only
    EXPECT_TRUE(Untouched(out_[1]));
    Fill();
    PointSourceFixedPair(two, PointOut(out_[0]), PointOut(out_[1]), PointOut(out_[2]), 0);
    ExpectXyz(out_[0], {1, 2, 3}, "pair");
    ExpectXyz(out_[1], {5, 6, 7}, "pair");
    EXPECT_TRUE(Untouched(out_[1] + 12, 4));
    EXPECT_TRUE(Untouched(out_[2]));
    // A null output is skipped, not written at address 0 (which is not mapped).
    PointSourceFixed(two, PointOut(0u), PointOut(0u), PointOut(0u), 0);
    PointSourceFixedPair(two, PointOut(0u), PointOut(0u), PointOut(0u), 0);

    SeedTaus();
    const float t = framework::RandomFloatTaus();
    SeedTaus();
    PositionSourceRandomOnSegment(two, PointOut(out_[0]), PointOut(0u), PointOut(0u), 0);
    ExpectXyz(out_[0], {1 + 4 * t, 2 + 4 * t, 3 + 4 * t}, "segment");
    EXPECT_FLOAT_EQ(LoadFloat(out_[0] + 12), 0.25f);  // point 1's w
    SeedTaus();
    PositionSourceRandomOnSegment(two, PointOut(0u), PointOut(0u), PointOut(0u), 0);
    EXPECT_EQ(TausWord(), 0x12345678u);
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceRandomOnSegment), 0x8219B3D8u);
}

}  // namespace
}  // namespace game::effects
