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

#include "fuzz/guest_world.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/render/command_list.h"
#include "game/render/frame_render_data.h"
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
        DebugTextImageData& image = g_debugTextImageData;
        image.texelScaleX = image.texelScaleY = 1.0f / 256.0f;
        image.iconSize = 16.0f;
        image.iconAdvance = 2.0f;
        image.iconColourScale = 1.0f;
        image.defaultDepth = 10.0f;
        image.decimalStep = 0.1f;
        image.metricsFactor = 1.0f;
        image.colourUnit = 1.0f / 255.0f;
        image.iconSizeFactor = 16.0f;
        image.iconSortDepth = 5.0f;
        image.iconTexelU = image.iconTexelV = 1.0f / 256.0f;
        image.palette = kImage;
        for (uint32_t i = 0; i < 21 * 4; ++i) guest::StoreFloat(kImage + 4 * i, 0.01f * static_cast<float>(i));
        image.iconStyles = kImage + 0x200;
        for (uint32_t i = 0; i < 6; ++i) guest::Store32(kImage + 0x200 + 8 * i + 4, 0x100 + i);
        for (uint32_t j = 0; j < 6; ++j) {
            image.fontMetrics[j] = j % 2 == 0 ? kImage + 0x400 : 0;
        }
        for (uint32_t i = 0; i < 512; ++i) guest::Store8(kImage + 0x400 + i, static_cast<uint8_t>(i * 7 % 23));
        std::string layout;
        for (int c = 33; c < 127; ++c) layout.push_back(static_cast<char>(c));
        std::memcpy(guest::HostPtr(kLayout), layout.c_str(), layout.size() + 1);
        for (uint32_t j = 0; j < kDebugFontSlotCount; ++j) {
            DebugFontSlot& slot = DebugFontSlots()[j];
            std::memset(&slot, 0, sizeof slot);
            slot.layout = kLayout;
            slot.cellWidth = 8;
            slot.cellHeight = 16;
            slot.cellsPerRow = 16;
            slot.shift = j == 3 ? 3.0f : 0.0f;
            GuestAddress table = kTables + 4096 * (j < 5 ? j : 4);
            guest::Store32(kDebugGlyphTablesAddress + 4 * j, table);
            BuildGlyphTable(DebugFontSlots() + j, table, j < 5 ? 1u : 0u);
        }
        DebugTextSettings& d = *DebugSettings().Get();
        std::memset(&d, 0, sizeof d);
        d.enabled = 1;
        d.mode = 1;
        d.bucket = 2;
        d.scaleX = d.scaleY = 1.0f;
        d.depth = 10.0f;
        d.glyphWidth = d.columnWidth = 8.0f;
        d.glyphHeight = d.lineHeight = 16.0f;
        d.quadWidth = 9.0f;
        d.quadHeight = 17.0f;
        image.defaults = kImage + 0x800;
        std::memcpy(guest::HostPtr(image.defaults), &d, sizeof d);

        guest::StoreFloat(game::render::kNearDepthLimitAddress, 0.25f);
        guest::StoreFloat(game::render::kFarDepthLimitAddress, 1000.0f);
        guest::StoreFloat(game::render::kMapOneScaleAddress, 4096.0f);
        guest::Store32(game::render::kCurrentViewAddress, kView);
        // Every matrix of the view is the identity.
        const GuestAddress identity = kView + 0x1400;
        for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(identity + 20 * i, 1.0f);
        for (uint32_t offset = 1644; offset <= 1688; offset += 4) guest::Store32(kView + offset, identity);
        game::render::CommandList()->bufferStart = kCommandBuffer;
        game::render::InitCommandList(game::render::CommandList());

        kept = {{kDebugTextSettingsAddress - 16, 16},
                {kDebugFontSlotsAddress, kDebugFontSlotCount * sizeof(DebugFontSlot)},
                {kDebugGlyphTablesAddress, kDebugShiftedCharsAddress + 256 - kDebugGlyphTablesAddress},
                {kDebugIncludeBuffersAddress + 2 * kDebugIncludeBufferSize, 0x800},
                {kTables, 5 * 4096},
                {kImage, 0x1000},
                {kDebugIconUvTableAddress - 64, 64}};
        for (const Region& r : kept) snapshot.emplace_back(reinterpret_cast<const char*>(guest::HostPtr(r.at)), r.size);
    }

    void Check() const {
        for (size_t i = 0; i < kept.size(); ++i)
            if (std::memcmp(guest::HostPtr(kept[i].at), snapshot[i].data(), kept[i].size) != 0) __builtin_trap();
        if (DebugItems()->count > kDebugItemCapacity) __builtin_trap();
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

    std::memcpy(guest::HostPtr(kDebugTextSettingsAddress), guest::HostPtr(g_debugTextImageData.defaults),
                sizeof(DebugTextSettings));
    DebugItems()->count = 0u;
    game::render::ResetCommandList(game::render::CommandList());
    FormatDebugText(mode, format, kArgs);
    DebugItemsFlush(kDebugItemListAddress);
    world.Check();
    return 0;
}
