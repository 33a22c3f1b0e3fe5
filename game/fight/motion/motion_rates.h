// Rates of the motion slots and tracks, the tracks' value channels, the clip
// sources' command values and the eased-float command. The motion commands
// and the fighter scripts reach them; the pose step runs the channel step.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// Linear change of slot `slotIndex`'s rate to `target` over `frames` frames;
// fewer than 1 frame sets it at once. Nothing for a slot without a motion.
// Also called SetSlotValueRamp.
void SetSlotRateRamp(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t unused, int32_t frames,
                     float target);  // 0x821BEC98
// The slot's rate approaches `target` by `fraction` per step. Also called
// SetSlotValuePair.
void SetSlotRateApproach(GuestPtr<FighterRecord> f, int32_t slotIndex, float target, float fraction);  // 0x821BED08
// The same on track `track`'s rate. Also called SetChannelValueRamp.
void SetTrackRateRamp(GuestPtr<FighterRecord> f, int32_t track, int32_t unused, int32_t frames,
                      float target);  // 0x821BED40
// Also called SetChannelValuePair.
void SetTrackRateApproach(GuestPtr<FighterRecord> f, int32_t track, float target, float fraction);  // 0x821BEDB0
// Clip sources 2 `pair` (mask bit 0) and 2 `pair` + 1 (mask bit 1) take
// `value` as their first heading argument. Also called SetFighterBlockFloats.
void SetClipSourceValue(GuestPtr<FighterRecord> f, int32_t pair, int32_t unused, int32_t mask,
                        float value);  // 0x821BF348
// Sets the value channel of both tracks of slot `slotIndex`.
void SetTrackChannel(GuestPtr<FighterRecord> f, int32_t slotIndex, int32_t unused, int32_t mode, int32_t frameCode,
                     float value, float fraction);  // 0x821BF388
// One frame of track `track`'s value channel, handed on to its clip source.
// Also called EvaluateFighterChannelWeight.
void StepTrackChannel(GuestPtr<FighterRecord> f, int32_t track);  // 0x821BF488
// Sets eased float slot W[0] from the half-float value W[1] and, with more
// than two words, the rate W[2] (held to 0..1). Answers 1.
int32_t SetFloatPairCommand(GuestPtr<FighterRecord> f, int32_t wordCount,
                            GuestPtr<be<int16_t>> words);  // 0x821BE420

}  // namespace game::fight
