// libFuzzer options: -max_len=1024
// The unlock-item purchase list over random source records (item ids, prices
// near and past 2^31, words), random group starts within the records, group
// indexes inside and outside 0..15, random kinds, owners, standings, unlock
// and owned answers, cursors, first rows, funds and pressed buttons, with and
// without the page's icons: the build, a drawn frame and the purchase check.
// The list ends right at a page made inaccessible and the records at
// another, with or without the terminator a list file's last group ends
// with (without it the build must stop at the records indexed); the bytes before the list, the records, the icons (but their
// shown word) and the stack below the routines' frames must stay as they
// were; the built list ends within its 39 entries; a refused purchase
// answers -1 twice and an accepted one the cursor's item at a price within
// the funds.
//
// Input: byte 0 the routine (% 3: build, draw, purchase check) and bit 7 the
// icons; byte 1 the group (signed, % 18); 2..5 cursor, 6..9 first row,
// 10..13 funds, 14..17 buttons, 18..21 the standing (float), all big-endian;
// 22 the record count (% 64); 23 bit 0 no terminator after the records,
// bit 1 the group starts indexed by IndexEntryGroups; 24..87 one byte per item id 0..63
// (kind, owner, unlocked, owned); 88..103 the group starts; then the records.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "fuzz/page_text_world.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/sound_requests.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game::frontend;
using fuzz::Arg;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestPtr;

constexpr GuestAddress kListRegion = 0x20200000;
constexpr uint32_t kRegionBytes = 0x1000;
constexpr GuestAddress kListGuard = kListRegion + kRegionBytes;
constexpr GuestAddress kList = kListGuard - sizeof(UnlockItemList);
constexpr GuestAddress kRecordRegion = 0x20210000;
constexpr GuestAddress kRecordGuard = kRecordRegion + kRegionBytes;
constexpr GuestAddress kItems = 0x20220000;    // the unlock entries of item ids 0..63 (8 bytes each)
constexpr GuestAddress kAnswers = 0x20221000;  // the input's byte per item id
constexpr GuestAddress kTexts = 0x20222000;
constexpr GuestAddress kIcons = 0x20230000;  // 48 icons of 128 bytes
constexpr uint32_t kIconBytes = 128, kIconCount = kWorkObjectListSize;
constexpr GuestAddress kWorkArea = 0x21000000;
constexpr uint32_t kHeader = 104;
constexpr uint8_t kFill = 0xA5;
constexpr int16_t kKinds[6] = {2, 4, 8, 7, 1, 9};
constexpr char kItemText[] = "ITEM";

float g_standing = 0.0f;

uint8_t AnswerOf(uint32_t item) { return item < 64 ? guest::Load8(kAnswers + item) : 0; }

struct World {
    fuzz::GuestWorld guest;
    World() {
        using namespace game;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        fuzz::RecordPageText();
        fuzz::PageText().twoStringFormat = 0x82009E74;
        std::memcpy(guest::HostPtr(kTexts), kItemText, sizeof kItemText);
        fuzz::PageText().Allow(kTexts, sizeof kItemText);
        fuzz::PageText().Allow(text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText), 1);
        using fuzz::Record;
        Record(GUEST_ADDRESS_OF(progress::GetUnlockEntry), [](guest::GuestContext& c, uint8_t*) {
            const uint32_t item = Arg(c, 0);
            c.r3 = item < 64 && (AnswerOf(item) & 0x38) != 0x38 ? kItems + 8 * item : 0u;
        });
        Record(GUEST_ADDRESS_OF(progress::LookupEntryText), [](guest::GuestContext& c, uint8_t*) {
            Expect(Arg(c, 0) >= kItems && Arg(c, 0) < kItems + 8 * 64);
            c.r3 = kTexts;
        });
        Record(GUEST_ADDRESS_OF(text::LookupText), [](guest::GuestContext& c, uint8_t*) { c.r3 = kTexts; });
        Record(GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus),
               [](guest::GuestContext& c, uint8_t*) { c.r3 = static_cast<uint32_t>(Arg(c, 0)) % 3 != 0; });
        Record(GUEST_ADDRESS_OF(progress::GetSlotStatus),
               [](guest::GuestContext& c, uint8_t*) { c.r3 = (AnswerOf(Arg(c, 0)) & 0x40) != 0; });
        Record(GUEST_ADDRESS_OF(GetCharacterPanelFloat),
               [](guest::GuestContext& c, uint8_t*) { c.f[1] = g_standing * static_cast<float>(Arg(c, 0) % 4); });
        Record(GUEST_ADDRESS_OF(progress::DecodeItemIdToCharacter), [](guest::GuestContext& c, uint8_t*) {
            fuzz::PageTextRecorder& r = fuzz::PageText();
            Expect(r.InArea(Arg(c, 1), 4) && r.InArea(Arg(c, 2), 4));
            guest::Store32(Arg(c, 1), static_cast<uint32_t>(static_cast<int32_t>(AnswerOf(Arg(c, 0)) >> 3 & 7) - 2));
            guest::Store32(Arg(c, 2), 0);
        });
        Record(GUEST_ADDRESS_OF(SetScreenObjectPlacement), [](guest::GuestContext& c, uint8_t*) {
            Expect(Arg(c, 0) >= kIcons && Arg(c, 0) < kIcons + kIconBytes * kIconCount);
        });
        Record(GUEST_ADDRESS_OF(DrawPulsingScreenQuad), [](guest::GuestContext&, uint8_t*) {});
        Record(GUEST_ADDRESS_OF(sound::PlaySoundEffect), [](guest::GuestContext&, uint8_t*) {});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    (void)world;
    if (size < kHeader) return 0;
    const uint32_t which = (data[0] & 0x7F) % 3;
    const bool icons = (data[0] & 0x80) != 0;
    const int32_t group = static_cast<int8_t>(data[1]) % 18;
    const int32_t cursor = static_cast<int32_t>(fuzz::InputWord(data + 2));
    const int32_t first = static_cast<int32_t>(fuzz::InputWord(data + 6));
    const int32_t funds = static_cast<int32_t>(fuzz::InputWord(data + 10));
    const uint32_t pressed = fuzz::InputWord(data + 14);
    const uint32_t standingBits = fuzz::InputWord(data + 18);
    std::memcpy(&g_standing, &standingBits, sizeof g_standing);
    const uint32_t count = std::min<uint32_t>(data[22] % 64, static_cast<uint32_t>((size - kHeader) / 12));

    // Per item id: its kind and owner; the price bands are ordinary ones.
    std::memcpy(guest::HostPtr(kAnswers), data + 24, 64);
    for (uint32_t k = 0; k < 64; ++k) {
        guest::Store16(kItems + 8 * k, static_cast<uint16_t>(kKinds[data[24 + k] % 6]));
        guest::Store32(kItemOwnerTable + 4 * k, static_cast<uint32_t>(static_cast<int32_t>(data[24 + k] >> 3 & 7) - 2));
    }
    const float thresholds[4] = {0.8f, 0.6f, 0.4f, 0.2f}, factors[4] = {2.0f, 1.5f, 1.25f, 1.1f};
    for (int b = 0; b < 4; ++b) {
        guest::StoreFloat(kPriceThresholds[b], thresholds[b]);
        guest::StoreFloat(kPriceFactors[b], factors[b]);
    }
    // The records, then (unless left out) the terminator the list's last group
    // ends with, at the guard.
    const bool terminated = (data[23] & 1) == 0;
    const uint32_t limit = count + (terminated ? 1 : 0);
    std::memset(guest::HostPtr(kRecordRegion), kFill, kRegionBytes);
    const GuestAddress records = kRecordGuard - 12 * limit;
    std::memcpy(guest::HostPtr(records), data + kHeader, 12 * count);
    if (terminated) {
        guest::Store32(records + 12 * count, 0xFFFF0000u);
        guest::Store32(records + 12 * count + 4, 0);
        guest::Store32(records + 12 * count + 8, 0);
    }
    const std::vector<uint8_t> recordsBefore(guest::HostPtr(kRecordRegion), guest::HostPtr(kRecordGuard));

    std::memset(guest::HostPtr(kListRegion), kFill, kRegionBytes);
    GuestPtr<UnlockItemList> list(kList);
    if ((data[23] & 2) != 0) {
        fuzz::ProtectGuestPage(kRecordGuard, true);
        IndexEntryGroups(GuestPtr<EntryGroupIndex>(kList), records, limit);
        fuzz::ProtectGuestPage(kRecordGuard, false);
        Expect(list->limit == limit && list->source == records);
    } else {
        list->source = records;
        list->limit = limit;
        for (uint32_t g = 0; g < 16; ++g) list->groupStart[g] = static_cast<int32_t>(data[88 + g] % (limit + 1));
    }
    list->cursor = cursor;
    list->first = first;

    std::memset(guest::HostPtr(kIcons), kFill, kIconBytes * kIconCount);
    guest::Store32(kFrontEndWorkAreaWord, icons ? kWorkArea : 0u);
    for (uint32_t k = 0; k < kIconCount; ++k)
        guest::Store32(kWorkArea + kWorkObjectList + 4 * k, (data[24 + k] & 1) != 0 ? kIcons + kIconBytes * k : 0u);

    fuzz::PageTextRecorder& r = fuzz::PageText();
    r.FillStackGuard();
    const GuestAddress out = fuzz::PageTextRecorder::FramesBegin();  // two words the stack never reaches
    guest::Store32(out, 0x12345678), guest::Store32(out + 4, 0x12345678);
    fuzz::ProtectGuestPage(kListGuard, true);
    fuzz::ProtectGuestPage(kRecordGuard, true);
    int32_t bought = 0;
    if (which == 0) BuildUnlockItemList(list, group);
    else if (which == 1) DrawUnlockItemList(list, 100.0f, 50.0f, group, funds, pressed);
    else
        bought = CanBuyCursorItem(list, group, funds, GuestPtr<guest::be<int32_t>>(out),
                                  GuestPtr<guest::be<int32_t>>(out + 4));
    fuzz::ProtectGuestPage(kListGuard, false);
    fuzz::ProtectGuestPage(kRecordGuard, false);

    for (uint32_t i = 0; i < kList - kListRegion; ++i) Expect(guest::Load8(kListRegion + i) == kFill);
    Expect(std::memcmp(guest::HostPtr(kRecordRegion), recordsBefore.data(), kRegionBytes) == 0);
    for (uint32_t k = 0; k < kIconCount; ++k)
        for (uint32_t i = 0; i < kIconBytes; ++i)
            if (i < 68 || i >= 72) Expect(guest::Load8(kIcons + kIconBytes * k + i) == kFill);
    uint32_t n = 0;
    while (n <= kUnlockListRoom && static_cast<int16_t>(list->entries[n].word0.get() >> 16) != -1) ++n;
    Expect(n <= kUnlockListRoom);
    if (which == 2) {
        const int32_t id = static_cast<int32_t>(guest::Load32(out)),
                      price = static_cast<int32_t>(guest::Load32(out + 4));
        if (bought == 0) {
            Expect(id == -1 && price == -1);
        } else {
            Expect(bought == 1 && group >= 0 && group < 16 && cursor >= 0 && static_cast<uint32_t>(cursor) < n);
            Expect(price <= funds && id == static_cast<int16_t>(list->entries[cursor].word0.get() >> 16));
        }
    }
    r.CheckStackGuard();
    return 0;
}
