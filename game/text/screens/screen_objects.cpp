// Screen objects.
#include "game/text/screens/screen_objects.h"

#include <cmath>
#include <cstring>

#include "game/render/draw/sprite_entries.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/vectors.h"

namespace game::text {

namespace {

GuestPtr<render::SpriteList> AsSpriteList(GuestPtr<ScreenObject> node) {
    return GuestPtr<render::SpriteList>(node.Address());
}

// The header words both set-ups write alike.
void SetUpGroupHeader(GuestPtr<ScreenObject> node, GuestAddress holder, uint8_t element) {
    node->entryCount = 1;
    node->group = 1;
    node->entries = node.Address() + offsetof(ScreenObject, entry);
    if (holder != 0) {
        node->textureSet = holder;
        node->element = element;
    }
    node->byte69 = 0;
    node->byte6A = 0;
    node->byte6B = 0;
    node->byte6D = 0;
}

}  // namespace

GuestPtr<ScreenObject> SetUpFixedElementScreenObject(GuestPtr<ScreenObject> node, GuestAddress position,
                                                     uint32_t /*unused1*/, uint32_t /*unused2*/, GuestAddress holder,
                                                     GuestAddress parameters, float halfWidth, float halfHeight) {
    node->parameters = parameters;
    node->blendMode = 0;
    Store32(node.Address(), image::kFixedElementScreenObjectDescriptor);
    node->parameterCopy = 0;
    SetUpGroupHeader(node, holder, 5);
    render::SetSpriteEntry(AsSpriteList(node), 0, position, halfWidth, halfHeight, kScreenObjectColourAddress, 1, 0,
                           1.0f, 1.0f, 1.0f, 0);
    node->entry.modeBits = static_cast<uint8_t>(node->entry.modeBits | 0x10);
    return node;
}
GUEST_ROUTINE_AT(0x82170B80, SetUpFixedElementScreenObject);

void UpdateScreenObject(GuestPtr<ScreenObject> node) {
    const GuestAddress vector = node->followVector;
    if (vector != 0) {
        for (uint32_t word = 0; word < 4; ++word)
            Store32(node.Address() + offsetof(ScreenObject, entry) + offsetof(render::SpriteEntry, offset) + 4 * word,
                    Load32(vector + 4 * word));
    }
    const GuestAddress alpha = node->followAlpha;
    if (alpha != 0)
        Store32(node.Address() + offsetof(ScreenObject, entry) + offsetof(render::SpriteEntry, colour) + 12,
                Load32(alpha));
}
GUEST_ROUTINE_AT(0x82174DD0, UpdateScreenObject);

void UpdateScreenObjectBlendMode(GuestPtr<ScreenObjectBlendTask> node) {
    const GuestAddress target = node->target;
    if (target != 0) {
        // Not below the threshold (equal, above or NaN) gives mode 7.
        const bool below = LoadFloat(node->alpha) < LoadFloat(kScreenObjectBlendThresholdAddress);
        GuestPtr<ScreenObject>(target)->blendMode = below ? 1 : 7;
    }
    const GuestAddress flag = node->flagByte;
    if (flag != 0 && (Load8(flag) & 1) != 0) {
        Store8(flag, static_cast<uint8_t>(Load8(flag) & ~1u));
        Store8(flag, static_cast<uint8_t>(Load8(flag) & ~2u));
        framework::Scheduler()->current->command = framework::kTaskCommandEnd;
    }
}
GUEST_ROUTINE_AT(0x82174EC0, UpdateScreenObjectBlendMode);

GuestPtr<ScreenObject> SetUpScreenObject(GuestPtr<ScreenObject> node, GuestAddress holder, uint32_t element,
                                         GuestAddress position, GuestAddress size, GuestAddress followVector,
                                         GuestAddress followAlpha, GuestAddress parameters) {
    node->followVector = followVector;
    node->followAlpha = followAlpha;
    Store32(node.Address(), image::kScreenObjectDescriptor);
    node->parameters = parameters != 0 ? parameters : kDefaultScreenObjectParametersAddress;
    node->parameterCopy = uint32_t(node->parameters);
    node->blendMode = 1;
    SetUpGroupHeader(node, holder, static_cast<uint8_t>(element));

    const float half = LoadFloat(kScreenObjectHalfAddress);
    const float width = LoadFloat(size), height = LoadFloat(size + 4);
    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> centre = frame.Alloc<framework::Float4>();
    centre->x = LoadFloat(position) + half * width;
    centre->y = LoadFloat(position + 4) + half * height;
    centre->z = std::fmaf(LoadFloat(position + 8), LoadFloat(kScreenObjectDepthScaleAddress),
                          LoadFloat(kScreenObjectDepthOffsetAddress));
    centre->w = 1.0f;
    render::SetSpriteEntry(AsSpriteList(node), 0, centre.Address(), half * width, half * height,
                           kScreenObjectColourAddress, 1, 0, 1.0f, 1.0f, 1.0f, 0);
    return node;
}
GUEST_ROUTINE_AT(0x82176080, SetUpScreenObject);

GuestAddress SpawnScreenObject(GuestAddress parent, GuestAddress tag, int32_t priority, GuestAddress holder,
                               uint32_t element, GuestAddress position, GuestAddress size, GuestAddress followVector,
                               GuestAddress followAlpha, GuestAddress parameters) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(GuestPtr<framework::TaskNode>(parent), 2, priority, tag, 0, 0, 0);
    if (!node) return 0;
    SetUpScreenObject(GuestPtr<ScreenObject>(node.Address()), holder, element, position, size, followVector,
                      followAlpha, parameters);
    return node.Address();
}
GUEST_ROUTINE_AT(0x821761E0, SpawnScreenObject);

}  // namespace game::text
