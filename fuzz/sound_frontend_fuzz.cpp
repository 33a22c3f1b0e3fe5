// libFuzzer options: -max_len=8192
// replay inputs: 300
// short run: 60 s (every input starts and stops the sound engine's thread)
// The sound front end's start as the boot runs it: the sound manager started
// over the image's pool table (four records of any counts, or no table), the
// global cue data copied from entry 10 of the common data block (any bytes,
// its offset table one that holds, or no block), the image's volume settings
// and parameter tables (any values, or none) applied, the voice slots'
// tasks spawned, then frames of the front end's service and the task list,
// and the manager shut down. Nothing outside the pool table, the parameter
// tables and the harness's own records is written (guard bytes behind the
// pool table and the block, the block unchanged), and every task ends.
//
// Input: byte 0 which image values are there (bit 0 the pool table, bit 1 the
// common data block, bit 2 the options record, bit 3 the parameter tables),
// byte 1 the size of entry 10 (its offset is 48), bytes 2..65 the pool
// table, 66..77 the options record, 78..205 the channel levels (32 floats),
// 206..209 the channel-one level, then the parameter tables' bytes (up to
// 33 x 896) and the block's (any rest).
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/sound/sound_frontend.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "runtime/function_table.h"
#include "standins/audio/control.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 64;
constexpr GuestAddress kPools = 0x21100000;  // four records, then guard bytes
constexpr uint32_t kPoolBytes = 4 * sizeof(sound::SoundPoolEntry);
constexpr GuestAddress kOptions = 0x21110000;
constexpr GuestAddress kBlockWord = 0x21120000;
constexpr GuestAddress kTables = 0x21200000;  // 33 table addresses, then the tables
constexpr uint32_t kTableBytes = 4 * sound::kSoundParameterEntries;
constexpr GuestAddress kBlock = 0x21300000;  // the common data block, then guard bytes
constexpr uint32_t kBlockRoom = 0x4000;
constexpr uint32_t kGuardBytes = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kEntries = 12;  // the block's table: entry 10 and one more
constexpr uint32_t kFirstEntry = 4 + 4 * (kEntries + 1);
constexpr size_t kHeader = 210;
constexpr int kFrames = 6;

// No archive is mounted: the initial sound data has no size (its load is the
// sound loads' harness's).
void NoEntrySize(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<uint32_t, int32_t, int32_t>(c, [](int32_t, int32_t) { return 0u; });
}

struct World : fuzz::GuestWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        xaudio::SetLiveOutput(false);
        for (const char* category : {"game", "io", "audio", "sound", "frontend"}) fuzz::SilenceLogCategory(category);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::GetLoadEntrySize), &NoEntrySize);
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
    }
};

bool GuardsHold(GuestAddress from) {
    const uint8_t* p = guest::HostPtr(from);
    return std::all_of(p, p + kGuardBytes, [](uint8_t b) { return b == kGuardByte; });
}

float InputFloat(const uint8_t* p) {
    const uint32_t word = fuzz::InputWord(p);
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader) return 0;
    world->Reset();
    const uint8_t present = data[0];
    const uint8_t* rest = data + kHeader;
    size_t restBytes = size - kHeader;

    // The pool table, then guard bytes.
    std::memcpy(guest::HostPtr(kPools), data + 2, kPoolBytes);
    std::memset(guest::HostPtr(kPools + kPoolBytes), kGuardByte, kGuardBytes);
    // The options record's three settings.
    std::memcpy(guest::HostPtr(kOptions), data + 66, 12);

    // The parameter tables: 33 addresses, each table's bytes from the input while they last (else no table).
    const uint32_t tableCount = static_cast<uint32_t>(std::min<size_t>(restBytes / kTableBytes, 33));
    for (uint32_t t = 0; t < 33; ++t) {
        const GuestAddress table = kTables + 0x100 + t * kTableBytes;
        guest::Store32(kTables + 4 * t, t < tableCount ? table : 0);
        if (t < tableCount) std::memcpy(guest::HostPtr(table), rest + t * kTableBytes, kTableBytes);
    }
    rest += tableCount * kTableBytes;
    restBytes -= tableCount * kTableBytes;

    // The common data block: its own bytes after a table that holds, entry 10 of the input's size.
    const uint32_t blockBytes = kFirstEntry + static_cast<uint32_t>(std::min<size_t>(restBytes, kBlockRoom));
    std::memset(guest::HostPtr(kBlock), 0, kBlockRoom + kFirstEntry);
    std::memcpy(guest::HostPtr(kBlock + kFirstEntry), rest, blockBytes - kFirstEntry);
    guest::Store32(kBlock, kEntries);
    const uint32_t entryBytes = std::min<uint32_t>(data[1] * 16u, blockBytes - kFirstEntry);
    for (uint32_t e = 0; e <= kEntries; ++e)
        guest::Store32(kBlock + 4 + 4 * e, e <= 10 ? kFirstEntry : e == 11 ? kFirstEntry + entryBytes : blockBytes);
    std::memset(guest::HostPtr(kBlock + blockBytes), kGuardByte, kGuardBytes);
    const std::vector<uint8_t> block(guest::HostPtr(kBlock), guest::HostPtr(kBlock + blockBytes));
    guest::Store32(kBlockWord, kBlock);

    sound::SoundFrontEndImageData& image = sound::g_soundFrontEndImageData;
    image.poolTable = (present & 1) ? kPools : 0;
    image.commonDataBlockWord = (present & 2) ? kBlockWord : 0;
    image.optionsRecord = (present & 4) ? kOptions : 0;
    image.parameterTables = (present & 8) ? kTables : 0;
    for (uint32_t c = 0; c < 32; ++c) image.channelBaseLevels[c] = InputFloat(data + 78 + 4 * c);
    image.channelOneLevel = InputFloat(data + 206);

    sound::SetupSoundBuffers(0, 0);
    for (int frame = 0; frame < kFrames; ++frame) {
        framework::RunTaskList(world->manager);
        sound::RunSoundFrameService();
    }
    sound::ShutdownSoundManager();
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);

    Expect(GuardsHold(kPools + kPoolBytes));
    Expect(GuardsHold(kBlock + blockBytes));
    Expect(std::memcmp(guest::HostPtr(kBlock), block.data(), block.size()) == 0);
    image = {};
    return 0;
}
