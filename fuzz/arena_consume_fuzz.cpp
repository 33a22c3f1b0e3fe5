// libFuzzer options: -max_len=64
// A loaded block's header and an arena's state may say anything: the
// reservation never moves an arena backwards, never reports a fit it does not
// have, and the member-size check never lets a read overrun what is left.
#include "fuzz/guest_world.h"
#include "game/flow/modes/memory_modes.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace {

constexpr guest::GuestAddress kArena = 0x20000000;
constexpr guest::GuestAddress kHeader = 0x20000100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::GuestWorld world;
    // Input: current, used, remaining, header count, header size, member bytes (six words).
    if (size < 24) return 0;
    guest::GuestPtr<game::framework::NamedArena> arena(kArena);
    uint32_t current = fuzz::InputWord(data);
    arena->current = current;
    arena->used = static_cast<int32_t>(fuzz::InputWord(data + 4));
    auto remaining = static_cast<int32_t>(fuzz::InputWord(data + 8));
    arena->remaining = remaining;
    guest::Store32(kHeader + 8, fuzz::InputWord(data + 12));
    guest::Store32(kHeader + 12, fuzz::InputWord(data + 16));
    uint32_t member = fuzz::InputWord(data + 20);

    bool fits = game::flow::ArchiveMemberFitsArena(arena, member);
    if (fits && (remaining < 0 || member > static_cast<uint32_t>(remaining))) __builtin_trap();

    uint32_t result = game::flow::ArenaConsumeForHeader(arena, kHeader);
    uint32_t step = arena->current - current;
    if (step > 0x7FFFFFF0u || step % 16 != 0) __builtin_trap();  // never backwards, always whole granules
    if (static_cast<int32_t>(static_cast<uint32_t>(remaining) - static_cast<uint32_t>(arena->remaining)) !=
        static_cast<int32_t>(step))
        __builtin_trap();
    if (result == 1 && arena->remaining < 0) __builtin_trap();
    if (result == 1 && step < guest::Load32(kHeader + 12)) __builtin_trap();
    return 0;
}
