// The search-result list and its rows.
// Departure: an element, gauge, row, arrow or text record the pool or heap could not give
// is skipped; a session record without a host entry gives the row no name
// and the list no gamer card; an empty result vector moves nothing and opens
// no gamer card; the list's texture set is bounded by the data's byte count.
#include "game/render/debugtext/debug_print.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/search_results.h"

#include <algorithm>
#include <cstring>

#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/player_services.h"
#include "game/online/session/session_record.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

using text::TextSprite;

namespace {

constexpr GuestAddress kHalf = image::kHalf, kHighlightInset = image::kHighlightInset,
                       kHighlightWidth = image::kHighlightWidth;
constexpr GuestAddress kHighlightHeight = image::kAt82005004, kBarsInset = image::kAt82004D54,
                       kIconSize = image::kAt82003E60;
constexpr GuestAddress kGaugeInset = image::kAt82000928, kTextZ = image::kTextZ, kTextW = image::kAt82000924,
                       kNameInset = image::kAt82011170;
constexpr GuestAddress kRatingGap = image::kAt820068C4, kNumberFormat = image::kAt8200E2C0;
constexpr GuestAddress kGaugeBaseWidth = image::kAt82004200, kGaugeBaseHeight = image::kAt8200754C,
                       kPipOffsetA = image::kAt82009EB8;
constexpr GuestAddress kPipOffsetB = image::kAt820068C0, kPipWidth = image::kAt8200DED4, kPipHeight = image::kPipHeight;
constexpr GuestAddress kLabelMeasure = image::kAt82010FBC, kLabelScaleA = image::kAt82010F98,
                       kLabelScaleB = image::kAt82010FA0;
constexpr uint32_t kContextTexts = 0x0F00000F, kLabelText = 0x0F00001B, kLabelColour = 0xFFE38CFF;
constexpr uint32_t kFrameSprite = 20, kHighlightSprite = 21, kBarsSprite = 22, kGaugeSprite = 28;
constexpr uint32_t kEmptyPip = 29, kFullPip = 30;
constexpr uint32_t kSpriteDrawOffset = 112;  // SpriteElement's draw record

GuestPtr<SearchResultRow> Row(GuestAddress row) { return GuestPtr<SearchResultRow>(row); }
int32_t ResultsLanguage() { return flow::GetGameState()->textLanguage; }

GuestAddress Element(GuestAddress textures, uint32_t sprite, float x, float y, float depth, float a, float b) {
    return SpawnSpriteElementAt(textures, sprite, x, y, depth, a, b);
}

void SetDrawY(GuestAddress element, float y) {
    if (element != 0) StoreFloat(element + kSpriteDrawOffset + 4, y);
}

float HalfWidth(GuestPtr<SearchResultRow> r) { return float(int32_t(r->width) / 2); }

// Places text record `i` of the row: its top at y - height / 2, its left edge by the text's rule.
void PlaceText(GuestAddress row, uint32_t i) {
    GuestPtr<SearchResultRow> r = Row(row);
    GuestPtr<TextSprite> sprite(static_cast<GuestAddress>(r->texts[i]));
    if (!sprite) return;
    const float x = r->x, y = r->y, w = sprite->size[0], h = sprite->size[1];
    float left = 0.0f;
    switch (i) {
        case 0:
            left = x - HalfWidth(r) + LoadFloat(kGaugeInset);
            break;
        case 1:
            left = x - HalfWidth(r) + LoadFloat(kNameInset);
            break;
        default:
            left = x + HalfWidth(r) - LoadFloat(kGaugeInset) - w - LoadFloat(kRatingGap);
            break;
    }
    CallRegistered<&text::SetTextSpritePosition>(sprite, left, y - h * LoadFloat(kHalf));
}

void CreateText(GuestAddress row, uint32_t i, GuestAddress text) {
    GuestPtr<TextSprite> sprite(static_cast<GuestAddress>(Row(row)->texts[i]));
    if (!sprite || text == 0) return;
    CallRegistered<&text::CreateTextSprite>(sprite, text, 0.0f, 0.0f, LoadFloat(kTextZ), LoadFloat(kTextW),
                                            0xFFFFFFFFu);
}

}  // namespace

uint32_t LatencyBars(uint32_t ms) {
    if (ms > 250) return 1;
    if (ms > 200) return 2;
    if (ms > 100) return 3;
    if (ms > 70) return 4;
    return ms == 0 ? 0 : 5;
}

GuestAddress SpawnSearchResultRow(GuestAddress list, GuestAddress record) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!node) return 0;
    InitSearchResultRow(node.Address(), record, GuestPtr<SearchResultList>(list)->textures, 640, 0, 1040, 80);
    return node.Address();
}
GUEST_ROUTINE_AT(0x82198388, SpawnSearchResultRow);

// ---- the list ----------------------------------------------------------------------------------

namespace {

constexpr GuestAddress kPadRecords = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) +
                                     4;  // the first input word of pad 0, 136 bytes a pad
constexpr uint32_t kResultsPadRecordBytes = 136;
constexpr GuestAddress kInvitationAccepted =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, invitationPending);
constexpr GuestAddress kBackgroundX = image::kAt82003D10, kBackgroundY = image::kAt82003D0C,
                       kBackgroundDepth = image::kAt82003F2C;
constexpr GuestAddress kBackgroundWidth = image::kAt82003EA4, kBackgroundHeight = image::kAt82003EA0;
constexpr GuestAddress kArrowX = image::kArrowX, kUpArrowY = image::kUpArrowY, kDownArrowY = image::kAt8200E440;
constexpr uint32_t kBackgroundSprite = 18;
constexpr uint32_t kResultsPromptText = 0x0F00003C, kPromptB = 0x06000002, kPromptC = 0x06000001, kPromptD = 0x100000B1;

GuestPtr<SearchResultList> List(GuestAddress list) { return GuestPtr<SearchResultList>(list); }

uint32_t EntryCount(GuestPtr<SearchResultList> l) {
    const uint32_t begin = l->entriesBegin, end = l->entriesEnd;
    return end > begin ? (end - begin) / 4 : 0;
}

GuestAddress EntryAt(GuestPtr<SearchResultList> l, uint32_t i) {
    return i < EntryCount(l) ? Load32(l->entriesBegin + 4 * i) : 0;
}

GuestAddress SpawnArrow(GuestAddress list, GuestAddress yAt, int32_t orientation) {
    GuestPtr<SearchResultList> l = List(list);
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!node) return 0;
    GuestStackFrame frame(16);
    const GuestAddress place = frame.Take(16);
    StoreFloat(place, LoadFloat(kArrowX));
    StoreFloat(place + 4, LoadFloat(yAt));
    StoreFloat(place + 8, LayerDepth(100));
    StoreFloat(place + 12, 1.0f);
    return CallRegistered<&CreateArrowPair>(node.Address(), GuestAddress(l->textures), place, orientation);
}

void BlinkArrow(GuestAddress arrow, bool hidden, bool second) {
    if (arrow == 0) return;
    if (hidden) {
        CallRegistered<&SetIconPairVisible>(arrow, 0u);
    } else if (second) {
        CallRegistered<&ShowSecondPicture>(GuestPtr<SpriteGroup>(arrow));
    } else {
        CallRegistered<&ShowFirstPicture>(GuestPtr<SpriteGroup>(arrow));
    }
}

void CloseRow(GuestAddress row) {
    if (row != 0) Row(row)->close = 1;
}

}  // namespace

void LayoutSearchResultRows(GuestAddress list) {
    GuestPtr<SearchResultList> l = List(list);
    const uint32_t n = std::min(EntryCount(l), kSearchResultWindowRows);
    for (uint32_t i = 0; i < n; ++i)
        if (const GuestAddress row = l->rows[i]) Row(row)->y = float(190 + 85 * static_cast<int32_t>(i));
}
GUEST_ROUTINE_AT(0x82198410, LayoutSearchResultRows);

void UpdateSearchResultList(GuestAddress list) {
    GuestPtr<SearchResultList> l = List(list);
    CallRegistered<&DrawScreenHeaderAndPrompts>(0u, int32_t{5}, kResultsPromptText, kPromptB, kPromptC, kPromptD);
    const GuestAddress manager = online::GetOnlineManager();
    if (l->result != 2u) return;
    const GuestAddress pad = kPadRecords + kResultsPadRecordBytes * (static_cast<uint32_t>(l->pad) & 3);
    const uint32_t b = Load32(pad);
    const uint32_t n = EntryCount(l);
    if ((b & 0x40) != 0) {
        l->result = 0;
    } else if ((b & 0x200) != 0) {
        l->result = 1;
    } else if ((b & 0x4020) != 0 || Load8(kInvitationAccepted) != 0) {
        SetOperationResult1();
    } else if ((b & 0x100) != 0) {
        // The gamer card of the selected entry's host, when there is one.
        const GuestAddress record = EntryAt(l, static_cast<uint32_t>(int32_t(l->selected)));
        const GuestAddress host =
            record != 0 ? static_cast<GuestAddress>(GuestPtr<online::SessionRecord>(record)->host) : 0;
        if (host != 0) {
            GuestStackFrame frame(8);
            const GuestAddress xuid = frame.Take(8);
            Store64(xuid, GuestPtr<online::PeerEntry>(host)->xuid);
            CallRegistered<&online::ShowGamerCardForPlayer>(manager, uint32_t(l->pad), xuid);
        }
    }
    const int32_t top = int32_t(l->selected) - int32_t(l->cursor);
    if (n <= kSearchResultWindowRows) {
        CallRegistered<&SetIconPairVisible>(GuestAddress(l->upArrow), 0u);
        CallRegistered<&SetIconPairVisible>(GuestAddress(l->downArrow), 0u);
    } else {
        l->blink = l->blink + 1;
        const bool second = (l->blink & 0x20) != 0;
        BlinkArrow(l->upArrow, top == 0, second);
        BlinkArrow(l->downArrow, static_cast<uint32_t>(top) >= n - kSearchResultWindowRows, second);
    }
    const uint32_t d = Load32(pad + 8);
    if ((d & 0x3000) == 0 || n == 0) return;
    if ((d & 0x2000) != 0) {
        if (int32_t(l->selected) <= 0) return;
        const GuestAddress r = l->rows[std::clamp<int32_t>(l->cursor, 0, 4)];
        l->cursor = l->cursor - 1;
        l->selected = l->selected - 1;
        SetRowHighlight(r, 0);
        if (int32_t(l->cursor) < 0) {
            l->cursor = 0;
            CloseRow(l->rows[4]);
            for (uint32_t i = 4; i > 0; --i) l->rows[i] = l->rows[i - 1];
            l->rows[0] = SpawnSearchResultRow(list, EntryAt(l, static_cast<uint32_t>(int32_t(l->selected))));
            LayoutSearchResultRows(list);
        }
    } else {
        if (static_cast<uint32_t>(int32_t(l->selected)) >= n - 1) return;
        const GuestAddress r = l->rows[std::clamp<int32_t>(l->cursor, 0, 4)];
        l->cursor = l->cursor + 1;
        l->selected = l->selected + 1;
        SetRowHighlight(r, 0);
        if (int32_t(l->cursor) == 5) {
            l->cursor = 4;
            CloseRow(l->rows[0]);
            for (uint32_t i = 0; i < 4; ++i) l->rows[i] = l->rows[i + 1];
            l->rows[4] = SpawnSearchResultRow(list, EntryAt(l, static_cast<uint32_t>(int32_t(l->selected))));
            LayoutSearchResultRows(list);
        }
    }
    SetRowHighlight(l->rows[std::clamp<int32_t>(l->cursor, 0, 4)], 1);
}
GUEST_ROUTINE_AT(0x82198470, UpdateSearchResultList);

void EndSearchResultList(GuestAddress list) {
    GuestPtr<SearchResultList> l = List(list);
    if (const GuestAddress holder = l->textures) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        l->textures = 0;
    }
}
GUEST_ROUTINE_AT(0x821987A8, EndSearchResultList);

void StartSearchResultList(GuestAddress list) {
    GuestPtr<SearchResultList> l = List(list);
    GuestPtr<framework::TaskNode>(list)->wordC = 1;
    l->result = 2;
    l->textures =
        CallRegistered<&render::LoadTextureSet>(GuestAddress(l->textureData), uint32_t(l->textureBytes)).Address();
    const uint32_t n = std::min(EntryCount(l), kSearchResultWindowRows);
    for (uint32_t i = 0; i < n; ++i) l->rows[i] = SpawnSearchResultRow(list, EntryAt(l, i));
    LayoutSearchResultRows(list);
    if (EntryCount(l) >= 1) SetRowHighlight(l->rows[std::clamp<int32_t>(l->cursor, 0, 4)], 1);
    Element(l->textures, kBackgroundSprite, LoadFloat(kBackgroundX), LoadFloat(kBackgroundY),
            LoadFloat(kBackgroundDepth), LoadFloat(kBackgroundWidth), LoadFloat(kBackgroundHeight));
    l->upArrow = SpawnArrow(list, kUpArrowY, 0);
    l->downArrow = SpawnArrow(list, kDownArrowY, 2);
}
GUEST_ROUTINE_AT(0x82198800, StartSearchResultList);

GuestAddress CreateSearchResultList(GuestAddress node, int32_t pad, GuestAddress textureData, GuestAddress results,
                                    uint32_t textureBytes) {
    GuestPtr<SearchResultList> l(node);
    Store32(node, image::kSearchResultListDescriptor);
    l->entriesBegin = 0;
    l->entriesEnd = 0;
    l->entriesCapacity = 0;
    const uint32_t begin = results != 0 ? Load32(results) : 0, end = results != 0 ? Load32(results + 4) : 0;
    const uint32_t bytes = end > begin ? (end - begin) & ~3u : 0;
    if (bytes != 0) {
        const GuestAddress copy = platform::OperatorNew(bytes);
        if (copy != 0) {
            std::memmove(HostPtr(copy), HostPtr(begin), bytes);
            l->entriesBegin = copy;
            l->entriesEnd = copy + bytes;
            l->entriesCapacity = copy + bytes;
        }
    }
    l->pad = static_cast<uint32_t>(pad);
    l->textureData = textureData;
    l->textureBytes = textureBytes;
    return node;
}
GUEST_ROUTINE_AT(0x82198A10, CreateSearchResultList);

void DestroySearchResultList(GuestAddress list) {
    GuestPtr<SearchResultList> l = List(list);
    if (l->entriesBegin != 0u) platform::OperatorDelete(l->entriesBegin);
    l->entriesBegin = 0;
    l->entriesEnd = 0;
    l->entriesCapacity = 0;
    Store32(list, framework::kGenericTaskDescriptorAddress);
}
GUEST_ROUTINE_AT(0x82198A68, DestroySearchResultList);

void DeleteSearchResultList(GuestAddress list, uint32_t flags) {
    DestroySearchResultList(list);
    if ((flags & 1) != 0) {
        GuestPtr<framework::TaskNode> n(list);
        n->state = framework::kTaskStateFinish;
        n->command = uint16_t{framework::kTaskCommandEnd};
    }
}
GUEST_ROUTINE_AT(0x82198AC0, DeleteSearchResultList);

// ---- the rows' pieces --------------------------------------------------------------------------

GuestAddress CreatePipGauge(GuestAddress node, GuestAddress textures, GuestAddress place, int32_t count) {
    GuestPtr<PipGauge> g(node);
    Store32(node, kPipGaugeDescriptor);
    g->textures = textures;
    const float x = LoadFloat(place), y = LoadFloat(place + 4), depth = LoadFloat(place + 8);
    g->elements[0] =
        Element(textures, kGaugeSprite, x, y, depth, LoadFloat(kGaugeBaseWidth), LoadFloat(kGaugeBaseHeight));
    for (int32_t i = 0; i < 3; ++i) {
        const float xi = x - LoadFloat(kPipOffsetA) + LoadFloat(kPipOffsetB) + float(26 * i);
        g->elements[1 + i] = Element(textures, count > i ? kFullPip : kEmptyPip, xi, y, LayerDepth(100),
                                     LoadFloat(kPipWidth), LoadFloat(kPipHeight));
    }
    return node;
}
GUEST_ROUTINE_AT(0x82198B18, CreatePipGauge);

void SetPipGaugeY(GuestAddress gauge, int32_t y) {
    GuestPtr<PipGauge> g(gauge);
    for (uint32_t i = 0; i < 4; ++i) SetDrawY(g->elements[i], float(y));
}
GUEST_ROUTINE_AT(0x82198C70, SetPipGaugeY);

GuestAddress InitSearchResultRow(GuestAddress node, GuestAddress record, GuestAddress textures, int32_t x, int32_t y,
                                 int32_t width, int32_t height) {
    GuestPtr<SearchResultRow> r(node);
    Store32(node, image::kSearchResultRowDescriptor);
    std::memset(HostPtr(node + offsetof(SearchResultRow, barCount)), 0, 32);
    GuestPtr<online::SessionRecord> s(record);
    r->barCount = LatencyBars(static_cast<uint32_t>(s->roundTrip));
    r->contextValue = static_cast<uint32_t>(s->context0);
    r->pips = s->property2;
    r->property3 = static_cast<uint32_t>(s->property3);
    r->rating = s->rating;
    r->iconCode = s->locale;
    r->byteAC = 1;
    r->x = float(x);
    r->y = float(y);
    r->width = width;
    r->height = height;
    r->textures = textures;
    r->name = s->host != 0u ? static_cast<GuestAddress>(s->host) + offsetof(online::PeerEntry, name) : 0;
    return node;
}
GUEST_ROUTINE_AT(0x82198CB0, InitSearchResultRow);

void StartSearchResultRow(GuestAddress row) {
    GuestPtr<SearchResultRow> r = Row(row);
    GuestPtr<framework::TaskNode>(row)->wordC = 1;
    r->depth = LayerDepth(103);
    const GuestAddress tex = r->textures;
    const float x = r->x, y = r->y, half = HalfWidth(r);
    r->frame = Element(tex, kFrameSprite, x, y, r->depth, float(int32_t(r->width)), float(int32_t(r->height)));
    r->highlightElement = Element(tex, kHighlightSprite, x - half + LoadFloat(kHighlightInset), y, LayerDepth(102),
                                  LoadFloat(kHighlightWidth), LoadFloat(kHighlightHeight));
    const float d = LayerDepth(101);
    r->bars = Element(tex, kBarsSprite + std::min<uint32_t>(r->barCount, 5), x - half + LoadFloat(kBarsInset), y, d,
                      LoadFloat(kIconSize), LoadFloat(kIconSize));
    {
        GuestStackFrame frame(16);
        const GuestAddress place = frame.Take(16);
        StoreFloat(place, x - LoadFloat(kGaugeInset));
        StoreFloat(place + 4, y);
        StoreFloat(place + 8, d);
        StoreFloat(place + 12, 1.0f);
        const GuestAddress node = framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, 0, 0).Address();
        r->gauge = node != 0 ? CallRegistered<&CreatePipGauge>(node, tex, place, int32_t(r->pips)) : 0;
    }
    {
        GuestStackFrame frame(32);
        const GuestAddress place = frame.Take(16), size = frame.Take(16);
        StoreFloat(place, x + half - LoadFloat(kBarsInset));
        StoreFloat(place + 4, y);
        StoreFloat(place + 8, d);
        StoreFloat(place + 12, 1.0f);
        StoreFloat(size, LoadFloat(kIconSize));
        StoreFloat(size + 4, LoadFloat(kIconSize));
        StoreFloat(size + 12, 1.0f);
        r->icon = CallRegistered<&SpawnCodeIconElement>(tex, int32_t(r->iconCode), place, size);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        const GuestAddress record = platform::OperatorNew(sizeof(TextSprite));
        r->texts[i] = record;
        if (record == 0) continue;
        std::memset(HostPtr(record), 0, sizeof(TextSprite));
        CallRegistered<&text::InitTextSpriteParams>(GuestPtr<TextSprite>(record), row, uint32_t{1});
    }
    CreateText(row, 0, CallRegistered<&text::LookupText>(kContextTexts + r->contextValue, ResultsLanguage()));
    CreateText(row, 1, r->name);
    GuestStackFrame frame(32);
    const GuestAddress number = frame.Take(32);
    crt::sprintf(number, 32, kNumberFormat, int32_t(r->rating));
    CreateText(row, 2, number);
    for (uint32_t i = 0; i < 3; ++i) PlaceText(row, i);
}
GUEST_ROUTINE_AT(0x82198DD8, StartSearchResultRow);

void UpdateSearchResultRow(GuestAddress row) {
    GuestPtr<SearchResultRow> r = Row(row);
    const float y = r->y;
    if (const GuestAddress frame = r->frame) {
        StoreFloat(frame + kSpriteDrawOffset, r->x);
        StoreFloat(frame + kSpriteDrawOffset + 4, y);
        StoreFloat(frame + kSpriteDrawOffset + 8, r->depth);
        Store32(frame + kSpriteDrawOffset + 12, r->placeWord);
    }
    SetDrawY(r->highlightElement, y);
    SetDrawY(r->bars, y);
    SetDrawY(r->icon, y);
    if (r->gauge != 0u) SetPipGaugeY(r->gauge, ConvertToS32Saturating(y));
    if (r->close != 0) {
        framework::Scheduler()->current->command = uint16_t{framework::kTaskCommandEnd};
        return;
    }
    if (const GuestAddress h = r->highlightElement)
        Store8(h + kSpriteDrawOffset + offsetof(SpriteDrawRecord, visible), r->highlight != 0 ? 1 : 0);
    for (uint32_t i = 0; i < 3; ++i) PlaceText(row, i);
    const float d = LayerDepth(101);
    GuestStackFrame frame(64);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4), args = frame.Take(40, 8);
    const uint64_t a = DoubleSlot(LoadDouble(kLabelScaleA)), b = DoubleSlot(LoadDouble(kLabelScaleB));
    Store64(args, a);
    Store64(args + 8, b);
    Store64(args + 16, DoubleSlot(d));
    CallRegistered<&render::DebugTextExtentCounted>(w, h, kLabelMeasure, args, 3u);
    const GuestAddress label = CallRegistered<&text::LookupText>(kLabelText, ResultsLanguage());
    Store64(args, kLabelColour);
    Store64(args + 8, a);
    Store64(args + 16, b);
    Store64(args + 24, DoubleSlot(d));
    Store64(args + 32, label);
    CallRegistered<&render::DebugPrintAtCounted>(
        r->x + HalfWidth(r) - LoadFloat(kGaugeInset) - LoadFloat(w) * LoadFloat(kHalf), y + 1.0f, image::kLabelPrint,
        args, 5u);
}
GUEST_ROUTINE_AT(0x82199260, UpdateSearchResultRow);

void EndSearchResultRow(GuestAddress row) {
    GuestPtr<SearchResultRow> r = Row(row);
    for (uint32_t i = 0; i < 3; ++i) {
        const GuestAddress record = r->texts[i];
        if (record == 0) continue;
        CallRegistered<&text::DestroyTextSprite>(GuestPtr<TextSprite>(record));
        platform::OperatorDelete(record);
        r->texts[i] = 0;
    }
}
GUEST_ROUTINE_AT(0x82199550, EndSearchResultRow);

void SetRowHighlight(GuestAddress row, uint32_t value) {
    if (row != 0) Row(row)->highlight = static_cast<uint8_t>(value);
}
GUEST_ROUTINE_AT(0x82199590, SetRowHighlight);

}  // namespace game::frontend
