// Sprite elements, icon elements and layer depths.
#include "game/frontend/lobby/screen_elements.h"

#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/list_records.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

constexpr GuestAddress kLayerDepthStep = image::kAt82000958;
constexpr GuestAddress kLayerDepthBase = image::kAt82006938;

// Sprite index by icon code 0..59 (codes without a picture: kNoIconSprite).
constexpr uint8_t N = kNoIconSprite;
constexpr uint8_t kIconSprites[60] = {
    N,  76, 34, 39, 78, 40, 41, N,  35, 31, 61, 36, 37, N,  43, 49, 44, 45, 46, 47,
    48, 50, 64, 42, 51, 65, 52, 73, 66, N,  53, 67, 68, N,  N,  N,  N,  32, 69, 54,
    55, 79, N,  38, 56, 57, N,  58, 59, 74, 62, 70, N,  60, 71, 75, 72, 63, 33, 77,
};

}  // namespace

float LayerDepth(int32_t layer) {
    return static_cast<float>(static_cast<float>(layer) * LoadFloat(kLayerDepthStep) + LoadFloat(kLayerDepthBase));
}
GUEST_ROUTINE_AT(0x82191BB0, LayerDepth);

GuestAddress SpawnSpriteElement(GuestAddress holder, uint32_t sprite, GuestAddress place, GuestAddress size,
                                float alpha) {
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, kSpriteElementFlags, 0,
                                                   image::kSpriteElementSpawnName, 0, 0, 0);
    if (!node) return 0;
    GuestPtr<SpriteElement> e(node.Address());
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    e->word50 = 0;
    e->word54 = 1;
    e->half58 = 1;
    e->byte5A = 1;
    e->byte5B = 0;
    e->record = GuestPtr<SpriteDrawRecord>(node.Address() + offsetof(SpriteElement, draw));
    e->drawClass = kSpriteDrawClass;
    e->holder = GuestPtr<render::TextureSetHolder>(holder);
    e->sprite = static_cast<uint8_t>(sprite);
    e->byte69 = 1;
    e->byte6A = 1;
    e->byte6D = 1;
    SpriteDrawRecord& r = e->draw;
    r.x = LoadFloat(place);
    r.y = LoadFloat(place + 4);
    r.depth = LoadFloat(place + 8);
    r.colour = 0xFFFFFF00u | static_cast<uint32_t>(ConvertToS32Saturating(alpha * framework::ColourFullScale()));
    const float half = LoadFloat(image::kHalf);
    r.halfWidth = half * LoadFloat(size);
    r.halfHeight = half * LoadFloat(size + 4);
    r.scale38 = 1.0f;
    r.scale40 = 1.0f;
    r.scale44 = 1.0f;
    r.byte4B = 0;
    r.visible = 1;
    r.mirror = 0;
    r.word50 = 1;
    r.modeId = static_cast<uint32_t>(int32_t(flow::GetModeControl()->currentMode));
    return node.Address();
}
GUEST_ROUTINE_AT(0x821918A0, SpawnSpriteElement);

GuestAddress SpawnSpriteElementAt(GuestAddress holder, uint32_t sprite, float x, float y, float depth, float width,
                                  float height) {
    GuestStackFrame frame(32);
    const GuestAddress place = frame.Take(16), size = frame.Take(16);
    StoreFloat(place, x);
    StoreFloat(place + 4, y);
    StoreFloat(place + 8, depth);
    StoreFloat(place + 12, 1.0f);
    StoreFloat(size, width);
    StoreFloat(size + 4, height);
    StoreFloat(size + 12, 1.0f);
    return CallRegistered<&SpawnSpriteElement>(holder, sprite, place, size, 1.0f);
}

uint8_t IconCodeSprite(int32_t code) {
    return code >= 0 && code < static_cast<int32_t>(std::size(kIconSprites)) ? kIconSprites[code] : kNoIconSprite;
}

GuestAddress SpawnCodeIconElement(GuestAddress holder, int32_t code, GuestAddress place, GuestAddress size) {
    return SpawnSpriteElement(holder, IconCodeSprite(code), place, size, 1.0f);
}
GUEST_ROUTINE_AT(0x821919E8, SpawnCodeIconElement);

void SetSpriteElementVisible(GuestAddress element, uint32_t visible) {
    // Departure: unlike the console, which followed the word even when the
    // spawn had found no node: an absent element is skipped.
    if (element == 0) return;
    GuestPtr<SpriteElement>(element)->draw.visible = static_cast<uint8_t>(visible);
}

void RefreshLobbyListCursors() {
    for (int32_t slot : kLobbyListSlots) CallRegistered<&frontend::RefreshListCursor>(slot);
}
GUEST_ROUTINE_AT(0x82191ED8, RefreshLobbyListCursors);

namespace {

constexpr GuestAddress kHeaderStyleFormat = image::kAt82006900, kHeaderStyleDouble = image::kHeaderStyleDouble;
constexpr GuestAddress kHeaderBarY = image::kHeaderBarY, kHeaderBarDepth = image::kAt820067AC,
                       kHeaderBarWidth = image::kAt82003EA4, kHeaderBarHeight = image::kAt820068E8,
                       kHeaderBarAlpha = image::kAt82003F68;
constexpr GuestAddress kTitleStyleFormat = image::kTitleStyleFormat, kTitleFormat = image::kAt8200552C;
constexpr GuestAddress kTitleX = image::kAt82000928, kTitleY = image::kTitleY;
constexpr GuestAddress kPromptRowRight = image::kAt820068A8, kPromptRowY = image::kPromptRowY;  // the second a double
constexpr uint32_t kBackPromptText = 0x100000B1;

struct PromptLayout {
    GuestAddress measure, print;
};
constexpr PromptLayout kPromptLayouts[6] = {{image::kAt8200686C, image::kAt8200685C},
                                            {image::kPromptLayout1Extent, image::kPromptLayout1Format},
                                            {image::kAt820068AC, image::kAt8200688C},
                                            {image::kPromptLayout3Extent, image::kPromptLayout3Format},
                                            {image::kPromptLayout4Extent, image::kPromptLayout4Format},
                                            {image::kPromptLayout5Extent, image::kPromptLayout5Format}};

}  // namespace

void DrawScreenHeaderAndPrompts(uint32_t title, int32_t layout, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (frontend::HudLayout()->textEnable == 0u) return;
    const int32_t language = int32_t(flow::GetGameState()->textLanguage);
    const auto lookup = [&](uint32_t id) { return CallRegistered<&text::LookupText>(id, language); };
    GuestStackFrame frame(96);
    const GuestAddress args = frame.Take(56, 8);
    const GuestAddress colour = frame.Take(16, 16);
    const GuestAddress titleText = lookup(title);
    Store64(args, Load64(kHeaderStyleDouble));
    CallRegistered<&render::DebugPrintCounted>(kHeaderStyleFormat, args, 1u);
    CallRegistered<&render::SetCommandListMode>(int32_t{0});
    *GuestPtr<framework::Float4>(colour) = framework::Float4{0.0f, 0.0f, 0.0f, LoadFloat(kHeaderBarAlpha)};
    CallRegistered<&render::DrawScreenRectColour>(0.0f, LoadFloat(kHeaderBarY), LoadFloat(kHeaderBarDepth),
                                                  LoadFloat(kHeaderBarWidth), LoadFloat(kHeaderBarHeight),
                                                  GuestPtr<framework::Float4>(colour), uint32_t{0});
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
    Store64(args, static_cast<uint64_t>(int64_t{-1}));
    CallRegistered<&render::DebugPrintCounted>(kTitleStyleFormat, args, 1u);
    // The title at the text's normal line height (the image holds no height
    // of its own for it).
    CallRegistered<&text::SetTextLineHeight>(text::g_textImageData.defaultLineHeight);
    if (titleText != 0)
        CallGuest<float>(kRegisteredEntry<&text::DrawTextLines>.address, LoadFloat(kTitleX), LoadFloat(kTitleY),
                         kTitleFormat, titleText);
    CallRegistered<&text::ResetTextLineHeight>();
    const int16_t kind = static_cast<int16_t>(layout);
    if (kind < 1 || kind > 6) return;
    uint32_t ids[4] = {};
    uint32_t n = 0;
    switch (kind) {
        case 1:
            ids[n++] = b;
            break;
        case 2:
            ids[n++] = b, ids[n++] = a;
            break;
        case 3:
            ids[n++] = b, ids[n++] = c, ids[n++] = a;
            break;
        case 4:
            ids[n++] = b, ids[n++] = kBackPromptText, ids[n++] = a;
            break;
        case 5:
            ids[n++] = b, ids[n++] = c, ids[n++] = d, ids[n++] = a;
            break;
        default:
            ids[n++] = b, ids[n++] = d;
            break;
    }
    GuestAddress texts[4] = {};
    for (uint32_t i = 0; i < n; ++i) texts[i] = lookup(ids[i]);
    const PromptLayout& p = kPromptLayouts[kind - 1];
    const GuestAddress w = frame.Take(4, 4), h = frame.Take(4, 4);
    Store32(w, 0);
    Store32(h, 0);
    for (uint32_t i = 0; i < n; ++i) Store64(args + 8 * i, texts[i]);
    CallRegistered<&render::DebugTextExtentCounted>(w, h, p.measure, args, n);
    Store64(args, DoubleSlot(static_cast<double>(LoadFloat(kPromptRowRight) - LoadFloat(w))));
    Store64(args + 8, Load64(kPromptRowY));
    Store64(args + 16, static_cast<uint64_t>(int64_t{-1}));
    for (uint32_t i = 0; i < n; ++i) Store64(args + 24 + 8 * i, texts[i]);
    CallRegistered<&render::DebugPrintCounted>(p.print, args, n + 3);
}
GUEST_ROUTINE_AT(0x82191F50, DrawScreenHeaderAndPrompts);

uint64_t DoubleSlot(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

namespace {

GuestAddress DepthTextArgs(GuestStackFrame& frame, GuestAddress text, float depth) {
    const GuestAddress args = frame.Take(24, 8);
    Store64(args, static_cast<uint64_t>(int64_t{-1}));
    Store64(args + 8, DoubleSlot(depth));
    Store64(args + 16, text);
    return args;
}

}  // namespace

void PrintDepthText(float x, float y, GuestAddress format, GuestAddress text, float depth) {
    GuestStackFrame frame(24);
    CallRegistered<&render::DebugPrintAtCounted>(x, y, format, DepthTextArgs(frame, text, depth), 3u);
}

void MeasureDepthText(GuestAddress width, GuestAddress height, GuestAddress format, GuestAddress text, float depth) {
    GuestStackFrame frame(24);
    CallRegistered<&render::DebugTextExtentCounted>(width, height, format, DepthTextArgs(frame, text, depth), 3u);
}

}  // namespace game::frontend
