// The match start and the routines that ready a joining player's match.
#include "game/flow/match/match_start.h"

#include "game/camera/camera_commands.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/progress/presence.h"
#include "game/flow/match/mode_start.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/opponent/cpu_records.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_session.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

constexpr uint32_t kStartBit = 0x8000;

// Departure: clears the start button in a pad's held and pressed words. A side of -1
// stored as a fighter's pad byte would clear the start bit in memory before
// the pad records: only a pad of the block is touched (a deliberate
// difference from the console).
void SpendStartPress(int32_t pad) {
    GuestPtr<input::PadInputRecord> record = input::BlockPadRecord(pad);
    if (!record) return;
    record->pressed = record->pressed & ~kStartBit;
    record->held = record->held & ~kStartBit;
}

// Makes a joining player's fighter the match's second player: two players,
// no attract, the selection starts of both fighters, the opponent handed to
// the computer, a fresh match progress and the pad frame counter noted. A
// challenger also sends the game to the selection mode.
void SeatJoiningPlayer(GuestAddress fighter, bool toSelection, int32_t opponentKind, int32_t opponentMode) {
    GuestPtr<fight::FighterRecord> f(fighter);
    GameState& game = *GetGameState();
    game.playerCount = 2;
    game.attractFlag = 0;
    Store16(fight::kFighterRecord0Address + kFighterSlotShort146, 0);
    Store16(fight::kFighterRecord0Address + kFighterSlotShort144, 22);
    Store16(fight::kFighterRecord1Address + kFighterSlotShort146, 1);
    Store16(fight::kFighterRecord1Address + kFighterSlotShort144, 21);
    if (toSelection) RequestModeChange(kFlowModeChallengerEntry, 30);
    if (GuestAddress opponent = f->opponent.Address()) {
        fight::SetFighterControlKind(opponent, opponentKind);
        GuestPtr<fight::FighterRecord>(opponent)->controlMode = opponentMode;
        Store32(opponent + kFighterWord84, 1);
    }
    game.fighterE0 = fighter;
    game.playerSideCopy = static_cast<uint8_t>(f->fighterIndex);
    SetMatchPhase(0);
    ResetMatchProgress();
    GetModeWorkBlock()->matchWordCopy = static_cast<int32_t>(static_cast<uint32_t>(input::PadTime()->frameCounter));
}

void BookCharacters(int32_t mode) {
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        if (f->controlKind != 0) continue;
        int32_t character = f->characterId;
        if (progress::GetCharacterUnlockStatus(character) >= 2) {
            progress::SetCharacterUnlockStatus(character, -1);
            progress::SetEntryStatusByIndex(character, f->appearanceSelector, -1);
        }
        if (mode == kGameModeShowcase) progress::SetCharacterEntryStatusA(character, -1);
        if (mode == kGameModeViewer) progress::SetCharacterEntryStatusB(character, -1);
        switch (mode) {
            case kGameModeTeam:
            case kGameModeTeamVersus: {
                int32_t n = FighterHistoryEntries(f.Address());
                for (int32_t j = 0; j < n; ++j) {
                    int16_t id = static_cast<int16_t>(Load16(f.Address() + kFighterHistory + 8 * j));
                    CountCharacterSelection(kPlayRecordAddress, side, id);
                }
                break;
            }
            case kGameModeMap:
                CountCharacterSelection(kPlayRecordAddress, side, CallRegistered<&frontend::GetSettingsCodeByte>());
                break;
            case kGameModeShowcase:
            case kGameModeWatch:
            case kGameModeViewer:
                break;
            default:
                CountCharacterSelection(kPlayRecordAddress, side, character);
                break;
        }
    }
}

void StartPeerDisplays(GuestPtr<framework::TaskNode> task) {
    GuestAddress manager = online::GetOnlineManager();
    if (GuestAddress session = online::GetSessionRecord(manager)) {
        GuestAddress peers = Load32(session + 4);
        for (int32_t side = 0; side < 2; ++side) {
            GuestPtr<framework::TaskNode> node = framework::SpawnTask(task, 0, 0, 0, 0, 0, 0);
            GuestAddress result = 0;
            if (node) {
                const GuestAddress block = Load32(kOffsetTableBlockWordAddress);
                GuestAddress entry = framework::GetOffsetTableEntry(block, 1);
                // The entry's own size bounds the plate's texture set; a reversed entry bounds nothing.
                uint32_t entryBytes = framework::GetOffsetTableEntrySize(block, 1);
                if (static_cast<int32_t>(entryBytes) < 0) entryBytes = 0;
                GuestStackFrame frame(16);
                GuestPtr<be<float>> floats = frame.Alloc<be<float>>(4);
                floats[0] = LoadFloat(kPeerDisplayX[side]);
                floats[1] = LoadFloat(kPeerDisplayY);
                floats[2] = 0.0f;
                floats[3] = 1.0f;
                // Departure: a session without its peer list names no peer instead of reading the null page.
                GuestAddress peer = peers != 0 ? Load32(peers + 4 * static_cast<uint32_t>(side)) : 0;
                result = CallRegistered<&frontend::InitNamePlate>(
                    node.Address(), entry, floats.Address(),
                    fight::GetFighterRecord(side).Address() + kFighterPeerDisplayBlock, side == 0 ? 1u : 0u, peer,
                    entryBytes);
            }
            Store32(kPeerDisplayAddress[side], result);
        }
    }
    Store8(kSessionStatusByteAddress, static_cast<uint8_t>(online::IsLocalSessionHost(manager)));
}

}  // namespace

GuestAddress StartFightHud(GuestPtr<framework::TaskNode> parent) {
    const int32_t mode = GetGameState()->gameMode;
    GuestPtr<framework::TaskNode> hud = framework::SpawnTask(parent, 0, 1, 0, 0, 0, 0);
    if (hud) hud->descriptor = framework::kGenericTaskDescriptorAddress;
    Store32(frontend::kHudTaskPointerAddress, hud.Address());
    if (!hud) return 0;
    if (mode == kGameModeTeam || mode == kGameModeTeamVersus || mode == kGameModeMap) {
        CallRegistered<&frontend::BuildHud>(hud.Address(), 1);
        SendFighterPairListsToScreenModule();
    } else {
        CallRegistered<&frontend::BuildHud>(hud.Address(), 0);
    }
    GuestPtr<frontend::HudTask>(hud.Address())->shown = 0;
    return hud.Address();
}

void StartMatchMode() {
    GuestPtr<framework::TaskNode> task = framework::Scheduler()->current;
    GetModeControl()->modeTask = task;
    // Scene-bound tasks spawn under the match's task; the mode manager clears
    // the word when it replaces the mode task.
    Store32(kSceneParentTaskAddress, task.Address());
    SetupModeMemoryLayout(4);
    FinishEventStream(task.Address());
    SetMatchPhase(2);
    fight::ApplyModeStartRules();
    SetInputReleaseFlag();
    camera::SetupMatchCamera(1);
    CallRegistered<&progress::LoadOffsetTableFloats>(int32_t{1}, 0.0f, 0.0f);
    LayoutReplayBuffers();

    GameState& game = *GetGameState();
    const int32_t mode = game.gameMode;
    StartFightHud(task);

    if (game.attractFlag != 0) {
        StartMatch();
    } else {
        if (mode == kGameModeMap) StartMatch();
        progress::SetStateFlag1AA();
        progress::SetPlayFlag();
        BookCharacters(mode);
    }
    if (mode == kGameModeOnline) StartPeerDisplays(task);
}
GUEST_ROUTINE_AT(0x821BA010, StartMatchMode);

void PrepareGameModeTwelve(int32_t restart, int32_t keepMode) {
    GameState& game = *GetGameState();
    if (restart != 0) {
        game.restartWord = 1;
        game.restartFrames = 0;
    }
    if (keepMode != 0) {
        game.word160 = 1;
        return;
    }
    int32_t mode = game.gameMode;
    if (mode != kGameModeVersus && mode != kGameModeTeamVersus && mode != kGameModeChallenger) {
        GuestAddress first = game.opponentFighter;
        GuestAddress second = game.controllingPlayer;
        // Without both records of the match there is nothing to copy between them.
        if (first != 0 && second != 0) {
            Store32(first + kFighterMatchFlags, Load32(first + kFighterMatchFlags) | kStartBit);
            for (uint32_t i = 0; i < kFighterMatchSettingsSize; i += 4)
                Store32(first + kFighterMatchSettings + i, Load32(second + kFighterMatchSettings + i));
        }
        flow::SaveMatchSelections();
        game.gameMode = kGameModeChallenger;
        CallRegistered<&BuildModeTable>();
    }
    Store32(fight::kFighterRecord0Address + kFighterWord84, 1);
    Store32(fight::kFighterRecord1Address + kFighterWord84, 1);
    SetSceneKindForMode(kSceneKindWordAddress, 0);
    SetSceneKindForMode(kSceneKindWordAddress, restart != 0 ? 3 : 2);
}
GUEST_ROUTINE_AT(0x821D1818, PrepareGameModeTwelve);

void PrepareFighterPairForMatch(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f(fighter);
    SpendStartPress(f->padNumber);
    Store32(fighter + kFighterWord19420, 2);
    fight::SetFighterControlKind(fighter, 0);
    f->controlMode = 1;
    Store32(fighter + kFighterMatchFlags, 0);
    Store32(fighter + kFighterSecondMatchCount, 0);
    Store32(fighter + kFighterMatchCount, 0);
    Store32(fighter + kFighterWord84, 1);
    Store16(fighter + kFighterSetupValue, 1);
    fight::ClearFighterBlock19312(fighter);
    fight::ClearFighterBlock19272(fighter);

    GameState& game = *GetGameState();
    game.word258 = 0;
    Store32(fighter + kFighterWord5432, 0);
    SeatJoiningPlayer(fighter, false, 3, 1);
    if (game.restartWord == 0) AssignPlayerSides();
}
GUEST_ROUTINE_AT(0x821D1918, PrepareFighterPairForMatch);

// ---- the player hand-over and the match progress reset ----

namespace {

constexpr GuestAddress kContinueToSelectionAddress = kGameStateAddress + offsetof(GameState, defeatsByCharacter) + 72;
constexpr uint32_t kCpuRecordSize = 9504;
constexpr uint32_t kFighterMenuWord = 120;
constexpr uint32_t kFighterCpuRecordIndex = 136;

}  // namespace

void AssignPlayerToFighter(GuestAddress fighter, int32_t pad, int32_t silent) {
    ModeControl& control = *GetModeControl();
    if (control.currentMode == kFlowModeTitle && static_cast<int32_t>(Load32(progress::kActiveUserIndexAddress)) != pad)
        return;
    if (silent == 0) sound::PlaySoundEffect(10, 0.0f);
    GuestPtr<fight::FighterRecord> f(fighter);
    if (pad != -1) {
        SpendStartPress(pad);
        SpendStartPress(f->padNumber);
    }
    Store32(fighter + kFighterWord19420, 2);
    fight::SetFighterControlKind(fighter, 0);
    f->controlMode = 1;
    Store32(fighter + kFighterWord84, 1);

    GameState& game = *GetGameState();
    if (Load32(fighter + kFighterTally) != 0) {
        // A continue.
        Store32(fighter + kFighterWord19420, 3);
        sound::StopPlayerSounds(0, 2, 0);
        sound::StopPlayerSounds(1, 2, 0);
        if (game.sceneState == kSceneStateCountdown) {
            Store32(fighter + kFighterMatchFlags, Load32(fighter + kFighterMatchFlags) + 1);
            if (Load32(kContinueToSelectionAddress) != 0) {
                Store32(fighter + kFighterWord19420, 2);
                StartFightersForMatch(2, -1);
            } else {
                if (game.gameMode == kGameModeTeam) CallRegistered<&flow::ResetTeamProgress>();
                Store32(fighter + kFighterWord84, static_cast<uint32_t>(-1));
                SetSceneState(kSceneStateTransition, kSceneStateFighterEntrance);
            }
            // Departure: the byte names the other fighter's side; a value past the two
            // records counts nothing rather than writing into the data after them.
            uint8_t cpu = Load8(fighter + kFighterCpuRecordIndex);
            if (cpu < 2) opponent::CountCpuWin(opponent::kCpuControlRecordAddress + kCpuRecordSize * cpu);
        } else {
            PrepareGameModeTwelve(control.currentMode != kFlowModeSelection ? 1 : 0, 0);
            fight::ClearFighterBlock19272(fighter);
            fight::ClearFighterBlock19312(fighter);
            game.word258 = 0;
            Store32(fighter + kFighterWord5432, 0);
        }
    } else {
        // A fresh player.
        Store32(fighter + kFighterMatchFlags, 0);
        Store32(fighter + kFighterSecondMatchCount, 0);
        Store32(fighter + kFighterMatchCount, 0);
        Store16(fighter + kFighterSetupValue, 1);
        fight::ClearFighterBlock19312(fighter);
        fight::ClearFighterBlock19272(fighter);
        game.word258 = 0;
        Store32(fighter + kFighterWord5432, 0);
        if (game.playerCount == 2) {
            bool samePads = input::PadTime()->frameCounter == static_cast<uint32_t>(GetModeWorkBlock()->matchWordCopy);
            int32_t restart = samePads && f->fighterIndex != 0 ? 0 : (control.currentMode == kFlowModeMatch ? 1 : 0);
            PrepareGameModeTwelve(restart, 0);
            if (pad != -1) {
                f->humanControlled = 1;
                f->padNumber = static_cast<int8_t>(pad);
            }
            const bool second = f->fighterIndex != 0;
            Store16(fighter + kFighterSlotShort144, second ? 21 : 22);
            Store16(fighter + kFighterSlotShort146, second ? 1 : 0);
            CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
        } else {
            // A new challenger.
            SeatJoiningPlayer(fighter, true, 1, 3);
        }
    }
    Store32(fighter + kFighterMenuWord, 0);
    Store32(fighter + kFighterTally, 0);
    if (game.restartWord == 0) AssignPlayerSides();
}
GUEST_ROUTINE_AT(0x821D32A0, AssignPlayerToFighter);

void ResetMatchProgress() {
    GameState& game = *GetGameState();
    game.previousPhase = game.matchPhase;
    game.matchPhase = 0;
    game.word04 = -1;
    for (int32_t side = 0; side < 2; ++side) {
        GuestAddress f = fight::GetFighterRecord(side).Address();
        CallRegistered<&flow::ClearBorrowCooldowns>(f + kFighterSideOffset);
        ShowFighterProgress(f);
    }
    PrepareNextMatch();
}
GUEST_ROUTINE_AT(0x821BB560, ResetMatchProgress);

}  // namespace game::flow
