// Menu sprites: the group spawn, the sprite's frame, the sprite spawn and the
// picture.
#include "game/frontend/menus/menu_sprites.h"

#include <cmath>

#include "game/framework/math/math_angle.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/framework/task_spawning.h"
#include "game/input/pad_state.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/text/text_sprite.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

GuestAddress ParentOrRunning(GuestAddress parent) {
    return parent != 0 ? parent : framework::Scheduler()->current.Address();
}

// Marks element `element` in an id set in use.
// Departure: only elements 0..127 are marked: the console set any bit it was
// given, so -1 (an id list's "none") or 128 and up wrote past the set's 16
// bytes. Deliberate difference.
void MarkSpriteId(GuestAddress idSet, uint32_t element) {
    if (idSet == 0) return;
    GuestPtr<SpriteIdSet> set(idSet);
    if (set->tag != kSpriteIdSetTag) return;
    if (element >= kSpriteIdBitCount) return;
    const GuestAddress word = set->bits + 4 * (element / 32);
    Store32(word, Load32(word) | (1u << (element % 32)));
}

void StepPulse(GuestAddress node) {
    const int32_t period =
        ConvertToS32Saturating(LoadFloat(kMenuSpritePulseLengthAddress) / input::PadTime()->frameStepFactor);
    // Departure: a period that truncates to 0 frames has no remainder: the pulse is
    // skipped for the frame (the console divided by zero).
    if (period == 0) return;
    GuestPtr<MenuSpriteRecord> s(node);
    const uint32_t n = input::PadTime()->frameCounter + static_cast<uint32_t>(int32_t(s->pulsePhase));
    const uint32_t r = n % static_cast<uint32_t>(period);
    const float angle = (static_cast<float>(r) / static_cast<float>(static_cast<uint32_t>(period))) *
                        LoadFloat(kMenuSpriteAngleAddress);
    SetScreenObjectOpacity(node, (1.0f + framework::SinF(angle)) * 0.5f);
}

void StepFade(GuestPtr<MenuSpriteRecord> s) {
    const float step = s->fadeStep, target = s->fadeTarget;
    float value = s->fadeValue + step;
    if ((step > 0.0f && value > target) || (step < 0.0f && value < target)) {
        value = target;
        s->fadeActive = 0;
    }
    s->fadeValue = value;
    Store8(s.Address() + offsetof(MenuSpriteRecord, colour) + 3, static_cast<uint8_t>(ScreenObjectOpacityByte(value)));
}

float GlideStep(float from, float to) {
    float d = (to - from) * LoadFloat(kMenuSpriteGlideAddress);
    const float size = std::fabs(d);
    if (size > LoadFloat(image::kMenuSpriteSmallStep) && size < 1.0f) d = d * std::fabs(1.0f / d);
    return d;
}

void StepMove(GuestPtr<MenuSpriteRecord> s) {
    GuestPtr<SpriteMoveCommand> m(s->move);
    if (m->stamp > s->moveStamp) {
        s->moveState = int32_t(m->command);
        s->moveStamp = int32_t(m->stamp);
        if (s->moveState == 1) {
            s->targetX = s->x + m->offsetX;
            s->targetY = s->y + m->offsetY;
        }
        return;
    }
    if (s->moveState != 1) return;
    float x = s->x + GlideStep(s->x, s->targetX);
    float y = s->y + GlideStep(s->y, s->targetY);
    int arrived = 0;
    if (std::fabs(s->targetX - x) < 1.0f) {
        x = s->targetX;
        ++arrived;
    }
    if (std::fabs(s->targetY - y) < 1.0f) {
        y = s->targetY;
        ++arrived;
    }
    s->x = x;
    s->y = y;
    if (arrived == 2) {
        s->moveState = 0;
        m->arrived = 1;
    }
}

}  // namespace

GuestAddress SpawnMenuGroupTask(float value, GuestAddress idSet, uint32_t word, uint32_t /*unused*/, GuestAddress name,
                                GuestAddress parent) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(GuestPtr<framework::TaskNode>(ParentOrRunning(parent)),
                                                              13, 1, name, 0, GUEST_ADDRESS_OF(platform::DoNothing), 0);
    if (node) {
        node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        GuestPtr<MenuGroupRecord> g(node.Address());
        g->flag5A = 1;
        g->flag5B = 1;
        g->value = value;
        g->word60 = 0;
        g->word = word;
        g->byte68 = 0;
        g->flag69 = 1;
        g->flag6A = 1;
        g->byte6C = 0;
        g->byte6D = 0;
    }
    if (idSet != 0) {
        GuestPtr<SpriteIdSet> set(idSet);
        set->bitCount = kSpriteIdBitCount;
        set->bits = kSpriteIdBitsAddress;
        set->tag = kSpriteIdSetTag;
        for (uint32_t i = 0; i < 4; ++i) Store32(kSpriteIdBitsAddress + 4 * i, 0);
    }
    return node.Address();
}
GUEST_ROUTINE_AT(0x82138A78, SpawnMenuGroupTask);

void UpdateMenuSprite() {
    const GuestAddress node = framework::Scheduler()->current.Address();
    GuestPtr<MenuSpriteRecord> s(node);
    const int32_t delay = s->delay;
    if (delay < 0) {
        s->visible = 0;
        return;
    }
    if (delay > 0) {
        s->visible = 0;
        s->delay = delay - 1;
        return;
    }
    s->visible = 1;
    if (s->pulse != 0) StepPulse(node);
    if (s->fadeActive != 0) StepFade(s);
    if (s->move != 0) StepMove(s);
}
GUEST_ROUTINE_AT(0x82138B80, UpdateMenuSprite);

GuestAddress SpawnMenuSprite(float x, float y, GuestAddress holder, uint32_t element, uint32_t mode, uint64_t blendMode,
                             float scale, int32_t delay, GuestAddress idSet, GuestAddress name, GuestAddress move,
                             GuestAddress parent, GuestAddress style, uint32_t fullSize, float z) {
    GuestPtr<framework::TaskNode> node = SpawnTaskWithBaseVtable(GuestPtr<framework::TaskNode>(ParentOrRunning(parent)),
                                                                 2, 1, name, 0, GUEST_ADDRESS_OF(UpdateMenuSprite), 0);
    if (!node) return 0;
    GuestPtr<MenuSpriteRecord> s(node.Address());
    s->delay = delay;
    s->runMask = 1;
    s->x = x;
    s->y = y;
    s->z = z;
    s->w = LoadFloat(image::kOne);
    s->blendMode = blendMode;
    s->entryCount = 1;
    s->headerFlag5A = 1;
    s->headerFlag5B = 0;
    s->entries = node.Address() + offsetof(MenuSpriteRecord, x);
    s->style = style != 0 ? style : kDefaultMenuSpriteStyleAddress;
    s->textureSet = holder;
    s->element = static_cast<uint8_t>(element);
    s->headerFlag69 = 1;
    s->mode = static_cast<uint8_t>(mode);
    s->byte6B = 0;
    s->byte6C = 0;
    s->headerFlag6D = 1;
    s->byte6E = 0;
    s->byte6F = 0;
    s->colour = 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) s->second[i] = LoadFloat(image::kZero);

    GuestStackFrame frame(16);
    GuestAddress size = frame.Take(8, 8);
    render::GetTextureSize(GuestPtr<be<uint32_t>>(size), GuestPtr<be<uint32_t>>(size + 4), holder, element);
    const float width = static_cast<float>(static_cast<int32_t>(Load32(size)));
    const float height = static_cast<float>(static_cast<int32_t>(Load32(size + 4)));
    if (LoadFloat(kMenuSpriteWideWidthAddress) < width) s->z = LoadFloat(image::kMenuSpriteWideDepth);
    const float half = fullSize != 0 ? 1.0f : LoadFloat(image::kHalf);
    s->extentX = fullSize != 0 ? width : width * half;
    s->extentY = fullSize != 0 ? height : height * half;
    s->float0A8 = 1.0f;
    s->float0AC = 0.0f;
    s->scaleX = scale;
    s->scaleY = scale;
    s->half0B8 = 0;
    s->entryFlags = 0;
    s->scaleForm = scale == 1.0f ? 1 : 2;
    s->visible = 1;
    s->byte0BD = 0;
    s->move = move;
    s->moveState = 0;
    s->moveStamp = static_cast<int32_t>(input::PadTime()->frameCounter - 1u);
    s->pulse = 0;
    s->fadeActive = 0;
    MarkSpriteId(idSet, element);
    return node.Address();
}
GUEST_ROUTINE_AT(0x82138E60, SpawnMenuSprite);

GuestAddress ShowMenuPicture(GuestAddress data, uint32_t element, GuestAddress move, GuestAddress parent,
                             uint32_t fullSize) {
    GuestPtr<render::TextureSetHolder> old(TextureSetWords()->picture);
    if (old) {
        CallRegistered<&render::ReleaseTextureSet>(old);
        platform::OperatorDelete(old.Address());
        TextureSetWords()->picture = 0;
    }
    // Departure: the set is read within the room of the buffer it was loaded into (the
    // console read the data unbounded).
    const uint64_t room = FrontEndFileRoomAt(data);
    const uint32_t size = room > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(room);
    const GuestAddress set = CallRegistered<&render::LoadTextureSet>(data, size).Address();
    TextureSetWords()->picture = set;
    const GuestAddress sprite = SpawnMenuSprite(LoadFloat(kMenuPictureXAddress), LoadFloat(kMenuPictureYAddress), set,
                                                element, 2, 0, 1.0f, 0, kSpriteIdSetsAddress, image::kMenuPictureName,
                                                move, parent, 0, fullSize, LoadFloat(kMenuPictureDepthAddress));
    if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->move = Load32(kFrontEndWorkAreaWord) + kWorkPictureMoveCommand;
    return sprite;
}
GUEST_ROUTINE_AT(0x821390D8, ShowMenuPicture);

}  // namespace game::frontend
