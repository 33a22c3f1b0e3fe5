// The information task's frame: the panel of its kind drawn every frame
// through the on-screen text layer (a category's counts, an item, an entry's
// two books, points and currency, the rank and character, a paged guide, the
// notices, plain texts).
#include "game/frontend/menu_flow/menu_info_task.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/fight/records/character_info.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/pages/variant_table.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/notice_panel.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using flow_detail::LineBreaks;
using menu::Bits;

// The variadic routines, their addresses found once.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kExtent = kRegisteredEntry<&render::DebugTextExtent>.address;
const GuestAddress& kLines = kRegisteredEntry<&text::DrawTextLines>.address;
const GuestAddress& kLinesAt = kRegisteredEntry<&text::DrawTextLinesAt>.address;

constexpr int32_t kCategories = 16;
constexpr int32_t kEntries = 58;
constexpr int32_t kNoCharacter = 24;
constexpr int32_t kChosenItems = 32;  // the chosen item bytes +528..+559 of the profile
constexpr uint32_t kCharacterItemPage = 0x0107;
constexpr uint32_t kTextScanBytes = text::kTextLineBufferSize;
// Departure: the notice line's two copies without their line breaks: longer texts are cut.
constexpr uint32_t kNoticeCopyBytes = 256;

constexpr uint32_t kYellow = 0xFFFF00FFu, kRed = 0xFF0000FFu, kWhite = 0xFFFFFFFFu, kClear = 0x00FFFFFFu;

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, menu::MenuLanguage()); }

void ResetStyle() { CallRegistered<&PrintDebugHeaderLine>(); }

// The double at `at`, as a variadic routine takes it.

bool Blink() { return (Load32(kFrameCounterWord) & 4) != 0; }

int32_t CategoryBase(int32_t category) {
    return category >= 0 && category < kCategories
               ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category)))
               : 0;
}

GuestPtr<FrontEndSettingsBlock> Profile() { return GuestPtr<FrontEndSettingsBlock>(FrontEndStateBlock()->settings); }

// The current x of the panel record (0 without one).
float PanelX(GuestAddress record) { return record != 0 ? LoadFloat(record) : 0.0f; }

bool HasMarker(GuestAddress text) {
    for (uint32_t i = 0; i < kTextScanBytes; ++i) {
        const uint8_t c = Load8(text + i);
        if (c == 0) return false;
        if (c == '#') return true;
    }
    return false;
}

// The movement word of the controlling player's input record (0 while the
// game restarts or nobody is in control).
uint32_t MovementWord() {
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    if (flow::GetGameState()->restartWord != 0 || player == 0) return 0;
    const uint32_t pad = static_cast<uint32_t>(static_cast<int8_t>(Load8(player + 2)));
    return (GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress) + pad)->released;
}

// Copies `text` into `out` (room `room`), cut to the room and ended, then
// removes its line breaks as the panel always did: each break found moves the
// rest one place left and the scan goes on at the next position.
void CopyWithoutBreaks(GuestAddress text, GuestAddress out, uint32_t room) {
    uint32_t n = 0;
    for (; n + 1 < room; ++n) {
        const uint8_t c = Load8(text + n);
        if (c == 0) break;
        Store8(out + n, c);
    }
    Store8(out + n, 0);
    for (uint32_t i = 0; i < n; ++i) {
        if (Load8(out + i) != '\n') continue;
        for (uint32_t j = i; j < n; ++j) Store8(out + j, Load8(out + j + 1));
        --n;
    }
}

// Lines first..end-1 of `text` into `out` (room `room`): through the text
// routine when they fit, else cut to the room and ended.
void ExtractLinesInRoom(GuestAddress text, int32_t first, int32_t end, GuestAddress out, uint32_t room) {
    uint32_t need = 0;
    int32_t line = 0;
    for (GuestAddress at = text;; ++at) {
        const uint8_t c = Load8(at);
        if (c == 0) break;
        if (first <= line && line < end) ++need;
        if (c == '\n' && ++line >= end) break;
    }
    if (need < room) {
        CallRegistered<&text::ExtractTextLines>(text, first, end, out);
        return;
    }
    uint32_t n = 0;
    line = 0;
    for (GuestAddress at = text; n + 1 < room; ++at) {
        const uint8_t c = Load8(at);
        if (c == 0) break;
        if (first <= line && line < end) Store8(out + n++, c);
        if (c == '\n') ++line;
    }
    Store8(out + n, 0);
}

void DrawCategoryPanel(GuestPtr<MenuInfoTask> t) {
    const float x = t->x, y = t->y;
    CallGuest<void>(kPrint, image::kCategoryPanelColourFormat, uint32_t(t->colour));
    // Departure: a panel given no text draws none (the console drew from address 0).
    if (t->blockA[0] != 0)
        CallGuest<float>(kLinesAt, x + LoadFloat(image::kElementHeight), y + LoadFloat(image::kAt82006E84),
                         uint32_t(t->blockA[0]));
    CallGuest<void>(kPrint, image::kAt8200A070, Load64(image::kAt82006830), Load64(image::kAt82006830));
    CallGuest<float>(kLinesAt, x + LoadFloat(image::kElementHeight), y + LoadFloat(image::kBandYKind4),
                     Text(0x0800002B), uint32_t(t->blockB[0]), uint32_t(t->blockB[1]));
    if (t->blockB[0] == t->blockB[1]) {
        CallGuest<void>(kPrint, image::kCategoryPanelDoneFormat, kYellow, Load64(image::kAt82006830),
                        Load64(image::kAt82006830));
        CallGuest<float>(kLinesAt, x + LoadFloat(image::kElementHeight), y + LoadFloat(image::kCategoryPanelDoneY),
                         Text(0x0800002D));
    }
}

void DrawItemPanel(GuestPtr<MenuInfoTask> t) {
    CallGuest<void>(kPrint, image::kItemPanelStyleFormat, uint32_t(t->colour), Load64(image::kItemPanelScale),
                    Load64(image::kItemPanelScale));
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(image::kRowMargin));
    if (t->blockA[0] != 0)
        CallGuest<float>(kLinesAt, t->x + LoadFloat(image::kAt82006F94), float(t->y), uint32_t(t->blockA[0]));
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(image::kAt82003E60));
}

void DrawBook(GuestPtr<MenuInfoTask> t, int32_t s) {
    GuestPtr<FrontEndState> state = FrontEndStateBlock();
    ResetStyle();
    const float y = t->y;
    const float px = PanelX(s == 0 ? FrontEndStateBlock()->dialogElement : FrontEndStateBlock()->dialogElementB);
    const int32_t g = state->category, i = state->entry;
    const int32_t n = CategoryBase(g) + i;
    const GuestAddress name = Text(0x0C000011u + static_cast<uint32_t>(n));
    const GuestAddress caption = Text(0x08000062u + static_cast<uint32_t>(n + kEntries * s));
    int32_t v = 0;
    if (LineBreaks(name) == 0) v = LineBreaks(caption) < 5 ? 1 : 0;
    const int32_t visible = 5 + v;

    // Departure: only an entry the words hold has counts (the console read any index).
    uint32_t a = 0, b = 0;
    const GuestAddress words = ItemMarks()->words;
    if (words != 0 && n >= 0 && n < kEntries) {
        const uint32_t shift = s == 0 ? 0 : 12;
        a = (Load32(words + 4 * static_cast<uint32_t>(n)) >> shift) & 0xFFF;
        b = (Load32(words + 4 * static_cast<uint32_t>(n + kEntries)) >> shift) & 0xFFF;
    }
    CallGuest<void>(kPrint, image::kBookTitleStyleFormat, kYellow, Load64(image::kAt82006830),
                    Load64(image::kAt82006830));
    CallGuest<float>(kLinesAt, px + LoadFloat(image::kAt82006E40), y + LoadFloat(image::kBookUpperMarkerY),
                     Text(0x0800002E), a, a + b);
    CallGuest<void>(kPrint, image::kBookClearFormat, kClear);
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(image::kPipHeight));
    CallGuest<float>(kLinesAt, px + LoadFloat(image::kAt82006E40), y + LoadFloat(image::kAt8200A03C), name);

    const GuestAddress body = CallRegistered<&LookupCharacterMenuText>(s, g, i);
    const int32_t lines = LineBreaks(body);
    CallRegistered<&render::DrawScreenRectAt>(
        px + LoadFloat(image::kAt8200092C),
        (LoadFloat(image::kBookRectX) - static_cast<float>(v) * LoadFloat(image::kAt82000924)) *
            LoadFloat(image::kAt82003F4C),
        LoadFloat(image::kBookRectY), LoadFloat(image::kAt82009EB8), LoadFloat(image::kTwo), kWhite, 1u);

    // Departure: the scroll is kept within the body's lines (a word of any value would
    // have overflowed the sums below).
    int32_t line = std::clamp(static_cast<int32_t>(uint32_t(t->blockB[s])), 0, std::max(lines, 0));
    if (s == state->bookIndex) {
        const uint32_t move = MovementWord();
        if ((move & 0x2000) != 0 && line > 0) --line;
        else if ((move & 0x1000) != 0 && lines >= line + visible) ++line;
        t->blockB[s] = static_cast<uint32_t>(line);
    }

    ResetStyle();
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(image::kAt82006934));
    CallRegistered<&DrawScrolledMarkupText>(px + LoadFloat(image::kLoadingY), y, caption, 1.0f, 0, 20);
    CallRegistered<&text::SetTextLineHeight>(LoadFloat(image::kAt82003E60));
    {
        GuestStackFrame frame(text::kTextLineBufferSize + 16);
        const GuestAddress buffer = frame.Take(text::kTextLineBufferSize, 4);
        ExtractLinesInRoom(body, line, line + visible, buffer, text::kTextLineBufferSize);
        CallRegistered<&DrawScrolledMarkupText>(px + LoadFloat(image::kBookTextX), y, buffer, 1.0f, 0, 20);
    }

    if (std::fabs(px - LoadFloat(image::kPanelHomeX)) < LoadFloat(image::kTwo)) {
        // The arrows beside the body, at the body's x.
        const float ax = px + LoadFloat(image::kBookTextX);
        if (line > 0) CallRegistered<&PrintAnimatedMarker>(ax, y + LoadFloat(image::kBookUpperMarkerY), 0);
        if (lines >= line + visible) CallRegistered<&PrintAnimatedMarker>(ax, y + LoadFloat(image::kAt8200A03C), 1);
        GuestPtr<FrontEndSettingsBlock> p = Profile();
        if (p && p->secondBook > 0) CallRegistered<&PrintAnimatedMarker>(ax, y, state->bookIndex == 0 ? 3 : 2);
    }
}

void DrawValue(int32_t value, GuestAddress position) {
    GuestStackFrame frame(16);
    const GuestAddress out = frame.Take(8, 4);
    Store32(out, 0);
    Store32(out + 4, 0);
    CallGuest<void>(kExtent, out, out + 4, image::kInfoValueExtentFormat, value);
    const float width = LoadFloat(out);
    CallGuest<void>(kPrint, image::kInfoValueFormat, kWhite, Bits(LoadFloat(image::kAt820068A8) - width),
                    Load64(position), value);
}

void DrawPointsPanel(GuestPtr<MenuInfoTask> t) {
    const uint64_t x = Bits(float(t->x));
    CallGuest<void>(kPrint, image::kPointsPanelLabelFormat, kWhite, x, Load64(image::kPointsPanelPointsY),
                    Load64(image::kCountSubCaptionScale), Load64(image::kCountSubCaptionScale), Text(0x08000038));
    CallGuest<void>(kPrint, image::kPointsPanelLabelFormat, kWhite, x, Load64(image::kPointsPanelFundsY),
                    Load64(image::kCountSubCaptionScale), Load64(image::kCountSubCaptionScale), Text(0x08000039));
    GuestPtr<FrontEndSettingsBlock> p = Profile();
    if (!p) return;  // no profile bound: the labels alone
    DrawValue(static_cast<int32_t>(uint32_t(p->settingsWord)), image::kPointsPanelPointsY);
    DrawValue(p->funds, image::kPointsPanelFundsY);
}

void DrawGuidePanel(GuestPtr<MenuInfoTask> t) {
    const uint32_t pad = CallRegistered<&GetActivePadWord>();
    const int32_t turn = ConvertToS32Saturating(LoadFloat(image::kAt82004194) / input::PadTime()->frameStepFactor);
    const GuestAddress guide = CallRegistered<&GetCharacterInfoText>(static_cast<int32_t>(uint32_t(t->blockB[0])));
    const int32_t pages = CallRegistered<&text::MatchTextTag>(guide);
    // Departure: the page is kept within the guide's pages (a word of any value would
    // have overflowed the steps below).
    int32_t page = std::clamp(static_cast<int32_t>(uint32_t(t->blockB[1])), 0, std::max(pages, 0));
    const int32_t previous = static_cast<int32_t>(uint32_t(t->blockB[2]));
    int32_t timer = static_cast<int32_t>(uint32_t(t->blockB[3]));
    const float x = t->x, y = t->y;
    auto draw = [&](int32_t at, float opacity) {
        CallRegistered<&DrawScrolledMarkupText>(x, y, CallRegistered<&text::SkipPackedStrings>(guide, at), opacity, 0,
                                                20);
    };
    if (timer <= 0) {
        draw(page, 1.0f);
        const bool forward = (pad & 0x40) != 0 || (pad & 0x8000) != 0;
        if (forward && page + 1 < pages) {
            t->blockB[2] = static_cast<uint32_t>(page);
            t->blockB[1] = static_cast<uint32_t>(++page);
            t->blockB[3] = static_cast<uint32_t>(turn);
        } else if ((pad & 0x200) != 0 && page > 0) {
            t->blockB[2] = static_cast<uint32_t>(page);
            t->blockB[1] = static_cast<uint32_t>(--page);
            t->blockB[3] = static_cast<uint32_t>(turn);
        }
    } else {
        const float share = static_cast<float>(timer) / static_cast<float>(turn);
        draw(page, 1.0f - share);
        draw(previous, share);
        t->blockB[3] = static_cast<uint32_t>(timer - 1);
    }
    FrontEndStateBlock()->descriptionValue = page + 1 == pages ? (page == 0 ? -2 : -1) : page + 1;
}

void DrawNoticePanel() {
    CallGuest<void>(kPrint, image::kAt82006960, Blink() ? kYellow : kRed);
    CallGuest<float>(kLinesAt, LoadFloat(image::kAt82003D10), LoadFloat(image::kNoticeRectY),
                     image::kNoticePanelTitleFormat, Text(0x0800002A));
    CallRegistered<&render::DrawScreenRectAt>(LoadFloat(image::kAt82005080), LoadFloat(image::kNoticePanelRectY),
                                              LoadFloat(image::kAt82009EB8), LoadFloat(image::kBandRight),
                                              LoadFloat(image::kTwo), kWhite, 1u);
    CallGuest<void>(kPrint, image::kNoticePanelListFormat, kWhite);
    int32_t count = static_cast<int32_t>(Load32(kNoticeWriteIndexAddress));
    if (count > 16) count = 16;
    GuestStackFrame frame(2 * kNoticeCopyBytes + 16);
    const GuestAddress format = frame.Take(kNoticeCopyBytes, 4);
    const GuestAddress name = frame.Take(kNoticeCopyBytes, 4);
    float y = LoadFloat(image::kFinaleStagingMark);
    for (int32_t k = 0; k < count; ++k, y -= LoadFloat(image::kAt820068D8)) {
        const GuestAddress notice = kNoticeRingAddress + 4 * static_cast<uint32_t>(k);
        const int32_t category = static_cast<int8_t>(Load8(notice));
        const int32_t item = static_cast<int8_t>(Load8(notice + 1));
        const bool entry = Load8(notice + 2) == 2;
        CopyWithoutBreaks(Text(entry ? 0x08000005 : 0x08000006), format, kNoticeCopyBytes);
        CopyWithoutBreaks(entry ? Text(0x0C000011u + static_cast<uint32_t>(CategoryBase(category) + item))
                                : Text(0x0C000001u + static_cast<uint32_t>(category)),
                          name, kNoticeCopyBytes);
        CallGuest<float>(kLinesAt, LoadFloat(image::kAt82003D10), y, format, name);
    }
}

void DrawTextPanel(GuestPtr<MenuInfoTask> t, int32_t kind) {
    const float x = t->x, y = t->y;
    for (uint32_t w = 0; w < 4; ++w) {
        const GuestAddress text = t->blockA[w];
        if (text == 0) continue;
        const bool marked = HasMarker(text);
        if (kind == 10) {
            if (marked) CallRegistered<&DrawFrontEndPageText>(x, y, text, 0, 20, 1.0f);
            else CallGuest<float>(kLinesAt, x, y, text);
        } else {
            if (marked) CallRegistered<&DrawScrolledMarkupText>(x, y, text, 1.0f, 0, 20);
            else CallGuest<float>(kLines, x, y, text);
        }
    }
}

}  // namespace

GuestAddress LookupCharacterMenuText(int32_t book, int32_t category, int32_t item) {
    if (book != 0) return Text(0x080000D6);
    int32_t b = 0;
    GuestPtr<FrontEndSettingsBlock> p = Profile();
    if (p) {
        GuestPtr<fight::CharacterInfoRecord> info =
            CallRegistered<&fight::GetCharacterInfoRecord>(int32_t(p->characterId));
        if (info && info->alternateFlag == 1) b = 1;
    }
    return Text(0x0C000063u + static_cast<uint32_t>(2 * (CategoryBase(category) + item) + b));
}
GUEST_ROUTINE_AT(0x82137388, LookupCharacterMenuText);

void DrawInfoListTexts() {
    const float panel = PanelX(FrontEndStateBlock()->objectHandles[1]);
    const float x = LoadFloat(image::kDialogX) + panel - LoadFloat(image::kAt82006F24);
    ResetStyle();
    GuestPtr<FrontEndSettingsBlock> p = Profile();
    if (!p) return;  // no profile bound: nothing to show
    CallGuest<void>(kPrint, image::kAt82009FC0, kWhite, Bits(x), Load64(image::kInfoListProfileY),
                    Load64(image::kInfoListProfileY), p.Address());

    const int32_t points = static_cast<int32_t>(uint32_t(p->settingsWord));
    int32_t m = 0;
    while (m <= kLastBand && static_cast<int32_t>(Load32(kBandLimitsAddress + 8 * static_cast<uint32_t>(m))) <= points)
        ++m;
    const int32_t title = CallRegistered<&FindValueBandEntry>(kFrontEndStateAddress);
    CallGuest<void>(kPrint, image::kInfoListTitleFormat, kYellow, Text(0x08000037), m, int32_t{-1}, title);

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(HostPtr(p.Address()));
    const int32_t character = bytes[525];
    if (character != kNoCharacter) {
        // Departure: only characters 0..31 have a chosen item byte inside the profile
        // (the console read past the 560 bytes for the others): item 0.
        const int32_t item = character < kChosenItems ? bytes[528 + character] : 0;
        GuestStackFrame frame(16);
        const GuestAddress out = frame.Take(4, 4);
        Store32(out, 0);
        CallRegistered<&GetIndexedTextPointer>(character, int32_t(bytes[524]), item, GuestPtr<be<uint32_t>>(out));
        GuestPtr<FrontEndState> state = FrontEndStateBlock();
        uint32_t colour = kWhite;
        if (state->inputLock != 0 && state->subState == kCharacterItemPage) colour = Blink() ? kYellow : kRed;
        CallGuest<void>(kPrint, image::kAt820067A4, colour);
        CallGuest<float>(kLines, x, LoadFloat(image::kInfoListItemY), Load32(out));
    }

    const GuestAddress area = Load32(kFrontEndWorkAreaWord);
    if (area == 0) return;
    for (uint32_t k = 0; k < 3; ++k) {
        GuestPtr<MenuSpriteRecord> sprite(Load32(area + kWorkObjectWords + 4 * k));
        if (!sprite) continue;
        sprite->x = panel + LoadFloat(image::kAt82004194) + LoadFloat(image::kInfoListSpriteX);
        sprite->y = LoadFloat(image::kInfoListSpriteY);
    }
}
GUEST_ROUTINE_AT(0x821391B8, DrawInfoListTexts);

void UpdateMenuInfoTask() {
    GuestPtr<MenuInfoTask> t(framework::Scheduler()->current.Address());
    if (t->delay > 0) {
        t->delay = t->delay - 1;
        return;
    }
    ResetStyle();
    const uint32_t kind = static_cast<uint32_t>(int32_t(t->kind));
    switch (kind) {
        case 0:
            DrawCategoryPanel(t);
            break;
        case 1:
            DrawItemPanel(t);
            break;
        case 2:
            DrawBook(t, 0);
            DrawBook(t, 1);
            break;
        case 3:
            DrawPointsPanel(t);
            break;
        case 4:
            CallRegistered<&DrawInfoListTexts>();
            break;
        case 5:
            break;
        case 6:
            DrawGuidePanel(t);
            break;
        case 7:
            DrawNoticePanel();
            break;
        default:
            DrawTextPanel(t, static_cast<int32_t>(kind));
            break;
    }
}
GUEST_ROUTINE_AT(0x82139410, UpdateMenuInfoTask);

}  // namespace game::frontend
