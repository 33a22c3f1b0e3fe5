// libFuzzer options: -max_len=40000
// replay inputs: 600
// The files the boot and the screens around it read, of any content and
// size, through their loaders: the start-up resource file into the boot
// buffer (its four sections handed on), the resident file into arena 5 (its
// entry bound), the language text file into arena 12, the boot pictures into
// the picture sequence's block (three pictures bound), the title screen's
// data file into its 2 MiB buffer (read, or failed), the transition's mode
// file into arena 13 (its picture bound) and the unlock scene's data file
// into memory mode 1's arena (its background bound), the settings' page
// viewer's page file into arena 5 (its pages bound), a game mode's scene
// data into its place in arena 10 and the selection screen's resident file
// into arena 2 behind its resident block (its texture set and sounds bound,
// then the side panels' and their icons' pictures). The file load is played
// by the harness (the file's bytes in the destination, the rest of its last
// sector zero); every routine a section is handed to checks that it lies
// inside the bytes read and inside its buffer or arena, and each loader ends
// or refuses in a bounded number of frames, giving back what it took.
//
// Input: byte 0 picks the file (0 start-up, 1 resident, 2 language, 3
// pictures, 4 title data, 5 title data whose read fails, 6 mode file, 7
// unlock scene data, 8 the page viewer's pages, 9 scene data, 10 the
// selection resident file), bytes 1..4 (little-endian) the size the archive claims
// (0: the input's own), the rest is the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/selection/selection_cursors.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/selection_prompts.h"
#include "game/frontend/selection/selection_resident.h"
#include "game/frontend/selection/selection_setup.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/system_state.h"
#include "game/framework/task.h"
#include "game/render/draw/sprite_entries.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/text/screens/screen_objects.h"
#include "game/frontend/selection/select_resident.h"
#include "game/frontend/selection/selection_records.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/scenes/title_screen.h"
#include "game/frontend/settings/setting_screens.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/files/archive.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_task.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/modes/boot_modes.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/storage_job.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/read_completion.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/view_records.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/framework/arena.h"
#include "game/progress/slot_maps.h"
#include "game/text/elements/paused_overlay.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 128;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kFade = 0x21200000;
constexpr GuestAddress kCompletion = 0x21300000;
constexpr uint32_t kSector = 2048;

// The input of the current run.
const uint8_t* g_file = nullptr;
uint32_t g_fileSize = 0;
uint32_t g_claimed = 0;
bool g_readFails = false;
// Where the load put the file and how many bytes it delivered.
GuestAddress g_destination = 0;
uint64_t g_room = 0;
uint32_t g_delivered = 0;

// Integer argument n (r3 = 0) of a call.
uint32_t Arg(const GuestContext& c, int n) { return static_cast<uint32_t>(n == 0 ? c.r3 : c.r4_31[n - 1]); }

uint32_t Sectors(uint32_t bytes) { return static_cast<uint32_t>((uint64_t{bytes} + kSector - 1) / kSector * kSector); }

// Data of another file a loader may hand on besides the one read (the
// selection's icons come from the front-end block in arena 5): its bytes.
GuestAddress g_otherFrom = 0, g_otherTo = 0;

// A section handed on must lie inside the bytes read (or that other data).
void ExpectInside(GuestAddress at, uint64_t size) {
    if (g_otherTo != 0 && at >= g_otherFrom && at + size <= g_otherTo) return;
    Expect(at >= g_destination && at + size <= uint64_t{g_destination} + g_delivered);
}

// The file load: the size the archive claims in whole sectors (never past
// the room the loader said it has), the file's bytes first, zeros after.
void Deliver(GuestAddress destination) {
    g_destination = destination;
    g_delivered = Sectors(g_claimed);
    Expect(destination != 0 && g_delivered <= g_room);
    std::memset(guest::HostPtr(destination), 0, g_delivered);
    if (g_fileSize) std::memcpy(guest::HostPtr(destination), g_file, g_fileSize);
}

void FakeEntrySize(GuestContext& c, uint8_t*) { c.r3 = g_claimed; }
void FakeFileLoad(GuestContext& c, uint8_t*) {
    Deliver(Arg(c, 3));
    GuestPtr<platform::ReadCompletion> status(Arg(c, 4));
    status->finished = 1;
    status->size = static_cast<int32_t>(g_delivered);
}
void FakeCountedFileLoad(GuestContext& c, uint8_t*) {
    const GuestAddress counter = Arg(c, 4);
    if (g_readFails) {
        guest::Store32(counter, static_cast<uint32_t>(-1));
        return;
    }
    Deliver(Arg(c, 3));
    guest::Store32(counter, guest::Load32(counter) + 1);
}
void CheckSection(GuestContext& c, uint8_t*) { ExpectInside(Arg(c, 0), Arg(c, 1)); }
void CheckShaderSets(GuestContext& c, uint8_t*) {
    ExpectInside(Arg(c, 1), Arg(c, 5));
    ExpectInside(Arg(c, 2), Arg(c, 6));
    c.r3 = 1;
}
void CheckTexture(GuestContext& c, uint8_t*) {
    if (Arg(c, 1) != 0) ExpectInside(Arg(c, 0), Arg(c, 1));  // nothing read: nothing to bind
    const GuestAddress holder = platform::OperatorNew(sizeof(render::TextureSetHolder));
    if (holder != 0) std::memset(guest::HostPtr(holder), 0, sizeof(render::TextureSetHolder));
    c.r3 = holder;
}
void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }
// A sound file handed on starts inside the bytes read (it goes with no size:
// its own reader, not built yet, is to hold it to its header).
void CheckSoundFile(GuestContext& c, uint8_t*) { ExpectInside(Arg(c, 0), 0); }

struct World : fuzz::GuestWorld {
    GuestPtr<framework::TaskManager> manager;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("core");
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::GetLoadEntrySize), &FakeEntrySize);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnFileLoadTask), &FakeFileLoad);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &FakeCountedFileLoad);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadDebugFontTextures), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadDebugIconTextures), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadShaderSets), &CheckShaderSets);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckTexture);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InstallMainTextTables), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(opponent::ResolveCpuDataDirectory), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::IsSoundQueueBusy), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &FakeEntrySize);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SpawnPausedOverlay), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::SpawnPictureElement), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::DimUpdate), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::SetMusicVolume), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::LayoutBufferSlots), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::SaveProgressIfChanged), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::IsStorageRequestPending), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(flow::RequestModeChange), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(flow::ChooseAttractScreen), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::GetCurrentModeWord), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SpawnScreenObject), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::LoadSoundBank), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::RegisterSpecialSoundsB), &CheckSoundFile);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::SetChannel1Level), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::PlayMusicTrack), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SetTextureRangeParams), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SpawnPanelCursorSprite), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::SpawnDriftTask), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::SetSpriteEntry), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::SetFighterOptionWords), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::ApplyFighterRoundParams), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(progress::GetMenuItemStatus), &AnswerZero);
        guest::Store32(framework::kScreenEffectPointerAddress, kFade);
        flow::InitModeMemory();
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode) + 16);
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(kView + render::kViewNumberOffset, 1);
        flow::SetupModeMemoryLayout(0);
        flow::SetupModeMemoryLayout(1);
        g_destination = 0;
        g_delivered = 0;
        g_otherFrom = g_otherTo = 0;
    }
    void Frame() {
        manager->laterPass = 0;
        framework::RunTaskList(manager);
    }
};

// A mode task as the mode manager spawns one, under a manager task.
GuestPtr<framework::TaskNode> StartMode(GuestAddress start, GuestAddress update) {
    using framework::TaskNode;
    GuestPtr<TaskNode> managerTask = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    managerTask->descriptor = framework::kGenericTaskDescriptorAddress;
    flow::ModeControl& control = *flow::GetModeControl();
    control.managerTask = managerTask;
    GuestPtr<TaskNode> task = framework::SpawnTask(managerTask, 0x40, 10, 0, start, update, 0);
    task->descriptor = framework::kGenericTaskDescriptorAddress;
    control.modeTask = task;
    control.modeTaskLevel = task->level;
    control.requestedMode = -1;
    framework::StartTaskNow(task);
    return task;
}

// The title screen task: its data file read into its buffer (or refused as
// too large, or failed), then the menu; its end frees the buffer.
void RunTitleScreen(World& world, bool fails) {
    using namespace game::frontend;
    g_readFails = fails;
    g_room = kTitleDataBufferBytes;
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    InitTitleScreenTask(node, 0);
    GuestPtr<TitleScreenTask> task(node.Address());
    for (int frame = 0; frame < 6 && task->state != 3; ++frame) world.Frame();
    Expect(task->state == 3);
    if (fails) Expect(task->dataBuffer == 0u);
    else if (task->dataBuffer != 0u) Expect(g_destination == task->dataBuffer);
    node->command = framework::kTaskCommandEnd;
    world.Frame();
    g_readFails = false;
}

// The transition with its mode file: the file read into arena 13 (or
// refused), its picture made from the bytes read, then the transition ended.
void RunModeFileTransition(World& world) {
    using namespace game::progress;
    std::memset(guest::HostPtr(kTransitionGlobalsAddress), 0, sizeof(TransitionGlobals));
    TransitionKindWord() = -1;
    Transition()->currentModeFile = -1;
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(kModeFileArenaIndex);
    const int32_t remaining = arena->remaining;
    g_room = remaining > 0 ? uint32_t(remaining) : 0;
    GuestPtr<framework::TaskNode> mode = StartMode(0, 0);
    StartTransition(0, 40);
    for (int frame = 0; frame < 4; ++frame) world.Frame();
    if (Transition()->modeFileRecord.byteCount > 0) Expect(g_destination == arena->base);
    mode->command = framework::kTaskCommandEnd;
    world.Frame();
    world.Frame();
    Expect(Transition()->transitionPicture == 0u);
}

// The unlock scene: its data file read into memory mode 1's arena (or
// refused), its background made from the bytes read, then the scene left.
void RunUnlockScene(World& world) {
    using namespace game::progress;
    Progress()->progressChanged = 1;
    guest::Store8(kProgressSaveResultAddress, 1);
    const int32_t remaining = flow::SetupModeMemoryLayout(1)->remaining;
    g_room = remaining > 0 ? uint32_t(remaining) : 0;
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, GUEST_ADDRESS_OF(UnlockSceneStart),
                             GUEST_ADDRESS_OF(UnlockSceneUpdate), GUEST_ADDRESS_OF(UnlockSceneEnd));
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    for (int frame = 0; frame < 6; ++frame) world.Frame();
    node->command = framework::kTaskCommandEnd;
    world.Frame();
    Expect(UnlockNotices()->sceneTextures == 0u);
    Progress()->progressChanged = 0;
    guest::Store8(kProgressSaveResultAddress, 0);
}

// The settings' page viewer: its page file read into arena 5 (or refused as
// too large, the viewer closing), then its pages made from the bytes read.
void RunPageViewer(World& world) {
    using namespace game::frontend;
    const int32_t remaining = flow::SetupModeMemoryLayout(5)->remaining;
    g_room = remaining > 0 ? uint32_t(remaining) : 0;
    // The hub's task runs the set-up; the viewer is its child.
    GuestPtr<framework::TaskNode> hub = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    hub->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(hub, 0, 0, 0, 0, 0, 0);
    framework::Scheduler()->current = hub;
    SetUpPageViewer(node.Address(), 0, 0);
    // Its frames are run here, not by the runner: the runner only ends it.
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    node->wordC = 0;
    GuestPtr<PageViewer> v(node.Address());
    if (v->file != 0u) {
        Expect(g_destination == v->file);
        for (int frame = 0; frame < 3; ++frame) UpdatePageViewer(node.Address());
        Expect(v->started == 1);
    }
    framework::Scheduler()->current = nullptr;
    if (const GuestAddress set = v->textureSet) platform::OperatorDelete(set);
    hub->command = framework::kTaskCommandEnd;
    world.Frame();
}

// A game mode's scene data (the scene kind from the file's first byte): read
// into its place in arena 10 when its sectors fit there.
void RunSceneDataLoad(uint8_t kindByte) {
    using namespace game::fight;
    flow::GameState& game = *flow::GetGameState();
    game.gameMode = flow::kGameModeArcade;
    game.word204 = 7;
    const int32_t capacity = flow::GetNamedArena(kSceneDataArena)->capacity;
    g_room = capacity > int32_t(kSceneDataOffset) ? uint32_t(capacity) - kSceneDataOffset : 0;
    const int32_t kind = kindByte % 5;
    const int32_t loading = LoadModeResources(kind);
    GuestPtr<platform::ReadCompletion> load(kSceneDataLoadAddress);
    Expect(loading == 0 || g_destination == flow::GetNamedArena(kSceneDataArena)->base + kSceneDataOffset);
    Expect(load->finished == 1u);
    game.word204 = 0;
    game.gameMode = 0;
}

// The selection screen's resident file read behind its resident block in
// arena 2, the set-up state's one frame that builds the screen from it, then
// the side panels' start with their icons. The spawned objects are not run:
// only what the set-up and the panels take from the file is.
void RunSelectionResident() {
    using namespace game::frontend;
    constexpr GuestAddress kTables = 0x21400000;  // the id list and stage tables, zero
    std::memset(guest::HostPtr(kTables), 0, 0x10000);
    flow::GetGameState()->modeSetB = 1;
    GuestPtr<framework::NamedArena> arena = flow::SetupModeMemoryLayout(2);
    const GuestAddress base = ConstructSelectResidentBlock(arena->base);
    GuestPtr<SelectResidentBlock> block(base);
    std::memset(guest::HostPtr(base), 0, kSelectResidentClearedBytes);
    block->marker = kSelectResidentMarker;
    block->arena = arena.Address();
    framework::ArenaAlloc(arena, int32_t(kSelectResidentBlockSize));
    const int32_t remaining = arena->remaining;
    g_room = remaining > 0 ? uint32_t(remaining) : 0;
    PrepareSelectResidentData();
    // Read where the block says, or refused (too large for the room): a failed load.
    if (int32_t(block->selectLoad[2]) < 0) Expect(g_destination == 0);
    else Expect(g_destination == block->selectData);

    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<SelectionScreenTask> task(node.Address());
    task->residentBlock = base;
    for (uint32_t s = 0; s < 2; ++s)
        task->sidePanel[s] =
            GuestPtr<GridSidePanel>(base + offsetof(SelectResidentBlock, sidePanels) + sizeof(GridSidePanel) * s);
    // Arena 5 holds what an earlier resident file left there: the icons' pictures.
    GuestPtr<framework::NamedArena> frontEnd = flow::GetNamedArena(5);
    g_otherFrom = frontEnd->base;
    g_otherTo = frontEnd->current > frontEnd->base ? GuestAddress(frontEnd->current) : 0;
    Selection()->gridRowTablePointer = GuestPtr<IdListTable>(kTables);
    Selection()->stageEntryTablePointer = GuestPtr<StageEntryRow>(kTables + 0x8000);
    framework::Scheduler()->current = node;
    RunSelectionSetUpState(task);
    std::vector<GuestAddress> holders{task->screenTextures};
    for (uint32_t s = 0; s < 2; ++s) {
        const GuestAddress panelNode = task->sideInfoPanel[s];
        if (panelNode == 0) continue;
        GuestPtr<InfoPanelTask> panel(panelNode);
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>(panelNode);
        StartInfoPanel(panel);
        holders.push_back(panel->textures);
        for (uint32_t k = 0; k < uint32_t(kInfoPanelIcons); ++k)
            if (const GuestAddress icon = panel->iconSprites[k])
                holders.push_back(GuestPtr<InfoPanelIcon>(icon)->holder);
    }
    framework::Scheduler()->current = nullptr;
    for (GuestAddress h : holders)
        if (h != 0) platform::OperatorDelete(h);
    // The spawned objects (their descriptors the game image's) go with the
    // next input's fresh task pool.
    flow::GetGameState()->modeSetB = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 5) return 0;
    world->Reset();
    const uint8_t kind = data[0] % 11;
    const uint32_t claimed =
        uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    g_file = data + 5;
    g_fileSize = static_cast<uint32_t>(size - 5);
    // The archive's size is the file's, or (when the input says) another one:
    // what the loaders size their request by.
    g_claimed = claimed == 0 ? g_fileSize : claimed;
    if (g_claimed < g_fileSize) g_fileSize = g_claimed;

    using namespace game::flow;
    if (kind <= 1) {
        // The boot load; for the resident file the start-up file is skipped:
        // the task starts in step 2.
        GuestPtr<framework::TaskNode> mode = StartMode(0, GUEST_ADDRESS_OF(UpdateBootLoad));
        g_room = kBootBufferSize;
        if (kind == 1) {
            world->Frame();  // step 0: the layout and the buffer
            if (const GuestAddress buffer = GetModeWorkBlock()->bootBuffer) platform::OperatorDelete(buffer);
            GetModeWorkBlock()->bootBuffer = 0;
            FrontWork(mode)->step = 2;
            const int32_t remaining = GetNamedArena(5)->remaining;
            g_room = remaining > 0 ? uint32_t(remaining) : 0;
        }
        for (int frame = 0; frame < 8; ++frame) world->Frame();
        // Done or waiting, the buffer or the arena kept every byte.
        if (const GuestAddress buffer = GetModeWorkBlock()->bootBuffer) platform::OperatorDelete(buffer);
        GetModeWorkBlock()->bootBuffer = 0;
    } else if (kind == 2) {
        GuestPtr<framework::TaskNode> mode =
            StartMode(GUEST_ADDRESS_OF(StartStartupScreen), GUEST_ADDRESS_OF(UpdateStartupScreen));
        FrontWork(mode)->step = 8;
        const int32_t remaining = GetNamedArena(12)->remaining;
        g_room = remaining > 0 ? uint32_t(remaining) : 0;
        // Read and installed, or refused and waiting; the online layer after
        // it is not the harness's.
        for (int frame = 0; frame < 3 && FrontWork(mode)->step < 10; ++frame) world->Frame();
        Expect(FrontWork(mode)->step <= 10);
    } else if (kind == 3) {
        using framework::TaskNode;
        GuestPtr<TaskNode> parent = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent->descriptor = framework::kGenericTaskDescriptorAddress;
        GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        const GuestAddress completion = kCompletion;
        guest::Store8(completion, 0);
        flow::StartPictureSequence(node, completion);
        g_room = flow::kPictureBufferSize;
        GuestPtr<flow::PictureSequenceWork> w(node.Address() + framework::kTaskWorkOffset);
        // Time passes quickly: each state's wait is cut to its last frame.
        for (int frame = 0; frame < 40 && guest::Load8(completion) == 0; ++frame) {
            if (w->state >= 2 && w->state <= 4) w->counter = 200;
            world->Frame();
        }
        if (guest::Load8(completion) == 0) {
            node->command = framework::kTaskCommandEnd;
            world->Frame();
        }
        Expect(guest::Load8(completion) == 1);
        parent->command = framework::kTaskCommandEnd;
        world->Frame();
    } else if (kind <= 5) {
        RunTitleScreen(*world, kind == 5);
    } else if (kind == 6) {
        RunModeFileTransition(*world);
    } else if (kind == 7) {
        RunUnlockScene(*world);
    } else if (kind == 8) {
        RunPageViewer(*world);
    } else if (kind == 9) {
        RunSceneDataLoad(g_fileSize != 0 ? g_file[0] : 0);
    } else {
        RunSelectionResident();
    }
    return 0;
}
