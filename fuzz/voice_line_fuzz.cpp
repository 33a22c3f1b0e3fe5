// libFuzzer options: -max_len=16384
// A voice-line file parsed into a fighter's record and every line played
// through the mouth-shape reader to its end: a file its bytes do not hold is
// refused unconverted, and no read or write leaves the file.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_packs.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr guest::GuestAddress kOut = 0x20100000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace guest;
    using namespace game::sound;
    static fuzz::GuestWorld world;
    if (size > 0x4000) return 0;
    std::memcpy(g_soundPackImageData.foreignVoiceMagic, "lbp", 3);
    g_voiceLineImageData.byteLevelScale = 1.0f / 256.0f;
    game::input::PadTime()->frameStep = 1.0f;
    GuestPtr<game::fight::FighterRecord> fighter = game::fight::GetFighterRecord(0);
    fighter->fighterIndex = 0;
    fighter->bodyNumber = 3;
    fighter->voiceData = 1;
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    std::memset(HostPtr(kFile + bytes), kGuardByte, kGuard);
    GuestPtr<VoiceLineRecord> record = VoiceLineRecordOf(0, 0);
    VoiceLineRecordOf(0, 1)->state = 0;
    int32_t parsed = ParseVoiceLineData(record, fighter.Address(), kFile, 0, bytes);
    if (!parsed && std::memcmp(HostPtr(kFile), data, bytes) != 0) __builtin_trap();  // refused, yet converted
    if (parsed) {
        int32_t lines = VoiceLineCountOf(record);
        if (lines < 0 || lines > 8) __builtin_trap();
        for (int32_t line = 0; line < lines; ++line)
            for (int32_t variant = 0; variant < 4; ++variant) {
                StartFighterVoiceLine(fighter.Address(), line, variant, 1.0f);
                for (int step = 0; step < 64 && record->state == 2; ++step)
                    ReadFighterMouthShape(fighter.Address(), kOut, kOut + 4);
            }
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kFile + bytes + i) != kGuardByte) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes + kGuard);
    return 0;
}
