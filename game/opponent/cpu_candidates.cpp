// The computer opponent's action candidates, their filters and the weighted
// pick; the state assessments, the two sequence searches and the sidestep
// response.
#include "game/opponent/cpu_candidates.h"

#include <cmath>
#include <cstddef>

#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/opponent/cpu_stage_edge.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }

GuestAddress Entry(GuestPtr<CpuControlRecord> r, uint32_t n) { return r->actionTable + kCpuActionEntrySize * n; }
uint32_t Flags(GuestPtr<CpuControlRecord> r, uint32_t n) { return Load32(Entry(r, n) + kCpuActionFlagsOffset); }
float Reach(GuestPtr<CpuControlRecord> r, uint32_t n) {
    return static_cast<float>(Load16(Entry(r, n) + kCpuActionReachOffset)) * g_cpuImageData.reachScale;
}
// The weight cell of action n in the current behaviour.
GuestAddress WeightCell(GuestPtr<CpuControlRecord> r, uint32_t n) {
    uint32_t b = static_cast<uint32_t>(r->behaviourSelector.get());
    if (b > static_cast<uint32_t>(kCpuMaxBehaviourSet)) b = 0;
    return r->actionWeights + 2u * (b * static_cast<uint32_t>(kCpuMaxCandidates) + n);
}

int32_t Count(GuestPtr<CpuControlRecord> r) { return r->candidateCount; }

// Keeps the candidates for which `keep(n)` holds, in their order.
template <class Keep>
void Filter(GuestPtr<CpuControlRecord> r, Keep keep) {
    const int32_t count = Count(r);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t n = r->candidateActions[i];
        if (keep(static_cast<uint32_t>(n))) r->candidateActions[kept++] = n;
    }
    r->candidateCount = static_cast<int16_t>(kept);
}

bool ReadyForSearch(GuestPtr<CpuControlRecord> r) {
    for (const auto& flag : r->dataReadyFlags)
        if (flag == 0) return false;
    return r->actionTable != 0 && r->actionWeights != 0;
}

}  // namespace

void BuildCpuActionCandidates(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    // Departure: the list holds 496 entries
    // and never more, whatever the action count says.
    uint32_t actions = r->actionCount;
    if (actions > static_cast<uint32_t>(kCpuMaxCandidates)) actions = kCpuMaxCandidates;
    int32_t count = 0;
    for (uint32_t n = 0; n < actions; ++n) {
        const GuestAddress cell = WeightCell(r, n);
        if (Load8(cell) != 0) {
            if (f->characterNumber == 5 && ((n >= 402 && n <= 405) || (n >= 309 && n <= 312))) Store8(cell, 0);
            r->candidateActions[count++] = static_cast<uint16_t>(n);
        } else if (f->characterId == 19 && n <= 2) {
            Store8(cell, 50);
            if (n == 1) Store16(Entry(r, 1) + kCpuActionReachOffset, 4000);
            r->candidateActions[count++] = static_cast<uint16_t>(n);
        }
    }
    r->candidateCount = static_cast<int16_t>(count);
}
GUEST_ROUTINE(BuildCpuActionCandidates);

void FilterCandidatesBySituation(GuestAddress record, uint32_t ownFlags, int32_t ownClass) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    const bool busy = GetOwnBusyActionCode(record) != 0;
    Filter(r, [&](uint32_t n) {
        const uint32_t mask = Load16(Entry(r, n) + kCpuActionSituationOffset);
        if (ownFlags == 0) return mask == 0;
        return (mask & ownFlags) != 0 || busy;
    });
    FilterCandidatesByKind(record, ownClass);
}
GUEST_ROUTINE(FilterCandidatesBySituation);

void FilterCandidatesByKind(GuestAddress record, int32_t code) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    Filter(r, [&](uint32_t n) {
        const int32_t kind = static_cast<int16_t>(Load16(Entry(r, n) + kCpuActionKindOffset));
        return kind == code || ((code == 35 || code == 48) && kind == 0) || (code == 8 && kind == 49);
    });
}
GUEST_ROUTINE(FilterCandidatesByKind);

void FilterCandidatesByOpponentState(GuestAddress record, int32_t code, int32_t) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    if (code == 1) {
        Filter(r, [&](uint32_t n) { return (Flags(r, n) & 0x0200u) == 0; });
    } else if (code == 32) {
        Filter(r, [&](uint32_t n) { return (Flags(r, n) & 0x1000u) != 0; });
    } else if (code == 16) {
        const GuestAddress lists = g_cpuImageData.characterActionLists;
        const int32_t character = Fighter(r->ownFighter)->characterNumber;
        uint32_t listed = 0;
        GuestAddress row = 0;
        if (lists != 0 && character >= 0) {
            row = lists + 36u * static_cast<uint32_t>(character);
            listed = Load16(row + 2);
            if (listed > 16) listed = 16;
        }
        // Each candidate once per time it is listed, in the list's order; the
        // result never outgrows the list's room.
        const int32_t count = Count(r);
        uint16_t kept[kCpuMaxCandidates];
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < listed && n < kCpuMaxCandidates; ++k)
                if (Load16(row + 4 + 2 * k) == r->candidateActions[i]) kept[n++] = r->candidateActions[i];
        for (int32_t i = 0; i < n; ++i) r->candidateActions[i] = kept[i];
        r->candidateCount = static_cast<int16_t>(n);
    }
}
GUEST_ROUTINE(FilterCandidatesByOpponentState);

void FilterCandidatesByOwnState(GuestAddress record, GuestAddress, uint32_t ownFlags) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0 || (ownFlags & 0x04u) != 0) return;
    const uint32_t bit = 1u << (static_cast<uint32_t>(GetOwnBandIndex(record)) & 7u);
    Filter(r, [&](uint32_t n) { return (Flags(r, n) & bit) != 0; });
}
GUEST_ROUTINE(FilterCandidatesByOwnState);

void FilterCandidatesByReach(GuestAddress record, float distance) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    for (int32_t i = 0; i < Count(r); ++i) r->savedCandidates[i] = r->candidateActions[i].get();
    Filter(r, [&](uint32_t n) { return Reach(r, n) > distance; });
}
GUEST_ROUTINE(FilterCandidatesByReach);

void FilterCandidatesByFlag(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    Filter(r, [&](uint32_t n) { return Load8(Entry(r, n) + kCpuActionFlagByteOffset) != 0; });
}
GUEST_ROUTINE(FilterCandidatesByFlag);

void FilterCandidatesByBandLimit(GuestAddress record, int32_t limit) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (Count(r) == 0) return;
    Filter(r, [&](uint32_t n) {
        const int32_t speed = Load8(Entry(r, n) + kCpuActionSpeedOffset);
        return speed != 0 && speed <= limit;
    });
}
GUEST_ROUTINE(FilterCandidatesByBandLimit);

int32_t PickWeightedCandidate(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const int32_t count = Count(r);
    if (count <= 0) return -1;
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += Load8(WeightCell(r, r->candidateActions[i]));
    const int32_t drawn = RandomIntRoundRobin(total);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += Load8(WeightCell(r, r->candidateActions[i]));
        if (sum > drawn) return r->candidateActions[i];
    }
    return -1;
}
GUEST_ROUTINE(PickWeightedCandidate);

int32_t IsReachRetryState(GuestAddress record) {
    const uint32_t s = static_cast<uint16_t>(Fighter(Rec(record)->ownFighter)->shortVariables[3].get());
    const bool retry = (s >= 8 && s <= 11) || (s >= 16 && s <= 19) || s == 24 || (s >= 32 && s <= 37) ||
                       (s >= 40 && s <= 43) || s == 49 || s == 51 || s == 52 || (s >= 56 && s <= 61) || s == 64 ||
                       s == 65 || s == 72 || s == 73 || s == 80 || s == 88 || (s >= 104 && s <= 106);
    return retry ? 1 : 0;
}
GUEST_ROUTINE(IsReachRetryState);

void FilterCandidatesByReachWidening(GuestAddress record, int32_t code, float distance) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const int32_t count0 = Count(r);
    if (count0 == 0) return;
    for (int32_t i = 0; i < count0; ++i) r->savedCandidates[i] = r->candidateActions[i].get();
    const CpuImageData& image = g_cpuImageData;
    const float g = image.reachRangeStep;
    float d = distance;
    const GuestAddress opponent = r->opponentFighter;
    const int32_t w = opponent != 0 ? static_cast<int32_t>(Fighter(opponent)->shortVariables[10].get()) : 0;
    if (w == 8) d = d < g ? d + 1.0f : d + image.reachAdd8;
    else if (w == 6 || w == 7) d = d < g ? d + image.reachAdd67Near : d + image.reachAdd67Far;
    float t = 0.0f;
    for (int32_t pass = 0;; ++pass) {
        Filter(r, [&](uint32_t n) {
            const float u = Reach(r, n);
            if (pass == 0) {
                if (code == 16 || code == 32) return u > d;
                if (d >= image.reachNearLimit) return std::fabs(u - d) <= 1.0f;
                return std::fabs(u - d) <= 0.5f || (d <= g && u <= g && u > d);
            }
            return std::fabs(u - d) <= t + 1.0f;
        });
        if (Count(r) != 0 || IsReachRetryState(record) == 0 || pass >= 4) return;
        r->candidateCount = static_cast<int16_t>(count0);
        for (int32_t i = 0; i < count0; ++i) r->candidateActions[i] = r->savedCandidates[i].get();
        t = t + g;
    }
}
GUEST_ROUTINE(FilterCandidatesByReachWidening);

// ---- assessments and searches ----------------------------------------------------------

void AssessOwnFighterState(GuestAddress record, GuestAddress outFlags, GuestAddress outClass) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress f = r->ownFighter;
    if (f == 0) return;
    int32_t cls = GetOwnBusyActionCode(record);
    uint32_t flags = 0;
    auto test = [&](int32_t n) { return TestCpuCondition(record, f, n) != 0; };
    if (cls != 0) {
        if (cls == 48) {
            cls = 0;
            flags = 4;
        }
    } else if (test(6) && test(27)) {
        flags = 12;
    } else if (test(6)) {
        flags = 1;
    } else if (test(27)) {
        flags = 12;
    } else if (test(9)) {
        flags = 2;
    } else if (test(28)) {
        flags = 0x41;
    } else if (test(29)) {
        flags = 0x81;
    } else if (test(7)) {
        flags = 1;
    }
    Store32(outFlags, flags);
    Store32(outClass, static_cast<uint32_t>(cls));
}
GUEST_ROUTINE(AssessOwnFighterState);

void AssessOpponentState(GuestAddress record, GuestAddress outCode, GuestAddress outClass) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->ownFighter == 0) return;
    const GuestAddress o = r->opponentFighter;
    int32_t code = 0;
    if (o != 0) {
        if (TestCpuCondition(record, o, 6)) code = 1;
        if (TestCpuCondition(record, o, 9)) code = 2;
        if (TestCpuCondition(record, o, 7)) code = 32;
        if (Fighter(o)->byteVariables[32] != 0 || Fighter(o)->byteVariables[4] != 0) code = 16;
    }
    Store32(outCode, static_cast<uint32_t>(code));
    Store32(outClass, static_cast<uint32_t>(GetOwnBusyActionCode(record)));
}
GUEST_ROUTINE(AssessOpponentState);

namespace {

// Steps 1 to 5 of both searches; false when the data are not ready.
bool NarrowCandidates(GuestAddress record, uint32_t& flags, int32_t& code) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (!ReadyForSearch(r)) return false;
    BuildCpuActionCandidates(record);
    GuestStackFrame frame(16);
    const GuestAddress words = frame.Take(16, 4);
    AssessOwnFighterState(record, words, words + 4);
    flags = Load32(words);
    FilterCandidatesBySituation(record, flags, static_cast<int32_t>(Load32(words + 4)));
    AssessOpponentState(record, words + 8, words + 12);
    code = static_cast<int32_t>(Load32(words + 8));
    FilterCandidatesByOpponentState(record, code, static_cast<int32_t>(Load32(words + 12)));
    FilterCandidatesByOwnState(record, r->ownFighter, flags);
    return true;
}

}  // namespace

int32_t FindCpuSequence(GuestAddress record, int32_t bandLimit) {
    uint32_t flags = 0;
    int32_t code = 0;
    if (!NarrowCandidates(record, flags, code)) return -1;
    GuestPtr<CpuControlRecord> r = Rec(record);
    FilterCandidatesByFlag(record);
    FilterCandidatesByReach(record, Fighter(r->ownFighter)->fighterDistance);
    FilterCandidatesByBandLimit(record, bandLimit);
    return PickWeightedCandidate(record);
}
GUEST_ROUTINE(FindCpuSequence);

int32_t FindCpuSequenceFallback(GuestAddress record) {
    uint32_t flags = 0;
    int32_t code = 0;
    if (!NarrowCandidates(record, flags, code)) return -1;
    GuestPtr<CpuControlRecord> r = Rec(record);
    const float u = RandomRoundRobin();
    if (u > g_cpuImageData.reachSkipThreshold) {
        float d = Fighter(r->ownFighter)->fighterDistance;
        const int32_t level = r->level;
        if (level < 5) {
            const float m = 1.0f + RandomRoundRobin() * static_cast<float>(5 - level);
            d = d + RandomRoundRobin() * m;
        }
        FilterCandidatesByReachWidening(record, code, d);
    }
    if (r->tacticVariant == 3) FilterCandidatesByBandLimit(record, r->opponentLeadFrames - 2);
    return PickWeightedCandidate(record);
}
GUEST_ROUTINE(FindCpuSequenceFallback);

int32_t TryCpuResponse(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->responseMark != 0) return 1;
    r->responseMark = 1;
    const GuestAddress motion = CpuCurrentMotion(r->opponentFighter);
    const int32_t kind =
        motion != 0 ? (static_cast<uint16_t>(CpuMotionShort(motion, g_cpuImageData.motionKindOffset)) & 0x0FFF) : -1;
    if (motion != 0 && kind <= 8) {
        if (IsCpuFighterAtStageEdge(record) != 0) return -1;
        r->moveDirection = 8;
        r->chosenDirection = 8;
        r->tacticAge = 0;
        r->tactic = 6;
        return 1;
    }
    const int32_t side = ChooseCpuSidestepSide(record);
    r->chosenDirection = side;
    r->moveDirection = side;
    r->tactic = 6;
    if (motion != 0 && kind <= 17) return 1;
    r->tacticAge = 0;
    return motion != 0 ? 1 : 0;
}
GUEST_ROUTINE(TryCpuResponse);

}  // namespace game::opponent
