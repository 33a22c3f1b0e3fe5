// Sprite elements, icon elements and layer depths.
#include "game/online/screens/screen_elements.h"

#include <cstring>

#include "game/flow/scene_records.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/math_routines.h"
#include "game/frontend/list_records.h"

namespace game::online {

using framework::TaskNode;

namespace {

constexpr GuestAddress kLayerDepthStep = 0x82000958;
constexpr GuestAddress kLayerDepthBase = 0x82006938;
constexpr GuestAddress kHalf = 0x820007D0;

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
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, kSpriteElementFlags, 0, kSpriteElementSpawnName, 0, 0, 0);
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
    e->holder = GuestPtr<fight::TextureSetHolder>(holder);
    e->sprite = static_cast<uint8_t>(sprite);
    e->byte69 = 1;
    e->byte6A = 1;
    e->byte6D = 1;
    SpriteDrawRecord& r = e->draw;
    r.x = LoadFloat(place);
    r.y = LoadFloat(place + 4);
    r.depth = LoadFloat(place + 8);
    r.colour = 0xFFFFFF00u | static_cast<uint32_t>(ConvertToS32Saturating(alpha * framework::ColourFullScale()));
    const float half = LoadFloat(kHalf);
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
    // Departure from the console, which followed the word even when the
    // spawn had found no node: an absent element is skipped.
    if (element == 0) return;
    GuestPtr<SpriteElement>(element)->draw.visible = static_cast<uint8_t>(visible);
}

void RefreshLobbyListCursors() {
    for (int32_t slot : kLobbyListSlots) CallRegistered<&frontend::RefreshListCursor>(slot);
}
GUEST_ROUTINE_AT(0x82191ED8, RefreshLobbyListCursors);

GUEST_PENDING_AT(0x82191F50, DrawScreenHeaderAndPrompts,
                 (uint32_t title, int32_t layout, uint32_t textA, uint32_t textB, uint32_t textC, uint32_t textD),
                 title, layout, textA, textB, textC, textD);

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
    CallRegistered<&framework::DebugPrintAtCounted>(x, y, format, DepthTextArgs(frame, text, depth), 3u);
}

void MeasureDepthText(GuestAddress width, GuestAddress height, GuestAddress format, GuestAddress text, float depth) {
    GuestStackFrame frame(24);
    CallRegistered<&framework::DebugTextExtentCounted>(width, height, format, DepthTextArgs(frame, text, depth), 3u);
}

}  // namespace game::online
