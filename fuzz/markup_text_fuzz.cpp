// libFuzzer options: -max_len=4096
// The front end's two markup text renderers over random texts (escapes of
// any letter, lines of any length, a '#' at the end), random pens, line
// ranges, scroll limits, opacities (NaN and infinities too), measured widths
// and line heights, and a player's name field of 11 bytes that need not hold
// a NUL. The text and the name each end right at a page made
// inaccessible; every string a print, measure or draw receives must end
// inside the text, the name, the inserted texts or the renderer's stack
// frame, and nothing below the frames may change. Each call must end with a
// bounded number of prints.
//
// Input: byte 0 bit 0 picks the renderer (0 centred, 1 scrolled), bit 1 a
// missing name, bit 2 a missing page name; bytes 1..4 the first line, 5..8
// the end or limit, 9..12 the opacity, 13..16 and 17..20 the pen, 21..24 the
// width per byte, 25..28 the line height (floats big-endian), 29 the name's
// length (0..16, 11 at most kept), then the name, then the text.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/page_text_world.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::frontend;
using fuzz::Expect;
using guest::GuestAddress;

constexpr GuestAddress kTextRegion = 0x20100000;
constexpr uint32_t kTextBytes = 0x2000;
constexpr GuestAddress kTextGuard = kTextRegion + kTextBytes;
constexpr GuestAddress kNameRegion = 0x20110000;
constexpr uint32_t kNameBytes = 0x1000;
constexpr GuestAddress kNameGuard = kNameRegion + kNameBytes;
constexpr GuestAddress kPageName = 0x20120000;
constexpr char kPageNameText[] = "PAGE NAME";
constexpr char kFixedText[] = "FIXED";
constexpr uint32_t kHeader = 30;

float FloatOf(const uint8_t* p) {
    const uint32_t bits = fuzz::InputWord(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        fuzz::RecordPageText();
        fuzz::Record(GUEST_ADDRESS_OF(GetCharacterPageName), [](guest::GuestContext& c, uint8_t*) {
            c.r3 = guest::Load8(kPageName + 0x100) != 0 ? kPageName : 0u;
        });
        guest::StoreFloat(kMarkupAlphaScale, 255.0f);
        std::memcpy(guest::HostPtr(::game::image::kMarkupFixedText), kFixedText, sizeof kFixedText);
        std::memcpy(guest::HostPtr(kPageName), kPageNameText, sizeof kPageNameText);
        fuzz::PageTextRecorder& r = fuzz::PageText();
        r.Allow(kTextRegion, kTextBytes);
        r.Allow(kNameRegion, kNameBytes);
        r.Allow(kPageName, sizeof kPageNameText);
        r.Allow(::game::image::kMarkupFixedText, sizeof kFixedText);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    (void)world;
    if (size < kHeader) return 0;
    const uint8_t flags = data[0];
    const int32_t first = static_cast<int32_t>(fuzz::InputWord(data + 1));
    const int32_t end = static_cast<int32_t>(fuzz::InputWord(data + 5));
    const float opacity = FloatOf(data + 9), x = FloatOf(data + 13), y = FloatOf(data + 17);
    fuzz::PageTextRecorder& r = fuzz::PageText();
    r.widthPerByte = FloatOf(data + 21);
    r.lineHeight = FloatOf(data + 25);
    const uint32_t nameLength = std::min<uint32_t>(data[29] % 17, static_cast<uint32_t>(size - kHeader));
    const uint8_t* name = data + kHeader;
    const uint32_t textLength = std::min<uint32_t>(static_cast<uint32_t>(size - kHeader - nameLength), kTextBytes - 1);
    const uint8_t* textBytes = name + nameLength;

    // The settings block's 11-byte name field ends at the guard: the input's
    // bytes, then NULs (none when all 11 are the input's).
    std::memset(guest::HostPtr(kNameRegion), 0xA5, kNameBytes);
    const GuestAddress nameAt = kNameGuard - kMarkupNameBytes;
    std::memset(guest::HostPtr(nameAt), 0, kMarkupNameBytes);
    std::memcpy(guest::HostPtr(nameAt), name, std::min(nameLength, kMarkupNameBytes));
    guest::Store32(kFrontEndStateAddress, (flags & 2) != 0 ? 0u : nameAt);
    guest::Store8(kPageName + 0x100, (flags & 4) != 0 ? 0 : 1);
    // The text and its NUL end at the guard.
    const GuestAddress text = kTextGuard - textLength - 1;
    std::memcpy(guest::HostPtr(text), textBytes, textLength);
    guest::Store8(text + textLength, 0);
    const uint32_t shown = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(guest::HostPtr(text))));

    r.calls = 0;
    r.FillStackGuard();
    fuzz::ProtectGuestPage(kTextGuard, true);
    fuzz::ProtectGuestPage(kNameGuard, true);
    if ((flags & 1) == 0) DrawFrontEndPageText(x, y, text, first, end, opacity);
    else DrawScrolledMarkupText(x, y, text, opacity, first, end);
    fuzz::ProtectGuestPage(kTextGuard, false);
    fuzz::ProtectGuestPage(kNameGuard, false);
    r.CheckStackGuard();
    // A print, a measure and a draw at most for each byte, and the openings.
    Expect(r.calls <= 4 * shown + 16);
    return 0;
}
