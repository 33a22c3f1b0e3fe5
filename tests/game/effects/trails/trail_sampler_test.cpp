// The trail samplers' set-up: the routine pair by which points are given.
#include <gtest/gtest.h>

#include <cstring>

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/point_sources.h"
#include "game/effects/trails/trail_sampler.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

class TrailSamplerTest : public guest::testing::GuestTest {
protected:
    GuestPtr<TrailSampler> Fresh() {
        GuestPtr<TrailSampler> s(Alloc(sizeof(TrailSampler), 16));
        std::memset(HostPtr(s.Address()), 0xEE, sizeof(TrailSampler));
        return s;
    }
};

TEST_F(TrailSamplerTest, OneBoneRoutinesFollowTheGivenPoints) {
    const GuestAddress a = Alloc(16), b = Alloc(16);
    struct Case {
        GuestAddress pointA, pointB, sample, random;
    } cases[] = {
        {a, b, GUEST_ADDRESS_OF(PointSourceOffsetPair), GUEST_ADDRESS_OF(PointSourceBetweenOffsets)},
        {a, 0, GUEST_ADDRESS_OF(PointSourceOffset), GUEST_ADDRESS_OF(PointSourceOffsetToOrigin)},
        {0, b, GUEST_ADDRESS_OF(PositionSourceOneNode), GUEST_ADDRESS_OF(PointSourceOriginToOffset)},
        {0, 0, GUEST_ADDRESS_OF(PointSourceOrigin), GUEST_ADDRESS_OF(PointSourceOrigin)},
    };
    for (const Case& c : cases) {
        GuestPtr<TrailSampler> s = Fresh();
        SetUpTrailSampler(s.Address(), 17, c.pointA, c.pointB);
        EXPECT_EQ(s->bone, 17u);
        EXPECT_EQ(s->secondBone, 0xEEEEEEEEu);  // the one-bone set-up leaves it
        EXPECT_EQ(s->pointA, c.pointA);
        EXPECT_EQ(s->pointB, c.pointB);
        EXPECT_EQ(s->sampleRoutine, c.sample) << c.pointA << " " << c.pointB;
        EXPECT_EQ(s->secondRoutine, c.random) << c.pointA << " " << c.pointB;
        EXPECT_EQ(Load32(s.Address() + 16), 0xEEEEEEEEu);  // not written by the set-ups
    }
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceOneNode), 0x8219B5B0u);
}

TEST_F(TrailSamplerTest, TwoBoneRoutinesFollowTheGivenPoints) {
    const GuestAddress a = Alloc(16), b = Alloc(16);
    struct Case {
        GuestAddress pointA, pointB, sample, random;
    } cases[] = {
        {a, b, GUEST_ADDRESS_OF(PointSourceTwoNodeOffsets), GUEST_ADDRESS_OF(PointSourceBetweenNodeOffsets)},
        {a, 0, GUEST_ADDRESS_OF(PositionSourceTwoNodes), GUEST_ADDRESS_OF(PointSourceOffsetToSecondOrigin)},
        {0, b, GUEST_ADDRESS_OF(PointSourceOriginAndOffset), GUEST_ADDRESS_OF(PositionSourceRandomTwoNodes)},
        {0, 0, GUEST_ADDRESS_OF(PointSourceSecondOrigin), GUEST_ADDRESS_OF(PointSourceSecondOrigin)},
    };
    for (const Case& c : cases) {
        GuestPtr<TrailSampler> s = Fresh();
        SetUpTwoBoneTrailSampler(s.Address(), 31, 29, c.pointA, c.pointB);
        EXPECT_EQ(s->bone, 31u);
        EXPECT_EQ(s->secondBone, 29u);
        EXPECT_EQ(s->pointA, c.pointA);
        EXPECT_EQ(s->pointB, c.pointB);
        EXPECT_EQ(s->sampleRoutine, c.sample) << c.pointA << " " << c.pointB;
        EXPECT_EQ(s->secondRoutine, c.random) << c.pointA << " " << c.pointB;
    }
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceTwoNodes), 0x8219B8C8u);
    EXPECT_EQ(GUEST_ADDRESS_OF(PositionSourceRandomTwoNodes), 0x8219BB40u);
}

}  // namespace
}  // namespace game::effects
