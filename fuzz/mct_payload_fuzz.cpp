// libFuzzer options: -max_len=262144
// The texture loader hands MCT blocks from data files to the resource
// library: whatever the block's words say, setting up a header must refuse
// what the block cannot hold, and unpacking must write no byte past the
// memory the header asked for.
#include <cstring>

#include "fuzz/guest_world.h"
#include "guest/kit.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xgraphics.h"

namespace {

constexpr guest::GuestAddress kPayload = 0x20000000;
constexpr guest::GuestAddress kHeader = 0x1FFFF000;
constexpr guest::GuestAddress kMemory = 0x21000000;
constexpr uint32_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size > 0x40000) return 0;
    uint32_t payloadSize = static_cast<uint32_t>(size);
    std::memcpy(guest::HostPtr(kPayload), data, payloadSize);
    int32_t memorySize = xg::XGSetupMctHeader(kPayload, payloadSize, 0, 0, 0, 0xFFFFFFFF, 0, kHeader);
    if (memorySize < 0) {
        if (xg::XGUnpackMct(kHeader, kPayload, payloadSize) >= 0) __builtin_trap();
        return 0;
    }
    // The header never asks for more than the block carries.
    if (static_cast<uint32_t>(memorySize) > payloadSize) __builtin_trap();
    std::memset(guest::HostPtr(kMemory + memorySize), kGuardByte, kGuard);
    xg::XGOffsetResourceAddress(kHeader, kMemory);
    if (xg::XGUnpackMct(kHeader, kPayload, payloadSize) != 0) __builtin_trap();
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(kMemory + memorySize + i) != kGuardByte) __builtin_trap();
    std::memset(guest::HostPtr(kMemory), 0, memorySize + kGuard);
    return 0;
}
