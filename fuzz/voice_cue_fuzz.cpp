// libFuzzer options: -max_len=16384
// A voice cue file attached to a voice slot and every line queued in every
// selection: a file its bytes do not hold is refused unconverted, and queued
// cues come only from cue entries inside the file.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/input/pad_state.h"
#include "game/sound/voice_slots.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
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
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    std::memset(HostPtr(kFile + bytes), kGuardByte, kGuard);
    GuestPtr<VoiceSlot> slot = VoiceSlotOf(0);
    int32_t attached = AttachVoiceCueData(slot, kFile, bytes);
    if (attached != 0 && std::memcmp(HostPtr(kFile), data, bytes) != 0) __builtin_trap();
    if (attached == 0) {
        uint32_t lines = Load32(kFile + 28);
        for (uint32_t line = 0; line < lines && line < 64; ++line)
            for (int32_t selection : {-2, -1, 0, 1, 2, 15}) {
                QueueVoiceLine(slot, 0x1000, static_cast<int32_t>(line), selection, selection & 1);
                ResetVoiceSlotByIndex(0);
            }
        ResetVoiceLineCounters(slot);
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kFile + bytes + i) != kGuardByte) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes + kGuard);
    slot->active = 0;
    return 0;
}
