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
    Choose(s, pointA, pointB, GUEST_ADDRESS_OF(frontend::PointSourceOffsetPair),
           GUEST_ADDRESS_OF(frontend::PointSourceBetweenOffsets), GUEST_ADDRESS_OF(frontend::PointSourceOffset),
           GUEST_ADDRESS_OF(frontend::PointSourceOffsetToOrigin), GUEST_ADDRESS_OF(frontend::PositionSourceOneNode),
           GUEST_ADDRESS_OF(frontend::PointSourceOriginToOffset), GUEST_ADDRESS_OF(frontend::PointSourceOrigin));
}
GUEST_ROUTINE(SetUpTrailSampler);

void SetUpTwoBoneTrailSampler(GuestAddress sampler, uint32_t bone, uint32_t secondBone, GuestAddress pointA,
                              GuestAddress pointB) {
    GuestPtr<TrailSampler> s(sampler);
    s->bone = bone;
    s->secondBone = secondBone;
    Choose(
        s, pointA, pointB, GUEST_ADDRESS_OF(frontend::PointSourceTwoNodeOffsets),
        GUEST_ADDRESS_OF(frontend::PointSourceBetweenNodeOffsets), GUEST_ADDRESS_OF(frontend::PositionSourceTwoNodes),
        GUEST_ADDRESS_OF(frontend::PointSourceOffsetToSecondOrigin),
        GUEST_ADDRESS_OF(frontend::PointSourceOriginAndOffset),
        GUEST_ADDRESS_OF(frontend::PositionSourceRandomTwoNodes), GUEST_ADDRESS_OF(frontend::PointSourceSecondOrigin));
}
GUEST_ROUTINE(SetUpTwoBoneTrailSampler);

}  // namespace game::effects
