#include "game/render/device/frame_target.h"

#include "standins/graphics/d3d.h"

namespace game::render {

void ReleaseTargetSurfaces(GuestPtr<FrameTarget> target) {
    if (!target) return;
    for (auto& surface : target->surfaces) {
        if (uint32_t address = surface) {
            d3d::D3DResourceRelease(address);
            surface = 0;
        }
    }
}
GUEST_ROUTINE(ReleaseTargetSurfaces);

}  // namespace game::render
