// The debug item list: icons placed by text while it is laid out, recorded as
// kind-18 draw commands when the print flushes them.
#include "game/render/debugtext/debug_items.h"

#include <cmath>

#include "game/render/debugtext/debug_setup.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_quads.h"
#include "game/framework/math/math_colour.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/pad_time.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"
#include "game/render/device/textures.h"

namespace game::render {

namespace {

constexpr uint32_t kDebugIconCommandKind = 18;
constexpr uint32_t kIconCount = 12;

bool DrawSuppressed() { return input::PadTime()->drawSuppressFlag != 0; }

void WalkItems(GuestPtr<DebugItemList> list, float dx, float dy, bool move) {
    int32_t count = static_cast<int32_t>(static_cast<uint32_t>(list->count));
    // The count never exceeds the twelve items; a larger one (bad state) is
    // held to them.
    if (count > static_cast<int32_t>(kDebugItemCapacity)) count = kDebugItemCapacity;
    for (int32_t i = 0; i < count; ++i) {
        DebugItem& item = list->items[i];
        if (move) {
            item.x = item.x + dx;
            item.y = item.y + dy;
        }
        DrawDebugItem(item.icon, item.colour, (uint64_t{item.styleHigh} << 32) | item.styleLow, item.x, item.y,
                      item.width, item.height);
    }
    list->count = 0u;
}

}  // namespace

void AddDebugItem(GuestAddress list, uint32_t icon, float x, float y, float width, float height, uint32_t colour,
                  uint64_t style) {
    if (icon >= kIconCount) {
        if (icon == 12) icon = 4;
        else if (icon == 13) icon = 5;
        else if (icon == 14) icon = 2;
        else return;
    }
    GuestPtr<DebugItemList> items(list);
    uint32_t count = items->count;
    // Departure: a thirteenth icon is dropped: the console wrote it past the list.
    if (count >= kDebugItemCapacity) return;
    DebugItem& item = items->items[count];
    item.styleHigh = static_cast<uint32_t>(style >> 32);
    item.styleLow = static_cast<uint32_t>(style);
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.colour = colour;
    item.icon = icon;
    items->count = count + 1;
}
GUEST_ROUTINE(AddDebugItem);

void SetDebugItemDepth(float depth) { DebugItems()->depthOverride = depth; }
GUEST_ROUTINE_AT(0x821FE068, SetDebugItemDepth);

void LoadDebugIconTextures(GuestAddress data, uint32_t size) {
    DebugItems()->iconTextures = render::LoadTextureSet(data, size).Address();
    BuildDebugIconTable();
}
GUEST_ROUTINE_AT(0x821FE708, LoadDebugIconTextures);

void DebugItemsFlush(GuestAddress list) { WalkItems(GuestPtr<DebugItemList>(list), 0.0f, 0.0f, false); }
GUEST_ROUTINE(DebugItemsFlush);

void DebugItemsFlushOffset(GuestAddress list, float dx, float dy) {
    WalkItems(GuestPtr<DebugItemList>(list), dx, dy, true);
}
GUEST_ROUTINE(DebugItemsFlushOffset);

void DrawDebugItem(uint32_t icon, uint32_t colour, uint64_t style, float x, float y, float width, float height) {
    if (DrawSuppressed()) return;
    GuestStackFrame frame(sizeof(framework::Float4));
    GuestPtr<framework::Float4> unpacked = frame.Alloc<framework::Float4>();
    UnpackColour(unpacked, colour);
    RecordDebugIconCommand(icon, unpacked, style, x, y, width, height);
}
GUEST_ROUTINE(DrawDebugItem);

void BuildDebugIconTable() {
    const float fu = g_debugTextImageData.iconTexelU, fv = g_debugTextImageData.iconTexelV;
    GuestPtr<be<float>> table(framework::kDebugIconUvTableAddress);
    for (uint32_t k = 0; k < kIconCount; ++k) {
        uint32_t j = k % 6, r = k / 6;
        table[4 * k + 0] = static_cast<float>(3 + 31 * j) * fu;
        table[4 * k + 1] = static_cast<float>(r == 0 ? 2 : 33) * fv;
        table[4 * k + 2] = static_cast<float>(34 + 31 * j) * fu;
        table[4 * k + 3] = static_cast<float>(r == 0 ? 33 : 64) * fv;
    }
    DebugItems()->tableBuilt = 1;
}
GUEST_ROUTINE(BuildDebugIconTable);

void RecordDebugIconCommand(uint32_t icon, GuestPtr<framework::Float4> colour, uint64_t style, float x, float y,
                            float width, float height) {
    if (DrawSuppressed()) return;
    GuestPtr<DebugItemList> items = DebugItems();
    if (items->tableBuilt == 0) BuildDebugIconTable();
    int32_t number = static_cast<int32_t>(icon);
    if (number < 0) number = 0;
    if (number > 11) number = 11;
    uint32_t packed = PackColourFloat4(colour);
    GuestPtr<render::RenderCommandList> list = render::CommandList();
    if (!render::CommandFits(list, sizeof(DebugIconCommand))) return;
    GuestPtr<DebugIconCommand> command(render::AllocRenderCommand(list, kDebugIconCommandKind));
    const double s = g_debugTextImageData.iconSizeFactor;
    command->x0 = x;
    command->y0 = y;
    command->x1 = static_cast<float>(std::fma(static_cast<double>(width), s, static_cast<double>(x)));
    command->y1 = static_cast<float>(std::fma(static_cast<double>(height), s, static_cast<double>(y)));
    float override = items->depthOverride;
    float depth = override != 0.0f ? override : GetDebugTextDepth();  // NaN counts as set
    command->depth = depth;
    command->depth2 = depth;
    command->colour = packed;
    command->drawMode = static_cast<uint32_t>(style & 0xFF) << 24;
    command->icon = static_cast<uint32_t>(number);
    render::CommitRenderCommandEx(list, command.Address() + sizeof(DebugIconCommand),
                                  g_debugTextImageData.iconSortDepth, 2);
}
GUEST_ROUTINE(RecordDebugIconCommand);

void ExecuteDebugIconCommand(GuestAddress payload) {
    GuestPtr<DebugIconCommand> command(payload);
    // Departure: nothing is drawn before the icon textures are loaded: the console
    // handed the draw call whatever the empty set gave.
    GuestAddress texture = TextureOfSet(DebugItems()->iconTextures, 0);
    if (texture == 0) return;
    if (DebugItems()->tableBuilt == 0) BuildDebugIconTable();
    const uint32_t icon = command->icon < kIconCount ? static_cast<uint32_t>(command->icon) : kIconCount - 1;
    UseScreenMatrices();
    GuestPtr<render::RenderGlobals> globals = render::RenderGlobalsBlock();
    GuestPtr<DebugTextVertex> vertices(render::BeginPrimitiveBatch(globals, kScreenQuadPrimitive, 4));
    if (!vertices) return;
    GuestPtr<be<float>> uv(framework::kDebugIconUvTableAddress + 16 * icon);
    WriteScreenQuad(vertices, command->x0, command->y0, command->x1, command->y1,
                    render::ComputeDepthScaleFactor(command->depth), uv[0], uv[1], uv[2], uv[3], command->colour);
    render::DrawPrimitiveBatch(globals, kQuadListType, command->drawMode, GuestPtr<framework::Matrix44>(), texture, 1,
                               1);
}
GUEST_ROUTINE(ExecuteDebugIconCommand);

}  // namespace game::render
