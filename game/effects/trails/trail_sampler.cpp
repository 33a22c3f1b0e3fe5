// The trail samplers' set-up: the routine pair is chosen once, by which of
// the two points exist, so the per-frame sampling tests nothing.
#include "game/effects/trails/trail_sampler.h"

#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/point_sources.h"

namespace game::effects {

namespace {

void Choose(GuestPtr<TrailSampler> s, GuestAddress pointA, GuestAddress pointB, GuestAddress both,
            GuestAddress bothRandom, GuestAddress onlyA, GuestAddress onlyARandom, GuestAddress onlyB,
            GuestAddress onlyBRandom, GuestAddress none) {
    s->pointA = pointA;
    s->pointB = pointB;
    if (pointA != 0 && pointB != 0) {
        s->sampleRoutine = both, s->secondRoutine = bothRandom;
    } else if (pointA != 0) {
        s->sampleRoutine = onlyA, s->secondRoutine = onlyARandom;
    } else if (pointB != 0) {
        s->sampleRoutine = onlyB, s->secondRoutine = onlyBRandom;
    } else {
        s->sampleRoutine = none, s->secondRoutine = none;
    }
}

}  // namespace

void SetUpTrailSampler(GuestAddress sampler, uint32_t bone, GuestAddress pointA, GuestAddress pointB) {
    GuestPtr<TrailSampler> s(sampler);
    s->bone = bone;
    Choose(s, pointA, pointB, GUEST_ADDRESS_OF(PointSourceOffsetPair), GUEST_ADDRESS_OF(PointSourceBetweenOffsets),
           GUEST_ADDRESS_OF(PointSourceOffset), GUEST_ADDRESS_OF(PointSourceOffsetToOrigin),
           GUEST_ADDRESS_OF(PositionSourceOneNode), GUEST_ADDRESS_OF(PointSourceOriginToOffset),
           GUEST_ADDRESS_OF(PointSourceOrigin));
}
GUEST_ROUTINE(SetUpTrailSampler);

void SetUpTwoBoneTrailSampler(GuestAddress sampler, uint32_t bone, uint32_t secondBone, GuestAddress pointA,
                              GuestAddress pointB) {
    GuestPtr<TrailSampler> s(sampler);
    s->bone = bone;
    s->secondBone = secondBone;
    Choose(s, pointA, pointB, GUEST_ADDRESS_OF(PointSourceTwoNodeOffsets),
           GUEST_ADDRESS_OF(PointSourceBetweenNodeOffsets), GUEST_ADDRESS_OF(PositionSourceTwoNodes),
           GUEST_ADDRESS_OF(PointSourceOffsetToSecondOrigin), GUEST_ADDRESS_OF(PointSourceOriginAndOffset),
           GUEST_ADDRESS_OF(PositionSourceRandomTwoNodes), GUEST_ADDRESS_OF(PointSourceSecondOrigin));
}
GUEST_ROUTINE(SetUpTwoBoneTrailSampler);

}  // namespace game::effects
