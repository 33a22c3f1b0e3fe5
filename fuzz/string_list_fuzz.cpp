// libFuzzer options: -max_len=70000
// String lists are texts of a table: the marker search and the string skip
// must stay inside the table the list lies in, whatever its bytes.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kBlock = 0x20000000;
constexpr uint8_t kMarker[6] = {0xFE, 'E', 'N', 'D', 0xFE, 0x01};

void PutLE32(guest::GuestAddress at, uint32_t value) { guest::Store32(at, __builtin_bswap32(value)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    using namespace game::text;
    if (size < 2 || size > 70000) return 0;
    std::memcpy(g_textImageData.listEndMarker, kMarker, sizeof kMarker);
    // Input: n (1 byte), then the list: one text of a table of code 1.
    int32_t n = static_cast<int8_t>(data[0]);
    uint32_t listSize = static_cast<uint32_t>(size - 1);
    PutLE32(kBlock, 1);
    PutLE32(kBlock + 4, 1);
    PutLE32(kBlock + 8, 0);
    guest::GuestAddress list = kBlock + 12;
    std::memcpy(guest::HostPtr(list), data + 1, listSize);
    // The table must hold a terminated text: the block ends with a NUL.
    guest::Store8(list + listSize, 0);
    uint32_t tableSize = 12 + listSize + 1;
    // Bytes past the table that hold a marker must never be found.
    std::memcpy(guest::HostPtr(kBlock + tableSize), kMarker, sizeof kMarker);
    SetTextTable(1, kBlock, 1, tableSize);
    guest::GuestAddress text = LookupText(0x01000001, 1);
    if (text != list) __builtin_trap();
    int32_t match = MatchTextTag(list);
    if (match < 0 || static_cast<uint32_t>(match) > listSize + 1) __builtin_trap();
    if (match > 0) {
        // The marker lies inside the table.
        guest::GuestAddress marker = SkipPackedStrings(list, match - 1);
        if (marker < list || marker >= kBlock + tableSize) __builtin_trap();
    }
    guest::GuestAddress skipped = SkipPackedStrings(list, n);
    if (skipped < list || skipped > kBlock + tableSize) __builtin_trap();
    InitTextTables();
    std::memset(guest::HostPtr(kBlock), 0, tableSize + sizeof kMarker);
    return 0;
}
