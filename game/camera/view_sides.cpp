// The fighters as the view sees them: the fighter's vertical extent, its root
// position, the side of the fighters' line the view looks from. None keeps
// state of its own.
#include "game/camera/view_sides.h"

#include <cmath>
#include <cstddef>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "game/render/view_records.h"

namespace game::camera {

namespace {

using FighterPtr = GuestPtr<fight::FighterRecord>;

// The first and last bone the extent looks at.
constexpr uint32_t kFirstExtentBone = 1;
constexpr uint32_t kLastExtentBone = 22;

// Bone `bone` of the fighter's current bone bank: the bank word times 16384
// bytes past the first bank, 64 bytes a matrix, translation in the last row.
GuestAddress BoneTranslation(FighterPtr fighter, uint32_t bone) {
    const uint32_t bank = static_cast<uint32_t>(static_cast<int32_t>(fighter->boneSetIndex));
    return fighter.Address() + static_cast<GuestAddress>(offsetof(fight::FighterRecord, boneSets)) + (bank << 14) +
           bone * 64u + 48u;
}

float BoneHeight(FighterPtr fighter, uint32_t bone) { return LoadFloat(BoneTranslation(fighter, bone) + 4); }

}  // namespace

int32_t IsLeftOfLineFromView(GuestAddress a, GuestAddress b) {
    FighterPtr fa(a);
    FighterPtr fb(b);
    const float bx = fb->position[0];
    const float bz = fb->position[2];
    const float dx = fa->position[0] - bx;
    const float dz = fa->position[2] - bz;
    // Departure: before the camera system has
    // an active controller with a blend set there is no view to look from,
    // and the answer is 0 instead of a read through a null reference.
    GuestPtr<CameraController> controller = ActiveCameraController();
    if (!controller) return 0;
    GuestPtr<CameraBlendSet> view = controller->blendSet;
    if (!view) return 0;
    const float vx = view->eyePosition.x;
    const float vz = view->eyePosition.z;
    const float cross = dz * (vx - bx);
    const float s = framework::native::Fmsub(dx, vz - bz, cross);
    return s > 0.0f ? 1 : 0;
}
GUEST_ROUTINE_AT(0x820FEF70, IsLeftOfLineFromView);

float MeasureFighterBodyBottom(GuestAddress fighter) {
    FighterPtr f(fighter);
    float m = BoneHeight(f, kFirstExtentBone);
    for (uint32_t bone = kFirstExtentBone + 1; bone <= kLastExtentBone; ++bone) {
        const float h = BoneHeight(f, bone);
        if (h < m) m = h;
    }
    const float bottom = m - g_viewSidesImageData.bodyMargin;
    f->bodyBottom = bottom;
    return bottom;
}
GUEST_ROUTINE(MeasureFighterBodyBottom);

float MeasureFighterBodyTop(GuestAddress fighter) {
    FighterPtr f(fighter);
    float m = BoneHeight(f, kFirstExtentBone);
    for (uint32_t bone = kFirstExtentBone + 1; bone <= kLastExtentBone; ++bone) {
        const float h = BoneHeight(f, bone);
        if (h > m) m = h;
    }
    const float top = m + g_viewSidesImageData.bodyMargin;
    f->bodyTop = top;
    return top;
}
GUEST_ROUTINE(MeasureFighterBodyTop);

void StoreFighterRootPosition(GuestAddress fighter) {
    FighterPtr f(fighter);
    const GuestAddress t = BoneTranslation(f, kFirstExtentBone);
    const float x = LoadFloat(t);
    const float y = LoadFloat(t + 4);
    const float z = LoadFloat(t + 8);
    const float floor = g_viewSidesImageData.rootHeightFloor;
    f->position[0] = x;
    f->position[1] = y > floor ? y : floor;
    f->position[2] = z;
}
GUEST_ROUTINE(StoreFighterRootPosition);

uint32_t ViewSideOfFighterLine() {
    GuestAddress view = Load32(render::kCurrentViewAddress);
    int32_t kind = BlendSetGetDominantChildClass(view + render::kViewCameraBlendSetOffset);
    if (kind == 2 || kind == 3) return 0;
    return static_cast<uint32_t>(IsLeftOfLineFromView(fight::kFighterRecord0Address, fight::kFighterRecord1Address));
}
GUEST_ROUTINE_AT(0x821AFE80, ViewSideOfFighterLine);

}  // namespace game::camera
