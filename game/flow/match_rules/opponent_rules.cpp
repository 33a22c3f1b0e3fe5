// The opponent rules of the match set-up: the computer side's character of the
// next match by the game mode's rules, the random character and entry draws
// with their cooldowns and pick counts, the courses' steps and the mode 6 step
// table.
#include "game/flow/match_rules/opponent_rules.h"

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match_rules/match_rules_internal.h"
#include "game/fight/records/character_info.h"
#include "game/records/fighter_record.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "game/progress/unlocks/unlock_table.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_work.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/progress/slot_maps.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

constexpr int16_t kPickCooldown = 10;
constexpr int32_t kRandomOpponent = -2;

void CountPick(int32_t character) {
    be<int16_t>& count = GetSelectionTables()->opponentPickCount[character];
    if (count != kMaxPickCount) count = static_cast<int16_t>(count + 1);
}

bool PassesBasicSet(int32_t r) { return r != 2 && r != 6 && r != 25 && r <= 27; }

// Every rule of a character draw but the cooldown draw; `ignoreCounts` leaves
// mode 1's pick counts out (the fallback).
bool AcceptsCharacter(int32_t r, int32_t avoid, int32_t filter, bool ignoreCounts) {
    if (!IsSelectableId(r)) return false;
    if (fight::IsVariantAvailable(r, 1, 0) == 0 && fight::IsAtLeast30(r) == 0) return false;
    const flow::GameState& game = *flow::GetGameState();
    const bool sameAllowed = game.gameMode == flow::kGameModeSurvival && game.boutNumber > 1;
    if (r == kBorrowingCharacter || (r == avoid && !sameAllowed)) return false;
    if (IsCharacterInFilter(r, filter) == 0) return false;
    const bool extended = game.modeSetB != 0;
    switch (game.gameMode) {
        case flow::kGameModeArcade:
            if (!ignoreCounts && GetSelectionTables()->opponentPickCount[r] >= 1) return false;
            return extended || PassesBasicSet(r);
        case flow::kGameModeSurvival:
            if (!extended) return PassesBasicSet(r);
            return r != 25 && r != 28 && r != 29;
        default:
            return r <= 29;
    }
}

// The entry rule of steps 5.4 and 5.5 once the status and forced-entry steps passed.
int32_t ApplyEntryPreset(int32_t playerCharacter, int32_t avoid, int32_t character, int32_t preset, int32_t entry) {
    if (playerCharacter != character) return preset != -1 ? preset : entry;
    if (preset != -1 && preset != avoid) return preset;
    return entry;
}

int32_t CourseStepOpponent(int32_t course, int32_t step) {
    const GuestPtr<CourseStep> entry = FindCourseStep(course, step);
    return entry ? static_cast<int32_t>(entry->opponent) : -1;
}

// Mode 1: the scripted steps 7 and later, a remembered pick, or a draw from the
// step's candidate row.
int32_t ResolveCourseOpponent(GuestPtr<FighterRecord> player, int32_t h) {
    const flow::GameState& game = *flow::GetGameState();
    SelectionTables& tables = *GetSelectionTables();
    const int32_t k = game.word204;
    const GuestPtr<fight::CharacterInfoRecord> info(player->link7C.Address());
    const int32_t stepSeven = info.Address() != 0 ? static_cast<int32_t>(info->courseStep7Character) : -1;
    const bool known = k >= 0 && k < kCourseSteps;
    const int32_t remembered = known ? static_cast<int32_t>(tables.coursePickTable[k]) : -1;
    int32_t r = -1;
    if (k == 7) {
        r = stepSeven;
    } else if (k >= 8) {
        r = kBorrowingCharacter;
    } else if (k >= 1) {
        if (remembered != -1 && remembered != h) {
            r = remembered;
        } else {
            const GuestAddress row =
                (game.modeSetB != 0 ? kCourseCandidateRowsExtendedAddress : kCourseCandidateRowsAddress) +
                kCourseCandidateRowLength * static_cast<uint32_t>(k - 1);
            int32_t list[kCourseCandidateRowLength];
            int32_t n = 0;
            for (int32_t i = 0; i < kCourseCandidateRowLength; ++i) {
                const int32_t o = Load8(row + static_cast<uint32_t>(i));
                if (!IsSelectableId(o)) continue;
                if (fight::IsVariantAvailable(o, 0, 0) == 0 && fight::IsAtLeast30(o) == 0) continue;
                if (o == h || o == stepSeven || o == kBorrowingCharacter || tables.opponentPickCount[o] != 0) continue;
                list[n++] = o;
            }
            if (n >= 1) {
                const int32_t d = Draw(static_cast<float>(n));
                r = list[d >= 0 && d < n ? d : 0];
            } else {
                r = stepSeven;
                for (int32_t i = 0; i < kMaxSelectionDraws && r == stepSeven; ++i) r = PickRandomCharacter(h, 0);
                if (r == stepSeven) {
                    ZUK_LOG_WARN("game", "course step {}: no opponent other than {} after {} draws", k, stepSeven,
                                 kMaxSelectionDraws);
                    r = -1;
                    for (int32_t c = 0; c < kSelectableCharacters && r < 0; ++c)
                        if (c != stepSeven && AcceptsCharacter(c, h, 0, true)) r = c;
                }
            }
        }
    }
    if (!IsSelectableId(r)) return -1;
    if (known) tables.coursePickTable[k] = static_cast<int16_t>(r);
    CountPick(r);
    return r;
}

}  // namespace

int32_t ResolveRandomSelections(GuestAddress entryOut) {
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const int32_t h = player->characterId;
    int32_t r = -1;
    switch (game.gameMode) {
        case flow::kGameModeArcade:
            r = ResolveCourseOpponent(player, h);
            break;
        case flow::kGameModeTimeAttack:
            r = CourseStepOpponent(game.word24, game.word204);
            break;
        case flow::kGameModeTeam: {
            const GuestPtr<FighterRecord> opponent(game.opponentFighter);
            ChooseTeamForMode4(opponent.Address());
            if (entryOut != 0)
                Store16(entryOut, static_cast<uint16_t>(static_cast<int16_t>(opponent->teamMembers[0].entry)));
            return opponent->teamMembers[0].character;
        }
        case flow::kGameModeSurvival: {
            const int32_t scripted = GetMode6StepEntry(game.word204)->opponent;
            r = scripted == kRandomOpponent ? PickRandomCharacter(h, 0) : scripted;
            break;
        }
        case flow::kGameModeVersus:
        case flow::kGameModePractice:
        case flow::kGameModeShowcase:
        case flow::kGameModeChallenger:
        case flow::kGameModeMap:
        case flow::kGameModeViewer:
            return -1;
        default:
            r = PickRandomCharacter(-1, 0);
            break;
    }
    if (entryOut == 0 || !IsSelectableId(r)) return r;
    const int32_t entry = PickRandomAllowedEntry(h, player->appearanceSelector, r, -1);
    Store16(entryOut, static_cast<uint16_t>(static_cast<int16_t>(entry)));
    return r;
}
GUEST_ROUTINE_AT(0x821DC8A0, ResolveRandomSelections);

int32_t PickRandomCharacter(int32_t avoid, int32_t filter) {
    SelectionTables& tables = *GetSelectionTables();
    for (be<int16_t>& cooldown : tables.characterCooldown)
        if (cooldown > 0) cooldown = static_cast<int16_t>(cooldown - 1);
    const float idRange = LoadFloat(kCharacterDrawRangeAddress);
    const float cooldownRange = LoadFloat(kCooldownDrawRangeAddress);
    int32_t picked = -1;
    for (int32_t i = 0; i < kMaxSelectionDraws && picked < 0; ++i) {
        const int32_t r = Draw(idRange);
        // Departure: a drawn id outside the tables is refused before any table is read.
        if (!IsSelectableId(r)) continue;
        if (fight::IsVariantAvailable(r, 1, 0) == 0 && fight::IsAtLeast30(r) == 0) continue;
        const flow::GameState& game = *flow::GetGameState();
        const bool sameAllowed = game.gameMode == flow::kGameModeSurvival && game.boutNumber > 1;
        if (r == kBorrowingCharacter || (r == avoid && !sameAllowed)) continue;
        if (Draw(cooldownRange) < tables.characterCooldown[r]) continue;
        if (AcceptsCharacter(r, avoid, filter, false)) picked = r;
    }
    if (picked < 0) {
        for (int32_t c = 0; c < kSelectableCharacters && picked < 0; ++c)
            if (AcceptsCharacter(c, avoid, filter, true)) picked = c;
        ZUK_LOG_WARN("game", "no character accepted after {} draws (avoid {}, filter {}): {}", kMaxSelectionDraws,
                     avoid, filter, picked);
        if (picked < 0) return -1;
    }
    CountPick(picked);
    tables.characterCooldown[picked] = kPickCooldown;
    return picked;
}
GUEST_ROUTINE_AT(0x821D7468, PickRandomCharacter);

int32_t IsCharacterInFilter(int32_t character, int32_t filter) {
    if (filter == 3) return fight::IsVariantAvailable(character, 4, 0);
    if (filter != 1 && filter != 2) return 1;
    const GuestPtr<fight::CharacterInfoRecord> info = fight::GetCharacterInfoRecord(character);
    if (info.Address() == 0) return 0;
    return info->alternateFlag == (filter == 1 ? 0 : 1) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D73E0, IsCharacterInFilter);

int32_t PickRandomAllowedEntry(int32_t playerCharacter, int32_t avoid, int32_t character, int32_t preset) {
    const int32_t g = fight::CountEntriesToLastUnlocked(character);
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<FighterRecord> opponent(game.opponentFighter);
    if (opponent.Address() != 0 && opponent->requestedCharacter == character && opponent->requestedEntry < g)
        preset = opponent->requestedEntry;
    const bool extended = game.modeSetB != 0;
    const int32_t t = (!extended && g >= 2) ? 2 : g;
    if (character == kBorrowingCharacter) return 0;
    // A character without an unlocked entry has nothing to draw from.
    if (t <= 0) return 0;
    for (int32_t i = 0; i < kMaxSelectionDraws; ++i) {
        int32_t f = static_cast<int32_t>(framework::RandomNextA() % static_cast<uint32_t>(t));
        bool keepAvoided = false;
        if (i == 0 && extended) {
            if (game.gameMode == flow::kGameModeTimeAttack) {
                f = 2;
                preset = -1;
                keepAvoided = true;
            } else if (framework::RandomFloatA() < LoadFloat(kForcedEntryChanceAddress)) {
                f = 2;
                preset = -1;
            }
        }
        if (progress::GetEntryStatusByIndex(character, f) == 0) continue;
        if (f == avoid && !keepAvoided && framework::RandomFloatA() < LoadFloat(kKeepAvoidedEntryChanceAddress))
            continue;
        if (playerCharacter == character && !(preset != -1 && preset != avoid) && f == avoid) continue;
        return ApplyEntryPreset(playerCharacter, avoid, character, preset, f);
    }
    // Nothing accepted: the first unlocked entry other than the avoided one
    // (on another character than the player's, the avoided one too), else 0.
    int32_t fallback = 0;
    bool found = false;
    for (int32_t pass = 0; pass < 2 && !found; ++pass) {
        if (pass == 1 && playerCharacter == character) break;
        for (int32_t f = 0; f < t && !found; ++f) {
            if (progress::GetEntryStatusByIndex(character, f) == 0 || (pass == 0 && f == avoid)) continue;
            fallback = ApplyEntryPreset(playerCharacter, avoid, character, preset, f);
            found = true;
        }
    }
    ZUK_LOG_WARN("game", "no entry of character {} accepted after {} draws: {}", character, kMaxSelectionDraws,
                 fallback);
    return fallback;
}
GUEST_ROUTINE_AT(0x821D7268, PickRandomAllowedEntry);

GuestPtr<Mode6StepEntry> GetMode6StepEntry(int32_t step) {
    GuestAddress table = kMode6StepTableAddress;
    switch (flow::GetGameState()->word24) {
        case 8:
            table = kMode6StepTableCourse8Address;
            break;
        case 9:
            table = kMode6StepTableCourse9Address;
            break;
        case 10:
            table = kMode6StepTableCourse10Address;
            break;
        default:
            return GuestPtr<Mode6StepEntry>(table + 8u * static_cast<uint32_t>(step));
    }
    if (step > 120) step = step - 30 * ((step - 121) / 30) - 30;
    return GuestPtr<Mode6StepEntry>(table + 8u * static_cast<uint32_t>(step));
}
GUEST_ROUTINE_AT(0x821D8370, GetMode6StepEntry);

}  // namespace game::flow
