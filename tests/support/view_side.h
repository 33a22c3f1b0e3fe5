// Places the active camera's eye so that the real side test of the fighters'
// line answers as a test wants: tests set up the view instead of faking the
// line test.
#pragma once

#include <cstdint>

#include "game/camera/camera_controller.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace guest::testing {

// A blend set for tests whose active controller has none yet, past the
// test heap.
inline constexpr GuestAddress kViewSideBlendSetAddress = 0x21F00000;

// Makes IsLeftOfLineFromView(a, b) answer `side` (1 or 0). When the
// controller or its blend set is missing, controller 0 and a scratch blend
// set are used. Fighters at one place are pulled apart along x first.
inline void PlaceViewForSide(GuestAddress a, GuestAddress b, int32_t side) {
    GuestPtr<game::fight::FighterRecord> fa(a);
    GuestPtr<game::fight::FighterRecord> fb(b);
    if (static_cast<float>(fa->position[0]) == static_cast<float>(fb->position[0]) &&
        static_cast<float>(fa->position[2]) == static_cast<float>(fb->position[2]))
        fa->position[0] = static_cast<float>(fb->position[0]) + 1.0f;
    if (!game::camera::ActiveCameraController())
        Store32(game::camera::kActiveCameraControllerAddress, game::camera::CameraControllerAt(0).Address());
    auto controller = game::camera::ActiveCameraController();
    if (!controller->blendSet) controller->blendSet = GuestPtr<game::camera::CameraBlendSet>(kViewSideBlendSetAddress);
    const float dx = static_cast<float>(fa->position[0]) - static_cast<float>(fb->position[0]);
    const float dz = static_cast<float>(fa->position[2]) - static_cast<float>(fb->position[2]);
    // The eye off B across the line: s = k (dx^2 + dz^2), positive for k = 1.
    const float k = side ? 1.0f : -1.0f;
    auto view = controller->blendSet;
    view->eyePosition.x = static_cast<float>(fb->position[0]) - dz * k;
    view->eyePosition.z = static_cast<float>(fb->position[2]) + dx * k;
}

}  // namespace guest::testing
