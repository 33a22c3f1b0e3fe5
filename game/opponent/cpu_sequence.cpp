// The computer opponent's condition tests, band index and the interpreter of
// the action sequences of its data file.
#include "game/opponent/cpu_sequence.h"

#include <cmath>

#include "game/effects/fighters/fighter_script.h"
#include "game/framework/math/math_native.h"
#include "game/framework/random.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_step.h"
#include "game/records/fighter_record.h"
#include "guest/machine.h"
#include "zuk/log.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }

GuestAddress MotionRecord(GuestAddress fighter) { return CpuCurrentMotion(fighter); }
int16_t MotionShort(GuestAddress motion, int32_t at) { return CpuMotionShort(motion, at); }
int32_t StatusWord(GuestAddress fighter) {
    const int32_t at = g_cpuImageData.statusWordOffset;
    return at < 0 ? 0 : static_cast<int32_t>(Load32(fighter + static_cast<uint32_t>(at)));
}
bool IsStatus457(GuestAddress fighter) {
    const int32_t s = StatusWord(fighter);
    return s == 4 || s == 5 || s == 7;
}

template <size_t N>
bool MotionIn(GuestAddress fighter, const uint16_t (&numbers)[N]) {
    const GuestAddress m = MotionRecord(fighter);
    if (m == 0) return false;
    const uint16_t v = static_cast<uint16_t>(MotionShort(m, g_cpuImageData.motionNumberOffset));
    for (uint16_t n : numbers)
        if (v == n) return true;
    return false;
}

bool InSet30(uint32_t v) {
    return (v >= 8 && v <= 11) || (v >= 16 && v <= 19) || v == 24 || (v >= 32 && v <= 37) || (v >= 40 && v <= 43) ||
           (v >= 48 && v <= 52) || (v >= 56 && v <= 61) || v == 64 || v == 65 || (v >= 72 && v <= 74) || v == 80 ||
           v == 88 || v == 96 || v == 97 || (v >= 104 && v <= 106);
}

bool InWindDownSet(uint32_t v) {
    return (v >= 8 && v <= 11) || (v >= 16 && v <= 19) || v == 24 || v == 32 || (v >= 34 && v <= 37) || v == 49 ||
           v == 51 || v == 52 || (v >= 56 && v <= 58) || v == 60 || v == 61 || v == 64 || v == 65 || v == 72 ||
           v == 73 || v == 88 || (v >= 104 && v <= 106);
}

constexpr uint32_t kInputMasks[16] = {0,      0x1800, 0x1000, 0x1400, 0x0800, 0,      0x0400, 0x2800,
                                      0x2000, 0x2400, 0x0200, 0x0100, 0x0020, 0x0040, 0,      0};

}  // namespace

GuestAddress CpuCurrentMotion(GuestAddress fighter) {
    const int32_t at = g_cpuImageData.motionRecordOffset;
    return at < 0 || fighter == 0 ? 0 : Load32(fighter + static_cast<uint32_t>(at));
}

int16_t CpuMotionShort(GuestAddress motion, int32_t offset) {
    return offset < 0 ? int16_t{0} : static_cast<int16_t>(Load16(motion + static_cast<uint32_t>(offset)));
}

// ---- condition tests -------------------------------------------------------------------

int32_t TestCpuCondition(GuestAddress record, GuestAddress fighter, int32_t n) {
    if (static_cast<uint32_t>(n) > 34u) return 0;
    GuestPtr<FighterRecord> f = Fighter(fighter);
    auto bv = [&](int k) { return f->byteVariables[k] != 0; };
    auto sv = [&](int k) { return static_cast<int32_t>(f->shortVariables[k].get()); };
    auto opponentBv3Clear = [&] { return f->opponent.Address() != 0 && f->opponent->byteVariables[3] == 0; };
    switch (n) {
        case 0:
            return 1;
        case 1:
            return sv(0) == 1 && bv(3) && sv(1) != 4;
        case 2:
            return sv(0) == 3;
        case 3:
            return (sv(0) == 1 || sv(0) == 3) && sv(1) != 4;
        case 4:
            return sv(0) == 2;
        case 5:
            return sv(0) == 4;
        case 6:
            return bv(2);
        case 7:
            return bv(3);
        case 8:
            return bv(6);
        case 9:
            return sv(0) == 5;
        case 10:
            return bv(32);
        case 11:
            return bv(27) && bv(0);
        case 12:
            return bv(35);
        case 13: {
            const int32_t r = bv(33) ? 1 : 0;
            const GuestAddress m = MotionRecord(fighter);
            if (m == 0) return r;
            const float t = f->slots[1].clock;
            const CpuImageData& image = g_cpuImageData;
            if (t > static_cast<float>(MotionShort(m, image.keyFrameOffset))) return 0;
            if (t > static_cast<float>(MotionShort(m, image.endFrameOffset)) - image.leadMargin) return 1;
            return r;
        }
        case 14:
            return bv(34) && opponentBv3Clear();
        case 15:
            return bv(34) && opponentBv3Clear() && !IsStatus457(f->opponent.Address());
        case 16:
            return bv(57);
        case 17:
            return IsStatus457(fighter);
        case 18: {
            static constexpr uint16_t k[] = {65, 73, 109};
            return MotionIn(fighter, k);
        }
        case 19: {
            static constexpr uint16_t k[] = {27, 67, 71, 75, 91, 111, 127};
            return MotionIn(fighter, k);
        }
        case 20: {
            static constexpr uint16_t k[] = {27, 65, 67, 71, 73, 75, 91, 109, 111, 127};
            return MotionIn(fighter, k);
        }
        case 21: {
            static constexpr uint16_t k[] = {3, 19, 36, 55};
            return MotionIn(fighter, k);
        }
        case 22: {
            static constexpr uint16_t k[] = {129, 130};
            return MotionIn(fighter, k);
        }
        case 23: {
            static constexpr uint16_t k[] = {3, 65, 67, 71};
            return MotionIn(fighter, k);
        }
        case 27:
            return bv(10);
        case 28:
            return sv(0) == 6;
        case 29:
            return sv(0) == 7;
        case 30: {
            const GuestAddress own = Rec(record)->ownFighter;
            return InSet30(static_cast<uint16_t>(Fighter(own)->shortVariables[3].get()));
        }
        case 31:
            return sv(3) == 32;
        case 32:
            return sv(3) == 34;
        case 33:
            return sv(3) == 35;
        case 34:
            return sv(3) == 37;
        default:
            return 0;
    }
}
GUEST_ROUTINE(TestCpuCondition);

// ---- band index and motion counters ----------------------------------------------------

int32_t GetFighterBandIndex(GuestAddress, GuestAddress fighter) {
    const CpuImageData& image = g_cpuImageData;
    const float x =
        image.bandValueOffset < 0 ? 0.0f : LoadFloat(fighter + static_cast<uint32_t>(image.bandValueOffset));
    const float y = x < 0.0f ? x * image.bandNegativeScale : 1.0f - x;
    for (int32_t i = 0; i < 8; ++i) {
        const float t = framework::native::Fmadd(static_cast<float>(i), image.bandStep, image.bandFirst);
        if (y < t) return i;
    }
    return 0;
}
GUEST_ROUTINE(GetFighterBandIndex);

int32_t GetOwnBandIndex(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->conditionSampling == 0) return 0;
    return GetFighterBandIndex(record, r->ownFighter);
}
GUEST_ROUTINE(GetOwnBandIndex);

void CountOpponentMotionKinds(GuestAddress record, GuestAddress fighter) {
    const GuestAddress o = Fighter(fighter)->opponent.Address();
    if (o == 0) return;
    const GuestAddress m = MotionRecord(o);
    if (m == 0) return;
    const int16_t kind = MotionShort(m, g_cpuImageData.motionNumberOffset);
    GuestPtr<CpuControlRecord> r = Rec(record);
    const int i = (kind == 3 || kind == 19 || kind == 36 || kind == 55) ? 1 : 0;
    r->opponentMotionCounters[i] = static_cast<uint16_t>(r->opponentMotionCounters[i] + 1);
}
GUEST_ROUTINE_AT(0x820F9200, CountOpponentMotionKinds);

// ---- the interpreter -------------------------------------------------------------------

namespace {

// Departure: every index the interpreter
// reaches is checked against the sequence; one outside it reads as the word
// at 0 (and a cursor outside the sequence is moved to 0).
uint32_t Word(GuestPtr<CpuControlRecord> r, uint32_t index) {
    const uint32_t length = static_cast<uint32_t>(r->sequenceLength.get());
    if (index >= length) index = 0;
    if (length == 0 || r->sequenceWords == 0) return 0;
    return Load32(r->sequenceWords + 4u * index);
}

void Place(GuestPtr<CpuControlRecord> r, uint32_t cursor) {
    r->sequenceCursor = cursor < static_cast<uint32_t>(r->sequenceLength.get()) ? cursor : 0u;
}

void Advance(GuestPtr<CpuControlRecord> r) {
    const uint32_t c = r->sequenceCursor;
    const uint32_t length = static_cast<uint32_t>(r->sequenceLength.get());
    r->sequenceCursor = c < length - 1u ? c + 1 : 0u;
}

void ClearSamples(GuestPtr<CpuControlRecord> r) {
    for (auto& w : r->sampledFlags) w = 0;
    r->sampledBand = 0;
    r->sampledDistance = 0.0f;
}

// 1 holds, 0 fails, -1 no decision.
int32_t Branch(GuestPtr<CpuControlRecord> r, uint32_t code, uint32_t selector, int32_t value) {
    if ((code >> 16) != 6) return -1;
    const int32_t k = static_cast<int32_t>(code & 0xFFFFu) - 1;
    switch (k) {
        case 6:
            return r->sampledFlags[0] != 0;
        case 7:
            return r->sampledFlags[1] != 0;
        case 8:
            return r->sampledFlags[2] != 0;
        case 10:
            return r->sampledFlags[3] != 0;
        case 14: {
            const GuestAddress flag = g_cpuImageData.frameFlagAddress;
            return flag != 0 && Load8(flag) != 0;
        }
        default:
            break;
    }
    if (k < 0 || k > 5) return -1;
    if (selector == 0x0006000Cu) {
        const int32_t s = r->behaviourSelector;
        const bool results[6] = {s > value, s >= value, s < value, s <= value, s == value, s != value};
        return results[k];
    }
    if (selector == 0x0006000Du) {
        const float d = r->sampledDistance;
        const float v = static_cast<float>(value) * g_cpuImageData.reachScale;
        const bool results[6] = {d > v, d >= v, d < v, d <= v, d == v, d != v};
        return results[k];
    }
    if (selector == 0x0006000Eu) {
        const uint32_t band = static_cast<uint32_t>(r->sampledBand.get()) & 31u;
        const bool set = ((static_cast<uint32_t>(value) >> band) & 1u) != 0;
        if (k == 4) return set;
        if (k == 5) return !set;
        return -1;
    }
    return -1;
}

}  // namespace

void ExecuteCpuSequenceWord(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const uint32_t e = r->sequenceCursor;
    const uint32_t w = Word(r, e);
    const uint32_t length = static_cast<uint32_t>(r->sequenceLength.get());
    r->sequenceStatus = 0;
    if (r->ownFighter != 0) Fighter(r->ownFighter)->rawPadWords[1] = 0;
    const uint32_t op = w >> 16, operand = w & 0xFFFFu;
    switch (op) {
        case 1: {
            uint32_t mask = 0;
            for (uint32_t bit = 0; bit < 16; ++bit)
                if (operand & (1u << bit)) mask |= kInputMasks[bit];
            r->inputMask = mask;
            r->inputFrames = static_cast<float>(static_cast<int32_t>(Word(r, e + 1)));
            Place(r, e + 1);
            r->sequenceStatus = 1;
            return;
        }
        case 4:
            if (operand == 1) {
                // The scan looks at most once through the sequence.
                uint32_t c = e + 1;
                for (uint32_t n = 0; n < length && (Word(r, c + 1) & 0x00040000u) == 0; ++n) ++c;
                Place(r, c);
                Advance(r);
                r->sequenceStatus = 2;
            } else if (operand == 2) {
                Place(r, e + 3);
                r->sequenceStatus = 2;
            }
            // Departure: any other word of
            // operation 4 ends the step.
            return;
        case 5:
            switch (operand) {
                case 1:
                    ClearSamples(r);
                    Advance(r);
                    r->sequencePhase = 1;
                    r->sequenceStatus = 2;
                    return;
                case 2: {
                    const uint32_t code = Word(r, e + 1), selector = Word(r, e + 2);
                    const int32_t value = static_cast<int32_t>(Word(r, e + 3));
                    const uint32_t offset = Word(r, e + 4);
                    const int32_t decision = Branch(r, code, selector, value);
                    if (decision > 0) {
                        Place(r, e + 4 + offset);
                        const int32_t k = static_cast<int32_t>(code & 0xFFFFu) - 1;
                        if (k == 6 || k == 7 || k == 8 || k == 10) ClearSamples(r);
                    } else if (decision == 0) {
                        Place(r, e + 5);
                    } else {
                        Place(r, e + 4);
                    }
                    r->sequenceStatus = 2;
                    return;
                }
                case 3: {
                    const uint32_t offset = Word(r, e + 1);
                    Place(r, e + 1 < length - 1u ? e + 1 + offset : e + 1);
                    r->sequenceStatus = 2;
                    return;
                }
                case 4:
                    Place(r, e + 4);
                    return;
                case 5:
                    r->sequencePhase = 0;
                    r->sequenceEnded = 1;
                    return;
                case 6: {
                    const uint32_t threshold = Word(r, e + 1), offset = Word(r, e + 2);
                    const double x =
                        static_cast<double>(g_cpuImageData.sequenceRandomRange * framework::RandomFloat15());
                    int64_t wide;
                    if (std::isnan(x)) wide = INT64_MIN;
                    else if (x >= 9.2233720368547758e18) wide = INT64_MAX;
                    else if (x <= -9.2233720368547758e18) wide = INT64_MIN;
                    else wide = static_cast<int64_t>(x);
                    const uint32_t rnd = static_cast<uint32_t>(wide);
                    if (rnd < threshold) Place(r, e + 2 < length - 1u ? e + 2 + offset : e + 2);
                    else Place(r, e + 3);
                    r->sequenceStatus = 2;
                    return;
                }
                default:
                    return;
            }
        case 8:
            Advance(r);
            r->sequenceStatus = 2;
            return;
        default:
            return;
    }
}
GUEST_ROUTINE(ExecuteCpuSequenceWord);

void SampleCpuSequenceConditions(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->conditionSampling == 0) return;
    const GuestAddress own = r->ownFighter, opponent = r->opponentFighter;
    r->sampledFlags[0] = r->sampledFlags[0] | static_cast<uint32_t>(TestCpuCondition(record, own, 16));
    r->sampledFlags[1] = r->sampledFlags[1] | static_cast<uint32_t>(TestCpuCondition(record, own, 14));
    if (opponent != 0)
        r->sampledFlags[3] = r->sampledFlags[3] | static_cast<uint32_t>(TestCpuCondition(record, opponent, 17));
    r->sampledFlags[2] = r->sampledFlags[2] | static_cast<uint32_t>(TestCpuCondition(record, own, 15));
    if (opponent != 0)
        r->sampledFlags[4] = r->sampledFlags[4] | static_cast<uint32_t>(TestCpuCondition(record, opponent, 10));
    r->sampledBand = GetOwnBandIndex(record);
    r->sampledDistance = Fighter(own)->fighterDistance.get();
}
GUEST_ROUTINE(SampleCpuSequenceConditions);

void ApplyCpuSequenceInput(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    WriteGeneratedButtons(CpuPresetBlockOf(f->fighterIndex).Address(), f.Address(), r->inputMask);
    r->inputFrames = r->inputFrames - input::PadTime()->frameStepFactor;
}
GUEST_ROUTINE(ApplyCpuSequenceInput);

int32_t IsCpuSequenceWindDownDone(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    if (f->byteVariables[28] != 0) return 0;
    if (r->windDownCountdown != 0) {
        r->windDownCountdown = r->windDownCountdown - 1;
        if (r->windDownCountdown > 0) return 0;
        r->windDownCountdown = 0;
        return 1;
    }
    if (InWindDownSet(static_cast<uint16_t>(f->shortVariables[3].get()))) {
        r->windDownCountdown = 21;
        return 0;
    }
    r->windDownCountdown = 0;
    const int32_t t = effects::GetScriptVariable(f, 5);
    const int32_t v = guest::ConvertToS32Saturating(static_cast<double>(f->slots[1].endFrame.get())) - t - 1;
    return f->slots[1].clock < static_cast<float>(v) ? 0 : 1;
}
GUEST_ROUTINE(IsCpuSequenceWindDownDone);

int32_t RunCpuSequence(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->setupPass == 0) {
        switch (r->sequencePhase.get()) {
            case 0:
                return 0;
            case 2:
                if (IsCpuSequenceWindDownDone(record) != 0) r->sequencePhase = 0;
                return 0;
            default:
                if (r->sequenceInterrupt != 0) {
                    r->sequencePhase = 0;
                    r->sequenceInterrupt = 0;
                    return 0;
                }
                break;
        }
    }
    SampleCpuSequenceConditions(record);
    if (r->sequenceEnded == 1) {
        r->sequencePhase = r->setupPass != 0 ? 2 : 0;
        return 1;
    }
    switch (r->sequenceStatus.get()) {
        case 0: {
            // Departure: one step runs at most
            // kCpuSequenceWordBudget words, so a sequence that loops without
            // an input or a step end cannot hold the frame.
            int32_t words = 0;
            do {
                if (++words > kCpuSequenceWordBudget) {
                    static bool logged = false;
                    if (!logged) {
                        logged = true;
                        ZUK_LOG_WARN("cpu", "an opponent sequence ran {} words in one step; the step ends there",
                                     kCpuSequenceWordBudget);
                    }
                    r->sequenceStatus = 0;
                    break;
                }
                ExecuteCpuSequenceWord(record);
            } while (r->sequenceStatus == 2);
            if (r->sequenceStatus == 0) {
                if (r->sequenceEnded == 1) r->sequenceCursor = 0;
                else Advance(r);
                return static_cast<int32_t>(r->sequenceEnded.get());
            }
            break;
        }
        case 1:
            break;
        default:
            return static_cast<int32_t>(r->sequenceEnded.get());
    }
    ApplyCpuSequenceInput(record);
    if (r->inputFrames < g_cpuImageData.halfFrame) {
        r->sequenceStatus = 0;
        Place(r, r->sequenceCursor + 1);
    }
    return static_cast<int32_t>(r->sequenceEnded.get());
}
GUEST_ROUTINE_AT(0x820FBB18, RunCpuSequence);

void SelectCpuSetupSequence(GuestAddress fighter, int32_t n) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const GuestAddress record = CpuRecordOf(f->fighterIndex).Address();
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->ownFighter = fighter;
    r->opponentFighter = f->opponent.Address();
    r->sequenceCursor = 0;
    r->sequenceStatus = 0;
    r->sequenceEnded = 0;
    r->sequenceInterrupt = 0;
    r->conditionSampling = 1;
    SelectCpuAction(record, n);
}
GUEST_ROUTINE_AT(0x820FB558, SelectCpuSetupSequence);

int32_t RunCpuSetupSequence(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    f->rawPadWords[0] = 0;
    f->rawPadWords[1] = 0;
    const GuestAddress record = CpuRecordOf(f->fighterIndex).Address();
    GuestPtr<CpuControlRecord> r = Rec(record);
    r->setupPass = 1;
    if (r->ownFighter != 0 && Fighter(r->ownFighter)->byteVariables[14] != 0) r->sequenceInterrupt = 1;
    const int32_t result = RunCpuSequence(record);
    r->setupPass = 0;
    return result;
}
GUEST_ROUTINE_AT(0x820FBC60, RunCpuSetupSequence);

}  // namespace game::opponent
