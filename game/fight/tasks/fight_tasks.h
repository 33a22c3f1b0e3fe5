// The fight's tasks: the start of each fighter's update and event tasks and
// of the match's pair and post tasks, the fighter update task with its
// per-frame flags and factors, and the end of the fighters' draw tasks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/fight.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// The work area of both fighter tasks.
struct FighterTaskWorkArea {
    be<int32_t> fighterIndex;         // +0x00  node +80
    GuestPtr<FighterRecord> fighter;  // +0x04  node +84
};
static_assert(offsetof(FighterTaskWorkArea, fighter) == 4);
static_assert(sizeof(FighterTaskWorkArea) == 8);

inline constexpr uint32_t kFighterTaskWorkOffset = 80;
inline GuestPtr<FighterTaskWorkArea> FighterTaskWork(GuestAddress node) {
    return GuestPtr<FighterTaskWorkArea>(node + kFighterTaskWorkOffset);
}

// The draw tasks' work-area words the fighter code writes (node offsets).
inline constexpr uint32_t kDrawTaskBoneMatrixOffset = 92;  // the bone matrix the model follows
inline constexpr uint32_t kDrawTaskOwnerOffset = 336;      // the fighter update task's node
inline constexpr uint32_t kDrawTaskPartStateOffset = 104;  // the part draw task's state word (part style 11)

// Task priorities of the fight.
inline constexpr int32_t kPairTaskPriority = 150;
inline constexpr int32_t kPostTaskPriority = 350;
inline constexpr int32_t kEventTaskPriorityOffset = 100;

// Game-image data the fight tasks read.
inline constexpr GuestAddress kFighterTuningTableAddress = 0x825297D0;
inline constexpr GuestAddress kFighterBlockTableAddress = 0x8257E2E0;  // 56 bytes per fighter index
inline constexpr GuestAddress kLandingKindListAddress = 0x8252D2B0;    // words ended by -1
inline constexpr GuestAddress kRandomButtonWordsAddress = 0x8252D2C4;  // three words
inline constexpr GuestAddress kLandingSnapAddress = image::kTwo;
inline constexpr GuestAddress kZeroAddress = image::kZero;  // 0.0
inline constexpr GuestAddress kRefillLifeAddress = image::kAt82007034;
inline constexpr GuestAddress kDistanceCurveOffsetAddress = image::kAt82000930;
inline constexpr GuestAddress kDistanceFactorSnapAddress = image::kAt820069F4;

// The slot of the bone-matrix buffers (256 matrices of 64 bytes each) that
// counter value k names.
inline GuestAddress BoneMatrixBuffer(GuestPtr<FighterRecord> f, int32_t k) {
    return f.Address() + offsetof(FighterRecord, boneSets) + 16384u * static_cast<uint32_t>(k);
}

// ---- task set-up ----------------------------------------------------------------------

void StartFighterTasks(int32_t index, int32_t character, int32_t entry, int32_t basePriority,
                       int32_t item);  // guest 0x821D0770
void StartMatchTasks();                // guest 0x821CCCE8
// ClassifyCharacterId: in the fight door (game/doors/fight.h), which lower rooms call it through.
void EndFighterTask(GuestPtr<framework::TaskNode> task);  // guest 0x821C9368

// ---- the fighter update task --------------------------------------------------------------

void UpdateFighter(GuestPtr<framework::TaskNode> task);  // guest 0x821D0018
void RefillLifeForGameMode7(GuestPtr<FighterRecord> f);  // guest 0x821D9148
void UpdateBearingSideFlags(GuestPtr<FighterRecord> f);  // guest 0x821C5B90
void UpdateDistanceFactor(GuestPtr<FighterRecord> f);    // guest 0x821C66F8
void SelectFighterShapeSet(GuestPtr<FighterRecord> f);   // guest 0x821C75F0

// ---- the draw tasks -----------------------------------------------------------------------

void EndFighterDrawTask(GuestPtr<framework::TaskNode> task);  // guest 0x821CCE30

}  // namespace game::fight
