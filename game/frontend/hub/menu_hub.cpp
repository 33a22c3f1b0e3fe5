// The menu hub: its lists, its listener, its set-up and end, and the per-frame
// state machine.
#include "game/flow/match/online_hooks.h"
#include "game/flow/scene_records.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/task_end.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"

#include <algorithm>
#include <cstring>

#include "game/frontend/selection/selection_resident.h"
#include "game/render/materials/texture_sets.h"
#include "game/progress/presence.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/selection/select_resident.h"
#include "game/frontend/text_entry/entry_screen.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

using framework::Float4;
using framework::TaskNode;
using frontend::SelectResidentBlock;

// Float constants of the game image.
constexpr GuestAddress kRate = image::kAt820067A0, kEase = image::kAt820007DC, kEaseOffset = image::kAt820042A8;
constexpr GuestAddress kSlideStart = image::kAt82000930, kIdleLimit = image::kAt82006CF4;
constexpr GuestAddress kHubRepeatDelay = image::kAt82000924, kHubRepeatInterval = image::kAt82003F48;
constexpr GuestAddress kHubDefaultRepeatDelay = image::kAt820068C0, kHubDefaultRepeatInterval = image::kAt820040F0;
constexpr GuestAddress kHubSceneKindWord = flow::kGameStateAddress + offsetof(flow::GameState, sceneKind);
// Image addresses handed to spawns and descriptors.
constexpr GuestAddress kBackdropSpawnName = image::kBackdropSpawnName, kSaveSpawnName = image::kSaveSpawnName,
                       kNoticeSpawnName = image::kAt8200CE08;
constexpr GuestAddress kPadConfigSpawnName = image::kPadConfigSpawnName,
                       kStatusListSpawnName = image::kStatusListSpawnName;
constexpr GuestAddress kDescriptorM9 = image::kDescriptorM9, kDescriptorM4 = image::kDescriptorM4,
                       kDescriptorM3 = image::kDescriptorM3;
constexpr GuestAddress kDialogRecordTag = image::kAt82003C1B;
constexpr uint8_t kSaveFailed = 255;

// Offsets of the fighter record the hub writes.
constexpr uint32_t kFighterPresenceLevel = 0x15D8, kFighterPresenceKind = 0x15DC;

float FrameTime() { return input::PadTime()->frameStepFactor; }

void ResetSpeed() {
    input::SetInputRepeatTiming(LoadFloat(kHubDefaultRepeatDelay), LoadFloat(kHubDefaultRepeatInterval));
}
void MenuSpeed() { input::SetInputRepeatTiming(LoadFloat(kHubRepeatDelay), LoadFloat(kHubRepeatInterval)); }

int32_t ControllingPad() { return int32_t(Load32(progress::kActiveUserIndexAddress)); }
GuestAddress PadRecordOf(int32_t pad) { return input::kPadTimeStateAddress + 136u * uint32_t(pad & 3); }
input::PadInputRecord& PadSlot(int32_t pad) { return input::PadTime()->input.slots[pad & 3]; }

GuestPtr<SelectResidentBlock> BlockOf(GuestPtr<MenuHubTask> hub) { return GuestPtr<SelectResidentBlock>(hub->block); }
GuestAddress ResidentData(GuestPtr<MenuHubTask> hub) { return hub->block ? uint32_t(BlockOf(hub)->menuData) : 0u; }
GuestAddress Scratch(GuestPtr<MenuHubTask> hub) { return hub->block + offsetof(SelectResidentBlock, textBuffers); }
GuestAddress ResultWord(GuestPtr<MenuHubTask> hub) { return hub.Address() + offsetof(MenuHubTask, result); }

GuestPtr<MenuHubList> CurrentList() { return GuestPtr<MenuHubList>(Hub()->currentList); }
void MakeCurrent(int32_t depth) {
    Hub()->depth = depth;
    Hub()->currentList = MenuHubListAt(uint32_t(depth)).Address();
}

GuestPtr<MenuHubEntry> EntryOf(GuestPtr<MenuHubList> list, int32_t index) {
    return GuestPtr<MenuHubEntry>(list->entryTable) + index;
}
// The entry under the current list's cursor (the cursor from the list's slot 4).
GuestPtr<MenuHubEntry> CursorEntry() {
    GuestPtr<MenuHubList> list = CurrentList();
    int32_t cursor = CallVirtual<int32_t>(list.Address(), 4);
    if (!list->entryTable || cursor < 0) return {};
    return EntryOf(list, cursor);
}
GuestPtr<MenuHubAction> ActionOf(GuestPtr<MenuHubEntry> entry) {
    return GuestPtr<MenuHubAction>(Load32(kMenuHubActionTableWord)) + int32_t(entry->action);
}
bool IsOnlineEntry(GuestPtr<MenuHubEntry> entry) {
    if (!entry) return false;
    int32_t a = entry->action;
    return a == 12 || (a >= 18 && a <= 22);
}
bool Available(GuestPtr<MenuHubEntry> entry) { return CallGuest<int32_t>(entry->available) != 0; }
bool Blocked(GuestPtr<MenuHubEntry> entry, int32_t pads) { return entry && entry->needsTwoPads != 0u && pads < 2; }

GuestPtr<TaskNode> SpawnHubChild(GuestAddress name = 0) {
    return framework::SpawnTask(framework::Scheduler()->current, 0, 0, name, 0, 0, 0);
}

void AddListener(GuestAddress owner) {
    GuestAddress object = platform::OperatorNew(sizeof(MenuHubListener));
    if (object == 0) {
        ZUK_LOG_WARN("game", "menu hub: no memory for the online listener");
        return;
    }
    GuestPtr<MenuHubListener> listener(object);
    listener->classWord = image::kMenuHubListenerClass;
    listener->owner = owner;
    Hub()->listener = object;
    GuestAddress manager = online::GetOnlineManager();
    if (manager != 0) online::ToggleValueInList(manager, object);
}
void DropListener() {
    GuestAddress object = Hub()->listener;
    if (object == 0) return;
    GuestAddress manager = online::GetOnlineManager();
    if (manager != 0) online::RemoveValueFromList(manager, object);
    CallVirtual<GuestAddress>(object, 0, 1u);
    Hub()->listener = 0;
}

void MarkJoin() {
    Store8(flow::kOnlineSessionEndedAddress, 1);
    Store8(flow::kOnlineSessionEndPadAddress, uint8_t(Load32(progress::kActiveUserIndexAddress)));
}

// The side records for the controlling pad: the controlling side's record
// gets the pad.
GuestPtr<fight::FighterRecord> ChooseSides(GuestPtr<MenuHubTask> hub) {
    int32_t side = hub->pad & 1;
    GuestPtr<fight::FighterRecord> mine = fight::GetFighterRecord(side), other = fight::GetFighterRecord(side ^ 1);
    Store32(kControllingRecordWord, mine.Address());
    Store32(kOtherRecordWord, other.Address());
    return mine;
}

void WriteEasedOffsets(GuestPtr<MenuHubTask> hub) {
    float eased =
        std::min(1.0f, 1.0f + framework::AngleSin(hub->transition * LoadFloat(kEase) + LoadFloat(kEaseOffset)));
    hub->rowOffset.x = eased * LoadFloat(image::kAt8200CE1C);
    hub->panelOffset.x = eased * LoadFloat(image::kHubPanelSlideX);
    if (hub->keepTitle == 0) hub->titleOffset.y = eased * LoadFloat(image::kScreenTitleSlideY);
}

void CloseOnlineDialog(GuestPtr<MenuHubTask> hub) {
    if (hub->onlineDialog == 0u) return;
    CallRegistered<&frontend::ClosePlayerStatsCard>(GuestAddress(hub->onlineDialog));
    hub->onlineDialog = 0;
}
void CloseWaitDialog(GuestPtr<MenuHubTask> hub) {
    if (hub->waitDialog == 0u) return;
    frontend::RequestObjectClose(Load32(hub->waitDialog + 96));
    hub->waitDialog = 0;
}

// The notices are done: back to list 0.
void EndNotices(GuestPtr<MenuHubTask> hub) {
    hub->noticeBox = 0;
    MakeCurrent(0);
    Store8(flow::kOnlineSessionEndedAddress, 0);
    hub->state = hub->savedState == 7 ? 9 : 2;
}

}  // namespace

// ---- the resident file ---------------------------------------------------------------

void QueueMenuResidentFile(GuestPtr<SelectResidentBlock> block) {
    GuestPtr<framework::NamedArena> arena(block->arena);
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kStartMenuArchive, kStartMenuResidentEntry);
    const uint32_t sectors = (bytes + kArchiveSectorBytes - 1) / kArchiveSectorBytes * kArchiveSectorBytes;
    // Departure: the console read the member whole over whatever followed the arena.
    if (!arena || int64_t(sectors) > int64_t(arena->capacity) - int64_t(arena->used)) {
        ZUK_LOG_WARN("game", "menu: the resident file ({} bytes) does not fit its arena; not read", sectors);
        block->menuLoad[2] = uint32_t(-1);
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(int32_t(Load32(kStartMenuResidentFileWords)), kStartMenuArchive,
                                                  kStartMenuResidentEntry, block->menuData, block.Address() + 8, 0, 2,
                                                  2u, 0, 0, Load32(kStartMenuResidentFileWords + 4));
}

// ---- lists -------------------------------------------------------------------------------

void InitMenuHubList(GuestPtr<MenuHubList> list, GuestAddress table) {
    list->classWord = image::kMenuHubListClass;
    list->entryTable = table;
    list->firstIndex = 0;
    list->lastIndex = 0;
    list->cursor = 0;
    if (table == 0) return;
    list->cursor = -1;
    int16_t count = 0;
    for (;; count = int16_t(count + 1)) {
        GuestPtr<MenuHubEntry> entry = EntryOf(list, count);
        if (entry->text == 0u) break;
        if (list->cursor < 0 && Available(entry)) list->cursor = count;
    }
    list->lastIndex = int16_t(count - 1);
}
GUEST_ROUTINE_AT(0x8215DC90, InitMenuHubList);

int32_t MoveMenuHubCursor(GuestPtr<MenuHubList> list, uint32_t buttons, int32_t pads) {
    const int32_t step = (buttons & 0x2000u) ? -1 : (buttons & 0x1000u) ? 1 : 0;
    if (step == 0) return list->cursor;
    const int16_t start = list->cursor, first = list->firstIndex, last = list->lastIndex;
    const int32_t entries = int32_t(last) - int32_t(first) + 1;
    int16_t c = start;
    for (int32_t tried = 0; tried < entries; ++tried) {
        c = int16_t(c + step);
        if (c < first) c = last;
        if (c > last) c = first;
        if (c == start) break;
        GuestPtr<MenuHubEntry> entry = EntryOf(list, c);
        if (Available(entry) && !Blocked(entry, pads)) {
            list->cursor = c;
            return c;
        }
    }
    list->cursor = start;
    return start;
}
GUEST_ROUTINE_AT(0x8215DD28, MoveMenuHubCursor);

int32_t GetMenuHubListCursor(GuestPtr<MenuHubList> list) { return list->cursor; }
GUEST_ROUTINE(GetMenuHubListCursor);

// ---- the listener --------------------------------------------------------------------------

void NotifyMenuHubListener(GuestPtr<MenuHubListener> listener, int32_t event) {
    if (listener->owner == 0u) {
        CallRegistered<&frontend::AddRecentId>(event);
        MarkJoin();
        return;
    }
    GuestPtr<MenuHubTask> hub(listener->owner);
    if (Hub()->depth != 0 && IsOnlineEntry(CursorEntry())) {
        hub->savedState = hub->state;
        if (hub->state != 8) {
            if (hub->state == 12 && hub->noticeBox != 0u) frontend::RequestObjectClose(Load32(hub->noticeBox + 140));
            if (hub->state == 0 || hub->state == 9) MarkJoin();
            else hub->state = 14;
            CallRegistered<&frontend::AddRecentId>(event);
        }
    }
    if (event == 9 || event == 14 || event == 15) input::PadTime()->invitationPending = 0;
}
GUEST_ROUTINE_AT(0x8215DE90, NotifyMenuHubListener);

void InterruptMenuHubListener(GuestPtr<MenuHubListener> listener) {
    if (listener->owner == 0u) return;
    GuestPtr<MenuHubTask> hub(listener->owner);
    if (hub->state == 15) return;
    hub->savedState = hub->state;
    if (hub->state != 8) hub->state = 15;
}
GUEST_ROUTINE_AT(0x8215DFE0, InterruptMenuHubListener);

void CreateDetachedHubListener() { AddListener(0); }
GUEST_ROUTINE_AT(0x8215E020, CreateDetachedHubListener);

GuestAddress DeleteMenuHubListener(GuestPtr<MenuHubListener> listener, uint32_t flags) {
    listener->classWord = online::kListenerBaseClass;
    if (flags & 1u) platform::OperatorDelete(listener.Address());
    return listener.Address();
}
GUEST_ROUTINE_AT(0x8215F380, DeleteMenuHubListener);

// ---- set-up and end ----------------------------------------------------------------------

void OpenHubOnlineDialog(GuestPtr<MenuHubTask> hub) {
    if (hub->onlineDialog != 0u) return;
    GuestStackFrame frame(64);
    GuestAddress record = frame.Alloc<std::array<be<uint32_t>, 8>>().Address();
    std::memset(HostPtr(record), 0, 32);
    Store32(record, kDialogRecordTag);
    if (online::GetSessionSummary(online::GetOnlineManager(), record) == 0) return;
    GuestPtr<TaskNode> node = SpawnHubChild();
    GuestAddress dialog = 0;
    if (node) {
        GuestPtr<Float4> position = frame.Alloc<Float4>();
        *position = {LoadFloat(image::kLabelGap3), LoadFloat(image::kAt8200A3E8), 1.0f, 1.0f};
        // Departure: the card's texture set is bounded by the resident file's loaded size.
        const uint32_t dataSize = hub->block ? uint32_t(BlockOf(hub)->menuLoad[3]) : 0u;
        dialog = CallRegistered<&frontend::InitPlayerStatsCard>(node.Address(), ResidentData(hub), position.Address(),
                                                                record, 0u, 0u, dataSize);
    }
    hub->onlineDialog = dialog;
}
GUEST_ROUTINE_AT(0x8215E090, OpenHubOnlineDialog);

void EndMenuHub(GuestPtr<MenuHubTask>) {
    ResetSpeed();
    DropListener();
}
GUEST_ROUTINE_AT(0x8215E188, EndMenuHub);

void SetUpMenuHub(GuestPtr<MenuHubTask> hub) {
    DropListener();
    AddListener(hub.Address());
    GuestPtr<framework::NamedArena> arena = flow::SetupModeMemoryLayout(2);
    GuestAddress blockAddress =
        arena && arena->base != 0u ? CallRegistered<&frontend::ConstructSelectResidentBlock>(arena->base) : 0u;
    hub->block = blockAddress;
    const uint32_t previousMode = Load32(kPreviousModeAddress);
    if (blockAddress != 0) {
        GuestPtr<SelectResidentBlock> block(blockAddress);
        if (block->marker != frontend::kSelectResidentMarker || previousMode != flow::kFlowModeSelection) {
            std::memset(HostPtr(blockAddress), 0, frontend::kSelectResidentClearedBytes);
            block->marker = frontend::kSelectResidentMarker;
            block->arena = arena.Address();
            framework::ArenaAlloc(arena, int32_t(frontend::kSelectResidentBlockSize));
        }
        if (block->menuLoadQueued == 0 && block->menuLoad[2] == 0u) {
            block->menuLoadQueued = 1;
            block->menuLoad[2] = 0;
            block->menuData = GuestPtr<framework::NamedArena>(block->arena)->current;
            QueueMenuResidentFile(block);
        }
        static constexpr float kAlpha[6] = {0, 0, 1, 1, 0, 0};
        for (int i = 0; i < 6; ++i) block->highlightColours[i] = {1.0f, 1.0f, 1.0f, kAlpha[i]};
    }
    hub->rowOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    hub->panelOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    hub->titleOffset = {0.0f, 0.0f, 0.0f, 1.0f};
    const bool invited = input::PadTime()->invitationPending != 0;
    // Departure: entered from another mode before any list was set up, the states would
    // read a list that is not there: start from list 0 as after the title.
    const bool noList = Hub()->currentList == 0u;
    if (noList && previousMode != flow::kFlowModeTitle && previousMode != flow::kFlowModeAfterPictures && !invited)
        ZUK_LOG_WARN("game", "menu hub: entered from mode {} with no current list; list 0 set up", previousMode);
    if (previousMode == flow::kFlowModeTitle || previousMode == flow::kFlowModeAfterPictures || invited || noList) {
        hub->highlight = 0.0f;
        hub->lastCursor = -1;
        GuestPtr<MenuHubList> list0 = MenuHubListAt(0);
        list0->entryTable = image::kMenuHubTopTable;
        list0->firstIndex = 0;
        list0->lastIndex = 5;
        list0->cursor = invited ? 1 : 0;
        MakeCurrent(0);
        MenuHubListAt(1)->entryTable = 0;
        MenuHubListAt(2)->entryTable = 0;
    }
    hub->state = 0;
    hub->keepTitle = 0;
    hub->idleTimer = 0.0f;
    ResetSpeed();
    flow::SetSystemSubState(1);
    flow::SetSceneKindForMode(kHubSceneKindWord, 0);
}
GUEST_ROUTINE_AT(0x8215F928, SetUpMenuHub);

// ---- the task entries ----------------------------------------------------------------------

void MenuHubEndEntry() { EndMenuHub(GuestPtr<MenuHubTask>(framework::Scheduler()->current.Address())); }
GUEST_ROUTINE_AT(0x8215F308, MenuHubEndEntry);

void MenuHubStartEntry() {
    GuestPtr<MenuHubTask> hub(framework::Scheduler()->current.Address());
    SetUpMenuHub(hub);
    hub->drawEnable = 1;
    hub->drawRoutine = GUEST_ADDRESS_OF(MenuHubDrawEntry);
    CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{1}, int32_t{0});
}
GUEST_ROUTINE_AT(0x82161088, MenuHubStartEntry);

void MenuHubUpdateEntry() { UpdateMenuHub(GuestPtr<MenuHubTask>(framework::Scheduler()->current.Address())); }
GUEST_ROUTINE_AT(0x821610E0, MenuHubUpdateEntry);

// ---- the state machine ---------------------------------------------------------------------

namespace {

constexpr GuestAddress kInvitationPath[7] = {
    image::kInvitationPathPart0, image::kInvitationPathPart1, image::kInvitationPathPart2, image::kInvitationPathPart3,
    image::kInvitationPathPart4, image::kInvitationPathPart5, image::kInvitationPathPart6};

// State 0: the resident file; false while it loads.
bool WaitForResidentFile(GuestPtr<MenuHubTask> hub) {
    GuestPtr<SelectResidentBlock> block = BlockOf(hub);
    if (!block || block->menuLoad[2] == 0u) return false;
    // A failed read builds nothing from the data: the menu runs on its texts.
    const bool read = int32_t(block->menuLoad[2]) > 0;
    if (!read) ZUK_LOG_WARN("game", "menu hub: the resident file was not read; no backdrop");
    if (read && block->menuReserved == 0) {
        flow::ArenaConsumeForHeader(GuestPtr<framework::NamedArena>(block->arena), block.Address() + 8);
        block->menuReserved = 1;
    }
    GuestPtr<TaskNode> backdrop = read ? SpawnHubChild(kBackdropSpawnName) : GuestPtr<TaskNode>();
    if (backdrop) {
        backdrop->descriptor = GuestPtr<framework::TaskDescriptor>(image::kHubBackdropDescriptor);
        Store32(backdrop.Address() + 188, 0);
        Store32(backdrop.Address() + 184, block->menuData);
    }
    hub->backdrop = backdrop.Address();
    CallRegistered<&frontend::PrepareSelectResidentData>();
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        StoreFloat(f.Address() + kFighterPresenceLevel, 1.0f);
        f->humanControlled = 0;
        Store32(f.Address() + kFighterPresenceKind, 4);
        f->short8C = 1;
    }
    hub->state = 2;
    framework::FadeStart(2, 30, 0.0f, 0.0f, 0.0f);
    if (Hub()->depth != 0 && IsOnlineEntry(CursorEntry())) OpenHubOnlineDialog(hub);
    hub->transition = Load8(flow::kOnlineSessionEndedAddress) != 0 ? 1.0f : 0.0f;
    return true;
}

// Fills list `depth` + 1 with sub-list `id` when it shows another table.
bool FillSubList(int32_t depth, int32_t id) {
    if (depth + 1 >= int32_t(kMenuHubListCount)) {
        ZUK_LOG_WARN("game", "menu hub: sub-list {} below the last list refused", id);
        return false;
    }
    GuestAddress table = Load32(kMenuHubSubTablesAddress + 4u * uint32_t(id));
    GuestPtr<MenuHubList> list = MenuHubListAt(uint32_t(depth + 1));
    if (table == list->entryTable) return true;
    GuestStackFrame frame(16);
    GuestPtr<MenuHubList> temp = frame.Alloc<MenuHubList>();
    InitMenuHubList(temp, table);
    list->firstIndex = temp->firstIndex;
    list->lastIndex = temp->lastIndex;
    list->cursor = temp->cursor;
    list->entryTable = temp->entryTable;
    return true;
}

// Step 5: the input of state 2. True when the cursor moved.
bool HandleInput(GuestPtr<MenuHubTask> hub, int32_t old) {
    const int32_t pad = ControllingPad();
    const uint32_t pressed = PadSlot(pad).pressed & 0xFFFFu;
    bool invited = false;
    if (input::PadTime()->invitationPending != 0 || Load8(flow::kOnlineSessionEndedAddress) != 0) {
        if (Hub()->depth == 0) {
            CallVirtual<void>(MenuHubListAt(0).Address(), 2, 1);
            invited = true;
        } else {
            GuestPtr<MenuHubEntry> entry = CursorEntry();
            if (std::find(std::begin(kInvitationPath), std::end(kInvitationPath), entry.Address()) !=
                std::end(kInvitationPath))
                invited = true;
            else MakeCurrent(0);
        }
    }
    if (Hub()->depth == 0) CloseOnlineDialog(hub);
    GuestPtr<MenuHubList> list = CurrentList();
    int32_t cursor = MoveMenuHubCursor(list, PadSlot(pad).repeat, hub->padCount);
    if (list->entryTable && cursor >= 0 && Blocked(EntryOf(list, cursor), hub->padCount))
        cursor = MoveMenuHubCursor(list, 0x2000, hub->padCount);
    const bool moved = cursor != old;
    if (moved) {
        sound::PlaySoundEffect(12, 0.0f);
    } else if ((pressed & 0x440u) != 0u || invited) {
        GuestPtr<MenuHubEntry> entry = CursorEntry();
        if (entry) {
            const int32_t id = entry->action;
            if (id > 12) {
                if ((pressed & 0x40u) != 0u || invited) {
                    hub->state = 5;
                    for (int32_t p = 0; p < 4; ++p)
                        if ((PadSlot(p).pressed & 0x40u) != 0u) {
                            hub->pad = p;
                            break;
                        }
                    flow::PlayMenuSoundA(1);
                }
            } else if (FillSubList(Hub()->depth, id)) {
                if (Hub()->depth == 0) {
                    MakeCurrent(1);
                    GuestPtr<MenuHubList> sub = MenuHubListAt(1);
                    if (sub->entryTable && sub->cursor >= 0 && Blocked(EntryOf(sub, sub->cursor), hub->padCount))
                        MoveMenuHubCursor(sub, 0x2000, hub->padCount);
                    if (id == 1) {
                        hub->signinFrames = 0;
                        hub->state = 11;
                        online::SignInOnline(online::GetOnlineManager(), pad);
                    }
                } else {
                    hub->slideTimer = LoadFloat(kSlideStart);
                    hub->state = 3;
                }
                flow::PlayMenuSoundA(1);
            }
        }
    } else if ((pressed & 0x4820u) != 0u) {
        const int32_t depth = Hub()->depth;
        if (depth >= 2) {
            hub->slideTimer = LoadFloat(kSlideStart);
            hub->state = 4;
            flow::PlayMenuSoundB(1);
        } else if (depth == 1) {
            MakeCurrent(0);
            flow::PlayMenuSoundB(1);
        } else if ((pressed & 0x4020u) != 0u) {
            ResetSpeed();
            hub->state = 6;
            flow::RequestModeChange(flow::kFlowModeTitle, 30);
            flow::PlayMenuSoundB(1);
        }
    }
    if (input::PadTime()->input.players[0].held == 0u && Hub()->depth <= 1) {
        hub->idleTimer = hub->idleTimer + FrameTime() * LoadFloat(kRate);
        if (hub->idleTimer > LoadFloat(kIdleLimit)) {
            ResetSpeed();
            flow::RequestModeChange(flow::kFlowModeTitle, 30);
        }
    } else {
        hub->idleTimer = 0.0f;
    }
    return moved;
}

// State 5; true when the frame ends.
bool StartEntry(GuestPtr<MenuHubTask> hub) {
    GuestPtr<MenuHubEntry> entry = CursorEntry();
    if (!entry) {
        hub->state = 2;
        return false;
    }
    GuestPtr<MenuHubAction> action = ActionOf(entry);
    const int32_t kind = action->kind;
    // The boot load and the start-up screen run once, from the game's start:
    // an action that leads back to them (a damaged action table) would run the
    // boot load again over the memory of the running game. It is refused and
    // the menu stays as it is.
    const int32_t mode = action->mode;
    if (kind >= 0 && kind != 17 && (mode == flow::kFlowModeBootLoad || mode == flow::kFlowModeStartupScreen)) {
        ZUK_LOG_ERROR("game",
                      "menu hub: action {} (kind {}) of the action table at {:08X} names start-up mode {}, which only "
                      "the game's start runs: the action table is damaged; the entry is not started",
                      int32_t{entry->action}, kind, Load32(kMenuHubActionTableWord), mode);
        hub->state = 2;
        return false;
    }
    if (action->unlockSlot != -1) progress::SetSlotStatus(action->unlockSlot, -1);
    if (kind < 0) {
        GuestPtr<fight::FighterRecord> mine = ChooseSides(hub);
        mine->humanControlled = 1;
        mine->padNumber = int8_t(hub->pad);
        hub->state = 7;
        hub->keepTitle = kind == -8 || kind == -7 ? 1 : 0;
        return false;
    }
    CallRegistered<&flow::BeginGameMode>(int32_t{kind}, int32_t{action->modeArgument});
    const GuestAddress variable = action->variable;
    if (variable != 0) Store32(variable, action->value);
    input::PadTimeState& pads = *input::PadTime();
    if (pads.invitationPending != 0) {
        if (variable != 0) Store32(variable, 22);
        hub->pad = pads.invitationPad;
        pads.invitationPending = 0;
    } else if (Load8(flow::kOnlineSessionEndedAddress) != 0) {
        if (variable != 0) Store32(variable, 23);
        hub->pad = int8_t(Load8(flow::kOnlineSessionEndPadAddress));
    }
    if (action->mode == -1) {
        if (hub->backdrop != 0u) GuestPtr<TaskNode>(hub->backdrop)->state = 12;
        hub->backdrop = 0;
        DropListener();
        hub->state = 6;
        hub->drawEnable = 0;
        CallRegistered<&flow::StartFightersForMatch>(int32_t{2}, int32_t{hub->pad});
        GuestPtr<fight::FighterRecord> mine = fight::GetFighterRecord(hub->pad & 1);
        mine->padNumber = int8_t(hub->pad);
        mine->humanControlled = 1;
        if (kind == 4 || kind == 5)
            for (int32_t i = 0; i < 2; ++i) fight::GetFighterRecord(i)->word4BDC = 1;
        flow::SetSceneKindForMode(kHubSceneKindWord, 0);
        return true;
    }
    sound::SetEffectLevelClamped(1.0f);
    ChooseSides(hub);
    if (kind == 17) {
        hub->keepTitle = 1;
        hub->state = 7;
    } else if (kind == 0) {
        framework::EndCurrentTaskDescendants();
        flow::RequestModeChange(action->mode, 30);
    } else {
        hub->command = 1;
        flow::SwitchMode(action->mode, 30);
    }
    return true;
}

// State 7's dispatch once the menu has slid away.
void OpenSubScreen(GuestPtr<MenuHubTask> hub) {
    GuestPtr<MenuHubEntry> entry = CursorEntry();
    const int32_t kind = entry ? int32_t(ActionOf(entry)->kind) : 0;
    const int32_t pad = ControllingPad();
    const GuestAddress padRecord = PadRecordOf(pad), result = ResultWord(hub), data = ResidentData(hub);
    const uint32_t dataSize = hub->block ? uint32_t(BlockOf(hub)->menuLoad[3]) : 0u;
    // After a failed read of the resident file nothing is built from its bytes:
    // the screens that take a texture set of it get none.
    const bool read = hub->block && int32_t(BlockOf(hub)->menuLoad[2]) > 0;
    auto textureSet = [&] {
        if (read) return render::LoadTextureSet(data, dataSize).Address();
        ZUK_LOG_WARN("game", "menu hub: the resident file was not read; sub-screen kind {} gets no texture set", kind);
        return GuestAddress{0};
    };
    auto spawn = [&](GuestAddress name = 0) {
        GuestPtr<TaskNode> node = SpawnHubChild(name);
        // Departure: a screen that cannot be spawned would never write the result.
        if (!node) {
            ZUK_LOG_WARN("game", "menu hub: no task node for sub-screen kind {}; back to the menu", kind);
            hub->state = 9;
        }
        return node;
    };
    GuestPtr<TaskNode> t;
    switch (kind) {
        case -12:
            if ((t = spawn())) CallRegistered<&frontend::SetUpPageViewer>(t.Address(), result, padRecord);
            break;
        case -11:
            if ((t = spawn())) CallRegistered<&frontend::SetUpConfirmDialog>(t.Address(), result, padRecord, data);
            break;
        case -10:
            if ((t = spawn()))
                CallRegistered<&frontend::SetUpAudioOptionsScreen>(t.Address(), result, padRecord, data, Scratch(hub));
            break;
        case -9:
            if ((t = spawn())) {
                t->descriptor = GuestPtr<framework::TaskDescriptor>(kDescriptorM9);
                Store32(t.Address() + 80, result);
                Store32(t.Address() + 84, padRecord);
                Store32(t.Address() + 88, textureSet());
            }
            break;
        case -8:
            CallRegistered<&progress::StartUnlockGallery>(
                hub.Address(), 0, Scratch(hub), frontend::kSelectResidentScratchSize, padRecord, result, data);
            break;
        case -7:
            // The text-entry screen on the settings block's text of 10
            // characters and a second one of 4 in its own buffer; its loader
            // reads into the scratch block (the block's size, which the hub
            // also passes, is not read).
            CallRegistered<&frontend::OpenEntryScreen>(GuestPtr<framework::TaskNode>(hub.Address()), 0, GuestAddress{0},
                                                       Scratch(hub), padRecord, result, frontend::kSettingsBlockAddress,
                                                       int32_t{10}, GuestAddress{0}, int32_t{4});
            break;
        case -6:
            if ((t = spawn(kPadConfigSpawnName)))
                CallRegistered<&frontend::OpenPadConfigScreen>(t.Address(), pad, padRecord, result, 0u);
            break;
        case -5:
            if ((t = spawn()))
                CallRegistered<&frontend::ConstructSingleOptionScreen>(t.Address(), padRecord, result, Scratch(hub),
                                                                       frontend::kSelectResidentScratchSize, 0u);
            break;
        case -4:
            ResetSpeed();
            if ((t = spawn())) {
                t->descriptor = GuestPtr<framework::TaskDescriptor>(kDescriptorM4);
                Store32(t.Address() + 104, result);
                Store32(t.Address() + 108, padRecord);
            }
            break;
        case -3:
            if ((t = spawn())) {
                t->descriptor = GuestPtr<framework::TaskDescriptor>(kDescriptorM3);
                Store32(t.Address() + 108, result);
                Store32(t.Address() + 112, padRecord);
                Store32(t.Address() + 116, textureSet());
            }
            break;
        case -2:
            if ((t = spawn(kStatusListSpawnName)))
                CallRegistered<&frontend::ConstructOptionListScreen>(t.Address(), padRecord, result, 0u);
            break;
        case 17:
            if ((t = spawn())) {
                // Departure: the operations' screens load their pictures bounded by the resident file's loaded size.
                const uint32_t dataSize = hub->block ? uint32_t(BlockOf(hub)->menuLoad[3]) : 0u;
                CallRegistered<&frontend::InitOutcomeWaitTask>(t.Address(), result, pad, data, dataSize);
            }
            break;
        default:
            hub->state = 9;
            break;
    }
}

// State 8; true when the frame ends.
bool WaitForResult(GuestPtr<MenuHubTask> hub) {
    const int32_t result = hub->result;
    if (result == 1 || result == 2) {
        MenuSpeed();
        hub->state = 9;
        if (CallRegistered<&frontend::GetOptionsChanged>() != 0u) {
            Hub()->saveDone = 0;
            GuestPtr<TaskNode> node = SpawnHubChild(kSaveSpawnName);
            if (node) {
                progress::InitStorageJob(node, 0, kMenuHubSaveDoneAddress);
                hub->state = 10;
            } else {
                // The change stays marked: the next return tries again.
                ZUK_LOG_WARN("game", "menu hub: no task node for the save; the change is kept");
            }
        }
        if (result == 2) MakeCurrent(0);
    } else if (result == 3) {
        hub->command = 1;
        CallRegistered<&flow::BeginGameMode>(int32_t{flow::kGameModeMap}, int32_t{1});
        flow::RequestModeChange(flow::kFlowModeSystemHub, 0);
        return true;
    }
    return false;
}

void StepSignIn(GuestPtr<MenuHubTask> hub) {
    GuestAddress manager = online::GetOnlineManager();
    // No manager answers as a failed sign-in.
    const uint32_t progress = manager != 0 ? Load32(manager) : 2u;
    if (progress == 0) {
        hub->signinFrames = hub->signinFrames + 1;
        if (hub->signinFrames >= 60 && hub->waitDialog == 0u) {
            GuestPtr<TaskNode> node = SpawnHubChild();
            if (node) hub->waitDialog = CallRegistered<&frontend::CreateWaitCaptionC>(node.Address());
        }
    } else if (progress == 1 || progress == 2) {
        CloseWaitDialog(hub);
        hub->state = progress == 1 ? 13 : 14;
    }
}

void ReportOnlineResult(GuestPtr<MenuHubTask> hub) {
    hub->state = 2;
    GuestPtr<online::OnlineMatchState> result = online::MatchState();
    if (result->waiting == 0) return;
    if (result->reported == 0) {
        result->reported = 1;
        CallRegistered<&frontend::AddRecentId>(27);
    } else {
        CallRegistered<&frontend::AddRecentId>(28);
        int32_t count = int32_t(uint32_t(result->rating));
        count -= count / 10;
        result->rating = uint32_t(std::max(count, 0));
    }
    result->waiting = 0;
    hub->state = 14;
    progress::UploadOnlineRecord();
}

void ShowNotices(GuestPtr<MenuHubTask> hub) {
    CloseWaitDialog(hub);
    const int32_t pad = ControllingPad();
    switch (hub->noticeState) {
        case 0: {
            GuestPtr<TaskNode> node = SpawnHubChild(kNoticeSpawnName);
            if (!node) {
                // Departure: a notice without its box would wait on nothing: drop it.
                ZUK_LOG_WARN("game", "menu hub: no task node for notice {}; dropped",
                             CallRegistered<&frontend::PeekRecentId>());
                CallRegistered<&frontend::PopRecentId>();
                if (CallRegistered<&frontend::IsRecentIdQueueEmpty>() != 0u) EndNotices(hub);
                break;
            }
            hub->noticeBox = CallRegistered<&frontend::InitMessageDialog>(node.Address(), PadRecordOf(pad),
                                                                          CallRegistered<&frontend::PeekRecentId>(), 0);
            hub->noticeState = 1;
            break;
        }
        case 1:
            if (progress::IsStorageRequestPending() != 0u) break;
            if ((PadSlot(pad).pressed & 0x40u) != 0u) {
                hub->noticeState = 2;
                if (hub->noticeBox != 0u) frontend::RequestObjectClose(Load32(hub->noticeBox + 140));
            }
            break;
        case 2:
            if (hub->noticeBox != 0u && Load32(hub->noticeBox + 144) != 5u) break;
            CallRegistered<&frontend::PopRecentId>();
            hub->noticeState = 0;
            if (CallRegistered<&frontend::IsRecentIdQueueEmpty>() != 0u) EndNotices(hub);
            break;
        default:
            break;
    }
}

}  // namespace

void UpdateMenuHub(GuestPtr<MenuHubTask> hub) {
    if (framework::DimUpdate() != 0) return;
    int32_t pads = 0;
    for (uint32_t p = 0; p < 4; ++p) pads += input::PadTime()->input.slots[p].connected != 0 ? 1 : 0;
    hub->padCount = pads;
    const float rate = LoadFloat(kRate);
    switch (hub->state) {
        case 0:
            if (!WaitForResidentFile(hub)) return;
            break;
        case 5:
            if (StartEntry(hub)) return;
            break;
        case 7:
            hub->transition = hub->transition + FrameTime() * rate;
            if (hub->transition >= 1.0f) {
                hub->transition = 1.0f;
                hub->result = 0;
                hub->state = 8;
                OpenSubScreen(hub);
            }
            WriteEasedOffsets(hub);
            CloseOnlineDialog(hub);
            break;
        case 8:
            if (WaitForResult(hub)) return;
            break;
        case 9:
            hub->transition = hub->transition - FrameTime() * rate;
            if (hub->transition <= 0.0f) {
                hub->transition = 0.0f;
                if (IsOnlineEntry(CursorEntry())) OpenHubOnlineDialog(hub);
                CallRegistered<&progress::UpdateUserPresenceContexts>(int32_t{1}, int32_t{0});
                hub->state = 2;
                fight::GetFighterRecord(0)->humanControlled = 0;
                fight::GetFighterRecord(1)->humanControlled = 0;
            }
            WriteEasedOffsets(hub);
            break;
        case 10: {
            const uint8_t done = Hub()->saveDone;
            if (done == 0) break;
            // A failed save keeps the change marked for the next return.
            if (done == kSaveFailed) ZUK_LOG_WARN("game", "menu hub: the save failed; the change is kept");
            else CallRegistered<&frontend::ClearOptionsChanged>();
            hub->state = 9;
            break;
        }
        case 11:
            StepSignIn(hub);
            break;
        case 12:
            if ((PadSlot(ControllingPad()).pressed & 0x40u) != 0u) {
                if (hub->noticeBox != 0u) frontend::RequestObjectClose(Load32(hub->noticeBox + 140));
                hub->noticeBox = 0;
                hub->state = 13;
            }
            break;
        case 13:
            ReportOnlineResult(hub);
            break;
        case 14:
            ShowNotices(hub);
            break;
        case 15:
            OpenHubOnlineDialog(hub);
            hub->state = hub->savedState;
            break;
        default:
            break;
    }
    const int32_t old = CallVirtual<int32_t>(Hub()->currentList, 4);
    const bool moved = hub->state == 2 && HandleInput(hub, old);
    const int32_t cursor0 = MenuHubListAt(0)->cursor;
    if (cursor0 != hub->lastCursor) {
        hub->highlight = LoadFloat(kSlideStart);
        hub->lastCursor = cursor0;
    }
    if (moved && Hub()->depth + 1 < int32_t(kMenuHubListCount))
        MenuHubListAt(uint32_t(Hub()->depth + 1))->entryTable = 0;
    if (hub->backdrop != 0u) {
        const int32_t n = hub->frameCounter;
        StoreFloat(hub->backdrop + 80,
                   LoadFloat(image::kMenuSwayAmplitude) *
                       (framework::AngleCos(float(n % 10000) * LoadFloat(image::kAt820040EC)) - 1.0f));
        StoreFloat(hub->backdrop + 96,
                   LoadFloat(image::kPictureFadeColour) *
                       (framework::AngleSin(float(n % 5000) * LoadFloat(image::kMenuPulseRate)) - 1.0f));
    }
    hub->cycle = (hub->cycle + 1) % 60;
    hub->pulse = (1.0f + framework::AngleSin(float(hub->cycle) * rate)) * LoadFloat(kEase) + 0.5f;
    hub->highlight = std::max(0.0f, hub->highlight - FrameTime() * rate);
    hub->slideTimer = hub->slideTimer - FrameTime() * rate;
    if (hub->slideTimer < 0.0f) {
        hub->slideTimer = 0.0f;
        if (hub->state == 3 || hub->state == 4) {
            const int32_t depth = std::clamp(Hub()->depth + (hub->state == 3 ? 1 : -1), 0, 3);
            hub->state = 2;
            MakeCurrent(depth);
            hub->highlight = LoadFloat(kSlideStart);
        }
    }
    hub->frameCounter = hub->frameCounter + 1;
}
GUEST_ROUTINE_AT(0x8215FC38, UpdateMenuHub);

}  // namespace game::frontend
