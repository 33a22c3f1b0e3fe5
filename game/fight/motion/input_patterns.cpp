#include "game/fight/motion/input_patterns.h"
#include "game/records/fighter_record.h"

namespace game::fight {

namespace {

constexpr uint32_t kCodeKindMask = 0xF000;
constexpr uint32_t kKindDirectionA = 0x1000;
constexpr uint32_t kKindDirectionB = 0x2000;
constexpr uint32_t kKindDirectionMaskA = 0x3000;
constexpr uint32_t kKindDirectionMaskB = 0x4000;
constexpr int32_t kSomeDirectionBit = 0x8001;
constexpr int32_t kAlways = 0x8002;

bool MatchesBoth(GuestPtr<FighterRecord> f, GuestPtr<InputHistoryEntry> e, uint32_t a, uint32_t b) {
    return MatchInputStep(f, e, static_cast<int32_t>(a)) != 0 && MatchInputStep(f, e, static_cast<int32_t>(b)) != 0;
}

// The match itself; the caller caches the result.
int32_t EvaluatePattern(GuestPtr<FighterRecord> f, int32_t p, bool strict) {
    const GuestPtr<InputPattern> patterns(f->patternTable);
    const GuestPtr<InputPatternStep> steps(f->patternSteps);
    // Departure: tables that were never set up match nothing (the console would read
    // through address 0).
    if (!patterns || !steps) return 0;
    const uint32_t first = patterns[p].firstStep;
    const uint32_t count = patterns[p].stepCount;
    int32_t budget = f->patternCounters[p];
    int32_t cur = static_cast<int32_t>(static_cast<uint32_t>(f->historyNewest));
    // Departure: the newest index is kept inside the ring by the history; one outside it
    // matches nothing rather than reading past the ring.
    if (cur < 0 || cur >= kHistorySize) return 0;
    uint32_t prevA = steps[first].codeA;
    uint32_t prevB = steps[first].codeB;

    auto entry = [&]() {
        if (cur < 0) cur = kHistorySize - 1;
        return GuestPtr<InputHistoryEntry>(ToGuest(&f->history[cur]));
    };

    for (uint32_t i = 0; i < count; ++i) {
        const InputPatternStep& s = steps[first + i];
        const uint32_t a = s.codeA;
        const uint32_t b = s.codeB;
        const int32_t n = s.searchLength;
        if (n <= 0) return 0;

        // Search back for an entry matching both codes; every skipped entry
        // uses up a frame of the budget.
        int32_t j = 0;
        for (;;) {
            GuestPtr<InputHistoryEntry> e = entry();
            if (MatchesBoth(f, e, a, b)) break;
            if (strict && !MatchesBoth(f, e, prevA, prevB)) return 0;
            if (budget + j - 1 <= 0) return 0;
            --cur;
            --j;
            if (n + j <= 0) return 0;
        }

        // Then hold it: the found entry and the ones before it.
        const int32_t h = s.holdLength;
        if (h <= 0) {
            budget += j;
        } else {
            int32_t k = 0;
            for (int32_t r = 0; r < h; ++r) {
                GuestPtr<InputHistoryEntry> e = entry();
                if (!MatchesBoth(f, e, a, b)) return 0;
                if (budget + j + k - 1 <= 0) return 0;
                --cur;
                --k;
            }
            budget += j + k;
        }
        prevA = a;
        prevB = b;
    }
    return 1;
}

}  // namespace

int32_t TestInputPattern(int32_t pattern, int32_t input) {
    const uint32_t code = static_cast<uint16_t>(pattern);
    const uint32_t d = static_cast<uint16_t>(input);
    if (code == kInputNoDirection) return (d & 0xF) == 0 ? 1 : 0;
    if (code == kSomeDirectionBit) return (d & 0xF) != 0 ? 1 : 0;
    if (code == kAlways) return 1;
    const uint32_t required = (code >> 8) & 0xF;
    if (required != 0 && (d & required) != required) return 0;
    if ((code & 0xF) == 0) return 1;
    return (d & code) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x820E50D8, TestInputPattern);

int32_t MatchInputStep(GuestPtr<FighterRecord>, GuestPtr<InputHistoryEntry> e, int32_t code) {
    const uint32_t c = static_cast<uint16_t>(code);
    if (c == 0) return 1;
    switch (c & kCodeKindMask) {
        case kKindDirectionA:
            return PassesInputCode(static_cast<uint16_t>(e->directionA), c);
        case kKindDirectionB:
            return PassesInputCode(static_cast<uint16_t>(e->directionB), c);
        case kKindDirectionMaskA:
            return (static_cast<uint16_t>(e->directionMaskA) & c) != 0 ? 1 : 0;
        case kKindDirectionMaskB:
            return (static_cast<uint16_t>(e->directionMaskB) & c) != 0 ? 1 : 0;
        default:
            return TestInputPattern(static_cast<int32_t>(c), e->buttonsA);
    }
}
GUEST_ROUTINE_AT(0x821C3258, MatchInputStep);

int32_t MatchInputPattern(GuestPtr<FighterRecord> f, int32_t p, int32_t strict) {
    // Departure: the pattern index and strictness come from the motion data: outside the
    // cache they answer 0 and write nothing (the console writes the cache
    // byte wherever they point).
    if (p < 0 || p >= kPatternCounterCount || (strict != 0 && strict != 1)) return 0;
    uint8_t& cached = f->patternResults[kPatternCounterCount * strict + p];
    if (static_cast<int8_t>(cached) != kPatternNotEvaluated) return static_cast<int8_t>(cached);
    const int32_t result = EvaluatePattern(f, p, strict != 0);
    cached = static_cast<uint8_t>(result);
    return result;
}
GUEST_ROUTINE_AT(0x821C32F8, MatchInputPattern);

}  // namespace game::fight
