// The fighter setters the scene flow and the selection screens call between
// fights: control sides, the progress counters, the two lists of beaten
// opponents the match HUD shows, the life gauge hand-off and the face
// controller's default mode.
#include "game/fight/tasks/fighter_setters.h"

#include <cstring>

#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr int32_t kShownHistoryEntries = 7;
constexpr int32_t kBorrowingCharacter = 19;  // the list keeps its borrowed character
constexpr int32_t kLifeStateOut = 3;
constexpr int32_t kFaceControlFlowMode = flow::kFlowModeMatch;
constexpr int kOptionVariable3 = 3, kVariable14 = 14, kVariable15 = 15, kVariable27 = 27;

GuestPtr<FighterRecord> Fighter(GuestAddress fighter) { return GuestPtr<FighterRecord>(fighter); }

GuestPtr<FighterListBlock> ListA(GuestAddress fighter) {
    return GuestPtr<FighterListBlock>(fighter + static_cast<GuestAddress>(offsetof(FighterRecord, listA)));
}
GuestPtr<FighterListBlock> ListB(GuestAddress fighter) {
    return GuestPtr<FighterListBlock>(fighter + static_cast<GuestAddress>(offsetof(FighterRecord, listB)));
}

// The option test of the fighter with a mask word of its set-up entry.
bool PassesOption(const FighterRecord& f, be<uint32_t> PlayerSetupEntry::*mask) {
    const int32_t i = f.fighterIndex & 1;
    return (PlayerSetupMask(f.fighterIndex) & (GetPlayerSetupTable()->entries[i].*mask)) != 0;
}

bool IsPlayerFighter(GuestPtr<FighterRecord> f) { return flow::GetGameState()->controllingPlayer == f.Address(); }

}  // namespace

void SetFighterWord10052(GuestAddress fighter, int32_t k, uint32_t value) {
    Store32(fighter + static_cast<GuestAddress>(offsetof(FighterRecord, clipBanks)) + 4u * static_cast<uint32_t>(k),
            value);
}
GUEST_ROUTINE_AT(0x821C58E8, SetFighterWord10052);

int32_t PickFighterAuxMode(GuestPtr<FighterRecord> fighter) {
    const FighterRecord& f = *fighter;
    const flow::GameState& game = *flow::GetGameState();
    if (flow::GetModeControl()->currentMode != kFaceControlFlowMode) return 1;
    const int32_t t = f.knockOutState;
    const int32_t ch = f.characterId;
    if (game.matchPhase != 2) {
        if (t == 1 || t == kLifeStateOut) return 5;
        if (game.short0A != 0) {
            if (PassesOption(f, &PlayerSetupEntry::drain)) return 5;
            if (PassesOption(f, &PlayerSetupEntry::feed)) return 2;
        }
        if (f.byteVariables[kOptionVariable3] != 0) {
            if (f.word153C != 0 || t != 0) return 5;
            if (ch == 11) return 3;
            if (ch == 13 || ch == 22) return 4;
            if (ch == 23) return 14;
        }
        if (game.sceneState == flow::kSceneStateGameEnd && IsPlayerFighter(fighter)) return 5;
        if (f.byteVariables[kVariable27] != 0) return 6;
        if (f.byteVariables[kVariable15] != 0) return 4;
        if (f.byteVariables[kVariable14] != 0) return 5;
    }
    if (IsModeOneSubSeven() != 0) {
        switch (ch) {
            case 13:
            case 26:
            case 11:
                return 6;
            case 20:
            case 3:
                return 2;
            case 22:
                return 3;
            case 12:
                return IsPlayerFighter(fighter) ? 6 : 2;
            case 1:
            case 4:
                return 4;
            default:
                return 1;
        }
    }
    if (f.opponent->knockOutState == 0) return 1;
    switch (ch) {
        case 3:
        case 13:
        case 23:
        case 26:
            return 2;
        case 6:
        case 22:
            return 3;
        default:
            return 1;
    }
}
GUEST_ROUTINE_AT(0x821C6800, PickFighterAuxMode);

void MarkFighterLifeGaugeOut(GuestAddress fighter) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    // Departure: the console went through the HUD word and the gauge element unchecked;
    // without a HUD (the task pool had no node for it) only the HUD's part is skipped.
    const GuestAddress hud = frontend::HudTaskPointer();
    const GuestAddress gauge =
        hud != 0 ? GuestPtr<frontend::HudTask>(hud)->sidePanels[f->fighterIndex & 1].Address() : 0;
    if (f->knockOutState != 0 && gauge != 0) {
        if (GuestPtr<frontend::SpriteTask> pulse = GuestPtr<frontend::SidePanel>(gauge)->pulse) pulse->pulse.mode = 1;
    }
    if (f->knockOutState == kLifeStateOut) {
        if (flow::GetGameState()->short134 != 0 && gauge != 0)
            CallRegistered<&frontend::ShowHealthChange>(gauge, uint32_t{0}, int32_t{kLifeStateOut}, uint32_t{0},
                                                        uint32_t{0}, uint32_t{0}, 0.0f);
        f->shownLife = 0.0f;
    }
}
GUEST_ROUTINE_AT(0x821C6FD8, MarkFighterLifeGaugeOut);

void AddFighterCounter(GuestAddress fighter, int32_t n) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    f->progressIndex = static_cast<int16_t>(f->progressIndex + n);
    // The total beside the rounds won moves with them; the rounds needed
    // (progressCount) stay, so a match can be won.
    f->progressTotal1554 = f->progressTotal1554 + n;
    const GuestAddress hud = frontend::HudTaskPointer();
    if (hud == 0) return;  // no HUD: only the counters move
    if (n < 0) CallRegistered<&frontend::SetHudWinCount>(hud, f->fighterIndex, f->progressIndex);
    for (int32_t k = 0; k < n; ++k) CallRegistered<&frontend::AddHudWin>(hud, f->fighterIndex);
}
GUEST_ROUTINE_AT(0x821C7088, AddFighterCounter);

void ClearFighterBlock19272(GuestAddress fighter) { std::memset(&*ListA(fighter), 0, sizeof(FighterListBlock)); }
GUEST_ROUTINE_AT(0x821C7108, ClearFighterBlock19272);

void ClearFighterBlock19312(GuestAddress fighter) { std::memset(&*ListB(fighter), 0, sizeof(FighterListBlock)); }
GUEST_ROUTINE_AT(0x821C7140, ClearFighterBlock19312);

void ClearFighterList19312Entries(GuestAddress fighter) {
    FighterListBlock& list = *ListB(fighter);
    std::memset(list.entries, 0, sizeof list.entries);
    list.entryCount = 0;
}
GUEST_ROUTINE_AT(0x821C7178, ClearFighterList19312Entries);

void SendFighterListToHud(GuestAddress fighter, GuestPtr<FighterListBlock> list) {
    const GuestAddress hud = frontend::HudTaskPointer();
    if (fighter == 0 || hud == 0) return;
    // Departure: the console used the row word unchecked; without a row there is nothing to show.
    const GuestAddress row = GuestPtr<frontend::HudTask>(hud)->historyRow.Address();
    if (row == 0) return;
    const int32_t side = Fighter(fighter)->fighterIndex;
    CallRegistered<&frontend::ClearHistoryRow>(row);
    CallRegistered<&frontend::SetHistoryRowSide>(row, side);
    const int32_t count = list->entryCount;
    const int32_t shown = count < kShownHistoryEntries ? count : kShownHistoryEntries;
    for (int32_t i = 0; i < shown; ++i)
        CallRegistered<&frontend::PushHistoryIcon>(row, static_cast<int8_t>(list->entries[i]));
    GuestPtr<frontend::HistoryRow>(row)->count = count;
}
GUEST_ROUTINE_AT(0x821C71A8, SendFighterListToHud);

void SendFighterListA(GuestAddress fighter) { SendFighterListToHud(fighter, ListA(fighter)); }
GUEST_ROUTINE_AT(0x821C7240, SendFighterListA);

void SendFighterListB(GuestAddress fighter) { SendFighterListToHud(fighter, ListB(fighter)); }
GUEST_ROUTINE_AT(0x821C7248, SendFighterListB);

void SetFighterControlKind(GuestAddress fighter, int32_t kind) {
    GuestPtr<FighterRecord> f = Fighter(fighter);
    flow::GameState& game = *flow::GetGameState();
    if ((game.gameMode == flow::kGameModeShowcase || game.gameMode == flow::kGameModeViewer) && kind == 1) kind = 2;
    f->controlKind = static_cast<uint8_t>(kind);
    GuestPtr<FighterRecord> opponent = f->opponent;
    if (kind == 0 && opponent->controlKind == 0) {
        game.byte12 = 1;  // both fighters player-controlled
        return;
    }
    game.byte12 = 0;
    GuestPtr<FighterRecord> computer = kind != 0 ? f : opponent;
    GuestPtr<FighterRecord> player = kind != 0 ? opponent : f;
    game.opponentFighter = computer.Address();
    game.controllingPlayer = player.Address();
    game.soloFighter = player->fighterIndex;
    game.computerSide = static_cast<uint8_t>(computer->fighterIndex);
    computer->humanControlled = 0;
}
GUEST_ROUTINE_AT(0x821C78C0, SetFighterControlKind);

void PushOpponentToFighterList(GuestAddress fighter, GuestPtr<FighterListBlock> list) {
    FighterListBlock& b = *list;
    b.pushCount = static_cast<int16_t>(b.pushCount + 1);
    b.entryCount = static_cast<int16_t>(b.entryCount + 1);
    std::memmove(b.entries + 1, b.entries, sizeof b.entries - 1);  // the oldest entry drops out
    const FighterRecord& opponent = *Fighter(fighter)->opponent;
    uint8_t id = static_cast<uint8_t>(opponent.characterId & 0xFF);
    if (id == kBorrowingCharacter) id = static_cast<uint8_t>(opponent.colourA & 0xFF);
    b.entries[0] = id;
    SendFighterListToHud(fighter, list);
}
GUEST_ROUTINE_AT(0x821CAC98, PushOpponentToFighterList);

void PushOpponentToListA(GuestAddress fighter) { PushOpponentToFighterList(fighter, ListA(fighter)); }
GUEST_ROUTINE_AT(0x821CAD00, PushOpponentToListA);

void PushOpponentToListB(GuestAddress fighter) { PushOpponentToFighterList(fighter, ListB(fighter)); }
GUEST_ROUTINE_AT(0x821CAD08, PushOpponentToListB);

int32_t IsModeOneSubSeven() {
    const flow::GameState& game = *flow::GetGameState();
    return game.gameMode == flow::kGameModeArcade && game.boutNumber == 7;
}
GUEST_ROUTINE_AT(0x821D8198, IsModeOneSubSeven);

}  // namespace game::fight
