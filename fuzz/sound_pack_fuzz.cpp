// libFuzzer options: -max_len=65536
// A sound pack registered into the stage pool: whatever its block table
// says, a pack whose blocks leave its bytes registers nothing, and nothing is
// written past the pack or past a bank's header place.
#include <cstring>

#include "fuzz/sound_world.h"
#include "game/sound/sound_packs.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

// A started manager whose pool 3 has ten class-0 banks.
void StartManager() { fuzz::StartSoundManager({1, 1, 1, 10}, {0, 1, 2, 3}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace guest;
    using namespace game::sound;
    static fuzz::GuestWorld world;
    static bool started = (StartManager(), true);
    (void)started;
    if (size > 0x10000) return 0;
    uint32_t bytes = static_cast<uint32_t>(size);
    std::memcpy(HostPtr(kFile), data, bytes);
    std::memset(HostPtr(kFile + bytes), kGuardByte, kGuard);
    // The header places after the stage pool's last bank stay untouched.
    GuestAddress after = kBankHeaderArea + 14 * kBankHeaderStride;
    std::memset(HostPtr(after), kGuardByte, kBankHeaderStride);
    uint32_t before = static_cast<uint32_t>(TheSoundManager()->serial.get());

    uint32_t whole = IsSoundPackWhole(kFile, bytes);
    int32_t count = bytes >= 24 ? static_cast<int32_t>(Load32(kFile + 20)) : 1;
    int32_t result = RegisterSoundBlocks(kFile + 24, count, kFile, 3, 0, 0, bytes);
    if (!whole && IsSoundPackHeader(kFile) && count >= 1 && count <= 10 && bytes >= 24 &&
        static_cast<uint32_t>(TheSoundManager()->serial.get()) != before)
        __builtin_trap();  // a pack that is not whole registered something
    if (result >= 0 && (count < 1 || count > 10)) __builtin_trap();
    for (int32_t i = 0; i < 10; ++i) {
        GuestPtr<SoundBankHeader> h = BankHeaderOf(TheSoundManager(), 3 + i);
        if (h->count < 0 || h->count > MaxSoundsInHeader(kBankHeaderStride)) __builtin_trap();
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (Load8(kFile + bytes + i) != kGuardByte) __builtin_trap();
    for (uint32_t i = 0; i < kBankHeaderStride; ++i)
        if (Load8(after + i) != kGuardByte) __builtin_trap();
    std::memset(HostPtr(kFile), 0, bytes + kGuard);
    return 0;
}
