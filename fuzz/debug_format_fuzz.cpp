// libFuzzer options: -max_len=8192
// The debug text formatter over a random format and random argument slots, in
// measure and draw mode. Addresses in the slots point into a pool of random
// bytes (guard pages behind the pool and the format); the formatter may write
// only its run buffer, its include buffers, the settings, the item list and
// the command list, so the font slots, glyph tables and the rest of the
// layer's data must come out unchanged, and the item count stays within the
// list.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/debug_text_world.h"
#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_format.h"
#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/draw/command_list.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"
#include "guest/kit.h"

namespace {

using guest::GuestAddress;
using namespace game::framework;

constexpr GuestAddress kTables = 0x20000000;  // six glyph tables of 4096 bytes
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;  // palette, icon styles, defaults, metrics
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kPool = 0x20300000;  // targets of addresses in the arguments
constexpr uint32_t kPoolSize = 0x10000;
constexpr GuestAddress kPoolEnd = kPool + kPoolSize;  // a guard page from here
constexpr GuestAddress kArgs = 0x20400000;
constexpr uint32_t kArgSlots = 32;
constexpr GuestAddress kFormatEnd = 0x20502000;  // a guard page from here
constexpr uint32_t kMaxFormat = 4000;

// Regions the formatter must not write: (address, size).
struct Region {
    GuestAddress at;
    uint32_t size;
};

struct World {
    fuzz::GuestWorld guest;
    std::vector<Region> kept;
    std::vector<std::string> snapshot;

    World() {
        fuzz::SilenceLogCategory("cpu");
        if (!guest.memory.Protect(kPoolEnd, 4096, false) || !guest.memory.Protect(kFormatEnd, 4096, false))
            __builtin_trap();
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});

        kept = {{game::render::kDebugTextSettingsAddress - 16, 16},
                {game::render::kDebugFontSlotsAddress,
                 game::render::kDebugFontSlotCount * sizeof(game::render::DebugFontSlot)},
                {game::render::kDebugGlyphTablesAddress,
                 game::render::kDebugShiftedCharsAddress + 256 - game::render::kDebugGlyphTablesAddress},
                {game::render::kDebugIncludeBuffersAddress + 2 * game::render::kDebugIncludeBufferSize, 0x800},
                {kTables, 5 * 4096},
                {kImage, 0x1000},
                {kDebugIconUvTableAddress - 64, 64}};
        for (const Region& r : kept) snapshot.emplace_back(reinterpret_cast<const char*>(guest::HostPtr(r.at)), r.size);
    }

    void Check() const {
        for (size_t i = 0; i < kept.size(); ++i)
            if (std::memcmp(guest::HostPtr(kept[i].at), snapshot[i].data(), kept[i].size) != 0) __builtin_trap();
        if (game::render::DebugItems()->count > game::render::kDebugItemCapacity) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1 + 8 * kArgSlots) return 0;
    // Input: the mode, the argument slots, then the format and the pool
    // (split at the format's first zero byte, or at kMaxFormat).
    const int32_t mode = data[0] % 3;
    const uint8_t* slots = data + 1;
    const uint8_t* rest = slots + 8 * kArgSlots;
    size_t restSize = size - 1 - 8 * kArgSlots;
    size_t formatLength = std::find(rest, rest + std::min<size_t>(restSize, kMaxFormat), 0) - rest;
    const uint8_t* pool = rest + formatLength;
    size_t poolSize = std::min<size_t>(restSize - formatLength, kPoolSize - 1);

    std::memset(guest::HostPtr(kPool), 0, kPoolSize);
    std::memcpy(guest::HostPtr(kPool), pool, poolSize);
    for (uint32_t i = 0; i < kArgSlots; ++i) {
        // The high word stays random (doubles); the low word names the pool.
        GuestAddress slot = kArgs + 8 * i;
        guest::Store32(slot, fuzz::InputWord(slots + 8 * i));
        guest::Store32(slot + 4, kPool + (fuzz::InputWord(slots + 8 * i + 4) % (kPoolSize - 64)));
    }
    GuestAddress format = kFormatEnd - static_cast<GuestAddress>(formatLength + 1);
    std::memcpy(guest::HostPtr(format), rest, formatLength);
    guest::Store8(kFormatEnd - 1, 0);

    std::memcpy(guest::HostPtr(game::render::kDebugTextSettingsAddress),
                guest::HostPtr(game::render::g_debugTextImageData.defaults), sizeof(game::render::DebugTextSettings));
    game::render::DebugItems()->count = 0u;
    game::render::ResetCommandList(game::render::CommandList());
    // The arguments are the kArgSlots slots: an escape past them is consumed
    // and does nothing (a variadic print's caller is held to its format; the
    // memory after the slots is not an argument list).
    game::render::FormatDebugTextWithSlots(mode, format, kArgs, kArgSlots);
    game::render::DebugItemsFlush(kDebugItemListAddress);
    world.Check();
    return 0;
}
