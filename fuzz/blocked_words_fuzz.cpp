// libFuzzer options: -max_len=4096
// The blocked-word check over a random text and four random word lists. The
// text ends right before a guard page, and the pool ends in an entry bound's
// worth of unterminated bytes before another; list pointers name bytes of the
// pool. The check must end, answer 0 or 1, and leave
// the text, the lists and the pool as they were.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "guest/kit.h"

namespace {

using guest::GuestAddress;
using namespace game::frontend;

constexpr GuestAddress kPool = 0x20000000;
constexpr uint32_t kPoolSize = 0x2000;
constexpr GuestAddress kPoolEnd = kPool + kPoolSize;  // a guard page from here
constexpr GuestAddress kTextEnd = 0x20010000;         // a guard page from here
constexpr GuestAddress kLists = kBlockedWordList1Address;
constexpr uint32_t kListsSize = kBlockedWordList4Address + 4 * 64 - kBlockedWordList1Address;
constexpr uint32_t kMaxText = 200;
constexpr uint32_t kTail = kBlockedEntryMaxLength + 1;

struct World {
    fuzz::GuestWorld guest;
    std::vector<uint8_t> before;

    World() {
        if (!guest.memory.Protect(kPoolEnd, 4096, false) || !guest.memory.Protect(kTextEnd, 4096, false))
            __builtin_trap();
    }
};

void Snapshot(std::vector<uint8_t>& out, GuestAddress at, uint32_t size) {
    const uint8_t* p = guest::HostPtr(at);
    out.insert(out.end(), p, p + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 2) return 0;
    // Input: the text length, the text, then the pool; list words are drawn
    // from the pool's own words (each taken modulo the pool as an entry address).
    const size_t textLength = std::min<size_t>({size_t(data[0]) % (kMaxText + 1), size - 1, kMaxText});
    const uint8_t* text = data + 1;
    const uint8_t* pool = text + textLength;
    const size_t poolSize = std::min<size_t>(size - 1 - textLength, kPoolSize);

    std::memset(guest::HostPtr(kPool), 0, kPoolSize);
    std::memcpy(guest::HostPtr(kPool), pool, poolSize);
    // The pool's last bytes are not terminated: an entry there runs into the
    // guard page unless its read stops at the entry bound.
    std::memset(guest::HostPtr(kPoolEnd - kTail), 'A', kTail);
    const GuestAddress textAt = kTextEnd - GuestAddress(textLength + 1);
    std::memcpy(guest::HostPtr(textAt), text, textLength);
    guest::Store8(kTextEnd - 1, 0);

    std::memset(guest::HostPtr(kLists), 0, kListsSize);
    const GuestAddress lists[4] = {kBlockedWordList1Address, kBlockedWordList2Address, kBlockedWordList3Address,
                                   kBlockedWordList4Address};
    const uint32_t room[4] = {2, 1, 16, 63};
    for (uint32_t l = 0, w = 0; l < 4; ++l)
        for (uint32_t i = 0; i < room[l] && 4 * (w + 1) <= poolSize; ++i, ++w) {
            const uint32_t word = fuzz::InputWord(pool + 4 * w);
            if ((word & 7) == 0) break;  // ends the list early
            guest::Store32(lists[l] + 4 * i, kPool + word % (kPoolSize - kTail));
        }

    std::vector<uint8_t> before, after;
    Snapshot(before, kPool, kPoolSize), Snapshot(before, textAt, uint32_t(textLength + 1)),
        Snapshot(before, kLists, kListsSize);
    const uint32_t blocked = IsTextBlocked(textAt);
    const uint32_t listed = IsListedWord(textAt, lists[data[0] & 3]) | HasListedWord(textAt, lists[(data[0] >> 2) & 3]);
    if (blocked > 1 || listed > 1) __builtin_trap();
    Snapshot(after, kPool, kPoolSize), Snapshot(after, textAt, uint32_t(textLength + 1)),
        Snapshot(after, kLists, kListsSize);
    if (before != after) __builtin_trap();
    return 0;
}
