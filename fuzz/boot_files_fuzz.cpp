// libFuzzer options: -max_len=40000
// replay inputs: 600
// The files the boot reads, of any content and size, through their loaders:
// the start-up resource file into the boot buffer (its four sections handed
// on), the resident file into arena 5 (its entry bound), the language text
// file into arena 12, and the boot pictures into the picture sequence's
// block (three pictures bound). The file load is played by the harness (the
// file's bytes in the destination, the rest of its last sector zero); every
// routine a section is handed to checks that it lies inside the bytes read
// and inside its buffer or arena, and each loader ends or refuses in a
// bounded number of frames.
//
// Input: byte 0 picks the file (0 start-up, 1 resident, 2 language, 3
// pictures), bytes 1..4 (little-endian) the size the archive claims (0: the
// input's own), the rest is the file.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/flow/scene_records.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math_routines.h"
#include "game/framework/task.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/read_completion.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 64;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kFade = 0x21200000;
constexpr GuestAddress kCompletion = 0x21300000;
constexpr uint32_t kSector = 2048;

// The input of the current run.
const uint8_t* g_file = nullptr;
uint32_t g_fileSize = 0;
uint32_t g_claimed = 0;
// Where the load put the file and how many bytes it delivered.
GuestAddress g_destination = 0;
uint64_t g_room = 0;
uint32_t g_delivered = 0;

// Integer argument n (r3 = 0) of a call.
uint32_t Arg(const GuestContext& c, int n) { return static_cast<uint32_t>(n == 0 ? c.r3 : c.r4_31[n - 1]); }

uint32_t Sectors(uint32_t bytes) { return static_cast<uint32_t>((uint64_t{bytes} + kSector - 1) / kSector * kSector); }

// A section handed on must lie inside the bytes read.
void ExpectInside(GuestAddress at, uint64_t size) {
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
    Deliver(Arg(c, 3));
    const GuestAddress counter = Arg(c, 4);
    guest::Store32(counter, guest::Load32(counter) + 1);
}
void CheckSection(GuestContext& c, uint8_t*) { ExpectInside(Arg(c, 0), Arg(c, 1)); }
void CheckShaderSets(GuestContext& c, uint8_t*) {
    ExpectInside(Arg(c, 1), Arg(c, 5));
    ExpectInside(Arg(c, 2), Arg(c, 6));
    c.r3 = 1;
}
void CheckTexture(GuestContext& c, uint8_t*) {
    ExpectInside(Arg(c, 0), Arg(c, 1));
    c.r3 = platform::OperatorNew(sizeof(render::TextureSetHolder));
}
void AnswerZero(GuestContext& c, uint8_t*) { c.r3 = 0; }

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
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::LoadDebugFontTextures), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::LoadDebugIconTextures), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadShaderSets), &CheckShaderSets);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckTexture);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InstallMainTextTables), &CheckSection);
        ReplaceRoutine(GUEST_ADDRESS_OF(opponent::ResolveCpuDataDirectory), &AnswerZero);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::IsSoundQueueBusy), &AnswerZero);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 5) return 0;
    world->Reset();
    const uint8_t kind = data[0] % 4;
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
    } else {
        using framework::TaskNode;
        GuestPtr<TaskNode> parent = framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent->descriptor = framework::kGenericTaskDescriptorAddress;
        GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        const GuestAddress completion = kCompletion;
        guest::Store8(completion, 0);
        fight::StartPictureSequence(node, completion);
        g_room = fight::kPictureBufferSize;
        GuestPtr<fight::PictureSequenceWork> w(node.Address() + framework::kTaskWorkOffset);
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
    }
    return 0;
}
