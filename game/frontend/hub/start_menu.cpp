// The start menu task: set-up, the per-frame state routines and the end.
#include "game/flow/modes/front_modes.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_print.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/menu_flow/frontend_state.h"

#include "game/frontend/selection/selection_resident.h"
#include "game/progress/unlocks/achievements.h"
#include "game/render/materials/texture_sets.h"
#include "game/progress/presence.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/records_tables.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu_draw.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/memory.h"
#include "standins/xapi/notify.h"
#include "zuk/log.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/records/system_hub.h"

namespace game::frontend {

namespace {

using frontend::SelectResidentBlock;

// Float constants of the game image.
constexpr GuestAddress kMenuRepeatDelay = image::kAt82000924, kMenuRepeatInterval = image::kAt82003F48;
constexpr GuestAddress kDefaultRepeatDelay = image::kAt820068C0, kDefaultRepeatInterval = image::kAt820040F0;
constexpr GuestAddress kSceneKindWord = flow::kGameStateAddress + offsetof(flow::GameState, sceneKind);

constexpr uint32_t kConfirm = 0x40;
constexpr uint32_t kNotifySigninChanged = 10;
constexpr uint32_t kNotifySystemUi = 9;

GuestPtr<SelectResidentBlock> BlockOf(GuestPtr<StartMenuTask> task) {
    return GuestPtr<SelectResidentBlock>(task->block);
}
GuestPtr<MenuHubList> List() { return StartMenuListAt(0); }
GuestPtr<StartMenuEntry> EntryAt(int32_t i) { return GuestPtr<StartMenuEntry>(List()->entryTable) + i; }
input::PadInputRecord& Combined() { return input::PadTime()->input.players[0]; }
input::PadInputRecord& PadRecord(uint32_t pad) { return input::PadTime()->input.slots[pad & 3]; }

GuestPtr<framework::TaskNode> SpawnChild() {
    return framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
}
// Departure: a job, notice or screen that could not be spawned would leave its waiting
// state waiting for ever: the menu comes back instead.
void BackToMenu(GuestPtr<StartMenuTask> task, const char* what) {
    ZUK_LOG_WARN("game", "start menu: no task node for the {}; back to the menu", what);
    task->state = 4;
}

uint32_t WholeSectors(uint32_t bytes) {
    return (bytes + kArchiveSectorBytes - 1) / kArchiveSectorBytes * kArchiveSectorBytes;
}

void RefreshSigninStates() {
    for (uint32_t user = 0; user < 4; ++user)
        Store32(progress::kUserSigninStatesAddress + 4 * user, xapi::GetSigninState(user));
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{1}, int32_t{1});
}

void PollNotifications(GuestPtr<StartMenuTask> task) {
    GuestStackFrame frame(16);
    GuestAddress id = frame.Alloc<be<uint32_t>>().Address();
    GuestAddress parameter = frame.Alloc<be<uint32_t>>().Address();
    while (xapi::XNotifyGetNext(task->listener, 0, id, parameter) != 0)
        if (Load32(id) == kNotifySigninChanged) RefreshSigninStates();
}

void SetOnlineSprites(GuestPtr<StartMenuTask> task, uint32_t message) {
    if (!task->background) return;
    GuestPtr<StartMenuBackground> bg(task->background);
    for (uint32_t i = 0; i < 2; ++i)
        if (bg->onlineSprites[i] != 0u) Store32(bg->onlineSprites[i] + 192, message);
}

void ResetListRange() {
    GuestPtr<MenuHubList> list = List();
    list->firstIndex = 0;
    list->lastIndex = 3;
    list->entryTable = image::kStartMenuEntryTable;
}

}  // namespace

// ---- the task entries --------------------------------------------------------------------

void UpdateStartMenuTask(GuestPtr<StartMenuTask> task) {
    CallGuest<void>(task->stateRoutines[uint32_t(task->state) % 18], task);
    task->updateCounter = task->updateCounter + 1;
}
GUEST_ROUTINE_AT(0x8216C018, UpdateStartMenuTask);

void StartMenuLoadState(GuestPtr<StartMenuTask> task) {
    if (framework::IsFadeActive() != 0) return;
    QueueMenuResidentFile(BlockOf(task));
    GuestAddress buffer = platform::OperatorNew(kStartMenuPackageBytes);
    task->packageBuffer = buffer;
    if (buffer != 0) std::memset(HostPtr(buffer), 0, kStartMenuPackageBytes);
    task->packageSize = 0;
    int32_t entry = input::PadTime()->region == 3 ? 51 : 50;
    uint32_t packageBytes = WholeSectors(CallRegistered<&framework::GetLoadEntrySize>(kStartMenuArchive, entry));
    if (buffer == 0 || packageBytes > kStartMenuPackageBytes) {
        ZUK_LOG_WARN("game", "start menu: the texture package ({} bytes) does not fit its buffer; not read",
                     packageBytes);
        task->packageSize = -1;
    } else {
        CallRegistered<&framework::SpawnCountedFileLoadTask>(
            int32_t(Load32(flow::kFrontEndFileNameWordsAddress)), kStartMenuArchive, entry, buffer,
            task.Address() + offsetof(StartMenuTask, packageSize), 0, 2, 2u, 0, 0,
            Load32(flow::kFrontEndFileNameWordsAddress + 4));
    }
    task->state = 1;
}
GUEST_ROUTINE_AT(0x8216C0A8, StartMenuLoadState);

void StartMenuWaitLoadState(GuestPtr<StartMenuTask> task) {
    GuestPtr<SelectResidentBlock> b = BlockOf(task);
    // A failed read (negative) ends the wait too; set-up then builds nothing from it.
    if (b->menuLoad[2] != 0u && task->packageSize != 0) task->state = 2;
}
GUEST_ROUTINE_AT(0x8216C188, StartMenuWaitLoadState);

void StartMenuOnlineState(GuestPtr<StartMenuTask> task) {
    if (task->onlineResult == 1) {
        SetOnlineSprites(task, 1);
        task->visibility = 1.0f;
        task->state = 4;
        return;
    }
    GuestAddress caption = text::LookupText(0x0F00004A, int32_t(Load32(flow::kLanguageWordAddress)));
    GuestStackFrame frame(16);
    GuestAddress extent = frame.Alloc<framework::Float4>().Address();
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt8200DE8C, 1.0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kAt8200552C, caption);
    float width = LoadFloat(extent);
    float scale = width != 0.0f ? std::min(LoadFloat(image::kAt82006DAC) / width, 1.0f) : 1.0f;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt8200DE8C, double(scale));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                    LoadFloat(image::kAt8200B768), image::kAt8200DE84, caption);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt8200A070);
    PollNotifications(task);
}
GUEST_ROUTINE_AT(0x8216C218, StartMenuOnlineState);

void StartMenuLaunchState(GuestPtr<StartMenuTask>) { xapi::LaunchTitle(image::kLeaveTitlePath, 0); }
GUEST_ROUTINE_AT(0x8216C548, StartMenuLaunchState);

void StartMenuResetListState(GuestPtr<StartMenuTask> task) {
    ResetListRange();
    task->state = 3;
}
GUEST_ROUTINE_AT(0x8216C680, StartMenuResetListState);

void EndStartMenuTask(GuestPtr<StartMenuTask> task) {
    ReleaseStartMenuResources(task);
    if (task->completionByte != 0u) Store8(task->completionByte, 1);
    input::SetInputRepeatTiming(LoadFloat(kDefaultRepeatDelay), LoadFloat(kDefaultRepeatInterval));
    flow::PopSystemSubState();
}
GUEST_ROUTINE_AT(0x8216C6D8, EndStartMenuTask);

void ReleaseStartMenuResources(GuestPtr<StartMenuTask> task) {
    if (task->screenObject != 0u) GuestPtr<framework::TaskNode>(task->screenObject)->command = 1;
    if (task->textureSet != 0u) {
        render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(task->textureSet));
        platform::OperatorDelete(task->textureSet);
        task->textureSet = 0;
    }
    if (task->packageBuffer != 0u) {
        platform::OperatorDelete(task->packageBuffer);
        task->packageBuffer = 0;
    }
    if (task->listener != 0u) {
        xapi::CloseHandle(task->listener);
        task->listener = 0;
    }
}
GUEST_ROUTINE_AT(0x8216BFA0, ReleaseStartMenuResources);

void ResetGameProgress(GuestPtr<StartMenuTask>) {
    CallRegistered<&frontend::ResetOptionRecords>();
    CallRegistered<&frontend::ResetPadConfigRecords>();
    progress::ClearStatusTable();
    ClearProgressRecord(flow::GetPlayRecord());
    xapi::XMemCpy(flow::kGameStateCopySource, flow::kGameStateCopyDestination, 272);
    CallRegistered<&frontend::ResetRecordsBlock>(frontend::Records());
    std::memset(HostPtr(kSettingsBlockAddress), 0, 560);
    std::memset(HostPtr(progress::kAchievementCountersAddress), 0, 52);
    std::memset(HostPtr(progress::kAwardStatesAddress), 0, 31);
    Store8(progress::kSavingDisabledAddress, 0);
    // Departure: the console left the save's creator mark of the previous player set.
    progress::Progress()->saveCreatedByUser = 0;
}
GUEST_ROUTINE_AT(0x8216C730, ResetGameProgress);

void StartMenuSetUpState(GuestPtr<StartMenuTask> task) {
    GuestPtr<SelectResidentBlock> b = BlockOf(task);
    GuestPtr<framework::NamedArena> arena(b->arena);
    const bool residentRead = int32_t(b->menuLoad[2]) > 0;
    const bool packageRead = task->packageSize > 0;
    if (!residentRead) ZUK_LOG_WARN("game", "start menu: the resident file was not read; no background");
    if (!packageRead) ZUK_LOG_WARN("game", "start menu: the texture package was not read; no screen object");
    if (residentRead && b->menuReserved == 0) {
        flow::ArenaConsumeForHeader(arena, b.Address() + 8);
        b->menuReserved = 1;
    }
    GuestPtr<framework::TaskNode> bg = residentRead ? SpawnChild() : GuestPtr<framework::TaskNode>();
    if (bg) {
        bg->descriptor = GuestPtr<framework::TaskDescriptor>(image::kStartMenuBackgroundDescriptor);
        GuestPtr<StartMenuBackground> node(bg.Address());
        node->textureSet = 0;
        node->residentData = b->menuData;
    }
    task->background = bg.Address();
    task->textureSet =
        packageRead ? render::LoadTextureSet(task->packageBuffer, uint32_t(task->packageSize)).Address() : 0u;
    if (task->textureSet != 0u) {
        GuestStackFrame frame(32);
        GuestPtr<framework::Float4> position = frame.Alloc<framework::Float4>();
        GuestPtr<framework::Float4> size = frame.Alloc<framework::Float4>();
        *position = {LoadFloat(image::kAt82000928), LoadFloat(image::kAt82004D54), LoadFloat(image::kAt82000928), 1.0f};
        *size = {LoadFloat(image::kPopupLeftX), LoadFloat(image::kAt82007034), 0.0f, 1.0f};
        task->screenObject = text::SpawnScreenObject(task.Address(), image::kStartMenuScreenObjectDescriptor, 0,
                                                     task->textureSet, 0, position.Address(), size.Address(), 0,
                                                     task.Address() + offsetof(StartMenuTask, visibility), 0);
    }
    fight::GetFighterRecord(0)->humanControlled = 0;
    fight::GetFighterRecord(1)->humanControlled = 0;
    ResetGameProgress(task);
    task->listener = xapi::CreateNotificationListener(3);
    Store8(kStartMenuFinishedAddress, 0);
    framework::FadeStart(2, 30, 0.0f, 0.0f, 0.0f);
    task->state = 3;
    CallRegistered<&frontend::ClearRecentIds>();
    RefreshSigninStates();
}
GUEST_ROUTINE_AT(0x8216C880, StartMenuSetUpState);

void StartMenuIdleState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if (framework::IsFadeActive() != 0) return;
    input::PadTimeState& pads = *input::PadTime();
    if (pads.invitationPending != 0) {
        flow::PlayMenuSoundA(1);
        task->action = 0;
        task->user = pads.invitationPad;
        task->state = 5;
        return;
    }
    GuestPtr<MenuHubList> list = List();
    int32_t old = CallVirtual<int32_t>(list.Address(), 4);
    int32_t cursor = MoveMenuCursor(list.Address(), Combined().repeat);
    if (cursor == old && (Combined().pressed & kConfirm) != 0u) {
        task->action = int32_t(EntryAt(cursor)->action);
        for (uint32_t pad = 0; pad < 4; ++pad)
            if ((PadRecord(pad).pressed & kConfirm) != 0u) {
                task->user = pad;
                break;
            }
        flow::PlayMenuSoundA(1);
        task->state = task->action == 4 ? 15 : 5;
    }
    if (cursor != old) {
        sound::PlaySoundEffect(12, 0.0f);
        Store32(kStartMenuListFlagsAddress + 16 * Load32(kStartMenuListIndexAddress), 0);
    }
    PollNotifications(task);
}
GUEST_ROUTINE_AT(0x8216D558, StartMenuIdleState);

void StartMenuSignInState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    task->signinResult = 0;
    GuestPtr<framework::TaskNode> node = SpawnChild();
    if (!node) return BackToMenu(task, "sign-in job");
    progress::InitSigninJob(node, task.Address() + offsetof(StartMenuTask, signinResult), task->user);
    task->state = 6;
}
GUEST_ROUTINE_AT(0x8216D6D0, StartMenuSignInState);

void StartMenuWaitSignInState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if (task->signinResult < 0) task->state = 4;
    else if (task->signinResult > 0) task->state = 7;
}
GUEST_ROUTINE_AT(0x8216D758, StartMenuWaitSignInState);

void StartMenuRatingState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    task->ratingResult = 0;
    GuestPtr<framework::TaskNode> node = SpawnChild();
    if (!node) return BackToMenu(task, "rating check job");
    progress::InitRatingCheckJob(node, task.Address() + offsetof(StartMenuTask, ratingResult));
    task->state = 8;
}
GUEST_ROUTINE_AT(0x8216D7A8, StartMenuRatingState);

void StartMenuDispatchState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if (task->ratingResult == 0) return;
    uint32_t active = Load32(progress::kActiveUserIndexAddress) & 3;
    switch (task->action) {
        case 0:
            framework::FadeStart(1, 30, 0.0f, 0.0f, 0.0f);
            task->state = 17;
            break;
        case 1:
            if (Load32(progress::kUserSigninStatesAddress + 4 * (task->user & 3)) == 2) {
                task->onlineResult = 0;
                SetOnlineSprites(task, 0);
                GuestPtr<framework::TaskNode> node = SpawnChild();
                if (!node) {
                    SetOnlineSprites(task, 1);
                    return BackToMenu(task, "online screens");
                }
                // Departure: the browser's pictures are bounded by the resident file's loaded size.
                CallRegistered<&frontend::InitLeaderboardBrowser>(
                    node.Address(), task.Address() + offsetof(StartMenuTask, onlineResult), int32_t(active),
                    GuestAddress(BlockOf(task)->menuData), int32_t{1}, uint32_t(BlockOf(task)->menuLoad[3]));
                task->state = 9;
                task->visibility = 0.0f;
            } else {
                GuestPtr<framework::TaskNode> node = SpawnChild();
                if (!node) {
                    task->noticeNode = 0;
                    return BackToMenu(task, "notice");
                }
                task->state = 11;
                task->noticeNode = CallRegistered<&frontend::InitMessageDialog>(
                    node.Address(), input::kPadTimeStateAddress + 136 * active, 9, 0);
            }
            break;
        case 2:
            task->state = 10;
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x8216D828, StartMenuDispatchState);

void StartMenuAchievementsState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if (task->viewerOpen == 0) {
        if (xapi::ShowAchievementsUI(task->user) != 0) {
            task->state = 4;
            return;
        }
        task->viewerOpen = 1;
    }
    GuestStackFrame frame(16);
    GuestAddress id = frame.Alloc<be<uint32_t>>().Address();
    GuestAddress parameter = frame.Alloc<be<uint32_t>>().Address();
    while (task->viewerOpen == 1 && xapi::XNotifyGetNext(task->listener, 0, id, parameter) != 0) {
        if (Load32(id) == kNotifySigninChanged) RefreshSigninStates();
        if (Load32(id) != kNotifySystemUi) continue;
        task->viewerOpen = Load32(parameter) != 0 ? 1 : 0;
        if (task->viewerOpen == 0) task->state = 4;
    }
}
GUEST_ROUTINE_AT(0x8216D9B8, StartMenuAchievementsState);

void StartMenuNoticeState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if ((Combined().pressed & kConfirm) == 0u) return;
    task->state = 4;
    if (task->noticeNode != 0u) frontend::RequestObjectClose(Load32(task->noticeNode + 140));
}
GUEST_ROUTINE_AT(0x8216DA70, StartMenuNoticeState);

void StartMenuFinishState(GuestPtr<StartMenuTask> task) {
    CallRegistered<&DrawStartMenu>(task);
    if (framework::IsFadeActive() != 0) return;
    Store8(kStartMenuFinishedAddress, 1);
    framework::Scheduler()->current->command = 1;
}
GUEST_ROUTINE_AT(0x8216DBB8, StartMenuFinishState);

void CreateStartMenuTask(GuestPtr<framework::TaskNode> node, GuestAddress completionByte) {
    GuestPtr<StartMenuTask> task(node.Address());
    task->completionByte = completionByte;
    task->descriptor = image::kStartMenuDescriptor;
    task->visibility = LoadFloat(image::kOne);
    const GuestAddress kStates[18] = {GUEST_ADDRESS_OF(StartMenuLoadState),
                                      GUEST_ADDRESS_OF(StartMenuWaitLoadState),
                                      GUEST_ADDRESS_OF(StartMenuSetUpState),
                                      GUEST_ADDRESS_OF(StartMenuIdleState),
                                      GUEST_ADDRESS_OF(StartMenuResetListState),
                                      GUEST_ADDRESS_OF(StartMenuSignInState),
                                      GUEST_ADDRESS_OF(StartMenuWaitSignInState),
                                      GUEST_ADDRESS_OF(StartMenuRatingState),
                                      GUEST_ADDRESS_OF(StartMenuDispatchState),
                                      GUEST_ADDRESS_OF(StartMenuOnlineState),
                                      GUEST_ADDRESS_OF(StartMenuAchievementsState),
                                      GUEST_ADDRESS_OF(StartMenuNoticeState),
                                      0,
                                      0,
                                      0,
                                      GUEST_ADDRESS_OF(StartMenuLaunchState),
                                      0,
                                      GUEST_ADDRESS_OF(StartMenuFinishState)};
    for (uint32_t i = 0; i < 18; ++i) task->stateRoutines[i] = kStates[i];
    task->state = 0;
    task->signinResult = 0;
    task->ratingResult = 0;
    task->byte05A = 0;
    task->viewerOpen = 0;
    task->user = 0;
    task->action = 0;
    task->listener = 0;
    task->packageBuffer = 0;
    task->packageSize = 0;
    task->textureSet = 0;
    task->screenObject = 0;
    std::memset(task->cleared0A8, 0, sizeof task->cleared0A8);
    GuestPtr<framework::NamedArena> arena = flow::SetupModeMemoryLayout(2);
    GuestAddress block = arena && arena->base != 0u ? frontend::ConstructSelectResidentBlock(arena->base) : 0u;
    task->block = block;
    if (block != 0) {
        GuestPtr<SelectResidentBlock> b(block);
        std::memset(HostPtr(block), 0, frontend::kSelectResidentClearedBytes);
        b->arena = arena.Address();
        framework::ArenaAlloc(arena, int32_t(frontend::kSelectResidentBlockSize));
        b->menuLoadQueued = 1;
        b->menuLoad[2] = 0;
        b->menuData = arena->current;
        static constexpr float kAlpha[6] = {0, 0, 1, 1, 0, 0};
        for (int i = 0; i < 6; ++i) b->highlightColours[i] = {1.0f, 1.0f, 1.0f, kAlpha[i]};
    }
    task->anchor = {0.0f, 0.0f, 0.0f, 1.0f};
    Store32(kStartMenuCurrentListAddress, kStartMenuListsAddress);
    Store32(kStartMenuListIndexAddress, 0);
    ResetListRange();
    // The menu's repeat timing; the end routine restores the defaults.
    input::SetInputRepeatTiming(LoadFloat(kMenuRepeatDelay), LoadFloat(kMenuRepeatInterval));
    flow::SetSceneKindForMode(kSceneKindWord, 0);
    flow::PushSystemSubState();
    task->routineWord = 1;
}
GUEST_ROUTINE_AT(0x8216DC00, CreateStartMenuTask);

void ClearProgressRecord(GuestPtr<flow::PlayRecord> record) {
    record->framesSinceRestore = 0;
    record->unfoldedFrames = 0;
    record->gatedFramesA = 0;
    record->gatedFramesB = 0;
    record->lastFrameCount = 0;
    std::memset(HostPtr(record.Address() + 4), 0, 704);
    record->flags = 0;
    record->matchKind = 19;
    record->previousMatchKind = 19;
}
GUEST_ROUTINE_AT(0x8216DF00, ClearProgressRecord);

}  // namespace game::frontend
