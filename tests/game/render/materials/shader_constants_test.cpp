// The shader constant shadow: fixed constant ids written into the device's
// vertex constants with the dirty bits of the register groups they touch.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_constant_table.h"
#include "standins/graphics/d3d.h"
#include "support/fake_routine.h"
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
    void MapId(uint32_t id, int32_t reg) { Store32(image::kShaderConstantRegisterTable + 4 * id, uint32_t(reg)); }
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

namespace game::render::device_testing {
namespace {

class ShaderParamTest : public ShaderConstantTest {
protected:
    ShaderParamTest() {
        // The delegate class: slot 1 calls the routine; the parameter classes:
        // slot 0 binds nothing here, slot 1 uploads.
        Store32(image::kSemanticDelegateClass + 4, GUEST_ADDRESS_OF(InvokeSemanticDelegate));
        Store32(image::kVertexConstantParamClass + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(NoOpParamOperation));
        Store32(image::kVertexConstantParamClass + 4 * kParamSlotUpload, GUEST_ADDRESS_OF(VertexParamUpload));
        Store32(image::kPixelConstantParamClass + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(NoOpParamOperation));
        Store32(image::kPixelConstantParamClass + 4 * kParamSlotUpload, GUEST_ADDRESS_OF(PixelParamUpload));
    }
    GuestPtr<ShaderConstantParam> Vertex(uint32_t reg) {
        GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
        std::memset(HostPtr(p.Address()), 0xCD, sizeof(ShaderConstantParam));
        VertexConstantParamConstruct(p);
        InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), reg, PlaceString("Diffuse"));
        return p;
    }
    GuestAddress Floats(const std::vector<float>& values) {
        const GuestAddress at = Alloc(64);
        uint32_t i = 0;
        for (float v : values) StoreFloat(at + 4 * i++, v);
        return at;
    }
    size_t Stores() const {
        size_t n = 0;
        for (const d3d::Call& c : d3d::Log())
            if (std::strcmp(c.name, "D3DStoreVertexConstants") == 0 ||
                std::strcmp(c.name, "D3DStorePixelConstants") == 0)
                ++n;
        return n;
    }
    float Reg(uint32_t r, uint32_t k) const {
        return LoadFloat(Device() + d3d::kVertexConstantsOffset + 16 * r + 4 * k);
    }
};

TEST_F(ShaderParamTest, ConstructionAndInitialisation) {
    GuestPtr<ShaderConstantParam> p = Vertex(12);
    EXPECT_EQ(p->classWord, image::kVertexConstantParamClass);
    EXPECT_EQ(p->uploadPending, 1);
    EXPECT_EQ(p->registerIndex, 12u);
    EXPECT_STREQ(p->name, "Diffuse");
    EXPECT_EQ(p->appliedDelegate, p.Address() + 52);
    EXPECT_EQ(p->delegate.target, p.Address());
    EXPECT_EQ(p->delegate.routine, GUEST_ADDRESS_OF(SemanticDefault));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(float(p->cache[k]), 0.0f);
    // A name of 32 characters or more keeps 31 and is terminated.
    InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), 0x10003,
                            PlaceString("abcdefghijklmnopqrstuvwxyz0123456789"));
    EXPECT_EQ(std::string(p->name), "abcdefghijklmnopqrstuvwxyz01234");
    EXPECT_EQ(p->registerIndex, 3u);
    VertexConstantParamDestruct(p);
    EXPECT_EQ(p->classWord, image::kShaderParamBaseClass);
    EXPECT_EQ(p->delegate.classWord, kSemanticDelegateBaseClass);
}

TEST_F(ShaderParamTest, SingleValuesUploadWhenChangedOrPending) {
    GuestPtr<ShaderConstantParam> p = Vertex(8);
    struct Step {
        const char* what;
        int kind;  // 1 float, 3 vec3, 4 vec4
        std::vector<float> values;
        bool uploads;
    };
    const float nan = std::nanf("");
    const Step steps[] = {
        {"the first 0.0 uploads (pending)", 1, {0.0f}, true},
        {"the same 0.0 again does not", 1, {0.0f}, false},
        {"-0.0 equals 0.0", 1, {-0.0f}, false},
        {"a NaN always uploads", 1, {nan}, true},
        {"a NaN again still uploads", 1, {nan}, true},
        {"four floats", 4, {1, 2, 3, 4}, true},
        {"three floats keep w", 3, {5, 6, 7}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t before = Stores();
        const GuestAddress src = Floats(s.values);
        if (s.kind == 1) VertexParamSetFloat(p, s.values[0]);
        else if (s.kind == 3) VertexParamSetVec3(p, src);
        else VertexParamSetVec4(p, src);
        EXPECT_EQ(Stores() - before, s.uploads ? 1u : 0u);
        EXPECT_EQ(p->uploadPending, 0);
    }
    EXPECT_EQ(Reg(8, 0), 5.0f);
    EXPECT_EQ(Reg(8, 2), 7.0f);
    EXPECT_EQ(Reg(8, 3), 4.0f);  // w from the cache
    EXPECT_EQ(VertexMask() & (uint64_t{1} << 61), uint64_t{1} << 61);
}

TEST_F(ShaderParamTest, VectorSetsCompareEveryLaneAsFloats) {
    GuestPtr<ShaderConstantParam> p = Vertex(12);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Step {
        const char* what;
        int kind;  // 2, 3 or 4 floats
        std::vector<float> values;
        bool uploads;
        float cachedX;  // the cache's first float after the step
    };
    const Step steps[] = {
        {"the first set uploads (pending)", 4, {1, 2, 3, 4}, true, 1},
        {"the same four floats do not", 4, {1, 2, 3, 4}, false, 1},
        {"only the last lane differs", 4, {1, 2, 3, 5}, true, 1},
        {"zero set", 4, {0, 2, 3, 5}, true, 0},
        {"-0.0 equals 0.0 and stays out of the cache", 4, {-0.0f, 2, 3, 5}, false, 0},
        {"an infinity", 4, {inf, 2, 3, 5}, true, inf},
        {"the same infinity does not", 4, {inf, 2, 3, 5}, false, inf},
        {"a NaN uploads", 4, {1, nan, 3, 5}, true, 1},
        {"the same NaN uploads again", 4, {1, nan, 3, 5}, true, 1},
        {"three floats: the fourth is not compared", 3, {1, 2, 3, 99}, true, 1},
        {"three equal floats do not", 3, {1, 2, 3, -99}, false, 1},
        {"two equal floats do not", 2, {1, 2, -7, -7}, false, 1},
        {"two floats: the second differs", 2, {1, 4, 3, 5}, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t before = Stores();
        const GuestAddress src = Floats(s.values);
        if (s.kind == 2) VertexParamSetVec2(p, src);
        else if (s.kind == 3) VertexParamSetVec3(p, src);
        else VertexParamSetVec4(p, src);
        EXPECT_EQ(Stores() - before, s.uploads ? 1u : 0u);
        EXPECT_EQ(std::bit_cast<uint32_t>(float(p->cache[0])), std::bit_cast<uint32_t>(s.cachedX));
    }
    // A pending upload goes out even for an unchanged value.
    p->uploadPending = 1;
    const size_t before = Stores();
    VertexParamSetVec2(p, Floats({1, 4}));
    EXPECT_EQ(Stores() - before, 1u);
    EXPECT_EQ(p->uploadPending, 0);
}

TEST_F(ShaderParamTest, ArraysAndMatricesAlwaysStore) {
    GuestPtr<ShaderConstantParam> p = Vertex(20);
    ClearMasks();
    const size_t before = Stores();
    VertexParamSetVec4Array(p, Floats({1, 2, 3, 4}), 0);  // count 0: nothing, not even the cache
    EXPECT_EQ(Stores(), before);
    EXPECT_EQ(float(p->cache[0]), 0.0f);
    const GuestAddress m = Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    VertexParamSetMatrix(p, m);
    VertexParamSetMatrix(p, m);  // unchanged, stored again
    EXPECT_EQ(Stores(), before + 2);
    EXPECT_EQ(Reg(23, 3), 16.0f);
    EXPECT_EQ(VertexMask(), uint64_t{1} << 58);  // registers 20..23: group 5
    EXPECT_EQ(float(p->cache[3]), 4.0f);
    EXPECT_EQ(p->uploadPending, 1);  // neither looks at the pending byte
    // A register run past 255 is not stored.
    GuestPtr<ShaderConstantParam> high = Vertex(254);
    ClearMasks();
    VertexParamSetMatrix(high, m);
    EXPECT_EQ(VertexMask(), 0u);
    EXPECT_EQ(PixelMask(), 0u);
}

// The pixel class's single-value setters, by address: each compares its n
// floats with the cache, uploads all four cached floats into the pixel file
// when one changed or an upload is pending, and clears the pending byte.
TEST_F(ShaderParamTest, ThePixelSingleValueSettersUploadIntoThePixelFile) {
    struct Setter {
        const char* name;
        GuestAddress routine;
        uint32_t n;
    } setters[] = {
        {"float", GUEST_ADDRESS_OF(PixelParamSetFloat), 1},
        {"vec2", GUEST_ADDRESS_OF(PixelParamSetVec2), 2},
        {"vec3", GUEST_ADDRESS_OF(PixelParamSetVec3), 3},
        {"vec4", GUEST_ADDRESS_OF(PixelParamSetVec4), 4},
    };
    const auto pixelReg = [&](uint32_t r, uint32_t k) {
        return LoadFloat(Device() + d3d::kPixelConstantsOffset + 16 * r + 4 * k);
    };
    for (const Setter& c : setters) {
        SCOPED_TRACE(c.name);
        GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
        PixelConstantParamConstruct(p);
        InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), 9, PlaceString("Tint"));
        for (uint32_t k = 0; k < 4; ++k) p->cache[k] = 10.0f + float(k);  // the lanes a narrow setter keeps
        ClearMasks();
        auto set = [&](std::vector<float> values) {
            const size_t before = Stores();
            if (c.n == 1) CallGuest<void>(c.routine, p, values[0]);
            else CallGuest<void>(c.routine, p, Floats(values));
            return Stores() - before;
        };
        // Unchanged but pending: uploads.
        EXPECT_EQ(set({10, 11, 12, 13}), 1u);
        EXPECT_EQ(p->uploadPending, 0);
        EXPECT_EQ(PixelMask(), uint64_t{1} << (63 - 9 / 4));
        EXPECT_EQ(VertexMask(), 0u);
        EXPECT_EQ(set({10, 11, 12, 13}), 0u) << "unchanged, nothing pending";
        EXPECT_EQ(set({1, 2, 3, 4}), 1u);
        for (uint32_t k = 0; k < 4; ++k) {
            const float want = k < c.n ? 1.0f + float(k) : 10.0f + float(k);
            EXPECT_EQ(float(p->cache[k]), want) << k;
            EXPECT_EQ(pixelReg(9, k), want) << k;
        }
    }
}

// The register-array setters and the pixel matrix, by address: a count of 0
// does nothing; otherwise the cache takes the routine's first floats and every
// register of the run is stored, into the routine's file, whatever changed.
TEST_F(ShaderParamTest, TheArraySettersStoreEveryRegisterOfTheirRun) {
    struct Setter {
        const char* name;
        GuestAddress routine;
        bool pixel, matrix;
        uint32_t cached;
    } setters[] = {
        {"vertex floats", GUEST_ADDRESS_OF(VertexParamSetFloatArray), false, false, 1},
        {"vertex vec2s", GUEST_ADDRESS_OF(VertexParamSetVec2Array), false, false, 2},
        {"pixel vec4s", GUEST_ADDRESS_OF(PixelParamSetVec4Array), true, false, 4},
        {"pixel matrix", GUEST_ADDRESS_OF(PixelParamSetMatrix), true, true, 4},
    };
    for (const Setter& c : setters) {
        SCOPED_TRACE(c.name);
        GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
        if (c.pixel) PixelConstantParamConstruct(p);
        else VertexConstantParamConstruct(p);
        InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), 16, PlaceString("Bones"));
        const uint32_t file = c.pixel ? d3d::kPixelConstantsOffset : d3d::kVertexConstantsOffset;
        const GuestAddress source = Source(4);
        ClearMasks();
        if (!c.matrix) {
            const size_t before = Stores();
            CallGuest<void>(c.routine, p, source, 0u);
            EXPECT_EQ(Stores(), before) << "count 0: nothing";
            EXPECT_EQ(float(p->cache[0]), 0.0f) << "not even the cache";
        }
        const uint32_t count = c.matrix ? 4 : 3;
        for (int round = 0; round < 2; ++round) {
            const size_t before = Stores();
            if (c.matrix) CallGuest<void>(c.routine, p, source);
            else CallGuest<void>(c.routine, p, source, count);
            EXPECT_EQ(Stores(), before + 1) << "stored again though unchanged";
        }
        for (uint32_t i = 0; i < 4 * count; ++i)
            EXPECT_EQ(LoadFloat(Device() + file + 16 * 16 + 4 * i), 1.0f + float(i)) << i;
        EXPECT_EQ(LoadFloat(Device() + file + 16 * (16 + count)), 0.0f) << "no register past the run";
        for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(float(p->cache[k]), k < c.cached ? 1.0f + float(k) : 0.0f) << k;
        EXPECT_EQ(p->uploadPending, 1) << "the pending byte is not looked at";
        EXPECT_EQ(c.pixel ? PixelMask() : VertexMask(), uint64_t{1} << (63 - 16 / 4));
        EXPECT_EQ(c.pixel ? VertexMask() : PixelMask(), 0u);
    }
}

// The default vector of the game data goes into the parameter's pixel register;
// the cache and the pending byte stay as they were.
TEST_F(ShaderParamTest, TheDefaultPixelVectorLeavesTheCache) {
    for (uint32_t k = 0; k < 4; ++k) StoreFloat(image::kPixelDefaultVec4 + 4 * k, 0.5f + float(k));
    GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
    PixelConstantParamConstruct(p);
    InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), 30, PlaceString("Fog"));
    ClearMasks();
    CallGuest<void>(GUEST_ADDRESS_OF(PixelParamSetDefaultVec4), p);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(LoadFloat(Device() + d3d::kPixelConstantsOffset + 16 * 30 + 4 * k), 0.5f + float(k)) << k;
        EXPECT_EQ(float(p->cache[k]), 0.0f) << k;
    }
    EXPECT_EQ(PixelMask(), uint64_t{1} << (63 - 30 / 4));
    EXPECT_EQ(VertexMask(), 0u);
    EXPECT_EQ(p->uploadPending, 1);
}

TEST_F(ShaderParamTest, ApplyingGoesThroughTheDelegate) {
    GuestPtr<ShaderConstantParam> p = Vertex(4);
    StoreFloat(p.Address() + 36, 9.0f);
    ClearMasks();
    ForwardToMemberVirtual1(p, 0x111, 0x222);  // the default: the upload
    EXPECT_EQ(Reg(4, 0), 9.0f);
    EXPECT_EQ(VertexMask(), uint64_t{1} << 62);
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> handler(0x82FF0710);
    p->delegate.routine = handler.address();
    ForwardToMemberVirtual1(p, 0x111, 0x222);
    ASSERT_EQ(handler.callCount(), 1u);
    EXPECT_EQ(handler.calls()[0], std::make_tuple(p.Address(), GuestAddress{0x111}, GuestAddress{0x222}));
}

TEST_F(ShaderParamTest, TablesFindTheirParametersAndApplyFixedOnes) {
    GuestPtr<ShaderConstantTable> table(Alloc(sizeof(ShaderConstantTable)));
    std::memset(HostPtr(table.Address()), 0, sizeof(ShaderConstantTable));
    const GuestAddress params = Alloc(3 * sizeof(ShaderConstantParam));
    const char* names[] = {"World", "Light", "World"};
    for (uint32_t i = 0; i < 3; ++i) {
        GuestPtr<ShaderConstantParam> p(params + sizeof(ShaderConstantParam) * i);
        VertexConstantParamConstruct(p);
        InitShaderConstantParam(p, table, i, PlaceString(names[i]));
    }
    table->params = params;
    table->paramCount = 3;
    EXPECT_EQ(FindShaderConstantParam(table, PlaceString("World")), params);
    EXPECT_EQ(FindShaderConstantParam(table, PlaceString("Light")), params + 84);
    EXPECT_EQ(FindShaderConstantParam(table, PlaceString("world")), 0u);
    table->paramCount = 0;
    EXPECT_EQ(FindShaderConstantParam(table, PlaceString("World")), 0u);

    EXPECT_EQ(ApplyFixedParam2(table, 0, 0), 0u);  // empty slot: nothing
    EXPECT_EQ(ApplyFixedParams01(table, 0, 0), 1u);
    table->fixedParams[2] = params + 84;
    StoreFloat(params + 84 + 36, 3.0f);
    EXPECT_EQ(ApplyFixedParam2(table, 0, 0), 1u);
    EXPECT_EQ(Reg(1, 0), 3.0f);
}

TEST_F(ShaderParamTest, PixelParametersBindValidTexturesOnly) {
    GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
    PixelConstantParamConstruct(p);
    InitShaderConstantParam(p, GuestPtr<ShaderConstantTable>(nullptr), 2, PlaceString("Sampler"));
    EXPECT_EQ(p->classWord, image::kPixelConstantParamClass);
    // Slot 0 of the texture object's class applies its sampler settings.
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> apply(0x82FF0720);
    const GuestAddress table = PlaceVtable({apply.address()});
    const GuestAddress good = PlaceObject(table, 144), bad = PlaceObject(table, 144);
    Store8(good + 120, 1);
    Store8(bad + 120, 0);
    PixelParamSetTexture(p, good);
    EXPECT_EQ(p->texture, good);
    ASSERT_EQ(apply.callCount(), 1u);
    EXPECT_EQ(apply.calls()[0], std::make_tuple(good, 2u));
    PixelParamSetTexture(p, bad);  // invalid: the previous texture stays
    EXPECT_EQ(p->texture, good);
    EXPECT_EQ(apply.callCount(), 1u);
    PixelParamUpload(p);  // with a texture: bound again
    EXPECT_EQ(apply.callCount(), 2u);
    // Without one the pixel register gets the cache.
    GuestPtr<ShaderConstantParam> q(Alloc(sizeof(ShaderConstantParam)));
    PixelConstantParamConstruct(q);
    q->registerIndex = 7;
    StoreFloat(q.Address() + 36, 6.0f);
    ClearMasks();
    PixelParamUpload(q);
    EXPECT_EQ(LoadFloat(Device() + d3d::kPixelConstantsOffset + 16 * 7), 6.0f);
    EXPECT_EQ(PixelMask(), uint64_t{1} << 62);
    EXPECT_EQ(VertexMask(), 0u);
}

}  // namespace
}  // namespace game::render::device_testing
