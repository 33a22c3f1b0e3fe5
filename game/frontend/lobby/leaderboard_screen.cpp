// The leaderboard screen.
// Departure: a screen whose board has no statistics slot (no manager or statistics object) draws its titles
// and stays; the name cell takes at most the row's 16 name bytes; a negative
// ring index is reduced into 0..299; the end frees the text sprite records
// it made (the console kept them).
#include "game/render/debugtext/debug_print.h"
#include "game/input/pad_state.h"
#include "game/frontend/lobby/leaderboard_screen.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/online/session/listener_list.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

using text::TextSprite;

namespace {

// Image data read at its address.
constexpr GuestAddress kTitleFormat = image::kTitleFormat, kSampleFormat = image::kSampleFormat,
                       kTitleScale = image::kTitleScale;
constexpr GuestAddress kSampleScale = image::kAt82006828, kProbeFormat = image::kProbeFormat,
                       kTextFormat = image::kAt8200552C;
constexpr GuestAddress kPairFormat = image::kAt820110AC;
constexpr GuestAddress kMargin = image::kAt8200DED4, kBoardLineGap = image::kAt8200091C,
                       kTableWidth = image::kTableWidth;
constexpr GuestAddress kTableBottom = image::kTableBottom, kSpriteInset = image::kAt82009E8C, kHalf = image::kHalf;
constexpr GuestAddress kSpriteDepth = image::kAt820068E8, kRankInset = image::kAt82000928,
                       kNameCentre = image::kAt8200DECC;
constexpr GuestAddress kNumberFormat = image::kAt8200E2C0, kNumberTrace = image::kNumberTrace,
                       kNameTrace = image::kAt820067C4;
constexpr GuestAddress kTitleStyle = image::kTitleStyle, kTitleStyleScale = image::kAt82006830,
                       kScaleFormat = image::kAt8200DE8C;
constexpr GuestAddress kBoardTitleWidth = image::kAt820075A0, kScaleMost = image::kAt82003F68,
                       kFilterTitleWidth = image::kFilterTitleWidth;
constexpr GuestAddress kBoardTitleX = image::kBoardTitleX, kFilterTitleX = image::kFilterTitleX,
                       kTitleY = image::kTitleY_10F3C;
constexpr GuestAddress kTitlePrint = image::kAt8200DE84, kStyleRestore = image::kAt8200A070,
                       kColumnStyle = image::kColumnStyle;
constexpr GuestAddress kColumnTitleY = image::kTwo,
                       kLoadingFormats[3] = {image::kLeaderboardLoadingFormat0, image::kLeaderboardLoadingFormat1,
                                             image::kLeaderboardLoadingFormat2};
constexpr GuestAddress kLoadingX = image::kLoadingX, kLoadingY = image::kLoadingY, kLoadingPrint = image::kLoadingPrint;
constexpr GuestAddress kCellStyle = image::kCellStyle, kFixedProbe = image::kAt82003C1B;
constexpr uint32_t kLoadingText = 0x0F000044, kEmptyText = 0x0F000045;
constexpr uint32_t kColumnTitleColour = 0xF16131FF;
constexpr GuestAddress kPadButtons = input::kPadTimeStateAddress + offsetof(input::PadTimeState, input) +
                                     12;  // the third word of pad record 0, 136 bytes a pad
constexpr uint32_t kUpKey = 0x2000, kDownKey = 0x1000;
constexpr int32_t kMoveSound = 17;
constexpr int32_t kRowsPerFetch = 100;
constexpr uint32_t kBoardRowsMost = 1u << 30;  // far beyond any board, far below overflow

// The header texts: buffer, its size, format, text ids.
struct HeaderText {
    GuestAddress buffer;
    uint32_t size;
    GuestAddress format;
    uint32_t first, second;
};
constexpr GuestAddress kBoardTitles = 0x82577AF0;   // 128 bytes a board
constexpr GuestAddress kFilterTitles = 0x82577A30;  // 64 bytes a filter
// The column titles' texts, 32 bytes each.
constexpr GuestAddress kColumnTitle0 = 0x82577890, kColumnTitle1 = 0x825778B0, kColumnTitle2 = 0x825778D0,
                       kColumnTitle3 = 0x825778F0;
constexpr HeaderText kHeaderTexts[] = {
    {kBoardTitles, 128, kTextFormat, 0x010000F8, 0},
    {kBoardTitles + 128, 128, kPairFormat, 0x010000F8, 0x0F000017},
    {kBoardTitles + 256, 128, kTextFormat, 0x0F00001A, 0},
    {kFilterTitles, 64, kTextFormat, 0x0F00001C, 0},
    {kFilterTitles + 64, 64, kTextFormat, 0x0F00001D, 0},
    {kFilterTitles + 128, 64, kTextFormat, 0x0F00001E, 0},
    {kColumnTitle0, 32, kTextFormat, 0x05000091, 0},
    {kColumnTitle1, 32, kTextFormat, 0x0F00004E, 0},
    {kColumnTitle2, 32, kTextFormat, 0x0F000051, 0},
    {kColumnTitle3, 32, kTextFormat, 0x0F00001B, 0},
};
constexpr GuestAddress kColumnTitles[3][3] = {{kColumnTitle0, kColumnTitle1, kColumnTitle2},
                                              {kColumnTitle0, kColumnTitle1, kColumnTitle2},
                                              {kColumnTitle0, kColumnTitle1, kColumnTitle3}};

GuestPtr<LeaderboardScreen> Screen(GuestAddress node) { return GuestPtr<LeaderboardScreen>(node); }
int32_t BoardLanguage() { return flow::GetGameState()->textLanguage; }

int32_t Reduce(int64_t v) {
    const int64_t r = v % online::kLeaderboardRingRows;
    return static_cast<int32_t>(r < 0 ? r + online::kLeaderboardRingRows : r);
}

void Print(GuestAddress format, std::initializer_list<uint64_t> values) {
    GuestStackFrame frame(48);
    const GuestAddress args = frame.Take(48, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8 * n++, v);
    CallRegistered<&render::DebugPrintCounted>(format, args, n);
}

void Measure(GuestAddress width, GuestAddress height, GuestAddress format, std::initializer_list<uint64_t> values) {
    GuestStackFrame frame(48);
    const GuestAddress args = frame.Take(48, 8);
    uint32_t n = 0;
    for (uint64_t v : values) Store64(args + 8 * n++, v);
    CallRegistered<&render::DebugTextExtentCounted>(width, height, format, args, n);
}

GuestPtr<TextSprite> CellSprite(GuestAddress node, uint32_t index) {
    return GuestPtr<TextSprite>(index < 30 ? static_cast<GuestAddress>(Screen(node)->texts[index]) : 0);
}

// Renders `text` into the cell's sprite and places it: `kind` 0 rank (right
// edge after the inset), 1 name (centred), 2 number (right-aligned in the column).
void PlaceCell(GuestAddress node, int32_t column, int32_t row, GuestAddress text, uint32_t kind) {
    if (column < 0 || column >= static_cast<int32_t>(kLeaderboardColumnsMost) || row < 0 || row >= kLeaderboardPageRows)
        return;
    GuestPtr<TextSprite> sprite = CellSprite(node, static_cast<uint32_t>(3 * row) + kind);
    if (!sprite) return;
    GuestPtr<LeaderboardScreen> s = Screen(node);
    CallRegistered<&text::CreateTextSprite>(sprite, text, 0.0f, 0.0f, LoadFloat(kSpriteDepth), 0.0f, 0xFFFFFFFFu);
    const float w = sprite->size[0], h = sprite->size[1];
    const float H = s->rowHeight, S = s->columnHeight[column], X = s->columnX[column], W = s->columnWidth[column];
    const float e = (H - S) * LoadFloat(kHalf) + H * float(row);
    const GuestAddress a = s->anchor;
    const float top =
        (a != 0 ? LoadFloat(a + 4) : 0.0f) + float(s->firstRowY) + ((H - h) * LoadFloat(kHalf) + (e - 1.0f));
    float left = 0.0f;
    switch (kind) {
        case 0:
            left = LoadFloat(kSpriteInset) + X + LoadFloat(kRankInset) - w;
            break;
        case 1:
            left = LoadFloat(kNameCentre) + X - w * LoadFloat(kHalf);
            break;
        default:
            left = LoadFloat(kSpriteInset) + X + W - w;
            break;
    }
    CallRegistered<&text::SetTextSpritePosition>(sprite, left, top);
}

void ResetTableSprites(GuestAddress node) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    const float ax = s->anchor != 0u ? LoadFloat(s->anchor) : 0.0f;
    for (uint32_t i = 0; i < 30; ++i) {
        GuestPtr<TextSprite> sprite = CellSprite(node, i);
        if (!sprite) continue;
        sprite->vector[0] = ax - LoadFloat(kSpriteInset);
        sprite->vector[1] = 0.0f;
        sprite->vector[2] = 0.0f;
        sprite->vector[3] = 1.0f;
    }
}

void RefreshRows(GuestAddress node, GuestAddress slot, int32_t rows) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    const int32_t base = static_cast<int32_t>(Load32(slot + offsetof(online::LeaderboardSlot, top)));
    const int32_t first = Reduce(int64_t{s->top} - base);
    GuestStackFrame frame(sizeof(online::RingEntrySummary));
    const GuestAddress summary = frame.Take(sizeof(online::RingEntrySummary));
    for (int32_t i = 0; i < std::min(rows, kLeaderboardPageRows); ++i) {
        online::ReadRing300Entry(summary, slot, first + i);
        CallVirtual<void>(node, 5, summary, i);  // the descriptor's row drawer (word +20)
    }
}

// Draws a looked-up text at the loading text's place, through one of the
// loading formats when `format` is not 0.
void DrawStatusText(GuestAddress node, GuestAddress format, uint32_t textId) {
    GuestStackFrame frame(256);
    GuestAddress buffer = frame.Take(256);
    const GuestAddress text = CallRegistered<&text::LookupText>(textId, BoardLanguage());
    if (format != 0) crt::sprintf(buffer, 256, format, text);
    else buffer = text;
    const GuestAddress a = Screen(node)->anchor;
    PrintDepthText((a != 0 ? LoadFloat(a) : 0.0f) + LoadFloat(kLoadingX), LoadFloat(kLoadingY), kLoadingPrint, buffer,
                   LayerDepth(51));
}

void DrawTitle(GuestAddress text, GuestAddress targetWidth, GuestAddress x) {
    GuestStackFrame frame(16);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    Measure(w, h, kTextFormat, {text});
    const float width = LoadFloat(w);
    const float scale = std::min(width != 0.0f ? LoadFloat(targetWidth) / width : 0.0f, LoadFloat(kScaleMost));
    Print(kScaleFormat, {1, 1, DoubleSlot(scale), DoubleSlot(LoadDouble(kTitleStyleScale)), 0xFFFFFFFFu});
    GuestStackFrame args(8);
    const GuestAddress slot = args.Take(8, 8);
    Store64(slot, text);
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(x), LoadFloat(kTitleY), kTitlePrint, slot, 1u);
}

void DrawTitleBlock(GuestAddress node) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    if (s->titleBlock != 0) {
        const uint64_t d = DoubleSlot(LoadDouble(kTitleStyleScale));
        const uint64_t d2 = DoubleSlot(LoadDouble(kTitleStyleScale + 8));
        Print(kTitleStyle, {d, d2});
        const uint64_t m = DoubleSlot(LoadDouble(kSampleScale));
        Print(kScaleFormat, {1, 1, m, m, 0xFFFFFFFFu});
        const uint32_t board = static_cast<uint32_t>(std::clamp<int32_t>(s->board, 0, 2));
        const uint32_t filter = static_cast<uint32_t>(std::clamp<int32_t>(s->filter, 0, 2));
        DrawTitle(kBoardTitles + 128 * board, kBoardTitleWidth, kBoardTitleX);
        DrawTitle(kFilterTitles + 64 * filter, kFilterTitleWidth, kFilterTitleX);
        Print(kStyleRestore, {m, m});
    }
    if (s->state == kBoardRequest) return;
    CallRegistered<&render::ResetDebugText>(0);
    Print(kColumnStyle,
          {DoubleSlot(LoadDouble(kTitleScale)), DoubleSlot(LoadDouble(kTitleScale + 8)), kColumnTitleColour});
    const GuestAddress a = s->anchor;
    const float ax = a != 0 ? LoadFloat(a) : 0.0f, ay = a != 0 ? LoadFloat(a + 4) : 0.0f;
    const int32_t n = std::clamp<int32_t>(s->columnCount, 0, kLeaderboardColumnsMost);
    for (int32_t i = 0; i < n; ++i) {
        const GuestAddress title = Load32(s->columns + 4 * static_cast<uint32_t>(i));
        if (title == 0) continue;
        const float x = ax + float(s->margin) + float(s->columnX[i]) + float(s->columnWidth[i]) * LoadFloat(kHalf);
        const float y = ay + float(s->probeHeight) * LoadFloat(kHalf) + float(s->lineGap) + LoadFloat(kColumnTitleY);
        CallRegistered<&render::DebugPrintAtStyledText>(x, y, title);
    }
}

}  // namespace

// ---- the ring cursor -------------------------------------------------------------------------

int32_t WrapRingIndex(GuestAddress, int32_t a, int32_t b) { return Reduce(int64_t{a} + b); }
GUEST_ROUTINE_AT(0x82196748, WrapRingIndex);

void AdvanceRingEnd(GuestAddress slot, int32_t count) {
    GuestPtr<online::LeaderboardSlot> s(slot);
    s->end = Reduce(int64_t{s->end} + count);
}
GUEST_ROUTINE_AT(0x82196780, AdvanceRingEnd);

void AdvanceRingStart(GuestAddress slot, int32_t count) {
    GuestPtr<online::LeaderboardSlot> s(slot);
    s->first = Reduce(int64_t{s->first} + count);
}
GUEST_ROUTINE_AT(0x821967E8, AdvanceRingStart);

void RetreatRingEnd(GuestAddress slot, int32_t count) {
    GuestPtr<online::LeaderboardSlot> s(slot);
    s->end = Reduce(int64_t{s->end} - count);
}
GUEST_ROUTINE_AT(0x82196850, RetreatRingEnd);

void RetreatRingStart(GuestAddress slot, int32_t count) {
    GuestPtr<online::LeaderboardSlot> s(slot);
    s->first = Reduce(int64_t{s->first} - count);
}
GUEST_ROUTINE_AT(0x821968C0, RetreatRingStart);

void LayoutLeaderboardColumns(GuestAddress node, GuestAddress titles, GuestAddress samples) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    s->columns = titles;
    s->columnCount = 0;
    s->columnX[0] = 0.0f;
    CallRegistered<&render::ResetDebugText>(0);
    GuestStackFrame frame(16);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    const uint64_t t1 = DoubleSlot(LoadDouble(kTitleScale)), t2 = DoubleSlot(LoadDouble(kTitleScale + 8));
    const uint64_t sm = DoubleSlot(LoadDouble(kSampleScale));
    uint32_t n = 0;
    float sum = 0.0f;
    for (; n < kLeaderboardColumnsMost; ++n) {
        const GuestAddress title = Load32(titles + 4 * n), sample = Load32(samples + 4 * n);
        if (title == 0 || sample == 0) break;
        Measure(w, h, kTitleFormat, {t1, t2, title});
        const float titleWidth = LoadFloat(w);
        Measure(w, h, kSampleFormat, {sm, sm, sample});
        const float width = std::max(titleWidth, LoadFloat(w));
        s->columnWidth[n] = width;
        s->columnHeight[n] = LoadFloat(h);
        sum += width;
    }
    s->columnCount = static_cast<int32_t>(n);
    if (n == 0) return;
    s->columnX[n - 1] = float(s->columnsWidth) - float(s->columnWidth[n - 1]);
    if (n < 2) return;
    const float gap = (float(s->columnsWidth) - sum) / float(n - 1);
    for (uint32_t i = 1; i + 1 < n; ++i) s->columnX[i] = float(s->columnX[i - 1]) + float(s->columnWidth[i - 1]) + gap;
}
GUEST_ROUTINE_AT(0x82196930, LayoutLeaderboardColumns);

void UpdateLeaderboardScreen(GuestAddress node) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    const GuestAddress manager = online::GetOnlineManager();
    GuestStackFrame frame(8);
    const GuestAddress countWord = frame.Take(4, 4);
    const GuestAddress slot =
        CallRegistered<&online::ForwardLinkField28>(manager, int32_t(s->board), int32_t(s->filter), countWord);
    // Departure: the board's row count and the own rank come from the statistics
    // service: a count past kBoardRowsMost is read as that many rows, and the
    // own rank's top row is held inside the board, so the table's arithmetic
    // stays in range (the console let it overflow).
    const int32_t total = static_cast<int32_t>(std::min<uint32_t>(Load32(countWord), kBoardRowsMost));
    const int32_t page = s->pageRows;
    if (total < page) {
        s->maxTop = 0;
        s->shown = total;
    } else {
        s->shown = page;
        s->maxTop = total - page;
    }
    if (s->active == 0u) return;
    DrawTitleBlock(node);
    if (slot == 0) return;
    GuestPtr<online::LeaderboardSlot> ring(slot);
    const int32_t held = online::RingRowCount(slot);
    const int32_t base = ring->top;
    const int32_t top = s->top, cursor = s->cursor, shown = s->shown;
    const int32_t offset = Reduce(int64_t{Reduce(int64_t{top} - base)} - ring->first);
    const int32_t slack = total >= page ? held - page : 0;

    switch (static_cast<uint32_t>(s->state)) {
        case kBoardRequest: {
            s->rankStart = 0;
            s->ringPosition = 0;
            s->rowCount = kRowsPerFetch;
            if (s->direction == 1) {
                s->rankStart = top + (s->firstLoad != 0 ? cursor : page) + 1;
                s->ringPosition = ring->end;
            } else {
                const int32_t position = Reduce(int64_t{ring->first} - kRowsPerFetch);
                s->rankStart = top - 99;
                s->ringPosition = position;
                if (top - 99 < 1) {
                    s->rankStart = 1;
                    s->rowCount = top;
                    s->ringPosition = position + kRowsPerFetch - top;
                }
            }
            s->state = kBoardLoading;
            s->loadFrames = 0;
            CallRegistered<&online::RequestManagerLeaderboardRows>(
                manager, int32_t(s->board), int32_t(s->filter), int32_t(s->rankStart), int32_t(s->ringPosition),
                uint32_t{s->firstLoad}, uint32_t{s->direction}, int32_t(s->rowCount));
            return;
        }
        case kBoardLoading:
        case kBoardLoadingOwn: {
            const uint32_t phase = (static_cast<uint32_t>(s->loadFrames) / 60) % 3;
            s->loadFrames = s->loadFrames + 1;
            DrawStatusText(node, kLoadingFormats[phase], kLoadingText);
            if (CallRegistered<&online::PollManagerLeaderboardRows>(manager, int32_t(s->board), int32_t(s->filter),
                                                                    int32_t(s->ringPosition),
                                                                    int32_t(s->rowCount)) == 0)
                return;
            if (s->state == kBoardLoading && s->firstLoad != 0 && s->filter == 2) {
                s->loadFrames = 0;
                s->state = kBoardLoadingOwn;
                CallRegistered<&online::RequestManagerLeaderboardFromOwnRank>(manager, int32_t(s->board), 2);
            } else {
                s->state = kBoardRowsIn;
            }
            return;
        }
        case kBoardRowsIn: {
            s->state = kBoardBrowsing;
            if (s->firstLoad != 0) s->top = std::clamp<int32_t>(ring->top, 0, total > 0 ? total - 1 : 0);
            if (total >= 1) {
                ResetTableSprites(node);
                Print(kCellStyle, {0xFFFFFFFFu});
                GuestStackFrame probe(16);
                const GuestAddress w = probe.Take(4, 4), h = probe.Take(4, 4);
                CallRegistered<&render::DebugTextExtentText>(w, h, kFixedProbe);
                int32_t rows = page;
                if (total - s->top < page) {
                    s->shown = total;
                    s->maxTop = 0;
                    rows = total - s->top;
                }
                RefreshRows(node, slot, rows);
            }
            if (s->firstLoad == 0) {
                const bool after = s->direction == 1;
                if (ring->first == ring->end) {
                    if (after) AdvanceRingStart(slot, kRowsPerFetch);
                    else RetreatRingEnd(slot, kRowsPerFetch);
                }
                if (after) AdvanceRingEnd(slot, kRowsPerFetch);
                else RetreatRingStart(slot, kRowsPerFetch);
            }
            s->firstLoad = 0;
            return;
        }
        case kBoardBrowsing:
            break;
        default:
            return;
    }

    // Browsing.
    if (total < 1) {
        DrawStatusText(node, 0, kEmptyText);
        return;
    }
    ResetTableSprites(node);
    if (s->pad == -1) return;
    const uint32_t buttons = Load32(kPadButtons + 136 * (static_cast<uint32_t>(s->pad) & 3));
    const bool up = (buttons & kUpKey) != 0, down = (buttons & kDownKey) != 0;
    if (!up && !down) return;
    auto sound = [] { CallRegistered<&sound::PlaySoundEffect>(kMoveSound, 0.0f); };
    bool refresh = false;
    if (up) {
        if (top == 0) {
            if (cursor > 0) {
                sound();
                s->cursor = cursor - 1;
            }
            return;
        }
        if (offset == 0) {
            if (cursor == 0) {
                s->direction = 0;
                s->state = kBoardRequest;
            } else {
                sound();
                s->cursor = cursor - 1;
            }
            return;
        }
        sound();
        if (cursor == 0) s->top = top - 1;
        else s->cursor = cursor - 1;
        refresh = true;
    }
    if (down) {
        const int32_t t = s->top, c = s->cursor;
        if (t >= s->maxTop) {
            const int32_t rows = std::min(total - t, shown);
            if (c + 1 < rows) {
                sound();
                s->cursor = c + 1;
            } else {
                s->cursor = rows - 1;
            }
            return;
        }
        if (offset + 1 <= slack) {
            sound();
            if (c + 1 <= shown - 1) {
                s->cursor = c + 1;
            } else {
                s->cursor = shown - 1;
                s->top = t + 1;
            }
            refresh = true;
        } else {
            if (c + 1 > shown - 1) {
                s->cursor = shown - 1;
                s->direction = 1;
                s->state = kBoardRequest;
            } else {
                sound();
                s->cursor = c + 1;
            }
            return;
        }
    }
    if (refresh) RefreshRows(node, slot, std::min(total - s->top, page));
}
GUEST_ROUTINE_AT(0x82196AF8, UpdateLeaderboardScreen);

// ---- construction, rows and the listener -----------------------------------------------------

void DrawRankCell(GuestAddress node, int32_t column, int32_t row, int32_t value) {
    Print(kNumberTrace, {static_cast<uint64_t>(int64_t{value})});
    GuestStackFrame frame(32);
    const GuestAddress buffer = frame.Take(32);
    crt::sprintf(buffer, 32, kNumberFormat, value);
    PlaceCell(node, column, row, buffer, 0);
}
GUEST_ROUTINE_AT(0x82197898, DrawRankCell);

void DrawNameCell(GuestAddress node, int32_t column, int32_t row, GuestAddress name) {
    GuestStackFrame frame(32);
    const GuestAddress buffer = frame.Take(32);
    // The platform's name: 16 bytes, terminated only when shorter.
    uint32_t n = 0;
    if (name != 0)
        while (n < 16 && Load8(name + n) != 0) {
            Store8(buffer + n, Load8(name + n));
            ++n;
        }
    while (n > 0 && Load8(buffer + n - 1) == ' ') --n;
    Store8(buffer + n, 0);
    Print(kNameTrace, {buffer});
    PlaceCell(node, column, row, buffer, 1);
}
GUEST_ROUTINE_AT(0x821979E8, DrawNameCell);

void DrawClampedNumberCell(GuestAddress node, int32_t column, int32_t row, int32_t value, int32_t low, int32_t high) {
    Print(kNumberTrace, {static_cast<uint64_t>(int64_t{value})});
    const int32_t clamped = value < low ? low : value > high ? high : value;
    GuestStackFrame frame(32);
    const GuestAddress buffer = frame.Take(32);
    crt::sprintf(buffer, 32, kNumberFormat, clamped);
    PlaceCell(node, column, row, buffer, 2);
}
GUEST_ROUTINE_AT(0x82197B78, DrawClampedNumberCell);

void EndLeaderboardScreen(GuestAddress node) {
    CallRegistered<&online::RemoveValueFromList>(online::GetOnlineManager(),
                                                 node + offsetof(LeaderboardScreen, listener));
    GuestPtr<LeaderboardScreen> s = Screen(node);
    for (uint32_t i = 0; i < 30; ++i) {
        const GuestAddress record = s->texts[i];
        if (record == 0) continue;
        CallRegistered<&text::DestroyTextSprite>(GuestPtr<TextSprite>(record));
        platform::OperatorDelete(record);
        s->texts[i] = 0;
    }
}
GUEST_ROUTINE_AT(0x82197CE0, EndLeaderboardScreen);

GuestAddress MatchLeaderboardRead(GuestAddress listener, int32_t board, int32_t filter) {
    if (static_cast<int32_t>(Load32(listener + 20)) == board && static_cast<int32_t>(Load32(listener + 24)) == filter)
        Store32(listener + 48, kBoardRowsIn);
    return listener;
}
GUEST_ROUTINE_AT(0x82197D50, MatchLeaderboardRead);

int32_t GetLeaderboardChildState(GuestAddress node) {
    const GuestAddress child = Screen(node)->child;
    return child != 0 ? static_cast<int32_t>(Load32(child + 24)) : -1;
}
GUEST_ROUTINE_AT(0x82197D78, GetLeaderboardChildState);

void CloseLeaderboardChild(GuestAddress node) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    s->active = 0;
    if (s->child != 0u) CallRegistered<&frontend::RequestObjectClose>(GuestAddress(s->child));
}
GUEST_ROUTINE_AT(0x82197D98, CloseLeaderboardChild);

uint32_t IsLeaderboardLoading(GuestAddress node) {
    const uint32_t state = Screen(node)->state;
    return state == kBoardLoading || state == kBoardLoadingOwn ? 1 : 0;
}
GUEST_ROUTINE_AT(0x82197DB8, IsLeaderboardLoading);

void ShowLeaderboardGamerCard(GuestAddress node) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    const GuestAddress manager = online::GetOnlineManager();
    GuestStackFrame frame(48);
    const GuestAddress countWord = frame.Take(4, 4);
    const GuestAddress slot =
        CallRegistered<&online::ForwardLinkField28>(manager, int32_t(s->board), int32_t(s->filter), countWord);
    if (slot == 0 || static_cast<int32_t>(Load32(countWord)) <= 0) return;
    const int32_t p = Reduce(int64_t{s->top} - static_cast<int32_t>(GuestPtr<online::LeaderboardSlot>(slot)->top));
    const GuestAddress summary = frame.Take(sizeof(online::RingEntrySummary));
    online::ReadRing300Entry(summary, slot, p + s->cursor);
    const GuestAddress xuid = frame.Take(8);
    Store64(xuid, Load64(summary + offsetof(online::RingEntrySummary, xuid)));
    CallRegistered<&online::ShowGamerCardForPlayer>(manager, static_cast<uint32_t>(int32_t(s->pad)), xuid);
}
GUEST_ROUTINE_AT(0x82197DE0, ShowLeaderboardGamerCard);

void DrawLeaderboardRow(GuestAddress node, GuestAddress summary, int32_t row) {
    GuestPtr<online::RingEntrySummary> e(summary);
    DrawRankCell(node, 0, row, static_cast<int32_t>(e->rank));
    DrawNameCell(node, 1, row, e->name);
    DrawClampedNumberCell(node, 2, row, static_cast<int32_t>(e->rating), 0, kLeaderboardRatingMost);
}
GUEST_ROUTINE_AT(0x82197E98, DrawLeaderboardRow);

GuestAddress ConstructLeaderboardScreen(GuestAddress node, int32_t board, int32_t filter, GuestAddress anchor,
                                        GuestAddress titles, GuestAddress samples) {
    GuestPtr<LeaderboardScreen> s = Screen(node);
    s->listener = kBaseListenerVtable;
    s->board = board;
    Store32(node, image::kLeaderboardScreenDescriptor);
    s->filter = filter;
    s->anchor = anchor;
    s->listener = image::kLeaderboardListenerTable;
    GuestPtr<framework::TaskNode>(node)->wordC = 1;
    s->maxTop = 0;
    s->pad = -1;
    s->pageRows = kLeaderboardPageRows;
    s->firstLoad = 1;
    s->direction = 1;
    s->loadFrames = 0;
    for (const HeaderText& t : kHeaderTexts) {
        const GuestAddress first = CallRegistered<&text::LookupText>(t.first, BoardLanguage());
        if (t.second != 0) {
            const GuestAddress second = CallRegistered<&text::LookupText>(t.second, BoardLanguage());
            crt::sprintf(t.buffer, t.size, t.format, first, second);
        } else {
            crt::sprintf(t.buffer, t.size, t.format, first);
        }
    }
    GuestStackFrame frame(16);
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    const uint64_t d = DoubleSlot(LoadDouble(kTitleScale));
    Measure(w, h, kProbeFormat, {d, d, kColumnTitle2, kColumnTitle1});
    for (uint32_t b = 0; b < 3; ++b)
        for (uint32_t c = 0; c < 3; ++c) Store32(kLeaderboardColumnDescriptors + 48 * b + 4 * c, kColumnTitles[b][c]);
    s->probeHeight = LoadFloat(h);
    s->tableWidth = LoadFloat(kTableWidth);
    s->columnsWidth = LoadFloat(kTableWidth);
    s->margin = LoadFloat(kMargin);
    s->float148 = LoadFloat(kMargin);
    s->lineGap = LoadFloat(kBoardLineGap);
    s->firstRowY = 2.0f * float(s->lineGap) + float(s->probeHeight);
    s->tableHeight = LoadFloat(kTableBottom) - float(s->lineGap) - float(s->probeHeight) - float(s->margin);
    LayoutLeaderboardColumns(node, titles, samples);
    s->active = 1;
    s->state = kBoardRequest;
    s->rowHeight = float(s->tableHeight) / float(int32_t(s->pageRows));
    CallRegistered<&online::ToggleValueInList>(online::GetOnlineManager(),
                                               node + offsetof(LeaderboardScreen, listener));
    const float ax = anchor != 0 ? LoadFloat(anchor) : 0.0f;
    for (uint32_t i = 0; i < 30; ++i) {
        const GuestAddress record = platform::OperatorNew(sizeof(TextSprite));
        s->texts[i] = record;
        if (record == 0) continue;
        std::memset(HostPtr(record), 0, sizeof(TextSprite));
        CallRegistered<&text::InitTextSpriteParams>(GuestPtr<TextSprite>(record), node, uint32_t{1});
        GuestPtr<TextSprite> sprite(record);
        sprite->vector[0] = ax - LoadFloat(kSpriteInset);
        sprite->vector[1] = 0.0f;
        sprite->vector[2] = 0.0f;
        sprite->vector[3] = 1.0f;
    }
    const GuestAddress countWord = frame.Take(4, 4);
    const GuestAddress slot =
        CallRegistered<&online::ForwardLinkField28>(online::GetOnlineManager(), board, filter, countWord);
    if (slot != 0) online::ClearRingCursor(slot);
    return node;
}
GUEST_ROUTINE_AT(0x82197F00, ConstructLeaderboardScreen);

void DeleteLeaderboardListener(GuestAddress listener, uint32_t flags) {
    const GuestAddress node = listener - offsetof(LeaderboardScreen, listener);
    Screen(node)->listener = kBaseListenerVtable;
    Store32(node, framework::kGenericTaskDescriptorAddress);
    if ((flags & 1) != 0) {
        GuestPtr<framework::TaskNode> n(node);
        n->state = framework::kTaskStateFinish;
        n->command = uint16_t{framework::kTaskCommandEnd};
    }
}
GUEST_ROUTINE_AT(0x821982E0, DeleteLeaderboardListener);

GuestAddress CreateLeaderboardScreen(GuestAddress node, GuestAddress anchor, int32_t, int32_t board, int32_t filter) {
    const uint32_t b = static_cast<uint32_t>(std::clamp<int32_t>(board, 0, 2));
    ConstructLeaderboardScreen(node, board, filter, anchor, kLeaderboardColumnDescriptors + 48 * b,
                               kLeaderboardColumnDescriptors + 24 + 48 * b);
    Store32(node, image::kDerivedLeaderboardDescriptor);
    Screen(node)->listener = image::kLeaderboardListenerTable;
    return node;
}
GUEST_ROUTINE_AT(0x82198320, CreateLeaderboardScreen);

}  // namespace game::frontend
