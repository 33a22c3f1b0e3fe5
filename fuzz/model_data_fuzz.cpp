// libFuzzer options: -max_len=65536
// The model-data reader converts a loaded file in place, following the
// file's own counts and offsets: behind the checked entry it must refuse what
// would lead outside the loaded bytes, never write past them, and always end.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/render/model/model_data.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

void CheckGuards(uint32_t fileSize) {
    for (uint32_t i = 0; i < kGuard; ++i) {
        if (guest::Load8(kFile - kGuard + i) != kGuardByte) __builtin_trap();
        if (guest::Load8(kFile + fileSize + i) != kGuardByte) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    static bool quiet = (fuzz::SilenceLogCategory("io"), true);
    (void)quiet;
    if (size > 0x10000) return 0;
    using namespace game::render;
    const uint32_t fileSize = static_cast<uint32_t>(size);
    std::memset(guest::HostPtr(kFile - kGuard), kGuardByte, kGuard);
    if (fileSize != 0) std::memcpy(guest::HostPtr(kFile), data, fileSize);
    std::memset(guest::HostPtr(kFile + fileSize), kGuardByte, kGuard);
    if (PrepareModelDataChecked(kFile, fileSize)) {
        CheckGuards(fileSize);
        // Preparing again is checked again and stays inside too.
        (void)PrepareModelDataChecked(kFile, fileSize);
    } else if (fileSize != 0 && std::memcmp(guest::HostPtr(kFile), data, fileSize) != 0) {
        __builtin_trap();  // a refused file is left as it was
    }
    CheckGuards(fileSize);
    std::memset(guest::HostPtr(kFile - kGuard), 0, fileSize + 2 * kGuard);
    return 0;
}
