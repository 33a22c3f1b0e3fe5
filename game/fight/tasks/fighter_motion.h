// The fighter's own per-frame movement: the run state machine, the motion
// integration (spin, velocities, gravity, the arena box) and the pose step
// with its root approach and part fade.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"
#include "game/records/game_state.h"

namespace game::fight {

// One frame of run acceleration in direction code `direction`; 1 when the
// velocity is not zero afterwards.
int32_t AccelerateRunVelocity(GuestPtr<FighterRecord> fighter, int32_t kind, int32_t direction);  // 0x821C7AF8
// Turns the fighter's orientation matrix by the stick direction.
void RotateByStickDirection(GuestPtr<FighterRecord> fighter);  // 0x821C7A30

// The run table's kind records and their direction entries.
struct RunDirectionEntry {
    be<float> angleOffset;   // +0x00  turns
    be<float> acceleration;  // +0x04
    be<float> speedCap;      // +0x08  run kind 1
};
static_assert(sizeof(RunDirectionEntry) == 12);

struct RunKindRecord {
    uint8_t pad_00[104];              // +0x00
    be<int32_t> framesBeforeStart;    // +0x68
    be<float> startFactor;            // +0x6C
    be<float> speedCap;               // +0x70  kinds other than 1
    be<float> rateFactor;             // +0x74
    be<float> decayFactor;            // +0x78
    be<float> limitFactor;            // +0x7C
    RunDirectionEntry directions[1];  // +0x80  by direction code
};
static_assert(offsetof(RunKindRecord, framesBeforeStart) == 104 && offsetof(RunKindRecord, limitFactor) == 124);
static_assert(offsetof(RunKindRecord, directions) == 128);
inline constexpr uint32_t kRunKindRecordSize = 144;

// Euler angles (x, y) of the stick rotation, by stick field.
inline constexpr GuestAddress kStickRotationTableAddress = 0x8252D148;
// The hidden-part list: signed bytes ended by 0.
inline constexpr GuestAddress kHiddenPartListAddress = 0x8252CF40;
// The word that names the fighter whose attachment layout the close-up scene
// states fix.
inline constexpr GuestAddress kCloseUpFighterWordAddress =
    flow::kGameStateAddress + offsetof(flow::GameState, opponentFighter);
// One word per fighter: 1 when its tracked point was too close to refresh the
// bearing this frame.
inline constexpr GuestAddress kTooCloseWordsAddress =
    kFighterSharedStateAddress + offsetof(FighterSharedState, sideFixed);

// The fighter's per-frame steps run by its update task.
void UpdateRunMovement(GuestAddress fighter);       // guest 0x821C7C90
void IntegrateFighterMotion(GuestAddress fighter);  // guest 0x821C5ED8

}  // namespace game::fight
