// Achievement conditions, the award states and counters, awarding and the
// award task that writes an award to the platform's achievement service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/progress.h"
#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::framework {
struct TaskNode;
}

namespace game::progress {

inline constexpr int32_t kAchievementCount = 29;

// A short-lived condition object: +0 its class's table (slot 0 the deleting
// destructor, slot 1 the check), +4 the achievement number.
struct AchievementCondition {
    be<uint32_t> vtable;  // +0x0
    be<int32_t> id;       // +0x4
};
static_assert(sizeof(AchievementCondition) == 8 && offsetof(AchievementCondition, id) == 4);

enum AwardState : uint8_t {
    kNotAwarded = 0,
    kAwarded = 1,  // taken by the game; the platform write runs, was skipped or failed to start
    kWritten = 2,  // the platform accepted the write
};

inline constexpr GuestAddress kBaseObjectVtable = image::kAt8200404C;
inline constexpr GuestAddress kAwardStatesAddress = 0x825A0EF4;          // 31 bytes, by achievement number
inline constexpr GuestAddress kAchievementCountersAddress = 0x825A15E8;  // 13 signed words
inline constexpr int32_t kAchievementCounterCount = 13;

// Class tables of the conditions whose image address is not known, two words
// each (destructor, check) by achievement number, and the award task's
// descriptor, in the progress data page.
inline constexpr GuestAddress kConditionTablesAddress = 0x1BF30100;
inline constexpr GuestAddress ConditionTableOf(int32_t id) {
    return kConditionTablesAddress + 8 * static_cast<uint32_t>(id);
}
inline constexpr GuestAddress kAwardTaskDescriptorAddress = 0x1BF30200;

// The award task's work record (node +80).
struct AwardTaskWork {
    be<int32_t> state;             // +0x00  0..5
    be<int32_t> achievementId;     // +0x04
    be<uint32_t> event;            // +0x08
    be<uint32_t> request[7];       // +0x0C  the asynchronous request block
    be<uint32_t> userIsCreator;    // +0x28
    be<uint32_t> records[4];       // +0x2C  two {user, platform id} records
    be<uint32_t> stepRoutines[6];  // +0x3C
};
static_assert(offsetof(AwardTaskWork, request) == 0x0C && offsetof(AwardTaskWork, userIsCreator) == 0x28);
static_assert(offsetof(AwardTaskWork, stepRoutines) == 0x3C && sizeof(AwardTaskWork) == 0x54);

// Values of the game the conditions read whose place is not known: filled by
// the image loader or a test. Offsets are from a fighter record's start; 0
// means not known, and the conditions that need it do not hold.
struct AchievementImageData {
    GuestAddress platformIdTable = 0;  // one word per achievement number; 0: the number itself
    uint32_t auxRecordOffset = 0;      // the fighter's companion record pointer
    uint32_t auxKindOffset = 0;        // its 16-bit kind
};
inline AchievementImageData g_achievementImageData;

// The class table condition `id`'s constructor stores (slot 0 its deleting
// destructor, slot 1 the check): the image's where its address is known
// (class 28's at 0x82011FB8), else ConditionTableOf(id).
GuestAddress AchievementClassTable(int32_t id);
// The root step, then the achievement number.
void ConstructAchievementCondition(GuestAddress object, int32_t id);
// The deleting destructor of the classes that have no other.
GuestAddress DeleteAchievementCondition(GuestAddress object, uint32_t flags);
// The check (class slot 1) of every condition, by its achievement number.
uint32_t CheckAchievementCondition(GuestAddress condition, GuestAddress argument);
void AwardAchievement(GuestAddress condition);
void SetUpAwardTask(GuestPtr<framework::TaskNode> node, int32_t id);
void RunAwardTaskStep(GuestPtr<framework::TaskNode> node);
void AwardStepChoose(GuestPtr<framework::TaskNode> node);
void AwardStepQueryCreator(GuestPtr<framework::TaskNode> node);
void AwardStepCheckCreator(GuestPtr<framework::TaskNode> node);
void AwardStepWrite(GuestPtr<framework::TaskNode> node);
void AwardStepCheckWrite(GuestPtr<framework::TaskNode> node);
uint32_t AreOtherAchievementsEarned(uint32_t platformId);
// The progress reset's part: every award state and counter cleared.
void ClearAchievementProgress();

// The 29 condition constructors.
void ConstructAchievementCondition1(GuestAddress object);  // guest 0x821E1BD0
void ConstructAchievementCondition2(GuestAddress object);
void ConstructAchievementCondition5(GuestAddress object);  // guest 0x821E1E28
void ConstructAchievementCondition7(GuestAddress object);
void ConstructAchievementCondition8(GuestAddress object);  // guest 0x821E2070
void ConstructAchievementCondition9(GuestAddress object);
void ConstructAchievementCondition10(GuestAddress object);
// ConstructMotionAchievementCondition, InitAchievementCondition3, InitAchievementCondition4,
// InitAchievementCondition6, InitAchievementCondition11, InitAchievementCondition13, InitAchievementCondition15,
// SetBaseObjectVtable, TryAwardAchievement: in the progress door (game/doors/progress.h), which lower rooms call them
// through.

void ConstructAchievementCondition14(GuestAddress object);  // guest 0x821E24A8
void ConstructAchievementCondition16(GuestAddress object);  // guest 0x821E2658
void ConstructAchievementCondition17(GuestAddress object);
void ConstructAchievementCondition18(GuestAddress object);
void ConstructAchievementCondition19(GuestAddress object);  // guest 0x821E2848
void ConstructAchievementCondition20(GuestAddress object);  // guest 0x821E28D0
void ConstructAchievementCondition21(GuestAddress object);  // guest 0x821E2958
void ConstructCondition22(GuestAddress object);             // also called ConstructAchievementCondition22
void ConstructCondition23(GuestAddress object);  // guest 0x821E2A70 (also called ConstructAchievementCondition23)
void ConstructAchievementCondition24(GuestAddress object);
void ConstructAchievementCondition25(GuestAddress object);  // guest 0x821E2BD8
void ConstructAchievementCondition26(GuestAddress object);  // guest 0x821E2CC8
void ConstructAchievementCondition27(GuestAddress object);
void ConstructAchievementCondition28(GuestAddress object);
void ConstructAchievementCondition29(GuestAddress object);

}  // namespace game::progress
