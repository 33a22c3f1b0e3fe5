// The game-state accessors and the small match questions.
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"

#include "game/records/fighter_record.h"
#include "guest/machine.h"

namespace game::framework {

// The pause word's reader is inline beside the game state; it is registered here.
GUEST_ROUTINE_AT(0x821D6398, GetFieldAt32);

namespace {

GuestPtr<flow::GameState> Block(GuestAddress block) { return flow::GameStateOfSceneKindWord(block); }

// The side word an index byte names: +8 + 4 b, so b = -1 is the hold word.
GuestAddress SideWord(GuestAddress block, GuestAddress indexByte) {
    const int32_t b = static_cast<int8_t>(Load8(indexByte));
    return block + static_cast<uint32_t>(8 + 4 * b);
}

}  // namespace

GUEST_ROUTINE_AT(0x821D63A0, GetFieldAt32OrFlags);

int32_t OrFieldsAt4To12(GuestAddress block) {
    GuestPtr<flow::GameState> b = Block(block);
    return b->hold | b->sideStates[0] | b->sideStates[1];
}
GUEST_ROUTINE_AT(0x821D63D0, OrFieldsAt4To12);

void SetGameStateFighterFlag(GuestAddress block, GuestAddress indexByte) { Store32(SideWord(block, indexByte), 1); }
GUEST_ROUTINE_AT(0x821D6B50, SetGameStateFighterFlag);

void ClearGameStateFighterFlag(GuestAddress block, GuestAddress indexByte) { Store32(SideWord(block, indexByte), 0); }
GUEST_ROUTINE_AT(0x821D6B70, ClearGameStateFighterFlag);

void SetModeFlagBits(GuestAddress block, int32_t value) {
    GuestPtr<flow::GameState> b = Block(block);
    b->extraHold = value;
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        uint8_t hold = static_cast<uint8_t>(b->extraHold.get());
        if (b->sceneKind != 2) hold |= f->holdRequest | static_cast<uint8_t>(b->pauseWord.get());
        f->holdFlag = hold;
    }
}
GUEST_ROUTINE_AT(0x821D6B90, SetModeFlagBits);

int32_t GetFieldAt40(GuestAddress block) { return Block(block)->extraHold; }
GUEST_ROUTINE_AT(0x821D6C30, GetFieldAt40);

void SetGameStateShort1D2(int32_t value) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    game->short22 = static_cast<int16_t>(value);
    game->word1F0 = value;
}
GUEST_ROUTINE_AT(0x821D6F70, SetGameStateShort1D2);

void SetGameSubMode(int32_t value) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    game->boutNumber = static_cast<int16_t>(value);
    game->word204 = value;
}
GUEST_ROUTINE_AT(0x821D6F88, SetGameSubMode);

int32_t IsFinalMatchReached() {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    switch (game->gameMode.get()) {
        case flow::kGameModeSurvival:
            if (game->modeSetB != 0) return 0;
            return (f0->active != 0 && f0->characterId == 19) || (f1->active != 0 && f1->characterId == 19);
        case flow::kGameModePractice:
            return 0;
        default:
            return f0->progressIndex >= f0->progressCount - 1 && f1->progressIndex >= f1->progressCount - 1;
    }
}
GUEST_ROUTINE_AT(0x821D8220, IsFinalMatchReached);

uint32_t GetGameStateField() { return static_cast<uint32_t>(flow::GetGameState()->word21C.get()); }
GUEST_ROUTINE_AT(0x821D8298, GetGameStateField);

int32_t WrapIntoRange(int32_t n, int32_t hi, int32_t lo) {
    if (n <= hi) return n;
    return lo + guest::RemS32(n - hi - 1, hi - lo + 1);
}
GUEST_ROUTINE_AT(0x821D8330, WrapIntoRange);

int32_t TestRecordFlags120(GuestAddress fighter) {
    if (fighter == 0)
        return fight::GetFighterRecord(0)->nameEntryState >= 1 || fight::GetFighterRecord(1)->nameEntryState >= 1;
    return GuestPtr<fight::FighterRecord>(fighter)->nameEntryState >= 1;
}
GUEST_ROUTINE_AT(0x821D8790, TestRecordFlags120);

int32_t IsPlayerRanked() {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    GuestPtr<fight::FighterRecord> player(game->controllingPlayer.get());
    // Departure: with no controlling player the
    // console reads the rank from low memory; here nobody is ranked.
    if (!player) return 0;
    const int32_t rank = player->shownRank;
    if (rank > 19) return 0;
    const int16_t mode = game->gameMode;
    if (mode == flow::kGameModeTimeAttack || mode == flow::kGameModeTeam) return rank == 0;
    return rank >= 0;
}
GUEST_ROUTINE_AT(0x821D87E0, IsPlayerRanked);

int32_t GetGameStateWord1230() { return static_cast<int32_t>(Load32(kMenuHostFlagAddress)); }
GUEST_ROUTINE_AT(0x821D91C8, GetGameStateWord1230);

}  // namespace game::framework
