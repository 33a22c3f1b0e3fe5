// The boot load (mode 0) and the start-up screen (mode 1); the shared text
// renderer's creation; what the front modes share.
#include "game/flow/modes/boot_modes.h"

#include <cstring>

#include "game/effects/stage/stage_effects.h"
#include "game/fight/motion/layer_motions.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_setup.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/framework/arena.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/materials/shader_param_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_renderer.h"
#include "game/text/text_tables.h"
#include "standins/xapi/memory.h"
#include "zuk/log.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr uint32_t kSectorSize = 2048;
constexpr int kResidentArena = 5;
constexpr int kSoundArena = 11;
constexpr int kLanguageTextArena = 12;
// Sections of the start-up resource file: the font textures, the icon
// textures, the vertex and the pixel shader sets.
constexpr int32_t kStartupSections = 4;

uint64_t WholeSectors(uint32_t bytes) { return (uint64_t{bytes} + kSectorSize - 1) & ~uint64_t{kSectorSize - 1}; }

}  // namespace

void StartModeFileLoad(GuestPtr<TaskNode> node, GuestAddress nameWords, int32_t number, GuestAddress destination,
                       uint64_t room, const char* what) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    w->load.finished = 0;
    w->load.size = 0;
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kBootArchive, number);
    if (destination == 0 || bytes == 0 || WholeSectors(bytes) > room) {
        ZUK_LOG_ERROR("io", "The {} (member {} of archive {}, {} bytes) is not read: {} bytes of room at {:08X}", what,
                      number, kBootArchive, bytes, room, destination);
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(Load32(nameWords)), kBootArchive, number, destination,
        node.Address() + framework::kTaskWorkOffset + offsetof(FrontModeWork, load), 0u, 2, 2u, 0, 0,
        Load32(nameWords + 4));
}

namespace {

// The bytes the finished read delivered, or 0 when it failed or delivered
// more than its destination holds (logged; the result block is cleared, so
// the waiting step waits on).
uint32_t DeliveredBytes(GuestPtr<TaskNode> node, uint64_t room, const char* what) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    const int32_t size = w->load.size;
    if (static_cast<int32_t>(static_cast<uint32_t>(w->load.finished)) < 0 || size <= 0 ||
        static_cast<uint64_t>(size) > room) {
        ZUK_LOG_ERROR("io", "The {} could not be read (result {})", what, size);
        w->load.finished = 0;
        return 0;
    }
    return static_cast<uint32_t>(size);
}

// Locates entries 0..count-1 of a loaded offset-table block of `bytes`
// bytes; false (logged) when any lies outside it.
bool LocateEntries(GuestAddress block, uint32_t bytes, int32_t count, framework::OffsetTableEntry* entries,
                   const char* what) {
    for (int32_t i = 0; i < count; ++i) {
        if (framework::LocateOffsetTableEntry(block, bytes, i, entries[i]) != framework::OffsetTableStatus::kOk) {
            ZUK_LOG_ERROR("io", "The {} ({} bytes) is damaged: its entry {} lies outside it", what, bytes, i);
            return false;
        }
    }
    return true;
}

// Reserves the delivered bytes in the arena the file was read into; false
// (logged) when the arena has no room for them.
bool ReserveLoadedBytes(GuestPtr<framework::NamedArena> arena, uint32_t bytes, const char* what) {
    const int32_t remaining = arena->remaining;
    if (remaining < 0 || bytes > static_cast<uint32_t>(remaining) ||
        framework::ArenaAlloc(arena, int32_t(bytes)) == 0) {
        ZUK_LOG_ERROR("io", "The {} ({} bytes) does not fit its arena ({} bytes left)", what, bytes, remaining);
        return false;
    }
    return true;
}

uint64_t ArenaRoom(GuestPtr<framework::NamedArena> arena) {
    const int32_t remaining = arena->remaining;
    return remaining > 0 ? uint64_t(uint32_t(remaining)) : 0;
}

}  // namespace

GuestPtr<FrontModeWork> FrontWork(GuestPtr<TaskNode> node) {
    return GuestPtr<FrontModeWork>(node.Address() + framework::kTaskWorkOffset);
}

void PresetFadeColour(float red, float green, float blue, float alpha) {
    const GuestAddress fade = Load32(framework::kScreenEffectPointerAddress);
    if (fade == 0) return;
    StoreFloat(fade + kFadePresetColour, red);
    StoreFloat(fade + kFadePresetColour + 4, green);
    StoreFloat(fade + kFadePresetColour + 8, blue);
    StoreFloat(fade + kFadePresetAlpha, alpha);
}

void UpdateBootLoad(GuestPtr<TaskNode> node) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    ModeWorkBlock& block = *GetModeWorkBlock();
    switch (w->step) {
        case 0: {
            w->arena = SetupModeMemoryLayout(1);
            PresetFadeColour(LoadFloat(kZeroFloatAddress), LoadFloat(kZeroFloatAddress), LoadFloat(kZeroFloatAddress),
                             LoadFloat(image::kOne));
            input::PadTime()->frameHoldRequest = 1;
            w->load.finished = 0;
            block.bootBuffer = platform::OperatorNewAligned(kBootBufferSize, 16);
            StartModeFileLoad(node, kBootFileNameWordsAddress, kStartupResourceMember, block.bootBuffer,
                              kBootBufferSize, "start-up resource file");
            w->step = 1;
            break;
        }
        case 1: {
            if (w->load.finished == 0u) break;
            const uint32_t bytes = DeliveredBytes(node, kBootBufferSize, "start-up resource file");
            if (bytes == 0) break;
            const GuestAddress buffer = block.bootBuffer;
            framework::OffsetTableEntry e[kStartupSections];
            if (!LocateEntries(buffer, bytes, kStartupSections, e, "start-up resource file")) {
                w->load.finished = 0;  // waits on, using none of it
                break;
            }
            CallRegistered<&render::LoadDebugFontTextures>(e[0].address, e[0].size);
            CallRegistered<&render::LoadDebugIconTextures>(e[1].address, e[1].size);
            CallRegistered<&render::LoadShaderSets>(render::ShaderParams(), e[2].address, e[3].address, 0u, 0u,
                                                    e[2].size, e[3].size);
            if (block.bootBuffer != 0u) {
                platform::OperatorDelete(block.bootBuffer);
                block.bootBuffer = 0;
            }
            w->step = 2;
            break;
        }
        case 2: {
            GuestPtr<framework::NamedArena> arena = GetNamedArena(kResidentArena);
            StartModeFileLoad(node, kBootFileNameWordsAddress, kResidentDataMember, arena->base, ArenaRoom(arena),
                              "resident data file");
            w->step = 3;
            break;
        }
        case 3: {
            if (w->load.finished == 0u) break;
            const uint32_t bytes = DeliveredBytes(node, ArenaRoom(GetNamedArena(kResidentArena)), "resident data file");
            if (bytes == 0) break;
            GuestPtr<framework::NamedArena> arena = GetNamedArena(kResidentArena);
            const GuestAddress base = arena->base;
            framework::OffsetTableEntry e[1];
            if (!LocateEntries(base, bytes, 1, e, "resident data file") ||
                !ReserveLoadedBytes(arena, bytes, "resident data file")) {
                w->load.finished = 0;
                break;
            }
            GameState& game = *GetGameState();
            game.pictureData = e[0].address;
            game.frontEndSpriteSet = CallRegistered<&render::LoadTextureSet>(e[0].address, e[0].size).Address();
            w->step = 4;
            Store32(opponent::kCpuDataDirectoryAddress, 1);
            CallRegistered<&opponent::ResolveCpuDataDirectory>(opponent::kCpuDataDirectoryAddress);
            SetupTextLanguage(-1);
            RequestModeChange(kFlowModeStartupScreen, 0);
            input::PadTime()->frameHoldRequest = 0;
            break;
        }
        default:
            break;  // the mode request ends the task
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D1FD0, UpdateBootLoad);

void StartStartupScreen(GuestPtr<TaskNode> node) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    PresetFadeColour(LoadFloat(kZeroFloatAddress), LoadFloat(kZeroFloatAddress), LoadFloat(kZeroFloatAddress),
                     LoadFloat(image::kOne));
}
GUEST_ROUTINE_AT(0x821D0F18, StartStartupScreen);

void UpdateStartupScreen(GuestPtr<TaskNode> node) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    const float black = LoadFloat(kZeroFloatAddress);
    switch (w->step) {
        case 0: {
            framework::FadeStart(2, 60, black, black, black);
            input::PadTime()->frameHoldRequest = 0;
            framework::FadeStart(2, 60, black, black, black);
            // Arena 11's base, which no memory layout gives memory (0): the
            // sound set-up takes no room of it.
            const GuestAddress main = w->arena ? static_cast<uint32_t>(w->arena->base) : 0u;
            CallRegistered<&sound::SetupSoundBuffers>(static_cast<uint32_t>(GetNamedArena(kSoundArena)->base), main);
            w->step = 1;
            break;
        }
        case 1:
            if (CallRegistered<&sound::IsSoundQueueBusy>() != 0u) break;
            StopSoundsIfActive();
            w->step = 2;
            break;
        case 2:
            CallRegistered<&fight::StartFighterCommonLoads>();
            w->step = 3;
            break;
        case 3:
            if (framework::GetSharedCounter() != 0) break;
            CallRegistered<&effects::ResetEffectKindTemplates>();
            w->step = 4;
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            w->step = 8;
            break;
        case 8: {
            GuestPtr<framework::NamedArena> arena = GetNamedArena(kLanguageTextArena);
            const int32_t language = static_cast<int32_t>(Load32(flow::kLanguageWordAddress));
            StartModeFileLoad(node, kLanguageFileNameWordsAddress,
                              static_cast<int32_t>(text::GetPackedTableWord(1, language)), arena->base,
                              ArenaRoom(arena), "language text file");
            w->step = 9;
            break;
        }
        case 9: {
            if (w->load.finished == 0u) break;
            const uint32_t bytes =
                DeliveredBytes(node, ArenaRoom(GetNamedArena(kLanguageTextArena)), "language text file");
            if (bytes == 0) break;
            GuestPtr<framework::NamedArena> arena = GetNamedArena(kLanguageTextArena);
            if (!ReserveLoadedBytes(arena, bytes, "language text file")) {
                w->load.finished = 0;
                break;
            }
            CallRegistered<&text::InstallMainTextTables>(static_cast<uint32_t>(arena->base), bytes);
            w->step = 10;
            break;
        }
        case 10:
            CallRegistered<&online::CreateOnlineManager>();
            CallRegistered<&online::InitOnlineManager>(online::GetOnlineManager());
            EnsureTextRenderer();
            CallRegistered<&text::StartTextRenderer>(GuestPtr<text::TextRenderer>(Load32(text::kTextRendererAddress)));
            xapi::XMemCpy(kGameStateCopyDestination, kGameStateCopySource, kGameStateCopyBytes);
            w->step = 11;
            break;
        default:
            break;
    }
    node->word44 = node->word44 + 1;
    if (static_cast<int32_t>(static_cast<uint32_t>(node->word44)) >= kStartupScreenMinimumFrames && w->step >= 11) {
        ResetModeFlowEvents();
        GetModeControl()->short60 = 1;
        RequestModeChange(kFlowModeAfterStartup, 30);
        EndModeTask(60);
    }
}
GUEST_ROUTINE_AT(0x821D22C8, UpdateStartupScreen);

uint32_t EnsureTextRenderer() {
    if (Load32(text::kTextRendererAddress) != 0u) return 1;
    const GuestAddress object = platform::OperatorNew(sizeof(text::TextRenderer));
    if (object != 0) text::TextRendererConstruct(GuestPtr<text::TextRenderer>(object));
    Store32(text::kTextRendererAddress, object);
    return object != 0 ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821D1F70, EnsureTextRenderer);

}  // namespace game::flow
