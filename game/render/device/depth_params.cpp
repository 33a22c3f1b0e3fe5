// Depth and texture parameter routines of the renderer.
#include "game/render/device/depth_params.h"

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/device/textures.h"
#include "game/render/view_records.h"
#include "game/render/materials/texture_sets.h"

namespace game::render {

namespace {

// 1 doubled once for every bit position up to the highest set bit of
// (size - 1), kept in 32 bits: a size of 0 gives 0.
uint32_t PowerOfTwoAtLeast(uint32_t size) {
    uint64_t result = 1;
    for (uint32_t rest = size - 1; rest != 0; rest >>= 1) result <<= 1;
    return static_cast<uint32_t>(result);
}

}  // namespace

void SetFloatParamWithFloor(float value) {
    if (0.0f > value) value = g_frameRenderImageData.flooredParamDefault;
    StoreFloat(kFlooredParamAddress, value);
}
GUEST_ROUTINE_AT(0x821EC628, SetFloatParamWithFloor);

float ComputeDepthScaleFactor(float distance) {
    if (!(distance > 0.0f)) return 0.0f;
    GuestPtr<framework::Matrix44> m = CurrentViewRecord()->screenProjection;
    float projected = m->m[3][2] / distance + m->m[2][2];
    if (projected > 1.0f) return 0.0f;
    return -projected;
}
GUEST_ROUTINE(ComputeDepthScaleFactor);

void SetDepthParam(float distance) {
    if (0.0f > distance) distance = g_frameRenderImageData.depthParamDefault;
    distance = framework::ClampFloat(distance, NearDepthLimit(), FarDepthLimit());
    StoreFloat(kDepthParamDistanceAddress, distance);
    StoreFloat(kDepthParamProjectedAddress, ComputeDepthScaleFactor(distance));
}
GUEST_ROUTINE(SetDepthParam);

void SetSpriteNearFade(float depth) {
    StoreFloat(kSpriteNearFadeStartAddress, depth);
    StoreFloat(kSpriteNearFadeEndAddress, depth + 1.0f);
}
GUEST_ROUTINE(SetSpriteNearFade);

void GetTexturePow2Size(GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                        uint32_t index) {
    GuestAddress textures = holder != 0 ? Load32(holder) : 0;
    if (textures == 0) {
        *widthOut = 32u;
        *heightOut = 32u;
        return;
    }
    GuestAddress texture = textures + index * kTextureObjectSize;
    uint32_t width = GetTextureWidth(texture);
    uint32_t height = GetTextureHeight(texture);
    *widthOut = PowerOfTwoAtLeast(width);
    *heightOut = PowerOfTwoAtLeast(height);
}
GUEST_ROUTINE(GetTexturePow2Size);

void SetTextureCoordScale(GuestAddress holder, uint32_t index) {
    float su = 1.0f, sv = 1.0f;
    if (index < 256 && holder != 0) {
        GuestStackFrame frame(16);
        GuestPtr<be<uint32_t>> sizes = frame.Alloc<be<uint32_t>>(4);
        render::GetTextureSize(sizes + 0, sizes + 1, holder, index);
        GetTexturePow2Size(sizes + 2, sizes + 3, holder, index);
        int32_t w = static_cast<int32_t>(static_cast<uint32_t>(sizes[0]));
        int32_t h = static_cast<int32_t>(static_cast<uint32_t>(sizes[1]));
        int32_t pw = static_cast<int32_t>(static_cast<uint32_t>(sizes[2]));
        int32_t ph = static_cast<int32_t>(static_cast<uint32_t>(sizes[3]));
        if (w > 0 && h > 0 && pw > 0 && ph > 0) {
            su = static_cast<float>(w) / static_cast<float>(pw);
            sv = static_cast<float>(h) / static_cast<float>(ph);
        }
    }
    StoreFloat(kTextureCornerBlockAddress + 16, su);
    StoreFloat(kTextureCornerBlockAddress + 48, su);
    StoreFloat(kTextureCornerBlockAddress + 36, sv);
    StoreFloat(kTextureCornerBlockAddress + 52, sv);
}
GUEST_ROUTINE(SetTextureCoordScale);

uint32_t SelectQuadCornerOrder(GuestAddress out, GuestAddress corners, uint32_t mode) {
    static constexpr uint8_t kOrders[4][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}};
    if (mode > 3) return mode;
    uint32_t last = 0;
    for (int i = 0; i < 4; ++i) {
        GuestAddress corner = corners + 16u * kOrders[mode][i];
        Store32(out + 8u * i, Load32(corner));
        last = Load32(corner + 4);
        Store32(out + 8u * i + 4, last);
    }
    return last;
}
GUEST_ROUTINE(SelectQuadCornerOrder);

}  // namespace game::render
