// Render target objects: construction, creation and destruction.
#include "game/records/image_constants.h"
#include "game/render/device/render_target.h"

#include <cmath>
#include <cstring>

#include "game/platform/memory.h"
#include "standins/graphics/d3d.h"

namespace game::render {

namespace {

uint32_t FormatOfCode(uint32_t code) { return Load32(image::kFormatCodeTable + 4 * code); }

// Frame memory a target takes: 4 bytes a texel, doubled for a colour target
// (its depth-stencil surface), doubled again per multisample step.
uint64_t TargetBytes(uint32_t width, uint32_t height, uint32_t code, uint32_t multisample) {
    uint64_t bytes = uint64_t{width} * height * 4 * (code == kFormatCodeDepth ? 1 : 2);
    if (multisample != 0) bytes *= 2 * uint64_t{multisample};
    return bytes;
}

// The band height for `count` bands: height / count rounded up, then up to
// a multiple of 32 (the quotient kept to 11 bits, as the console does).
uint32_t BandHeight(uint32_t height, uint32_t count) {
    uint32_t rows = static_cast<uint32_t>(std::ceil(static_cast<float>(height) / static_cast<float>(count)));
    return (((rows + 31) >> 5) & 0x7FF) * 32;
}

// Departure: the smallest band count from the image's estimate whose bands fit the
// frame memory. Beyond the console: the search stops past the plan's room,
// where a target so wide that even 32 rows do not fit would loop forever.
uint32_t CountBands(GuestPtr<TextureResource> resource, uint32_t bytes, uint32_t code, uint32_t multisample) {
    float estimate = static_cast<float>(bytes) * LoadFloat(image::kTileCountEstimate);
    uint32_t count = static_cast<uint32_t>(std::ceil(estimate));
    if (count == 0) count = 1;  // Departure: beyond the console: no division by 0
    uint32_t width = resource->width;
    uint32_t height = resource->height;
    while (count <= kMaxTargetTiles &&
           TargetBytes(width, BandHeight(height, count), code, multisample) > kFrameMemoryBytes)
        ++count;
    return count;
}

GuestAddress Parameters(GuestStackFrame& frame, uint32_t base, uint32_t hierarchicalDepth) {
    GuestAddress p = frame.Take(12, 4);
    Store32(p, base);
    Store32(p + 4, hierarchicalDepth);
    return p;
}

}  // namespace

GuestPtr<RenderTargetObject> RenderTargetConstruct(GuestPtr<RenderTargetObject> target) {
    TextureConstruct(target.Address());
    RenderTargetObject& t = *target;
    t.base.classWord = image::kRenderTargetClass;
    t.depthCopyRequest = 0;
    t.face = 0;
    t.savedColour = 0;
    t.savedDepth = 0;
    t.surface = 0;
    t.depthSurface = 0;
    t.tilePlan = nullptr;
    t.depthCopy = 0;
    t.passOpen = 0;
    t.preserveMode = 0;
    return target;
}
GUEST_ROUTINE(RenderTargetConstruct);

void PlanTargetTiles(GuestPtr<RenderTargetObject> target, uint32_t bytes, GuestPtr<TargetTilePlan> plan) {
    GuestPtr<TextureResource> resource(target->base.resource);
    uint32_t code = resource->formatCode;
    uint32_t count = CountBands(resource, bytes, code, target->multisample);
    uint32_t width = resource->width;
    uint32_t height = resource->height;
    uint32_t band = BandHeight(height, count);
    TargetTilePlan& p = *plan;
    p.tileWidth = width;
    p.tileHeight = band;
    p.flags = 0;
    p.word0C = 2;
    p.tileCount = count;
    // Departure: beyond the console: a plan of more bands than the record holds keeps
    // its count (the creation refuses it) and writes no rectangle past its
    // end.
    if (count > kMaxTargetTiles) return;
    for (uint32_t i = 0; i < count; ++i) {
        p.rects[i][0] = 0;
        p.rects[i][1] = i * band;
        p.rects[i][2] = width;
        p.rects[i][3] = i + 1 == count ? height : (i + 1) * band;
    }
}
GUEST_ROUTINE(PlanTargetTiles);

void CreateDepthCopyTexture(GuestPtr<RenderTargetObject> target) {
    GuestPtr<TextureResource> resource(target->base.resource);
    GuestAddress object = platform::OperatorNew(kTextureObjectSize);
    TextureConstruct(object);
    target->depthCopy = object;
    CallVirtual<void>(object, kTextureSlotCreate, kTextureKind2D, static_cast<uint32_t>(resource->width),
                      static_cast<uint32_t>(resource->height), kFormatCodeDepth, 1u);
    GuestPtr<TextureObject> copy(object);
    copy->addressMode[0] = 2;
    copy->addressMode[1] = 2;
    copy->addressMode[2] = 0;
    copy->magFilter = 1;
    copy->minFilter = 1;
}
GUEST_ROUTINE(CreateDepthCopyTexture);

uint32_t CreateRenderTarget(GuestPtr<RenderTargetObject> target, uint32_t width, uint32_t height, uint32_t formatCode,
                            uint8_t withDepthCopy, uint32_t kind, uint32_t multisample) {
    CallVirtual<void>(target.Address(), kRenderTargetSlotRelease);
    RenderTargetObject& t = *target;

    GuestPtr<TextureResource> resource(platform::OperatorNew(sizeof(TextureResource)));
    {
        GuestStackFrame frame(16);
        TextureResourceConstruct(resource, frame.Take(16, 8));
    }
    t.base.resource = resource.Address();
    RegisterTextureResource(Load32(kTextureResourceManagerWordAddress), resource);
    resource->refCount = resource->refCount + 1;
    width &= 0xFFFF;
    height &= 0xFFFF;
    CreateTextureResource(resource, kind, width, height, formatCode, 1);

    t.depthCopyRequest = withDepthCopy;
    t.multisample = multisample;
    uint64_t bytes = TargetBytes(width, height, formatCode, multisample);
    uint32_t surfaceWidth = width;
    uint32_t surfaceHeight = height;
    if (bytes > kFrameMemoryBytes) {
        GuestPtr<TargetTilePlan> plan(platform::OperatorNew(sizeof(TargetTilePlan)));
        t.tilePlan = plan;
        PlanTargetTiles(target, static_cast<uint32_t>(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : bytes), plan);
        // Departure: beyond the console: a target needing more bands than a plan holds
        // overflowed the plan; it is refused.
        if (plan->tileCount > kMaxTargetTiles) {
            platform::OperatorDelete(plan.Address());
            t.tilePlan = nullptr;
            return 0;
        }
        surfaceWidth = plan->tileWidth;
        surfaceHeight = plan->tileHeight;
    }

    uint32_t areaWidth = surfaceWidth * (multisample == 2 ? 2 : 1);
    uint32_t areaHeight = surfaceHeight * (multisample != 0 ? 2 : 1);
    uint64_t area = uint64_t{(areaWidth + 31) & ~31u} * 16 * ((areaHeight + 15) / 16);
    uint32_t hierarchicalDepth = area <= kHierarchicalDepthLimit ? 0 : 0xFFFFFFFF;

    GuestStackFrame frame(32);
    uint32_t depthFormat = FormatOfCode(kFormatCodeDepth);
    if (formatCode == kFormatCodeDepth) {
        t.surface = d3d::D3DCreateSurface(surfaceWidth, surfaceHeight, depthFormat, multisample,
                                          Parameters(frame, 0, hierarchicalDepth));
    } else {
        uint32_t format = FormatOfCode(formatCode);
        t.surface = d3d::D3DCreateSurface(surfaceWidth, surfaceHeight, format, multisample,
                                          Parameters(frame, 0, hierarchicalDepth));
        uint32_t behind = d3d::D3DGetSurfaceTileCount(surfaceWidth, surfaceHeight, format, multisample);
        t.depthSurface =
            d3d::D3DCreateSurface(surfaceWidth, surfaceHeight, depthFormat, multisample, Parameters(frame, behind, 0));
    }
    if (resource->formatCode != kFormatCodeDepth && withDepthCopy != 0) CreateDepthCopyTexture(target);
    t.base.valid = 1;
    return 1;
}
GUEST_ROUTINE(CreateRenderTarget);

void ReleaseRenderTargetSurfaces(GuestPtr<RenderTargetObject> target) {
    TextureDestructBase(target.Address());
    RenderTargetObject& t = *target;
    if (t.depthCopy != 0) {
        CallVirtual<void>(t.depthCopy, kRenderTargetSlotDelete, 1u);
        t.depthCopy = 0;
    }
    if (t.surface != 0) {
        d3d::D3DResourceRelease(t.surface);
        t.surface = 0;
    }
    if (t.depthSurface != 0) {
        d3d::D3DResourceRelease(t.depthSurface);
        t.depthSurface = 0;
    }
    if (t.tilePlan) {
        platform::OperatorDelete(t.tilePlan.Address());
        t.tilePlan = nullptr;
    }
}
GUEST_ROUTINE(ReleaseRenderTargetSurfaces);

void RenderTargetDestructBase(GuestPtr<RenderTargetObject> target) {
    target->base.classWord = image::kRenderTargetClass;
    ReleaseRenderTargetSurfaces(target);
    target->base.classWord = image::kTextureObjectClass;
    TextureDestructBase(target.Address());
}
GUEST_ROUTINE(RenderTargetDestructBase);

GuestPtr<RenderTargetObject> DeleteRenderTarget(GuestPtr<RenderTargetObject> target, uint32_t flags) {
    RenderTargetDestructBase(target);
    if (flags & 1) platform::OperatorDelete(target.Address());
    return target;
}
GUEST_ROUTINE_AT(0x822A3908, DeleteRenderTarget);

}  // namespace game::render
