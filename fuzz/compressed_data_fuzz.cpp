// libFuzzer options: -max_len=262144
// Compressed file data: the header is checked, a decompression context is
// made from its parameters, and every block is expanded into a destination of
// a given size. Nothing may be written past the destination, whatever the
// header's sizes and the compressed bytes say.
#include <cstring>
#include <memory>

#include "game/platform/files/decompress.h"
#include "guest/kit.h"
#include "fuzz/guest_world.h"

namespace {

constexpr guest::GuestAddress kData = 0x20000000;
constexpr guest::GuestAddress kDestination = 0x21000000;
constexpr guest::GuestAddress kJob = 0x22000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    using namespace game::platform;
    if (size < 4 || size > 0x40000) return 0;
    // Input: the destination's size (4 bytes, at most 1 MiB), then the data.
    uint32_t capacity = fuzz::InputWord(data) & 0xFFFFF;
    uint32_t dataSize = static_cast<uint32_t>(size - 4);
    std::memcpy(guest::HostPtr(kData), data + 4, dataSize);
    std::memset(guest::HostPtr(kDestination + capacity), kGuardByte, kGuard);

    guest::GuestPtr<DecompressJob> job(kJob);
    InitDecompressJob(job);
    if (BeginDecompressJob(job, kData, dataSize)) {
        job->capacity = capacity;
        DecompressAllBlocks(kDestination, job->data, job->source, job->context, job);
    }
    ResetDecompressJob(job);

    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(kDestination + capacity + i) != kGuardByte) __builtin_trap();
    std::memset(guest::HostPtr(kDestination), 0, capacity + kGuard);
    return 0;
}
