// Match support of the fighter and match tasks.
#include "game/fight/tasks/match_support.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/fight/practice/practice_marker.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/accessors.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/file_read.h"
#include "game/platform/mersenne_twister.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/records/read_completion.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "standins/crt/format.h"
#include "standins/xapi/online.h"
#include "zuk/log.h"

namespace game::fight {

GUEST_PENDING(SetFighterLookValue, (GuestAddress fighter, int32_t page, int32_t flag), fighter, page, flag);
GUEST_PENDING(ResetSelectionHistory, ());

// ---- opponent selection ----------------------------------------------------------------

namespace {

constexpr int32_t kBorrowingCharacter = 19;
constexpr int16_t kMaxPickCount = 0x7FFF;
constexpr int16_t kPickCooldown = 10;
constexpr int32_t kRandomOpponent = -2;

bool IsSelectableId(int32_t id) { return id >= 0 && id < kSelectableCharacters; }

// draw(s): the integer part of a fraction of the generator times `scale`.
int32_t Draw(float scale) { return ConvertToS32Saturating(static_cast<double>(framework::RandomFloatA() * scale)); }

void CountPick(int32_t character) {
    be<int16_t>& count = GetSelectionTables()->opponentPickCount[character];
    if (count != kMaxPickCount) count = static_cast<int16_t>(count + 1);
}

bool PassesBasicSet(int32_t r) { return r != 2 && r != 6 && r != 25 && r <= 27; }

// Every rule of a character draw but the cooldown draw; `ignoreCounts` leaves
// mode 1's pick counts out (the fallback).
bool AcceptsCharacter(int32_t r, int32_t avoid, int32_t filter, bool ignoreCounts) {
    if (!IsSelectableId(r)) return false;
    if (IsVariantAvailable(r, 1, 0) == 0 && IsAtLeast30(r) == 0) return false;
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

// Step `step` (from 1) of course `course`; null (logged) when the course has no such step.
GuestPtr<CourseStep> FindCourseStep(int32_t course, int32_t step) {
    if (course >= 0) {
        const GuestPtr<CourseRecord> record(kCourseRecordTableAddress + 12u * static_cast<uint32_t>(course));
        if (step >= 1 && step <= record->stepCount && record->stepList != 0u)
            return GuestPtr<CourseStep>(record->stepList + 4u * static_cast<uint32_t>(step - 1));
    }
    ZUK_LOG_WARN("game", "course {} has no step {}", course, step);
    return GuestPtr<CourseStep>(GuestAddress{0});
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
    const GuestPtr<CharacterInfoRecord> info(player->link7C.Address());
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
                if (IsVariantAvailable(o, 0, 0) == 0 && IsAtLeast30(o) == 0) continue;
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
        // A drawn id outside the tables is refused before any table is read.
        if (!IsSelectableId(r)) continue;
        if (IsVariantAvailable(r, 1, 0) == 0 && IsAtLeast30(r) == 0) continue;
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
    if (filter == 3) return IsVariantAvailable(character, 4, 0);
    if (filter != 1 && filter != 2) return 1;
    const GuestPtr<CharacterInfoRecord> info = GetCharacterInfoRecord(character);
    if (info.Address() == 0) return 0;
    return info->alternateFlag == (filter == 1 ? 0 : 1) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D73E0, IsCharacterInFilter);

int32_t PickRandomAllowedEntry(int32_t playerCharacter, int32_t avoid, int32_t character, int32_t preset) {
    const int32_t g = CountEntriesToLastUnlocked(character);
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

// ---- items and borrowed characters ------------------------------------------------------

namespace {

constexpr int32_t kPairedBorrower = 24;
constexpr int32_t kFallbackBorrowed = 17;
constexpr uint8_t kBorrowCooldown = 10;

bool OptionPairFires(int pair) {
    const uint32_t l = Load32(fight::kPlayerSetupTableAddress);
    return (l & Load32(kOptionPairAddresses[pair][0])) != 0 || ((l >> 16) & Load32(kOptionPairAddresses[pair][1])) != 0;
}

GuestAddress BorrowCooldownRow(int32_t side) { return kBorrowCooldownAddress + 33u * static_cast<uint32_t>(side & 1); }

// The borrowed character's rules of step 4.4 but the cooldown draw.
bool AcceptsBorrowed(GuestPtr<FighterRecord> f, int32_t p, int32_t avoid, bool ownMask) {
    if (!IsSelectableId(p) || p == avoid) return false;
    if (IsVariantAvailable(p, 4, 0) == 0) return false;
    const int32_t s = ownMask ? GetFighterSpecialUnlock(f.Address(), p) : progress::GetCharacterUnlockStatus(p);
    return s >= 2 || IsSpecialCharacterA(p) != 0;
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
    if (IsSpecialCharacterB(f->characterId) == 0 && f->colourA != kPairedBorrower) return;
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
        const bool special =
            o == kBorrowingCharacter || o == kPairedBorrower || IsAtLeast30(o) != 0 || o == 25 || o == 28 || o == 29;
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
            // A drawn id outside the cooldown row is refused before the row is read.
            if (!IsSelectableId(p) || IsVariantAvailable(p, 4, 0) == 0) continue;
            const int32_t s = ownMask ? GetFighterSpecialUnlock(fighter, p) : progress::GetCharacterUnlockStatus(p);
            if (s < 2 && IsSpecialCharacterA(p) == 0) continue;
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

// ---- teams ---------------------------------------------------------------------------

namespace {

constexpr uint8_t kUnplayed = 0xFF;
constexpr int32_t kStageKindTeamRestart = 11;

int32_t DrawEntry(int32_t character) { return Draw(static_cast<float>(CountEntriesToLastUnlocked(character))); }

int32_t CountTeamRecords(GuestAddress table) {
    int32_t n = 0;
    while (n < kMaxTeamRecords && GuestPtr<TeamRecord>(table + 8u * static_cast<uint32_t>(n))->members[0] != -1) ++n;
    return n;
}

int32_t TeamCount(GuestPtr<FighterRecord> f) {
    const int32_t n = f->progressTotal;
    return n < 0 ? 0 : (n > kTeamMembers ? kTeamMembers : n);
}

}  // namespace

void ChooseTeamForMode4(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const flow::GameState& game = *flow::GetGameState();
    const int32_t k = game.word204;
    const bool extended = game.modeSetB != 0;
    const GuestAddress table = k == 5 ? (extended ? kTeamTableStepFiveExtendedAddress : kTeamTableStepFiveAddress)
                                      : (extended ? kTeamTableExtendedAddress : kTeamTableAddress);
    const int32_t n = CountTeamRecords(table);
    if (n == 0) {
        ZUK_LOG_WARN("game", "team table {:08X} has no record: no team", table);
        f->progressTotal = 0;
        return;
    }
    f->progressTotal = 3;
    const bool known = k >= 0 && k < kTeamPickSteps;
    const GuestAddress pick = kTeamPickTableAddress + 2u * static_cast<uint32_t>(known ? k : 0);
    int32_t s = known ? static_cast<int16_t>(Load16(pick)) : -1;
    auto record = [table](int32_t i) { return GuestPtr<TeamRecord>(table + 8u * static_cast<uint32_t>(i)); };
    if (s < 0 || s >= n) {
        s = framework::CrtRand() % n;
        if (k != 5) {
            for (int32_t i = 1; i < kMaxSelectionDraws && record(s)->used != 0; ++i) s = framework::CrtRand() % n;
            if (record(s)->used != 0) {
                int32_t fallback = 0;
                for (int32_t i = 0; i < n; ++i)
                    if (record(i)->used == 0) {
                        fallback = i;
                        break;
                    }
                ZUK_LOG_WARN("game", "every team of step {} drawn after {} draws: team {}", k, kMaxSelectionDraws,
                             fallback);
                s = fallback;
            }
        }
        if (known) Store16(pick, static_cast<uint16_t>(s));
    }
    record(s)->used = 1;
    for (int32_t j = 0; j < 3; ++j) {
        TeamMember& m = f->teamMembers[j];
        m.character = record(s)->members[j];
        m.entry = static_cast<int16_t>(DrawEntry(m.character));
        m.item = 0;
        m.unplayed = kUnplayed;
        m.byte7 = 0;
    }
    ResolveTeamDuplicates(fighter);
}
GUEST_ROUTINE_AT(0x821DC6A8, ChooseTeamForMode4);

void ResolveTeamDuplicates(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const GuestPtr<FighterRecord> o = f->opponent;
    int32_t prevChar = -1;
    int32_t prevEntry = -1;
    for (int32_t i = 0; i < TeamCount(f); ++i) {
        TeamMember& m = f->teamMembers[i];
        for (int32_t j = 0; j < TeamCount(o); ++j) {
            const TeamMember& q = o->teamMembers[j];
            if (m.character != q.character || m.entry != q.entry) continue;
            if (prevChar == m.character) {
                m.entry = static_cast<int16_t>(prevEntry);
            } else {
                int32_t entry = m.entry;
                for (int32_t d = 0; d < kMaxSelectionDraws && entry == q.entry; ++d) entry = DrawEntry(m.character);
                if (entry == q.entry) {
                    // One entry only: the first other entry there is, else it stays.
                    const int32_t g = CountEntriesToLastUnlocked(m.character);
                    for (int32_t e = 0; e < g && entry == q.entry; ++e)
                        if (e != q.entry) entry = e;
                    ZUK_LOG_WARN("game", "team member {} of character {}: no other entry after {} draws: {}", i,
                                 static_cast<int32_t>(m.character), kMaxSelectionDraws, entry);
                }
                m.entry = static_cast<int16_t>(entry);
            }
        }
        prevChar = m.character;
        prevEntry = m.entry;
        if (flow::GetGameState()->short0A == 0)
            m.item =
                static_cast<int16_t>(IsSpecialCharacterB(m.character) != 0 ? 1 : SelectEntriesForMode(m.character));
    }
}
GUEST_ROUTINE_AT(0x821DBF00, ResolveTeamDuplicates);

void ClearTeam(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    f->progressTotal = 0;
    for (TeamMember& m : f->teamMembers) {
        m.character = -1;
        m.entry = -1;
        m.item = -1;
        m.unplayed = kUnplayed;
    }
}
GUEST_ROUTINE_AT(0x821D9038, ClearTeam);

void ResetTeamMemberFlags(GuestAddress fighter) {
    for (TeamMember& m : GuestPtr<FighterRecord>(fighter)->teamMembers) {
        m.unplayed = kUnplayed;
        m.byte7 = 0;
    }
}
GUEST_ROUTINE_AT(0x821D9068, ResetTeamMemberFlags);

void SetTeamMember(GuestAddress fighter, int32_t member, int32_t character, int32_t entry, int32_t item) {
    if (member < 0 || member >= kTeamMembers) {
        ZUK_LOG_WARN("game", "team member {} refused: the team holds {}", member, kTeamMembers);
        return;
    }
    TeamMember& m = GuestPtr<FighterRecord>(fighter)->teamMembers[member];
    m.character = static_cast<int16_t>(character);
    m.entry = static_cast<int16_t>(entry);
    m.item = static_cast<int16_t>(item);
    m.unplayed = kUnplayed;
    m.byte7 = 0;
}
GUEST_ROUTINE_AT(0x821D90D8, SetTeamMember);

void ApplyTeamMember(GuestAddress fighter, int32_t member) {
    const GuestPtr<FighterRecord> f(fighter);
    if (member == -1) member = f->opponent->progressIndex;
    if (member < 0 || member >= kTeamMembers) {
        ZUK_LOG_WARN("game", "team member {} refused: the team holds {}", member, kTeamMembers);
        return;
    }
    const TeamMember& m = f->teamMembers[member];
    f->characterId = m.character;
    f->appearanceSelector = m.entry;
    f->short8C = m.item;
}
GUEST_ROUTINE_AT(0x821D9110, ApplyTeamMember);

void ResetTeamProgress() {
    if (flow::CurrentStage()->stageKind == kStageKindTeamRestart)
        CallRegistered<&progress::SelectStage>(CallRegistered<&ChooseMatchStage>(int32_t{-1}), int32_t{0});
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->opponent->progressIndex = 0;
        f->progressIndex = 0;
        for (TeamMember& m : f->teamMembers) m.unplayed = kUnplayed;
        RunFighterSelectStep(f.Address());
    }
}
GUEST_ROUTINE_AT(0x821DC038, ResetTeamProgress);

// ---- carry-over between matches and course records -------------------------------------

namespace {

constexpr int32_t kOverflowHundredths = 99;
constexpr int16_t kFixedBonusSetting = 4;
constexpr GuestAddress kCourseWordAddress = flow::kGameStateAddress + offsetof(flow::GameState, word24);

float MaxLife() { return LoadFloat(kMaxLifeAddress); }

void SetLife(GuestPtr<FighterRecord> f, float life) {
    const float max = MaxLife();
    f->health = life < max ? life : max;
    f->startLife = f->health;
}

int32_t StepOrSubMode(int32_t step) {
    return step == -1 ? static_cast<int32_t>(flow::GetGameState()->boutNumber) : step;
}

int32_t CourseStepCount(int32_t course) {
    if (course < 0) return 0;
    return GuestPtr<CourseRecord>(kCourseRecordTableAddress + 12u * static_cast<uint32_t>(course))->stepCount;
}

int32_t TimeValue(GuestAddress slot) {
    const GuestPtr<RunTimeSlot> t(slot);
    return (static_cast<int8_t>(t->minutes) * 100 + static_cast<int8_t>(t->seconds)) * 100 +
           static_cast<int8_t>(t->hundredths);
}

void SetTime(GuestAddress slot, int32_t minutes, int32_t seconds, int32_t hundredths) {
    const GuestPtr<RunTimeSlot> t(slot);
    t->byte0 = 0;
    t->minutes = static_cast<uint8_t>(minutes);
    t->seconds = static_cast<uint8_t>(seconds);
    t->hundredths = static_cast<uint8_t>(hundredths);
}

}  // namespace

float InterpolateByModeProgress(float a, float b) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t denominator = game.timerSetting;
    // A denominator of 0 gives the middle, as a negative one does.
    const float t =
        denominator <= 0 ? LoadFloat(kHalfAddress) : static_cast<float>(game.word258) / static_cast<float>(denominator);
    const float span = a - b;
    const float step = t * span;
    return b + step;
}
GUEST_ROUTINE_AT(0x821D82D0, InterpolateByModeProgress);

void CarryOverFighterLife(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    if (f->knockOutState != 0) {
        f->startLife = MaxLife();
        f->word1530 = 0;
        return;
    }
    const flow::GameState& game = *flow::GetGameState();
    if (game.gameMode == flow::kGameModeTeamVersus) {
        const float factor = InterpolateByModeProgress(LoadFloat(kOneAddress), LoadFloat(kModeFiveBonusBaseAddress));
        const int32_t n = f->progressTotal;
        const int32_t p = f->opponent->progressIndex;
        const uint8_t bonus = Load8(kModeFiveLifeBonusAddress + static_cast<uint32_t>(8 * p - 9 * n));
        const float side = f->fighterIndex == game.resultByte ? LoadFloat(kModeFiveSideBonusAddress) : 0.0f;
        const float raised = static_cast<float>(bonus) * factor;
        f->health = f->health + (raised + side);
    }
    SetLife(f, f->health);
}
GUEST_ROUTINE_AT(0x821D8510, CarryOverFighterLife);

void CarryOverBothFightersLife() {
    CarryOverFighterLife(GetFighterRecord(0).Address());
    CarryOverFighterLife(GetFighterRecord(1).Address());
}
GUEST_ROUTINE_AT(0x821D8608, CarryOverBothFightersLife);

void RecoverPlayerLifeForStep() {
    const flow::GameState& game = *flow::GetGameState();
    float bonus = 0.0f;
    if (game.word24 == 7 || game.word24 == 8) {
        const float factor =
            game.roundResult == kFixedBonusSetting
                ? LoadFloat(kModeSixBonusFixedAddress)
                : InterpolateByModeProgress(LoadFloat(kOneAddress), LoadFloat(kModeSixBonusBaseAddress));
        bonus = static_cast<float>(GetMode6StepEntry(game.boutNumber)->lifeBonus) * factor;
    }
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    if (!player) return;
    SetLife(player, player->health + bonus);
}
GUEST_ROUTINE_AT(0x821D8450, RecoverPlayerLifeForStep);

void ClampFighterLife(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    SetLife(f, f->health);
}
GUEST_ROUTINE_AT(0x821D82A8, ClampFighterLife);

void SaveMatchSelections() {
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = GetFighterRecord(i);
        f->savedCharacter = f->characterId;
        f->savedEntry = f->appearanceSelector;
        f->savedItem = f->short8C;
    }
    flow::GameState& game = *flow::GetGameState();
    game.savedStage = flow::CurrentStage()->stageKind;
    game.word168 = game.gameMode;
}
GUEST_ROUTINE_AT(0x821DB490, SaveMatchSelections);

void RestoreMatchSelections(int32_t swap) {
    flow::GameState& game = *flow::GetGameState();
    game.gameMode = static_cast<int16_t>(game.word168);
    flow::CurrentStage()->stageKind = game.savedStage;
    const GuestAddress f0 = GetFighterRecord(0).Address();
    const GuestAddress f1 = GetFighterRecord(1).Address();
    ApplySavedSelection(f0, swap == 0 ? f0 : f1);
    ApplySavedSelection(f1, swap == 0 ? f1 : f0);
    if (game.gameMode == flow::kGameModeNone) CallRegistered<&flow::StartFightersForMatch>(int32_t{0}, int32_t{-1});
}
GUEST_ROUTINE_AT(0x821DB528, RestoreMatchSelections);

void ApplySavedSelection(GuestAddress fighter, GuestAddress source) {
    const GuestPtr<FighterRecord> f(fighter);
    const GuestPtr<FighterRecord> s(source);
    if (f->controlKind == 0) return;
    if (f->characterId == s->savedCharacter && f->appearanceSelector == s->savedEntry && f->short8C == s->savedItem)
        return;
    f->characterId = s->savedCharacter;
    f->appearanceSelector = s->savedEntry;
    f->short8C = s->savedItem;
    CallRegistered<&SetFighterCharacterEx>(fighter, static_cast<int32_t>(f->characterId),
                                           static_cast<int32_t>(f->appearanceSelector),
                                           static_cast<int32_t>(f->short8C));
    f->loadState1 = 1;
    CallRegistered<&EndTaskIfSet>(uint32_t{0}, f->mainDisplayTask);
    // The ended task's node is freed: the fighter no longer names it.
    f->mainDisplayTask = GuestPtr<framework::TaskNode>(GuestAddress{0});
    f->loadState3 = 1;
}
GUEST_ROUTINE_AT(0x821D86D8, ApplySavedSelection);

void CopyRecordBytesToTable(GuestAddress fighter, int32_t step) {
    const GuestPtr<FighterRecord> f(fighter);
    int32_t hundredths = kOverflowHundredths;
    if (f->timerOverflow == 0) {
        // A timer without frames per second has no hundredths to show.
        const int32_t rate = f->timerFramesPerSecond;
        hundredths = rate == 0 ? 0 : DivS32(f->timerFrames * 100, rate);
    }
    SetTime(GetRunTimeSlot(step), f->timerMinutes & 0xFF, f->timerSeconds & 0xFF, hundredths);
}
GUEST_ROUTINE_AT(0x821D8EB8, CopyRecordBytesToTable);

GuestAddress GetRunTimeSlot(int32_t step) { return kRunTimesAddress + 4u * static_cast<uint32_t>(StepOrSubMode(step)); }
GUEST_ROUTINE_AT(0x821D8E90, GetRunTimeSlot);

GuestAddress GetCourseRecordSlot(int32_t step, int32_t course) {
    if (course == -1) course = flow::GetGameState()->word24;
    int32_t base = 0;
    for (int32_t q = 1; q < course; ++q) base += CourseStepCount(q);
    return kBestTimesAddress + 4u * static_cast<uint32_t>(base + StepOrSubMode(step));
}
GUEST_ROUTINE_AT(0x821D8E30, GetCourseRecordSlot);

void UpdateCourseRecord() {
    if (TimeValue(GetRunTimeSlot(-1)) >= TimeValue(GetCourseRecordSlot(-1, -1))) return;
    const int32_t count = CourseStepCount(flow::GetGameState()->word24);
    for (int32_t n = 1; n <= count; ++n) Store32(GetCourseRecordSlot(n, -1), Load32(GetRunTimeSlot(n)));
    progress::SetStateFlag1AA();
}
GUEST_ROUTINE_AT(0x821D8F38, UpdateCourseRecord);

void ResetCourseRecords() {
    const uint32_t saved = Load32(kCourseWordAddress);
    for (int32_t q = 1; q <= kTimedCourses; ++q) {
        Store32(kCourseWordAddress, static_cast<uint32_t>(q));
        const int32_t d = q == 3 ? 5 : q == 6 ? 4 : 10;
        const int32_t count = CourseStepCount(q);
        int32_t acc = 0;
        for (int32_t i = 1; i <= count; ++i) {
            acc += d;
            const GuestAddress slot = GetCourseRecordSlot(i, q);
            if (i < count) SetTime(slot, (acc / 4) & 31, (acc % 4) * 15, 0);
            else SetTime(slot, 20, 7, 65);
        }
    }
    Store32(kCourseWordAddress, saved);
}
GUEST_ROUTINE_AT(0x821DBE10, ResetCourseRecords);

void ClearTimeRecord(GuestAddress record) {
    for (uint32_t i = 0; i < 13; ++i) Store32(record + 4u * i, 0);
    StoreFloat(record + 52, 0.0f);
}
GUEST_ROUTINE_AT(0x821D8B18, ClearTimeRecord);

// ---- stages ----------------------------------------------------------------------------

namespace {

constexpr int32_t kCourseStepSevenStage = 4;
constexpr int32_t kCourseStepEightStage = 11;
constexpr int32_t kMode6RandomStage = -2;
constexpr uint8_t kStagePickCooldown = 8;
constexpr int32_t kStageIdMask = 0xFF;

bool IsStageId(int32_t id) { return id >= 0 && id < kStageIds; }
int32_t StageColumn() { return flow::GetGameState()->modeSetB != 0 ? 2 : 1; }
bool IsPickStep(int32_t k) { return k >= 0 && k < kStagePickSteps; }

int32_t Truncate(float x, GuestAddress range) {
    return ConvertToS32Saturating(static_cast<double>(x * LoadFloat(range)));
}
int32_t DrawStage(float (*generator)(), GuestAddress range) { return Truncate(generator(), range); }

// Mode 1's random stage: available, not a scripted step's stage, not used in this run.
bool AcceptsCourseStage(int32_t s, int32_t column, bool ignoreCounts) {
    if (!IsStageId(s) || s == kCourseStepSevenStage || s == kCourseStepEightStage) return false;
    if (CallRegistered<&progress::GetThreeColumnEntry>(s, column, int32_t{0}) == 0) return false;
    return ignoreCounts || GetStageTables()->useCount[s] == 0;
}

// Mode 1 before step 7: the step's remembered stage, the opponent's first
// unused home stage, or a draw among the unused stages.
int32_t ChooseCourseStage(int32_t k) {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t m = IsPickStep(k) ? static_cast<int32_t>(tables.pickTable[k]) : -1;
    if (m != -1) return m;
    const int32_t character = GuestPtr<FighterRecord>(game.opponentFighter)->characterId;
    const int32_t homes = game.modeSetB != 0 ? 5 : 4;
    for (int32_t i = 0; i < homes; ++i) {
        const int32_t h = CallRegistered<&GetCharacterModeValue>(character, i);
        // A home stage outside the stage ids is passed over before its count is read.
        if (!IsStageId(h & kStageIdMask)) continue;
        if (CallRegistered<&progress::GetThreeColumnEntry>(h, int32_t{0}, int32_t{0}) != 0 &&
            tables.useCount[h & kStageIdMask] == 0)
            return h;
    }
    const int32_t column = StageColumn();
    for (int32_t i = 0; i < kMaxSelectionDraws; ++i) {
        const int32_t s = DrawStage(framework::RandomFloatA, kStageDrawRangeAddress);
        if (AcceptsCourseStage(s, column, false)) return s;
    }
    int32_t fallback = 0;
    for (int32_t s = 0; s < kStageIds; ++s)
        if (AcceptsCourseStage(s, column, true)) {
            fallback = s;
            break;
        }
    ZUK_LOG_WARN("game", "course step {}: no unused stage after {} draws: {}", k, kMaxSelectionDraws, fallback);
    return fallback;
}

int32_t StageVariant(int32_t s, float x) {
    switch (s) {
        case 12:
        case 13:
            return Truncate(x, kStageVariantRange12Address);
        case 14:
            return Truncate(x, kStageVariantRange14Address);
        case 15:
            return 6 - Truncate(x, kStageVariantRange15Address);
        case 16: {
            const int32_t w = Truncate(x, kStageVariantRange16Address);
            return w == 0 ? 1 : w + 6;
        }
        default:
            return 0;
    }
}

int32_t StageCode(int32_t s, int32_t variant) { return ((variant & 15) << 8) + s; }

}  // namespace

int32_t ChooseMatchStage(int32_t requested) {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t requestedId = requested != -1 ? (requested & kStageIdMask) : -1;
    const int32_t k = game.word204;
    switch (game.gameMode) {
        case flow::kGameModeArcade: {
            const int32_t step = k < 8 ? k : 8;
            int32_t stage = kCourseStepEightStage;
            if (step == 7) {
                stage = kCourseStepSevenStage;
            } else if (step != 8) {
                if (requestedId != -1) tables.pickTable[1] = static_cast<int16_t>(requestedId);
                CallRegistered<&flow::AssignPlayerSides>();
                stage = ChooseCourseStage(k);
            }
            if (IsPickStep(k)) tables.pickTable[k] = static_cast<int16_t>(stage);
            const int32_t id = stage & kStageIdMask;
            if (IsStageId(id) && tables.useCount[id] != kMaxPickCount)
                tables.useCount[id] = static_cast<int16_t>(tables.useCount[id] + 1);
            return stage;
        }
        case flow::kGameModeTimeAttack: {
            const GuestPtr<CourseStep> entry = FindCourseStep(game.word24, k);
            return entry ? static_cast<int32_t>(entry->stageCode)
                         : static_cast<int32_t>(flow::CurrentStage()->stageKind);
        }
        case flow::kGameModeTeam:
        case flow::kGameModeWatch:
            return PickRandomStage();
        case flow::kGameModeSurvival: {
            const int32_t v = GetMode6StepEntry(k)->stageCode;
            if (v == kMode6RandomStage) return PickRandomStage();
            return v == 0 ? static_cast<int32_t>(flow::CurrentStage()->stageKind) : v;
        }
        case flow::kGameModeShowcase:
        case flow::kGameModeViewer:
            return CallRegistered<&flow::GetCharacterSceneMusicId>(
                static_cast<int32_t>(GuestPtr<FighterRecord>(game.controllingPlayer)->characterId));
        default:
            if (requested == -1) return PickRandomStage();
            tables.pickTable[1] = static_cast<int16_t>(requestedId);
            return requested;
    }
}
GUEST_ROUTINE_AT(0x821DB218, ChooseMatchStage);

int32_t PickRandomStage() {
    const flow::GameState& game = *flow::GetGameState();
    StageTables& tables = *GetStageTables();
    const int32_t k = game.word204;
    const bool teams = game.gameMode == flow::kGameModeTeam;
    if (teams && IsPickStep(k) && tables.pickTable[k] != -1) return tables.pickTable[k];
    const int32_t skip = teams ? 1 : 0;
    for (uint8_t& cooldown : tables.cooldown)
        if (cooldown != 0) --cooldown;
    const int32_t column = StageColumn();
    int32_t s = -1;
    for (int32_t i = 0; i < kMaxSelectionDraws && s < 0; ++i) {
        const int32_t r = DrawStage(framework::RandomFloatA, kStageDrawRangeAddress);
        // A drawn id outside the stage tables is refused before any table is read.
        if (!IsStageId(r)) continue;
        if (CallRegistered<&progress::GetThreeColumnEntry>(r, column, skip) == 0 || IsStageAllowedForMode(r) == 0)
            continue;
        if (tables.cooldown[r] <= DrawStage(framework::RandomFloat15, kStageCooldownDrawRangeAddress)) s = r;
    }
    if (s < 0) {
        s = 0;
        for (int32_t r = 0; r < kStageIds; ++r)
            if (CallRegistered<&progress::GetThreeColumnEntry>(r, column, skip) != 0 && IsStageAllowedForMode(r) != 0) {
                s = r;
                break;
            }
        ZUK_LOG_WARN("game", "no stage accepted after {} draws: {}", kMaxSelectionDraws, s);
    }
    tables.cooldown[s] = kStagePickCooldown;
    int32_t code = -1;
    for (int32_t i = 0; i < kMaxSelectionDraws && code < 0; ++i) {
        const int32_t candidate = StageCode(s, StageVariant(s, framework::RandomFloatA()));
        if (IsStageAllowedForMode(candidate) != 0) code = candidate;
    }
    if (code < 0) {
        ZUK_LOG_WARN("game", "no variant of stage {} accepted after {} draws: variant 0", s, kMaxSelectionDraws);
        code = s;
    }
    if (teams && IsPickStep(k)) tables.pickTable[k] = static_cast<int16_t>(code);
    return code;
}
GUEST_ROUTINE_AT(0x821D7888, PickRandomStage);

int32_t IsStageAllowedForMode(int32_t code) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t id = code & kStageIdMask;
    switch (game.gameMode) {
        case flow::kGameModeVersus:
        case flow::kGameModeTeamVersus:
            return id == 15 ? 0 : 1;
        case flow::kGameModeSurvival:
            if (game.modeSetB == 0) return 1;
            if (id == 4 || id == 6 || id == 15) return 0;
            return code == 0x110 || code == 0x20E || code == 0x810 ? 0 : 1;
        default:
            return 1;
    }
}
GUEST_ROUTINE_AT(0x821D77E0, IsStageAllowedForMode);

void ClearStageCooldowns() {
    for (uint8_t& cooldown : GetStageTables()->cooldown) cooldown = 0;
}
GUEST_ROUTINE_AT(0x821D7860, ClearStageCooldowns);

// ---- presence ----------------------------------------------------------------------------

namespace {

constexpr uint32_t kTakesPartInPresence = 2;

// The presence value of the active user.
int32_t ActivePresence(bool activeOnly) {
    const flow::GameState& game = *flow::GetGameState();
    const int32_t mode = game.gameMode;
    if (activeOnly || mode < flow::kGameModeArcade) return 1;
    if (mode <= flow::kGameModePractice || mode == flow::kGameModeChallenger) {
        if (game.word160 != 0 && game.attractFlag == 0) return game.modeSetB == 0 ? 2 : 4;
        return 1;
    }
    if (mode == flow::kGameModeMap) return 5;
    if (mode == flow::kGameModeOnline) return 3;
    return 1;
}

}  // namespace

int32_t UpdateUserPresenceContexts(int32_t activeOnly, int32_t othersShown) {
    const bool a = (activeOnly & 0xFF) != 0;
    const bool b = (othersShown & 0xFF) != 0;
    const flow::GameState& game = *flow::GetGameState();
    const int32_t mode = game.gameMode;
    const int32_t active = static_cast<int32_t>(Load32(progress::kActiveUserIndexAddress));
    const int32_t d = ActivePresence(a);
    const GuestPtr<FighterRecord> f0 = GetFighterRecord(0);
    const GuestPtr<FighterRecord> f1 = GetFighterRecord(1);
    const int32_t v = f0->padNumber;
    const int32_t w = f1->padNumber;
    const bool sideModes = mode == flow::kGameModeVersus || mode == flow::kGameModeTeamVersus ||
                           mode == flow::kGameModePractice || mode == flow::kGameModeChallenger;
    const bool sideTest =
        !a && sideModes && ((active != v && f0->humanControlled == 1) || (active != w && f1->humanControlled == 1));
    const int32_t session =
        static_cast<int32_t>(CallRegistered<&online::GetOnlineUserIndex>(CallRegistered<&online::GetOnlineManager>()));
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const int32_t p = player ? static_cast<int32_t>(player->padNumber) : (active & 0xFF);
    for (int32_t i = 0; i < kUserSlots; ++i) {
        if (Load32(progress::kUserSigninStatesAddress + 4u * static_cast<uint32_t>(i)) != kTakesPartInPresence)
            continue;
        int32_t u = b ? 1 : 0;
        int32_t slot = i;
        if (mode == flow::kGameModeOnline && session != active) {
            slot = session;
            u = d;
        } else if (mode == flow::kGameModeArcade && p != active) {
            slot = p;
            u = d;
        } else if (a || i == active) {
            slot = active;
            u = d;
        } else if (sideModes && (sideTest || mode == flow::kGameModeVersus || mode == flow::kGameModeTeamVersus)) {
            const int32_t shown = i == v && active != v ? d : u;
            if (!sideTest) u = d;
            else if (active == w) u = shown;
            else u = i == w ? d : shown;
        }
        // The session's user index (255 without one) or a pad number names no slot.
        if (slot < 0 || slot >= kUserSlots) continue;
        const GuestAddress last = kPresenceValuesAddress + 4u * static_cast<uint32_t>(slot);
        if (static_cast<int32_t>(Load32(last)) == u) continue;
        CallRegistered<&xapi::XUserSetContext>(static_cast<uint32_t>(slot), kPresenceContextId,
                                               static_cast<uint32_t>(u));
        Store32(last, static_cast<uint32_t>(u));
    }
    return active;
}
GUEST_ROUTINE_AT(0x821D9620, UpdateUserPresenceContexts);

// ---- game-mode start and mode rules ------------------------------------------------------

namespace {

constexpr GuestAddress kGameModeWord = 0x825A01CE;
constexpr GuestAddress kSubModeWord = 0x825A01D0;
constexpr GuestAddress kModeStartedWord = 0x825A01D2;
constexpr GuestAddress kModeCourseWord = 0x825A01D4;
constexpr GuestAddress kMode14Word = 0x825A01BA;
constexpr GuestAddress kUnlimitedByte = 0x825A01C2;
constexpr GuestAddress kModeFlagWord = 0x825A0200;
constexpr GuestAddress kRuleL5 = 0x825A02A4;
constexpr GuestAddress kRuleL1 = 0x825A038C;
constexpr GuestAddress kRuleL2 = 0x825A0454;
constexpr GuestAddress kRuleL3 = 0x825A0458;
constexpr GuestAddress kRuleL4 = 0x825A045C;
constexpr GuestAddress kParamA = 0x825A02A8;
constexpr GuestAddress kParamB = 0x825A02AC;
constexpr GuestAddress kShortParam = 0x825A02B0;
constexpr GuestAddress kMatchCounter = 0x825A03A0;
constexpr GuestAddress kMatchCounterCopy = 0x825A03B4;
constexpr GuestAddress kStartWord3C4 = 0x825A03C4;
constexpr GuestAddress kLimitA = 0x825A03B8;
constexpr GuestAddress kLimitB = 0x825A03C8;
constexpr GuestAddress kCountSum = 0x825A03BC;
constexpr GuestAddress kClearedWord408 = 0x825A0408;
constexpr GuestAddress kClearedWord490 = 0x825A0490;
constexpr GuestAddress kMode6Shorts = 0x825A0410;
constexpr GuestAddress kNameText = 0x825A049C;
constexpr GuestAddress kSubNameText = 0x825A04DC;
constexpr uint32_t kNameTextBytes = 64;
constexpr GuestAddress kModeNameFormat = 0x8200552C;  // one string
constexpr GuestAddress kLanguageWord = 0x825A0308;
constexpr GuestAddress kShortLimitSwitch = 0x825A0D4A;
constexpr GuestAddress kCounterShorts = 0x825A0F20;
constexpr GuestAddress kUnsetShorts99 = 0x825A0FA0;
constexpr GuestAddress kClearedShorts17 = 0x825A1068;
constexpr GuestAddress kProgressShorts33 = 0x825A1120;
constexpr GuestAddress kProgressShorts99 = 0x825A1168;
constexpr GuestAddress kCourseCounts = 0x8252E394;  // 12-byte entries: +0 limit, +1 count
constexpr GuestAddress kCounterTableA = 0x8252E3E8;
constexpr GuestAddress kCounterTableB = 0x8252E460;
constexpr GuestAddress kCpuRecordA = 0x825595F8;
constexpr GuestAddress kCpuRecordB = 0x8255BB18;
constexpr GuestAddress kSettingsC98 = 0x82577C98;
constexpr GuestAddress kSettingsC9C = 0x82577C9C;
constexpr GuestAddress kSettingsCB0 = 0x82577CB0;
constexpr GuestAddress kSettingsCB4 = 0x82577CB4;
constexpr GuestAddress kSettingsCB8 = 0x82577CB8;
constexpr GuestAddress kSettingsScale = 0x82577CBC;
constexpr GuestAddress kSettingsCC0 = 0x82577CC0;
constexpr GuestAddress kSettingsCC4 = 0x82577CC4;
constexpr GuestAddress kSettingsCC8 = 0x82577CC8;
constexpr GuestAddress kSettingsCCC = 0x82577CCC;
constexpr GuestAddress kSettingsCD0 = 0x82577CD0;

// Fighter record offsets cleared or written at a mode start.
constexpr uint32_t kOpponentRecordOffset = 8;
constexpr uint32_t kMatchCountOffset = 5456;
constexpr uint32_t kCountScaleOffset = 5472;
constexpr uint32_t kRatioOffset = 5480;
constexpr uint32_t kHandicapOffset = 5592;
constexpr uint32_t kModeWordOffset = 6216;
constexpr uint32_t kModeWordsAOffset = 16596;  // ..16644, then a float at 16648
constexpr uint32_t kModeFloatOffset = 16648;
constexpr uint32_t kModeWordsBOffset = 17776;  // ..17812
constexpr uint32_t kTeamCountOffset = 16468;

int16_t GameMode() { return static_cast<int16_t>(Load16(kGameModeWord)); }
int32_t CourseWord() { return static_cast<int32_t>(Load32(kModeCourseWord)); }
bool ModeFlag() { return Load32(kModeFlagWord) != 0; }
int32_t Word(GuestAddress a) { return static_cast<int32_t>(Load32(a)); }
void SetWord(GuestAddress a, int32_t v) { Store32(a, static_cast<uint32_t>(v)); }

void FillShorts(GuestAddress first, int count, int16_t value) {
    for (int i = 0; i < count; ++i) Store16(first + 2u * static_cast<uint32_t>(i), static_cast<uint16_t>(value));
}

GuestAddress FighterAt(int index) { return index == 0 ? kFighterRecord0Address : kFighterRecord1Address; }

// Mode 14's alternative parameters: the default stays while either player
// has one of the blocking options, else the alternative applies when either
// has the enabling option.
bool Mode14Alternative() {
    const uint32_t w = Load32(fight::kPlayerSetupTableAddress);
    const uint32_t d = w >> 16;
    if ((w & Load32(0x82575BAC)) != 0 || (d & Load32(0x82575CC8)) != 0 || (w & Load32(0x82575BB0)) != 0 ||
        (d & Load32(0x82575CCC)) != 0)
        return false;
    return (w & Load32(0x82575BA8)) != 0 || (d & Load32(0x82575CC4)) != 0;
}

// A course entry's byte: +0 the limit, +1 the count. An out-of-range course
// word reads nothing and answers `fallback`.
int32_t CourseByte(uint32_t field, int32_t fallback) {
    const int32_t course = CourseWord();
    if (course < 0 || course > 255) {
        ZUK_LOG_WARN("game", "mode rules: course word {} out of range", course);
        return fallback;
    }
    return Load8(kCourseCounts + 12u * static_cast<uint32_t>(course) + field);
}

void WriteModeText(GuestAddress buffer, uint32_t id) {
    const GuestAddress text = CallRegistered<&text::LookupText>(id, Word(kLanguageWord));
    crt::sprintf(buffer, kNameTextBytes, kModeNameFormat, text);
}

uint32_t ModeSubNameId(int16_t mode, int32_t course) {
    if (mode == 2) {
        switch (course) {
            case 1:
            case 4:
                return 0x01000005;
            case 2:
            case 5:
                return 0x01000006;
            case 3:
            case 6:
                return 0x01000007;
            default:
                return 0;
        }
    }
    if (mode == 6) {
        switch (course) {
            case 8:
                return 0x01000014;
            case 9:
                return 0x01000015;
            case 10:
                return 0x01000016;
            default:
                return 0;
        }
    }
    return 0;
}

uint32_t ModeNameId(int16_t mode, bool flag) {
    switch (mode) {
        case 1:
            return flag ? 0x0100000D : 0x01000002;
        case 2:
            return flag ? 0x0100000F : 0x01000004;
        case 4:
            return flag ? 0x0100001B : 0x01000009;
        case 6:
            return flag ? 0x01000013 : 0x01000008;
        case 7:
            return flag ? 0x0100001D : 0x0100000B;
        case 10:
            return 0x01000026;
        case 14:
            return 0x0100001E;
        case 17:
            return 0x010000F7;
        default:
            return 0;
    }
}

}  // namespace

float GetModeFloatParamA() {
    switch (GameMode()) {
        case flow::kGameModeArcade:
            return ModeFlag() ? LoadFloat(0x8200094C) : 1.0f;
        case flow::kGameModeTeam:
            return LoadFloat(0x82006D34);
        case flow::kGameModeMap:
            return Mode14Alternative() ? LoadFloat(0x82003FD0) : 1.0f;
        default:
            return 1.0f;
    }
}
GUEST_ROUTINE_AT(0x821D92A0, GetModeFloatParamA);

float GetModeFloatParamB() {
    switch (GameMode()) {
        case flow::kGameModeTeam:
            return LoadFloat(0x820136EC);
        case flow::kGameModeSurvival:
            return ModeFlag() ? 1.0f : LoadFloat(0x820007D0);
        case flow::kGameModeMap:
            return Mode14Alternative() ? LoadFloat(0x820136EC) : LoadFloat(0x820007D0);
        default:
            return LoadFloat(0x820007D0);
    }
}
GUEST_ROUTINE_AT(0x821D9370, GetModeFloatParamB);

int32_t GetModeShortParam() {
    switch (GameMode()) {
        case flow::kGameModeTeam:
            return 0;
        case flow::kGameModeSurvival:
            return ModeFlag() ? 0 : 2;
        case flow::kGameModeMap:
            return Mode14Alternative() ? 0 : 2;
        default:
            return 2;
    }
}
GUEST_ROUTINE_AT(0x821D9440, GetModeShortParam);

void SetModeLimitWords() {
    if (Load8(kUnlimitedByte) != 0) {
        SetWord(kLimitA, 9999);
        SetWord(kLimitB, 9999);
        return;
    }
    switch (GameMode()) {
        case flow::kGameModeArcade: {
            const int32_t limit = Load8(kShortLimitSwitch) != 0 ? 3 : 8;
            SetWord(kLimitA, limit);
            SetWord(kLimitB, limit);
            break;
        }
        case flow::kGameModeTimeAttack: {
            const int32_t limit = CourseByte(0, Word(kLimitA));
            SetWord(kLimitA, limit);
            SetWord(kLimitB, limit);
            break;
        }
        case flow::kGameModeTeam:
            SetWord(kLimitA, 5);
            SetWord(kLimitB, 5);
            break;
        case flow::kGameModeSurvival:
            SetWord(kLimitB, 11);
            SetWord(kLimitA, 50);
            SetWord(kMatchCounterCopy, Word(kMatchCounter));
            Store16(kSubModeWord, static_cast<uint16_t>(Load32(kMatchCounter)));
            break;
        case flow::kGameModeVersus:
        case flow::kGameModeTeamVersus:
        case flow::kGameModeChallenger:
            SetWord(kLimitA, 9999);
            SetWord(kLimitB, 9999);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821D98A0, SetModeLimitWords);

void BuildModeTable() {
    int32_t l2 = 0, l1 = 50, l4 = Word(kSettingsCB0), l3 = 0, l5 = 0;
    int32_t n = Word(kSettingsCB4);
    float u = 1.0f;
    const int16_t mode = GameMode();
    bool character19Rule = false;
    switch (mode) {
        case flow::kGameModeArcade:
        case flow::kGameModeTeam:
            l1 = Word(kSettingsCC0);
            l3 = Word(kSettingsCC8);
            l5 = Word(kSettingsCD0);
            u = LoadFloat(kSettingsScale);
            character19Rule = mode == flow::kGameModeArcade;
            break;
        case flow::kGameModeTimeAttack:
            n = CallRegistered<&flow::IsCharacter19Active>() != 0 ? 1 : CourseByte(1, n);
            character19Rule = true;
            break;
        case flow::kGameModeVersus:
        case flow::kGameModeChallenger:
            n = Word(kSettingsCB8);
            l2 = Word(kSettingsCCC);
            l5 = Word(kSettingsCD0);
            l1 = Word(kSettingsCC4);
            break;
        case flow::kGameModeTeamVersus:
            l2 = Word(kSettingsCCC);
            l5 = Word(kSettingsCD0);
            l1 = Word(kSettingsCC4);
            break;
        case flow::kGameModeSurvival:
            if (CourseWord() == 9) u = LoadFloat(0x82000954);
            n = 1;
            break;
        case flow::kGameModePractice:
            l2 = 1;
            l1 = -1;
            n = 1;
            break;
        case flow::kGameModeWatch:
            l2 = Word(kSettingsCCC);
            n = Word(kSettingsCB8);
            l1 = Word(kSettingsCC4);
            break;
        case flow::kGameModeMap:
            l5 = Word(kSettingsCD0);
            break;
        case flow::kGameModeOnline:
            l5 = Word(kSettingsCD0);
            n = Word(kSettingsC98);
            l1 = Word(kSettingsC9C);
            break;
        default:
            character19Rule = true;
            break;
    }
    if (character19Rule && CallRegistered<&flow::IsCharacter19Active>() != 0) {
        l1 = ConvertToS32Saturating(static_cast<double>(static_cast<float>(l1) * LoadFloat(0x82003F4C)));
        n = 1;
    }
    SetWord(kRuleL1, l1);
    SetWord(kRuleL2, l2);
    SetWord(kRuleL3, l3);
    SetWord(kRuleL4, l4);
    SetWord(kRuleL5, l5);

    const float fullRatio = LoadFloat(0x82007034);
    int32_t sum = 0;
    for (int i = 0; i < 2; ++i) {
        const GuestAddress f = FighterAt(i);
        const GuestAddress opponent = Load32(f + kOpponentRecordOffset);
        bool scaleSet = false;
        if (mode == flow::kGameModeVersus) {
            SetWord(f + kMatchCountOffset, n);
            const float v = LoadFloat(f + kHandicapOffset);
            if (v == 0.0f) {
                StoreFloat(f + kRatioOffset, LoadFloat(0x82011CA8));
                u = 1.0f;
            } else if (v < 0.0f) {
                StoreFloat(f + kRatioOffset, fullRatio);
                StoreFloat(f + kCountScaleOffset, 0.0f);
                scaleSet = true;
            } else {
                const float x = opponent != 0 ? LoadFloat(opponent + kHandicapOffset) : 0.0f;
                if (v < x) {
                    StoreFloat(f + kRatioOffset, v / x * fullRatio);
                    u = x;
                } else {
                    StoreFloat(f + kRatioOffset, fullRatio);
                    u = v;
                }
            }
        } else if (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus || mode == flow::kGameModeMap) {
            SetWord(f + kMatchCountOffset, opponent != 0 ? Word(opponent + kTeamCountOffset) : 0);
        } else {
            SetWord(f + kMatchCountOffset, n);
        }
        if (!scaleSet) {
            const float scale = u > 0.0f ? 1.0f / u : (u == 0.0f ? LoadFloat(0x8201377C) : 0.0f);
            StoreFloat(f + kCountScaleOffset, scale);
        }
        sum += Word(f + kMatchCountOffset);
    }
    SetWord(kCountSum, sum);
}
GUEST_ROUTINE_AT(0x821DA948, BuildModeTable);

void ResetCounterTable(GuestAddress table) {
    FillShorts(kCounterShorts, 6, -1);
    if (table == 0 || static_cast<int16_t>(Load16(table)) == -1) return;
    // Entry by entry until the next entry's id is -1; bounded by the table's
    // largest plausible length so an unterminated table cannot run away.
    constexpr int kMaxEntries = 1000;
    GuestAddress entry = table;
    for (int i = 0; i < kMaxEntries; ++i, entry += 8) {
        Store16(entry + 6, 0);
        if (static_cast<int16_t>(Load16(entry + 8)) == -1) return;
    }
    ZUK_LOG_WARN("game", "mode rules: counter table at {:#x} has no end within {} entries", table, kMaxEntries);
}
GUEST_ROUTINE_AT(0x821D9090, ResetCounterTable);

void ResetModeProgressTables() {
    FillShorts(kProgressShorts33, 33, 0);
    FillShorts(kProgressShorts99, 99, -1);
    ResetCounterTable(kCounterTableA);
    ResetCounterTable(kCounterTableB);
}
GUEST_ROUTINE_AT(0x821DACA0, ResetModeProgressTables);

void RefreshModeParameters() {
    StoreFloat(kParamA, GetModeFloatParamA());
    StoreFloat(kParamB, GetModeFloatParamB());
    const int32_t s = GetModeShortParam();
    Store16(kShortParam, static_cast<uint16_t>(s));
    Store16(kShortParam + 2, static_cast<uint16_t>(s + 1));
    Store16(kShortParam + 4, static_cast<uint16_t>(s + 1));
}
GUEST_ROUTINE_AT(0x821DC0F0, RefreshModeParameters);

void BeginGameMode(int32_t mode, int32_t flag) {
    const int16_t m = static_cast<int16_t>(mode);
    if (m == 0) return;
    Store16(kGameModeWord, static_cast<uint16_t>(m));
    if (m != 2 && m != 6) SetWord(kModeCourseWord, 0);
    SetWord(kModeFlagWord, flag);
    for (int i = 0; i < 2; ++i)
        for (uint32_t o = kModeWordsBOffset; o <= 17812; o += 4) Store32(FighterAt(i) + o, 0);
    SetWord(kClearedWord408, 0);
    SetWord(kMatchCounter, 1);
    SetWord(kStartWord3C4, 1);
    SetWord(kMatchCounterCopy, 1);
    Store16(kModeStartedWord, 1);
    Store16(kSubModeWord, 1);
    CallRegistered<&UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
    Store16(kMode14Word, 0);
    Store32(fight::kPlayerSetupTableAddress, 0);
    RefreshModeParameters();
    ResetModeProgressTables();
    FillShorts(kClearedShorts17, 17, 0);
    FillShorts(kUnsetShorts99, 99, -1);
    for (int i = 0; i < 2; ++i) {
        for (uint32_t o = kModeWordsAOffset; o <= 16644; o += 4) Store32(FighterAt(i) + o, 0);
        StoreFloat(FighterAt(i) + kModeFloatOffset, 0.0f);
    }
    CallRegistered<&InitPracticeModeState>(kPracticeModeStateAddress);
    for (int i = 0; i < 2; ++i) SetWord(FighterAt(i) + kModeWordOffset, 1);
    if (m == 6) FillShorts(kMode6Shorts, 33, 0);
    if (m == 9 || m == 10) SetWord(kClearedWord490, 0);
    if (m == 14) Store16(kMode14Word, 1);
    SetModeLimitWords();
    BuildModeTable();
    opponent::ClearCpuProgressWords(kCpuRecordA);
    opponent::ClearCpuProgressWords(kCpuRecordB);
    const bool flagSet = flag != 0;
    if (const uint32_t name = ModeNameId(m, flagSet); name != 0) WriteModeText(kNameText, name);
    if (const uint32_t sub = ModeSubNameId(m, CourseWord()); sub != 0) WriteModeText(kSubNameText, sub);
}
GUEST_ROUTINE_AT(0x821DC148, BeginGameMode);

// ---- per-frame game-mode rules -----------------------------------------------------------

namespace {

constexpr GuestAddress kModeHoldShort = 0x825A01B0;
constexpr GuestAddress kSceneStateWord = 0x825A01D8;
constexpr GuestAddress kLifeGaugeSwitch = 0x825A02E4;
constexpr GuestAddress kCountdownPhase = 0x8257DAEC;
constexpr GuestAddress kFramesSinceCue = 0x8257DAEE;
constexpr GuestAddress kSecondFrames = 0x8257DAF0;
constexpr GuestAddress kSecondsLeft = 0x8257DAF2;
constexpr GuestAddress kOptionScore = 0x8257DAF4;
constexpr GuestAddress kShownScore = 0x8257DAF8;
constexpr GuestAddress kOptionHits = 0x8257DAFC;
constexpr GuestAddress kOptionHitsOver = 0x8257DAFE;
constexpr GuestAddress kHitLevelScale = 0x8257DB00;
constexpr GuestAddress kFrameCounter = 0x825B3A88;
constexpr GuestAddress kFrameWord = 0x825B3A84;
constexpr GuestAddress kActiveCameraWord = 0x825591B4;
constexpr GuestAddress kRunningTaskWord = 0x825A8120;
constexpr GuestAddress kCueTaskName = 0x820136F0;
constexpr GuestAddress kTextScale = 0x82006828;
constexpr GuestAddress kOffsetX = 0x82577CDC;
constexpr GuestAddress kOffsetY = 0x82577CE8;

// The print routines take their format's arguments as a variadic call; their
// addresses are found once, not on every frame.
const GuestAddress& kPrint = guest::kRegisteredEntry<&framework::DebugPrint>.address;
const GuestAddress& kPrintAt = guest::kRegisteredEntry<&framework::DebugPrintAt>.address;

int16_t S16(GuestAddress a) { return static_cast<int16_t>(Load16(a)); }
void SetS16(GuestAddress a, int32_t v) { Store16(a, static_cast<uint16_t>(static_cast<int16_t>(v))); }

// The player-wide option test with mask offset m: either fighter has the option.
bool EitherPlayerHasOption(uint32_t m) {
    const uint32_t w = Load32(fight::kPlayerSetupTableAddress);
    return (w & Load32(fight::kPlayerSetupTableAddress + m)) != 0 ||
           ((w >> 16) & Load32(fight::kPlayerSetupTableAddress + 284 + m)) != 0;
}

GuestAddress RuleText(uint32_t id) { return CallRegistered<&text::LookupText>(id, Word(kLanguageWord)); }

void PrintStyle(GuestAddress format, uint32_t colour) {
    const uint64_t scale = Load64(kTextScale);
    CallGuest<void>(kPrint, format, colour, scale, scale);
}

struct HitLevel {
    uint32_t text;  // 0: the empty text
    uint32_t colour;
    GuestAddress scale;  // 0: 1.0
};

HitLevel HitLevelFor(int32_t d) {
    if (d < 10) return {0x0700007E, 0xFCFCFFFFu, 0};
    if (d < 20) return {0x07000080, 0xFCFCFFFFu, 0x82003FD0};
    if (d < 30) return {0x07000081, 0xFFCE3FFFu, 0x82006FFC};
    return {0x07000082, 0xFFCE3FFFu, 0x820007D8};
}

void ShowOptionScore() {
    const int32_t a = Word(kOptionScore);
    int32_t s = Word(kShownScore);
    if (a > s) {
        const float gap = static_cast<float>(static_cast<int64_t>(a) - s);
        int32_t step = ConvertToS32Saturating(static_cast<double>(gap * LoadFloat(0x82000950)));
        if (step < 1) step = 1;
        const int64_t next = static_cast<int64_t>(s) + step;
        s = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
        SetWord(kShownScore, s);
        if ((Load8(kFrameCounter + 3) & 7) == 0) CallRegistered<&sound::PlaySoundEffect>(int32_t{29}, 0.0f);
    }
    const float x = LoadFloat(0x82006934) + LoadFloat(kOffsetX);
    const float y = LoadFloat(0x82013720) + LoadFloat(kOffsetY);
    PrintStyle(0x82013724, 0xFFCE3FFFu);
    CallGuest<void>(kPrintAt, x, y, RuleText(0x0700008E));
    CallGuest<void>(kPrintAt, x + LoadFloat(0x8200A16C), y + LoadFloat(0x8200A3DC),
                    GuestAddress{s > 0 ? 0x82013714u : 0x8201370Cu}, RuleText(0x08000030), s);
}

void ShowOptionHits() {
    const int32_t h = S16(kOptionHits);
    const int32_t d = h - 20;
    SetS16(kOptionHitsOver, d);
    HitLevel level = d < 0 ? HitLevel{0, 0xFFC0D0FFu, 0} : HitLevelFor(d);
    const float scale = d < 0 ? 0.0f : (level.scale != 0 ? LoadFloat(level.scale) : 1.0f);
    StoreFloat(kHitLevelScale, scale);
    if (d >= 0 && (Load8(kFrameWord + 3) & 2) != 0) level.colour = 0xFF0000FFu;
    const float x = LoadFloat(0x82003D10) + LoadFloat(kOffsetX);
    const float y = LoadFloat(0x8200A034) + LoadFloat(kOffsetY);
    PrintStyle(0x82013700, level.colour);
    CallGuest<void>(kPrintAt, x, y, RuleText(0x0700007D));
    PrintStyle(0x82013724, 0xFFFFFFFFu);
    CallGuest<void>(kPrintAt, x + LoadFloat(0x82003F38), y, GuestAddress{0x820136F8}, h, int32_t{20});
    PrintStyle(0x82013700, level.colour);
    CallGuest<void>(kPrintAt, x, y + LoadFloat(0x8200A1F0) * scale,
                    level.text != 0 ? RuleText(level.text) : GuestAddress{0x82003E5C});
}

GuestAddress ActiveCamera() { return Load32(kActiveCameraWord); }

void StepOptionCountdown() {
    SetS16(kSecondFrames, S16(kSecondFrames) + 1);
    if (S16(kSecondFrames) >= 60) {
        SetS16(kSecondFrames, 0);
        const int32_t n = S16(kSecondsLeft) - 1;
        SetS16(kSecondsLeft, n);
        switch (n) {
            case 4:
                SetS16(kCountdownPhase, 0);
                break;
            case 3:
                CallRegistered<&camera::StartShake>(camera::ControllerPtr(ActiveCamera()), LoadFloat(0x82003F84), 1.0f);
                SetS16(kCountdownPhase, 1);
                SetS16(kFramesSinceCue, -1);
                StartCueMarkerTask(3);
                break;
            case 2:
                StartCueMarkerTask(2);
                break;
            case 1:
                StartCueMarkerTask(1);
                break;
            case 0:
                CallRegistered<&camera::StartShake>(camera::ControllerPtr(ActiveCamera()), LoadFloat(0x82003FB4),
                                                    LoadFloat(0x82000920));
                SetS16(kCountdownPhase, 2);
                SetS16(kSecondsLeft, 6);
                SetS16(kFramesSinceCue, -1);
                CallRegistered<&sound::PlayPositionalSound>(kFighterRecord0Address, int32_t{111}, int32_t{0},
                                                            int32_t{0}, 1.0f);
                break;
            default:
                break;
        }
    }
    SetS16(kFramesSinceCue, S16(kFramesSinceCue) + 1);
    if (S16(kCountdownPhase) == 1 && S16(kFramesSinceCue) % 8 == 0)
        CallRegistered<&sound::PlayPositionalSound>(kFighterRecord0Address, int32_t{108}, int32_t{0}, int32_t{0}, 1.0f);
}

}  // namespace

void StartCueMarkerTask(int32_t n) {
    CallRegistered<&sound::PlayCategory3Sound>(n + 1, int32_t{0});
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTask>(
        GuestPtr<framework::TaskNode>(Load32(kRunningTaskWord)), uint32_t{0}, int32_t{0}, kCueTaskName, uint32_t{0},
        GUEST_ADDRESS_OF(UpdateTimedNoticeTask), uint32_t{0});
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    Store32(node.Address() + framework::kTaskWorkOffset, static_cast<uint32_t>(n));
}
GUEST_ROUTINE_AT(0x821D9978, StartCueMarkerTask);

void UpdateGameModeRules() {
    const int16_t mode = GameMode();
    const int32_t state = Word(kSceneStateWord);
    if (mode == flow::kGameModePractice) {
        CallRegistered<&UpdatePracticeMode>(kPracticeModeStateAddress);
        const bool shown = Word(kPracticeModeStateAddress + 40) != 2 && Word(kPracticeModeStateAddress + 604) == 0 &&
                           state >= 1 && state <= 3;
        SetS16(kLifeGaugeSwitch, shown ? 1 : 0);
        return;
    }
    if (mode != flow::kGameModeMap || S16(kModeHoldShort) != 0) return;
    if (state == 2 || state == 3) {
        if (EitherPlayerHasOption(76)) ShowOptionScore();
        if (EitherPlayerHasOption(116)) ShowOptionHits();
    }
    if (state == 2 && EitherPlayerHasOption(204)) StepOptionCountdown();
}
GUEST_ROUTINE_AT(0x821D9A00, UpdateGameModeRules);

// ---- scene data and mode set-up ----------------------------------------------------------

namespace {

constexpr int32_t kSceneDataArchive = 5;
constexpr int32_t kSceneDataKindNone = 0;
constexpr int32_t kSceneDataKindIntro = 1;

GuestPtr<platform::ReadCompletion> SceneDataLoad() { return GuestPtr<platform::ReadCompletion>(kSceneDataLoadAddress); }

GuestAddress SceneDataBlock() { return flow::GetNamedArena(kSceneDataArena)->base + kSceneDataOffset; }

// The bytes behind the block's place in arena 10.
uint32_t SceneDataRoom() {
    const int32_t capacity = flow::GetNamedArena(kSceneDataArena)->capacity;
    return capacity > static_cast<int32_t>(kSceneDataOffset) ? static_cast<uint32_t>(capacity) - kSceneDataOffset : 0u;
}

constexpr int32_t kSceneDataEntries = 9;

// The entries of the scene data block that lie inside its place in arena 10;
// an entry that does not is absent (address 0, size 0).
struct SceneEntries {
    framework::OffsetTableEntry entries[kSceneDataEntries];

    SceneEntries() {
        const GuestAddress block = SceneDataBlock();
        const uint32_t room = SceneDataRoom();
        int32_t refused = 0;
        for (int32_t i = 0; i < kSceneDataEntries; ++i) {
            if (framework::LocateOffsetTableEntry(block, room, i, entries[i]) == framework::OffsetTableStatus::kOk)
                continue;
            entries[i] = {};
            ++refused;
        }
        if (refused != 0)
            ZUK_LOG_WARN("io",
                         "scene data: {} of its {} entries lie outside the {} bytes of its place; they are not used",
                         refused, kSceneDataEntries, room);
    }
    bool Has(int32_t i) const { return entries[i].address != 0; }
    GuestAddress At(int32_t i) const { return entries[i].address; }
    uint32_t Size(int32_t i) const { return entries[i].size; }
};

bool IsPlayerOnlyCharacter(int32_t c) { return c == 30 || c == 31 || c == 32; }

}  // namespace

void ApplyModeStartRules() {
    const flow::GameState& game = *flow::GetGameState();
    switch (game.gameMode) {
        case flow::kGameModePractice:
            CallRegistered<&SetPracticeFighter>(kPracticeModeStateAddress, GuestAddress(game.controllingPlayer));
            break;
        case flow::kGameModeWatch:
            GetFighterRecord(0)->controlMode = 3;
            GetFighterRecord(1)->controlMode = 3;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821D6FA0, ApplyModeStartRules);

void SetUpMode14Opponent(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    const GuestAddress record = opponent::kCpuOpponentRecordsAddress +
                                opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(f->fighterIndex & 1);
    CallRegistered<&opponent::ResetCpuControlForRound>(record);
    CallRegistered<&opponent::ClearCpuDecisionWords>(record);
    const flow::GameState& game = *flow::GetGameState();
    if (game.gameMode != flow::kGameModeMap || fighter != game.opponentFighter) return;
    const GuestPtr<FighterRecord> other = f->opponent;
    GuestStackFrame frame(20);
    GuestPtr<be<int32_t>> words = frame.Alloc<be<int32_t>>(3);
    GuestPtr<be<uint32_t>> range = frame.Alloc<be<uint32_t>>(2);
    CallRegistered<&frontend::GetCurrentOptionTriple>(other ? static_cast<int32_t>(other->progressIndex) : 0, words,
                                                      words + 1, words + 2);
    const int32_t style = words[0];
    int32_t level = words[1];
    const int32_t behaviour = words[2];
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const GuestPtr<CharacterInfoRecord> info(player ? player->link7C.Address() : GuestAddress{0});
    const int32_t alternate = info ? static_cast<int32_t>(info->alternateFlag) : -1;
    if (OptionPairFires(3) && alternate == 0) level -= 2;
    if (OptionPairFires(4) && alternate == 1) level -= 2;
    CallRegistered<&opponent::SetCpuLevel>(record, level);
    CallRegistered<&opponent::SelectCpuBehaviourSet>(record, behaviour);
    CallRegistered<&opponent::InitCpuController>(record, style);
    CallRegistered<&frontend::GetItemMarkCounters>(range, range + 1);
    CallRegistered<&opponent::SetCpuProgressCounters>(record, static_cast<int32_t>(range[0].get()),
                                                      static_cast<int32_t>(range[1].get()));
    CallRegistered<&opponent::ResetCpuWorkAreas>(record);
}
GUEST_ROUTINE_AT(0x821D6FF0, SetUpMode14Opponent);

int32_t LoadModeResources(int32_t kind) {
    platform::ReadCompletion& load = *SceneDataLoad();
    load.size = 0;
    load.finished = 1;
    flow::GameState& game = *flow::GetGameState();
    if (kind == kSceneDataKindNone && game.gameMode == flow::kGameModeArcade && game.word204 == 7)
        kind = kSceneDataKindIntro;
    int32_t file = -1;
    switch (kind) {
        case kSceneDataKindIntro: {
            const GuestPtr<FighterRecord> opp(game.opponentFighter);
            const GuestPtr<FighterRecord> player(game.controllingPlayer);
            int32_t cls = ClassifyCharacterId(opp ? static_cast<int32_t>(opp->characterId) : 0,
                                              player ? static_cast<int32_t>(player->characterId) : 0);
            if (game.word15C == 1) cls += 16;
            file = cls + 7;
            break;
        }
        case 2:
        case 3:
        case 4: {
            const GuestPtr<FighterRecord> f = GetFighterRecord(game.soloFighter & 1);
            CallRegistered<&sound::LoadSoundBank>(f.Address(), int32_t{2}, framework::GetAlternatingSceneBuffer(1));
            if (kind != 4) file = kind == 2 ? 40 : 41;
            break;
        }
        default:
            break;
    }
    if (file >= 0) {
        const uint32_t size = CallRegistered<&platform::GetArchiveMemberSize>(kSceneDataArchive, file);
        const uint64_t sectors = (uint64_t{size} + 2047u) & ~uint64_t{2047};
        if (sectors > SceneDataRoom()) {
            // The console read it past arena 10's end.
            ZUK_LOG_WARN("io", "scene data file {} of {} bytes does not fit the {} bytes of its place; not loaded",
                         file, size, SceneDataRoom());
        } else {
            load.finished = 0;
            CallRegistered<&framework::SpawnFileLoadTask>(
                static_cast<int32_t>(Load32(kSceneDataRequestAddress)), kSceneDataArchive, file, SceneDataBlock(),
                kSceneDataLoadAddress, GuestAddress{0}, int32_t{2}, uint32_t{2}, int32_t{0}, int32_t{0},
                Load32(kSceneDataRequestAddress + 4));
        }
    }
    return load.finished == 0u ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D7B50, LoadModeResources);

int32_t IsModeSceneReady() {
    const flow::GameState& game = *flow::GetGameState();
    if (game.byte12 != 0) return 1;
    if (SceneDataLoad()->finished == 0u) return 0;
    return CallRegistered<&sound::GetSoundFlagBitIndex>(GuestAddress{game.controllingPlayer}) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821D7D10, IsModeSceneReady);

void ApplyModeParameters(int32_t kind) {
    Store32(kSceneDataKindAddress, static_cast<uint32_t>(kind));
    if (kind == kSceneDataKindNone) return;
    const flow::GameState& game = *flow::GetGameState();
    const GuestPtr<FighterRecord> player(game.controllingPlayer);
    const GuestPtr<FighterRecord> opp(game.opponentFighter);
    const SceneEntries scene;
    if (kind == kSceneDataKindIntro) {
        GuestPtr<FighterRecord> x = GetFighterRecord(0), y = GetFighterRecord(1);
        if (y->characterId > x->characterId) std::swap(x, y);
        if (player && opp && IsPlayerOnlyCharacter(player->characterId)) {
            x = player;
            y = opp;
        }
        if (scene.Has(7)) sound::RequestFighterSoundData(y.Address(), 2, scene.At(7));
        if (scene.Has(8)) sound::RequestFighterSoundData(x.Address(), 2, scene.At(8));
    }
    if ((kind == 2 || kind == 3) && opp && scene.Has(3) && scene.Has(7)) {
        const int32_t savedStyle = opp->colourA;
        const uint32_t savedPart = opp->partData;
        SetFighterColourPair(opp, 19);
        CallRegistered<&LoadFighterPartData>(opp, scene.At(3), static_cast<int32_t>(scene.Size(3)), int32_t{-1},
                                             scene.At(7));
        SetFighterColourPair(opp, savedStyle);
        opp->partData = savedPart;
    }
    if (scene.Has(6) && static_cast<int32_t>(scene.Size(6)) > 0) sound::RequestSceneSoundData(scene.At(6));
    ClearGameStateShort10();
    int32_t cameraEntry = 2;
    if (kind == 4) {
        const int32_t c = player ? static_cast<int32_t>(player->characterId) : -1;
        cameraEntry = game.gameMode == flow::kGameModeMap ? 4 : (c == 3 || c == 11 || c == 22 || c == 28 ? 5 : 4);
    }
    CallRegistered<&camera::RunCameraCommand>(kFighterRecord0Address, int32_t{14}, int32_t{0}, int32_t{0},
                                              GuestAddress{0});
    if (scene.Has(cameraEntry)) CallRegistered<&camera::SetCameraWorkDataBuffer>(scene.At(cameraEntry));
    CallRegistered<&camera::ResetCameraWorkState>();
    if (const GuestAddress object = Load32(effects::kThirdDisplayObjectWord); object != 0) Store32(object + 0x68, 8);
    // The HUD's task node; without one nothing is written through 0.
    if (const GuestAddress hud = Load32(frontend::kHudTaskPointerAddress); hud != 0) Store8(hud + 0x150, 0);
    CallRegistered<&flow::PositionFightersForStage>(int32_t{-1}, int32_t{-1}, int32_t{-1});
    const GuestAddress data = scene.At(0);
    const uint32_t firstWord = scene.Has(1) && scene.Size(1) >= 4 ? Load32(scene.At(1)) : 0u;
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = GetFighterRecord(i);
        SetFighterWord10052(f.Address(), 3, data);
        f->clipBanks[11] = firstWord;
        CallRegistered<&ClearFighterWordAndReset>(f.Address());
        CallRegistered<&ResetFighterMotion>(f.Address(), int32_t{0});
        CallRegistered<&flow::PositionFightersForStage>(i, int32_t{-1}, int32_t{-1});
        CallRegistered<&ApplyFighterRoundParams>(f.Address(), 0.0f, f->rootHeight.get(), 0.0f, 0.0f);
    }
    if ((kind == 2 || kind == 3) && opp) CallRegistered<&ResetFighterForRound>(opp, player);
}
GUEST_ROUTINE_AT(0x821D7D78, ApplyModeParameters);

void ForwardToParamReset() { CallRegistered<&camera::ResetCameraWorkBlocks>(); }
GUEST_ROUTINE_AT(0x821D80D8, ForwardToParamReset);

void LoadModeDefaultsFromTable() {
    const GuestAddress entry = framework::GetOffsetTableEntry(FighterShared()->sharedFightData, 1);
    GetFighterRecord(0)->clipBanks[3] = entry;
    GetFighterRecord(1)->clipBanks[3] = entry;
    const int32_t kind = static_cast<int32_t>(Load32(kSceneDataKindAddress));
    const GuestPtr<FighterRecord> opp(flow::GetGameState()->opponentFighter);
    if ((kind == 2 || kind == 3) && opp) {
        FighterPoseBlock& block = opp->poseBlock;
        block.slotListB = 0;
        block.chainList2 = 0;
        block.mainCountB = 0;
        block.chainCountB = 0;
    }
}
GUEST_ROUTINE_AT(0x821D80E0, LoadModeDefaultsFromTable);

}  // namespace game::fight
