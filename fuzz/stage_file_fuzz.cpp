// libFuzzer options: -max_len=4096
// replay inputs: 500
// Random stage files go through the stage load's states as the file-load task
// delivers them: the load ends Ready (taken or refused), every entry handed on
// lies inside the bytes read with its size, and nothing is written outside the
// stage arena's kept bytes and the stage records.
#include <cstdio>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/ground/ground.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_end.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/camera/stage_files.h"
#include "game/render/lights/stage_environment.h"
#include "game/progress/stage_load.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "game/sound/music.h"

namespace {

using namespace guest;
using namespace game;

constexpr GuestAddress kTaskPool = 0x20000000;
constexpr uint32_t kTaskNodes = 16;

// The input of the current run, as the file-load task delivers it.
const uint8_t* g_input = nullptr;
uint32_t g_inputSize = 0;
GuestAddress g_arenaBase = 0;

[[noreturn]] void Fail(int where) {
    std::fprintf(stderr, "stage_file: check %d failed\n", where);
    __builtin_trap();
}

// An entry handed on must lie inside the bytes read.
void CheckInside(GuestAddress at, uint32_t size, int where) {
    if (at < g_arenaBase || static_cast<uint64_t>(at) + size > uint64_t{g_arenaBase} + g_inputSize) Fail(where);
}

void EntrySize(GuestContext& c, uint8_t*) { c.r3 = g_inputSize; }
void FileLoad(GuestContext& c, uint8_t*) {
    const GuestAddress buffer = static_cast<uint32_t>(c.r(6));
    const GuestAddress record = static_cast<uint32_t>(c.r(7));
    if (buffer != g_arenaBase) Fail(__LINE__);
    std::memcpy(HostPtr(buffer), g_input, g_inputSize);
    Store32(record + 12, g_inputSize);
    Store32(record + 8, 1);
}
void Sounds(GuestContext& c, uint8_t*) {
    CheckInside(static_cast<uint32_t>(c.r(4)), static_cast<uint32_t>(c.r(5)), __LINE__);
    c.r3 = 1;
}
void Ready(GuestContext& c, uint8_t*) { c.r3 = 1; }
void Model(GuestContext& c, uint8_t*) {
    CheckInside(static_cast<uint32_t>(c.r(4)), static_cast<uint32_t>(c.r(6)), __LINE__);
    c.r3 = 0;
}
void Ground(GuestContext& c, uint8_t*) {
    CheckInside(static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r(4)), __LINE__);
}
void Override(GuestContext& c, uint8_t*) {
    CheckInside(static_cast<uint32_t>(c.r3), render::kEnvironmentOverrideSize, __LINE__);
}
void Environment(GuestContext& c, uint8_t*) {
    CheckInside(static_cast<uint32_t>(c.r(4)), render::kEnvironmentRecordSize, __LINE__);
}
void Nothing(GuestContext&, uint8_t*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = [] {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("io");
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::GetLoadEntrySize), &EntrySize);
        ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnFileLoadTask), &FileLoad);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::RegisterStageSounds), &Sounds);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::IsSoundManagerReady), &Ready);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::SetSoundChannelParams), &Nothing);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::StopChannel31), &Nothing);
        ReplaceRoutine(GUEST_ADDRESS_OF(sound::SetMusicVolume), &Nothing);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::CreateModelInstance), &Model);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::DestroyModelInstance), &Nothing);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::SetUpStageGround), &Ground);
        ReplaceRoutine(GUEST_ADDRESS_OF(fight::ClearGroundFlags), &Nothing);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::StoreEnvironmentOverride), &Override);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ApplyStageEnvironmentEntry), &Environment);
        ReplaceRoutine(GUEST_ADDRESS_OF(frontend::ApplyObjectTypeHandlersEntry), &Nothing);
        framework::Scheduler()->manager = framework::InitTaskManager(kTaskPool, 0, kTaskNodes);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        flow::SetupModeMemoryLayout(4);
        static const uint16_t kBases[camera::kStageCount] = {};
        camera::g_stageFileImageData.stageFileBaseTable = 0x20040000;
        camera::g_stageFileImageData.stageVariantCountTable = 0x20040040;
        for (int s = 0; s < camera::kStageCount; ++s) Store16(0x20040000 + 2 * s, static_cast<uint16_t>(kBases[s] + s));
        progress::g_stageImageData.stageNameFormat = 0x20040080;
        std::memcpy(HostPtr(0x20040080), "STAGE%02d", 10);
        return true;
    }();
    (void)ready;
    if (size > 4096) return 0;
    g_input = data;
    g_inputSize = static_cast<uint32_t>(size);
    GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(progress::kStageArenaIndex);
    g_arenaBase = arena->base;
    std::memset(HostPtr(g_arenaBase), 0, 8192);
    flow::GetModeControl()->currentMode = 4;
    progress::StartStageLoad(static_cast<int32_t>(size % 17), 0, 0, nullptr);
    GuestPtr<framework::TaskNode> task = progress::Stage()->stageTask;
    for (int frame = 0; frame < 8 && progress::IsStageReady() == 0; ++frame) progress::StageLoadStep();
    if (progress::IsStageReady() == 0) Fail(__LINE__);
    // Nothing beyond the bytes read was written in the arena.
    if (!fuzz::AllZero(g_arenaBase + g_inputSize, 8192 - g_inputSize)) Fail(__LINE__);
    if (task) framework::FreeTaskTree(task);
    progress::Stage()->stageTask = nullptr;
    return 0;
}
