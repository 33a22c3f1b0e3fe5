// Whether a fighter may act, the fighter update task's start, the display
// tasks' per-frame routine, the per-fighter data names, the fighter's sound
// request, the pair task's guard, the fighter state code and the deleting
// destructors of six achievement-condition classes.
#pragma once

#include <cstdint>

#include "game/records/data_pages.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

inline constexpr GuestAddress kModeWord2DBD0Address = 0x8252DBD0;

int32_t GetModeWord2DBD0();
// The fighters' slot table: one word per fighter index (0 and 1); a fighter's
// reset sets its word to -1. Its place in the image is not known, so it lies
// in the fight area's page.
inline constexpr GuestAddress kFighterSlotTableAddress = kPoseDataPage + 0x3900;
inline constexpr int32_t kFighterSlotTableEntries = 2;
// Sets the word of the slot table entry chosen by the fighter's index byte
// (record +0) to -1.
void ClearSlotTableWord(GuestAddress fighter);  // guest 0x821E0CC8
// 1 when the fighter may act. Kind 1 is what nearly every caller asks.
int32_t EvaluateFighterRule(GuestPtr<FighterRecord> f, int32_t kind);
// Start routine of the fighter update task. Also called StartFighterUpdateTask.
void BeginFighterTask(GuestPtr<framework::TaskNode> task);
void UpdateFighterDisplayTask(GuestPtr<framework::TaskNode> task);
// Ends a task (command 1) when the address is not 0. The word that named it
// still names the freed node: the caller clears it.
void EndTaskIfSet(uint32_t unused, GuestPtr<framework::TaskNode> task);
// Also called IsFighterSoundDataReady.
int32_t IsFighterSoundReady(GuestPtr<FighterRecord> f);
// The fighter's 16-byte data name from the game image's format and a, b + 1.
GuestAddress FormatSlotName(int32_t fighterIndex, int32_t a, int32_t b);
// 1 when the arena's name at `resident` + 4 is that data name; 0 for an empty
// name (the image's format gives none), which names no resident data.
int32_t FormatAndScanSlotName(GuestAddress resident, int32_t fighterIndex, int32_t a, int32_t b);

// Start routines of the pair task.
void BeginPairTask(GuestPtr<framework::TaskNode> task);           // also called StartPairTask
void BeginSingleFighterTask(GuestPtr<framework::TaskNode> task);  // also called StartSingleFighterPairTask
// Also called GetFighterComboCount.
int32_t ComputeFighterStateCode(GuestPtr<FighterRecord> f);

GuestAddress DestroyAchievementCondition3(GuestAddress object, uint32_t flags);
GuestAddress DestroyAchievementCondition4(GuestAddress object, uint32_t flags);
GuestAddress DestroyAchievementCondition6(GuestAddress object, uint32_t flags);
GuestAddress DestroyAchievementCondition11(GuestAddress object, uint32_t flags);
GuestAddress DestroyAchievementCondition13(GuestAddress object, uint32_t flags);
GuestAddress DestroyAchievementCondition15(GuestAddress object, uint32_t flags);

}  // namespace game::fight
