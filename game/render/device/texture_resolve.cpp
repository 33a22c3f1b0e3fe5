// Resolving frame output into textures.
#include "game/render/device/texture_resolve.h"

#include <algorithm>
#include <cstring>

#include "game/render/device/device_wrapper.h"
#include "game/render/device/render_target.h"
#include "standins/graphics/d3d.h"

namespace game::render {

namespace {

struct Rect {
    uint32_t x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
};

// Departure: beyond the console, which clipped nothing: a rectangle is cut to the
// textures it is read from and written to.
Rect Clip(Rect r, uint32_t width, uint32_t height) {
    r.x2 = std::min(r.x2, width);
    r.y2 = std::min(r.y2, height);
    return r;
}

GuestPtr<TextureResource> ResourceOf(GuestAddress object) {
    GuestPtr<TextureObject> t(object);
    if (t->valid == 0) return nullptr;
    return GuestPtr<TextureResource>(t->resource);
}

void Resolve(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t flags, Rect r, GuestPtr<TextureResource> resource,
             bool atCorner, float depth) {
    GuestStackFrame frame(32);
    GuestAddress rect = frame.Take(16, 4);
    Store32(rect, r.x1);
    Store32(rect + 4, r.y1);
    Store32(rect + 8, r.x2);
    Store32(rect + 12, r.y2);
    GuestAddress point = 0;
    if (atCorner) {
        point = frame.Take(8, 4);
        Store32(point, r.x1);
        Store32(point + 4, r.y1);
    }
    d3d::D3DResolve(wrapper->device, flags, rect, resource->header, point, 0, 0, 0, depth, 0, 0);
}

// Departure: the CPU path of a smaller rectangle of a banded target: the texels the
// target already resolved into its own texture go to the destination's
// top-left corner. Beyond the console, which copied 4 bytes a texel whatever
// the formats: the bytes per texel of both must be equal, else nothing is
// copied; reads and writes stay inside both textures.
void CopyFromTarget(GuestAddress sourceObject, Rect r, GuestPtr<TextureResource> target,
                    GuestPtr<TextureResource> resource) {
    GuestPtr<TextureResource> source = sourceObject != 0 ? ResourceOf(sourceObject) : nullptr;
    if (!source || source->memory == 0 || resource->memory == 0) return;
    uint32_t texel = resource->bytesPerTexel;
    if (texel == 0 || source->bytesPerTexel != texel) return;
    r = Clip(r, source->width, source->height);
    uint32_t width = std::min(r.x2 > r.x1 ? r.x2 - r.x1 : 0u, static_cast<uint32_t>(resource->width));
    uint32_t height = std::min(r.y2 > r.y1 ? r.y2 - r.y1 : 0u, static_cast<uint32_t>(resource->height));
    if (width == 0 || height == 0) return;
    uint32_t sourcePitch = target->rowPitch & 0xFFFF;
    uint32_t destinationPitch = resource->rowPitch;
    GuestAddress from = source->memory + r.y1 * sourcePitch + texel * r.x1;
    GuestAddress to = resource->memory;
    for (uint32_t row = 0; row < height; ++row) {
        std::memmove(HostPtr(to), HostPtr(from), size_t{width} * texel);
        from += sourcePitch;
        to += destinationPitch;
    }
}

}  // namespace

uint32_t ResolveToTexture(GuestPtr<TextureResource> resource, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    x &= 0xFFFF;
    y &= 0xFFFF;
    width &= 0xFFFF;
    height &= 0xFFFF;
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    bool depth = resource->formatCode == kFormatCodeDepth;
    const Rect whole = {x, y, x + width, y + height};
    Rect inResource = Clip(whole, resource->width, resource->height);
    GuestPtr<RenderTargetObject> target(wrapper->currentRenderTarget);
    if (!target) {
        if (!inResource.Empty())
            Resolve(wrapper, depth ? 4 : 0, inResource, resource, false,
                    depth ? static_cast<float>(wrapper->clearDepth) : 0.0f);
        return 1;
    }

    uint32_t flags = depth ? (target->multisample != 0 ? 20 : 4) : 0;
    float clearDepth = wrapper->clearDepth;
    GuestPtr<TargetTilePlan> plan = target->tilePlan;
    uint32_t targetWidth = GetTextureWidth(target.Address());
    uint32_t targetHeight = GetTextureHeight(target.Address());
    if (!plan || plan->tileCount == 0) {
        Rect r = Clip(inResource, targetWidth, targetHeight);
        if (!r.Empty()) Resolve(wrapper, flags, r, resource, false, clearDepth);
        return 1;
    }
    if (x == 0 && y == 0 && width == targetWidth && height == targetHeight) {
        uint32_t tiles = std::min(static_cast<uint32_t>(plan->tileCount), kMaxTargetTiles);
        for (uint32_t i = 0; i < tiles; ++i) {
            const auto& t = plan->rects[i];
            Rect r = Clip({t[0], t[1], t[2], t[3]}, resource->width, resource->height);
            if (!r.Empty()) Resolve(wrapper, flags, r, resource, true, clearDepth);
        }
        return 1;
    }
    GuestPtr<TextureResource> targetResource(target->base.resource);
    if (targetResource)
        CopyFromTarget(depth ? static_cast<GuestAddress>(target->depthCopy) : target.Address(),
                       Clip(whole, targetWidth, targetHeight), targetResource, resource);
    return 1;
}
GUEST_ROUTINE(ResolveToTexture);

uint32_t ResolveIntoTextureObject(GuestAddress object, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    GuestPtr<TextureResource> resource = ResourceOf(object);
    if (!resource) return 0;
    return ResolveToTexture(resource, x, y, width, height);
}
GUEST_ROUTINE_AT(0x8229E940, ResolveIntoTextureObject);

uint32_t CaptureViewportToTexture(GuestAddress object) {
    GuestPtr<TextureResource> resource = ResourceOf(object);
    if (!resource) return 0;
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    GuestStackFrame frame(16);
    GuestAddress rect = frame.Take(16, 4);
    GetViewportRect(wrapper, rect);
    return ResolveToTexture(resource, Load32(rect), Load32(rect + 4), Load32(rect + 8), Load32(rect + 12));
}
GUEST_ROUTINE(CaptureViewportToTexture);

}  // namespace game::render
