// Shared fixture of the device-layer tests: the image constants the
// routines read, the shader parameter state and the graphics root in place,
// a constructed device wrapper on a recording device, and helpers to place
// vectors and matrices and read them back.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_param_state.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/xmem_alloc.h"
#include "support/guest_fixture.h"

namespace game::render::device_testing {

using Mat = std::array<float, 16>;
using Vec = std::array<float, 4>;
inline constexpr Mat kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// This suite's values of the image constants (the pool constants are fixed).
inline constexpr float kDepthBiasScale = 4.0f;
inline constexpr float kDetailThreshold0 = 50.0f;
inline constexpr float kDetailThreshold1 = 10.0f;
inline constexpr float kFacingYawOffset = 0.5f;
inline constexpr float kNormalizeThreshold = 1.0e-6f;
inline constexpr float kContactTolerance = 1.0e-3f;
inline constexpr uint32_t kStateIdBase = 0x100;  // byte state i is render state 0x100 + i
inline constexpr uint32_t kUnmappedState = 5;    // a byte state the id table maps to none

inline void PlaceDeviceImageConstants() {
    StoreFloat(kOneAddress, 1.0f);
    StoreFloat(kZeroAddress, 0.0f);
    StoreFloat(kHalfAddress, 0.5f);
    StoreFloat(image::kTwo, 2.0f);
    StoreFloat(image::kMinusOne, -1.0f);
    StoreFloat(framework::kColourFullScaleAddress, 255.0f);
    StoreFloat(image::kDepthBiasScale, kDepthBiasScale);
    StoreFloat(kScreenRectRightAddress, 1280.0f);
    StoreFloat(kScreenRectBottomAddress, 720.0f);
    StoreFloat(kTransformValue1088Address, 3.0f);
    StoreFloat(kDetailThreshold0Address, kDetailThreshold0);
    StoreFloat(kDetailThreshold1Address, kDetailThreshold1);
    StoreFloat(image::kOrthoDepthScale, 1.0f);
    StoreFloat(image::kFovToHalfAngle, static_cast<float>(std::numbers::pi / 360.0));
    StoreFloat(kAngleRatioScaleAddress, 1.0f);
    StoreFloat(kAngleFromRatioUnitAddress, static_cast<float>(180.0 / std::numbers::pi));
    StoreFloat(kFacingYawOffsetAddress, kFacingYawOffset);
    StoreFloat(kDegreesToRadiansAddress, static_cast<float>(std::numbers::pi / 180.0));
    StoreFloat(image::kAxisEpsilon, 1.0e-6f);
    StoreFloat(image::kContactTolerance, kContactTolerance);
    StoreFloat(image::kNormalizeThreshold, kNormalizeThreshold);
    for (uint32_t i = 0; i < kByteStateCount; ++i)
        Store32(image::kRenderStateIdTable + 4 * i, i == kUnmappedState ? 0xFFFFFFFFu : kStateIdBase + i);
    // The shadow record's initial values: distinct numbers per address.
    const GuestAddress shadow[] = {kShadowFloat010Address,  kShadowFloat01CAddress,       kShadowTexelScaleAddress,
                                   image::kShadowDepthBias, image::kShadowSlopeScaleBias, kShadowElevationLimitAddress,
                                   image::kShadowBoxMinXZ,  kShadowBoxMinYAddress,        kShadowFloat070XAddress,
                                   kShadowFloat070YAddress, image::kShadowFocusFraction,  kShadowDepthNearAddress,
                                   kShadowDepthFarAddress};
    float value = 101.0f;
    for (GuestAddress a : shadow) StoreFloat(a, value++);
}

class DeviceTest : public guest::testing::GuestTest {
protected:
    DeviceTest() {
        d3d::Reset();
        xmem::ResetAllocations();
        PlaceDeviceImageConstants();
        shaderParams_ = Alloc(sizeof(ShaderParamState));
        Store32(kShaderParamStateWordAddress, shaderParams_);
        root_ = GuestPtr<GraphicsRoot>(Alloc(sizeof(GraphicsRoot)));
        Store32(kGraphicsRootWordAddress, root_.Address());
        wrapper_ = GuestPtr<RenderDeviceWrapper>(platform::OperatorNew(sizeof(RenderDeviceWrapper)));
        ConstructDeviceWrapper(wrapper_);
        root_->wrapper = wrapper_;
        EXPECT_EQ(d3d::D3DCreateDevice(0, 1, 0, 1, wrapper_.Address() + 20, wrapper_.Address() + 16), d3d::kOk);
        d3d::ClearLog();
    }
    ~DeviceTest() override {
        d3d::Reset();
        xmem::ResetAllocations();
    }

    GuestPtr<RenderDeviceWrapper> w() const { return wrapper_; }
    TransformState& ts() const { return wrapper_->transform; }
    GuestPtr<ShaderParamState> sp() const { return GuestPtr<ShaderParamState>(shaderParams_); }
    void Activate(bool on = true) { wrapper_->active = on ? 1 : 0; }
    void ClearChangeBytes() { std::memset(HostPtr(shaderParams_ + 1536), 0, 6); }

    GuestPtr<framework::Float4> PlaceVec(float x, float y, float z, float w = 0.0f) {
        GuestPtr<framework::Float4> p(Alloc(16));
        p->x = x;
        p->y = y;
        p->z = z;
        p->w = w;
        return p;
    }
    GuestPtr<framework::Matrix44> PlaceMat(const Mat& m) {
        GuestPtr<framework::Matrix44> p(Alloc(64));
        for (int i = 0; i < 16; ++i) p->m[i / 4][i % 4] = m[i];
        return p;
    }
    static Mat Read(GuestPtr<framework::Matrix44> p) {
        Mat m;
        for (int i = 0; i < 16; ++i) m[i] = p->m[i / 4][i % 4];
        return m;
    }
    static Mat Read(const framework::Matrix44& r) { return Read(GuestPtr<framework::Matrix44>(GuestAddressOf(&r))); }
    static Vec ReadVec(GuestAddress a) { return {LoadFloat(a), LoadFloat(a + 4), LoadFloat(a + 8), LoadFloat(a + 12)}; }

    static uint64_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

private:
    GuestAddress shaderParams_ = 0;
    GuestPtr<GraphicsRoot> root_;
    GuestPtr<RenderDeviceWrapper> wrapper_;
};

inline void ExpectMatNear(const Mat& actual, const Mat& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

}  // namespace game::render::device_testing
