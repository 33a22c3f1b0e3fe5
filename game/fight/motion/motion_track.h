// Motion tracks and their bone weights, and the clock step of the slots and
// their tracks.
#pragma once

#include "game/fight/motion/motion_slot.h"
#include "guest/kit.h"

namespace game::fight {

// Stores the clip id in the track (-1 stops it: answers 0) and starts that clip
// with the blend and timing values. Also called StartChannelMotion (command 12
// starts a motion on a track of its slot through it).
int32_t SetUpMotionTrack(GuestPtr<FighterRecord> f, GuestPtr<MotionTrack> p, int32_t clip, int32_t row, int32_t unused,
                         int32_t flags, float blend, float rate, float start, float end, float time);
void BindTrackClipSource(GuestPtr<FighterRecord> f, int32_t track, int32_t clip, int32_t unused, int32_t reset,
                         float frame);
void SetTrackBoneWeights(GuestPtr<FighterRecord> f, int32_t track, int32_t row, float blend);
// Also called StepFighterChannel.
int32_t UpdateTrackBlend(GuestPtr<FighterRecord> f, int32_t track);

int32_t AdvanceSlot(GuestPtr<FighterRecord> f, int32_t slotIndex);
int32_t AdvanceSlotClock(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s);
void AdvanceTrackClock(GuestPtr<FighterRecord> f, GuestPtr<MotionSlot> s, GuestPtr<MotionTrack> p);
float GetCharacterSpeedFactor(GuestPtr<FighterRecord> f);
float GetSetupSpeedFactor(GuestPtr<FighterRecord> f);

}  // namespace game::fight
