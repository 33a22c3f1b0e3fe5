// Character set-up and availability: which characters and entries a player may
// use, and the routines that put a character, entry and item on a fighter.
#include "game/fight/tasks/character_setup.h"

#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/match/character_tables.h"
#include "game/framework/task.h"
#include "game/doors/progress.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"

namespace game::fight {

namespace {

constexpr int32_t kReplacementCharacter = 23;  // stands in for an unavailable character
constexpr int32_t kBorrowingA = 19;
constexpr int32_t kBorrowingB = 24;
constexpr int32_t kRingSize = 25;              // the character code ring
constexpr int32_t kRelaxedFromCandidate = 26;  // after one turn the class test is dropped
constexpr int32_t kLastCandidate = 2 * kRingSize;
constexpr int32_t kEntryStatusColumn = 3;
constexpr int32_t kUnlockedEntry = 2;  // entry status 2 and up: unlocked
constexpr int32_t kNoCharacter = -1;

bool IsBorrowing(int32_t character) { return character == kBorrowingA || character == kBorrowingB; }

GuestPtr<FighterRecord> Fighter(GuestAddress fighter) { return GuestPtr<FighterRecord>(fighter); }

// A look default of the info record: -1 stands for the low half of the game
// state's look word, 0 for the character itself.
int32_t LookDefault(int16_t value, int32_t character) {
    if (value == -1) return static_cast<int16_t>(flow::GetGameState()->lookWord.get() & 0xFFFFu);
    if (value == 0) return character;
    return value;
}

// The draw task's command word: 1 ends it, so the draw is built anew.
void RebuildDrawTask(GuestPtr<framework::TaskNode> task) {
    if (task) task->command = framework::kTaskCommandEnd;
}

}  // namespace

void CommitFighterLook(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    if (!IsBorrowing(f->characterId)) return;
    SetFighterColourPair(f, kBorrowingB);
    CallRegistered<&flow::ChooseBorrowedCharacter>(fighter);
    f->thirdLoadWord = 1;
    f->loadState3 = 1;
    f->poseBlock.slotListB = 0;
    f->poseBlock.chainList2 = 0;
    f->poseBlock.mainCountB = 0;
    f->poseBlock.chainCountB = 0;
    RebuildDrawTask(f->secondDisplayTask);
}
GUEST_ROUTINE_AT(0x821C5868, CommitFighterLook);

int32_t IsVariantAvailable(int32_t character, int32_t column, int32_t skipUnlock) {
    // Departure: a negative id or column would read before the table: unavailable, as
    // ids and columns past its end are.
    if (character < 0 || character >= kAvailabilityRows || column < 0 || column >= kAvailabilityColumns) return 0;
    const GuestAddress table =
        Load8(flow::kAvailabilitySwitchAddress) != 0 ? kAvailabilityTableAddress : kAlternateAvailabilityTableAddress;
    const int32_t value = static_cast<int8_t>(Load8(table + kAvailabilityColumns * character + column));
    if (value != 0 && skipUnlock == 0 && column >= 1 && column <= 3 &&
        progress::GetCharacterUnlockStatus(character) == 0)
        return 0;
    return value;
}
GUEST_ROUTINE_AT(0x821C7F28, IsVariantAvailable);

int32_t IsSpecialCharacterA(int32_t character) { return character == 15 || character == 20 || character == 24; }
GUEST_ROUTINE_AT(0x821C7FE0, IsSpecialCharacterA);

int32_t IsAtLeast30(int32_t value) { return value >= 30; }
GUEST_ROUTINE_AT(0x821C8008, IsAtLeast30);

int32_t FindNextAvailableCharacter(int32_t code, int32_t mode, int32_t column) {
    int32_t i = flow::FindCharacterIndexByCode(code);
    // Departure: two turns of the ring at most, the second without the class test; the
    // console walked on for ever when nothing passed even then.
    for (int32_t n = 1; n <= kLastCandidate; ++n) {
        if (n == kRelaxedFromCandidate) mode = 0;
        i = i + 1 >= kRingSize ? 0 : i + 1;
        const int32_t k = flow::GetCharacterCode(i);
        if (mode == 1 || mode == 2) {
            // A code without an info record has no class: it fails both tests.
            GuestPtr<CharacterInfoRecord> r = GetCharacterInfoRecord(k);
            if (!r || r->alternateFlag != (mode == 1 ? 0 : 1)) continue;
        }
        if (IsVariantAvailable(k, column, 0) == 0) continue;
        if (column == kEntryStatusColumn && progress::GetCharacterEntryStatusA(k) < kUnlockedEntry) continue;
        return k;
    }
    return kNoCharacter;
}
GUEST_ROUTINE_AT(0x821C8020, FindNextAvailableCharacter);

int32_t IsSpecialCharacterB(int32_t character) { return IsBorrowing(character); }
GUEST_ROUTINE_AT(0x821C8138, IsSpecialCharacterB);

int32_t CountEntriesToLastUnlocked(int32_t character) {
    // The status query answers 3 for index -1, so the walk ends there at the latest.
    for (int32_t j = ReadCharacterTableEntry(character) - 1; j >= -1; --j)
        if (progress::GetEntryStatusByIndex(character, j) >= kUnlockedEntry) return j + 1;
    return 0;
}
GUEST_ROUTINE_AT(0x821C8D20, CountEntriesToLastUnlocked);

int32_t ClassifyFighterForSelect(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const flow::GameState& game = *flow::GetGameState();
    const int32_t mode = game.gameMode;
    if ((mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus || mode == flow::kGameModeMap) &&
        (f->knockOutState != 0 || game.previousState == flow::kSceneStateCountdown))
        return 3;
    if (mode == flow::kGameModeSurvival && f->controlKind != 0) return 2;
    return IsBorrowing(f->characterId) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821C8D68, ClassifyFighterForSelect);

int32_t GetCharacterSoundByte(int32_t character) {
    if (character < 0 || character >= kAvailabilityRows) return 0;
    return static_cast<int8_t>(Load8(kCharacterAltVoiceTableAddress + static_cast<uint32_t>(character)));
}
GUEST_ROUTINE_AT(0x821C9150, GetCharacterSoundByte);

void SetFighterCharacterEx(GuestAddress fighter, int32_t character, int32_t entry, int32_t item) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    const int32_t g = IsVariantAvailable(character, 0, 0) != 0 ? character : kReplacementCharacter;
    f->characterId = static_cast<int16_t>(g);
    GuestPtr<CharacterInfoRecord> r = GetCharacterInfoRecord(g);
    f->link7C = GuestPtr<FighterLinkRecord>(r.Address());
    int32_t e = 0;
    if (r) {
        f->bodyNumber = static_cast<int16_t>(LookDefault(r->lookDefaultA, g));
        SetFighterColourPair(f, LookDefault(r->lookDefaultB, g));
        f->characterNumber = static_cast<int16_t>(LookDefault(r->lookDefaultC, g));
        f->secondCharacterNumber = static_cast<int16_t>(LookDefault(r->lookDefaultD, g));
        const int32_t entries = ReadCharacterTableEntry(g);
        e = entry < entries ? entry : entries;
    }
    // Departure: without an info record the console read its look defaults near address
    // 0: the look fields keep their values and the entry is 0.
    f->appearanceSelector = static_cast<int16_t>(e);
    f->short8C = static_cast<int16_t>(item);
    f->requestedEntry = static_cast<int16_t>(e);
    f->requestedCharacter = static_cast<int16_t>(g);
    f->requestedItem = static_cast<int16_t>(item);
}
GUEST_ROUTINE_AT(0x821C9D30, SetFighterCharacterEx);

void SetFighterOptionWords(GuestAddress fighter, int32_t first, int32_t second, int32_t third) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    if (second == -1) second = first;
    if (third == -1) third = first;
    if (IsPartUpdateBlocked(f) != 0) {
        third = 0;
        if (IsBorrowing(f->characterId)) second = 0;
    }
    f->displayEnableMain = static_cast<uint32_t>(first);
    f->displayEnableSecond = static_cast<uint32_t>(second);
    f->sharedViewFlag = static_cast<uint32_t>(third);
}
GUEST_ROUTINE_AT(0x821C9E88, SetFighterOptionWords);

void SetFighterLook(GuestAddress fighter, int32_t character, int32_t entry, int32_t item) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    if (item == -1) item = f->short8C;
    if (f->requestedCharacter == character && f->requestedEntry == entry && f->requestedItem == item) return;
    if (character == -1) return;
    f->characterId = static_cast<int16_t>(character);
    SetFighterCharacterEx(fighter, character, entry, item);
    f->loadState1 = 1;
    RebuildDrawTask(f->mainDisplayTask);
    f->loadState3 = 1;
    SetFighterOptionWords(fighter, 0, -1, -1);
    f->lookApplied = 1;
}
GUEST_ROUTINE_AT(0x821CB730, SetFighterLook);

void SetFighterLookAndCommit(GuestAddress fighter, int32_t character, int32_t entry) {
    SetFighterLook(fighter, character, entry, -1);
    CommitFighterLook(fighter);
}
GUEST_ROUTINE_AT(0x821CCF00, SetFighterLookAndCommit);

void RunFighterSelectStep(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    switch (ClassifyFighterForSelect(fighter)) {
        case 1:
            CommitFighterLook(fighter);
            return;
        case 2:
            f->characterId = static_cast<int16_t>(CallRegistered<&flow::ResolveRandomSelections>(
                fighter + static_cast<GuestAddress>(offsetof(FighterRecord, appearanceSelector))));
            break;
        case 3:
            CallRegistered<&flow::ApplyTeamMember>(fighter, static_cast<int32_t>(f->opponent->progressIndex));
            break;
        default:
            return;
    }
    SetFighterLook(fighter, f->characterId, f->appearanceSelector, -1);
    CommitFighterLook(fighter);
}
GUEST_ROUTINE_AT(0x821CD388, RunFighterSelectStep);

}  // namespace game::fight
