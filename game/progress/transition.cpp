// The transition screen and the mode file.
#include "game/progress/transition.h"

#include "game/camera/camera_work.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/file_load_task.h"
#include "game/frontend/menus/screens.h"
#include "game/records/layout_records.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/text/elements/paused_overlay.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/frontend/menus/overlay_tasks.h"
#include "game/doors/frontend.h"

namespace game::progress {

namespace {

constexpr int32_t kPhaseShow = 0;
constexpr int32_t kPhaseWait = 1;
constexpr int32_t kPhaseRelease = 2;
constexpr int32_t kShowFrames = 40;
constexpr int32_t kWaitLimit = 246;
constexpr int32_t kWaitLimitFrontEnd = 600;

bool Muted() { return flow::GetGameState()->restartWord != 0; }
int32_t GameMode() { return flow::GetGameState()->gameMode; }
GuestPtr<framework::NamedArena> ModeFileArena() { return flow::GetNamedArena(kModeFileArenaIndex); }

GuestPtr<framework::TaskNode> SpawnGeneric(GuestPtr<framework::TaskNode> parent, uint32_t flags, uint32_t start,
                                           uint32_t update, uint32_t end) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(parent, flags, 0, 0, start, update, end);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    return node;
}

int32_t CharacterOf(int32_t fighter) { return fight::GetFighterRecord(fighter)->characterId; }

bool FightersReadyForRelease() {
    for (int32_t i = 0; i < 2; ++i)
        if (fight::GetFighterRecord(i)->active != 0u && Transition()->progressStateB[i] < 3) return false;
    return true;
}

}  // namespace

int32_t ModeFileForCharacter(int32_t character) {
    return character >= 1 && character <= 29 ? kModeFileTable[character - 1] : 503;
}

int32_t ChooseModeFile() {
    int32_t file;
    switch (GameMode()) {
        case flow::kGameModeTimeAttack:
            file = 41;
            break;
        case flow::kGameModeVersus:
            file = 40;
            break;
        case flow::kGameModeTeam:
        case flow::kGameModeTeamVersus:
            file = 43;
            break;
        case flow::kGameModeSurvival:
            file = 42;
            break;
        case flow::kGameModePractice:
            file = 44;
            break;
        case flow::kGameModeShowcase:
        case flow::kGameModeViewer: {
            int32_t fighter = 0;
            if (fight::GetFighterRecord(0)->active == 0u && fight::GetFighterRecord(1)->active != 0u) fighter = 1;
            file = ModeFileForCharacter(CharacterOf(fighter));
            break;
        }
        case flow::kGameModeMap: {
            const int32_t gate = CallRegistered<&flow::GetInputGateState>();
            if (gate < 2) {
                file = 45;
            } else if (gate == 2) {
                const GuestAddress player = flow::GetGameState()->controllingPlayer;
                file = ModeFileForCharacter(player != 0 ? int32_t{GuestPtr<fight::FighterRecord>(player)->characterId}
                                                        : 0);
            } else if (gate == 3) {
                file = flow::CurrentStage()->stageKind != 15 ? 48 : 47;
            } else {
                file = kNoModeFile;
            }
            break;
        }
        default:
            file = 39;
            break;  // 8, 10..13 and any other game mode
    }
    if (CallRegistered<&flow::IsCharacter19Active>() != 0) file = 46;
    return file;
}
GUEST_ROUTINE(ChooseModeFile);

void SpawnModeTask(int32_t file) {
    if (file == kNoModeFile) file = ChooseModeFile();
    TransitionGlobals& t = *Transition();
    // Departure: no file to read (game mode 14 past gate state 3): nothing is read and
    // the mode file in memory stands (the console asked the loader for file -1).
    if (file == kNoModeFile) {
        ZUK_LOG_WARN("io", "No mode file for game mode {}; the one in memory stays", int32_t{GameMode()});
        if (t.modeFileRequest == 0u) t.modeFileRecord.loaded = 1;
        return;
    }
    if (file == t.currentModeFile && t.modeFileRequest == 0u) return;
    t.requestedModeFile = file;
    GuestPtr<framework::TaskNode> modeTask = flow::GetModeControl()->modeTask;
    GuestPtr<framework::TaskNode> parent = modeTask ? modeTask->parent : GuestPtr<framework::TaskNode>(nullptr);
    GuestPtr<framework::TaskNode> node =
        SpawnGeneric(parent, framework::kTaskStartAtOnce, GUEST_ADDRESS_OF(ModeFileTaskStart),
                     GUEST_ADDRESS_OF(ModeFileTaskUpdate), GUEST_ADDRESS_OF(ModeFileTaskEnd));
    if (node) framework::StartTaskNow(node);
}
GUEST_ROUTINE_AT(0x821E12A8, SpawnModeTask);

void ModeFileTaskStart(GuestPtr<framework::TaskNode>) {
    TransitionGlobals& t = *Transition();
    if (t.modeFileRequest != 0u) CallRegistered<&framework::RequestFileLoadEnd>(uint64_t{t.modeFileRequest});
    t.modeFileRecord.loaded = 0;
    GuestPtr<framework::NamedArena> arena = ModeFileArena();
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kModeFileArchive, int32_t{t.requestedModeFile});
    // Departure: a file larger than the arena's room is not read (the console read it whole).
    if (!flow::ArchiveMemberFitsArena(arena, bytes)) {
        ZUK_LOG_WARN("io", "Mode file {} of {} bytes does not fit its arena; not read", int32_t{t.requestedModeFile},
                     bytes);
        t.modeFileRecord.byteCount = 0;
        t.modeFileRecord.loaded = 1;
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(text::TextState()->sharedLoadWords[2 * kLoadWordPairModeFile]), kModeFileArchive,
        int32_t{t.requestedModeFile}, GuestAddress{arena->base},
        kTransitionGlobalsAddress + offsetof(TransitionGlobals, modeFileRecord),
        kTransitionGlobalsAddress + offsetof(TransitionGlobals, modeFileRequest), int32_t{2}, uint32_t{2}, int32_t{0},
        int32_t{0}, uint32_t{text::TextState()->sharedLoadWords[2 * kLoadWordPairModeFile + 1]});
}
GUEST_ROUTINE(ModeFileTaskStart);

void ModeFileTaskUpdate(GuestPtr<framework::TaskNode> node) {
    if (Transition()->modeFileRecord.loaded != 0) node->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE(ModeFileTaskUpdate);

void ModeFileTaskEnd(GuestPtr<framework::TaskNode>) {
    TransitionGlobals& t = *Transition();
    t.modeFileRequest = 0u;
    t.currentModeFile = t.requestedModeFile;
}
GUEST_ROUTINE(ModeFileTaskEnd);

int32_t GetTransitionKind() { return TransitionKindWord(); }
GUEST_ROUTINE(GetTransitionKind);
int32_t GetTransitionState() { return TransitionStateWord(); }
GUEST_ROUTINE_AT(0x821E0C10, GetTransitionState);
void ReleaseTransition() { TransitionReleaseWord() = 1; }
GUEST_ROUTINE_AT(0x821E0C20, ReleaseTransition);
int32_t IsModeFileLoaded() { return Transition()->modeFileRecord.loaded; }
GUEST_ROUTINE(IsModeFileLoaded);

void ResetModeFileHeader() {
    ModeFileHeader& h = *GetModeFileHeader();
    h.word = 0;
    h.valuePointer = kModeFileHeaderAddress + offsetof(ModeFileHeader, value);
    h.value = 0.0f;
}
GUEST_ROUTINE_AT(0x821E0FA8, ResetModeFileHeader);

void StartTransition(int32_t kind, int32_t file) {
    if (TransitionStateWord() != kTransitionNone) return;
    GuestPtr<framework::TaskNode> node =
        SpawnGeneric(flow::GetModeControl()->modeTask, framework::kTaskStartAtOnce, GUEST_ADDRESS_OF(TransitionStart),
                     GUEST_ADDRESS_OF(TransitionUpdate), GUEST_ADDRESS_OF(TransitionEnd));
    if (!node) return;
    framework::StartTaskNow(node);
    TransitionWorkOf(node)->kind = kind;
    TransitionKindWord() = kind;
    TransitionReleaseWord() = kind != 3 ? 1 : 0;
    SpawnModeTask(file);
}
GUEST_ROUTINE(StartTransition);

void TransitionStart(GuestPtr<framework::TaskNode> node) {
    TransitionStateWord() = kTransitionRunning;
    TransitionWorkOf(node)->phase = kPhaseShow;
    if (Stage()->frontEndHalf != 0 && frontend::GetFrontEndObject() != 0 && frontend::IsCursorEntryFlagged() == 0)
        CallRegistered<&frontend::SpawnTextNoticeTask>(node);
}
GUEST_ROUTINE(TransitionStart);

void TransitionUpdate(GuestPtr<framework::TaskNode> node) {
    TransitionGlobals& t = *Transition();
    TransitionWork& w = *TransitionWorkOf(node);
    if (t.modeFileRecord.loaded == 0) return;
    switch (static_cast<int32_t>(w.phase)) {
        case kPhaseShow:
            if (w.frames == 0) {
                w.pictureTask = SpawnGeneric(node, 2, GUEST_ADDRESS_OF(TransitionPictureStart),
                                             GUEST_ADDRESS_OF(framework::TaskEmptyRoutine1),
                                             GUEST_ADDRESS_OF(TransitionPictureEnd));
                if (w.pictureTask && w.kind != 2)
                    CallRegistered<&text::SpawnPausedOverlay>(w.pictureTask, int32_t{w.kind == 1 ? 1 : 0});
            }
            if (w.frames == kShowFrames) {
                w.phase = kPhaseWait;
                w.frames = 0;
            }
            break;
        case kPhaseWait: {
            const int32_t limit =
                Stage()->frontEndHalf != 0 && frontend::GetPlayerProgressSlot() != 0 ? kWaitLimitFrontEnd : kWaitLimit;
            w.frames = w.frames + 1;  // counted twice in this phase
            if (w.frames < limit) break;
            if (flow::CurrentStage()->stageLoadState >= kStagePreparingModel && !Muted() && FightersReadyForRelease()) {
                w.phase = kPhaseRelease;
                w.frames = -1;
            }
            break;
        }
        case kPhaseRelease:
            if (w.frames == 0) {
                t.wipeFrameFlag = 1;
            } else if (w.frames == 1) {
                TransitionStateWord() = kTransitionFightSetUp;
            } else if (w.frames == 2) {
                const bool ready =
                    !Muted() && CallRegistered<&IsStageReady>() != 0 &&
                    (CallRegistered<&camera::IsCameraWorkDataReady>() != 0 || GameMode() == flow::kGameModeViewer) &&
                    CallRegistered<&fight::IsModeSceneReady>() != 0;
                if (ready) {
                    t.transitionValue[0] = g_transitionImageData.transitionValue;
                    t.transitionValue[1] = g_transitionImageData.transitionValue;
                    TransitionStateWord() = kTransitionReady;
                } else {
                    w.frames = w.frames - 1;  // stay
                }
            } else if (TransitionReleaseWord() == 0) {
                w.frames = w.frames - 1;  // stay at 3
            } else {
                CallRegistered<&render::StartScreenEffectTask>(
                    GuestAddress{flow::GetNamedArena(kScreenEffectArenaIndex)->base},
                    g_transitionImageData.screenEffectDuration);
                node->command = framework::kTaskCommandEnd;
            }
            break;
        default:
            break;
    }
    if (Muted()) t.wipeFrameFlag = 0;
    w.frames = w.frames + 1;
}
GUEST_ROUTINE(TransitionUpdate);

void TransitionEnd(GuestPtr<framework::TaskNode>) {
    TransitionStateWord() = kTransitionNone;
    TransitionKindWord() = -1;
}
GUEST_ROUTINE(TransitionEnd);

void TransitionPictureStart(GuestPtr<framework::TaskNode> node) {
    TransitionGlobals& t = *Transition();
    const int32_t bytes = t.modeFileRecord.byteCount;
    t.transitionPicture = CallRegistered<&render::LoadTextureSet>(GuestAddress{ModeFileArena()->base},
                                                                  static_cast<uint32_t>(bytes < 0 ? 0 : bytes))
                              .Address();
    const TransitionImageData& k = g_transitionImageData;
    GuestPtr<PictureElement> element(node.Address());
    FillPictureElement(element, k.pictureDescriptor, GuestPtr<render::TextureSetHolder>(t.transitionPicture),
                       k.pictureX, k.pictureY, k.pictureZ, 0xFFFFFFFFu);
    element->entry.word0C = 1.0f;  // the position's fourth component
}
GUEST_ROUTINE(TransitionPictureStart);

void TransitionPictureEnd(GuestPtr<framework::TaskNode>) {
    TransitionGlobals& t = *Transition();
    if (t.transitionPicture == 0u) return;
    GuestPtr<render::TextureSetHolder> holder(t.transitionPicture);
    CallRegistered<&render::ReleaseTextureSet>(holder);
    CallRegistered<&platform::OperatorDelete>(holder.Address());
    t.transitionPicture = 0u;
}
GUEST_ROUTINE(TransitionPictureEnd);

}  // namespace game::progress
