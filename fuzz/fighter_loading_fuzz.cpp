// libFuzzer options: -max_len=16384
// A fighter's character, part and second data files with whatever offset
// tables they carry, taken through the loaders' set-up states (the character
// load's states 3 and 4, the part load's state 2, the second file's state 3):
// the loads end set up or failed, and nothing is written outside the arenas
// and the default-part store.
//
// Input: byte 0 picks the character (1, 19, 24, 25 by its low two bits), game
// mode 9 (bit 2) and a node table from entry 5 (bit 3, byte 3 its count);
// bytes 1..2 (big-endian) the character file's length; the character file
// follows, then the bytes used as the part file and the second file.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::fight;
using game::framework::NamedArena;
using game::framework::TaskNode;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kCharacterArenaBase = 0x20100000;
constexpr uint32_t kCharacterArenaBytes = 0x20000;
constexpr GuestAddress kSecondArenaBase = 0x20180000;
constexpr uint32_t kSecondArenaBytes = 0x8000;
constexpr GuestAddress kDescriptors = 0x20200000;
constexpr GuestAddress kTasks = 0x20210000;
constexpr GuestAddress kTables = 0x20280000;
constexpr GuestAddress kStore = 0x20400000;  // two default-part stores
constexpr GuestAddress kArenaName = kTables + 0x3000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kFill = 0xA5;
constexpr uint32_t kTaskNodes = 32;

void Expect(bool condition) {
    if (!condition) __builtin_trap();
}

void Fill(GuestAddress at, uint32_t bytes) { std::memset(guest::HostPtr(at), kFill, bytes); }
bool Untouched(GuestAddress at, uint32_t bytes) {
    const uint8_t* p = guest::HostPtr(at);
    for (uint32_t i = 0; i < bytes; ++i)
        if (p[i] != kFill) return false;
    return true;
}

GuestAddress g_nodes = 0;
int32_t g_nodeCount = 0;

void ModelCreated(guest::GuestContext& c, uint8_t*) { c.r3 = 1; }
void NodeTable(guest::GuestContext& c, uint8_t*) { c.r3 = g_nodes; }
void NodeCount(guest::GuestContext& c, uint8_t*) { c.r3 = static_cast<uint32_t>(g_nodeCount); }

// An offset-table block of `count` entries of `bytes` zero bytes each.
GuestAddress ZeroBlock(GuestAddress at, uint32_t count, uint32_t bytes) {
    guest::Store32(at, count);
    for (uint32_t i = 0; i <= count; ++i) guest::Store32(at + 4 + 4 * i, 4 + 4 * (count + 1) + bytes * i);
    std::memset(guest::HostPtr(at + 4 + 4 * (count + 1)), 0, bytes * count);
    return at;
}

void PlaceText(GuestAddress at, const char* text) { std::memcpy(guest::HostPtr(at), text, std::strlen(text) + 1); }

void SetUp() {
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    fuzz::SilenceLogCategory("io");
    fuzz::SilenceLogCategory("cpu");
    fuzz::SilenceLogCategory("game");
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::CreateModelInstance), &ModelCreated);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::GetInstancePartRecords), &NodeTable);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::GetInstancePartCount), &NodeCount);
    PlaceText(::game::image::kDataNameFormat, "d%02d_%02d");
    PlaceText(::game::image::kSecondDataNameFormat, "s%03d");
    PlaceText(kArenaName, "fighter");
    guest::StoreFloat(kOneAddress, 1.0f);
    guest::Store32(kDefaultPartStoreWordAddress, kStore);
    for (int32_t c : {1, 19, 24, 25}) {
        GuestPtr<CharacterInfoRecord> r(kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * c);
        r->present = 1;
        r->entryCount = 4;
    }
    FighterShared()->sharedFightData = ZeroBlock(kTables, 10, 64);
    guest::Store32(kLayerMotionBlockWordAddress, ZeroBlock(kTables + 0x1000, 1, 64));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool ready = (SetUp(), true);
    (void)ready;
    if (size < 3 || size > 16384) return 0;
    const uint8_t flags = data[0];
    const uint32_t split = (uint32_t(data[1]) << 8 | data[2]);
    const uint8_t* body = data + 3;
    const uint32_t rest = static_cast<uint32_t>(size - 3);
    const uint32_t characterBytes = split < rest ? split : rest;
    const uint8_t* part = body + characterBytes;
    const uint32_t partBytes = rest - characterBytes;
    const int16_t characters[4] = {1, 19, 24, 25};
    const int16_t character = characters[flags & 3];

    // The task list: a parent, the fighter's update task as the running task.
    auto manager = game::framework::InitTaskManager(kTasks, 0, kTaskNodes);
    game::framework::Scheduler()->manager = manager;
    game::framework::Scheduler()->currentLevel = 0xFF;
    game::framework::InstallGenericTaskDescriptor();
    GuestPtr<TaskNode> parent = game::framework::SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
    GuestPtr<TaskNode> update = game::framework::SpawnTask(parent, 0, 100, 0, 0, 0, 0);
    game::framework::MakeTaskCurrent(update);

    // The arenas and the stores, with guards around them.
    Fill(kCharacterArenaBase - kGuard, kCharacterArenaBytes + 2 * kGuard);
    Fill(kSecondArenaBase - kGuard, kSecondArenaBytes + 2 * kGuard);
    Fill(kStore - kGuard, kDefaultPartStoreBytes + 2 * kGuard);
    GuestPtr<NamedArena> arena(kDescriptors), second(kDescriptors + 0x40);
    game::framework::InitArenaNamed(arena, kArenaName, kCharacterArenaBase, kCharacterArenaBytes);
    game::framework::InitArenaNamed(second, kArenaName, kSecondArenaBase, kSecondArenaBytes);

    game::flow::GetGameState()->gameMode = (flags & 4) ? 9 : 1;
    game::flow::GetGameState()->sceneState = 18;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        std::memset(guest::HostPtr(f.Address()), 0, sizeof(FighterRecord));
        f->fighterIndex = static_cast<int8_t>(i);
        f->opponent = GetFighterRecord(1 - i);
    }
    GuestPtr<FighterRecord> f = GetFighterRecord(0);
    f->characterArena = arena;
    f->characterData = GuestPtr<CharacterDataRecord>(second.Address());
    f->characterId = character;
    f->colourA = character;
    f->bodyNumber = character;
    f->short8C = 2;
    f->params = GuestPtr<FighterParamRecord>(kTables + 0x2000);

    // The character file as its read leaves it.
    std::memcpy(guest::HostPtr(arena->base), body, characterBytes);
    f->characterLoad.finished = 1;
    f->characterLoad.size = static_cast<int32_t>(characterBytes);
    f->loadState1 = 3;
    g_nodes = 0;
    g_nodeCount = 0;
    if (flags & 8) {
        game::framework::OffsetTableEntry nodes;
        if (game::framework::LocateOffsetTableEntry(arena->base, characterBytes, 5, nodes) ==
            game::framework::OffsetTableStatus::kOk) {
            const uint32_t most = nodes.size / sizeof(ModelNode);
            g_nodes = nodes.address;
            g_nodeCount = static_cast<int32_t>(size > 3 && data[3] < most ? data[3] : most);
        }
    }
    for (int frame = 0; frame < 4; ++frame) UpdateFighterCharacterLoad(f, update);
    Expect(f->loadState1 == kLoadStateReady || f->loadState1 == 6 || f->loadState1 == 4);

    // The part file as a read into the part's place would leave it.
    if (f->partData != 0u && f->loadState1 == kLoadStateReady) {
        const GuestAddress end = arena->base + kCharacterArenaBytes;
        Expect(f->partData >= arena->base && f->partData <= end);
        const uint32_t room = end - f->partData;
        const uint32_t bytes = partBytes < room ? partBytes : room;
        std::memcpy(guest::HostPtr(f->partData), part, bytes);
        f->partLoad.finished = 1;
        f->partLoad.size = static_cast<int32_t>(bytes);
        f->loadState2 = 2;
        UpdateFighterCharacterLoad(f, update);
    }

    // The second file.
    const uint32_t secondBytes = partBytes < kSecondArenaBytes ? partBytes : kSecondArenaBytes;
    std::memcpy(guest::HostPtr(second->base), part, secondBytes);
    f->secondLoad.finished = 1;
    f->secondLoad.size = static_cast<int32_t>(secondBytes);
    f->loadState3 = 3;
    UpdateFighterDataLoad(f);
    Expect(f->loadState3 == kLoadStateReady || f->loadState3 == 6);

    // Nothing outside the arenas and the default-part store was written.
    Expect(Untouched(kCharacterArenaBase - kGuard, kGuard));
    Expect(Untouched(kCharacterArenaBase + kCharacterArenaBytes, kGuard));
    Expect(Untouched(kSecondArenaBase - kGuard, kGuard));
    Expect(Untouched(kSecondArenaBase + kSecondArenaBytes, kGuard));
    Expect(Untouched(kStore - kGuard, kGuard));
    Expect(Untouched(kStore + kDefaultPartStoreBytes, kGuard));
    return 0;
}
