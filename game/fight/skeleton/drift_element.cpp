// The drift element task.
#include "game/fight/skeleton/drift_element.h"

#include <algorithm>
#include <cstring>

#include "game/framework/task.h"

namespace game::fight {

namespace {

constexpr uint32_t kDriftKind = 6;

}  // namespace

GuestAddress SpawnDriftTask(GuestAddress owner, int32_t tag, GuestAddress vector, GuestAddress size, GuestAddress,
                            int32_t priority, GuestAddress anchor, int32_t scaled) {
    GuestPtr<framework::TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, kDriftKind, priority, 0,
                                                              0, GUEST_ADDRESS_OF(UpdateDriftTask), 0);
    if (!node) return 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    const GuestAddress n = node.Address();
    GuestPtr<DriftElement> e(n);
    const DriftImageData& d = g_driftImageData;
    const bool s = uint8_t(scaled) != 0;
    const float sx = s ? d.scaleX : 1.0f, sy = s ? d.scaleY : 1.0f, syo = s ? d.scaleYOffset : 1.0f;
    const float vx = LoadFloat(vector), vy = LoadFloat(vector + 4), vz = LoadFloat(vector + 8),
                vw = LoadFloat(vector + 12);
    const float halfW = 0.5f * LoadFloat(size) * sx, halfH = 0.5f * LoadFloat(size + 4) * syo;
    Store32(n + 68, 0);
    Store64(n + 80, 1);
    Store16(n + 88, 1);
    Store8(n + 90, 1), Store8(n + 91, 0);
    Store32(n + 92, n + 112);
    Store32(n + 96, s ? 0u : d.unscaledWord);
    Store32(n + 100, owner);
    Store8(n + 104, uint8_t(tag)), Store8(n + 105, 1);
    Store8(n + 106, 0), Store8(n + 107, 0), Store8(n + 109, 0), Store8(n + 110, 0);
    e->position[0] = vx * sx, e->position[1] = vy * sy, e->position[2] = vz, e->position[3] = 1.0f;
    e->offsetX = halfW, e->offsetY = halfH;
    StoreFloat(n + 136, 0.0f), StoreFloat(n + 140, 0.0f);
    for (uint32_t i = 0; i < 4; ++i) Store8(n + 144 + i, 255);
    StoreFloat(n + 160, halfW), StoreFloat(n + 164, halfH);
    StoreFloat(n + 168, 1.0f), StoreFloat(n + 172, 0.0f), StoreFloat(n + 176, 1.0f), StoreFloat(n + 180, 1.0f);
    Store16(n + 184, 0);
    Store8(n + 186, 0), Store8(n + 187, 0);
    e->placed = 1;
    Store8(n + 189, 0), Store8(n + 190, 0);
    e->message = kDriftShown;
    e->x = vx * sx, e->y = vy * syo, e->labelOffset = vz, e->offsetW = vw;
    e->anchor = anchor;
    return n;
}
GUEST_ROUTINE_AT(0x821675C0, SpawnDriftTask);

void UpdateDriftTask(GuestPtr<framework::TaskNode> node) {
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    GuestPtr<DriftElement> e(current.Address());
    const uint32_t message = CallRegistered<&framework::GetLevelEntryValue>();
    const int16_t parameter = int16_t(message >> 16);
    switch (message & 0xFFFF) {
        case 1:
            e->message = kDriftShown;
            break;
        case 2:
            e->message = kDriftHidden;
            break;
        case 3:
            e->message = kDriftEnding;
            break;
        case 4:
            e->message = kDriftFadingIn, e->fadeTimer = 0, e->fadeDuration = parameter;
            break;
        case 5:
            e->message = kDriftFadingOut, e->fadeTimer = 0, e->fadeDuration = parameter;
            break;
        case 6:
            e->message = kDriftFadingToEnd, e->fadeTimer = 0, e->fadeDuration = parameter;
            break;
        default:
            break;
    }
    uint8_t& opacity = e->colourBytes[3];
    const int32_t timer = e->fadeTimer, duration = e->fadeDuration;
    switch (e->message) {
        case kDriftShown:
            e->placed = 1, opacity = 255;
            break;
        case kDriftHidden:
            e->placed = 0;
            break;
        case kDriftEnding:
            current->command = framework::kTaskCommandEnd;
            return;
        case kDriftFadingIn:
            e->placed = 1;
            if (timer < duration) opacity = uint8_t(std::min(timer * 255 / duration, 255));
            else opacity = 255, e->message = kDriftShown;
            e->fadeTimer = int16_t(timer + 1);
            break;
        case kDriftFadingOut:
        case kDriftFadingToEnd:
            if (timer < duration) {
                e->placed = 1, opacity = uint8_t(255 - timer * 255 / duration);
            } else if (e->message == kDriftFadingOut) {
                opacity = 0, e->message = kDriftHidden, e->placed = 0;
            } else {
                current->command = framework::kTaskCommandEnd;
                return;
            }
            e->fadeTimer = int16_t(timer + 1);
            break;
        default:
            break;
    }
    if (e->placed == 0) return;
    const float offset[4] = {e->x, e->y, e->labelOffset, e->offsetW};
    for (uint32_t i = 0; i < 4; ++i)
        e->position[i] = e->anchor != 0u ? LoadFloat(e->anchor + 4 * i) + offset[i] : offset[i];
}
GUEST_ROUTINE(UpdateDriftTask);

GUEST_PENDING_AT(0x82167A78, SceneStateCharacterSceneAlt, ());

}  // namespace game::fight
