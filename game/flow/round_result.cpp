// The round result state, and the set-up of the next bout.
#include "game/camera/directed_works.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/character_tables.h"
#include "game/flow/match_flow.h"
#include "game/flow/replay.h"
#include "game/flow/round_states.h"
#include "game/flow/scene_handlers.h"
#include "game/flow/scene_kind.h"
#include "game/flow/scene_records.h"
#include "game/flow/scene_state.h"
#include "game/flow/scene_task.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/frontend/menu_screens.h"
#include "game/progress/session.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "guest/machine.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

constexpr uint8_t kNoSide = 0xFF;
constexpr int kHoldByteVariable = 28;  // +0xBC: the result state is not left while set
constexpr int32_t kAnnouncerEntries = 11;
constexpr GuestAddress kNextBoutMusicLevel = 0x820007E8;  // float

bool EitherCode(int32_t code) {
    return GetFighterRecord(0)->knockOutState == code || GetFighterRecord(1)->knockOutState == code;
}

}  // namespace

int32_t SceneStateRoundResult() {
    GameState& game = *GetGameState();
    if (IsOptionPageOpen(35)) RunLessonStep();
    const int32_t n = game.stateFrames;
    if (n == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        CallRegistered<&frontend::CloseTopScreenAlt>();
        GuestAddress record = fight::kFighterRecord0Address;
        int32_t variant = 1;
        if (game.gameMode == 13) {
            if (game.controllingPlayer != 0) record = game.controllingPlayer;
        } else if (game.byte1A <= 1) {
            record = GetFighterRecord(game.byte1A).Address();
            const int32_t o = game.outcomeCode;
            if (o == 5)
                variant = 2;
            else if (o != 0 && o != 10 && o != 11 && o != 13)
                variant = CallRegistered<&fight::IsModeOneSubSeven>() != 0 ? 2 : 1;
        }
        CallRegistered<&sound::LoadSoundBank>(record, variant, framework::GetAlternatingSceneBuffer(1));
        for (int i = 0; i < 4; ++i) game.savedCentre[i] = static_cast<float>(game.pairMidpoint[i]);
        if (game.attractFlag == 0) CallRegistered<&text::SpawnSceneCaption>();
        CallRegistered<&ClearFighterHistoriesForMode>();
        CallRegistered<&fight::MarkFighterLifeGaugeOut>(fight::kFighterRecord0Address);
        CallRegistered<&fight::MarkFighterLifeGaugeOut>(fight::kFighterRecord1Address);
    }
    if (n == 2 && game.attractFlag == 0) {
        // A last result outside the table plays no call (the console read past it).
        const int32_t r = game.lastRoundResult;
        if (r >= 0 && r < kAnnouncerEntries)
            CallRegistered<&sound::PlayCategory3Sound>(Load16(kAnnouncerTableAddress + 2 * static_cast<uint32_t>(r)), 0);
    }
    if (n == 90) CallRegistered<&StopReplayRecording>();
    const int32_t wait = EitherCode(3) ? 120 : (game.byte1A == kNoSide ? 90 : 180);
    if (n <= wait || GetFighterRecord(0)->byteVariables[kHoldByteVariable] != 0 ||
        GetFighterRecord(1)->byteVariables[kHoldByteVariable] != 0)
        return 0;

    CallRegistered<&sound::RestartCategory3Sound51>();
    CallRegistered<&sound::StopPlayerSounds>(0, 2, 0);
    CallRegistered<&sound::StopPlayerSounds>(1, 2, 0);
    CallRegistered<&camera::ClearCameraWorkFlags>();
    const int32_t outcome = game.outcomeCode;
    if ((game.gameMode == 7 || game.gameMode == 13) && outcome != 6) {
        SetSceneState(11, 1);
        return 0;
    }
    const int32_t result = game.roundResult;
    if (outcome == 5) {
        CallRegistered<&EnterMatchStartState>();
        return 0;
    }
    int32_t next = 5;
    if (result >= 1 && result <= 3)
        next = CallRegistered<&StartReplayPlayback>() != 0 ? 4 : 5;
    else if (game.gameMode == 13 && outcome == 6)
        next = 19;
    SetSceneState(next, -1);
    if (next == 4 || next == 5) CallRegistered<&RecordBoutOutcome>();
    return 0;
}
GUEST_ROUTINE_AT(0x821B8680, SceneStateRoundResult);

void ResetForNextBout() {
    GameState& game = *GetGameState();
    CallRegistered<&framework::DimStart>(30);
    CallRegistered<&sound::SetMusicVolume>(LoadFloat(kNextBoutMusicLevel), 0.0f, 30, 1);
    CallRegistered<&sound::StopAllPlayerSounds>(0);
    CallRegistered<&fight::ClearSpawnedObjects>(0);
    CallRegistered<&ResetRoundState>(0);
    if (game.gameMode != 10) {
        GuestStackFrame frame(8);
        const GuestAddress look = frame.Alloc<be<int16_t>>().Address();
        const int32_t character = CallRegistered<&fight::ResolveRandomSelections>(look);
        GuestPtr<FighterRecord> opponent(game.opponentFighter);
        if (character != -1 && opponent) {
            CallRegistered<&fight::SetFighterLook>(opponent.Address(), character,
                                                   static_cast<int16_t>(Load16(look)), -1);
            opponent->short8C = static_cast<int16_t>(CallRegistered<&fight::SelectEntriesForMode>(-1));
        }
        GuestPtr<FighterRecord> player(game.controllingPlayer);
        if (game.gameMode == 4 && opponent && player && opponent->progressIndex > 0) {
            const fight::TeamMember& first = player->teamMembers[0];
            CallRegistered<&fight::SetFighterLook>(player.Address(), first.character, first.entry, first.item);
        }
    }
    const int32_t stage = CallRegistered<&fight::ChooseMatchStage>(-1);
    progress::SelectStage(stage == -1 ? int32_t{CurrentStage()->stageKind} : stage, 0);
    CallRegistered<&SetMatchPhase>(2);
}
GUEST_ROUTINE_AT(0x821B8A28, ResetForNextBout);

void StartNextBout() {
    GameState& game = *GetGameState();
    game.word204 = game.word204 + 1;
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    const int32_t kind = game.word2E0;
    if (kind == 0) {
        CallRegistered<&sound::StopAllPlayerSounds>(0);
        CallRegistered<&fight::ResetFighterForRound>(f0, GuestPtr<FighterRecord>());
        CallRegistered<&fight::ResetFighterForRound>(f1, GuestPtr<FighterRecord>());
        f0->word4BDC = 2;
        f1->word4BDC = 2;
        CallRegistered<&StartFightersForMatch>(2, -1);
        return;
    }
    int32_t c0, c1, l0, l1;
    if (kind == 6) {
        c0 = f0->characterId;
        l0 = f0->appearanceSelector;
        c1 = f1->characterId;
        l1 = f1->appearanceSelector;
    } else {
        const int32_t rule = kind == 8 ? 2 : kind == 9 ? 1 : 0;
        c0 = CallRegistered<&fight::PickRandomCharacter>(-1, rule);
        c1 = CallRegistered<&fight::PickRandomCharacter>(c0, rule);
        l0 = CallRegistered<&GetCharacterChoice>(f0.Address(), c0);
        l1 = CallRegistered<&fight::PickRandomAllowedEntry>(c0, l0, c1, -1);
    }
    CallRegistered<&fight::SetFighterLook>(f0.Address(), c0, l0, -1);
    CallRegistered<&fight::SetFighterLook>(f1.Address(), c1, l1, -1);
    for (GuestPtr<FighterRecord> f : {f0, f1})
        f->short8C = static_cast<int16_t>(CallRegistered<&fight::PickRandomByStatus>(f->colourA, 0u, 0u));
    ResetForNextBout();
}
GUEST_ROUTINE_AT(0x821B8B30, StartNextBout);

}  // namespace game::flow
