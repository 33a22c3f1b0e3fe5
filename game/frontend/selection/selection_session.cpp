// The match session task and the selection screen's end routines: the task
// that starts the selection and the fighters and waits for the outcome, the
// exit state, and the screen's and the information panel's end routines.
#include "game/frontend/selection/selection_session.h"

#include <array>
#include <cstring>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/frontend/selection/selection_resident.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/practice/practice_mode.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/progress/presence.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/arena.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/select_resident.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/records/online_match_state.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/screen_effect.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

constexpr int32_t kBorrowingCharacter = 24;
constexpr int32_t kFighterPriorityBase = 100;
constexpr int32_t kRenderHelperPriority = 400;
constexpr int32_t kPreviewChild = 5;
constexpr uint32_t kSideRigs = 3;
constexpr int32_t kLeaveMusicFrames = 30;
constexpr int32_t kLeaveCode = 6;
constexpr int32_t kPopupDone = 2;
constexpr int32_t kPresentationExit = 3;
// The default repeat timing of the front end (image constants).
constexpr GuestAddress kDefaultRepeatDelay = image::kAt820068C0, kDefaultRepeatInterval = image::kAt820040F0;

GuestPtr<fight::FighterRecord> Fighter(int32_t side) { return fight::GetFighterRecord(side & 1); }

// The place of `bytes` bytes of another area that the image names (0: not
// known, not written); 0 too, said, when the place it names lies on no guest
// data (the first page, the device registers): a damaged value is not written
// through (the console wrote where it pointed).
GuestAddress PlaceOfOtherArea(GuestAddress place, uint32_t bytes, const char* what) {
    if (place == 0 || IsGuestDataRange(place, bytes)) return place;
    ZUK_LOG_WARN("game", "The selection's {} at {:08X} lies on no guest data: not written", what, place);
    return 0;
}

int16_t GameMode() { return flow::GetGameState()->gameMode; }

// The look value each fighter's tasks start with.
int32_t StartLook(int32_t side) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    if (game->modeSetB == 0 || game->gameMode == flow::kGameModeTeam || game->gameMode == flow::kGameModeTeamVersus)
        return 1;
    GuestPtr<fight::FighterRecord> f = Fighter(side);
    if (f->gridRowShown == kBorrowingCharacter) return 1;
    return f->short8C;
}

// Two players on one character and variant: the side that gives way takes
// the variant below (1 when there is none below).
void SettleVariantClash() {
    GuestPtr<fight::FighterRecord> a = Fighter(0), b = Fighter(1);
    if (a->controlKind != 0 || b->controlKind != 0) return;
    if (a->gridRowShown != b->gridRowShown || a->variantShown != b->variantShown) return;
    GuestPtr<fight::FighterRecord> yields = flow::GetGameState()->playerSideCopy != 0 ? a : b;
    int32_t variant = int32_t(yields->variantShown) - 1;
    if (variant < 0) variant = 1;
    yields->variantShown = int16_t(variant);
}

void ResetSideRigs() {
    const SelectionImageData& d = g_selectionImageData;
    for (uint32_t r = 0; r < kSideRigs; ++r) {
        camera::ControllerPtr rig = camera::CameraControllerAt(r);
        CallRegistered<&camera::SetupCameraFromDefaults>(rig, kPreviewChild, int32_t{1}, GuestAddress{0}, 1.0f, 0.0f);
        camera::NodePtr child = camera::CameraGetChild(rig, kPreviewChild);
        CallRegistered<&camera::SwitchCameraChild>(rig, kPreviewChild);
        if (!child) continue;
        CallVirtual<void>(child.Address(), camera::kSlotSetPosition, 0.0f, d.rigChildHeight, 0.0f);
        camera::CameraSetTargetPitch(child, 0.0f);
        camera::CameraSetTargetYaw(child, 0.0f);
        camera::CameraSetTargetRoll(child, 0.0f);
        camera::CameraSetTargetDistance(child, d.rigViewAngle);
    }
}

}  // namespace

// ---- the exit state and the end routines ------------------------------------------------------

void RunSelectionExitState(GuestPtr<SelectionScreenTask> task) {
    Fighter(0)->word4BDC = kPresentationExit;
    Fighter(1)->word4BDC = kPresentationExit;
    if (task->exitStarted == 0) {
        GuestPtr<flow::ModeControl> mode = flow::GetModeControl();
        mode->popupDone = 0;
        CallRegistered<&text::StartHudObject>(g_selectionImageData.exitPopupStyle,
                                              GuestAddress(mode.Address() + offsetof(flow::ModeControl, popupDone)));
        CallRegistered<&sound::StopMusic>();
        task->exitStarted = 1;
        return;
    }
    if (CallRegistered<&text::GetCurrentHudObjectState>() != kPopupDone) return;
    if (task->parent != 0) GuestPtr<MatchSessionTask>(task->parent)->matchOutcome = 1;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int16_t gameMode = game->gameMode;
    if (gameMode == flow::kGameModeCharacterCode && game->controllingPlayer != 0) {
        GuestPtr<fight::FighterRecord> player(game->controllingPlayer);
        CallRegistered<&progress::SetCharacterCodeStatus>(int32_t(player->characterId), int32_t{-1});
    }
    if (gameMode == flow::kGameModeVersus || gameMode == flow::kGameModeTeamVersus) {
        CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{0}, int32_t{0});
    } else if (gameMode != flow::kGameModeShowcase && gameMode != flow::kGameModeViewer) {
        if (game->opponentFighter != 0) GuestPtr<fight::FighterRecord>(game->opponentFighter)->active = 1;
    }
    CallRegistered<&framework::EndCurrentTaskDescendants>();
    if (GuestPtr<framework::TaskNode> running = framework::Scheduler()->current)
        running->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(RunSelectionExitState);

void EndSelectionScreen(GuestPtr<SelectionScreenTask> task) {
    for (uint32_t v = 1; v <= 3; ++v) {
        GuestPtr<render::ViewRecord> view = render::ViewRecordAt(v);
        view->pendingFlags[0] = 0;
        view->pendingFlags[1] = 0;
    }
    CallRegistered<&input::SetInputRepeatTiming>(LoadFloat(kDefaultRepeatDelay), LoadFloat(kDefaultRepeatInterval));
    CallRegistered<&flow::ClearModeSlotWord>(int32_t{0});
    CallRegistered<&flow::ClearModeSlotWord>(int32_t{1});
    if (const GuestAddress holder = task->screenTextures) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        CallRegistered<&platform::OperatorDelete>(holder);
        task->screenTextures = 0;
    }
    if (const GuestAddress manager = CallRegistered<&online::GetOnlineManager>())
        CallRegistered<&online::RemoveValueFromList>(manager, task.Address() + offsetof(SelectionScreenTask, listener));
    if (GameMode() == flow::kGameModeOnline && task->parent != 0 &&
        GuestPtr<MatchSessionTask>(task->parent)->matchOutcome > 0)
        CallRegistered<&flow::ReplaceSceneSyncListener>();
}
// The scene flow calls the routine here "when the online scene starts": it
// is the one selection routine that renews the scene's online listener.
GUEST_ROUTINE_AT(0x8214D118, EndSelectionScreen);

void EndInfoPanel(GuestPtr<InfoPanelTask> panel) {
    if (const GuestAddress holder = panel->textures) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        CallRegistered<&platform::OperatorDelete>(holder);
        panel->textures = 0;
    }
}
GUEST_ROUTINE(EndInfoPanel);

// ---- the match session task ------------------------------------------------------------------

void StartMatchSession(GuestPtr<MatchSessionTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    task->matchOutcome = 0;
    GuestPtr<framework::TaskNode> screen =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(0u, 0, d.selectionScreenName, 0u, 0u, 0u);
    if (screen) {
        GuestPtr<SelectionScreenTask> s(screen.Address());
        s->listener.vtable = d.listenerBaseClass;
        Store32(screen.Address(), d.selectionScreenDescriptor);
        s->listener.vtable = d.listenerClass;
    }
    if (const GuestAddress word = PlaceOfOtherArea(d.effectLayerObjectWord, 4, "effect layer word")) {
        if (const GuestAddress layer = Load32(word);
            layer != 0 && PlaceOfOtherArea(layer + 84, 4, "effect layer's value") != 0)
            StoreFloat(layer + 84, framework::ClampFloat(d.effectLayerValue, 0.0f, d.effectLayerLimit));
    }
    CallRegistered<&flow::FinishEventStream>(task.Address());
    CallRegistered<&flow::ResetSceneToStart>();
    const int32_t look0 = StartLook(0), look1 = StartLook(1);
    SettleVariantClash();
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = Fighter(side);
        CallRegistered<&fight::StartFighterTasks>(side, int32_t(f->gridRowShown), int32_t(f->variantShown),
                                                  kFighterPriorityBase, side == 0 ? look0 : look1);
    }
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = Fighter(side);
        CallRegistered<&fight::SetFighterControlKind>(f.Address(), int32_t(f->controlKind));
    }
    CallRegistered<&flow::ResetPracticeDisplay>(flow::kPracticeModeStateAddress);
    CallRegistered<&progress::LoadOffsetTableFloats>(int32_t{0}, 0.0f, 0.0f);
    CallRegistered<&render::StartRenderSideTask>(GuestPtr<framework::TaskNode>(task.Address()), kRenderHelperPriority);
    if (const GuestAddress flag = PlaceOfOtherArea(d.modeSwitchFrameFlag, 1, "mode switch frame flag")) Store8(flag, 0);
    camera::ResetBlendSet(
        camera::BlendSetPtr(render::ViewRecordAt(0).Address() + offsetof(render::ViewRecord, camera)));
    ResetSideRigs();
}
GUEST_ROUTINE_AT(0x82157B18, StartMatchSession);

void UpdateMatchSession(GuestPtr<MatchSessionTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    if (Load8(progress::kInvitationAcceptedAddress) == 1) Selection()->selectionAbortFlag = 1;
    const int32_t outcome = task->matchOutcome;
    if (outcome > 0) {
        if (GameMode() == flow::kGameModeCharacterCode) {
            CallRegistered<&flow::RequestModeChange>(flow::kFlowModeMenu, int32_t{0});
            CallRegistered<&text::SetHudObjectFlag>();
            return;
        }
        for (int32_t side = 0; side < 2; ++side) {
            GuestPtr<fight::FighterRecord> f = Fighter(side);
            if (f->active != 0 && CallRegistered<&fight::EvaluateFighterRule>(f, int32_t{1}) == 0) return;
        }
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(0).Address(), int32_t{1}, int32_t{-1}, int32_t{-1});
        CallRegistered<&fight::SetFighterOptionWords>(Fighter(1).Address(), int32_t{1}, int32_t{-1}, int32_t{-1});
        CallRegistered<&flow::SwitchMode>(flow::kFlowModeMatch, int32_t{0});
        CallRegistered<&flow::ResetPhaseInMatchMode>();
        return;
    }
    if (outcome == 0) return;
    // The flag the online manager raises while the session is online
    // (OnlineActiveWord), a byte.
    if (GameMode() == flow::kGameModeOnline && Load8(progress::kOnlineFlagAddress) != 0)
        CallRegistered<&progress::SetStateFlag1AA>();
    CallRegistered<&sound::SetMusicVolume>(0.0f, d.leaveMusicFade, kLeaveMusicFrames, int32_t{1});
    // The task ends with its children in this frame: its descendants now,
    // itself by its command word (the routine only ends the descendants).
    CallRegistered<&framework::EndCurrentTaskDescendants>();
    if (GuestPtr<framework::TaskNode> running = framework::Scheduler()->current; running.Address() == task.Address())
        running->command = framework::kTaskCommandEnd;
    if (const GuestAddress holder = flow::GetGameState()->fighterE0)
        CallRegistered<&fight::SetFighterControlKind>(GuestAddress(Load32(holder + 8)), int32_t{1});
    CallRegistered<&flow::ResetPhaseInMatchMode>();
    CallRegistered<&progress::RequestModeSixteen>(int32_t{kLeaveCode});
    CallRegistered<&frontend::CreateDetachedHubListener>();
}
GUEST_ROUTINE_AT(0x82157E68, UpdateMatchSession);

// ---- the selection screen's start -----------------------------------------------------------------

namespace {

constexpr int32_t kNoBaseOutcome = -1;
constexpr int32_t kRecordRows = 21;
constexpr int32_t kRecordScoreCap = 999;
constexpr int32_t kSideLastCell = 29;
constexpr int32_t kSidePanelPosition = 26;
constexpr uint32_t kPanelSlotLastCell = 1, kPanelSlotPosition = 2;
constexpr int16_t kOnlineLimitFrames = 3600;
constexpr uint32_t kOnlineNoticeText = 0x0F000035;
constexpr int32_t kRecordRowBytes = 48, kRecordScoreOffset = 16;

int16_t MaxTeam(int16_t gameMode) { return gameMode == flow::kGameModeTeam ? 3 : kMemberSlots; }

void StartSide(GuestPtr<SelectionScreenTask> task, GuestPtr<SelectResidentBlock> block, int32_t s) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int16_t mode = game->gameMode;
    GuestPtr<fight::FighterRecord> f = Fighter(s);
    if (f->controlKind == 0) {
        task->sideJoined[s] = 1;
        task->sideLookExtra[s] = f->short8C;
        if (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus) {
            if (f->word4BDC == 1) {
                task->sideStep[s] = 0;
                task->memberCountSet[s] = 0;
                task->memberCount[s] = mode == flow::kGameModeTeam ? 3 : 4;
            } else {
                task->sideStep[s] = 1;
                task->memberCountSet[s] = 1;
                // Departure: the team size (the low half of the progress total) indexes the
                // member slots: it is kept to 1..the mode's members, which the
                // console did not check.
                int32_t count = int16_t(uint32_t(int32_t(f->progressTotal)) & 0xFFFFu);
                const int32_t most = MaxTeam(mode);
                if (count < 1 || count > most) {
                    ZUK_LOG_WARN("game", "Selection team size {} of side {} kept to 1..{}", count, s, most);
                    count = count < 1 ? 1 : most;
                }
                task->memberCount[s] = int16_t(count);
            }
        } else {
            task->sideStep[s] = 1;
        }
    } else {
        task->sideJoined[s] = 0;
        task->sideStep[s] = 6;
        const bool ownLook = mode == flow::kGameModeWatch || (mode == flow::kGameModePractice && game->modeSetB != 0);
        task->sideLookExtra[s] = ownLook ? int16_t(f->short8C) : int16_t(1);
    }
    GuestPtr<GridSidePanel> panel(block.Address() + offsetof(SelectResidentBlock, sidePanels) +
                                  sizeof(GridSidePanel) * s);
    task->sidePanel[s] = panel;
    CallVirtual<void>(panel.Address(), kPanelSlotLastCell, kSideLastCell);
    CallVirtual<void>(panel.Address(), kPanelSlotPosition, kSidePanelPosition);
    panel->currentVariant = f->variantShown;
    panel->keptVariant = f->variantShown;
    panel->active = 0;
    if (panel->element != 0) GuestPtr<fight::DriftElement>(panel->element)->placed = 0;
}

void FillRecordScores(GuestPtr<SelectionScreenTask> task) {
    const int32_t selector = flow::GetGameState()->word24;
    const int32_t kind = selector == 8 ? 10 : selector == 9 ? 11 : selector == 10 ? 12 : 4;
    GuestStackFrame frame(kRecordRowBytes);
    const GuestAddress row = frame.Alloc<std::array<uint8_t, kRecordRowBytes>>().Address();
    for (int32_t e = 0; e < kRecordRows; ++e) {
        CallRegistered<&FillRecordRow>(GuestPtr<RecordsBlock>(g_selectionImageData.recordsBlock), row, kind, e);
        const int32_t character = Load8(row);
        const int32_t score = int32_t(Load32(row + kRecordScoreOffset));
        const int32_t code = CallRegistered<&flow::GetCharacterCode>(character);
        if (code < 0 || code > kMaxCharacterId) {
            // A code outside the table's rows has no place to keep its score.
            ZUK_LOG_WARN("game", "Selection record row {} names character code {}: skipped", e, code);
            continue;
        }
        task->recordValueByCharacter[code] = int16_t(score < kRecordScoreCap ? score : kRecordScoreCap);
    }
}

void LayOutViews() {
    const SelectionImageData& d = g_selectionImageData;
    for (uint32_t v = 0; v < 4; ++v) {
        const bool side = v == 1 || v == 2;
        const float width = side ? d.viewSideWidth : d.viewFullWidth;
        const float centreX = side ? d.viewSideCentreX[v - 1] : d.viewCentreX;
        CallRegistered<&render::SetViewportMapping>(render::ViewRecordAt(v), 1.0f, 1.0f, width, d.viewFullHeight,
                                                    centreX, d.viewCentreY, 1u, 1u, 0u, 0u);
    }
}

void StartOnlineParts(GuestPtr<SelectionScreenTask> task, GuestPtr<SelectResidentBlock> block) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress manager = CallRegistered<&online::GetOnlineManager>();
    const GuestAddress session = CallRegistered<&online::GetSessionRecord>(manager);
    if (session == 0) return;
    GuestPtr<online::SessionRecord> record(session);
    // The session's round count, round time and voice flag go to the online
    // match block: the match's rules are laid out from its words +28 and +32
    // when the bout starts, and the peer icons read its word +36. Host and
    // joiner hold the same three values (the joiner's come with the host's
    // join reply), so both sides lay out the same rules.
    GuestPtr<online::OnlineMatchState> match = online::MatchState();
    match->requestWord28 = static_cast<uint32_t>(record->property2);
    match->requestWord32 = static_cast<uint32_t>(record->property3);
    match->requestYesNo = record->voice;
    GuestPtr<framework::TaskNode> notice =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(0u, 0, d.onlineNoticeName, 0u, 0u, 0u);
    if (notice) {
        GuestPtr<OnlineNoticeTask> n(notice.Address());
        n->hostFlag = CallRegistered<&online::IsLocalSessionHost>(manager);
        n->text = CallRegistered<&text::LookupText>(kOnlineNoticeText, flow::GetGameState()->textLanguage);
        n->word58 = 0;
        Store32(notice.Address(), d.onlineNoticeDescriptor);
    }
    for (int32_t s = 0; s < 2; ++s) {
        GuestAddress plate = 0;
        GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTaskUnderCurrent>(0u, 0, 0u, 0u, 0u, 0u);
        if (node) {
            GuestStackFrame frame(16);
            GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
            position->x = d.namePlateX[s];
            position->y = d.namePlateY;
            position->z = d.namePlateZ;
            position->w = 1.0f;
            // The session's player entry of the side, when its entry list holds one.
            GuestAddress entry = 0;
            const GuestAddress entries = record->entriesBegin;
            if (entries != 0 && entries + 4u * uint32_t(s) < GuestAddress(record->entriesEnd))
                entry = Load32(entries + 4u * uint32_t(s));
            const GuestAddress name = Fighter(s).Address() + offsetof(fight::FighterRecord, card);
            plate = CallRegistered<&frontend::InitPlayerStatsCard>(node.Address(), GuestAddress(block->menuData),
                                                                   position.Address(), name, 1u, entry,
                                                                   uint32_t(block->menuLoad[3]));
        }
        if (s == 0) Selection()->onlineNamePlateA = plate;
        else Selection()->onlineNamePlateB = plate;
    }
}

}  // namespace

void StartSelectionScreen(GuestPtr<SelectionScreenTask> task) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int16_t mode = game->gameMode;
    GuestPtr<framework::NamedArena> arena = CallRegistered<&flow::SetupModeMemoryLayout>(int32_t{2});
    GuestAddress base = 0;
    if (arena && arena->base != 0) base = CallRegistered<&ConstructSelectResidentBlock>(GuestAddress(arena->base));
    task->residentBlock = base;
    if (const GuestAddress flag = PlaceOfOtherArea(d.environmentFreezeFlag, 1, "environment freeze flag"))
        Store8(flag, 0);
    task->state = 0;
    task->lastMainState = 0;
    task->overlayRequest = 0;
    task->overlayScreenId = -1;
    task->screenTextures = 0;
    task->exitStarted = 0;
    task->limitCounter = 0;
    task->timeUp = 0;
    task->limitFrames = kOnlineLimitFrames;
    Selection()->selectionAbortFlag = 0;
    if (base == 0) {
        // Departure: without the arena's base there is no block to build the screen in:
        // nothing inside it is touched (the console wrote through address 0)
        // and the selection is left.
        ZUK_LOG_WARN("game", "Selection screen started without its arena's base: the selection is left");
        if (task->parent != 0) GuestPtr<MatchSessionTask>(task->parent)->matchOutcome = kNoBaseOutcome;
        return;
    }
    GuestPtr<SelectResidentBlock> block(base);
    if (flow::GetModeControl()->previousMode != flow::kFlowModeChallengerEntry) {
        std::memset(HostPtr(base), 0, kSelectResidentClearedBytes);
        block->marker = kSelectResidentMarker;
        block->arena = arena.Address();
        CallRegistered<&framework::ArenaAlloc>(arena, int32_t(kSelectResidentBlockSize));
        task->residentLoad = (mode == flow::kGameModeShowcase || mode == flow::kGameModeWatch ||
                              mode == flow::kGameModeViewer || mode == flow::kGameModeCharacterCode)
                                 ? 0
                                 : 1;
    } else {
        task->residentLoad = 0;
    }
    CallRegistered<&PrepareSelectResidentData>();
    StartSide(task, block, 0);
    StartSide(task, block, 1);
    Selection()->gridRowTablePointer = GuestPtr<IdListTable>(d.idListTable);
    Selection()->stageEntryTablePointer = GuestPtr<StageEntryRow>(d.stageEntryTable);
    task->stageList = GuestPtr<StageList>(base + offsetof(SelectResidentBlock, stageList));
    task->runMask = 8;
    task->frameCounterB = 0;
    task->frameCounterA = 0;
    task->sideTask[0] = 0;
    task->sideTask[1] = 0;
    task->memberIndex[0] = 0;
    task->memberIndex[1] = 0;
    task->sidePrompt[0] = 0;
    task->sidePrompt[1] = 0;
    if (mode == flow::kGameModeSurvival) FillRecordScores(task);
    task->exitStarted = 0;
    task->teamSelect = (mode == flow::kGameModeTeam || mode == flow::kGameModeTeamVersus) ? 1 : 0;
    task->screenTextures = 0;
    LayOutViews();
    CallRegistered<&input::SetInputRepeatTiming>(d.screenRepeatDelay, d.screenRepeatInterval);
    if (const GuestAddress manager = CallRegistered<&online::GetOnlineManager>())
        CallRegistered<&online::ToggleValueInList>(manager, task.Address() + offsetof(SelectionScreenTask, listener));
    if (mode == flow::kGameModeOnline) StartOnlineParts(task, block);
    task->limitCounter = 0;
    task->timeUp = 0;
    task->limitFrames = kOnlineLimitFrames;
    task->word1C = 1;
}
GUEST_ROUTINE_AT(0x82157FF8, StartSelectionScreen);

}  // namespace game::frontend
