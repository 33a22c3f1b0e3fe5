// Input patterns: the special-move inputs of the motion data, matched against
// the fighter's input history from the newest frame backwards. Results are
// cached per frame in the fighter record.
#pragma once

#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

// An entry of the pattern table (fighter +0x1520): its steps in the step table.
struct InputPattern {
    be<uint16_t> firstStep;  // +0x00
    be<uint16_t> stepCount;  // +0x02
    uint8_t pad_04[4];       // +0x04
};
static_assert(sizeof(InputPattern) == 8);
static_assert(offsetof(InputPattern, firstStep) == 0 && offsetof(InputPattern, stepCount) == 2);

// A step of a pattern (fighter +0x1524): two input codes that one history
// entry must both match.
struct InputPatternStep {
    be<int16_t> searchLength;  // +0x00  entries that may be tried, newest first
    be<int16_t> holdLength;    // +0x02  consecutive entries that must match
    be<uint16_t> codeA;        // +0x04
    be<uint16_t> codeB;        // +0x06
};
static_assert(sizeof(InputPatternStep) == 8);
static_assert(offsetof(InputPatternStep, searchLength) == 0 && offsetof(InputPatternStep, holdLength) == 2);
static_assert(offsetof(InputPatternStep, codeA) == 4 && offsetof(InputPatternStep, codeB) == 6);

// The input code that passes while no direction bit (0..3) is held.
inline constexpr int32_t kInputNoDirection = 0x8000;

// The code test of an input word: 1 when `input` (low 16 bits) passes input
// code `code`, whose top four bits are not read: 0 no input, 5 any input, 10
// some input, any other value exactly that input.
inline int32_t PassesInputCode(uint32_t input, uint32_t code) {
    const uint32_t v = input & 0xFFFFu;
    switch (code & 0x0FFFu) {
        case 0:
            return v == 0 ? 1 : 0;
        case 5:
            return 1;
        case 10:
            return v != 0 ? 1 : 0;
        default:
            return v == (code & 0x0FFFu) ? 1 : 0;
    }
}

// The cache byte of a pattern not evaluated in this frame.
inline constexpr int8_t kPatternNotEvaluated = -1;

// 1 when button word `input` (low 16 bits) passes input code `pattern`:
// 0x8000 no direction bit, 0x8001 some direction bit, 0x8002 always; other
// codes need all of the bits (code >> 8) & 0xF and, when code & 0xF is not 0,
// one of the code's bits. Also used by the condition evaluator.
int32_t TestInputPattern(int32_t pattern, int32_t input);  // 0x820E50D8
// 1 when history entry `e` matches input code `code`. `f` is not read.
int32_t MatchInputStep(GuestPtr<FighterRecord> f, GuestPtr<InputHistoryEntry> e, int32_t code);  // 0x821C3258
// 1 when pattern `p` (0..99) matches the input history; `strict` (1) also
// requires the entries between two steps to keep matching the earlier one.
int32_t MatchInputPattern(GuestPtr<FighterRecord> f, int32_t p, int32_t strict);  // 0x821C32F8

}  // namespace game::fight
