// Counting a finished match towards the unlocks: per game mode a play counter
// and a result counter, each earning a menu-option slot at its threshold.
#include "game/progress/match_progress.h"

#include "game/flow/match/character_tables.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::progress {

namespace {

enum class ResultRule { Counter, FighterCount };

struct MatchRule {
    int16_t mode;
    bool variantZero;  // the rule applies to modeVariant 0 (else to any other value)
    int32_t sub;       // -1: any sub-mode
    bool needsFirstTwo;
    int32_t playCounter;
    int32_t threshold;
    ResultRule result;
    int32_t resultValue;  // the result counter, or the fighter count needed
    int32_t slot;
};

constexpr MatchRule kRules[] = {
    {flow::kGameModeArcade, true, -1, false, 0, 10, ResultRule::Counter, 1, 62},
    {flow::kGameModeArcade, false, -1, false, 2, 5, ResultRule::Counter, 3, 63},
    {flow::kGameModeTimeAttack, true, -1, false, 4, 5, ResultRule::Counter, 5, 64},
    {flow::kGameModeTimeAttack, false, 4, true, 6, 5, ResultRule::Counter, 7, 65},
    {flow::kGameModeTimeAttack, false, 5, true, 8, 5, ResultRule::Counter, 9, 66},
    {flow::kGameModeTimeAttack, false, 6, false, 10, 5, ResultRule::Counter, 11, 81},
    {flow::kGameModeTeam, true, -1, false, 18, 5, ResultRule::Counter, 19, 70},
    {flow::kGameModeTeam, false, -1, false, 20, 5, ResultRule::Counter, 21, 71},
    {flow::kGameModeSurvival, true, -1, false, 12, 5, ResultRule::Counter, 13, 67},
    {flow::kGameModeSurvival, false, 8, false, 14, 5, ResultRule::FighterCount, 20, 68},
    {flow::kGameModeSurvival, false, 9, false, 16, 5, ResultRule::FighterCount, 20, 69},
    {flow::kGameModeSurvival, false, 10, false, 17, 5, ResultRule::FighterCount, 30, 80},
};

constexpr uint8_t kCountedResult = 5;

const MatchRule* FindRule(int16_t mode, int32_t variant, int32_t sub) {
    for (const MatchRule& r : kRules) {
        if (r.mode != mode || r.variantZero != (variant == 0)) continue;
        if (r.sub != -1 && r.sub != sub) continue;
        return &r;
    }
    return nullptr;
}

void RaiseCounter(int32_t counter) {
    uint8_t& c = StatusTable()->progressCounters[counter];
    if (c < 100) ++c;
}

bool SlotStillLocked(int32_t slot) { return StatusTable()->slots[slot] == 0; }

GuestPtr<fight::FighterRecord> PlayerFighter() {
    return GuestPtr<fight::FighterRecord>(GuestPtr<flow::GameState>(flow::kGameStateAddress)->controllingPlayer);
}

}  // namespace

void ArmMatchProgress() { Progress()->matchProgressArmed = 1; }
GUEST_ROUTINE(ArmMatchProgress);

void DisarmMatchProgress() { Progress()->matchProgressArmed = 0; }
GUEST_ROUTINE(DisarmMatchProgress);

void CountMatchProgress() {
    auto progress = Progress();
    if (progress->matchProgressArmed == 0) return;
    auto state = GuestPtr<flow::GameState>(flow::kGameStateAddress);
    int16_t mode = state->gameMode;
    int32_t variant = progress->modeVariant;
    bool counted = progress->modeResult == kCountedResult;
    const MatchRule* rule = FindRule(mode, variant, progress->subMode);
    if (rule && rule->needsFirstTwo && (GetSlotStatus(0, 0) == 0 || GetSlotStatus(1, 0) == 0)) rule = nullptr;
    GuestPtr<fight::FighterRecord> fighter = PlayerFighter();
    if (rule) {
        RaiseCounter(rule->playCounter);
        if (SlotStillLocked(rule->slot) &&
            StatusTable()->progressCounters[rule->playCounter] >= static_cast<uint32_t>(rule->threshold))
            SetSlotStatus(rule->slot, -1);
        if (rule->result == ResultRule::Counter) {
            if (counted) RaiseCounter(rule->resultValue);
            if (SlotStillLocked(rule->slot) && StatusTable()->progressCounters[rule->resultValue] >= 1)
                SetSlotStatus(rule->slot, -1);
        } else if (SlotStillLocked(rule->slot) && fighter && g_unlockImageData.fighterResultCountOffset != 0) {
            auto count = static_cast<int16_t>(Load16(fighter.Address() + g_unlockImageData.fighterResultCountOffset));
            if (count >= rule->resultValue) SetSlotStatus(rule->slot, -1);
        }
    }
    if (mode == flow::kGameModeArcade && counted && fighter) {
        int32_t id = fighter->characterId;
        int32_t counter = variant == 0 ? 1 : 3;
        GuestAddress table = g_unlockImageData.entrySlotTableB;
        int32_t entrySlot = table ? static_cast<int16_t>(Load16(table + 2 * static_cast<uint32_t>(id < 0    ? 0
                                                                                                  : id > 33 ? 33
                                                                                                            : id)))
                                  : kNoSlot;
        AddProgressAndUnlock(entrySlot, counter, 1, 0, -1);
        // Departure: an absent code has no character slot (the console fell on slot 287).
        int32_t index = flow::FindCharacterIndexByCode(id);
        AddProgressAndUnlock(index < 0 ? kNoSlot : kFirstCharacterSlot + index, counter, 1, 0, 2);
    }
    progress->matchProgressArmed = 0;
}
GUEST_ROUTINE(CountMatchProgress);

}  // namespace game::progress
