// Routines the presentation screens share.
#include "game/text/presentations/screen_support.h"

#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/sound/sound_requests.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/text_list.h"
#include "game/text/presentations/timeline.h"
#include "game/sound/music.h"

namespace game::text {

using framework::TaskNode;

void ResetPresentationView() {
    const camera::ControllerPtr controller = camera::ActiveCameraController();
    // Departure: without an active camera (none set up yet) there is no view to reset;
    // the console read through the null controller.
    const camera::NodePtr child = [&] {
        if (!controller) return camera::NodePtr();
        CallRegistered<&camera::SetupCameraFromDefaults>(controller, 0, 2, GuestAddress{0}, 1.0f, 0.0f);
        CallRegistered<&camera::SelectCameraChild>(controller, 0);
        return camera::CameraGetChild(controller, 0);
    }();
    if (child) {
        // The child's class table (CameraNodeSlot): the look-at point on the
        // screen plane (z 0.0) through SetLookAt, then the eye straight in
        // front of it at the third constant's distance through SetPosition.
        // These are the node's two three-float point setters whose second
        // call, differing only in z, makes a view straight down the z axis.
        const PresentationViewImageData& k = g_presentationViewImageData;
        CallVirtual<void>(child.Address(), camera::kSlotSetLookAt, k.first, k.second, 0.0f);
        CallVirtual<void>(child.Address(), camera::kSlotSetPosition, k.first, k.second, k.third);
    }
    const GuestAddress screen = Load32(framework::kScreenEffectPointerAddress);
    if (screen != 0)
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(screen + kItemViewTintOffset + 4 * i, 0.0f);
}
GUEST_ROUTINE(ResetPresentationView);

void StoreTextLinePointers(GuestPtr<be<GuestAddress>> slots, GuestAddress text, uint32_t capacity) {
    if (capacity == 0 || text == 0) return;
    slots[0] = text;
    uint32_t used = 1;
    for (GuestAddress p = text; Load8(p) != 0; ++p) {
        if (Load8(p) != '\n') continue;
        Store8(p, 0);
        // The last slot's line ends here: what follows has no slot.
        if (used == capacity) return;
        slots[used++] = p + 1;
    }
}
GUEST_ROUTINE(StoreTextLinePointers);

void SetUpPresentationTimeline(GuestPtr<TaskNode> node, GuestAddress script, GuestAddress objectTable,
                               GuestAddress textureHolders, GuestAddress lineTable, GuestAddress loadCounters) {
    PresentationTimeline& t = *TimelineOf(node);
    t.lineTable = GuestPtr<be<GuestAddress>>(lineTable);
    t.loadCounters = GuestPtr<be<int32_t>>(loadCounters);
    t.script = GuestPtr<TimelineRecord>(script);
    t.objectTable = GuestPtr<be<GuestAddress>>(objectTable);
    // The screen's extent, as the sprites' default clip.
    t.clipLeft = 0.0f;
    t.clipRight = g_presentationSpriteImageData.screenRight;
    t.clipTop = 0.0f;
    t.clipBottom = g_presentationSpriteImageData.screenBottom;
    t.textureSetIndex = 0;
    t.spriteKind = 0;
    t.textureHolders = GuestPtr<be<GuestAddress>>(textureHolders);
    node->word44 = 0u;
    InstallTimelineDescriptor(node);
}
GUEST_ROUTINE(SetUpPresentationTimeline);

void UpdateRisingElement(GuestPtr<TaskNode> node) {
    const RisingElementImageData& k = g_risingElementImageData;
    const int32_t n = static_cast<int32_t>(uint32_t{node->word44}) + 1;
    node->word44 = static_cast<uint32_t>(n);
    const float factor = input::PadTime()->frameStepFactor;
    const float perFrame = 1.0f / factor;
    const int32_t start = ConvertToS32Saturating(static_cast<double>(perFrame * k.windowStart));
    const int32_t end = ConvertToS32Saturating(static_cast<double>(perFrame * k.windowEnd));
    if (start < n && n < end) {
        GuestPtr<TextList> list = TextListOf(node);
        list->scroll = list->scroll - k.rate * factor;
    }
}
GUEST_ROUTINE(UpdateRisingElement);

}  // namespace game::text

namespace game::text {

void EndCharacterPresentation(GuestPtr<TaskNode> node) {
    CallRegistered<&sound::StopMusic>();
    CharacterPresentation& p = *CharacterPresentationOf(node);
    const GuestPtr<TaskNode> timeline(GuestAddress{p.timeline});
    if (timeline) timeline->state = uint8_t{framework::kTaskStateFinish};
    Store8(kCharacterPresentationSkippableAddress, 0);
    Store8(kCharacterPresentationFinishedAddress, 0);
    const GuestPtr<render::TextureSetHolder> holder(GuestAddress{p.holders[0]});
    if (holder) {
        CallRegistered<&render::ReleaseTextureSet>(holder);
        CallRegistered<&platform::OperatorDelete>(holder.Address());
        p.holders[0] = 0u;
    }
}
GUEST_ROUTINE_AT(0x82110338, EndCharacterPresentation);

}  // namespace game::text
