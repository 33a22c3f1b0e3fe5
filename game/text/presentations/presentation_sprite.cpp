// The presentation sprite.
#include "game/text/presentations/presentation_sprite.h"

#include <algorithm>

#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_routines.h"
#include "game/text/presentations/presentation_data.h"
#include "game/text/text_sprite.h"
#include "game/render/materials/texture_sets.h"

namespace game::text {

using framework::TaskNode;

namespace {

GuestPtr<TaskNode> NodeOf(GuestPtr<PresentationSprite> sprite) { return GuestPtr<TaskNode>(sprite.Address()); }

bool IsClipped(GuestPtr<PresentationSprite> sprite) {
    return (uint16_t{NodeOf(sprite)->flags} & framework::kTaskKindMask) == kSpriteFlagsClipped;
}

void SetCorners(PresentationSprite& s, float left, float right, float top, float bottom) {
    const float u[4] = {left, right, left, right};
    const float v[4] = {top, top, bottom, bottom};
    for (uint32_t i = 0; i < 4; ++i) {
        s.corners[i].u = u[i];
        s.corners[i].v = v[i];
        s.corners[i].one = 1.0f;
    }
}

}  // namespace

GuestPtr<PresentationSprite> CreatePresentationSprite(GuestPtr<TimelineRecord> record,
                                                      GuestPtr<render::TextureSetHolder> holder, uint32_t element,
                                                      uint32_t clipped) {
    GuestStackFrame frame(sizeof(PresentationSpriteParams) + 16);
    GuestPtr<be<uint32_t>> size(frame.Take(8, 8));
    render::GetTextureSize(size, size + 1, holder.Address(), element);
    GuestPtr<PresentationSpriteParams> p(frame.Take(sizeof(PresentationSpriteParams), 16));
    p->x = record->f[0];
    p->y = record->f[1];
    p->z = record->f[2];
    p->width = static_cast<float>(static_cast<int32_t>(uint32_t{size[0]}));
    p->height = static_cast<float>(static_cast<int32_t>(uint32_t{size[1]}));
    p->velocityX = record->f[3];
    p->velocityY = record->f[4];
    p->depthVelocity = record->f[5];
    p->last = 0.0f;
    GuestPtr<TaskNode> node =
        framework::SpawnTaskUnderCurrent(clipped == 1 ? kSpriteFlagsClipped : kSpriteFlagsPlain, 0, 0, 0, 0, 0);
    if (!node) return GuestPtr<PresentationSprite>(nullptr);
    GuestPtr<PresentationSprite> sprite(node.Address());
    SetUpPresentationSprite(sprite, holder, p, element, record->word3);
    return sprite;
}
GUEST_ROUTINE(CreatePresentationSprite);

void SetUpPresentationSprite(GuestPtr<PresentationSprite> node, GuestPtr<render::TextureSetHolder> holder,
                             GuestPtr<PresentationSpriteParams> parameters, uint32_t element, int32_t lifetimeFrames) {
    const PresentationSpriteImageData& k = g_presentationSpriteImageData;
    framework::TaskDescriptor& d = Presentations()->spriteDescriptor;
    d.start = 0u;
    d.update = GUEST_ADDRESS_OF(UpdatePresentationSprite);
    d.end = 0u;
    d.hook = 0u;
    NodeOf(node)->descriptor = GuestPtr<framework::TaskDescriptor>(kSpriteDescriptorAddress);
    PresentationSprite& s = *node;
    const PresentationSpriteParams& p = *parameters;
    s.textureWidth = static_cast<int32_t>(float{p.width});
    s.textureHeight = static_cast<int32_t>(float{p.height});
    s.x = p.x;
    s.y = p.y;
    s.width = p.width;
    s.height = p.height;
    s.clipLeft = 0.0f;
    s.clipTop = 0.0f;
    s.clipRight = k.screenRight;
    s.clipBottom = k.screenBottom;
    s.elementWord0 = 0u;
    s.elementWord1 = 7u;
    s.quadCount = uint16_t{1};
    s.flagByte = 1;
    s.entries = GuestPtr<render::SpriteEntry>(node.Address() + offsetof(PresentationSprite, entry));
    s.vertices = GuestPtr<SpriteVertex>(node.Address() + offsetof(PresentationSprite, corners));
    if (holder) {
        s.textures = holder;
        s.textureElement = static_cast<uint8_t>(element);
    }
    s.fixedBytes[0] = 1;
    s.fixedBytes[1] = 2;
    s.fixedBytes[2] = 0;
    s.fixedByte5 = 0;
    const float texW = static_cast<float>(int32_t{s.textureWidth});
    const float texH = static_cast<float>(int32_t{s.textureHeight});
    // Departure: a texture size of 0 (a broken set) leaves the coordinates at 0 instead
    // of dividing by it.
    SetCorners(s, 0.0f, texW != 0.0f ? p.width / texW : 0.0f, 0.0f, texH != 0.0f ? p.height / texH : 0.0f);
    {
        GuestStackFrame frame(16);
        GuestPtr<framework::Float4> colour(frame.Take(16, 16));
        *colour = framework::Float4{1.0f, 1.0f, 1.0f, 0.0f};
        render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0, parameters.Address(), 0.5f * p.width,
                               0.5f * p.height, colour.Address(), 1, element, 1.0f, 1.0f, 1.0f, 0);
    }
    s.velocityX = p.velocityX;
    s.velocityY = p.velocityY;
    s.depthVelocity = p.depthVelocity;
    s.lifetimeFrames = lifetimeFrames;
    s.lifetimeFlag = lifetimeFrames >= 1 ? 1 : 0;
    s.alphaFramesLeft = 0;
    s.entry.modeBits = static_cast<uint8_t>(s.entry.modeBits | 0xC0);
    if (!IsClipped(node)) {
        // A plain sprite keeps the entry's centre form in its fields from
        // here on; its texture coordinates stay those of the whole texture.
        const float half = k.baseSize * 0.5f;
        s.entry.widthA = half;
        s.entry.heightA = half;
        s.entry.base[0] = s.entry.base[0] + half;
        s.x = s.x + half;
        s.y = s.y + k.offsetFactor * half;
        s.width = texW * k.sizeFactor;
        s.height = texH * k.sizeFactor;
    }
}
GUEST_ROUTINE(SetUpPresentationSprite);

void UpdatePresentationSprite(GuestPtr<PresentationSprite> node) {
    PresentationSprite& s = *node;
    s.entry.base[2] = s.entry.base[2] + s.depthVelocity;
    s.x = s.x + s.velocityX;
    s.y = s.y + s.velocityY;
    if (IsClipped(node)) {
        ClipPresentationSprite(node, s.x, s.y, s.width, s.height, 0.0f, 0.0f);
    } else {
        s.entry.base[0] = s.x;
        s.entry.base[1] = s.y;
        s.entry.widthA = s.width;
        s.entry.heightA = s.height;
    }
    if (s.alphaFramesLeft != 0) {
        s.alphaFramesLeft = s.alphaFramesLeft - 1;
        float a = LoadFloat(SpriteAlphaAddress(node)) + NodeOf(node)->float48;
        a = std::max(a, 0.0f);
        a = std::min(a, 1.0f);
        StoreFloat(SpriteAlphaAddress(node), a);
    }
    if (s.lifetimeFlag != 0) {
        if (s.lifetimeFrames == 0) NodeOf(node)->command = uint16_t{framework::kTaskCommandEnd};
        s.lifetimeFrames = s.lifetimeFrames - 1;
    }
}
GUEST_ROUTINE(UpdatePresentationSprite);

void ClipPresentationSprite(GuestPtr<PresentationSprite> node, float x, float y, float width, float height,
                            float sourceX, float sourceY) {
    PresentationSprite& s = *node;
    s.entry.enabled = 1;
    if (s.clipLeft > x) {
        const float d = s.clipLeft - x;
        x = s.clipLeft;
        sourceX += d;
        width -= d;
    }
    if (x + width > s.clipRight) width = s.clipRight - x;
    if (s.clipTop > y) {
        const float d = s.clipTop - y;
        y = s.clipTop;
        sourceY += d;
        height -= d;
    }
    if (y + height > s.clipBottom) height = s.clipBottom - y;
    if (x > s.clipRight || y > s.clipBottom || !(width > 0.0f) || !(height > 0.0f)) s.entry.enabled = 0;
    s.entry.base[0] = x + width * 0.5f;
    s.entry.base[1] = y + height * 0.5f;
    s.entry.widthA = width * 0.5f;
    s.entry.heightA = height * 0.5f;
    const float texW = static_cast<float>(int32_t{s.textureWidth});
    const float texH = static_cast<float>(int32_t{s.textureHeight});
    if (texW != 0.0f && texH != 0.0f)
        SetCorners(s, sourceX / texW, (sourceX + width) / texW, sourceY / texH, (sourceY + height) / texH);
}
GUEST_ROUTINE(ClipPresentationSprite);

}  // namespace game::text
