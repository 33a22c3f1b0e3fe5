// What the match set-up rules' sources share (not an interface of the area):
// the borrowing character, the pick count's cap, the selectable ids, the
// random draw, a course's step and the mode 14 option pairs.
#pragma once

#include <cstdint>

#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/records/player_setup.h"
#include "game/framework/random.h"
#include "guest/kit.h"
#include "guest/machine.h"
#include "zuk/log.h"

namespace game::flow {

inline constexpr int32_t kBorrowingCharacter = 19;
inline constexpr int16_t kMaxPickCount = 0x7FFF;

inline bool IsSelectableId(int32_t id) { return id >= 0 && id < kSelectableCharacters; }

// draw(s): the integer part of a fraction of the generator times `scale`.
inline int32_t Draw(float scale) {
    return ConvertToS32Saturating(static_cast<double>(framework::RandomFloatA() * scale));
}

// Step `step` (from 1) of course `course`; null (logged) when the course has no such step.
inline GuestPtr<CourseStep> FindCourseStep(int32_t course, int32_t step) {
    if (course >= 0) {
        const GuestPtr<CourseRecord> record(kCourseRecordTableAddress + 12u * static_cast<uint32_t>(course));
        if (step >= 1 && step <= record->stepCount && record->stepList != 0u)
            return GuestPtr<CourseStep>(record->stepList + 4u * static_cast<uint32_t>(step - 1));
    }
    ZUK_LOG_WARN("game", "course {} has no step {}", course, step);
    return GuestPtr<CourseStep>(GuestAddress{0});
}

inline bool OptionPairFires(int pair) {
    const fight::PlayerSetupTable& t = *fight::GetPlayerSetupTable();
    const uint32_t l = t.entries[0].mask;
    return (l & (t.entries[0].*kOptionPairWords[pair])) != 0 ||
           ((l >> 16) & (t.entries[1].*kOptionPairWords[pair])) != 0;
}

}  // namespace game::flow
