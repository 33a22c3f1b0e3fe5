// The side presentation task's frame: the side's preview camera moves in on
// its fighter and eases its view angle.
#include "game/frontend/selection/drawing/selection_presentation.h"

#include <algorithm>

#include "game/camera/camera_controller.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/selection/selection_sides.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

constexpr int16_t kCharacterWithFirstEntry = 24;
constexpr uint32_t kFirstCameraEntry = 64;
constexpr uint32_t kSecondCameraEntry = 192;
constexpr uint32_t kModelCameraData = 92;
constexpr uint32_t kModelReady = 103;
constexpr int32_t kPresentationSound = 33;

}  // namespace

void UpdateSidePresentation(GuestPtr<SidePresentationTask> node) {
    const SelectionImageData& d = g_selectionImageData;
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(node->side & 1);
    const GuestAddress model = f->mainDisplayTask.Address();
    if (model == 0 || Load8(model + kModelReady) == 0) return;
    const camera::NodePtr child = SidePreviewChild(f->fighterIndex);
    const GuestAddress data = Load32(model + kModelCameraData);
    // Without the preview child or the model's camera data there is nothing to move.
    if (!child || data == 0) return;
    const GuestAddress entry =
        data + (f->characterId == kCharacterWithFirstEntry ? kFirstCameraEntry : kSecondCameraEntry);
    node->targetPoint = {LoadFloat(entry + 48), LoadFloat(entry + 52), LoadFloat(entry + 56), 1.0f};
    GuestPtr<framework::Float4> point(node.Address() + offsetof(SidePresentationTask, cameraPoint));
    GuestPtr<framework::Float4> target(node.Address() + offsetof(SidePresentationTask, targetPoint));
    const float countdown = node->countdown;
    if (countdown > 0.0f) {
        const float r = countdown / float(node->duration);
        framework::Vec4Lerp(point, point, target, (1.0f - r) * d.previewApproach);
        node->easeAngle = framework::AngleSin((1.0f - r) * d.previewQuarterTurn) * d.previewEaseScale;
        if (countdown <= d.previewSoundThreshold && node->soundPlayed == 0) {
            CallRegistered<&sound::PlaySoundEffect>(kPresentationSound, 0.0f);
            node->soundPlayed = 1;
        }
    } else {
        const float x = std::min(-countdown, d.previewOverrunCap);
        framework::Vec4Lerp(point, point, target, x * d.previewOverrunRate + d.previewApproach);
        node->easeAngle = std::min(float(node->easeBase) + x * d.previewEaseRate, d.previewQuarterTurn);
    }
    node->countdown = countdown - float(input::PadTime()->frameStep);
    const float s = framework::AngleSin(node->easeAngle);
    CallVirtual<void>(child.Address(), camera::kSlotSetPosition, float(point->x), float(point->y), float(point->z));
    camera::CameraSetTargetDistance(child, (1.0f - s) * float(node->angleFrom) + s * float(node->angleTo));
}
GUEST_ROUTINE(UpdateSidePresentation);

}  // namespace game::frontend
