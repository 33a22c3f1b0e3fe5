#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/motion_conditions.h"

#include "game/doors/effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_support.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/input_patterns.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/cycle_counters.h"
#include "game/fight/records/fighter_variables.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr int16_t kOpenEnd = 0x7FFF;
constexpr int32_t kLastTableCondition = 122;
constexpr int32_t kCycleConditionA = 1000;
constexpr int32_t kCycleConditionB = 1001;
constexpr int32_t kGroundKindCondition = 2000;
constexpr int32_t kGroundRangeConditionA = 2001;
constexpr int32_t kPointGroundCondition = 2002;
constexpr int32_t kGroundRangeConditionB = 2003;
// Words a condition record holds, the number counting.
constexpr int32_t kRecordWords = 8;
// The window of the press scans when the record gives none.
constexpr int32_t kDefaultPressWindow = 10;
// Condition 52..55 with no list: the count is at least this.
constexpr int32_t kListlessCountMinimum = 4;
// Condition 47: the fighter's word +0x4BDC is at least this.
constexpr int32_t kWord4BDCMinimum = 3;
constexpr int16_t kNoClip = -1;
constexpr int16_t kNoFollowUp = -1;
// An option entry's slot word k lies at entry +4 + 4k.
constexpr uint32_t kOptionWordsOffset = 4;
// Condition 45: the input code byte variable 1 takes, and the bits of the
// mask word any of which clears byte variable 54.
constexpr int32_t kFlagInputCode = 8;
constexpr uint32_t kClearingMaskBits = (1u << 20) | (1u << 21) | (1u << 26) | (1u << 27);
constexpr int32_t kInputFlagVariable = 1;
constexpr int32_t kMaskFlagVariable = 54;
// Character indexes (fighter +90) for which condition 72's answer starts as 1.
constexpr uint16_t kListedCharacterIndexes[] = {2, 3, 6, 11, 12, 13, 21, 23, 26, 28, 29, 30, 31};

// The image constants the table scales its parameters by.
float AngleScale() { return CommandConstant(8); }    // 0x8200093C
float HeightScale() { return CommandConstant(14); }  // 0x82000954
float ValueScale() { return CommandConstant(15); }   // 0x82000958
float LandingLimit() { return LoadFloat(framework::kWrapLowerBoundAddress); }
float BackwardFrameStep() { return LoadFloat(kNoValueFloatAddress); }

int32_t Truth(bool b) { return b ? 1 : 0; }

// One condition record as the table sees it.
// Departure: the opponent and the current slot may be 0: a condition that needs
// one answers 0 then (the console reads through address 0).
struct Condition {
    GuestPtr<FighterRecord> f;
    GuestPtr<FighterRecord> o;
    GuestPtr<MotionSlot> s;
    GuestPtr<CommandRecord> record;
    int32_t count;

    int32_t p(int i) const { return record->words[i]; }
    uint32_t u(int i) const { return static_cast<uint16_t>(record->words[i].get()); }
};

// Byte `index` of the array at `offset` in a fighter record.
// Departure: the index comes from the record and is not bounded, as on the
// console: the read lands where it points, and nothing is written.
uint32_t ByteAt(GuestPtr<FighterRecord> r, uint32_t offset, int32_t index) {
    return Load8(r.Address() + offset + static_cast<uint32_t>(index));
}
uint32_t ShortVariableAt(GuestPtr<FighterRecord> r, int32_t index) {
    return Load16(r.Address() + offsetof(FighterRecord, shortVariables) + 2u * static_cast<uint32_t>(index));
}

int32_t MaskTest(uint32_t word, uint32_t mask) { return Truth((word & mask & 0xFFFFu) != 0); }

// The input history newest entry first.
struct History {
    explicit History(GuestPtr<FighterRecord> f) : f(f), newest(static_cast<int32_t>(f->historyNewest.get())) {}
    // Departure: the history keeps its position inside the ring; a position outside it
    // gives no entries to scan (the console reads past the ring).
    bool valid() const { return newest >= 0 && newest < kHistorySize; }
    // The entry `back` frames older than the newest, wrapping.
    const InputHistoryEntry& at(int32_t back) const {
        int32_t i = (newest - back) % kHistorySize;
        if (i < 0) i += kHistorySize;
        return f->history[i];
    }
    GuestPtr<FighterRecord> f;
    int32_t newest;
};

// Counts presses back through the history: the current frame is the first;
// entries 2..window frames back alternate between a release and a further
// press; 1 once `needed` presses are counted.
template <typename Field, typename Released, typename Pressed>
int32_t ScanPresses(GuestPtr<FighterRecord> f, int32_t window, int32_t needed, Field field, Released released,
                    Pressed pressed) {
    const History h(f);
    if (window < 2 || !h.valid()) return 0;
    int32_t presses = 1;
    bool waitingForRelease = true;
    for (int32_t back = 2; back <= window; ++back) {
        const uint32_t e = field(h.at(back));
        if (waitingForRelease) {
            if (released(e)) waitingForRelease = false;
        } else if (pressed(e)) {
            if (++presses >= needed) return 1;
            waitingForRelease = true;
        }
    }
    return 0;
}

// Conditions 0 and 2: presses of an input code, on a code word and its
// history field.
int32_t CodePresses(const Condition& c, uint32_t word, be<int16_t> InputHistoryEntry::*field) {
    const uint32_t code = c.u(1);
    if (c.count == 2) return PassesInputCode(word, code);
    if (c.count < 3 || !PassesInputCode(word, code)) return 0;
    const int32_t window = c.count >= 4 ? c.p(3) : kDefaultPressWindow;
    return ScanPresses(
        c.f, window, c.p(2), [field](const InputHistoryEntry& e) { return static_cast<uint16_t>(e.*field); },
        [](uint32_t e) { return e == 0; }, [code](uint32_t e) { return PassesInputCode(e, code) != 0; });
}

// Condition 5: presses of a direction pattern.
int32_t DirectionPresses(const Condition& c) {
    const int32_t pattern = c.p(1);
    const int32_t current = TestInputPattern(pattern, static_cast<int32_t>(c.f->buttonsA & 0xFFFFu));
    if (c.count == 2) return static_cast<int16_t>(current);
    if (current == 0) return 0;
    const int32_t window = c.count == 3 ? kDefaultPressWindow : c.p(3);
    return ScanPresses(
        c.f, window, c.p(2), [](const InputHistoryEntry& e) { return static_cast<uint16_t>(e.buttonsA); },
        [](uint32_t e) { return TestInputPattern(kInputNoDirection, static_cast<int32_t>(e)) != 0; },
        [pattern](uint32_t e) { return TestInputPattern(pattern, static_cast<int32_t>(e)) != 0; });
}

// Condition 32: a direction pattern held for p2 time units.
int32_t HeldDirection(const Condition& c) {
    const int32_t pattern = c.p(1);
    int32_t r = TestInputPattern(pattern, static_cast<int32_t>(c.f->buttonsA & 0xFFFFu));
    if (r == 0) return 0;
    int32_t n = ConvertToS32Saturating(static_cast<float>(c.u(2)) / input::PadTime()->frameStepFactor.get());
    // Departure: a tiny frame time asks for up to 2^31 steps; the console takes them
    // all. Past kHeldScanLimit the scan only repeats entries it has seen.
    if (n > kHeldScanLimit) n = kHeldScanLimit;
    if (n < 2) return r;
    const History h(c.f);
    if (!h.valid()) return 0;
    for (int32_t back = 2; back <= n; ++back) {
        r &= TestInputPattern(pattern, h.at(back).buttonsA);
        if (r == 0) return 0;
    }
    return r;
}

// Condition 6: the pattern against the OR of the p2 newest second direction
// snapshots (or the current word).
int32_t RecentBits(const Condition& c) {
    uint32_t x = 0;
    if (c.count >= 3) {
        const History h(c.f);
        // Past the ring's size the OR takes in nothing new.
        const int32_t n = c.u(2) < static_cast<uint32_t>(kHistorySize) ? static_cast<int32_t>(c.u(2)) : kHistorySize;
        if (h.valid())
            for (int32_t back = 0; back < n; ++back) x |= static_cast<uint16_t>(h.at(back).buttonsB);
    } else {
        x = c.f->buttonsB & 0xFFFFu;
    }
    return static_cast<int16_t>(TestInputPattern(c.p(1), static_cast<int32_t>(x)));
}

// Conditions 36 and 37: every item of the list passes on input set A or B.
int32_t InputList(const Condition& c, bool setB) {
    if (c.count < 2) return 1;
    // Departure: the record holds seven items at most; a longer count is a corrupt
    // record (the console reads on past it).
    if (c.count > kRecordWords) return 0;
    const FighterRecord& f = *c.f;
    for (int i = 1; i < c.count; ++i) {
        const uint32_t item = c.u(i);
        int32_t pass = 1;
        switch (item >> 12) {
            case 1:
                pass = PassesInputCode(setB ? f.altDirectionA : f.directionA, item);
                break;
            case 2:
                pass = PassesInputCode(setB ? f.altDirectionB : f.directionB, item);
                break;
            case 3:
                pass = MaskTest(setB ? f.altDirectionMaskA : f.directionMaskA, item);
                break;
            case 4:
                pass = MaskTest(setB ? f.altDirectionMaskB : f.directionMaskB, item);
                break;
            default:
                break;
        }
        if (!pass) return 0;
    }
    return 1;
}

// Conditions 52..55: the count is one of the listed values (no list: at
// least 4).
int32_t CountInList(const Condition& c, int32_t value) {
    if (c.count == 1) return Truth(value >= kListlessCountMinimum);
    // Longer than the record: corrupt, as for the input lists.
    if (c.count <= 0 || c.count > kRecordWords) return 0;
    for (int i = 1; i < c.count; ++i)
        if (c.p(i) == value) return 1;
    return 0;
}

// Conditions 19, 66 and 93: the angle v (turns) lies in the window p1..p2
// (in the image's angle unit), wrapping through half a turn.
int32_t AngleWindow(float v, int32_t p1, int32_t p2) {
    const float lo = framework::WrapSignedUnit(static_cast<float>(p1) * AngleScale());
    float hi = framework::WrapSignedUnit(static_cast<float>(p2) * AngleScale());
    float x = framework::WrapSignedUnit(v);
    if (lo > hi) hi = hi + 1.0f;
    if (lo > x) x = x + 1.0f;
    if (x < lo) return 0;
    return Truth(!(hi < x));
}

// Condition 8: the frame window at any of the frames the slot's last step
// passed (the current one alone for a step of -1..1).
int32_t PassedFrameWindow(const Condition& c) {
    const GuestPtr<be<int16_t>> words(c.record.Address());
    const int32_t d = c.s->framesPassed;
    const float t = c.s->clock;
    if (d >= -1 && d <= 1) return static_cast<int16_t>(TestMotionFrameWindow(c.f, c.count, c.count, words, t));
    const int32_t k = d < 0 ? -d : d;
    const float step = d >= 2 ? 1.0f : BackwardFrameStep();
    float frame = t - static_cast<float>(k - 1);
    uint32_t any = 0;
    for (int32_t i = 0; i < k; ++i) {
        any |= static_cast<uint32_t>(TestMotionFrameWindow(c.f, c.count, c.count, words, frame));
        frame = frame + step;
    }
    return static_cast<int16_t>(any);
}

// Condition 10: 0 while a playing track of the slot has not reached its end.
int32_t TracksEnded(GuestPtr<MotionSlot> s) {
    for (int i = 0; i < 2; ++i) {
        const GuestPtr<MotionTrack> t = s->tracks[i];
        if (t && t->clipId != kNoClip && t->endReached == 0) return 0;
    }
    return 1;
}

// Condition 26: the gauge (and its last value) against p1 and p2.
int32_t GaugeRange(const Condition& c) {
    const float a = c.f->float1594;
    const float b = c.f->float1598;
    const float x = static_cast<float>(c.p(1));
    const bool openLow = c.p(1) == kOpenEnd;
    auto two = [&] { return (a == b && a == x) || (!(a > x) && x < b) || openLow; };
    switch (c.count) {
        case 1:
            return Truth(a > 0.0f);
        case 2:
            return Truth(two());
        case 3:
            if (c.p(1) == c.p(2)) return Truth(two() || (!(a < x) && !(a > x)));
            return Truth((openLow || !(a < x)) && (c.p(2) == kOpenEnd || !(a > static_cast<float>(c.p(2)))));
        default:
            return 0;
    }
}

// The action record conditions 48 and 49 read: `own` while `gate`'s combined
// flag (byte variable 14) is down, else `owner`'s action copy when byte
// variable 45 or 16 of `gate` is up, else none.
GuestPtr<ActionRecord> ComboAction(GuestPtr<FighterRecord> gate, GuestPtr<FighterRecord> owner,
                                   GuestPtr<ActionRecord> own) {
    if (gate->byteVariables[14] == 0) return own;
    if (gate->byteVariables[45] != 0 || gate->byteVariables[16] != 0) return owner->actionCopy;
    return GuestPtr<ActionRecord>();
}
int32_t ActionWordIs(GuestPtr<ActionRecord> r, uint32_t value) {
    if (!r) return 0;
    return Truth(((static_cast<uint32_t>(r->flags) << 8) | r->byte35) == value);
}

// Conditions 73..76: the field is set (no parameter) or equals p1.
int32_t ShortSetOrEqual(const Condition& c, int16_t v) {
    if (c.count == 1) return Truth(v != -1);
    if (c.count == 2) return Truth(static_cast<uint16_t>(v) == c.u(1));
    return 0;
}
// Conditions 77..79: the difference is positive (no parameter) or equals p1.
int32_t DifferencePositiveOrEqual(const Condition& c, int32_t d) {
    if (c.count == 1) return Truth(d > 0);
    if (c.count == 2) return Truth(d == c.p(1));
    return 0;
}

// Condition 45: byte variables 1 and 54 from the input words.
int32_t FlagVariablesCondition(const Condition& c) {
    const uint32_t p = c.count >= 2 ? c.u(1) : 0u;
    GuestPtr<FighterRecord> f = c.f;
    if (p == 0) {
        const int32_t r = TestInputPattern(kFlagInputCode, static_cast<int32_t>(f->buttonsA & 0xFFFFu));
        SetFighterByteVariable(f, kInputFlagVariable, r, kSourceFighter);
        return r;
    }
    if (p == 1) {
        uint32_t w;
        if (f->controlKind == 0) w = flow::GetGameState()->wordF4;
        else if (f->controlKind == 3) w = f->word10E68;
        else return 0;
        if (w == 0) return 0;
        const int32_t clear = Truth((f->directionMaskA & kClearingMaskBits) == 0);
        SetFighterByteVariable(f, kMaskFlagVariable, clear, kSourceFighter);
        SetFighterByteVariable(f, kInputFlagVariable, 0, kSourceFighter);
        return clear;
    }
    if (p == 2) SetLatchedVariable53(f);
    return 0;
}

// Conditions 119 and 120: the players' option word of slot p1 for `who`.
int32_t PlayerOption(const Condition& c, GuestPtr<FighterRecord> who) {
    if (flow::GetGameState()->gameMode != flow::kGameModeMap) return 0;
    const int32_t i = who->fighterIndex;
    const uint32_t shift = static_cast<uint32_t>(i) & 63u;
    const uint32_t mask = shift >= 32 ? 0u : GetPlayerSetupTable()->entries[0].mask.get() >> shift;
    // The slot comes from the record: the word is read wherever it points.
    const uint32_t word =
        Load32(kPlayerSetupTableAddress + kOptionWordsOffset + static_cast<uint32_t>(i) * sizeof(PlayerSetupEntry) +
               4u * static_cast<uint32_t>(c.p(1)));
    return Truth((mask & word) != 0);
}

// Condition 72: whether the character index is listed (inverted by byte
// variable 44) is p1.
int32_t ListedCharacter(const Condition& c) {
    const uint16_t kind = static_cast<uint16_t>(c.f->colourA.get());
    int32_t k = 0;
    for (uint16_t s : kListedCharacterIndexes)
        if (kind == s) k = 1;
    if (c.f->byteVariables[44] != 0) k = 1 - k;
    return Truth(k == c.p(1));
}

// Condition 87: the contact of support point p1, unless the fighter rises or
// byte variables 50 and 59 are up while the point's ground lies above the
// image's limit.
int32_t LandingKind(const Condition& c) {
    const FighterRecord& f = *c.f;
    if (f.vectorA[1] + f.vectorB[1] > 0.0f) return 0;
    const GuestPtr<GroundSupportRecord> support(c.f.Address() + offsetof(FighterRecord, poseState) +
                                                offsetof(FighterPoseState, support));
    if (f.byteVariables[50] != 0 && f.byteVariables[59] != 0 && LandingLimit() < GetSupportPointGround(support, c.p(1)))
        return 0;
    return IsSupportPointInContact(support, c.p(1)) & 0xFF;
}

// The table of conditions 0..122.
int32_t EvaluateTableCondition(const Condition& c, uint32_t n) {
    GuestPtr<FighterRecord> f = c.f;
    GuestPtr<FighterRecord> o = c.o;
    GuestPtr<MotionSlot> s = c.s;
    GuestPtr<flow::GameState> g = flow::GetGameState();
    constexpr uint32_t kBytes = offsetof(FighterRecord, byteVariables);
    constexpr uint32_t kBytesA = offsetof(FighterRecord, variableBytesA);
    constexpr uint32_t kBytesC = offsetof(FighterRecord, variableBytesC);

    // Conditions on the current slot or the opponent answer 0 without one.
    switch (n) {
        case 8:
        case 9:
        case 10:
        case 14:
        case 15:
        case 16:
        case 31:
        case 46:
        case 65:
        case 84:
            if (!s) return 0;
            break;
        case 28:
        case 29:
        case 35:
        case 42:
        case 48:
        case 53:
        case 55:
        case 60:
        case 63:
        case 90:
        case 93:
        case 97:
        case 98:
        case 100:
        case 104:
        case 105:
        case 111:
        case 112:
        case 113:
        case 114:
        case 118:
        case 120:
            if (!o) return 0;
            break;
        default:
            break;
    }

    switch (n) {
        case 0:
            return CodePresses(c, f->directionB, &InputHistoryEntry::directionB);
        case 1:
            return MaskTest(f->directionMaskB, c.u(1));
        case 2:
            return CodePresses(c, f->directionA, &InputHistoryEntry::directionA);
        case 3:
            return MaskTest(f->directionMaskA, c.u(1));
        case 4:
            return static_cast<int16_t>(f->rawPadWords[1] & c.u(1));
        case 5:
            return DirectionPresses(c);
        case 6:
            return RecentBits(c);
        case 8:
            return PassedFrameWindow(c);
        case 9:
            return static_cast<uint16_t>(s->endReached.get());
        case 10:
            return TracksEnded(s);
        case 11:
            return static_cast<int32_t>(ByteAt(f, kBytes, c.p(1)));
        case 12:
            return Truth(ByteAt(f, kBytes, c.p(1)) == 0);
        case 13:
            return Truth(flow::GetModeControl()->currentMode == c.p(1));
        case 14:
            return Truth(static_cast<uint16_t>(s->motionId.get()) == c.u(1));
        case 15:
            return Truth(static_cast<uint16_t>(s->index.get()) == (c.u(1) >> 1));
        case 16:
            return static_cast<uint16_t>(s->startScriptRunning.get());
        case 17:
            return Truth(static_cast<uint16_t>(f->characterId.get()) == c.u(1));
        case 18:
            return SlotHasMotion(f->otherSlot);
        case 19:
            return AngleWindow(f->angle1668, c.p(1), c.p(2));
        case 20: {
            const float v = f->fighterDistance;
            if (c.p(1) != kOpenEnd && v < static_cast<float>(c.p(1)) * HeightScale()) return 0;
            if (c.p(2) == kOpenEnd) return 1;
            return Truth(!(v > static_cast<float>(c.p(2)) * HeightScale()));
        }
        case 21:
            return Truth(g->sceneState == c.p(1));
        case 22:
            return Truth(static_cast<uint8_t>(f->fighterIndex) == g->byte1A);
        case 23:
            return Truth(static_cast<uint16_t>(f->appearanceSelector.get()) == c.u(1));
        case 24:
            return Truth(static_cast<int16_t>(f->fighterIndex) == static_cast<int16_t>(c.p(1)));
        case 25:
            return Truth(f->knockOutState != 0);
        case 26:
            return GaugeRange(c);
        case 27:
            return Truth(g->profileGroupSelect != 0);
        case 28:
            return static_cast<int32_t>(ByteAt(o, kBytes, c.p(1)));
        case 29:
            return Truth(ByteAt(o, kBytes, c.p(1)) == 0);
        case 30: {
            if (f->vectorA[1] + f->vectorB[1] > 0.0f) return 0;
            const float t = c.count == 2 ? 0.0f : static_cast<float>(c.p(2)) * HeightScale();
            return Truth(GetBoneHeightAboveGround(f, c.p(1)) < -t);
        }
        case 31:
            return static_cast<uint16_t>(s->restarted.get());
        case 32:
            return HeldDirection(c);
        case 34:
            return Truth(ShortVariableAt(f, c.p(1)) == static_cast<uint32_t>(c.p(2)));
        case 35:
            return Truth(ShortVariableAt(o, c.p(1)) == static_cast<uint32_t>(c.p(2)));
        case 36:
            return InputList(c, false);
        case 37:
            return InputList(c, true);
        case 38:
            return c.count == 2 ? PassesInputCode(f->altDirectionB, c.u(1)) : 0;
        case 39:
            return MaskTest(f->altDirectionMaskB, c.u(1));
        case 40:
            return c.count == 2 ? PassesInputCode(f->altDirectionA, c.u(1)) : 0;
        case 41:
            return MaskTest(f->altDirectionMaskA, c.u(1));
        case 42: {
            static constexpr int32_t kValues[] = {0, 1, 3, 2};
            if (c.p(1) < 0 || c.p(1) > 3) return 0;
            return Truth(o->contactTableIndex == kValues[c.p(1)]);
        }
        case 43:
            return static_cast<int16_t>(MatchInputPattern(f, c.p(1), 1));
        case 44:
            return static_cast<int16_t>(MatchInputPattern(f, c.p(1), 0));
        case 45:
            return FlagVariablesCondition(c);
        case 46: {
            const float v = s->rate;
            switch (c.p(1)) {
                case -1:
                    return Truth(v < 0.0f);
                case 0:
                    return Truth(v == 0.0f);
                case 1:
                    return Truth(v > 0.0f);
                default:
                    return 0;
            }
        }
        case 47:
            return Truth(f->word4BDC >= kWord4BDCMinimum);
        case 48:
            return ActionWordIs(ComboAction(o, o, GuestPtr<ActionRecord>(f->contactRecord.get())), c.u(1));
        case 49:
            return ActionWordIs(ComboAction(f, f, f->action), c.u(1));
        case 50:
        case 51: {
            const GuestPtr<ActionRecord> r = n == 50 ? f->action : GuestPtr<ActionRecord>(f->contactRecord.get());
            if (!r) return 0;
            return static_cast<int16_t>(r->short32 & c.u(1));
        }
        case 52:
            return CountInList(c, f->count15B8);
        case 53:
            return CountInList(c, o->count15B8);
        case 54:
            return CountInList(c, f->word15BC);
        case 55:
            return CountInList(c, o->word15BC);
        case 56:
            return Truth(g->byte12 == 0);
        case 57:
            return Truth(g->short22 == c.p(1));
        case 58:
            return static_cast<int16_t>(framework::IsFinalMatchReached());
        case 59:
            return static_cast<int8_t>(g->byte14);
        case 60:
            return Truth(static_cast<uint16_t>(o->characterId.get()) == c.u(1));
        case 61:
            return Truth(g->fighterE0 == f.Address());
        case 62:
            return Truth(f->controlKind == 1);
        case 63:
            return Truth(o->characterId == f->characterId);
        case 64:
            return Truth(!(f->health < f->character19Offset));
        case 65:
            return Truth(s->queuedMotion != kNoFollowUp || s->followUp != kNoFollowUp);
        case 66:
            return AngleWindow(f->angle166C, c.p(1), c.p(2));
        case 67:
            return Truth(g->profileGroupSelect == c.p(1));
        case 68:
            return Truth(static_cast<int32_t>(f->rollSector.get()) == c.p(1));
        case 69:
            return Truth(static_cast<int32_t>(f->pitchSector.get()) == c.p(1));
        case 70:
            return Truth(f->rollDirection > 0.0f);
        case 71:
            return Truth(f->pitchDirection > 0.0f);
        case 72:
            return ListedCharacter(c);
        case 73:
            return ShortSetOrEqual(c, f->attackValues[2]);
        case 74:
            return ShortSetOrEqual(c, f->attackValues[3]);
        case 75:
            return ShortSetOrEqual(c, f->short1590);
        case 76:
            return ShortSetOrEqual(c, f->short1592);
        case 77:
            return DifferencePositiveOrEqual(c, f->short1590 - f->attackValues[2]);
        case 78:
            return DifferencePositiveOrEqual(c, f->short1592 - f->attackValues[2]);
        case 79:
            return DifferencePositiveOrEqual(c, f->short1592 - f->attackValues[3]);
        case 80: {
            const FighterPoseState& pose = f->poseState;
            const float v = (pose.blendMask.get() & 1u) != 0 ? pose.blendWeights[0].get() : 0.0f;
            return Truth(ValueScale() < v);
        }
        case 81:
            return f->byteVariables[38];
        case 82:
            return Truth(f->word2C != f->directionB);
        case 83:
            return Truth(f->word40 != f->directionA);
        case 84:
            return static_cast<uint16_t>(s->exitScriptRunning.get());
        case 85:
            return static_cast<int16_t>(MotionSwitch()->switchOpen.get());
        case 86:
            return Truth(!(f->vectorB[1] < HalfToFloat(c.p(1))));
        case 87:
            return LandingKind(c);
        case 88:
            return Truth(g->boutNumber == c.p(1));
        case 89:
        case 90: {
            // Departure: a fighter without the record answers 0 (the console reads
            // through address 0).
            const GuestPtr<FighterLinkRecord> r = (n == 89 ? f : o)->link7C;
            return r ? Truth(r->short7E == c.u(1)) : 0;
        }
        case 91:
            return c.p(1) != 0 ? Truth(g->word15C != 0) : Truth(g->word15C == 0);
        case 92:
            return Truth(g->gameMode == c.p(1));
        case 93:
            return AngleWindow(o->angle1668, c.p(1), c.p(2));
        case 94:
            return Truth(f->actionStarts >= c.p(1));
        case 95:
            return static_cast<int32_t>(ByteAt(f, kBytesA, c.p(1)));
        case 96:
            return Truth(ByteAt(f, kBytesA, c.p(1)) == 0);
        case 97:
            return static_cast<int32_t>(ByteAt(o, kBytesA, c.p(1)));
        case 98:
            return Truth(ByteAt(o, kBytesA, c.p(1)) == 0);
        case 99:
            return Truth(!(f->blendAmount < static_cast<float>(c.p(1)) * ValueScale()));
        case 100:
            return Truth(!(o->blendAmount < static_cast<float>(c.p(1)) * ValueScale()));
        case 101:
            return Truth(f->word2734 == c.p(1));
        case 102:
            return Truth(ByteAt(f, kBytesC, c.p(1)) == 1);
        case 103:
            return Truth(ByteAt(f, kBytesC, c.p(1)) == 0xFF);
        case 104:
            return Truth(ByteAt(o, kBytesC, c.p(1)) == 1);
        case 105:
            return Truth(ByteAt(o, kBytesC, c.p(1)) == 0xFF);
        case 106:
            return Truth(g->outcomeCode == 3);
        case 107:
            return Truth(static_cast<uint16_t>(f->colourA.get()) == c.u(1));
        case 108:
            return static_cast<int16_t>(framework::GetGameStateField());
        case 109: {
            const int32_t v = static_cast<int8_t>(g->outcomeCode);
            return Truth((v >= 1 && v <= 3) || v == 5);
        }
        case 110:
            return Truth(g->outcomeCode == 4 || g->outcomeCode == 6);
        case 111:
            return Truth(f->health > o->health);
        case 112:
            return Truth(f->health < o->health);
        case 113:
            return Truth(o->health > f->health);
        case 114:
            return Truth(o->health < f->health);
        case 115:
            return Truth(flow::CurrentStage()->stageKind == c.p(1));
        case 116:
            return f->byteVariables[70];
        case 117:
            return Truth(static_cast<uint16_t>(f->short8C.get()) == c.u(1));
        case 118:
            return Truth(static_cast<uint16_t>(o->short8C.get()) == c.u(1));
        case 119:
            return PlayerOption(c, f);
        case 120:
            return PlayerOption(c, o);
        case 121: {
            // Departure: a fighter without its parameter record answers 0 (the console
            // reads through address 0).
            const GuestPtr<FighterParamRecord> r = f->params;
            return r ? Truth(static_cast<int16_t>(r->byte3A) == static_cast<int16_t>(c.p(1))) : 0;
        }
        case 122:
            return Truth(static_cast<int32_t>(input::PadTime()->byte71C) == (c.count == 2 ? c.p(1) : 1));
        default:  // 7, 33
            return 0;
    }
}

}  // namespace

int32_t EvaluateFighterCondition(GuestPtr<FighterRecord> fighter, int32_t wordCount, GuestPtr<CommandRecord> command) {
    const int32_t n = command->words[0];
    fighter->commandNumber = static_cast<int16_t>(n);
    if (n > kCycleConditionA) {
        const int32_t p1 = command->words[1];
        const int32_t p2 = command->words[2];
        switch (n) {
            case kCycleConditionB:
                return NextCycleCountB(fighter);
            case kGroundKindCondition:
                return Truth(static_cast<int16_t>(GetFighterGroundKind(fighter)) == p1);
            case kGroundRangeConditionA:
            case kGroundRangeConditionB: {
                const int32_t h = static_cast<uint16_t>(n == kGroundRangeConditionA ? GetFighterGroundValueA(fighter)
                                                                                    : GetFighterGroundValueB(fighter));
                return Truth(p1 <= h && h <= p2);
            }
            case kPointGroundCondition:
                return static_cast<int16_t>(CallRegistered<&effects::IsPointOffSurfaceKind12>(fighter, p1));
            default:
                return 0;
        }
    }
    if (n == kCycleConditionA) return NextCycleCountA(fighter);
    const uint32_t number = static_cast<uint16_t>(n);
    if (number > kLastTableCondition) return 0;
    const Condition c{fighter, fighter->opponent, fighter->currentSlot, command, wordCount};
    return EvaluateTableCondition(c, number);
}
GUEST_ROUTINE_AT(0x820E5158, EvaluateFighterCondition);

float GetBoneHeightAboveGround(GuestPtr<FighterRecord> f, int32_t bone) {
    // Departure: the bone comes from condition words and the bank from the fighter: one
    // outside the cache or the ring answers 0.0 and writes nothing (the
    // console reads and writes past them).
    const int32_t bank = f->boneSetIndex;
    if (bone < 0 || bone >= kBoneGroundCacheSize || bank < 0 || bank >= kBoneSetRingSize) return 0.0f;
    BoneGroundCacheEntry& e = f->boneGroundCache[bone];
    if (e.valid == 0u) {
        const Matrix44& m = f->boneSets[bank].bones[bone];
        const float ground = GetGroundPlane(m.m[3][0], m.m[3][2], GuestPtr<framework::Float4>(), 0, 0);
        e.groundHeight = ground;
        e.height = m.m[3][1] - ground;
        e.valid = 1;
    }
    return e.height;
}
GUEST_ROUTINE_AT(0x821BF298, GetBoneHeightAboveGround);

int32_t TestMotionFrameWindow(GuestPtr<FighterRecord> f, int32_t, int32_t wordCount, GuestPtr<be<int16_t>> w, float t) {
    const int16_t ti = static_cast<int16_t>(FrameToInt(t));
    GuestPtr<MotionSlot> s = f->currentSlot;
    // Departure: before any slot ran there are no slot frames to measure from (the
    // console would read through a null slot).
    if (!s) return 0;
    const int16_t a = static_cast<int16_t>(FrameToInt(ResolveMotionFrameValue(f, s, w[1])));
    const int16_t b = static_cast<int16_t>(FrameToInt(ResolveMotionFrameValue(f, s, w[2])));
    const bool openLow = w[1] == kOpenEnd, openHigh = w[2] == kOpenEnd;
    switch (wordCount - 1) {
        case 1:
            return (openLow || ti == a) ? 1 : 0;
        case 2:
            return ((openLow || a <= ti) && (openHigh || ti <= b)) ? 1 : 0;
        default:
            return 0;
    }
}
GUEST_ROUTINE_AT(0x821BF510, TestMotionFrameWindow);

}  // namespace game::fight
