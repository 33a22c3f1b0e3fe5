// The computer opponent's attack roll: a chance summed from the level's
// parameter row and the situation of this think step, drawn against, and on
// success an action sequence started.
#include "game/opponent/cpu_attack.h"

#include "game/opponent/cpu_candidates.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "guest/machine.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
int32_t Truncate(float v) { return guest::ConvertToS32Saturating(static_cast<double>(v)); }

// The character-15 rule's motion time.
constexpr int32_t kLateMotionTime = 70;

// Column 3 of the base level rows (without the per-character bias).
float BaseLevelColumn3(int32_t level) { return g_cpuImageData.levelBaseRows[level][3]; }

}  // namespace

int32_t RollCpuAttackChance(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    // Departure: without both fighters there is
    // nothing to roll for, instead of reading the null page.
    if (r->ownFighter == 0 || r->opponentFighter == 0) return 0;
    GuestPtr<FighterRecord> f(r->ownFighter);
    GuestPtr<FighterRecord> o(r->opponentFighter);
    const CpuImageData& image = g_cpuImageData;
    const float full = image.fullChance;

    // 1. The parameter row.
    const int32_t style = f->controlMode;
    const int32_t adjust = CpuStyleAreaAdjust(style, 1);
    r->areaAdjust[0] = adjust;
    int32_t level = r->level;
    // Departure: a level outside 0..13 reads the
    // nearest row of the level tables.
    if (level < 0) level = 0;
    if (level > kCpuMaxLevel) level = kCpuMaxLevel;
    int32_t row = level + adjust;
    if (row > kCpuMaxLevel) row = kCpuMaxLevel;
    // The map's parameters come from work area 1.
    const bool progressMode = flow::GetGameState()->gameMode == flow::kGameModeMap;
    float p[kCpuAttackRowFloats];
    for (int32_t j = 0; j < kCpuAttackRowFloats; ++j)
        p[j] = progressMode ? r->workArea1[j].get() : image.attackParams[row][j];

    // 2.
    if (f->byteVariables[15] != 0) return 0;
    const float distance = f->fighterDistance;
    const float close = image.edgeProbeRadius;
    const int32_t opponentCharacter = o->characterNumber;

    // 3. The vetoes for opponent character 27.
    if (opponentCharacter == 27) {
        const float v = full * RandomRoundRobin();
        const int32_t s = o->shortVariables[3];
        const float bar = image.attackVetoBars[level];
        if (s >= 104 && s <= 106 && distance > close && v < bar) return 0;
        if (s == 104 && GetFighterBandIndex(record, o.Address()) == 0 && v < bar) return 0;
        if ((s == 105 || s == 106) && (o->shortVariables[2] == 1 || o->shortVariables[2] == 2) &&
            GetFighterBandIndex(record, o.Address()) == 0) {
            if (v < BaseLevelColumn3(level)) return 0;
            if (r->level >= 4) return 0;
        }
    }
    // 4. The veto for opponent character 29.
    if (opponentCharacter == 29) {
        const int32_t s = o->shortVariables[22];
        if ((s == 16 || s == 18) && r->redecideFlag == 0 && distance > image.attackRuleDistance29) {
            const float v = full * RandomRoundRobin();
            if (v < BaseLevelColumn3(level)) return 0;
            if (r->level >= 4) return 0;
        }
    }
    // 5. The start value.
    float chance = r->decisionResult == 2 ? image.attackStartValue : 0.0f;
    // 6. Opponent character 15.
    if (opponentCharacter == 15 && r->level >= 4) {
        const int32_t t = Truncate(o->slots[1].clock);
        if (distance < 1.0f) {
            chance = chance - full;
        } else if (distance < close) {
            const int32_t s = o->shortVariables[22];
            if (s == 14 || s == 15) chance = t >= kLateMotionTime ? chance + full : chance - full;
        }
    }
    // 7.
    const bool ownTest7 = (r->ownStateFlags & 0x80u) != 0;
    if (ownTest7 && f->characterNumber == 13 && r->level < 3) chance = chance + image.attackBonus13;
    // 8. The distance band's column.
    const int32_t band = r->distanceBand;
    if (band >= 1 && band <= 5) chance = chance + p[1 + band];
    // 9.
    if (o->byteVariables[35] != 0) chance = chance + p[9];
    if ((r->ownStateFlags & 0x00100000u) != 0) chance = chance + p[13];
    const int32_t own19 = f->shortVariables[19];
    if (own19 >= 4 && own19 <= 6) chance = chance + p[15];
    if (o->shortVariables[16] != 0 || o->shortVariables[9] == 22) {
        chance = chance + p[16];
        if (progressMode && style == 57) chance = chance + full;
    }
    if ((r->opponentStateFlags & 0x80u) != 0) chance = chance + p[17];
    // 10.
    if (ownTest7) chance = chance * image.attackFactor7;
    r->attackChance = chance;
    // 11. The draw.
    const float d = full * RandomRoundRobin();
    if (!(d < chance)) return 0;

    // 12. The launch.
    if (IsCpuSequenceIdle(record) == 0) return 0;
    r->actionButtonsEnabled = 1;
    if (GetCpuDataReadyFlag1(record) == 0 || GetCpuDataReadyFlag2(record) == 0 || GetCpuDataReadyFlag3(record) == 0)
        return 0;
    // Action number 0 is no action: a start needs 1 or more.
    const int32_t n = FindCpuSequenceFallback(record);
    if (n < 1) {
        r->actionButtonsEnabled = 0;
        return 0;
    }
    LinkCpuRecord(record, f.Address());
    SelectCpuAction(record, n);
    MarkCpuSequenceRunning(record);
    RunCpuSequence(record);
    if (r->decisionResult != 0) r->commandButtons = 0;
    r->moveActive = 0;
    r->decisionResult = 0;
    MarkCpuSequenceRunning(record);
    return 1;
}
GUEST_ROUTINE(RollCpuAttackChance);

}  // namespace game::opponent
