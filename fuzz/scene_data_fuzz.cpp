// libFuzzer options: -max_len=65536
// Loaded blocks the match set-up uses in place: the scene data block of the
// intro and special scenes (applied for every scene kind) and a buffer
// slot's part file once its load finished. Whatever their tables say, every
// entry handed on (sound requests, the opponent's part data, camera data, the
// model instance) lies with its size inside the bytes the block may hold, a
// word read from an entry lies inside it, and nothing past that room is read
// or written (a guard page stands behind it).
//
// Input: byte 0 picks the scene kind (1..4) and the slot file's read size
// (its bits 2..7 x 1 KiB, 0: the whole input); the rest is the block, placed
// as the scene data and as the slot's part file.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "game/sound/sound_packs.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::fight;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kArena = 0x21000000;
constexpr uint32_t kRoom = 0x10000;  // behind the scene data's place: then the guard page
constexpr GuestAddress kSlotBlock = 0x22000000;
constexpr GuestAddress kSlotNode = 0x23000000;
constexpr GuestAddress kSceneBlock = kArena + kSceneDataOffset;
constexpr GuestAddress kSlotData = kSlotBlock + kBufferSlotDataOffset;
constexpr uint32_t kSlotDataRoom = kBufferSlotSpan - kBufferSlotDataOffset;

GuestAddress g_start = 0;
uint32_t g_room = 0;

uint32_t Arg(const GuestContext& c, int n) { return static_cast<uint32_t>(n == 3 ? c.r3 : c.r4_31[n - 4]); }
void Inside(GuestAddress at, uint32_t size) {
    fuzz::Expect(at >= g_start && at <= g_start + g_room && size <= g_start + g_room - at);
}

void EntryR3(GuestContext& c, uint8_t*) {
    Inside(Arg(c, 3), 0);
    c.r3 = 0;
}
// An entry and its byte count in (r3, r4) or (r5, r6): the sound sets are held to their entry's bytes.
void EntryBytesR3(GuestContext& c, uint8_t*) {
    Inside(Arg(c, 3), Arg(c, 4));
    c.r3 = 0;
}
void EntryBytesR5(GuestContext& c, uint8_t*) {
    Inside(Arg(c, 5), Arg(c, 6));
    c.r3 = 0;
}
void PartData(GuestContext& c, uint8_t*) {
    Inside(Arg(c, 4), Arg(c, 5));
    Inside(Arg(c, 7), 0);
    c.r3 = 0;
}
void ModelInstance(GuestContext& c, uint8_t*) {
    Inside(Arg(c, 4), Arg(c, 6));
    c.r3 = 1;
}
void AnswerZero(GuestContext& c, uint8_t*) {
    c.r3 = 0;
    c.f[1] = 0.0;
}

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("io");
        fuzz::SilenceLogCategory("game");
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::sound::RegisterModeCharacterSounds), &EntryBytesR5);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::sound::RegisterModeSoundSet), &EntryBytesR3);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::camera::SetCameraWorkDataBuffer), &EntryR3);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(LoadFighterPartData), &PartData);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::CreateModelInstanceThunk), &ModelInstance);
        for (GuestAddress quiet :
             {GUEST_ADDRESS_OF(game::camera::RunCameraCommand), GUEST_ADDRESS_OF(game::camera::ResetCameraWorkState),
              GUEST_ADDRESS_OF(game::flow::PositionFightersForStage), GUEST_ADDRESS_OF(ClearFighterWordAndReset),
              GUEST_ADDRESS_OF(ResetFighterMotion), GUEST_ADDRESS_OF(ApplyFighterRoundParams),
              GUEST_ADDRESS_OF(ResetFighterForRound), GUEST_ADDRESS_OF(BuildModelNodeControllers),
              GUEST_ADDRESS_OF(game::framework::SpawnTask)})
            zuk::runtime::ReplaceRoutine(quiet, &AnswerZero);
        GuestPtr<game::framework::NamedArena> arena = game::flow::GetNamedArena(kSceneDataArena);
        arena->base = kArena;
        arena->capacity = static_cast<int32_t>(kSceneDataOffset + kRoom);
        game::flow::GameState& game = *game::flow::GetGameState();
        game.controllingPlayer = kFighterRecord0Address;
        game.opponentFighter = kFighterRecord1Address;
        LayoutBufferSlots(kSlotBlock, static_cast<int32_t>(kBufferSlotsFullSize));
        fuzz::ProtectGuestPage(kSceneBlock + kRoom, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1 || size > 1 + kRoom) return 0;
    const uint32_t bytes = static_cast<uint32_t>(size - 1);
    const int32_t kind = 1 + (data[0] & 3);
    std::memcpy(guest::HostPtr(kSceneBlock), data + 1, bytes);
    std::memcpy(guest::HostPtr(kSlotData), data + 1, bytes);

    // The scene data, applied for the chosen kind.
    g_start = kSceneBlock;
    g_room = kRoom;
    ApplyModeParameters(kind);
    for (int32_t i = 0; i < 2; ++i) {
        // A word taken from entry 1 came from inside the block.
        const uint32_t word = GetFighterRecord(i)->clipBanks[11];
        fuzz::Expect(word == 0 || bytes >= 4);
    }

    // A slot task whose part file finished loading with the chosen read size.
    g_start = kSlotData;
    g_room = kSlotDataRoom;
    const uint32_t read = (data[0] >> 2) != 0 ? (data[0] >> 2) * 1024u : bytes;
    BufferSlotTaskWork& w = *BufferSlotTaskWorkOf(kSlotNode);
    std::memset(&w, 0, sizeof w);
    w.state = kBufferSlotLoading;
    w.load.finished = 1;
    w.load.size = static_cast<int32_t>(read);
    game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>(kSlotNode);
    RunBufferSlotModelTask(GuestPtr<game::framework::TaskNode>(kSlotNode));
    fuzz::Expect(w.state == kBufferSlotShowing);
    fuzz::Expect(w.drawTask == 0);  // the spawn answers no node

    std::memset(guest::HostPtr(kSceneBlock), 0, bytes);
    std::memset(guest::HostPtr(kSlotData), 0, bytes);
    return 0;
}
