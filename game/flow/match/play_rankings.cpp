// The rankings of the play record (by win rate, by usage) and the pick of a
// character weighted by usage.
#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/play_record.h"
#include "game/framework/random.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::flow {

namespace {

constexpr int32_t kN = kPlayRecordCharacters;
constexpr int16_t kAlwaysLastCode = 19;  // ranked 24 by usage, whatever its share
constexpr int8_t kUnranked = -1;

bool Available(int32_t k) { return CallRegistered<&fight::IsVariantAvailable>(GetCharacterCode(k), 1, 0) != 0; }
bool Unlocked(int32_t k) { return CallRegistered<&progress::GetCharacterUnlockStatus>(GetCharacterCode(k)) >= 2; }
// The order table's 25 bytes, read once a call.
void ReadOrder(uint8_t* order) {
    for (int32_t k = 0; k < kPlayRecordCharacters; ++k)
        order[k] = Load8(kCharacterOrderTableAddress + static_cast<uint32_t>(k));
}

// The whole usage ranking, on the host (the working arrays of one call).
struct UsageRanking {
    uint32_t played[kN];
    float share[kN];
    int8_t rank[kN];
};

void RankByUsage(GuestPtr<PlayRecord> record, UsageRanking& u) {
    uint32_t total = 0;
    for (int32_t k = 0; k < kN; ++k) {
        u.played[k] = record->characters[k].chosen;
        total += u.played[k];
    }
    const float scale = LoadFloat(kRankPercentScaleAddress);
    const float unavailable = LoadFloat(kUnavailableRankValueAddress);
    bool unlocked[kN];
    for (int32_t k = 0; k < kN; ++k) {
        unlocked[k] = Unlocked(k);
        if (total == 0) u.share[k] = 0.0f;
        else
            u.share[k] =
                Available(k) ? (static_cast<float>(u.played[k]) * scale) / static_cast<float>(total) : unavailable;
    }
    uint8_t order[kN];
    ReadOrder(order);
    int8_t highest = 0;
    for (int32_t k = 0; k < kN; ++k) {
        if (GetCharacterCode(k) == kAlwaysLastCode) {
            u.rank[k] = 24;
            continue;
        }
        if (!unlocked[k]) {
            u.rank[k] = kUnranked;
            continue;
        }
        int8_t r = 0;
        for (int32_t j = 0; j < kN; ++j) {
            if (j == k || !unlocked[j]) continue;
            if (u.share[j] > u.share[k] || (u.share[j] == u.share[k] && order[j] < order[k])) ++r;
        }
        u.rank[k] = r;
        if (r > highest) highest = r;
    }
    for (int32_t k = 0; k < kN; ++k)
        if (u.rank[k] == kUnranked) u.rank[k] = ++highest;
}

int32_t HolderOf(const int8_t* ranks, int32_t rank) {
    for (int32_t k = 0; k < kN; ++k)
        if (ranks[k] == rank) return k;
    return kNoRankedCharacter;
}

}  // namespace

void GetWinRateRankEntry(GuestPtr<PlayRecord> record, GuestPtr<RankEntryRecord> out, int32_t kind, int32_t rank) {
    // Departure: the records screens ask for kinds 0 and 1; any other kind reads kind 1's
    // counters rather than the words past them.
    const int32_t m = kind == 0 ? 0 : 1;
    uint32_t wins[kN], losses[kN], draws[kN];
    float rate[kN];
    const float unavailable = LoadFloat(kUnavailableRankValueAddress);
    for (int32_t k = 0; k < kN; ++k) {
        const CharacterPlayCounts& c = record->characters[k];
        wins[k] = c.wins[m];
        losses[k] = c.losses[m];
        draws[k] = c.draws[m];
        rate[k] = 0.0f;
        if (!Available(k)) {
            rate[k] = unavailable;
        } else {
            const uint32_t total = wins[k] + losses[k] + draws[k];
            if (total != 0) rate[k] = static_cast<float>(wins[k]) / static_cast<float>(total);
        }
    }
    uint8_t order[kN];
    ReadOrder(order);
    // The lowest index whose rank is the one asked for: the ranks of the
    // indices after it change nothing.
    int32_t sel = kNoRankedCharacter;
    for (int32_t k = 0; k < kN && sel == kNoRankedCharacter; ++k) {
        int32_t r = 0;
        for (int32_t j = 0; j < kN; ++j) {
            if (j == k) continue;
            bool before;
            if (rate[j] != rate[k]) before = rate[j] > rate[k];
            else if (wins[j] != wins[k]) before = wins[j] > wins[k];
            else if (losses[j] != losses[k]) before = losses[j] < losses[k];
            else if (draws[j] != draws[k]) before = draws[j] < draws[k];
            else before = order[j] < order[k];
            if (before) ++r;
        }
        if (r == rank) sel = k;
    }
    out->character = static_cast<uint8_t>(sel);
    out->byte02 = 0;
    // Departure: a rank no character holds names index 25, which has no entry: its
    // counters and percentage are 0 (the console read past the 25 entries).
    const bool held = sel < kN;
    out->wins = held ? wins[sel] : 0u;
    out->losses = held ? losses[sel] : 0u;
    out->draws = held ? draws[sel] : 0u;
    out->percentage = held ? rate[sel] * LoadFloat(kRankPercentScaleAddress) : 0.0f;
}
GUEST_ROUTINE_AT(0x8216E2F8, GetWinRateRankEntry);

void GetUsageRankEntry(GuestPtr<PlayRecord> record, GuestPtr<RankEntryRecord> out, int32_t rank) {
    UsageRanking u;
    RankByUsage(record, u);
    const int32_t sel = HolderOf(u.rank, rank);
    out->character = static_cast<uint8_t>(sel);
    out->byte02 = 0;
    // As for the win rate: index 25 gets zero counts and share.
    out->chosen = sel < kN ? u.played[sel] : 0u;
    out->percentage = sel < kN ? u.share[sel] : 0.0f;
}
GUEST_ROUTINE_AT(0x8216E558, GetUsageRankEntry);

int32_t PickCharacterByUsage(GuestPtr<PlayRecord> record, int32_t inverse) {
    int32_t n = 0;
    for (int32_t k = 0; k < kN; ++k) n += Unlocked(k) ? 1 : 0;
    // No character unlocked: no pick (the game's data always has some).
    if (n == 0) return 0;
    UsageRanking u;
    RankByUsage(record, u);
    int32_t character[kN];
    float weight[kN];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t sel = HolderOf(u.rank, i);
        const float share = sel < kN ? u.share[sel] : 0.0f;
        if (i == 0 && share == 0.0f) return 0;
        character[i] = sel;
        weight[i] = share;
    }
    const float scale = LoadFloat(kRankPercentScaleAddress);
    if (inverse != 0) {
        float top = 0.0f;
        for (int32_t i = 0; i < n; ++i)
            if (weight[i] > top) top = weight[i];
        float sum = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            weight[i] = top - weight[i];
            if (weight[i] < 1.0f) weight[i] = 1.0f;
            sum += weight[i];
        }
        const float reciprocal = 1.0f / sum;
        for (int32_t i = 0; i < n; ++i) weight[i] = scale * (weight[i] * reciprocal);
    }
    const float r = CallRegistered<&framework::RandomFloatB>() * scale;
    float accumulated = 0.0f;
    int32_t i = 0;
    for (; i < n; ++i) {
        accumulated += weight[i];
        if (!(accumulated < r)) break;
    }
    if (i == n) i = n - 1;
    return GetCharacterCode(character[i]);
}
GUEST_ROUTINE_AT(0x8216E828, PickCharacterByUsage);

}  // namespace game::flow
