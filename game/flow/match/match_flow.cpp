// The match flow's routines: the match phase and the round reset, the match
// start routines and player sides, and the scene states' support routines.
#include "game/flow/match/match_flow.h"

#include "game/camera/camera_controller.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/task_end.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match_rules/team_rules.h"
#include "game/flow/match/mode_start.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/change_scenes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/session/game_data.h"
#include "game/opponent/cpu_data.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/session.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/flow/match/next_match.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

// Game-image floats.
constexpr GuestAddress kUnitFloatAddress = image::kOne;  // 1.0
// The opponent-history display's position (game-image floats).
constexpr GuestAddress kHistoryPositionX[2] = {image::kAt82007034, image::kOpponentHistoryX1};
constexpr GuestAddress kHistoryPositionZ = image::kAt82007548;
// The float a stage's page opens with.
constexpr GuestAddress kStagePageValue = image::kAt82005004;

constexpr int kOptionPageFifty = 50;
constexpr int kOptionPageLessons = 35;

constexpr uint32_t kNetPadBlockSize = 8 + 4 * sizeof(input::NetPad);

GuestAddress Fighter(int index) { return fight::GetFighterRecord(index).Address(); }

void AddWord(GuestAddress address, int32_t amount) {
    Store32(address, static_cast<uint32_t>(static_cast<int32_t>(Load32(address)) + amount));
}

bool IsModeWithoutSides(int32_t mode) {
    return mode == kGameModeVersus || mode == kGameModeTeamVersus || mode == kGameModeWatch ||
           mode == kGameModeChallenger;
}

int32_t PreMatchKind(int32_t mode) {
    if (IsCharacter19Active() != 0) return 1;
    if (mode < kGameModeTeam) return 0;
    if (mode == kGameModeShowcase || mode == kGameModeViewer) return 2;
    if (mode == kGameModeOnline) return 3;
    if (mode == kGameModeMap) {
        if (frontend::GetFrontEndObject() == 0) return GetInputGateState() == 2 ? 2 : 0;
        return frontend::IsCursorEntryFlagged() == 0 ? 1 : 0;
    }
    return 0;
}

// Unpacks up to eight entries of a fighter's pair list into two arrays.
void UnpackPairList(GuestAddress list, int32_t count, GuestAddress first, GuestAddress second) {
    for (int32_t i = 0; i < count; ++i) {
        Store32(first + 4 * i, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(Load16(list + 8 * i)))));
        Store32(second + 4 * i,
                static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(Load16(list + 8 * i + 2)))));
    }
}

}  // namespace

// ---- support routines of the scene states ------------------------------------------------

void ClearFightHudWord() { Store32(frontend::kHudTaskPointerAddress, 0); }
GUEST_ROUTINE_AT(0x821B0FC8, ClearFightHudWord);

void SendPairListToScreenModule(GuestAddress task, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                                GuestAddress list) {
    // Departure: the arrays hold eight entries: the count is bounded to them, which the
    // console did not do.
    int32_t n = count < 0 ? 0 : (count > kFighterHistorySize ? kFighterHistorySize : count);
    GuestStackFrame frame(64);
    GuestAddress first = frame.Alloc<be<uint32_t>>(kFighterHistorySize).Address();
    GuestAddress second = frame.Alloc<be<uint32_t>>(kFighterHistorySize).Address();
    UnpackPairList(list, n, first, second);
    CallRegistered<&frontend::SpawnRosterPreviewRow>(task, priority, position, side, n, first, second);
}
GUEST_ROUTINE_AT(0x821B0F58, SendPairListToScreenModule);

void FinishEventStream(GuestAddress task) {
    if (task == 0) task = GetModeControl()->modeTask.Address();
    // Arena 8 of a freshly laid-out memory mode gets its effect work memory
    // and the object pool roots once.
    GuestPtr<framework::NamedArena> arena = fight::EffectWorkArena();
    const uint16_t state = arena->state;
    if (state == framework::kArenaUnused || state == 2) return;
    arena->state = 2;
    fight::SetupEffectWorkMemory();
    effects::ResetEffectKindTemplates();
    fight::StartObjectPoolRoots(GuestPtr<framework::TaskNode>(task), 500);
}
GUEST_ROUTINE_AT(0x821B1050, FinishEventStream);

void SendFighterPairListsToScreenModule() {
    GuestStackFrame frame(80);
    GuestAddress first = frame.Alloc<be<uint32_t>>(kFighterHistorySize).Address();
    GuestAddress second = frame.Alloc<be<uint32_t>>(kFighterHistorySize).Address();
    for (int side = 0; side < 2; ++side) {
        GuestAddress f = Fighter(side);
        int32_t n = FighterHistoryEntries(f);
        UnpackPairList(f + kFighterHistory, n, first, second);
        if (n < kFighterHistorySize) {
            Store32(first + 4 * n, static_cast<uint32_t>(-1));
            Store32(second + 4 * n, static_cast<uint32_t>(-1));
        }
        CallRegistered<&frontend::SetHudRoster>(frontend::HudTaskPointer(), side, n, first, second);
    }
}
GUEST_ROUTINE_AT(0x821B10C8, SendFighterPairListsToScreenModule);

void ResetRuleCountersForOpenPages() {
    // The rule block of the fighters' shared state that the open option pages reset.
    fight::FighterSharedState& rules = *fight::FighterShared();
    rules.cameraHoldShort = 0;
    rules.framesSinceCue = 0;
    rules.secondFrames = 0;
    rules.secondsLeft = 0;
    rules.optionHitsOver = 0;
    rules.optionHitCount = 0;
    if (GetGameState()->word1F0 <= 1) {
        rules.shownScore = 0;
        rules.optionScore = 0;
    }
    if (IsOptionPageOpen(kOptionPageFifty)) {
        rules.secondsLeft = 6;
        rules.secondFrames = 60;
    }
    if (IsOptionPageOpen(kOptionPageLessons)) {
        rules.notice.kind = 0;
        rules.notice.frames = 0;
        rules.notice.lesson = 0;
    }
    CallRegistered<&RefreshModeParameters>();
}
GUEST_ROUTINE_AT(0x821B1200, ResetRuleCountersForOpenPages);

// ---- the match start routines and player sides --------------------------------------------

void StartComputerOpponentOnce(GuestAddress fighter) {
    if (Load32(fighter + kFighterCpuStarted) != 0) return;
    // Departure: unlike the console, a fighter whose data file is being read
    // again is not started yet: its set-up argument is the boundary where the
    // previous file ended, inside the bytes the new read fills, and the
    // opponent data read there would land over the fighter's motion data.
    // The next start (the round start's) finds the new boundary.
    if (fight::IsFighterDataLoadInFlight(GuestPtr<fight::FighterRecord>(fighter))) return;
    opponent::RequestCpuDataLoad(fighter, Load32(fighter + kFighterCpuArgument));
    Store32(fighter + kFighterCpuStarted, 1);
    int32_t index = static_cast<int8_t>(Load8(fighter + kFighterSideOffset));
    opponent::SetCpuModeLevelOffset(
        opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(index), 0);
}
GUEST_ROUTINE_AT(0x821B1BC0, StartComputerOpponentOnce);

void StartComputerOpponents() {
    int first = fight::GetFighterRecord(0)->controlKind != 0 ? 0 : 1;
    StartComputerOpponentOnce(Fighter(first));
    StartComputerOpponentOnce(Fighter(1 - first));
}
GUEST_ROUTINE_AT(0x821B1C28, StartComputerOpponents);

void ClearFighterMatchCount(GuestAddress fighter) { Store32(fighter + kFighterMatchCount, 0); }
GUEST_ROUTINE_AT(0x821B1C88, ClearFighterMatchCount);

void CountMatchForPlayers() {
    GameState& game = *GetGameState();
    int32_t mode = game.gameMode;
    if (mode == kGameModeTeam || mode == kGameModeTeamVersus || mode == kGameModeMap) {
        AddWord(Fighter(0) + kFighterMatchCount, 1);
        AddWord(Fighter(1) + kFighterMatchCount, 1);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (fight::GetFighterRecord(i)->controlKind != 0) continue;
        AddWord(Fighter(i) + kFighterMatchCount, 1);
        if (game.byte12 != 0) AddWord(Fighter(i) + kFighterSecondMatchCount, 1);
    }
}
GUEST_ROUTINE_AT(0x821B1C98, CountMatchForPlayers);

void ResetFighterTally(GuestAddress fighter) { Store32(fighter + kFighterTally, 0); }
GUEST_ROUTINE_AT(0x821B2088, ResetFighterTally);

void AssignPlayerSides() {
    GameState& game = *GetGameState();
    int32_t mode = game.gameMode;
    bool may = !IsModeWithoutSides(mode);
    bool cpu0 = fight::GetFighterRecord(0)->controlKind != 0;
    bool cpu1 = fight::GetFighterRecord(1)->controlKind != 0;
    int player = -1;
    // One side computer-controlled and the other a player's: a single player.
    // Both computer-controlled (as in a demo) count as no single player.
    if (cpu0 && !cpu1 && may) player = 1;
    else if (!cpu0 && cpu1 && may) player = 0;
    if (player >= 0) {
        game.byte12 = 0;
        game.soloFighter = static_cast<int8_t>(player);
        game.playerSideCopy = static_cast<uint8_t>(player);
        game.computerSide = static_cast<uint8_t>(1 - player);
        game.controllingPlayer = Fighter(player);
        game.fighterE0 = Fighter(player);
        game.opponentFighter = Fighter(1 - player);
        return;
    }
    game.byte12 = 1;
    game.soloFighter = -1;
    game.computerSide = 0xFF;
    if (mode != kGameModeWatch) {
        game.controllingPlayer = 0;
        game.opponentFighter = 0;
    }
}
GUEST_ROUTINE_AT(0x821B2A70, AssignPlayerSides);

void SettleMatchKind() {
    GameState& game = *GetGameState();
    switch (game.roundResult) {
        case kRoundResultDrawEndOne:
            game.roundResult = kRoundResultEndOne;
            break;
        case kRoundResultDrawEndThree:
            game.roundResult = kRoundResultEndThree;
            break;
        case kRoundResultDrawTimeUp:
            game.roundResult = kRoundResultTimeUp;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821B2B70, SettleMatchKind);

void SetMatchFlowStep() { Store32(kForcedResultAddress, 6); }
GUEST_ROUTINE_AT(0x821B2BB0, SetMatchFlowStep);

void ResetRoundTimer(int32_t seconds, int32_t delta, int32_t show) {
    GameState& game = *GetGameState();
    game.timerWordA0 = 0;
    game.timerWordA4 = 0;
    int32_t g;
    bool setting = true;
    if (seconds != -1) {
        g = seconds;
        game.timerWordAC = 0;
        game.clockWords[2] = 0;
        game.clockWords[1] = 0;
    } else if (delta == -1) {
        game.clockWords[1] = 0;
        game.timerWordAC = 0;
        game.clockWords[0] = 0;
        game.clockWords[2] = 0;
        game.clockWords[5] = 0;
        g = game.word21C != 0 ? 10 : static_cast<int32_t>(game.timerSetting);
        game.clockWords[3] = g;
        game.clockWords[4] = 0;
        setting = false;
    } else {
        g = game.timerSeconds + delta;
        game.timerWordAC = 0;
        game.clockWords[1] = 0;
        game.clockWords[2] = 0;
    }
    if (setting) {
        game.clockWords[4] = 0;
        game.clockWords[5] = 0;
        game.timerSetting = g;
        game.clockWords[0] = 0;
        game.clockWords[3] = g;
    }
    game.timerSeconds = g;
    if (show == 0) return;
    if (GuestAddress hud = frontend::HudTaskPointer()) {
        // Departure: a HUD without its timer shows nothing rather than writing through 0.
        if (GuestPtr<frontend::SpriteTask> timer = GuestPtr<frontend::HudTask>(hud)->timer)
            timer->timer.value = static_cast<float>(g);
    }
}
GUEST_ROUTINE_AT(0x821B2BC0, ResetRoundTimer);

void StartMatch() {
    const MatchConfiguration& c = *GetMatchConfiguration();
    fight::StartFighterTasks(0, c.character0, c.variant0, 100, c.setup0);
    fight::StartFighterTasks(1, c.character1, c.variant1, 100, c.setup1);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        Store32(f.Address() + kFighterWord19420, 0);
        if (f->controlKind != 0) f->controlMode = 3;
    }
    CallRegistered<&progress::StartStageLoad>(int32_t{c.stage}, int32_t{550}, int32_t{0},
                                              GuestPtr<framework::TaskNode>(nullptr));
}
GUEST_ROUTINE_AT(0x821B3030, StartMatch);

void CreateOnlineMatchObjects() {
    // Both machines hand out the same task nodes from the match on.
    framework::OrderFreeTaskNodes();
    GuestAddress match = platform::OperatorNew(sizeof(online::NetMatch));
    if (match != 0) online::CreateOnlineNetMatch(match, GetGameState()->soloFighter);
    Store32(input::kNetMatchInstance, match);
    GuestAddress block = platform::OperatorNew(kNetPadBlockSize);
    if (block == 0) {
        Store32(input::kNetPadArray, 0);
        return;
    }
    Store32(block, 4);
    GuestAddress first = block + 8;
    for (uint32_t i = 0; i < 4; ++i)
        online::InitNetPad(GuestPtr<input::NetPad>(first + static_cast<GuestAddress>(sizeof(input::NetPad)) * i));
    Store32(input::kNetPadArray, first);
    for (uint32_t i = 0; i < 4; ++i)
        online::SetNetPadMatch(GuestPtr<input::NetPad>(first + static_cast<GuestAddress>(sizeof(input::NetPad)) * i),
                               GuestPtr<online::NetMatch>(match));
}
GUEST_ROUTINE_AT(0x821B3D58, CreateOnlineMatchObjects);

// ---- the match phase and the round reset --------------------------------------------------

void ResetRoundState(int32_t startTasks) {
    GameState& game = *GetGameState();
    PrepareFighterForNextMatch(Fighter(0));
    PrepareFighterForNextMatch(Fighter(1));
    fight::GetFighterRecord(0)->knockOutState = 0;
    fight::GetFighterRecord(1)->knockOutState = 0;
    game.lastRoundResult = kRoundResultNone;
    Store32(kForcedResultAddress, 0);
    game.roundResult = kRoundResultNone;
    game.byte1A = 0xFF;
    game.outcomeCode = 0;
    progress::ResetModeFileHeader();
    game.resultByte = 0xFF;
    camera::StartShake(camera::ActiveCameraController(), LoadFloat(image::kZero), LoadFloat(image::kZero));
    if (game.matchPhase != 1) {
        fight::ClearGameStateShort10();
        return;
    }
    if (game.short0A == 0) ResetRoundTimer(-1, -1, 1);
    else ResetRuleCountersForOpenPages();
    PositionFightersForStage(-1, -1, -1);
    if (startTasks != 0) fight::StartMatchTasks();
    GuestAddress hud = frontend::HudTaskPointer();
    for (int side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        CallRegistered<&frontend::SetSideCharacter>(hud, side, f->characterId, f->appearanceSelector);
        // Without a HUD (the task pool had no node) there is no panel to clear.
        if (hud == 0) continue;
        // The panel's pulse piece stops pulsing. (This cleared the panel's
        // word +0xC0 and its pulse pointer, which left the panel without the
        // piece that health changes require.)
        if (GuestPtr<frontend::SidePanel> panel = GuestPtr<frontend::HudTask>(hud)->sidePanels[side])
            if (GuestPtr<frontend::SpriteTask> pulse = panel->pulse) pulse->pulse.mode = 0;
    }
    int32_t mode = game.gameMode;
    uint32_t bit = static_cast<uint32_t>(mode - 3);
    if (bit < 10 && ((0x291u >> bit) & 1) != 0 && fight::GetFighterRecord(0)->progressCount > 8) {
        CallRegistered<&frontend::SetHudWinCount>(hud, 0, 0);
        CallRegistered<&frontend::SetHudWinCount>(hud, 1, 0);
    }
    if (mode == kGameModeArcade || mode == kGameModeVersus || mode == kGameModeWatch || mode == kGameModeChallenger)
        fight::SendFighterListB(game.fighterE0);
    else if (mode == kGameModeSurvival) fight::SendFighterListA(game.controllingPlayer);
}
GUEST_ROUTINE_AT(0x821B78B0, ResetRoundState);

void SetMatchPhase(int32_t phase) {
    GameState& game = *GetGameState();
    game.previousPhase = game.matchPhase;
    game.word04 = -1;
    game.matchPhase = static_cast<int16_t>(phase);
    if (phase == 1) {
        sound::SetSoundChannelParams(CurrentStage()->stageKind);
        return;
    }
    if (phase != 2) return;
    int32_t old = game.sceneState;
    game.previousState = old;
    game.stateFrames = -1;
    game.sceneState = kSceneStateIdle;
    game.stateArgument = -1;
    game.stateAtRun = kSceneStateIdle;
    game.short134 = 0;
    PutBackFighterChangeFog();
    fight::ClearSpawnedObjects(0);
    sound::SetEffectLevelClamped(LoadFloat(kUnitFloatAddress));
    sound::SetChannel1Level();
    game.boutNumber = static_cast<int16_t>(static_cast<int32_t>(game.word204));
    game.lastResetMode = game.gameMode;
    game.short22 = static_cast<int16_t>(static_cast<int32_t>(game.word1F0));
    int32_t mode = game.gameMode;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        fight::ClearSpawnedObjects(f.Address());
        fight::SetFighterOptionWords(f.Address(), 0, -1, -1);
        fight::ResetFighterMotionSlots(fight::FighterSlot(f, 0));
        fight::ResetFighterMotionSlots(fight::FighterSlot(f, 1));
        CallRegistered<&flow::ChooseBorrowedCharacter>(f.Address());
        if ((mode == kGameModeShowcase || mode == kGameModeViewer) && f->controlKind != 0) f->active = 0;
    }
    bool character19 = IsCharacter19Active() != 0;
    const bool teamHistories = !character19 && (mode == kGameModeTeam || mode == kGameModeTeamVersus);
    // Game modes 4 and 5 start it once, below, and keep the task for the
    // opponent histories: a second start while the first runs answers 0.
    if (!teamHistories) progress::StartPreMatchTask(PreMatchKind(mode), -1);
    if (teamHistories) {
        if (GuestAddress task = progress::StartPreMatchTask(0, -1)) {
            GuestStackFrame frame(16);
            GuestPtr<be<float>> position = frame.Alloc<be<float>>(4);
            for (int side = 0; side < 2; ++side) {
                position[0] = LoadFloat(kHistoryPositionX[side]);
                position[1] = LoadFloat(image::kHistoryPositionY);
                position[2] = LoadFloat(kHistoryPositionZ);
                position[3] = 0.0f;
                GuestAddress f = Fighter(side);
                SendPairListToScreenModule(task, 0, position.Address(), side,
                                           static_cast<int32_t>(Load32(f + kFighterHistoryCount)), f + kFighterHistory);
            }
        }
    }
    Store32(kPhaseResetWordAddress, 1);
    Store32(kPhaseResetWordB, static_cast<uint32_t>(-1));
    fight::ClearGameStateShort10();
    fight::LoadModeResources(0);
}
GUEST_ROUTINE_AT(0x821B7A98, SetMatchPhase);

// ---- the next match ---------------------------------------------------------------------

void PrepareNextMatch() {
    GameState& game = *GetGameState();
    const int32_t mode = game.gameMode;
    bool skipRound = false;
    switch (mode) {
        case kGameModeTeam:
        case kGameModeTeamVersus:
            if (frontend::HudTaskPointer() != 0) SendFighterPairListsToScreenModule();
            Store32(Fighter(0) + kFighterMatchCount, 0);
            StoreFloat(Fighter(0) + kFighterStartHealth, LoadFloat(kDefaultStartHealthAddress));
            StoreFloat(Fighter(1) + kFighterStartHealth, LoadFloat(kDefaultStartHealthAddress));
            Store32(Fighter(1) + kFighterMatchCount, 0);
            break;
        case kGameModeSurvival:
            if (game.word204 > 1) {
                framework::SetGameSubMode(game.word1F0);
                skipRound = true;
            }
            break;
        case kGameModeMap:
            if (frontend::HudTaskPointer() != 0) SendFighterPairListsToScreenModule();
            Store32(Fighter(0) + kFighterMatchCount, 0);
            Store32(Fighter(1) + kFighterMatchCount, 0);
            ResetRoundTimer(frontend::GetCurrentCellOption18(0), -1, 1);  // the page group's round seconds
            break;
        default:
            break;
    }
    if (!skipRound) {
        framework::SetGameStateShort1D2(1);
        if ((mode == kGameModeVersus || mode == kGameModeTeamVersus) && game.modeSetB != 0) {
            frontend::ResetFrontEndState();
            switch (CurrentStage()->stageId) {
                case 0x60F:
                    frontend::SetTwoMatchItems(5, 2, 0.0f);
                    break;
                case 0x70F:
                    frontend::SetSingleMatchItem(8, 0.0f);
                    break;
                case 0x80F:
                    frontend::SetSingleMatchItem(9, LoadFloat(kStagePageValue));
                    break;
                default:
                    break;
            }
        }
    }
    game.short224 = 0;
    game.outcomeCode = 0;
    game.word2BC = 1;
    game.word21C = 0;
    game.throwAttacker = 0;
    AssignPlayerSides();
    game.byte13 = game.byte12;
    CallRegistered<&BuildModeTable>();
    ShowFighterProgress(Fighter(0));
    ShowFighterProgress(Fighter(1));
    ResetRoundState(0);
}
GUEST_ROUTINE_AT(0x821B9E40, PrepareNextMatch);

// ---- the fighters' progress between matches ----------------------------------------------

namespace {

constexpr uint32_t kFighterLatestResults = 17796;    // five words
constexpr uint32_t kFighterPreviousResults = 17776;  // five words
constexpr uint32_t kFighterRosterSlots = 16468;      // 32-bit: the win-marker slots of the roster modes

}  // namespace

void ShowFighterProgress(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f(fighter);
    f->progressIndex = 0;
    for (uint32_t i = 0; i < 5; ++i)
        Store32(fighter + kFighterPreviousResults + 4 * i, Load32(fighter + kFighterLatestResults + 4 * i));
    CallRegistered<&flow::ResetTeamMemberFlags>(fighter);
    GameState& game = *GetGameState();
    const int32_t phase = game.matchPhase;
    const int32_t mode = game.gameMode;
    if (!(phase == 1 || phase == 3 || (mode == kGameModePractice && game.sceneState == kSceneStateRoundStart))) return;
    int32_t n = f->progressCount;
    switch (mode) {
        case kGameModeArcade:
        case kGameModeVersus:
        case kGameModeWatch:
        case kGameModeChallenger:
            if (n > 8) n = 1;
            break;
        case kGameModeTeam:
        case kGameModeTeamVersus:
        case kGameModeMap:
            n = static_cast<int32_t>(Load32(fighter + kFighterRosterSlots));
            break;
        default:
            break;
    }
    CallRegistered<&frontend::SetMarkerSlots>(frontend::HudTaskPointer(), f->fighterIndex, n);
}
GUEST_ROUTINE_AT(0x821B2CE0, ShowFighterProgress);

void ClearFighterHistoriesForMode() {
    const int32_t result = GetGameState()->roundResult;
    const bool ended = result == kRoundResultTimeUp || result == kRoundResultDrawEndOne ||
                       result == kRoundResultDrawEndThree || result == kRoundResultDrawTimeUp;
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        if (!ended && f->knockOutState == 0) continue;
        fight::SetFighterByteVariable(f, 30, 0, 4);
        fight::ClearFighterShortTable(f);
        fight::ClearFighterHistory(f);
    }
}
GUEST_ROUTINE_AT(0x821B1E20, ClearFighterHistoriesForMode);

// ---- routines of other issues -----------------------------------------------------------

}  // namespace game::flow
