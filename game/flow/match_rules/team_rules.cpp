// The teams of game mode 4: the computer fighter's team drawn from the image's
// team tables, members that look alike redrawn, and the team members set and
// applied.
#include "game/flow/match_rules/team_rules.h"

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match_rules/match_rules_internal.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "game/flow/scene_records.h"
#include "game/framework/random.h"
#include "zuk/log.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/practice/practice_marker.h"
#include "standins/crt/format.h"
#include "game/camera/camera_work.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

constexpr uint8_t kUnplayed = 0xFF;
constexpr int32_t kStageKindTeamRestart = 11;

int32_t DrawEntry(int32_t character) { return Draw(static_cast<float>(fight::CountEntriesToLastUnlocked(character))); }

int32_t CountTeamRecords(GuestAddress table) {
    int32_t n = 0;
    while (n < kMaxTeamRecords && GuestPtr<TeamRecord>(table + 8u * static_cast<uint32_t>(n))->members[0] != -1) ++n;
    return n;
}

int32_t TeamCount(GuestPtr<FighterRecord> f) {
    const int32_t n = f->progressTotal;
    return n < 0 ? 0 : (n > fight::kTeamMembers ? fight::kTeamMembers : n);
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
        fight::TeamMember& m = f->teamMembers[j];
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
        fight::TeamMember& m = f->teamMembers[i];
        for (int32_t j = 0; j < TeamCount(o); ++j) {
            const fight::TeamMember& q = o->teamMembers[j];
            if (m.character != q.character || m.entry != q.entry) continue;
            if (prevChar == m.character) {
                m.entry = static_cast<int16_t>(prevEntry);
            } else {
                int32_t entry = m.entry;
                for (int32_t d = 0; d < kMaxSelectionDraws && entry == q.entry; ++d) entry = DrawEntry(m.character);
                if (entry == q.entry) {
                    // One entry only: the first other entry there is, else it stays.
                    const int32_t g = fight::CountEntriesToLastUnlocked(m.character);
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
            m.item = static_cast<int16_t>(
                fight::IsSpecialCharacterB(m.character) != 0 ? 1 : SelectEntriesForMode(m.character));
    }
}
GUEST_ROUTINE_AT(0x821DBF00, ResolveTeamDuplicates);

void ClearTeam(GuestAddress fighter) {
    const GuestPtr<FighterRecord> f(fighter);
    f->progressTotal = 0;
    for (fight::TeamMember& m : f->teamMembers) {
        m.character = -1;
        m.entry = -1;
        m.item = -1;
        m.unplayed = kUnplayed;
    }
}
GUEST_ROUTINE_AT(0x821D9038, ClearTeam);

void ResetTeamMemberFlags(GuestAddress fighter) {
    for (fight::TeamMember& m : GuestPtr<FighterRecord>(fighter)->teamMembers) {
        m.unplayed = kUnplayed;
        m.byte7 = 0;
    }
}
GUEST_ROUTINE_AT(0x821D9068, ResetTeamMemberFlags);

void SetTeamMember(GuestAddress fighter, int32_t member, int32_t character, int32_t entry, int32_t item) {
    if (member < 0 || member >= fight::kTeamMembers) {
        ZUK_LOG_WARN("game", "team member {} refused: the team holds {}", member, fight::kTeamMembers);
        return;
    }
    fight::TeamMember& m = GuestPtr<FighterRecord>(fighter)->teamMembers[member];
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
    if (member < 0 || member >= fight::kTeamMembers) {
        ZUK_LOG_WARN("game", "team member {} refused: the team holds {}", member, fight::kTeamMembers);
        return;
    }
    const fight::TeamMember& m = f->teamMembers[member];
    f->characterId = m.character;
    f->appearanceSelector = m.entry;
    f->short8C = m.item;
}
GUEST_ROUTINE_AT(0x821D9110, ApplyTeamMember);

void ResetTeamProgress() {
    if (flow::CurrentStage()->stageKind == kStageKindTeamRestart)
        CallRegistered<&progress::SelectStage>(CallRegistered<&ChooseMatchStage>(int32_t{-1}), int32_t{0});
    for (int32_t i = 0; i < 2; ++i) {
        const GuestPtr<FighterRecord> f = fight::GetFighterRecord(i);
        f->opponent->progressIndex = 0;
        f->progressIndex = 0;
        for (fight::TeamMember& m : f->teamMembers) m.unplayed = kUnplayed;
        fight::RunFighterSelectStep(f.Address());
    }
}
GUEST_ROUTINE_AT(0x821DC038, ResetTeamProgress);

}  // namespace game::flow
