// libFuzzer options: -max_len=65536
// The checked offset-table reader takes loaded blocks whose words may say
// anything: it must refuse every entry that does not lie inside the block.
#include <cstring>

#include "game/framework/offset_table.h"
#include "guest/kit.h"
#include "fuzz/guest_world.h"

namespace {

constexpr guest::GuestAddress kBlock = 0x20000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    if (size < 4 || size > 0x10000) return 0;
    // Input: the entry number (4 bytes), then the block itself.
    int32_t index = static_cast<int32_t>(fuzz::InputWord(data));
    uint32_t blockSize = static_cast<uint32_t>(size - 4);
    std::memcpy(guest::HostPtr(kBlock), data + 4, blockSize);
    for (int32_t i : {index, 0, 1, index & 0xFF}) {
        game::framework::OffsetTableEntry entry;
        auto status = game::framework::LocateOffsetTableEntry(kBlock, blockSize, i, entry);
        if (status == game::framework::OffsetTableStatus::kOk) {
            if (entry.address < kBlock || entry.address + entry.size > kBlock + blockSize) __builtin_trap();
            // The entry's bytes are readable where the reader said they are.
            volatile uint8_t sink = 0;
            for (uint32_t k = 0; k < entry.size; ++k) sink = sink + guest::Load8(entry.address + k);
        }
    }
    std::memset(guest::HostPtr(kBlock), 0, blockSize);
    return 0;
}
