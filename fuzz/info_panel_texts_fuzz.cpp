// libFuzzer options: -max_len=4096
// The information task's panels over random texts: every text a panel looks
// up or is given is the input's (ending right at a page made inaccessible),
// with any kind, counts, scroll lines, pad bits, profile bytes and notices.
// Each frame ends; every string handed to a draw ends inside the text, the
// image's formats or the routines' stack frames (the notice and body copies
// among them), and nothing below the frames changes.
//
// Input: byte 0 picks the kind, bytes 1..4 and 5..8 block B's first two
// words (big-endian), byte 9 the pad bits (scaled), byte 10 the character
// byte, byte 11 the notice count, byte 12 the book index; the rest is the text.
#include <algorithm>
#include <cstring>

#include "fuzz/guest_world.h"
#include "fuzz/page_text_world.h"
#include "game/fight/records/character_info.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_task.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/pages/variant_table.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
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
constexpr GuestAddress kTask = 0x20200000;
constexpr GuestAddress kPanelRecord = 0x20201000;
constexpr GuestAddress kPlayer = 0x20202000;
constexpr GuestAddress kEntryWords = 0x20203000;
constexpr GuestAddress kHeadingFormat = 0x8200A08C;
constexpr uint32_t kHeader = 13;
constexpr int kFrames = 3;
constexpr int32_t kKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, -100};

GuestAddress g_text = 0;
uint32_t g_pages = 0;

void DrawnString(guest::GuestContext& c) {
    ++fuzz::PageText().calls;
    const GuestAddress format = Arg(c, 2);
    fuzz::PageText().String(format);
    // The notice lines draw a copied format with a copied name.
    if (format != g_text && format != kHeadingFormat && fuzz::PageText().InArea(Arg(c, 3), 1) &&
        Arg(c, 3) >= fuzz::PageTextRecorder::FramesBegin())
        fuzz::PageText().String(Arg(c, 3));
    c.f[1] = 0.0;
}

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        fuzz::RecordPageText();
        fuzz::Record(GUEST_ADDRESS_OF(game::text::DrawTextLines),
                     [](guest::GuestContext& c, uint8_t*) { DrawnString(c); });
        fuzz::Record(GUEST_ADDRESS_OF(game::text::DrawTextLinesAt),
                     [](guest::GuestContext& c, uint8_t*) { DrawnString(c); });
        const guest::GuestRoutine page = [](guest::GuestContext& c, uint8_t*) {
            ++fuzz::PageText().calls;
            fuzz::PageText().String(Arg(c, 2));
        };
        fuzz::Record(GUEST_ADDRESS_OF(DrawScrolledMarkupText), page);
        fuzz::Record(GUEST_ADDRESS_OF(DrawFrontEndPageText), page);
        // Kind 3 measures numbers, not texts.
        fuzz::Record(GUEST_ADDRESS_OF(game::render::DebugTextExtent), [](guest::GuestContext& c, uint8_t*) {
            ++fuzz::PageText().calls;
            Expect(fuzz::PageText().InArea(Arg(c, 0), 4) && fuzz::PageText().InArea(Arg(c, 1), 4));
            guest::StoreFloat(Arg(c, 0), 24.0f);
        });
        fuzz::Record(GUEST_ADDRESS_OF(game::text::LookupText), [](guest::GuestContext& c, uint8_t*) { c.r3 = g_text; });
        fuzz::Record(GUEST_ADDRESS_OF(GetCharacterInfoText), [](guest::GuestContext& c, uint8_t*) { c.r3 = g_text; });
        fuzz::Record(GUEST_ADDRESS_OF(game::text::MatchTextTag),
                     [](guest::GuestContext& c, uint8_t*) { c.r3 = g_pages; });
        fuzz::Record(GUEST_ADDRESS_OF(game::text::SkipPackedStrings),
                     [](guest::GuestContext& c, uint8_t*) { c.r3 = g_text; });
        fuzz::Record(GUEST_ADDRESS_OF(GetIndexedTextPointer), [](guest::GuestContext& c, uint8_t*) {
            Expect(fuzz::PageText().InArea(Arg(c, 3), 4));
            guest::Store32(Arg(c, 3), g_text);
            c.r3 = 1;
        });
        fuzz::Record(GUEST_ADDRESS_OF(game::render::DrawScreenRectAt), [](guest::GuestContext&, uint8_t*) {});
        fuzz::Record(GUEST_ADDRESS_OF(PrintAnimatedMarker), [](guest::GuestContext&, uint8_t*) {});
        fuzz::Record(GUEST_ADDRESS_OF(PrintDebugHeaderLine), [](guest::GuestContext&, uint8_t*) {});
        fuzz::PageText().Allow(kTextRegion, kTextBytes);
        std::memcpy(guest::HostPtr(kHeadingFormat), "fmt", 4);
        fuzz::PageText().Allow(kHeadingFormat, 4);
        game::input::PadTime()->frameStepFactor = 1.0f;
        guest::StoreFloat(0x82004194, 4.0f);
        guest::Store32(kPanelRecord, 0);
        FrontEndStateBlock()->dialogElement = kPanelRecord;
        FrontEndStateBlock()->dialogElementB = kPanelRecord;
        FrontEndStateBlock()->objectHandles[1] = kPanelRecord;
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
        ItemMarks()->words = kEntryWords;
        game::flow::GetGameState()->controllingPlayer = kPlayer;
        guest::Store8(kPlayer + 2, 0);
        game::framework::Scheduler()->current = guest::GuestPtr<game::framework::TaskNode>(kTask);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    (void)world;
    if (size < kHeader) return 0;
    std::memset(guest::HostPtr(kTask), 0, sizeof(MenuInfoTask));
    guest::GuestPtr<MenuInfoTask> t(kTask);
    t->kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
    t->blockB[0] = fuzz::InputWord(data + 1);
    t->blockB[1] = fuzz::InputWord(data + 5);
    g_pages = data[9] & 7;
    game::input::PadTime()->input.slots[0].released = uint32_t(data[9]) << 8;
    guest::Store32(game::input::kPadTimeStateAddress + 4, uint32_t(data[9]) << 8);
    uint8_t* profile = guest::HostPtr(kSettingsBlockAddress);
    profile[525] = data[10];
    profile[524] = data[10] >> 4;
    guest::Store32(kNoticeWriteIndexAddress, data[11] > 20 ? uint32_t(-1) : data[11]);
    for (uint32_t i = 0; i < 64; ++i) guest::Store8(kNoticeRingAddress + i, data[(i + 1) % kHeader]);
    FrontEndStateBlock()->bookIndex = data[12] & 1;
    FrontEndStateBlock()->category = static_cast<int8_t>(data[1]);
    FrontEndStateBlock()->entry = static_cast<int8_t>(data[5]);

    const uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(size - kHeader), kTextBytes - 1);
    g_text = kTextGuard - length - 1;
    std::memcpy(guest::HostPtr(g_text), data + kHeader, length);
    guest::Store8(g_text + length, 0);
    for (uint32_t w = 0; w < 4; ++w) t->blockA[w] = (data[12] >> (w + 1)) & 1 ? g_text : 0;

    fuzz::PageTextRecorder& r = fuzz::PageText();
    r.calls = 0;
    r.FillStackGuard();
    fuzz::ProtectGuestPage(kTextGuard, true);
    for (int frame = 0; frame < kFrames; ++frame) UpdateMenuInfoTask();
    fuzz::ProtectGuestPage(kTextGuard, false);
    r.CheckStackGuard();
    Expect(r.calls <= kFrames * 64);
    return 0;
}
