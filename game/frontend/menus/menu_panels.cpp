// The highlight bar, the screen manager, placing a page and the screens'
// panel frames.
#include "game/frontend/menus/menu_panels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/flow/move_list/move_list_draw.h"
#include "game/frontend/menus/object_lists.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/draw/panels.h"

namespace game::frontend {

using namespace menu;
using framework::Float4;

namespace {

void SetFloat4(GuestPtr<Float4> v, float x, float y, float z, float w) {
    v->x = x;
    v->y = y;
    v->z = z;
    v->w = w;
}

// Fills a screen's panel record: the rectangle, the depth of its id and the
// frame's colours with alpha `alpha` on the four fill colours.
void FillPanelRecord(GuestPtr<ScreenPanelRecord> r, float left, float top, float width, float height, int32_t id,
                     float alpha) {
    r->x = left;
    r->y = top;
    r->z = ScreenPanelDepth(id);
    r->widthReduction = width;
    r->heightReduction = height;
    r->w = 1.0f;
    r->h = 1.0f;
    const float green = LoadFloat(kPanelGreen), blue = LoadFloat(kPanelBlue);
    GuestPtr<Float4> fill(r.Address() + offsetof(ScreenPanelRecord, fillColours));
    SetFloat4(fill + 0, 0.0f, 0.0f, 0.0f, alpha);
    SetFloat4(fill + 1, 0.0f, 0.0f, 0.0f, alpha);
    SetFloat4(fill + 2, 0.0f, green, blue, alpha);
    SetFloat4(fill + 3, 0.0f, green, blue, alpha);
    SetFloat4(GuestPtr<Float4>(r.Address() + offsetof(ScreenPanelRecord, frameColour)), 1.0f, 1.0f, 1.0f, 1.0f);
}

bool CentredPlacement(GuestPtr<ScreenDescriptor> d) { return d && (d->placementKind == 1u || d->placementKind == 3u); }

}  // namespace

float ScreenPanelDepth(int32_t id) {
    float steps = 1.0f + static_cast<float>(16 - id);
    return __builtin_fmaf(steps, LoadFloat(image::kDepthStep), LoadFloat(kDepthBase));
}

void DrawPulsingScreenQuad(float x, float y, float z, float width, float height, uint32_t mode, GuestAddress colour) {
    float t = static_cast<float>(input::PadTime()->frameCounter.get());
    float phase = LoadFloat(image::kAt82006910) * t;
    float s = framework::AngleSin(phase);
    float sweep = x + __builtin_fmaf(s, LoadFloat(image::kAt82003F90) * width, LoadFloat(kHalf) * width);
    float r, g, b;
    if (colour != 0) {
        r = LoadFloat(colour), g = LoadFloat(colour + 4), b = LoadFloat(colour + 8);
    } else {
        r = g = b = LoadFloat(kGreyLevel);
    }
    const float ends = LoadFloat(kZero), middle = LoadFloat(kOne);
    GuestStackFrame frame(12 * sizeof(Float4));
    GuestPtr<Float4> p = frame.Alloc<Float4>(6);
    GuestPtr<Float4> c = frame.Alloc<Float4>(6);
    const float xs[6] = {x, x, sweep, sweep, x + width, x + width};
    const float ys[6] = {y, y + height, y, y + height, y, y + height};
    const float as[6] = {ends, ends, middle, middle, ends, ends};
    for (int i = 0; i < 6; ++i) {
        SetFloat4(p + i, xs[i], ys[i], z, middle);
        SetFloat4(c + i, r, g, b, as[i]);
    }
    render::DrawPolygonFloatColours(6, p, c, mode, 1.0f);
}
GUEST_ROUTINE_AT(0x82102518, DrawPulsingScreenQuad);

void CloseAllScreens(int32_t set) {
    GuestAddress controlling = flow::GetGameState()->controllingPlayer;
    if (controlling != 0) CallRegistered<&frontend::ClassifyRecordKind>(GuestAddress(controlling));
    if (set != Screens()->screenSetId) SetAllScreensState512();
    Screens()->screenSetId = set;
}
GUEST_ROUTINE_AT(0x82102738, CloseAllScreens);

void CloseScreenByIdB(int32_t id) { CloseScreenById(id); }
GUEST_ROUTINE_AT(0x82102798, CloseScreenByIdB);

float GetScreenDepthById(int32_t id) {
    if (NoScreenOpen()) return 0.0f;
    if (id < 1) return ScreenPanelDepth(id);
    GuestAddress node = Screens()->top.Address();
    for (int32_t i = 0; i < kScreenSearchDepth && IsScreenNode(node); ++i) {
        if (WorkOf(node)->screenId == id) return ScreenPanelDepth(id);
        node = WorkOf(node)->below.Address();
    }
    return 0.0f;
}
GUEST_ROUTINE_AT(0x821027A0, GetScreenDepthById);

float GetTopScreenDepth() {
    if (NoScreenOpen()) return 0.0f;
    return GetScreenDepthById(TopWork()->screenId) - LoadFloat(kDepthLift);
}
GUEST_ROUTINE_AT(0x82102840, GetTopScreenDepth);

void UpdateScreenManager(GuestPtr<framework::TaskNode>) {
    FitPageWidthsToText();
    GuestPtr<ScreenManagerBlock> block = Screens();
    if (NoScreenOpen()) {
        if (block->closingWord == 16u) block->closingWord = 0;
        block->closeRefused = 0;
        return;
    }
    uint32_t back = 0;
    if (block->padRecord != 0u) {
        std::memcpy(block->padCopy, HostPtr(block->padRecord), sizeof block->padCopy);
        back = Load32(kScreenPadCopyAddress + 4) & kMenuBack;
    }
    GuestPtr<ScreenDescriptor> top = DescriptorOf(block->top.Address());
    if (!top) return;
    const uint32_t flags = top->flags;
    block->topLocked = (flags & kPageLocked) != 0u ? 1u : 0u;
    if (back != 0) {
        bool keptAlone = (flags & kPageKeepsLastScreen) != 0u && block->openCount == 1;
        if (!keptAlone && (flags & kPageLocked) == 0u && top->state == kScreenActive)
            CloseScreenById(block->openCount - 1);
    }
    uint32_t state = top->state;
    if (state == kScreenClosing || state == kScreenClosingTransition)
        input::ClearAndPollPads(SecondScreens()->padRecord);
}
GUEST_ROUTINE_AT(0x82102898, UpdateScreenManager);

void StartScreenManager(GuestAddress parent, GuestAddress padRecord) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(GuestPtr<framework::TaskNode>(parent), 0, -1, image::kScreenManagerTaskName, 0,
                             GUEST_ADDRESS_OF(UpdateScreenManager), 0);
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ScreenManagerBlock> block = Screens();
    block->end = node;
    block->top = node;
    if (padRecord != 0) std::memcpy(block->padCopy, HostPtr(padRecord), sizeof block->padCopy);
    block->startRecord = padRecord;
    block->wordB8 = 1;
    block->padRecord = 0;
    block->closingWord = 0;
    block->wordA0 = 0;
    block->wordA4 = 0;
    block->wordCC = 0;
    block->word15C = 0;
    block->word158 = -1;
}
GUEST_ROUTINE_AT(0x821029B8, StartScreenManager);

void PlaceMenuScreen(GuestPtr<ScreenWork> screen, GuestPtr<ScreenDescriptor> page, GuestPtr<ScreenWork> link) {
    screen->descriptor = page;
    page->state = kScreenOpening;
    const float lineHeight = RowHeightFor(page->flags);
    int32_t rows = 0;
    while (page->entries != 0u && rows < kMaxMenuRows &&
           Load32(page->entries + static_cast<uint32_t>(rows) * sizeof(MenuEntry)) != kRowEnd)
        ++rows;
    const GuestAddress below = link->below.Address();
    const uint32_t kind = page->placementKind;
    const bool onScreen = IsScreenNode(below);
    float x = page->anchorX, y = page->anchorY;
    if (onScreen && (kind == 2 || kind == 4 || kind == 5 || kind == 6)) {
        x = x + WorkOf(below)->x;
        y = kind == 6 ? __builtin_fmaf(-static_cast<float>(rows), lineHeight, y) : y + WorkOf(below)->y;
    }
    screen->x = x;
    screen->y = y;
    screen->panelWidth = page->width.get();
    screen->panelHeight = page->height.get();
    if (kind == 4) {
        MeasureMenuScreen(screen, 0);
        screen->x = x - screen->panelWidth;
    } else if (kind == 5) {
        if (onScreen) screen->x = x + WorkOf(below)->panelWidth;
    } else if (kind == 6) {
        MeasureMenuScreen(screen, 0);
        screen->y = y - screen->panelHeight;
        screen->x = x - screen->panelWidth;
    }
    screen->currentWidth = 0.0f;
    screen->currentHeight = 0.0f;
}
GUEST_ROUTINE_AT(0x82102A80, PlaceMenuScreen);

void DrawGrowingScreenPanel(GuestPtr<ScreenWork> screen) {
    const float half = LoadFloat(kHalf);
    float cx = screen->x, cy = screen->y;
    if (!CentredPlacement(screen->descriptor)) {
        cx = __builtin_fmaf(half, screen->panelWidth, cx);
        cy = __builtin_fmaf(half, screen->panelHeight, cy);
    }
    const float w = screen->currentWidth, h = screen->currentHeight;
    GuestStackFrame frame(sizeof(ScreenPanelRecord));
    GuestPtr<ScreenPanelRecord> record = frame.Alloc<ScreenPanelRecord>();
    FillPanelRecord(record, __builtin_fmaf(-half, w, cx), __builtin_fmaf(-half, h, cy), w, h, screen->screenId, 1.0f);
    render::DrawFramedPanel(record, 0, 0);
}
GUEST_ROUTINE_AT(0x82102C38, DrawGrowingScreenPanel);

void DrawScreenCursorBar(GuestPtr<ScreenWork> screen, float x, float y) {
    const float width = screen->panelWidth - LoadFloat(image::kAt8200092C) - LoadFloat(kSpacerScale);
    const float height = screen->rowHeight - 1.0f;
    const float depth = ScreenPanelDepth(screen->screenId) - LoadFloat(image::kCursorBarDepthOffset);
    DrawPulsingScreenQuad(x - 1.0f, y - 1.0f, depth, width, height, 2, 0);
}
GUEST_ROUTINE_AT(0x82102D78, DrawScreenCursorBar);

// ---- panel frames of the screen task ----------------------------------------------

uint32_t RunScreenOpening(GuestPtr<ScreenWork> screen) {
    const uint32_t kind = screen->openKind;
    uint32_t result = 1;
    if ((kind & 0x1) != 0) {
        const float fullW = screen->panelWidth, fullH = screen->panelHeight, rate = screen->openRate;
        float w = screen->currentWidth + rate;
        float h = __builtin_fmaf(fullH / fullW, rate, screen->currentHeight);
        if (w < fullW && h < fullH) {
            screen->currentWidth = w;
            screen->currentHeight = h;
        } else {
            screen->currentWidth = fullW;
            screen->currentHeight = fullH;
            result = 0;
        }
    }
    if ((kind & 0xE) != 0) result = 0;
    DrawGrowingScreenPanel(screen);
    return result;
}
GUEST_ROUTINE_AT(0x82104738, RunScreenOpening);

uint32_t RunScreenClosing(GuestPtr<ScreenWork> screen) {
    uint32_t result = 1;
    switch (screen->closeKind) {
        case 1: {
            const float fullW = screen->panelWidth, fullH = screen->panelHeight, rate = screen->closeRate;
            float w = screen->currentWidth - rate;
            float h = __builtin_fmaf(-(fullH / fullW), rate, screen->currentHeight);
            if (w > 0.0f && h > 0.0f) {
                screen->currentWidth = w;
                screen->currentHeight = h;
            } else {
                screen->currentWidth = 0.0f;
                screen->currentHeight = 0.0f;
                result = 0;
            }
            break;
        }
        case 2:
            screen->panelWidth = 0.0f;
            screen->panelHeight = 0.0f;
            result = 0;
            break;
        case 4:
        case 8:
            result = 0;
            break;
        default:
            break;
    }
    DrawGrowingScreenPanel(screen);
    return result;
}
GUEST_ROUTINE_AT(0x821047E8, RunScreenClosing);

void DrawScreenPanel(GuestPtr<ScreenWork> screen) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    const float half = LoadFloat(kHalf);
    const float w = screen->panelWidth, h = screen->panelHeight;
    float left = screen->x, top = screen->y;
    if (CentredPlacement(d)) {
        left = __builtin_fmaf(-half, w, left);
        top = __builtin_fmaf(-half, h, top);
    }
    const bool translucent = d && (d->flags & kPageTranslucent) != 0u;
    GuestStackFrame frame(sizeof(ScreenPanelRecord));
    GuestPtr<ScreenPanelRecord> record = frame.Alloc<ScreenPanelRecord>();
    FillPanelRecord(record, left, top, w, h, screen->screenId, translucent ? LoadFloat(kGreyLevel) : 1.0f);
    const uint32_t m = translucent ? 1u : 0u;
    render::DrawFramedPanel(record, m, static_cast<int32_t>(m));
}
GUEST_ROUTINE_AT(0x821048A0, DrawScreenPanel);

}  // namespace game::frontend
