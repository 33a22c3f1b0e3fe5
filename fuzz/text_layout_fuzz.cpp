// libFuzzer options: -max_len=8192
// Text layout over random text and a random argument area: it must end, never
// read past the text's terminating zero (a guard page follows it), and never
// write past the glyph array (a guard page follows that too) or its own
// buffers. Addresses in the argument area point into a pool of random bytes.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/render/draw/text_layout.h"
#include "guest/kit.h"

namespace {

using guest::GuestAddress;

constexpr GuestAddress kFont = 0x20000000;  // header, extra codes, width table
constexpr GuestAddress kContext = 0x20010000;
constexpr GuestAddress kPool = 0x20100000;  // targets of addresses in the arguments
constexpr uint32_t kPoolSize = 0x10000;
constexpr GuestAddress kArgs = 0x20200000;
constexpr uint32_t kArgSlots = 32;
constexpr GuestAddress kTextEnd = 0x20402000;    // a guard page from here
constexpr GuestAddress kGlyphsEnd = 0x20502000;  // a guard page from here
constexpr uint32_t kMaxText = 4000;

struct World {
    fuzz::GuestWorld guest;
    World() {
        fuzz::SilenceLogCategory("cpu");
        if (!guest.memory.Protect(kTextEnd, 4096, false) || !guest.memory.Protect(kGlyphsEnd, 4096, false))
            __builtin_trap();
        auto& font = game::render::g_textLayoutImageData;
        font.glyphCellSize = 20.0f;
        font.spaceAdvanceProportional = 10.0f;
        font.glyphTexelBottom = 19.5f;
        font.fallbackCellX = 941.0f;
        font.halfWidthScale = 0.5f;
        font.wideAdvanceThreshold = 16.0f;
        font.narrowGlyphGap = 2.0f;
        font.narrowDigitGap = 1.0f;
        font.iconWidth = 16.0f;
        font.markerLift = 4.0f;
        for (uint32_t c = 0; c < 0xC0; ++c) font.singleByteCodeTable[c] = static_cast<uint16_t>(0x8140 + c);
        guest::Store16(kFont + 4, 1024);
        guest::Store16(kFont + 6, 1024);
        guest::Store16(kFont + 10, 40);
        for (uint32_t i = 0; i < 40; ++i) guest::Store16(kFont + 16 + 2 * i, static_cast<uint16_t>(0x5021 + i));
        for (uint32_t i = 0; i < 3800; ++i) guest::Store8(kFont + 0x100 + i, static_cast<uint8_t>(i * 37));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 2 + 8 * kArgSlots) return 0;
    // Input: capacity, a settings byte, the argument slots, then the text and
    // the pool (split at the text's first zero byte, or at kMaxText).
    int32_t capacity = data[0] % 65;
    uint8_t settings = data[1];
    const uint8_t* slots = data + 2;
    const uint8_t* rest = slots + 8 * kArgSlots;
    size_t restSize = size - 2 - 8 * kArgSlots;
    size_t textLength = std::find(rest, rest + std::min<size_t>(restSize, kMaxText), 0) - rest;
    const uint8_t* pool = rest + textLength;
    size_t poolSize = std::min<size_t>(restSize - textLength, kPoolSize - 1);

    std::memset(guest::HostPtr(kPool), 0, kPoolSize);
    std::memcpy(guest::HostPtr(kPool), pool, poolSize);
    for (uint32_t i = 0; i < kArgSlots; ++i) {
        // The high word stays random (doubles); the low word names the pool.
        GuestAddress slot = kArgs + 8 * i;
        guest::Store32(slot, fuzz::InputWord(slots + 8 * i));
        guest::Store32(slot + 4, kPool + (fuzz::InputWord(slots + 8 * i + 4) % (kPoolSize - 16)));
    }
    GuestAddress text = kTextEnd - static_cast<GuestAddress>(textLength + 1);
    std::memcpy(guest::HostPtr(text), rest, textLength);
    guest::Store8(kTextEnd - 1, 0);
    GuestAddress glyphs = kGlyphsEnd - static_cast<GuestAddress>(capacity) * sizeof(game::render::GlyphQuad);

    guest::GuestPtr<game::render::TextLayoutContext> context(kContext);
    game::render::InitTextLayoutContext(context);
    context->pageHeader = kFont;
    context->extraCodeList = kFont + 16;
    context->widthTable = kFont + 0x100;
    context->proportional = settings & 1;
    context->style = (settings >> 1) & 3;
    int32_t n =
        game::render::LayoutText(context, guest::GuestPtr<game::render::GlyphQuad>(glyphs), capacity, text, kArgs);
    if (n < 0 || n > capacity) __builtin_trap();
    return 0;
}
