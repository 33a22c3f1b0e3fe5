#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion_rates.h"

#include <cmath>

#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_variables.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace {

// Departure: slot and track indices come from command words and track records; one
// outside the fighter's slots or tracks is left alone (the console would
// write into whatever lies there).
bool IsSlotIndex(int32_t i) { return i >= 0 && i < 2; }
bool IsTrackIndex(int32_t i) { return i >= 0 && i < kTrackCount; }

// The rate fields of a slot and of a track share one order: current,
// target, change per step, approach fraction, steps left.
template <typename Record>
void StartRateRamp(Record& r, be<float> Record::*stepsLeft, int32_t frames, float target) {
    r.rateTarget = target;
    if (frames < 1) {
        r.rate = target;
        r.*stepsLeft = 0.0f;
    } else {
        const float n = static_cast<float>(frames);
        r.*stepsLeft = n;
        r.rateStep = (target - r.rate) / n;
    }
    r.approach = 0.0f;
}

constexpr int16_t kNoClip = -1;

}  // namespace

int32_t SetFloatPairCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<be<int16_t>> words) {
    const float value = CommandHalf(words[1]);
    float rate = LoadFloat(kNoValueFloatAddress);
    if (wordCount > 2) {
        rate = CommandHalf(words[2]);
        if (!(rate > 0.0f)) rate = 0.0f;
        if (rate >= 1.0f) rate = 1.0f;
    }
    const int32_t n = words[0];
    // Departure: the slot number comes from the data: one outside the thirteen eased
    // floats is refused (the console writes past the float arrays).
    if (n < 0 || n >= kFloatPairCount) return 1;
    SetFighterFloatPair(f, n, value, kSourceCommand, rate);
    return 1;
}
GUEST_ROUTINE_AT(0x821BE420, SetFloatPairCommand);

void SetSlotRateRamp(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t, int32_t frames, float target) {
    if (!IsSlotIndex(slotIndex)) return;
    if (!SlotHasMotion(FighterSlot(f, slotIndex))) return;
    MotionSlot& s = *FighterSlot(f, slotIndex);
    StartRateRamp(s, &MotionSlot::rampTicks, frames, target);
}
GUEST_ROUTINE_AT(0x821BEC98, SetSlotRateRamp);

void SetSlotRateApproach(GuestPtr<FighterRecord> f, int32_t slotIndex, float target, float fraction) {
    if (!IsSlotIndex(slotIndex)) return;
    if (!SlotHasMotion(FighterSlot(f, slotIndex))) return;
    MotionSlot& s = *FighterSlot(f, slotIndex);
    s.rateTarget = target;
    s.approach = fraction;
    s.rampTicks = 0.0f;
}
GUEST_ROUTINE_AT(0x821BED08, SetSlotRateApproach);

void SetTrackRateRamp(GuestPtr<FighterRecord> f, int32_t track, int32_t, int32_t frames, float target) {
    if (!IsTrackIndex(track)) return;
    MotionTrack& t = *FighterTrack(f, track);
    if (t.clipId == kNoClip) return;
    StartRateRamp(t, &MotionTrack::rampLeft, frames, target);
}
GUEST_ROUTINE_AT(0x821BED40, SetTrackRateRamp);

void SetTrackRateApproach(GuestPtr<FighterRecord> f, int32_t track, float target, float fraction) {
    if (!IsTrackIndex(track)) return;
    MotionTrack& t = *FighterTrack(f, track);
    if (t.clipId == kNoClip) return;
    t.rateTarget = target;
    t.approach = fraction;
    t.rampLeft = 0.0f;
}
GUEST_ROUTINE_AT(0x821BEDB0, SetTrackRateApproach);

void SetClipSourceValue(GuestPtr<FighterRecord> f, int32_t pair, int32_t, int32_t mask, float value) {
    if (pair < 0 || pair > 1) return;
    if (mask & 1) FighterClipSource(f, 2 * pair)->headingA = value;
    if (mask & 2) FighterClipSource(f, 2 * pair + 1)->headingA = value;
}
GUEST_ROUTINE_AT(0x821BF348, SetClipSourceValue);

void SetTrackChannel(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t, int32_t mode, int32_t frameCode,
                     float value, float fraction) {
    if (!IsSlotIndex(slotIndex)) return;
    GuestPtr<MotionSlot> s = FighterSlot(f, slotIndex);
    int32_t n = FrameToInt(ResolveMotionFrameValue(f, s, frameCode));
    if (n == 0) {
        n = FrameToInt(s->endFrame - s->clock);
        if (n <= 1) n = 1;
    }
    for (int32_t k = 2 * slotIndex; k <= 2 * slotIndex + 1; ++k) {
        MotionTrack& t = *FighterTrack(f, k);
        t.channelMode = static_cast<int16_t>(mode);
        t.channelTarget = value;
        t.channelLeft = n;
        t.channelClock = s->clock.get();
        switch (mode) {
            case 0:
                t.channelValue = 0.0f;
                break;
            case 1:
                t.channelValue = value;
                break;
            case 2:
                t.channelStep = value / static_cast<float>(n);
                break;
            case 3:
                t.channelRatio = fraction;
                break;
            default:
                break;
        }
    }
}
GUEST_ROUTINE_AT(0x821BF388, SetTrackChannel);

void StepTrackChannel(GuestPtr<FighterRecord> f, int32_t track) {
    if (!IsTrackIndex(track)) return;
    MotionTrack& t = *FighterTrack(f, track);
    float value;
    switch (t.channelMode.get()) {
        case 0:
            value = 0.0f;
            t.channelValue = value;
            break;
        case 2: {
            const int32_t left = t.channelLeft - 1;
            t.channelLeft = left;
            value = left < 0 ? t.channelTarget.get() : t.channelValue + t.channelStep;
            t.channelValue = value;
            break;
        }
        case 3: {
            const float v = t.channelValue;
            value = std::fmaf(t.channelTarget - v, t.channelRatio, v);
            t.channelValue = value;
            break;
        }
        default:
            value = t.channelValue;
            break;
    }
    FighterClipSource(f, track)->headingB = value;
}
GUEST_ROUTINE_AT(0x821BF488, StepTrackChannel);

}  // namespace game::fight
