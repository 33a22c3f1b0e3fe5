// libFuzzer options: -max_len=16384
// A character data file whose entry 5 is the voice slot's cue file, handed to
// the fighter's voices as a character load hands them: a table or an entry
// its bytes do not hold attaches nothing, an attached cue file lies inside
// the entry, every line then queues cues only from inside it, and nothing is
// written past the file.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_packs.h"
#include "game/sound/voice_slots.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr guest::GuestAddress kArena = 0x1F000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace guest;
    using namespace game::sound;
    static fuzz::GuestWorld world;
    if (size > 0x4000) return 0;
    std::memcpy(g_voiceSlotImageData.cueMagic, "VCUE", 4);
    game::input::PadTime()->frameStep = 1.0f;
    const uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    std::memset(HostPtr(kFile + bytes), kGuardByte, kGuard);
    GuestPtr<game::framework::NamedArena> arena(kArena);
    std::memset(HostPtr(kArena), 0, sizeof(game::framework::NamedArena));
    arena->base = kFile;
    GuestPtr<game::fight::FighterRecord> fighter = game::fight::GetFighterRecord(0);
    fighter->fighterIndex = 0;
    fighter->bodyNumber = 3;
    fighter->characterArena = arena;
    fighter->characterLoad.size = static_cast<int32_t>(bytes);
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(0);
    slot->active = 0;
    // No sound pack: the registration of the character's sounds is refused, the cue file is attached first.
    RegisterPlayerSoundData(fighter.Address(), 0, 12, 0);
    if (slot->active != 0) {
        const GuestAddress file = slot->file;
        if (file < kFile || file + 32 > kFile + bytes) __builtin_trap();
        const uint32_t lines = Load32(file + 28);
        for (uint32_t line = 0; line < lines && line < 64; ++line)
            for (int32_t selection : {-2, -1, 0, 1}) {
                QueueVoiceLine(slot, fighter.Address(), static_cast<int32_t>(line), selection, selection & 1);
                for (const VoiceCueEntry& e : slot->entries)
                    if (e.frames != -1 && e.owner != fighter.Address()) __builtin_trap();
                ResetVoiceSlotByIndex(0);
            }
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kFile + bytes + i) != kGuardByte) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes + kGuard);
    slot->active = 0;
    return 0;
}
