// The opponent rules of the match set-up: the computer side's character of the
// next match by the game mode's rules, the random character and entry draws
// with their cooldowns and pick counts, the courses' steps and the mode 6 step
// table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

inline constexpr int kSelectableCharacters = 33;  // character ids 0..32
inline constexpr int kCourseSteps = 99;
// A draw loop of the set-up rules stops after this many draws and answers its
// fallback (see each routine).
inline constexpr int kMaxSelectionDraws = 1000;

// The game state's opponent pick tables (beside flow::GameState).
inline constexpr GuestAddress kSelectionTablesAddress = 0x825A10D8;
struct SelectionTables {
    be<int16_t> characterCooldown[kSelectableCharacters];  // 0x825A10D8  10 on a pick, down by 1 per draw call
    uint8_t pad_042[6];                                    // 0x825A111A
    be<int16_t> opponentPickCount[kSelectableCharacters];  // 0x825A1120  picks of each character in this run
    uint8_t pad_08A[6];                                    // 0x825A1162
    be<int16_t> coursePickTable[kCourseSteps];             // 0x825A1168  mode 1's opponent of each step, -1 none
};
static_assert(offsetof(SelectionTables, opponentPickCount) == 0x48);
static_assert(offsetof(SelectionTables, coursePickTable) == 0x90);
inline GuestPtr<SelectionTables> GetSelectionTables() { return GuestPtr<SelectionTables>(kSelectionTablesAddress); }

// Image tables and constants of the opponent rules.
inline constexpr GuestAddress kCourseCandidateRowsAddress = 0x8252D520;          // 9 ids per row, basic sets
inline constexpr GuestAddress kCourseCandidateRowsExtendedAddress = 0x8252D558;  // the extended sets
inline constexpr int kCourseCandidateRowLength = 9;
inline constexpr GuestAddress kCourseRecordTableAddress = 0x8252E390;  // 12 bytes per course
inline constexpr GuestAddress kMode6StepTableAddress = 0x8252D590;
inline constexpr GuestAddress kMode6StepTableCourse8Address = 0x8252D728;
inline constexpr GuestAddress kMode6StepTableCourse9Address = 0x8252DEB8;
inline constexpr GuestAddress kMode6StepTableCourse10Address = 0x8252DAF0;
inline constexpr GuestAddress kCharacterDrawRangeAddress = image::kAt82006E84;      // float
inline constexpr GuestAddress kCooldownDrawRangeAddress = image::kAt82003F88;       // float
inline constexpr GuestAddress kForcedEntryChanceAddress = image::kAt820040F4;       // float
inline constexpr GuestAddress kKeepAvoidedEntryChanceAddress = image::kAt82000934;  // float

// A course of modes 2 and 6: its step count and step list.
struct CourseRecord {
    uint8_t pad_00[4];
    uint8_t stepCount;  // +0x04
    uint8_t pad_05[3];
    be<uint32_t> stepList;  // +0x08  CourseStep[stepCount]
};
static_assert(sizeof(CourseRecord) == 12);
struct CourseStep {
    uint8_t opponent;       // +0x00
    uint8_t item;           // +0x01
    be<int16_t> stageCode;  // +0x02
};
static_assert(sizeof(CourseStep) == 4);
struct Mode6StepEntry {
    be<int16_t> opponent;  // +0x00  -2: drawn at random
    uint8_t pad_02[2];
    be<int16_t> stageCode;  // +0x04
    be<int16_t> lifeBonus;  // +0x06
};
static_assert(sizeof(Mode6StepEntry) == 8);

// The computer side's character of the next match (its entry into the s16 at
// `entryOut`, when non-zero); -1 when the game mode has no rule.
int32_t ResolveRandomSelections(GuestAddress entryOut);  // guest 0x821DC8A0
// A random character that passes availability, cooldown and mode rules,
// not `avoid` (-1 for none), through filter `filter` (0 none). Also called
// PickRandomAvailableVariant. After kMaxSelectionDraws refused draws it answers
// the first id in order that passes every rule but the cooldown, else 0.
int32_t PickRandomCharacter(int32_t avoid, int32_t filter);  // guest 0x821D7468
// Filter 1: info kind 0; 2: kind 1; 3: availability column 4; else every id.
int32_t IsCharacterInFilter(int32_t character, int32_t filter);  // guest 0x821D73E0
// A random entry of `character` that is unlocked and follows the avoid and
// preset rules. After kMaxSelectionDraws refused draws it answers the first
// entry below the drawn range that is unlocked and not `avoid`, else 0.
int32_t PickRandomAllowedEntry(int32_t playerCharacter, int32_t avoid, int32_t character,
                               int32_t preset);  // guest 0x821D7268
// The mode 6 step entry of step `step` for the current course.
GuestPtr<Mode6StepEntry> GetMode6StepEntry(int32_t step);  // guest 0x821D8370

// ---- reached by the selection screen (not built yet) ----

}  // namespace game::flow
