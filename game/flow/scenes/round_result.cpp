// The round result state, and the set-up of the next bout.
#include "game/flow/scenes/round_result.h"

#include "game/camera/camera_commands.h"
#include "game/camera/directed_works.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/match_rules/opponent_rules.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/lessons.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/records/image_constants.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/results/grid_result.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_versus.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/empty_routines.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/captions.h"
#include "guest/machine.h"
#include "game/frontend/menus/overlay_tasks.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

constexpr uint8_t kResultNoSide = 0xFF;
constexpr int kHoldByteVariable = 28;  // +0xBC: the result state is not left while set
constexpr int32_t kAnnouncerEntries = 11;
constexpr GuestAddress kNextBoutMusicLevel = image::kMinusOne;  // float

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
        if (game.gameMode == kGameModeSparring) {
            if (game.controllingPlayer != 0) record = game.controllingPlayer;
        } else if (game.byte1A <= 1) {
            record = GetFighterRecord(game.byte1A).Address();
            const int32_t o = game.outcomeCode;
            if (o == 5) variant = 2;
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
        // Departure: a last result outside the table plays no call (the console read past it).
        const int32_t r = game.lastRoundResult;
        if (r >= 0 && r < kAnnouncerEntries)
            CallRegistered<&sound::PlayCategory3Sound>(Load16(kAnnouncerTableAddress + 2 * static_cast<uint32_t>(r)),
                                                       0);
    }
    if (n == 90) CallRegistered<&StopReplayRecording>();
    const int32_t wait = EitherCode(3) ? 120 : (game.byte1A == kResultNoSide ? 90 : 180);
    if (n <= wait || GetFighterRecord(0)->byteVariables[kHoldByteVariable] != 0 ||
        GetFighterRecord(1)->byteVariables[kHoldByteVariable] != 0)
        return 0;

    CallRegistered<&sound::RestartCategory3Sound51>();
    CallRegistered<&sound::StopPlayerSounds>(0, 2, 0);
    CallRegistered<&sound::StopPlayerSounds>(1, 2, 0);
    CallRegistered<&camera::ClearCameraWorkFlags>();
    const int32_t outcome = game.outcomeCode;
    if ((game.gameMode == kGameModePractice || game.gameMode == kGameModeSparring) && outcome != 6) {
        SetSceneState(kSceneStateTransition, kSceneStateRoundStart);
        return 0;
    }
    const int32_t result = game.roundResult;
    if (outcome == 5) {
        // Departure: the special bout is fought with the last step's count,
        // so its win books outcome 5 again, and the console set up the
        // special bout once more, for ever. Its win closes the course: the
        // preset entrance, which leads to the finale.
        if (Load32(kSpecialBoutSetUpAddress) != 0) {
            Store32(kSpecialBoutSetUpAddress, 0);
            SetSceneState(kSceneStatePresetEntrance, -1);
            return 0;
        }
        CallRegistered<&EnterMatchStartState>();
        return 0;
    }
    int32_t next = kSceneStateRoundDecision;
    if (result >= kRoundResultEndOne && result <= kRoundResultEndThree)
        next = CallRegistered<&StartReplayPlayback>() != 0 ? kSceneStateReplay : kSceneStateRoundDecision;
    else if (game.gameMode == kGameModeSparring && outcome == 6) next = kSceneStateModeEnd;
    SetSceneState(next, -1);
    if (next == kSceneStateReplay || next == kSceneStateRoundDecision) CallRegistered<&RecordBoutOutcome>();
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
    if (game.gameMode != kGameModeWatch) {
        GuestStackFrame frame(8);
        const GuestAddress look = frame.Alloc<be<int16_t>>().Address();
        const int32_t character = CallRegistered<&flow::ResolveRandomSelections>(look);
        GuestPtr<FighterRecord> opponent(game.opponentFighter);
        if (character != -1 && opponent) {
            CallRegistered<&fight::SetFighterLook>(opponent.Address(), character, static_cast<int16_t>(Load16(look)),
                                                   -1);
            opponent->short8C = static_cast<int16_t>(CallRegistered<&flow::SelectEntriesForMode>(-1));
        }
        GuestPtr<FighterRecord> player(game.controllingPlayer);
        if (game.gameMode == kGameModeTeam && opponent && player && opponent->progressIndex > 0) {
            const fight::TeamMember& first = player->teamMembers[0];
            CallRegistered<&fight::SetFighterLook>(player.Address(), first.character, first.entry, first.item);
        }
    }
    const int32_t stage = CallRegistered<&flow::ChooseMatchStage>(-1);
    CallRegistered<&progress::SelectStage>(stage == -1 ? int32_t{CurrentStage()->stageKind} : stage, int32_t{0});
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
        c0 = CallRegistered<&flow::PickRandomCharacter>(-1, rule);
        c1 = CallRegistered<&flow::PickRandomCharacter>(c0, rule);
        l0 = CallRegistered<&GetCharacterChoice>(f0.Address(), c0);
        l1 = CallRegistered<&flow::PickRandomAllowedEntry>(c0, l0, c1, -1);
    }
    CallRegistered<&fight::SetFighterLook>(f0.Address(), c0, l0, -1);
    CallRegistered<&fight::SetFighterLook>(f1.Address(), c1, l1, -1);
    for (GuestPtr<FighterRecord> f : {f0, f1})
        f->short8C = static_cast<int16_t>(CallRegistered<&flow::PickRandomByStatus>(f->colourA, 0u, 0u));
    ResetForNextBout();
}
GUEST_ROUTINE_AT(0x821B8B30, StartNextBout);

}  // namespace game::flow

namespace game::flow {

namespace {

// Game-image data of the decision state.
constexpr GuestAddress kResultMusicLevelStart = image::kMinusOne;
constexpr GuestAddress kMusicLevelSoft = image::kAt82000934;
constexpr GuestAddress kDrawnPoseLength = image::kAt82008A28;
constexpr GuestAddress kHealthHigh = image::kAt82007034;
constexpr GuestAddress kHealthMiddle = image::kAt82006CF4;
constexpr GuestAddress kHealthLow = image::kAt82005004;
// The routine words of the state's auxiliary tasks (game-image code).
constexpr GuestAddress kModeTwoTaskStart = 0x821AE2A0;
constexpr GuestAddress kModeTwoTaskUpdate = 0x821AE2A8;
constexpr int32_t kLongWait = 10800;
constexpr uint32_t kLinkRecords = 4;
// The front end's result menu word and result choice, handed to it by address.
constexpr GuestAddress kResultMenuWordAddress =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, resultMenuWord);
constexpr GuestAddress kResultChoiceWordAddress =
    fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, resultChoice);

GuestPtr<framework::TaskNode> Running() { return framework::Scheduler()->current; }

GuestAddress SpawnAuxTask(GuestAddress start, GuestAddress update) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(Running(), 0, 10, 0, start, update, GUEST_ADDRESS_OF(platform::DoNothing));
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node.Address();
}

void EndTaskIn(GuestAddress word) {
    if (GuestAddress node = Load32(word)) {
        Store32(word, 0);
        GuestPtr<framework::TaskNode>(node)->command = 1;
    }
}

void SoftMusic() {
    CallRegistered<&sound::SetMusicVolume>(LoadFloat(kResultMusicLevelStart), LoadFloat(kMusicLevelSoft), 30, 0);
}

void OpenResultMenu(int32_t value, float amount) {
    Store32(kSceneMenuTaskAddress,
            CallRegistered<&frontend::ApplyGridMatchResult>(Running(), kResultMenuWordAddress, amount, value));
}

// Health and round timer of game mode 14's next fight from the page data.
void ModeFourteenHealth(GuestPtr<FighterRecord> f, int32_t (*set)(int32_t), int32_t (*add)(int32_t), int32_t a) {
    const int32_t z = set(a);
    if (z != -1) {
        f->health = static_cast<float>(z);
    } else {
        const int32_t w = add(a);
        if (w != -1) f->health = static_cast<float>(f->health + static_cast<float>(w));
    }
    CallRegistered<&flow::ClampFighterLife>(f.Address());
}

int32_t PoseCode(GameState& game, GuestPtr<FighterRecord> f, int32_t& q) {
    q = 0;
    const int32_t o = game.outcomeCode;
    switch (o) {
        case 11:
            return 7;
        case 13:
            q = 4;
            return 8;
        case 17:
            q = f->fighterIndex == static_cast<int8_t>(game.byte1A) ? 3 : 4;
            return 9;
        case 1:
        case 2:
        case 3:
        case 14:
        case 15:
        case 16:
            return f->progressIndex != 0 ? 1 : 0;
        case 4:
        case 6:
            return f->progressIndex != 0 ? 5 : 3;
        default:
            break;
    }
    const int32_t r = game.roundResult;
    if (r == kRoundResultEndOne || r == kRoundResultEndOneHealthy) {
        const float h = f->health;
        if (h >= LoadFloat(kHealthHigh)) return 2;
        if (h >= LoadFloat(kHealthMiddle)) return 3;
        if (h < LoadFloat(kHealthLow)) return 5;
        return 4;
    }
    if (r == kRoundResultTimeUp) return 5;
    return 2;
}

int32_t CameraMotion(int32_t pose, GuestPtr<FighterRecord> f) {
    const int16_t kind = f->colourA;
    switch (pose) {
        case 0: {
            int32_t m = 1 + static_cast<int32_t>(input::PadTime()->frameCounter & 3);
            if (kind == 13) {
                if (m == 3 || m == 4) m = 19;
            } else if (kind == 21) {
                m = 2;
            }
            return m;
        }
        case 2:
            return 7;
        case 3:
            return 8;
        case 4:
            return 9;
        case 5:
            return kind == 21 ? 9 : 10;
        default:
            return 5;
    }
}

void PoseWinner(GameState& game) {
    const int32_t w = static_cast<int8_t>(game.byte1A);
    if (w < 0 || w > 1) {
        CallRegistered<&camera::RunCameraCommand>(fight::kFighterRecord0Address, 11, 0, 0, 0);
        game.sceneLength = ScaledFrames(LoadFloat(kDrawnPoseLength));
        return;
    }
    GuestPtr<FighterRecord> winner = GetFighterRecord(w);
    if (CallRegistered<&fight::IsModeOneSubSeven>() != 0) {
        const int32_t c = winner->characterId;
        // Departure: a character outside the table takes the floor (the console read past it).
        int32_t frames =
            c >= 0 && c < kWinPoseEntries ? Load16(kWinPoseLengthTableAddress + 2 * static_cast<uint32_t>(c)) : 0;
        if (frames < 355) frames = 355;
        game.sceneLength =
            ConvertToS32Saturating(static_cast<double>(static_cast<float>(frames) / input::PadTime()->frameStepFactor));
    } else {
        game.sceneLength = ScaledFrames(LoadFloat(image::kWinPoseLength));
    }
    const int32_t o = game.outcomeCode;
    const bool byIndex = (game.gameMode == kGameModeOnline && o == 17) || (game.gameMode == kGameModeMap && o != 0);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        const bool posed = byIndex ? i == static_cast<int>(game.soloFighter) : f->fighterIndex == w;
        if (!posed) continue;
        int32_t q = 0;
        const int32_t pose = PoseCode(game, f, q);
        const int32_t motion = CameraMotion(pose, f);
        CallRegistered<&fight::SetFighterOptionWords>(f->opponent.Address(), 0, -1, -1);
        CallRegistered<&PositionFightersForStage>(0, -1, -1);
        CallRegistered<&PositionFightersForStage>(1, -1, -1);
        CallRegistered<&fight::ResetFighterMotion>(f.Address(), q);
        CallRegistered<&fight::ResetFighterMotionNoStartPose>(f->opponent.Address());
        CallRegistered<&camera::RunCameraCommand>(f.Address(), 10, 0, motion, 0);
    }
}

void FirstFrame(GameState& game) {
    Store32(kDecisionTaskWordAddress, 0);
    CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
    CallRegistered<&ClearSceneKindFields>(kSceneKindWordAddress);
    const int32_t mode = game.gameMode;
    const int32_t outcome = game.outcomeCode;
    GuestPtr<FighterRecord> player(game.controllingPlayer), opponent(game.opponentFighter);
    if (game.attractFlag == 0 && game.restartWord == 0) {
        if (mode == kGameModeArcade && game.boutNumber == 7 && outcome == 3) {
            CallRegistered<&text::SpawnIntroCaption>(1);
            if (game.restartWord == 0)
                CallRegistered<&sound::SetMusicVolume>(LoadFloat(kResultMusicLevelStart), 0.0f, 60, 1);
        } else if (mode == kGameModeTimeAttack) {
            CallRegistered<&text::SpawnIntroCaption>(1);
            SoftMusic();
            if (outcome == 3 && player) {
                CallRegistered<&flow::CopyRecordBytesToTable>(player.Address(), game.boutNumber);
                Store32(kDecisionTaskWordAddress, SpawnAuxTask(kModeTwoTaskStart, kModeTwoTaskUpdate));
            }
        } else if (mode == kGameModeMap) {
            if (!IsOptionPageOpen(11)) {
                if (outcome == 0) CallRegistered<&text::SpawnIntroCaption>(1);
            } else if (game.byte1A == static_cast<uint8_t>(game.soloFighter)) {
                if (outcome == 0)
                    CallRegistered<&frontend::SpawnFrontEndPanelTask>(Running(), kResultChoiceWordAddress);
                else fight::FighterShared()->resultChoice = 2;
            }
            SoftMusic();
        } else {
            CallRegistered<&text::SpawnIntroCaption>(1);
            if (game.restartWord == 0) SoftMusic();
        }
    }
    if (mode == kGameModeTeam || mode == kGameModeTeamVersus) {
        game.short134 = 1;
        CallRegistered<&flow::CarryOverBothFightersLife>();
    } else if (mode == kGameModeSurvival) {
        game.short134 = outcome == 4 ? 0 : 1;
    } else if (mode == kGameModeMap && player && opponent) {
        const bool forced = game.roundResult >= kRoundResultDrawEndOne;
        if (opponent->knockOutState != 0 || forced) {
            const int32_t a = player->progressIndex;
            const int32_t x = CallRegistered<&frontend::GetCurrentCellOption18>(a);
            const int32_t y = CallRegistered<&frontend::GetCurrentOptionFlagged18>(a);
            if (x != -1 || y != -1) CallRegistered<&ResetRoundTimer>(x, y, 0);
            ModeFourteenHealth(player, &frontend::GetCurrentOptionPlain16, &frontend::GetCurrentOptionFlagged16, a - 1);
            opponent->word1530 = 0;
        }
        if (player->knockOutState != 0 || forced) {
            ModeFourteenHealth(opponent, &frontend::GetCurrentOptionPlain14, &frontend::GetCurrentOptionFlagged14,
                               opponent->progressIndex - 1);
            player->word1530 = 0;
            if (CallRegistered<&frontend::IsMapMenuItemFive>() == 0)
                CallRegistered<&ResetRoundTimer>(game.timerSetting, -1, 1);
        }
        if (outcome == 0) {
            game.short134 = 1;
        } else {
            game.short134 = frontend::GetFrontEndObject() == 0 ? 0 : (frontend::IsCursorEntryFlagged() == 0 ? 1 : 0);
            GuestPtr<fight::FighterSharedState> shared = fight::FighterShared();
            shared->resultMenuWord = outcome == 11 ? 0 : 1;
            int32_t value = 0;
            float amount = 0.0f;
            if (outcome != 11) {
                shared->optionScore = 0;
            } else {
                if (IsOptionPageOpen(18))
                    shared->optionScore = static_cast<int32_t>(static_cast<uint32_t>(shared->optionScore) * 100u);
                value = shared->optionScore;
                // The hit level's scale is a float; the menu is given its word as an integer, as the console does.
                amount =
                    IsOptionPageOpen(28)
                        ? static_cast<float>(static_cast<int32_t>(Load32(
                              fight::kFighterSharedStateAddress + offsetof(fight::FighterSharedState, hitLevelScale))))
                        : 1.0f;
            }
            OpenResultMenu(value, amount);
        }
    } else {
        game.short134 = 0;
    }
    for (GuestAddress f : {GuestAddress{0}, fight::kFighterRecord0Address, fight::kFighterRecord1Address})
        CallRegistered<&fight::ClearSpawnedObjects>(f);
    CallRegistered<&camera::ClearCameraWorkFlags>();
    Store32(kDebugCaptionFlagAddress, 0);
    PoseWinner(game);
}

void FirstFrameMusic(GameState& game) {
    if (game.attractFlag != 0) return;
    const int32_t o = game.outcomeCode;
    const int32_t w = static_cast<int8_t>(game.byte1A);
    const GuestAddress winner = w == 0 || w == 1 ? GetFighterRecord(w).Address() : 0u;
    switch (o) {
        case 14:
            Store32(kDecisionTaskWordAddress, SpawnAuxTask(GUEST_ADDRESS_OF(frontend::VersusResultScreenStartEntry),
                                                           GUEST_ADDRESS_OF(frontend::VersusResultScreenUpdateEntry)));
            break;
        case 17:
            CallRegistered<&flow::PlayMatchMusic>(winner);
            SetSceneState(kSceneStateOnlineWrapUp, -1);
            if (GuestAddress match = Load32(input::kNetMatchInstance)) {
                CallVirtual<GuestAddress>(match, online::kNetMatchDeleteSlot, 1u);
                Store32(input::kNetMatchInstance, 0);
            }
            if (GuestAddress pads = Load32(input::kNetPadArray)) {
                for (uint32_t i = 0; i < kLinkRecords; ++i)
                    online::SetNetPadMatch(GuestPtr<input::NetPad>(pads + sizeof(input::NetPad) * i), nullptr);
            }
            break;
        case 11:
        case 13:
            CallRegistered<&flow::PlayMatchMusic>(winner);
            break;
        case 1:
        case 2:
        case 3:
            if (!(game.gameMode == kGameModeArcade && game.boutNumber == 7 && o == 3))
                CallRegistered<&flow::PlayMatchMusic>(winner);
            break;
        default:
            break;
    }
}

void Decide(GameState& game) {
    const int32_t o = game.outcomeCode;
    const int32_t mode = game.gameMode;
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    switch (o) {
        case 0:
        case 10:
            if (mode < kGameModeTeam) {
                SetSceneState(kSceneStateTransition, kSceneStateRoundStart);
            } else if (mode == kGameModeTeam || mode == kGameModeTeamVersus || mode == kGameModeMap) {
                SetSceneState(kSceneStateTransition, kSceneStateFighterEntrance);
            } else if (mode == kGameModeSurvival) {
                CallRegistered<&framework::SetGameSubMode>(game.word1F0);
                const int32_t k = CallRegistered<&flow::ChooseMatchStage>(-1);
                if (k != CurrentStage()->stageKind) {
                    CurrentStage()->stageKind = CallRegistered<&flow::ChooseMatchStage>(-1);
                    CallRegistered<&ResetForNextBout>();
                } else {
                    SetSceneState(kSceneStateTransition, kSceneStateFighterEntrance);
                }
            } else {
                SetSceneState(kSceneStateTransition, kSceneStateRoundStart);
            }
            break;
        case 1:
        case 2:
            CallRegistered<&flow::RestoreMatchSelections>(o == 1 ? 0 : 1);
            CallRegistered<&ResetForNextBout>();
            break;
        case 3:
            f0->lookApplied = 1;
            f1->lookApplied = 1;
            if (mode == kGameModeArcade) {
                const uint8_t side = game.computerSide;
                if (side <= 1)
                    GuestPtr<opponent::CpuControlRecord>(opponent::kCpuControlRecordAddress +
                                                         opponent::kCpuOpponentRecordSize * side)
                        ->wins = 0;
                if (game.boutNumber == 7) {
                    CallRegistered<&sound::StopAllPlayerSounds>(0);
                    SetSceneState(kSceneStateFighterChange, -1);
                    break;
                }
            }
            CallRegistered<&ResetForNextBout>();
            break;
        case 4:
            if (mode == kGameModeArcade || mode == kGameModeTeam) SetSceneState(kSceneStateCountdown, -1);
            else if (mode == kGameModeSurvival) SetSceneState(kSceneStateTransition, kSceneStateModeEnd);
            else SetSceneState(kSceneStateGameEnd, -1);
            break;
        case 11:
        case 13:
            EndTaskIn(kSceneMenuTaskAddress);
            progress::ClearStateFlag1AA();
            CallRegistered<&progress::RequestModeSixteen>(28);
            break;
        case 14:
            CallRegistered<&sound::StopAllPlayerSounds>(0);
            CallRegistered<&fight::ResetFighterForRound>(f0, GuestPtr<FighterRecord>());
            CallRegistered<&fight::ResetFighterForRound>(f1, GuestPtr<FighterRecord>());
            f0->word4BDC = 2;
            f1->word4BDC = 2;
            CallRegistered<&StartFightersForMatch>(2, -1);
            break;
        case 15:
            SetSceneState(kSceneStateModeEnd, -1);
            break;
        case 16:
            CallRegistered<&StartNextBout>();
            break;
        default:
            SetSceneState(kSceneStateGameEnd, -1);
            break;
    }
    EndTaskIn(kDecisionTaskWordAddress);
}

}  // namespace

int32_t SceneStateRoundDecision() {
    GameState& game = *GetGameState();
    if (game.stateFrames == 0) {
        FirstFrame(game);
        if (game.restartWord != 0) return 0;
        FirstFrameMusic(game);
        if (game.sceneState != kSceneStateRoundDecision) return 0;  // the online outcome entered state 20
    } else if (game.restartWord != 0) {
        return 0;
    }
    const int32_t outcome = game.outcomeCode;
    if (game.short0A != 0 && IsOptionPageOpen(11) && outcome == 0) {
        const int32_t choice = fight::FighterShared()->resultChoice;
        if (choice == 1) {
            game.stateFrames = game.sceneLength;
        } else if (choice == 2) {
            fight::FighterShared()->resultMenuWord = 0;
            game.outcomeCode = 11;
            OpenResultMenu(0, 1.0f);
            game.short134 = 0;
            if (game.controllingPlayer != 0) CallRegistered<&flow::PlayMatchMusic>(game.controllingPlayer);
            game.stateFrames = 2;
        } else {
            return 0;
        }
    }
    if (game.gameMode == kGameModeVersus && game.outcomeCode != 0) {
        if (game.stateFrames < 60) return 0;
        game.sceneLength = kLongWait;
        CallRegistered<&StartModeMusicAtFrame240>();
    } else if (game.gameMode == kGameModeMap) {
        if (game.stateFrames % 3 == 0) {
            if (GuestAddress hud = frontend::HudTaskPointer()) {
                if (GuestPtr<frontend::SpriteTask> timer = GuestPtr<frontend::HudTask>(hud)->timer) {
                    const float f = timer->timer.value;
                    const int32_t d =
                        ConvertToS32Saturating(static_cast<double>(static_cast<float>(game.timerSeconds) - f));
                    if (d > 0) timer->timer.value = f + 1.0f;
                    if (d < 0) timer->timer.value = f - 1.0f;
                }
            }
        }
        if (game.outcomeCode != 0) {
            if (game.stateFrames < 60) return 0;
            if (CallRegistered<&frontend::IsMenuPhaseFour>() == 0) return 0;
            game.sceneLength = kLongWait;
        }
    }
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames < game.sceneLength) return 0;
    Decide(game);
    return 0;
}
GUEST_ROUTINE_AT(0x821B8CD0, SceneStateRoundDecision);

}  // namespace game::flow
