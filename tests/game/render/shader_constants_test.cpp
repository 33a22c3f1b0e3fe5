// The shader constant shadow: fixed constant ids written into the device's
// vertex constants with the dirty bits of the register groups they touch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "device_fixture.h"
#include "game/render/model/shader_constant_table.h"
#include "standins/graphics/d3d.h"
#include "support/log_capture.h"

namespace game::render::device_testing {
namespace {

class ShaderConstantTest : public DeviceTest {
protected:
    GuestAddress Device() const { return w()->device; }
    uint64_t VertexMask() const { return Load64(Device() + d3d::kVertexDirtyOffset); }
    uint64_t PixelMask() const { return Load64(Device() + d3d::kPixelDirtyOffset); }
    void ClearMasks() {
        Store64(Device() + d3d::kVertexDirtyOffset, 0);
        Store64(Device() + d3d::kPixelDirtyOffset, 0);
    }
    uint32_t Register(uint32_t r, uint32_t k) const {
        return Load32(Device() + d3d::kVertexConstantsOffset + 16 * r + 4 * k);
    }
    void MapId(uint32_t id, int32_t reg) { Store32(kShaderConstantRegisterTableAddress + 4 * id, uint32_t(reg)); }
    GuestAddress Source(uint32_t registers) {
        const GuestAddress s = Alloc(16 * registers);
        for (uint32_t i = 0; i < 4 * registers; ++i) StoreFloat(s + 4 * i, 1.0f + float(i));
        return s;
    }
};

TEST_F(ShaderConstantTest, GroupMasksCoverEveryGroupARunTouches) {
    struct Case {
        uint32_t first, count;
        uint64_t mask;
    };
    const Case cases[] = {
        {5, 1, uint64_t{1} << 62},
        {6, 4, (uint64_t{1} << 62) | (uint64_t{1} << 61)},
        {0, 256, ~uint64_t{0}},
        {0, 4, uint64_t{1} << 63},
        {252, 4, 1},
        {256, 1, 0},
        {300, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ConstantGroupMask(c.first, c.count), c.mask) << c.first << "+" << c.count;
}

TEST_F(ShaderConstantTest, WritesReachTheShadowBitForBitWithTheirMasks) {
    MapId(5, 5);
    MapId(0, 6);
    MapId(1, -1);
    MapId(2, 0);
    ClearMasks();
    // One register, with -0.0 and a NaN passed through unchanged.
    const GuestAddress v = Alloc(16);
    Store32(v, 0x80000000u), Store32(v + 4, 0x7FC01234u), StoreFloat(v + 8, 2.5f), StoreFloat(v + 12, -1.0f);
    SetShaderConstantVec4(5, v);
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Register(5, k), Load32(v + 4 * k)) << k;
    EXPECT_EQ(VertexMask(), uint64_t{1} << 62);
    // Four registers from 6: groups 1 and 2.
    ClearMasks();
    SetShaderConstantRange(0, 4, Source(4));
    EXPECT_EQ(VertexMask(), (uint64_t{1} << 62) | (uint64_t{1} << 61));
    EXPECT_EQ(LoadFloat(Device() + d3d::kVertexConstantsOffset + 16 * 9 + 12), 16.0f);
    // An id without a register changes nothing.
    ClearMasks();
    const GuestAddress before = Alloc(4096);
    std::memcpy(HostPtr(before), HostPtr(Device() + d3d::kVertexConstantsOffset), 4096);
    SetShaderConstantVec4(1, v);
    SetShaderConstantRange(1, 4, Source(4));
    EXPECT_EQ(VertexMask(), 0u);
    EXPECT_EQ(std::memcmp(HostPtr(before), HostPtr(Device() + d3d::kVertexConstantsOffset), 4096), 0);
    // All 256 registers set every bit.
    SetShaderConstantRange(2, 256, Source(256));
    EXPECT_EQ(VertexMask(), ~uint64_t{0});
    EXPECT_EQ(PixelMask(), 0u);
}

TEST_F(ShaderConstantTest, RegistersPastTheFileAreNotStored) {
    // The console stored register 256.. into the pixel file (or past the
    // record) without a dirty bit; here nothing is stored, and it is logged.
    guest::testing::LogCapture log("gpu");
    MapId(3, 256);
    MapId(4, 254);
    ClearMasks();
    const GuestAddress pixel0 = Device() + d3d::kPixelConstantsOffset;
    const uint32_t pixelBefore = Load32(pixel0);
    SetShaderConstantVec4(3, Source(1));
    SetShaderConstantRange(4, 4, Source(4));  // 254..257 ends past 255
    EXPECT_EQ(Load32(pixel0), pixelBefore);
    EXPECT_EQ(VertexMask(), 0u);
    EXPECT_EQ(PixelMask(), 0u);
    EXPECT_NE(Register(254, 0), Load32(Source(1)));
}

}  // namespace
}  // namespace game::render::device_testing
