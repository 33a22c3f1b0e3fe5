// libFuzzer options: -max_len=65536
// replay inputs: 400
// short run: 40 s (every input lays out a mode's memory and runs a menu for frames)
// The two menus around the title over the front end's resident file and the
// start menu's texture package, each of any content and loaded byte count
// (or a failed read): the start menu from its creation through its load,
// set-up (its background and screen object), its idle, sign-in and dispatch
// states and its drawing, or the menu hub from its start entry through its
// resident file's wait (its backdrop), its lists over entry tables of any
// texts and actions, its cursor moves and its drawing, for frames of random
// pad words (cursor moves, cancel and, for the start menu, confirm), then
// the menu's end. Every texture set is asked for only over the bytes a read
// brought into the resident file's place or the package buffer, and every
// set is given back; nothing past the arena's room is written.
//
// Input: byte 0 the menu (bit 0: the hub) and whether each read fails (bits
// 1, 2), byte 1 the frames to run (at most 63), bytes 2..3 the resident
// file's bytes and 4..5 the package's (big-endian, at most what is there),
// bytes 6..45 the entry table (five entries of a text word, an action and an
// availability byte), then a pad word pair per frame (2 bytes each, 126
// bytes), then the resident file's bytes and the package's.
#include <algorithm>
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/read_completion.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/hub/start_menu_draw.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "standins/xapi/content.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kModeMemory = 0x40000000;  // the modes' memory layout's base
constexpr uint32_t kModeMemoryBytes = 0x04000000;
constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 96;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kScreenEffect = 0x21110000;
constexpr GuestAddress kHubEntries = 0x21200000;  // the hub's entry tables: top and sub-lists
constexpr uint32_t kEntryCount = 5;
constexpr size_t kHeader = 46;
constexpr size_t kPadBytes = 126;

const uint8_t* g_resident = nullptr;
uint32_t g_residentBytes = 0;
const uint8_t* g_package = nullptr;
uint32_t g_packageBytes = 0;
bool g_residentFails = false, g_packageFails = false;
uint8_t g_available = 0;
int32_t g_sets = 0;
// Where the reads put their bytes, and how many.
GuestAddress g_residentAt = 0, g_packageAt = 0;
uint32_t g_residentRead = 0, g_packageRead = 0;

// The archive's members: the resident file (entry 8) and the package (50, 51).
void EntrySize(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, int32_t, int32_t>(c, [](int32_t, int32_t entry) {
        return entry == frontend::kStartMenuResidentEntry ? g_residentBytes : g_packageBytes;
    });
}

// A load finishes at once with the member's bytes (or fails): into the status
// record, or counted, as the load task leaves them.
void FinishLoad(int32_t entry, GuestAddress buffer, GuestAddress status, GuestAddress counter) {
    const bool resident = entry == frontend::kStartMenuResidentEntry;
    const bool fails = resident ? g_residentFails : g_packageFails;
    const uint32_t bytes = resident ? g_residentBytes : g_packageBytes;
    if (!fails && buffer != 0 && bytes != 0)
        std::memcpy(guest::HostPtr(buffer), resident ? g_resident : g_package, bytes);
    (resident ? g_residentAt : g_packageAt) = fails ? 0 : buffer;
    (resident ? g_residentRead : g_packageRead) = fails ? 0 : bytes;
    if (status != 0) {
        GuestPtr<platform::ReadCompletion> record(status);
        record->finished = 1;
        record->size = fails ? -1 : int32_t(bytes);
    }
    if (counter != 0) guest::Store32(counter, guest::Load32(counter) + 1);
}

void LoadTask(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t,
                             uint32_t, int32_t, int32_t, uint32_t>(
        c, [](int32_t, int32_t, int32_t entry, GuestAddress buffer, GuestAddress status, GuestAddress, int32_t,
              uint32_t, int32_t, int32_t, uint32_t) { FinishLoad(entry, buffer, status, 0); });
}

void CountedLoadTask(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t,
                             uint32_t, int32_t, int32_t, uint32_t>(
        c, [](int32_t, int32_t, int32_t entry, GuestAddress buffer, GuestAddress counter, GuestAddress, int32_t,
              uint32_t, int32_t, int32_t, uint32_t) { FinishLoad(entry, buffer, 0, counter); });
}

// A set is asked for only over bytes a read brought; the texture set reader reads it.
void CheckedLoadTextureSet(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestPtr<render::TextureSetHolder>, GuestAddress, uint32_t>(
        c, [](GuestAddress data, uint32_t bytes) {
            auto inside = [&](GuestAddress at, uint32_t read) {
                return at != 0 && data >= at && uint64_t{data} + bytes <= uint64_t{at} + read;
            };
            Expect(bytes == 0 || inside(g_residentAt, g_residentRead) || inside(g_packageAt, g_packageRead));
            GuestPtr<render::TextureSetHolder> holder = render::LoadTextureSet(data, bytes);
            if (holder) ++g_sets;
            return holder;
        });
}

void ReleaseWithResources(GuestPtr<render::TextureSetHolder> h) {
    if (!h) return;
    fuzz::ReleaseTextureSetWithResources(h);
    --g_sets;
}

void ReleaseSetWithResources(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<render::TextureSetHolder>>(c, &ReleaseWithResources);
}

// An entry's availability: the entry's byte of the input.
void Availability(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<int32_t>(c, [] { return int32_t(g_available & 1); });
}
constexpr GuestAddress kAvailabilityRoutine = 0x9FFF0100u;

struct World : fuzz::TextureWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"game", "frontend", "sound", "online", "xam"}) fuzz::SilenceLogCategory(category);
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::GetLoadEntrySize), &EntrySize);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnFileLoadTask), &LoadTask);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &CountedLoadTask);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckedLoadTextureSet);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &ReleaseSetWithResources);
        ReplaceRoutine(kAvailabilityRoutine, &Availability);
        guest::Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                       GUEST_ADDRESS_OF(render::DeleteTextureObject));
        render::TextureManagerRecord()->noSharing = 1;
        guest::Store32(kView + render::kViewNumberOffset, 1);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
        // What the game image holds: the list class's cursor slot, the listener's delete slot, the task
        // descriptors of the menus' background and backdrop.
        guest::Store32(image::kMenuHubListClass + 4 * frontend::kMenuHubListCursorSlot,
                       GUEST_ADDRESS_OF(frontend::GetMenuHubListCursor));
        guest::Store32(image::kMenuHubListenerClass, GUEST_ADDRESS_OF(frontend::DeleteMenuHubListener));
        GuestPtr<framework::TaskDescriptor> backdrop(image::kHubBackdropDescriptor);
        backdrop->start = GUEST_ADDRESS_OF(frontend::StartHubBackdropTask);
        backdrop->end = GUEST_ADDRESS_OF(frontend::EndHubBackdropTask);
        GuestPtr<framework::TaskDescriptor>(image::kStartMenuBackgroundDescriptor)->start =
            GUEST_ADDRESS_OF(frontend::StartMenuBackgroundStart);
        guest::Store32(flow::kModeMemoryBaseAddress, kModeMemory);
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        MakeTaskCurrent(root);
        xapi::ResetSystemServices();
    }
};

// The entry tables: five entries from the input, then the end. The start menu's are 20 bytes, the hub's 32.
void PlaceEntries(const uint8_t* in) {
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        const uint8_t* e = in + 8 * i;
        const uint32_t text = fuzz::InputWord(e);
        const int16_t action = static_cast<int16_t>(uint16_t(e[4]) << 8 | e[5]);
        guest::Store32(image::kStartMenuEntryTable + 20 * i, text);
        guest::Store16(image::kStartMenuEntryTable + 20 * i + 4, uint16_t(action));
        GuestPtr<frontend::MenuHubEntry> hub = GuestPtr<frontend::MenuHubEntry>(kHubEntries) + int32_t(i);
        hub->text = text;
        // A sub-list id (below 13) or the sub-screens' and modes' actions are not taken from the hub here: its
        // entries lead to sub-lists only.
        hub->action = int16_t(uint16_t(action) % 13);
        hub->available = kAvailabilityRoutine;
        hub->needsTwoPads = e[6] & 1;
    }
    guest::Store32(image::kStartMenuEntryTable + 20 * kEntryCount, 0);
    (GuestPtr<frontend::MenuHubEntry>(kHubEntries) + int32_t(kEntryCount))->text = 0;
    guest::Store32(image::kMenuHubTopTable, 0);
    std::memcpy(guest::HostPtr(image::kMenuHubTopTable), guest::HostPtr(kHubEntries),
                (kEntryCount + 1) * sizeof(frontend::MenuHubEntry));
    for (uint32_t id = 0; id < 13; ++id) guest::Store32(frontend::kMenuHubSubTablesAddress + 4 * id, kHubEntries);
}

void SetPads(const uint8_t* p, bool confirm) {
    input::PadTimeState& pads = *input::PadTime();
    // Up, down, cancel and (for the start menu) confirm.
    const uint32_t mask = 0x3000u | 0x20u | (confirm ? 0x40u : 0u);
    pads.input.players[0].repeat = (uint32_t(p[0]) << 8 | p[1]) & mask;
    pads.input.players[0].pressed = (uint32_t(p[1]) << 8 | p[0]) & mask;
    for (uint32_t k = 0; k < 4; ++k) pads.input.slots[k].pressed = (p[1] >> k & 1) ? (0x40u & mask) : 0u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader + kPadBytes) return 0;
    world->Reset();
    const bool hub = (data[0] & 1) != 0;
    g_residentFails = (data[0] & 2) != 0;
    g_packageFails = (data[0] & 4) != 0;
    const uint8_t* rest = data + kHeader + kPadBytes;
    const size_t restBytes = size - kHeader - kPadBytes;
    g_residentBytes = static_cast<uint32_t>(std::min<size_t>(uint32_t(data[2]) << 8 | data[3], restBytes));
    g_packageBytes =
        static_cast<uint32_t>(std::min<size_t>(uint32_t(data[4]) << 8 | data[5], restBytes - g_residentBytes));
    g_resident = rest;
    g_package = rest + g_residentBytes;
    g_residentAt = g_packageAt = 0;
    g_residentRead = g_packageRead = 0;
    g_sets = 0;
    g_available = data[6 + 6];
    PlaceEntries(data + 6);
    framework::FadeStop();
    flow::GetModeControl()->previousMode = 0;
    frontend::Hub()->currentList = 0;
    frontend::Hub()->depth = 0;

    GuestPtr<framework::TaskNode> node = framework::SpawnTask(world->root, 0, 0, 0, 0, 0, 0);
    Expect(static_cast<bool>(node));
    const int frames = data[1] & 63;
    const uint8_t* pads = data + kHeader;
    if (hub) {
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        GuestPtr<frontend::MenuHubTask> task(node.Address());
        {
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(node);
            frontend::MenuHubStartEntry();
        }
        for (int frame = 0; frame < frames; ++frame) {
            SetPads(pads + 2 * frame, false);
            g_available = pads[2 * frame] >> 7 ? 0 : 1;
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(node);
            // The hub's state machine opens sub-screens and game modes past state 2: it is held to its lists.
            if (task->state > 5) task->state = 2;
            frontend::MenuHubUpdateEntry();
            frontend::MenuHubDrawEntry();
            framework::RunTaskList(world->manager);
            framework::FadeUpdate();
        }
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(node);
        frontend::MenuHubEndEntry();
    } else {
        GuestPtr<frontend::StartMenuTask> task(node.Address());
        {
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(node);
            frontend::CreateStartMenuTask(node, 0);
        }
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        for (int frame = 0; frame < frames; ++frame) {
            SetPads(pads + 2 * frame, true);
            framework::SchedulerContextSave save;
            framework::MakeTaskCurrent(node);
            // The dispatch's online screens and the title launch are other screens' business.
            if (task->state == 9 || task->state == 11 || task->state == 15 || task->state == 17) task->state = 4;
            frontend::UpdateStartMenuTask(task);
            framework::RunTaskList(world->manager);
            framework::FadeUpdate();
        }
        framework::SchedulerContextSave save;
        framework::MakeTaskCurrent(node);
        frontend::EndStartMenuTask(task);
    }
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    Expect(g_sets == 0);
    xapi::ResetSystemServices();
    world->memory.Decommit(kModeMemory, kModeMemoryBytes);
    return 0;
}
