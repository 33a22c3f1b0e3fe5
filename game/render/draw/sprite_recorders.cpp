// The sprite-list recorders.
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/render/draw/sprite_recorders.h"

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/render/draw/command_list.h"
#include "game/render/device/depth_params.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/view_records.h"

namespace game::render {

namespace {

using framework::Float4;
using framework::native::Vec4;

enum class ScreenVariant { kPlain, kFaded };

struct EntryPosition {
    float x, y, z;
};
EntryPosition EntryPoint(const SpriteEntry& e) {
    return {e.base[0] + e.offset[0], e.base[1] + e.offset[1], e.base[2] + e.offset[2]};
}

// Departure: the frame record of an entry. The default table is one record (the fade
// band follows it), so with the default table every frame uses record 0: the
// console added frame x 64 there too and read past the table.
GuestAddress FrameRecord(GuestAddress table, bool isDefault, uint16_t frame) {
    return isDefault ? table : table + 64u * frame;
}

// Steps 1 and 2 of every recorder: whether to record at all, and the table.
bool BeginSprites(GuestPtr<SpriteList> list, GuestAddress& table, bool& isDefault) {
    if (input::PadTime()->drawSuppressFlag != 0 || list->entryCount == 0) return false;
    table = list->uvTable;
    isDefault = table == 0;
    if (isDefault) {
        SetTextureCoordScale(list->texture, list->level);
        table = kTextureCornerBlockAddress;
    }
    return true;
}

uint32_t WithAlpha(uint32_t colour, float factor) {
    float scaled = factor * static_cast<float>(colour & 0xFFu);
    uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
    return (colour & 0xFFFFFF00u) | alpha;
}

// The common frame of the recorders: nothing while drawing is suppressed or
// the list is empty; else each enabled entry in array order, with its position
// and its texture-coordinate frame. `record` answers false to stop.
template <class Record>
void ForEachDrawnEntry(GuestPtr<SpriteList> list, Record record) {
    GuestAddress table;
    bool isDefault;
    if (!BeginSprites(list, table, isDefault)) return;
    uint32_t count = list->entryCount;
    GuestPtr<SpriteEntry> entries(list->entries);
    for (uint32_t i = 0; i < count; ++i) {
        SpriteEntry& e = entries[i];
        if (e.enabled == 0) continue;
        if (!record(e, EntryPoint(e), FrameRecord(table, isDefault, e.frame))) return;
    }
}

// The words and bytes every sprite command takes over unchanged.
template <class Command>
void PassThrough(Command& c, const SpriteList& list, const SpriteEntry& e) {
    c.texture = static_cast<uint32_t>(list.texture);
    c.commandWord = static_cast<uint32_t>(list.commandWord);
    c.level = list.level;
    c.byte6C = list.byte6C;
    c.byte6D = list.byte6D;
    c.passByte = e.passByte;
}

void RecordScreenVariant(GuestPtr<SpriteList> list, ScreenVariant variant) {
    GuestPtr<RenderCommandList> commands = CommandList();
    GuestPtr<ViewRecord> view = CurrentViewRecord();
    framework::native::Mat44 viewProjection = framework::native::Load(*view->screenViewProjection);
    float screenScale = view->screenScale;
    float nearLimit = NearDepthLimit();
    float fadeStart = LoadFloat(kSpriteNearFadeStartAddress);
    float fadeEnd = LoadFloat(kSpriteNearFadeEndAddress);
    float weightScale = LoadFloat(image::kSpriteWeightScale);
    float weightBias = LoadFloat(image::kSpriteWeightBias);
    uint32_t type = list->typeBits & 0x1Fu;
    ForEachDrawnEntry(list, [&](SpriteEntry& e, const EntryPosition& p, GuestAddress frame) {
        Vec4 q = framework::native::TransformPoint(viewProjection, {p.x, p.y, p.z, 1.0f});
        e.depth = q.w;
        bool drawn = variant == ScreenVariant::kFaded ? q.w > fadeStart : q.w > nearLimit;
        if (!drawn) return true;
        uint32_t kind = variant == ScreenVariant::kFaded || type == 5 ? kRotatedSpriteKind : kScreenSpriteKind;
        uint32_t colour = ResolveSpriteColour(GuestPtr<SpriteEntry>(GuestAddressOf(&e)));
        if (variant == ScreenVariant::kPlain) {
            if (q.w < 1.0f) colour = WithAlpha(colour, q.w);
        } else if (q.w < fadeEnd) {
            float f =
                q.w == fadeStart
                    ? 0.0f
                    : framework::ExpF(framework::LogAbsF(q.w - fadeStart) * LoadFloat(kSpriteFadeExponentAddress));
            colour = WithAlpha(colour, f);
        }
        if (!CommandFits(commands, sizeof(ScreenSpriteCommand))) return false;
        GuestPtr<ScreenSpriteCommand> c(AllocRenderCommand(commands, kind));
        float r = 1.0f / q.w;
        float x = q.x * r, y = q.y * r;
        float k = screenScale * r;
        float width = k * (e.widthA * e.widthB);
        float height = k * (e.heightB * e.heightA);
        c->x = x;
        c->y = y;
        if (kind == kScreenSpriteKind) {
            c->extents[0] = width;
            c->extents[1] = height;
        } else {
            float s, co;
            framework::native::AngleSinCos(e.angle, s, co);
            c->extents[0] = width * co;
            c->extents[1] = width * s;
            c->extents[2] = height * co;
            c->extents[3] = height * s;
        }
        SelectQuadCornerOrder(c.Address() + offsetof(ScreenSpriteCommand, uv), frame, e.rotation);
        c->colour = colour;
        PassThrough(*c, *list, e);
        c->weight = __builtin_fmaf(weightScale, SpriteScreenWeight(x, y, width, height), weightBias);
        float divisor = e.sizeOrDivisor;
        float d;
        if ((list->flags & 0x08u) != 0) d = q.w - divisor;
        else if (divisor > 0.0f) d = q.w / divisor;
        else d = FarDepthLimit();
        c->depth = d;
        CommitRenderCommandEx(commands, c.Address() + sizeof(ScreenSpriteCommand), d, list->commitOptions);
        return true;
    });
}

}  // namespace

void RecordFlatSprites(GuestPtr<SpriteList> list) {
    GuestPtr<RenderCommandList> commands = CommandList();
    float nearLimit = NearDepthLimit();
    uint32_t type = list->typeBits & 0x1Fu;
    ForEachDrawnEntry(list, [&](SpriteEntry& e, const EntryPosition& p, GuestAddress frame) {
        float z = p.z;
        float l = ComputeDepthScaleFactor(z);
        e.depth = z;
        if (!(z > nearLimit)) return true;
        uint32_t colour = ResolveSpriteColour(GuestPtr<SpriteEntry>(GuestAddressOf(&e)));
        uint32_t kind = type == 2 ? kFlatSpriteKind : kFlatSpriteAltKind;
        list->flatKindByte = kind == kFlatSpriteKind ? 0 : (type == 6 ? 2 : 1);
        if (!CommandFits(commands, sizeof(FlatSpriteCommand))) return false;
        GuestPtr<FlatSpriteCommand> c(AllocRenderCommand(commands, kind));
        if (kind == kFlatSpriteAltKind) c->angle = static_cast<float>(e.angle);
        float s = e.sizeOrDivisor;
        float key;
        uint32_t options = list->commitOptions;
        if (s > 0.0f) {
            c->depth = s * l;
            key = z / s;
        } else {
            c->depth = l;
            key = -s;
            options |= kCommitRawKey;
        }
        c->x = p.x;
        c->y = p.y;
        SelectQuadCornerOrder(c.Address() + offsetof(FlatSpriteCommand, uv), frame, e.rotation);
        c->width = e.widthA * e.widthB;
        c->height = e.heightB * e.heightA;
        c->colour = colour;
        c->modeBits30 = e.modeBits & 0x30u;
        c->modeBitsC0 = e.modeBits & 0xC0u;
        c->listFlags = static_cast<uint16_t>(list->flags);
        PassThrough(*c, *list, e);
        CommitRenderCommandEx(commands, c.Address() + sizeof(FlatSpriteCommand), key, options);
        return true;
    });
}
GUEST_ROUTINE_AT(0x821ED4B0, RecordFlatSprites);

void RecordScreenSprites(GuestPtr<SpriteList> list) { RecordScreenVariant(list, ScreenVariant::kPlain); }
GUEST_ROUTINE_AT(0x821ED6D8, RecordScreenSprites);

void RecordFadedScreenSprites(GuestPtr<SpriteList> list) { RecordScreenVariant(list, ScreenVariant::kFaded); }
GUEST_ROUTINE_AT(0x821ED9F0, RecordFadedScreenSprites);

uint32_t ResolveSpriteColour(GuestPtr<SpriteEntry> entry) {
    float g = CurrentViewRecord()->intensity;
    uint32_t mode = entry->modeBits & 7u;
    GuestAddress colourField = entry.Address() + offsetof(SpriteEntry, colour);
    GuestPtr<Float4> source;
    if (mode == 2) source = GuestPtr<Float4>(Load32(colourField));
    else if (mode == 4) source = GuestPtr<Float4>(colourField);
    if (g == 1.0f) return source ? framework::PackColourFloat4(source) : Load32(colourField);
    GuestStackFrame frame(sizeof(Float4));
    GuestPtr<Float4> scaled = frame.Alloc<Float4>();
    if (source) *scaled = *source;
    else framework::UnpackColour(scaled, Load32(colourField));
    framework::Vec4Scale(scaled, g, scaled);
    return framework::PackColourFloat4(scaled);
}
GUEST_ROUTINE(ResolveSpriteColour);

float SpriteScreenWeight(float x, float y, float dx, float dy) {
    float w = static_cast<float>(static_cast<uint16_t>(RenderGlobalsBlock()->frameWidth));
    float h = static_cast<float>(static_cast<uint16_t>(RenderGlobalsBlock()->frameHeight));
    float x2 = x + dx, y2 = y + dy;
    if ((x < 0.0f && x2 < 0.0f) || (x > w && x2 > w)) return 0.0f;
    if ((y < 0.0f && y2 < 0.0f) || (y > h && y2 > h)) return 0.0f;
    float a = dx * dy;
    float knee = LoadFloat(kSpriteAreaKneeAddress);
    if (a > knee) return __builtin_fmaf(a - knee, LoadFloat(kSpriteAreaSlopeAddress), a);
    return a;
}
GUEST_ROUTINE(SpriteScreenWeight);

}  // namespace game::render
