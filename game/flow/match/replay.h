// The replay of a round's last seconds: the fighter configuration word of a
// slot, the slot ring and event-stream area laid out at match start, the
// recording switch, the playback's preparation and its frame step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

inline constexpr uint32_t kReplayPoseBytes = 2436;
inline constexpr int32_t kReplayMaxSlots = 260;
// Bytes before arena 14 that neither the slots nor the event stream use.
inline constexpr uint32_t kReplayReserve = 0xA1000;
// The event-stream position of the last recorded frame, kept beside the ring.
inline constexpr GuestAddress kReplayRecordedPositionAddress = 0x8257D928;

// One recorded frame of both fighters.
struct ReplaySlot {
    be<int32_t> streamStart;             // +0x0000  event-stream offset when the frame began
    be<int32_t> streamEnd;               // +0x0004  event-stream offset when the slot was recorded
    be<int16_t> motions[2][2];           // +0x0008  motion numbers of both motion slots, per fighter
    be<uint32_t> configWords[2];         // +0x0010  FighterConfigWord of each fighter
    uint8_t poses[2][kReplayPoseBytes];  // +0x0018  each fighter's packed pose
};
static_assert(offsetof(ReplaySlot, motions) == 8 && offsetof(ReplaySlot, configWords) == 16);
static_assert(offsetof(ReplaySlot, poses) == 24 && offsetof(ReplaySlot, poses[1]) == 2460);
static_assert(sizeof(ReplaySlot) == 4896);

// Replay modes (GameState::eventStreamMode).
inline constexpr uint16_t kReplayOff = 0;
inline constexpr uint16_t kReplayRecording = 1;
inline constexpr uint16_t kReplayStopped = 2;
inline constexpr uint16_t kReplayPlaying = 3;

// Packs the fighter's small state the pose does not carry into its word of the slot.
void EncodeFighterConfigWord(GuestAddress slot, GuestAddress fighter);  // guest 0x821B3248
// Applies the fighter's word of the slot to the fighter.
void DecodeFighterConfigWord(GuestAddress slot, GuestAddress fighter);  // guest 0x821B32F0

void LayoutReplayBuffers();        // guest 0x821B31D8
uint32_t IsReplayRecordingMode();  // guest 0x821B3168
uint32_t BeginReplayRecording();   // guest 0x821B3420
// Stores one slot of the match frame while recording and the scene is not
// held; 1 when a slot was recorded.
uint32_t RecordReplayFrame();    // guest 0x821B34F0
uint32_t StopReplayRecording();  // guest 0x821B3660
// The number of slots to play back; 0 when no playback starts.
int32_t StartReplayPlayback();  // guest 0x821B36D0
// Restarts both motion slots of the fighter with the slot's two motion numbers.
void RestoreReplayMotions(GuestAddress fighter, GuestAddress motions);  // guest 0x821B3890
// One frame of the playback: 1 while it goes on.
uint32_t StepReplayPlayback();  // guest 0x821B3930

}  // namespace game::flow
