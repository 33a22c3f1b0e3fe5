// libFuzzer options: -max_len=65536
// The sound loads as the game starts them, carried by their load task once
// the file has arrived: the initial sound data, a fighter's character sound
// pack, the three character sound sets and a voice set (any kind and
// character), each delivered with any byte count its read may report. The
// task hands every part to its completion routine, which registers the
// pack's banks and the fighter's voice lines only from blocks inside the
// bytes read; nothing is written past a part's bytes or past the bank header
// area's last place, the load ends within a few frames, and it leaves
// nothing pending: no load in flight, no player's load word set, the voice
// loads not busy.
//
// The audio options' sound file (file 98) is read by its screen and handed on
// with the bytes its read brought: it is registered as special set B only
// when its pack lies whole inside those bytes, and the screen's sample then
// plays from it every few frames; a refused file leaves the set not ready and
// nothing plays.
//
// Input: byte 0 picks the load (0 initial data, 1 a character pack, 2 the
// character sets, 3 a voice set, 4 the audio options' sound file), byte 1
// its set, kind or character, byte 2
// the fighter's character, bytes 3..6 the byte count each part's read
// reports (little-endian; 0: the input's own), the rest is the file.
#include <algorithm>
#include <cstring>

#include "fuzz/sound_world.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 32;
constexpr GuestAddress kBuffer = 0x22000000;  // three parts of kCharacterSetSpacing, then guard bytes
constexpr uint32_t kGuardBytes = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr int kFrames = 8;

struct World : fuzz::GuestWorld {
    GuestPtr<framework::TaskManager> manager;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SilenceLogCategory("game");
        // Pool 0: ten banks, the players' pools 1 and 2: four each, the stage's pool 3: ten.
        fuzz::StartSoundManager({10, 4, 4, 10}, {0, 10, 14, 18});
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        std::memset(guest::HostPtr(sound::kSoundLoadStateAddress), 0, sizeof(sound::SoundLoadState));
        sound::SoundLoads()->voiceSequenceState = -1;
        for (uint32_t p = 0; p < 2; ++p) {
            *sound::PendingLoadWord(p) = 0;
            sound::SoundState()->packAddress[p] = 0;
            sound::SoundState()->setKey[p] = -1;
        }
        sound::SoundState()->soundReadyPointer = 0;
        sound::SoundState()->specialSetAReady = 0;
        sound::SoundState()->specialSetBReady = 0;
    }
    // The live load task, if one was spawned.
    GuestPtr<framework::TaskNode> LoadTask() const {
        for (uint32_t i = 0; i < kTaskNodes; ++i) {
            GuestPtr<framework::TaskNode> node = manager->nodes + i;
            if (!framework::IsFreeTask(node) && node->wordB == GUEST_ADDRESS_OF(sound::SoundLoadTaskUpdate))
                return node;
        }
        return nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < 7) return 0;
    world->Reset();
    const uint8_t which = data[0] % 5, pick = data[1], character = data[2];
    const uint32_t claimed =
        uint32_t(data[3]) | uint32_t(data[4]) << 8 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 24;
    const uint8_t* file = data + 7;
    const uint32_t fileSize = static_cast<uint32_t>(size - 7);
    const uint32_t room = sound::kCharacterSetSpacing;
    // The byte count a read reports never passes the room it was given.
    const uint32_t reported = std::min(claimed != 0 ? claimed : fileSize, room);

    GuestPtr<fight::FighterRecord> fighter = fight::GetFighterRecord(0);
    fighter->fighterIndex = 0;
    fighter->bodyNumber = 1 + character % 33;
    std::memset(guest::HostPtr(kBuffer), 0, 3 * room);
    std::memset(guest::HostPtr(kBuffer + 3 * room), kGuardByte, kGuardBytes);

    using namespace game::sound;
    switch (which) {
        case 0:
            StartInitialSoundLoad(reported);
            break;
        case 1:
            LoadSoundBank(fighter.Address(), pick % 3, kBuffer);
            break;
        case 2:
            LoadCharacterSoundSets(fighter.Address(), kBuffer);
            break;
        case 3:
            LoadVoiceSet(pick % 8, kBuffer, character % 40);
            break;
        default: {
            // The screen's read has brought `reported` bytes of the file.
            std::memcpy(guest::HostPtr(kBuffer), file, std::min(reported, fileSize));
            const int32_t r = RegisterSpecialSoundsB(kBuffer, reported);
            Expect(r < 0 || IsSoundPackWhole(kBuffer, reported) != 0);
            Expect((SoundState()->specialSetBReady != 0u) == (r >= 0));
            // The sample, as the screen plays it while it is open.
            for (int frame = 0; frame < kFrames; ++frame) {
                const int32_t played = PlaySpecialBankSound(static_cast<int32_t>(pick % 4), 0.0f);
                if (r < 0) Expect(played == -1);
            }
            break;
        }
    }
    GuestPtr<framework::TaskNode> task = world->LoadTask();
    GuestAddress initialBlock = 0;
    if (task) {
        // The parts have arrived: the file's bytes at each destination, zeros
        // after them up to the bytes the read reports.
        GuestPtr<SoundLoadRequest> r(task.Address() + framework::kTaskWorkOffset);
        Expect(r->partCount >= 1 && r->partCount <= kSoundLoadParts);
        if (which == 0) initialBlock = r->destination[0];
        for (uint32_t i = 0; i < r->partCount; ++i) {
            const GuestAddress destination = r->destination[i];
            Expect(destination != 0);
            const uint32_t bytes = which == 0 ? std::min(reported, (r->size[0] + 2047u) & ~2047u) : reported;
            std::memset(guest::HostPtr(destination), 0, bytes);
            std::memcpy(guest::HostPtr(destination), file, std::min(bytes, fileSize));
            r->status[i].size = static_cast<int32_t>(bytes);
            r->status[i].finished = 1;
        }
        r->state = 2;
        for (int frame = 0; frame < kFrames && world->LoadTask(); ++frame) {
            world->manager->laterPass = 0;
            framework::RunTaskList(world->manager);
        }
        Expect(!world->LoadTask());
    }
    // Wait tasks a voice set leaves run out; then nothing is pending.
    for (int frame = 0; frame < kFrames; ++frame) framework::RunTaskList(world->manager);
    Expect(SoundLoads()->inFlight == 0);
    Expect(*PendingLoadWord(0) == 0u && *PendingLoadWord(1) == 0u);
    for (uint32_t k = 0; k < kGuardBytes; ++k) Expect(guest::Load8(kBuffer + 3 * room + k) == kGuardByte);
    for (uint32_t i = 0; i < kSoundBankCount; ++i) {
        GuestPtr<SoundBankHeader> h = BankHeaderOf(TheSoundManager(), static_cast<int32_t>(i));
        Expect(h->count >= 0 && h->count <= MaxSoundsInHeader(kBankHeaderStride));
    }
    // The banks keep copies of what they took; the initial data's block is the harness's to free.
    if (initialBlock != 0) platform::OperatorDelete(initialBlock);
    return 0;
}
