// The dotted paths of the category map's links.
#include "game/frontend/grid/dotted_paths.h"

#include <cmath>
#include <cstring>

#include "game/framework/task.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/framework/task_spawning.h"
#include "game/records/image_constants.h"
#include "game/text/text_sprite.h"
#include "game/render/materials/texture_sets.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr GuestAddress kGlowName = image::kGlowName, kDotName = image::kDotName;
constexpr uint32_t kCopiedBytes = 304;

GuestPtr<MenuSpriteRecord> SpawnPathSprite(GuestAddress parent, GuestAddress name) {
    return GuestPtr<MenuSpriteRecord>(SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode>(parent), 2, 1, name, 0,
                                                              GUEST_ADDRESS_OF(UpdateMenuSprite), 0)
                                          .Address());
}

void FillDot(GuestPtr<MenuSpriteRecord> d, float x, float y, GuestAddress holder, float halfWidth, float halfHeight) {
    d->runMask = 1;
    d->blendMode = 1;
    d->entryCount = 1;
    d->headerFlag5A = 1;
    d->headerFlag5B = 0;
    d->entries = d.Address() + offsetof(MenuSpriteRecord, x);
    // Departure: the dots take the menu sprites' default draw style, as
    // SpawnMenuSprite gives a sprite without one. The console left the word 0,
    // so the flat sprite recorder took the dots' texture set holder for a
    // texture and read the set's bytes as its header (a crash on the set's
    // own contents). Deliberate difference.
    d->style = kDefaultMenuSpriteStyleAddress;
    d->textureSet = holder;
    d->element = static_cast<uint8_t>(kPathDotElement);
    d->headerFlag69 = 1;
    d->mode = 0;
    d->byte6B = 0;
    d->byte6C = 0;
    d->headerFlag6D = 1;
    d->byte6E = 0;
    d->byte6F = 0;
    d->x = x;
    d->y = y;
    d->z = LoadFloat(image::kPathDotDepth);
    d->w = 1.0f;
    for (int i = 0; i < 4; ++i) d->second[i] = 0.0f;
    d->colour = 0xFFFFFFFFu;
    d->extentX = halfWidth;
    d->extentY = halfHeight;
    d->float0A8 = 1.0f;
    d->float0AC = 0.0f;
    d->scaleX = 1.0f;
    d->scaleY = 1.0f;
    d->half0B8 = 0;
    d->entryFlags = 0;
    d->scaleForm = 1;
    d->visible = 1;
    d->byte0BD = 0;
    d->move = Load32(kFrontEndWorkAreaWord) + kWorkPictureMoveCommand;
    d->pulse = 0;
    d->fadeActive = 0;
}

}  // namespace

void SpawnDottedPath(GuestAddress startX, GuestAddress startY, GuestAddress endX, GuestAddress endY, int32_t count,
                     GuestAddress parent, int32_t animated) {
    if (count < 1) return;
    const GuestAddress holder = TextureSetWords()->menuSprites;
    GuestStackFrame frame(16);
    const GuestAddress size = frame.Take(8, 8);
    render::GetTextureSize(GuestPtr<be<uint32_t>>(size), GuestPtr<be<uint32_t>>(size + 4), holder, kPathDotElement);
    const float halfWidth = static_cast<float>(static_cast<int32_t>(Load32(size))) * 0.5f;
    const float halfHeight = static_cast<float>(static_cast<int32_t>(Load32(size + 4))) * 0.5f;
    const float perUnit = LoadFloat(image::kPathDotsPerUnit);

    int32_t total = 0;
    for (int32_t s = 0; s < count; ++s) {
        const float x0 = LoadFloat(startX + 4 * uint32_t(s)), y0 = LoadFloat(startY + 4 * uint32_t(s));
        const float dx = LoadFloat(endX + 4 * uint32_t(s)) - x0, dy = LoadFloat(endY + 4 * uint32_t(s)) - y0;
        const float dy2 = dy * dy;
        const float length = std::sqrt(std::fmaf(dx, dx, dy2));
        const int32_t n = ConvertToS32Saturating(std::ceil(length * perUnit));
        if (n < 0) continue;
        // Departure: a zero-length segment has no step: one dot at its start (the
        // console divided 0 by 0 and placed it nowhere). Deliberate difference.
        const float stepX = n == 0 ? 0.0f : dx / static_cast<float>(n);
        const float stepY = n == 0 ? 0.0f : dy / static_cast<float>(n);
        // An infinite segment has no step to place dots by (its dots would
        // all lie at no number): it gets none.
        if (!std::isfinite(stepX) || !std::isfinite(stepY)) continue;
        for (int64_t j = 0; j <= n; ++j) {
            GuestPtr<MenuSpriteRecord> glow;
            if (animated != 0) glow = SpawnPathSprite(parent, kGlowName);
            GuestPtr<MenuSpriteRecord> dot = SpawnPathSprite(parent, kDotName);
            if (!dot) {
                // Departure: the pool is exhausted: the path ends here, and an animated
                // sprite without its dot is ended (the console spawned on,
                // up to 2^31 dots for a huge segment). Deliberate difference.
                if (glow) GuestPtr<framework::TaskNode>(glow.Address())->state = 12;
                return;
            }
            const float x = std::floor(std::fmaf(static_cast<float>(j), stepX, x0));
            const float y = std::floor(std::fmaf(static_cast<float>(j), stepY, y0));
            FillDot(dot, x, y, holder, halfWidth, halfHeight);
            if (glow) {
                std::memcpy(HostPtr(glow.Address() + 80), HostPtr(dot.Address() + 80), kCopiedBytes);
                glow->entries = glow.Address() + offsetof(MenuSpriteRecord, x);
                glow->element = static_cast<uint8_t>(kPathGlowElement);
                glow->runMask = 1;
                glow->pulse = 1;
                glow->pulsePhase = kPathGlowPhaseStep * static_cast<int32_t>(total + j);
            }
        }
        total += n + 1;
    }
}
GUEST_ROUTINE_AT(0x8213B0C8, SpawnDottedPath);

}  // namespace game::frontend
