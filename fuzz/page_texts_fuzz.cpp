// libFuzzer options: -max_len=4096
// The page heading and the description box over random texts: every text a
// kind looks up is the input's (ending right at a page made inaccessible),
// with any index and count. Each call ends; every string handed to a draw
// ends inside the text, the image's formats or the routines' stack frames
// (the entry name's copy among them), and nothing below the frames changes.
//
// Input: byte 0 picks the kind, bytes 1..4 the index, 5..8 the count
// (big-endian), byte 9 bit 0 the heading (else the description); the rest is
// the text.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/page_text_world.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::frontend;
using fuzz::Arg;
using fuzz::Expect;
using guest::GuestAddress;

constexpr GuestAddress kTextRegion = 0x20100000;
constexpr uint32_t kTextBytes = 0x2000;
constexpr GuestAddress kTextGuard = kTextRegion + kTextBytes;
constexpr GuestAddress kCallerTextFormat = 0x82009F64;
constexpr uint32_t kHeader = 10;
constexpr int32_t kKinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,   10,    11,    12,    13,    14,
                              15, 16, 17, 18, 19, 20, 21, 99, -1, 262, 0x103, 0x104, 0x105, 0x106, 258};

GuestAddress g_text = 0;
bool g_nameCopy = false;

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        fuzz::RecordPageText();
        const guest::GuestRoutine draw = [](guest::GuestContext& c, uint8_t*) {
            ++fuzz::PageText().calls;
            const GuestAddress format = Arg(c, 2);
            if (format == kCallerTextFormat) fuzz::PageText().String(Arg(c, 3));
            else fuzz::PageText().String(format);
            if (g_nameCopy) fuzz::PageText().String(Arg(c, 4));
            c.f[1] = 0.0;
        };
        fuzz::Record(GUEST_ADDRESS_OF(game::text::DrawTextLines), draw);
        fuzz::Record(GUEST_ADDRESS_OF(game::text::DrawTextLinesRight), [](guest::GuestContext& c, uint8_t*) {
            ++fuzz::PageText().calls;
            fuzz::PageText().String(Arg(c, 3));  // the legend's first text
            c.f[1] = 0.0;
        });
        fuzz::Record(GUEST_ADDRESS_OF(game::text::LookupText), [](guest::GuestContext& c, uint8_t*) { c.r3 = g_text; });
        fuzz::Record(GUEST_ADDRESS_OF(DrawMenuPanelQuad), [](guest::GuestContext&, uint8_t*) {});
        fuzz::Record(GUEST_ADDRESS_OF(game::render::DrawScreenRectColour), [](guest::GuestContext&, uint8_t*) {});
        fuzz::PageText().Allow(kTextRegion, kTextBytes);
        // The image's formats the kinds draw with.
        for (GuestAddress f : {GuestAddress{0x82009F04}, GuestAddress{0x82009F10}}) {
            std::memcpy(guest::HostPtr(f), "fmt", 4);
            fuzz::PageText().Allow(f, 4);
        }
        guest::Store32(0x82577CD4, 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    (void)world;
    if (size < kHeader) return 0;
    const int32_t kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    const int32_t index = static_cast<int32_t>(fuzz::InputWord(data + 1));
    const int32_t count = static_cast<int32_t>(fuzz::InputWord(data + 5));
    const bool heading = (data[9] & 1) != 0;
    const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(size - kHeader), kTextBytes - 1);
    g_text = kTextGuard - length - 1;
    std::memcpy(guest::HostPtr(g_text), data + kHeader, length);
    guest::Store8(g_text + length, 0);
    g_nameCopy = !heading && kind == 0x104;

    fuzz::PageTextRecorder& r = fuzz::PageText();
    r.calls = 0;
    r.FillStackGuard();
    fuzz::ProtectGuestPage(kTextGuard, true);
    if (heading) DrawPageInfoTexts(kind, index, count);
    else DrawEntryDescription(kind, index, count, static_cast<int32_t>(g_text));
    fuzz::ProtectGuestPage(kTextGuard, false);
    r.CheckStackGuard();
    Expect(r.calls <= 8);
    return 0;
}
