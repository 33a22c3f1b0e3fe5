// The transition that reloads data between two scene states, the opening of
// a bout and the fighters' entrance.
#include "game/flow/scenes/bout_scenes.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/next_match.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/accessors.h"
#include "game/sound/voice_sequence.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/platform/files/file_read.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "guest/machine.h"
#include "zuk/log.h"
#include "game/frontend/menus/overlay_tasks.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image data.
constexpr GuestAddress kFadeColour = image::kMinusOne;  // float
constexpr GuestAddress kOpeningEffectLevel = image::kOne;
constexpr GuestAddress kOpeningTurnBase = image::kHalf;
constexpr GuestAddress kOpeningLength = image::kAt82003D0C;
constexpr GuestAddress kCaptionRight = image::kAt82003EA4;
constexpr GuestAddress kCaptionGap = image::kAt82006934;
constexpr GuestAddress kCaptionMargin = image::kAt820068D0;
constexpr uint32_t kCaptionColour = 0xFF00FF;
constexpr int32_t kOpeningSkipFrame = 21;
constexpr int32_t kOpeningSkipLimit = 720;
constexpr int32_t kOpeningLeaveFrame = 360;
constexpr uint32_t kCameraObjectWordOffset = 0x68;
constexpr int16_t kCharacterStartingWithZero = 24;

GuestPtr<FighterRecord> Fighter(int i) { return GetFighterRecord(i); }
ModeControl& Modes() { return *GetModeControl(); }

GuestAddress PopUpDoneAddress() {
    return kModeControlAddress + static_cast<GuestAddress>(offsetof(ModeControl, popupDone));
}

void SetCameraObjectWord() {
    if (GuestAddress object = Load32(effects::kThirdDisplayObjectWord)) Store32(object + kCameraObjectWordOffset, 8);
}

void LoadBankOf(GuestPtr<FighterRecord> f) {
    CallRegistered<&sound::LoadSoundBank>(f.Address(), 0, framework::GetAlternatingSceneBuffer(-1));
    f->lookApplied = -1;
}

}  // namespace

int32_t SceneStateTransition() {
    GameState& game = *GetGameState();
    ModeControl& modes = Modes();
    const int32_t n = game.stateFrames;
    const int32_t next = game.stateArgument;
    bool quickFirstFrame = false;
    if (n == 0) {
        ReleaseMatchObjects(true);
        Store32(kPeerWaitFramesAddress, 0);
        if (CallRegistered<&IsTransitionHoldNeeded>() != 0) {
            Store32(kTransitionSubStateAddress, 0);
            if (!(modes.fade.fadeLevel > 0.0f)) {
                modes.popupDone = 0;
                CallRegistered<&text::StartHudObject>(render::kSpriteColourPresetsAddress, PopUpDoneAddress());
            }
        } else {
            modes.popupDone = -1;
            if (game.gameMode == kGameModeOnline) {
                CallRegistered<&CreateOnlineMatchObjects>();
                Store32(kTransitionSubStateAddress, 2);
            } else {
                Store32(kTransitionSubStateAddress, 3);
            }
            quickFirstFrame = true;
        }
    }
    if (n == kTransitionRelease) {
        CallRegistered<&PrepareNextMatchLoad>();
        Fighter(0)->knockOutState = 0;
        Fighter(1)->knockOutState = 0;
    }
    int32_t sub = static_cast<int32_t>(Load32(kTransitionSubStateAddress));
    bool covered = modes.fade.fadeLevel >= 1.0f || CallRegistered<&text::GetCurrentHudObjectState>() == 2;
    if (!covered && sub == 0 && n >= kTransitionCoverLimit && n <= kTransitionCovered) {
        // Neither the fade nor the pop-up ever reports the screen covered
        // (none is running): the release and the load would never run.
        // Departure: after the limit the screen counts as covered (a deliberate
        // difference from the console).
        ZUK_LOG_WARN("game", "transition: the screen was not covered after {} frames; going on", n);
        covered = true;
    }
    if (covered && n <= kTransitionCovered) {
        CallRegistered<&fight::ClearSpawnedObjects>(0);
        CallRegistered<&fight::ClearSpawnedObjects>(Fighter(0).Address());
        CallRegistered<&fight::ClearSpawnedObjects>(Fighter(1).Address());
        CallRegistered<&sound::StopPlayerSounds>(0, 2, 0);
        CallRegistered<&sound::StopPlayerSounds>(1, 2, 0);
        game.stateFrames = kTransitionCovered;
    }
    if (sub == 0) {
        if (n <= kTransitionRelease) return 0;
        if (CallRegistered<&IsNextMatchLoaded>() == 0) return 0;
        if (next == kSceneStateFighterEntrance) {
            Store32(kTransitionSubStateAddress, 1);
            for (int i = 0; i < 2; ++i)
                if (Fighter(i)->lookApplied == 1) LoadBankOf(Fighter(i));
            return 0;
        }
        if (game.gameMode == kGameModeOnline) {
            CallRegistered<&CreateOnlineMatchObjects>();
            Store32(kTransitionSubStateAddress, 2);
            Store32(kPeerWaitFramesAddress, 0);
            return 0;
        }
        sub = 3;
    } else if (sub == 1) {
        for (int i = 0; i < 2; ++i) {
            if (Fighter(i)->lookApplied != 0 && CallRegistered<&sound::GetSoundFlagBitIndex>(Fighter(i).Address()) == 0)
                return 0;
        }
        sub = 3;
    } else if (sub == 2) {
        const GuestAddress match = Load32(input::kNetMatchInstance);
        if (match != 0 && Load8(match + kPeerReadyByteOffset) == 0) {
            // Departure: a peer that never reports ready would hold the transition for
            // ever: after the limit the match goes on without it, the scene
            // task's way with a lost peer (a deliberate difference).
            const int32_t waited = static_cast<int32_t>(Load32(kPeerWaitFramesAddress)) + 1;
            Store32(kPeerWaitFramesAddress, static_cast<uint32_t>(waited));
            if (waited < kPeerReadyWaitLimit) return 0;
            ZUK_LOG_WARN("game", "online peer not ready after {} frames in the transition; going on without it",
                         waited);
            DropLostPeerMatch(match);
        }
        Store32(kPeerWaitFramesAddress, 0);
        sub = 3;
    }
    Store32(kTransitionSubStateAddress, static_cast<uint32_t>(sub));

    if (quickFirstFrame) {
        modes.popupDone = -1;
    } else if (modes.fade.fadeLevel > 0.0f) {
        const float c = LoadFloat(kFadeColour);
        CallRegistered<&framework::FadeStart>(2, 30, c, c, c);
    } else {
        modes.popupDone = 1;
    }
    if (game.previousState == kSceneStateCountdown) {
        game.boutNumber = static_cast<int16_t>(game.word204);
        CallRegistered<&PrepareNextMatch>();
    }
    SetInputReleaseFlag();
    SetSceneState(next, -1);
    if (progress::GetMusicRequest() != 0) {
        CallRegistered<&sound::PlayMusicForMode>(static_cast<int32_t>(CurrentStage()->stageId), 0, 0);
        progress::ClearModeWord1560();
    }
    progress::ClearModeWord1560();
    return 1;
}
GUEST_ROUTINE_AT(0x821BC128, SceneStateTransition);

namespace {

// The width DebugTextExtent measures for `text` with `format`.
float CaptionWidth(GuestAddress format, GuestAddress text) {
    GuestStackFrame frame(16);
    const GuestAddress width = frame.Alloc<be<float>>().Address();
    const GuestAddress height = frame.Alloc<be<float>>().Address();
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), width, height, format, text);
    return LoadFloat(width);
}

// The string address of a caption table's entry, 0 outside the table.
GuestAddress CaptionAt(GuestAddress table, int32_t index, int32_t entries) {
    return index >= 0 && index < entries ? Load32(table + 4 * static_cast<uint32_t>(index)) : 0u;
}

void DrawOpeningCaptions() {
    const StageSelection& stage = *CurrentStage();
    const int32_t kind = stage.stageKind;
    // Departure: a stage kind or track outside its table shows no caption (the console
    // read past the tables).
    const GuestAddress a = CaptionAt(kStageCaptionTableAddress, kind, kStageCaptionEntries);
    if (a == 0) return;
    const float right = LoadFloat(kCaptionRight);
    const float margin = LoadFloat(kCaptionMargin);
    if (frontend::GetFrontEndObject() != 0) {
        const int32_t track = CallRegistered<&sound::PickMusicVariant>(int32_t{stage.stageId});
        const GuestAddress b = kind == 15 ? CaptionAt(kTrackCaptionTable15Address, track, kTrackCaption15Entries)
                                          : CaptionAt(kTrackCaptionTableAddress, track, kTrackCaptionEntries);
        const float wa = CaptionWidth(image::kCaptionAExtentFormat, a);
        const float wb = b != 0 ? CaptionWidth(image::kCaptionBExtentFormat, b) : 0.0f;
        const float r = right - (wa > wb ? wa : wb);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), r - LoadFloat(kCaptionGap) - margin,
                        static_cast<float>(LoadDouble(image::kCaptionAY)), image::kCaptionAFormat, kCaptionColour, a);
        if (b != 0)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), r - margin,
                            static_cast<float>(LoadDouble(image::kCaptionBY)), image::kCaptionBFormat, kCaptionColour,
                            b);
    } else {
        const float w = CaptionWidth(image::kCaptionAExtentFormat, a);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), right - w - margin,
                        static_cast<float>(LoadDouble(image::kCaptionBY)), image::kCaptionAFormat, kCaptionColour, a);
    }
}

}  // namespace

int32_t SceneStateBoutOpening() {
    GameState& game = *GetGameState();
    const int32_t n = game.stateFrames;
    const int32_t mode = game.gameMode;
    int32_t nextState = 7;
    // Departure: once the course's character scene has played (its end comes
    // back through the selection to this step), the step's bout goes on to
    // the entrance rather than to the scene again.
    const bool boutSeven = mode == kGameModeArcade && game.boutNumber == 7 && Load32(kCharacterSceneShownAddress) == 0;
    if (boutSeven) {
        nextState = 10;
        Fighter(0)->lookApplied = 0;
        Fighter(1)->lookApplied = 0;
    }
    if (n == 0 &&
        ((mode == kGameModeArcade && !boutSeven) || mode == kGameModeTimeAttack || mode == kGameModeVersus ||
         mode == kGameModeWatch || mode == kGameModeChallenger || mode == kGameModeMap || mode == kGameModeOnline)) {
        Fighter(0)->lookApplied = 1;
        Fighter(1)->lookApplied = 1;
    }
    if (n == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        CallRegistered<&sound::SetEffectLevelClamped>(LoadFloat(kOpeningEffectLevel));
        CallRegistered<&framework::DimReset>();
        CallRegistered<&sound::ClearSceneVoiceState>();
        CallRegistered<&sound::LoadVoiceSet>(1, framework::GetAlternatingSceneBuffer(-1), 0);
        game.boutNumber = static_cast<int16_t>(game.word204);
        CallRegistered<&PrepareNextMatch>();
        CallRegistered<&camera::RunCameraCommand>(Fighter(0).Address(), 1, 0, 0, 0);
        SetCameraObjectWord();
        CallRegistered<&camera::StartIntroCamera>();
        game.short134 = 0;
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(0).Address(), 0, -1, -1);
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(1).Address(), 0, -1, -1);
        if (mode == kGameModeMap) {
            GuestPtr<FighterRecord> opponent(game.opponentFighter);
            if (frontend::GetFrontEndObject() == 0) {
                Store32(kSceneMenuTaskAddress,
                        CallRegistered<&frontend::SpawnTextNoticeTask>(framework::Scheduler()->current));
            } else if (opponent) {
                const float turn = LoadFloat(kOpeningTurnBase) + CallRegistered<&frontend::GetPageCursorDirection>() +
                                   CallRegistered<&GetFrontEndTurn>();
                CallRegistered<&fight::ResetFighterForRound>(opponent, GuestPtr<FighterRecord>());
                CallRegistered<&fight::ApplyFighterRoundParams>(opponent.Address(), 0.0f, 0.0f, 0.0f, turn);
                CallRegistered<&fight::ClearFighterWordAndReset>(opponent.Address());
                CallRegistered<&fight::SetFighterOptionWords>(opponent.Address(), 1, -1, -1);
                Store32(kSceneMenuTaskAddress, 0);
            }
        }
        game.sceneLength = ScaledFrames(LoadFloat(kOpeningLength));
    } else if (n == 1) {
        if (Fighter(0)->lookApplied == 1) LoadBankOf(Fighter(0));
        else if (Fighter(1)->lookApplied == 1) LoadBankOf(Fighter(1));
    } else if (n == 3) {
        SetInputReleaseFlag();
    } else if (n == 4) {
        CallRegistered<&StartComputerOpponents>();
    } else if (n == 40) {
        CallRegistered<&sound::StartVoiceSequence>(1, 0u, 0);
    }
    DrawOpeningCaptions();
    if (game.restartWord != 0 || n < kOpeningSkipFrame) return 0;
    CheckSceneSkip(kOpeningSkipLimit);
    if (CallRegistered<&platform::IsArchiveReadBusy>() != 0) return 0;
    if (game.stateFrames >= kOpeningLeaveFrame) {
        SetSceneState(nextState, -1);
        CallRegistered<&sound::RestartCategory3Sound51>();
        CallRegistered<&camera::ResetCameraWorkBlocks>();
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BC4D8, SceneStateBoutOpening);

int32_t SceneStateFighterEntrance() {
    GameState& game = *GetGameState();
    const int32_t n = game.stateFrames;
    GuestPtr<FighterRecord> f[2] = {Fighter(0), Fighter(1)};
    if (n == 0) {
        CallRegistered<&StartComputerOpponents>();
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        game.boutNumber = static_cast<int16_t>(game.word204);
        // Departure: in the team modes the match goes on while the next member walks
        // in: a fighter's progress index counts the other team's members it has
        // beaten (and names the next of them), and each member's end bytes say
        // where its run ended. The match's preparation clears both, which on the
        // console brings the same member back for ever and leaves the team result
        // charts nothing to show, so both are kept over it here.
        const bool teams = game.gameMode == kGameModeTeam || game.gameMode == kGameModeTeamVersus;
        int16_t beaten[2] = {0, 0};
        fight::TeamMember members[2][fight::kTeamMembers];
        if (teams)
            for (int i = 0; i < 2; ++i) {
                beaten[i] = f[i]->progressIndex;
                for (int k = 0; k < fight::kTeamMembers; ++k) members[i][k] = f[i]->teamMembers[k];
            }
        CallRegistered<&PrepareNextMatch>();
        if (teams)
            for (int i = 0; i < 2; ++i) {
                f[i]->progressIndex = beaten[i];
                for (int k = 0; k < fight::kTeamMembers; ++k) {
                    f[i]->teamMembers[k].unplayed = members[i][k].unplayed;
                    f[i]->teamMembers[k].byte7 = members[i][k].byte7;
                }
            }
        CallRegistered<&fight::ClearGameStateShort10>();
        for (GuestPtr<FighterRecord> r : f) CallRegistered<&fight::ResetFighterMotion>(r.Address(), 0);
        for (GuestPtr<FighterRecord> r : f) CallRegistered<&fight::SetFighterOptionWords>(r.Address(), 0, -1, -1);
        CallRegistered<&PositionFightersForStage>(-1, -1, -1);
        for (GuestPtr<FighterRecord> r : f)
            CallRegistered<&fight::ApplyFighterRoundParams>(r.Address(), 0.0f, r->rootHeight, 0.0f, 0.0f);
        CallRegistered<&camera::ResetCameraWorkState>();
        SetCameraObjectWord();
        game.sceneLength = ScaledFrames(LoadFloat(image::kEntranceLength));
    }
    if (n == 3) SetInputReleaseFlag();
    if (n == 60 && CallRegistered<&fight::ClassifyCharacterId>(f[0]->characterId, f[1]->characterId) == 7)
        CallRegistered<&fight::StartMatchTasks>();
    const int32_t otherCharacter =
        game.opponentFighter != 0 ? int32_t{GuestPtr<FighterRecord>(game.opponentFighter)->characterId} : -1;
    const int32_t playerCharacter =
        game.controllingPlayer != 0 ? int32_t{GuestPtr<FighterRecord>(game.controllingPlayer)->characterId} : -1;
    if (CallRegistered<&fight::ClassifyCharacterId>(otherCharacter, playerCharacter) >= 9) {
        for (GuestPtr<FighterRecord> r : f) CallRegistered<&fight::SetFighterOptionWords>(r.Address(), 1, -1, -1);
    } else {
        for (GuestPtr<FighterRecord> r : f) {
            const int32_t c = r->characterId;
            // Departure: a character outside the delay table starts at once (the
            // console read past the table).
            const int16_t delay =
                c >= 0 && c < kEntranceDelayEntries
                    ? static_cast<int16_t>(Load16(kEntranceDelayTableAddress + 2 * static_cast<uint32_t>(c)))
                    : int16_t{0};
            if (n >= ScaledFrames(static_cast<float>(delay)))
                CallRegistered<&fight::SetFighterOptionWords>(r.Address(), 1, c == kCharacterStartingWithZero ? 0 : 1,
                                                              -1);
        }
    }
    for (GuestPtr<FighterRecord> r : f) CallRegistered<&fight::ClearFighterFloatFields>(r);
    const int32_t length = game.sceneLength;
    CheckSceneSkip(length);
    if (game.stateFrames >= length) {
        if (game.restartWord == 0) {
            CallRegistered<&sound::PlayMusicForMode>(static_cast<int32_t>(CurrentStage()->stageId), 0, 0);
            progress::ClearModeWord1560();
        }
        CallRegistered<&fight::LoadModeDefaultsFromTable>();
        CallRegistered<&fight::ForwardToParamReset>();
        SetSceneState(kSceneStateRoundStart, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BCC08, SceneStateFighterEntrance);

}  // namespace game::flow
