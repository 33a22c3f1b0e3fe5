// libFuzzer options: -max_len=262144
// The PAR reader converts loaded files in place: whatever the counts and
// offsets say, it must refuse files whose tables or resources lie outside the
// loaded bytes, and never touch memory past them.
#include <cstring>
#include <vector>

#include "game/platform/files/par_data.h"
#include "guest/kit.h"
#include "fuzz/guest_world.h"

namespace {

constexpr guest::GuestAddress kFile = 0x20000000;
constexpr guest::GuestAddress kTable = 0x1FFFF000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size > 0x40000) return 0;
    using namespace game::platform;
    uint32_t fileSize = static_cast<uint32_t>(size);
    std::memcpy(guest::HostPtr(kFile), data, fileSize);
    std::memset(guest::HostPtr(kFile + fileSize), kGuardByte, kGuard);
    guest::GuestPtr<ResourceTable> table(kTable);
    InitResourceTable(table, kFile, fileSize);
    uint32_t count = table->count;
    if (count != 0 || table->file != 0u) {
        // Everything the table points at lies inside the file.
        for (uint32_t i = 0; i < count; ++i) {
            guest::GuestAddress entry = GetResourceEntry(table, i);
            if (entry < kFile || entry > kFile + fileSize) __builtin_trap();
            guest::GuestAddress element = GetStrideElement(table, i);
            uint32_t stride = table->version < 3 ? 32 : 128;
            if (element < kFile || element + stride > kFile + fileSize) __builtin_trap();
            (void)GetResourceAttribute(table, i);
            (void)GetResourceExtraWord(table, i);
        }
        // Loading again converts nothing.
        std::vector<uint8_t> before(guest::HostPtr(kFile), guest::HostPtr(kFile) + fileSize);
        if (!LoadParFile(table, kFile, fileSize)) __builtin_trap();
        if (std::memcmp(before.data(), guest::HostPtr(kFile), fileSize) != 0) __builtin_trap();
    }
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(kFile + fileSize + i) != kGuardByte) __builtin_trap();
    std::memset(guest::HostPtr(kFile), 0, fileSize + kGuard);
    return 0;
}
