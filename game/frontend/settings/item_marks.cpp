// The settings block's routines: item-mark counters and flags, rank points,
// funds, initialisation, sum and tag, and the condition destructors.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/settings/item_marks.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

// Class tables of conditions 19..23 (two slots each).
constexpr GuestAddress kConditionClassTables[5] = {
    image::kAchievementCondition19Class, image::kAchievementCondition20Class, image::kAchievementCondition21Class,
    image::kAchievementCondition22Class, image::kAchievementCondition23Class};

GuestAddress DestroyCondition(GuestAddress object, uint32_t flags, int index) {
    Store32(object, kConditionClassTables[index]);
    CallRegistered<&progress::SetBaseObjectVtable>(object);
    if (flags & 1) CallRegistered<&platform::OperatorDelete>(object);
    return object;
}

// The settings block, or null before the layouts are loaded.
GuestPtr<FrontEndSettingsBlock> Settings() { return GuestPtr<FrontEndSettingsBlock>(FrontEndStateBlock()->settings); }

// Departure: the address of mark word i of the first array; 0 for an index outside the
// 58 words (the console read and wrote outside the arrays).
GuestAddress MarkWord(GuestAddress marks, int32_t item, int32_t option) {
    const int32_t i = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(item))) + option;
    if (marks == 0 || i < 0 || i >= kItemMarkWordCount) {
        ZUK_LOG_WARN("game", "Item mark of item {} option {} is outside the {} mark words", item, option,
                     kItemMarkWordCount);
        return 0;
    }
    return marks + 4u * static_cast<uint32_t>(i);
}

uint32_t KindMask(int32_t kind) {
    static constexpr uint32_t kMasks[5] = {0x80000000u, 0x40000000u, 0x20000000u, 0x10000000u, 0xF0000000u};
    return kind >= 0 && kind < 5 ? kMasks[kind] : 0u;
}

constexpr uint32_t kPageFlag = 0x08000000u;

// Image texts and constants of the funds display.
constexpr GuestAddress kFundsColour = image::kAt82009ED0;  // doubles
constexpr GuestAddress kFundsScale = image::kAt82009EE0;   // float
constexpr uint32_t kFundsBufferSize = 11;

}  // namespace

GuestAddress DestroyCondition19(GuestAddress object, uint32_t flags) { return DestroyCondition(object, flags, 0); }
GUEST_ROUTINE_AT(0x8212FBF8, DestroyCondition19);
GuestAddress DestroyCondition20(GuestAddress object, uint32_t flags) { return DestroyCondition(object, flags, 1); }
GUEST_ROUTINE_AT(0x8212FC50, DestroyCondition20);
GuestAddress DestroyCondition21(GuestAddress object, uint32_t flags) { return DestroyCondition(object, flags, 2); }
GUEST_ROUTINE_AT(0x8212FCA8, DestroyCondition21);
GuestAddress DestroyCondition22(GuestAddress object, uint32_t flags) { return DestroyCondition(object, flags, 3); }
GUEST_ROUTINE_AT(0x8212FD00, DestroyCondition22);
GuestAddress DestroyCondition23(GuestAddress object, uint32_t flags) { return DestroyCondition(object, flags, 4); }
GUEST_ROUTINE_AT(0x8212FD58, DestroyCondition23);

int32_t RankOfPoints(int32_t points) {
    for (int i = 0; i < kRankThresholdCount; ++i)
        if (static_cast<int32_t>(Load32(kBandLimitsAddress + 8u * static_cast<uint32_t>(i))) > points) return i;
    return 1;  // kept from the console: at or above every threshold the search answers 1
}

int32_t PointsBandOf(int32_t points) {
    for (int i = 0; i < kPointsBandThresholdCount; ++i)
        if (static_cast<int32_t>(Load32(kBandLimitsAddress + 8u * static_cast<uint32_t>(i))) > points) return i;
    return 1;  // as the rank: past every threshold read, band 1
}

int32_t AddToTieredCounter(GuestPtr<FrontEndState> base, int32_t amount) {
    if (!base || base->settings == 0) return 0;
    GuestPtr<FrontEndSettingsBlock> settings(base->settings);
    const int32_t v = static_cast<int32_t>(settings->settingsWord.get());
    // Departure: the sum in 64 bits, kept in 0..cap. The console stored the cap for a
    // negative sum (compared unsigned) and answered 0 at the cap even when
    // the rank changed; both are reported by ranks here.
    const int64_t sum = static_cast<int64_t>(v) + amount;
    const int32_t s = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kRankPointCap));
    settings->settingsWord = static_cast<uint32_t>(s);
    return RankOfPoints(v) != RankOfPoints(s) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821305A0, AddToTieredCounter);

void IncrementItemCounter(GuestAddress marks, int32_t item, int32_t option, int32_t page) {
    if (page != 0 && page != 1) return;
    const GuestAddress w = MarkWord(marks, item, option);
    if (w == 0) return;
    if (page == 0) {
        Store32(w, (Load32(w) + 1) | kPageFlag);
    } else {
        Store32(w, Load32(w) + 0x1000);
        Store32(w + kItemMarkSecondArray, Load32(w + kItemMarkSecondArray) | kPageFlag);
    }
}
GUEST_ROUTINE_AT(0x82132CA8, IncrementItemCounter);

void ClearItemCounter(GuestAddress marks, int32_t item, int32_t option, int32_t page) {
    if (page != 0 && page != 1) return;
    const GuestAddress w = MarkWord(marks, item, option);
    if (w == 0) return;
    if (page == 0) {
        Store32(w, Load32(w) & 0xF7FFF000u);
    } else {
        Store32(w, Load32(w) & 0xFF000FFFu);
        Store32(w + kItemMarkSecondArray, Load32(w + kItemMarkSecondArray) & ~kPageFlag);
    }
}
GUEST_ROUTINE_AT(0x82132D10, ClearItemCounter);

int32_t AddItemCountB(GuestAddress marks, int32_t item, int32_t option, int32_t page) {
    if (page != 0 && page != 1) return page;
    const GuestAddress w = MarkWord(marks, item, option);
    if (w == 0) return 0;
    const uint32_t value = Load32(w + kItemMarkSecondArray) + (page == 0 ? 1u : 0x1000u);
    Store32(w + kItemMarkSecondArray, value);
    return static_cast<int32_t>(value);
}
GUEST_ROUTINE_AT(0x82132D78, AddItemCountB);

int32_t CountFlaggedOptions(GuestAddress marks, int32_t item) {
    const int32_t options =
        static_cast<int32_t>(Load32(kMenuItemTable + kMenuItemRecordSize * static_cast<uint32_t>(item)));
    int32_t count = 0;
    for (int32_t o = 0; o < options; ++o) {
        const GuestAddress w = MarkWord(marks, item, o);
        if (w == 0) break;
        if (Load32(w) & kPageFlag) ++count;
        if (Load32(w + kItemMarkSecondArray) & kPageFlag) ++count;
    }
    return count;
}
GUEST_ROUTINE_AT(0x82132DC8, CountFlaggedOptions);

void UpdateItemFlags(GuestAddress marks, int32_t item, int32_t option, int32_t kind, int32_t operation) {
    if (operation != 0 && operation != 2) return;
    const GuestAddress w = MarkWord(marks, item, option);
    if (w == 0) return;
    const uint32_t mask = KindMask(kind), before = Load32(w);
    if (operation == 0) {
        Store32(w, before & ~mask);
    } else {
        Store32(w, before | mask);
        Store32(w + kItemMarkSecondArray, Load32(w + kItemMarkSecondArray) | (mask & ~before));
    }
}
GUEST_ROUTINE_AT(0x82132E40, UpdateItemFlags);

int32_t TestItemMarks(GuestAddress marks, int32_t item, int32_t option, int32_t kind) {
    const GuestAddress w = MarkWord(marks, item, option);
    if (w == 0) return 0;
    const uint32_t mask = KindMask(kind);
    if (Load32(w + kItemMarkSecondArray) & mask) return 1;
    return (Load32(w) & mask) != 0 ? 2 : 0;
}
GUEST_ROUTINE_AT(0x82132EF8, TestItemMarks);

void InitItemMarkHolder(GuestPtr<ItemMarkHolder> holder, GuestAddress flags, GuestAddress marks) {
    holder->flags = flags;
    holder->words = marks;
    for (uint32_t i = 0; i < 16; ++i) Store8(flags + i, 0);
    for (uint32_t i = 0; i < 2 * kItemMarkWordCount; ++i) Store32(marks + 4 * i, 0);
    Store8(flags, 2);
}
GUEST_ROUTINE_AT(0x82132F78, InitItemMarkHolder);

void DrawFundsAmount(float x, float y, int32_t amount) {
    // Departure: clamped from below too: a negative amount (a damaged save) needed 12
    // bytes of the 11-byte buffer on the console.
    amount = std::clamp(amount, 0, kFundsCap);
    GuestStackFrame frame(16);
    const GuestAddress buffer = frame.Alloc<uint8_t[16]>().Address();
    crt::sprintf(buffer, kFundsBufferSize, amount == 0 ? image::kZeroFundsFormat : image::kFundsFormat, amount);
    bool leading = true;
    for (uint32_t i = 0; i < kFundsBufferSize; ++i) {
        const uint8_t c = Load8(buffer + i);
        if (c == 0) break;
        if (leading && c == '0') continue;
        leading = false;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kFundsDigitFormat, menu::Bits(x), menu::Bits(y),
                        Load64(kFundsColour), Load64(image::kFundsSize), menu::Bits(LoadFloat(kFundsScale)),
                        static_cast<uint32_t>(c));
    }
}
GUEST_ROUTINE_AT(0x82135528, DrawFundsAmount);

int32_t IsSettingsTagSet() {
    return static_cast<int32_t>(CallCrtStringHelper(GuestPtr<be<uint32_t>>(kFrontEndStateAddress)));
}
GUEST_ROUTINE_AT(0x82135D18, IsSettingsTagSet);

void GetItemMarkCounters(GuestPtr<be<uint32_t>> out1, GuestPtr<be<uint32_t>> out2) {
    const FrontEndState& s = *FrontEndStateBlock();
    const GuestAddress w = MarkWord(MatchItems()->markHolder.words, s.category, s.entry);
    uint32_t c1 = w ? Load32(w) : 0u, c2 = w ? Load32(w + kItemMarkSecondArray) : 0u;
    if (s.bookIndex != 0) {
        c1 >>= 12;
        c2 >>= 12;
    }
    *out1 = c1 & 0xFFFu;
    *out2 = (c2 & 0xFFFu) + (c1 & 0xFFFu);
}
GUEST_ROUTINE_AT(0x82135D28, GetItemMarkCounters);

// Departure: the settings readers answer 0 before the block is bound (the console read
// through the null pointer).
int32_t GetSettingsCodeByte() {
    GuestPtr<FrontEndSettingsBlock> settings = Settings();
    return settings ? static_cast<int32_t>(static_cast<uint16_t>(settings->selectionCode.get()) & 0xFF) : 0;
}
GUEST_ROUTINE_AT(0x82136258, GetSettingsCodeByte);

uint32_t GetSettingsWord32() {
    GuestPtr<FrontEndSettingsBlock> settings = Settings();
    return settings ? settings->settingsWord.get() : 0u;
}
GUEST_ROUTINE_AT(0x821365B0, GetSettingsWord32);

int32_t GetFunds() {
    GuestPtr<FrontEndSettingsBlock> settings = Settings();
    return settings ? settings->funds.get() : 0;
}
GUEST_ROUTINE_AT(0x821365C0, GetFunds);

void AddFunds(int32_t amount) {
    GuestPtr<FrontEndSettingsBlock> settings = Settings();
    if (!settings) return;
    const int64_t sum = static_cast<int64_t>(settings->funds.get()) + amount;
    settings->funds = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kFundsCap));
}
GUEST_ROUTINE_AT(0x821365D0, AddFunds);

void InitFrontEndNameBuffers() {
    FrontEndSettingsBlock& block = *GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress);
    InitItemMarkHolder(ItemMarks(), kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markFlags),
                       kSettingsBlockAddress + offsetof(FrontEndSettingsBlock, markWords));
    char name[sizeof block.name] = {};
    for (size_t i = 0; i < sizeof name && block.name[i] != 0; ++i) name[i] = block.name[i];
    std::memset(&block, 0, sizeof block);
    std::memcpy(block.name, name, sizeof name);
    std::memset(block.flags, 1, sizeof block.flags);
}
GUEST_ROUTINE_AT(0x82136640, InitFrontEndNameBuffers);

void SumSettingsBlock(GuestPtr<be<uint32_t>> holder) {
    if (!CallCrtStringHelper(holder)) return;
    const GuestAddress block = holder->get();
    int32_t sum = 0;
    for (uint32_t i = 0; i < sizeof(FrontEndSettingsBlock); ++i) sum += static_cast<int8_t>(Load8(block + i));
    holder[1] = static_cast<uint32_t>(sum);
}
GUEST_ROUTINE_AT(0x82136748, SumSettingsBlock);

}  // namespace game::frontend
