// The fight door: the routines of game/fight/ that lower rooms call up. Each is
// declared here alone; the header of its source includes this door.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::framework {
struct Float4;
}

namespace game::fight {

struct FighterRecord;

// ---- game/fight/ground/ground.h -----------------------------------------------------------------

// The ground height at (x, z) on the stage's ground grid (the flat substitute
// ground when no grid is in use). When `plane` is not 0 the ground face's
// plane (normal x, y, z, offset) is written there; when `kind` is not 0, the
// face's surface kind. `mode` chooses which faces count.
float GetGroundPlane(float x, float z, GuestPtr<framework::Float4> plane, int32_t mode,
                     GuestAddress kind);  // 0x82125860

// 1 while the stage's ground grid is set up.
int32_t IsGroundDataActive();  // 0x82124620

// ---- game/fight/ground/stage_contacts.h ---------------------------------------------------------

// Resets the record and fills the tracked point list and the segments (once
// per boot, from the sound front-end's start-up). Also called InitStageRecord.
void SetUpStagePointLists();

// ---- game/fight/motion/motion_commands.h --------------------------------------------------------

void RecordSoundStateEvent(GuestPtr<FighterRecord> fighter);

// ---- game/fight/objects/object_face.h -----------------------------------------------------------

void SetFighterAuxMode(GuestPtr<FighterRecord> fighter, int32_t mode, int32_t force);  // 0x8218EFB0
void SetFighterAuxPattern(GuestPtr<FighterRecord> fighter, int32_t pattern);           // 0x8218ED80
void SetFighterAuxScale(GuestPtr<FighterRecord> fighter, float scale);                 // also called SetFighterAuxLevel

// ---- game/fight/records/cycle_counters.h --------------------------------------------------------

// Sets all 33 counters of array A (guest 0x8218DEF8) / array B (guest 0x8218DF68) to 0.
void ResetCycleCountersA();  // also called ClearSlotBytesA
void ResetCycleCountersB();  // also called ClearSlotBytesB

// ---- game/fight/records/fighter_damage.h --------------------------------------------------------

// The fighter's health as an effect scale: while the game state's character-19
// count runs (short100), character 19's health less its offset over the step
// per count; otherwise the health by the image's scale factor. Read by the
// companion effects, the driven particles and the stage ambience.
float GetCharacter19EffectScale(GuestAddress fighter);  // 0x821B16A0

// ---- game/fight/skeleton/spline_basis.h ---------------------------------------------------------

// Allocates the 2432-byte block and fills all 16 tables, recording each
// table's address in the pointer array.
void BuildSplineBasisTables();  // also called InitPooledObjectTable

// ---- game/fight/tasks/fight_tasks.h -------------------------------------------------------------

// The class of the character id in the second argument (0 outside 1..29).
// Also called ClassifyModeId.
int32_t ClassifyCharacterId(int32_t unused, int32_t id);  // guest 0x821D7AB0

// ---- game/fight/tasks/fighter_setters.h ---------------------------------------------------------

// 1 when the game mode is 1 and the sub-mode 7, else 0.
int32_t IsModeOneSubSeven();  // guest 0x821D8198

// ---- game/fight/tasks/character_setup.h ---------------------------------------------------------

// The character's byte of the sound byte table (ids 0..32, else 0): not 0 for
// a character with alternate voices.
int32_t GetCharacterSoundByte(int32_t character);  // guest 0x821C9150

// ---- game/fight/records/character_info.h --------------------------------------------------------

int32_t GetCharacterSoundBase(int32_t id, int32_t offset);

}  // namespace game::fight
