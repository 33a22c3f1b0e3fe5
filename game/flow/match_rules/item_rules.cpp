// The item rules of the match set-up: a fighter's item by the game mode's
// rules, the random item draw, and the borrowed character of the borrowing
// characters (19 and 24) with its cooldowns.
#include "game/flow/match_rules/item_rules.h"

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match_rules/match_rules_internal.h"
#include "game/records/fighter_record.h"
#include "game/fight/records/fighter_variables.h"
#include "game/frontend/pages/page_layer.h"
#include "game/platform/mersenne_twister.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_work.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/progress/slot_maps.h"

namespace game::flow {

namespace {

constexpr int32_t kPairedBorrower = 24;
constexpr int32_t kFallbackBorrowed = 17;
constexpr uint8_t kBorrowCooldown = 10;

GuestAddress BorrowCooldownRow(int32_t side) { return kBorrowCooldownAddress + 33u * static_cast<uint32_t>(side & 1); }

// The borrowed character's rules of step 4.4 but the cooldown draw.
bool AcceptsBorrowed(GuestPtr<FighterRecord> f, int32_t p, int32_t avoid, bool ownMask) {
    if (!IsSelectableId(p) || p == avoid) return false;
    if (fight::IsVariantAvailable(p, 4, 0) == 0) return false;
    const int32_t s = ownMask ? GetFighterSpecialUnlock(f.Address(), p) : progress::GetCharacterUnlockStatus(p);
    return s >= 2 || fight::IsSpecialCharacterA(p) != 0;
}

void SetBorrowed(GuestPtr<FighterRecord> f, int32_t character) { SetFighterColourPair(f, character); }

}  // namespace

int32_t PickRandomByStatus(int32_t character, uint32_t allow, uint32_t exclude) {
    if (flow::GetGameState()->modeSetB == 0) return 1;
    const float range = LoadFloat(kItemDrawRangeAddress);
    for (int32_t i = 0; i < kMaxSelectionDraws; ++i) {
        const int32_t n = Draw(range);
        if (n < 0) continue;
        const uint32_t bit = n < 32 ? 1u << n : 0u;
        if ((exclude & bit) != 0) continue;
        if (progress::GetMappedSlotStatus(character, n + 1) >= 2 || (allow & bit) != 0) return n + 1;
    }
    int32_t fallback = 1;
    for (int32_t n = 0; n < 32; ++n)
        if ((allow & ~exclude & (1u << n)) != 0) {
            fallback = n + 1;
            break;
        }
    ZUK_LOG_WARN("game", "no item of character {} accepted after {} draws: {}", character, kMaxSelectionDraws,
                 fallback);
    return fallback;
}
GUEST_ROUTINE_AT(0x821D7648, PickRandomByStatus);

int32_t SelectEntriesForMode(int32_t character) {
    const flow::GameState& game = *flow::GetGameState();
    if (game.modeSetB == 0) return 1;
    if (character == -1) character = GuestPtr<FighterRecord>(game.opponentFighter)->colourA;
    if (game.gameMode == flow::kGameModeTimeAttack) return GetCourseStepItem(game.word204);
    if (game.gameMode == flow::kGameModeSurvival) return 1;
    return PickRandomByStatus(character, 6, 1);
}
GUEST_ROUTINE_AT(0x821DAD10, SelectEntriesForMode);

int32_t GetCourseStepItem(int32_t step) {
    const flow::GameState& game = *flow::GetGameState();
    if (game.modeSetB == 0) return 1;
    const GuestPtr<CourseStep> entry = FindCourseStep(game.word24, step);
    return entry ? static_cast<int32_t>(entry->item) : 1;
}
GUEST_ROUTINE_AT(0x821D8DE8, GetCourseStepItem);

void ChooseFighterItem(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const flow::GameState& game = *flow::GetGameState();
    int32_t r = 1;
    if (game.modeSetB != 0) {
        if (game.gameMode == flow::kGameModeSurvival && fighter != game.controllingPlayer) {
            r = 1;
        } else if (f->characterId == kBorrowingCharacter) {
            r = ChooseItemForCharacter19();
        } else if (f->characterId == kPairedBorrower) {
            r = PickRandomByStatus(f->colourA, 6, 1);
        } else {
            return;
        }
    }
    f->short8C = static_cast<int16_t>(r);
}
GUEST_ROUTINE_AT(0x821DAD90, ChooseFighterItem);

int32_t ChooseItemForCharacter19() {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t ch = GuestPtr<FighterRecord>(game.opponentFighter)->colourA;
    switch (game.gameMode) {
        case flow::kGameModeArcade:
        case flow::kGameModeTeam:
            return game.modeSetB != 0 ? PickRandomByStatus(ch, 6, 1) : 1;
        case flow::kGameModeTimeAttack:
            switch (game.word24) {
                case 4:
                    return 3;
                case 5:
                    return 4;
                case 6:
                    return 6;
                default:
                    return 1;
            }
        case flow::kGameModeMap: {
            int32_t r = 1;
            if (OptionPairFires(0)) r = PickRandomByStatus(ch, 6, 1);
            if (OptionPairFires(1)) r = 9;
            if (OptionPairFires(2)) r = 10;
            return r;
        }
        default:
            return 1;
    }
}
GUEST_ROUTINE_AT(0x821D94F0, ChooseItemForCharacter19);

int32_t GetFighterSpecialUnlock(GuestAddress fighter, int32_t character) {
    int32_t bit = -1;
    switch (character) {
        case 15:
            bit = 0;
            break;
        case 24:
            bit = 1;
            break;
        case 20:
            bit = 2;
            break;
        case 6:
            bit = 3;
            break;
        case 2:
            bit = 4;
            break;
        case 31:
            bit = 5;
            break;
        case 30:
            bit = 6;
            break;
        case 32:
            bit = 7;
            break;
        default:
            return 3;
    }
    return (GuestPtr<FighterRecord>(fighter)->card.specialUnlockMask & (1u << bit)) != 0 ? 3 : 0;
}
GUEST_ROUTINE_AT(0x821D7728, GetFighterSpecialUnlock);

void ChooseBorrowedCharacter(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const flow::GameState& game = *flow::GetGameState();
    if (fight::IsSpecialCharacterB(f->characterId) == 0 && f->colourA != kPairedBorrower) return;
    if (game.gameMode == flow::kGameModeShowcase) {
        SetBorrowed(f, kPairedBorrower);
        f->characterNumber = f->colourA;
        return;
    }
    if (game.gameMode == flow::kGameModeMap && f->controlKind == 1) {
        int32_t i = frontend::GetLayoutSlotWord(f->opponent->progressIndex);
        if (f->characterId == kBorrowingCharacter) {
            const int32_t q = game.short104;
            const int32_t y = q - game.short102;
            if (OptionPairFires(1)) {
                i = y == 0 ? 17 : y == 1 ? 20 : y == 2 ? 21 : i;
                ChooseFighterItem(fighter);
            }
            if (OptionPairFires(2)) {
                i = y == 0 ? 22 : y == 1 ? 17 : y == 2 ? 13 : i;
                ChooseFighterItem(fighter);
            }
        }
        SetBorrowed(f, i);
        f->characterNumber = f->colourA;
        return;
    }
    const GuestAddress row = BorrowCooldownRow(f->fighterIndex);
    for (uint32_t id = 0; id < kSelectableCharacters; ++id)
        if (Load8(row + id) != 0) Store8(row + id, static_cast<uint8_t>(Load8(row + id) - 1));
    if (f->characterId == kBorrowingCharacter && game.matchPhase == 2 && game.short100 != 0) {
        const int32_t o = f->opponent->characterId;
        const bool special = o == kBorrowingCharacter || o == kPairedBorrower || fight::IsAtLeast30(o) != 0 ||
                             o == 25 || o == 28 || o == 29;
        SetBorrowed(f, special ? kFallbackBorrowed : static_cast<int32_t>(f->opponent->colourA));
    } else {
        SetBorrowed(f, -1);
        const bool avoidPlayer = f->characterId == kBorrowingCharacter &&
                                 (game.gameMode == flow::kGameModeTeam || game.gameMode == flow::kGameModeMap ||
                                  (game.gameMode == flow::kGameModeSurvival && game.modeSetB != 0));
        const int32_t avoid =
            avoidPlayer ? static_cast<int32_t>(GuestPtr<FighterRecord>(game.controllingPlayer)->characterId) : -1;
        const bool ownMask = game.gameMode == flow::kGameModeOnline;
        auto fraction = [ownMask] { return ownMask ? platform::RandomUnitFloat() : framework::RandomFloatA(); };
        const float idRange = LoadFloat(kCharacterDrawRangeAddress);
        const float cooldownRange = LoadFloat(kCooldownDrawRangeAddress);
        for (int32_t i = 0; i < kMaxSelectionDraws && f->colourA == -1; ++i) {
            const int32_t p = ConvertToS32Saturating(static_cast<double>(fraction() * idRange));
            // Departure: a drawn id outside the cooldown row is refused before the row is read.
            if (!IsSelectableId(p) || fight::IsVariantAvailable(p, 4, 0) == 0) continue;
            const int32_t s = ownMask ? GetFighterSpecialUnlock(fighter, p) : progress::GetCharacterUnlockStatus(p);
            if (s < 2 && fight::IsSpecialCharacterA(p) == 0) continue;
            const int32_t k = ConvertToS32Saturating(static_cast<double>(fraction() * cooldownRange));
            if (k >= Load8(row + static_cast<uint32_t>(p)) && p != avoid) SetBorrowed(f, p);
        }
        if (f->colourA == -1) {
            int32_t fallback = kFallbackBorrowed;
            for (int32_t p = 0; p < kSelectableCharacters; ++p)
                if (AcceptsBorrowed(f, p, avoid, ownMask)) {
                    fallback = p;
                    break;
                }
            ZUK_LOG_WARN("game", "no borrowed character accepted after {} draws: {}", kMaxSelectionDraws, fallback);
            SetBorrowed(f, fallback);
        }
    }
    const int32_t borrowed = f->colourA;
    if (IsSelectableId(borrowed)) Store8(row + static_cast<uint32_t>(borrowed), kBorrowCooldown);
    f->characterNumber = f->colourA;
    ChooseFighterItem(fighter);
}
GUEST_ROUTINE_AT(0x821DAE18, ChooseBorrowedCharacter);

void ClearBorrowCooldowns(GuestAddress fighterIndexByte) {
    const GuestAddress row = BorrowCooldownRow(static_cast<int8_t>(Load8(fighterIndexByte)));
    for (uint32_t id = 0; id < kSelectableCharacters; ++id) Store8(row + id, 0);
}
GUEST_ROUTINE_AT(0x821D76F0, ClearBorrowCooldowns);

}  // namespace game::flow
