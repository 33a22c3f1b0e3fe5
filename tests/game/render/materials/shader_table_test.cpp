// Shader constant tables over the recording device's test container: which
// constants become parameters, their names and registers, the fixed
// parameters, binding, marking, applying and releasing, and malformed
// containers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_constant_table.h"
#include "standins/crt/heap.h"
#include "standins/graphics/d3d.h"
#include "standins/graphics/shaders.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"
#include "support/shader_microcode.h"

namespace game::render::device_testing {
namespace {

using guest::testing::BuildMicrocode;
using guest::testing::MicrocodeConstant;
using N = GuestPtr<ShaderConstantTable>;
using P = GuestPtr<ShaderConstantParam>;

class ShaderTableTest : public DeviceTest {
protected:
    ShaderTableTest() {
        guest::testing::PlaceShaderParamClassTables();
        // The fixed parameters' names (image strings).
        const char* fixed[6] = {"World", "ViewProj", "Fog", "Eye", "Light", "Bones"};
        const GuestAddress at[6] = {0x82025BC0, 0x82025BAC, 0x82025B9C, 0x82025B94, 0x82025B80, 0x82025B6C};
        for (int i = 0; i < 6; ++i) std::strcpy(reinterpret_cast<char*>(HostPtr(at[i])), fixed[i]);
    }
    N Create(uint32_t kind, const std::vector<MicrocodeConstant>& constants, int32_t sizeArgument = -2) {
        const std::vector<uint8_t> bytes = BuildMicrocode(constants);
        const GuestAddress code = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        N t(Alloc(sizeof(ShaderConstantTable)));
        const GuestAddress entry = PlaceBytes(reinterpret_cast<const uint8_t*>("0123456789ABCDEF"), 16);
        InitShaderConstantTable(t, entry);
        CreateShaderConstantTable(t, kind, code,
                                  sizeArgument == -2 ? static_cast<uint32_t>(bytes.size()) : uint32_t(sizeArgument));
        return t;
    }
    static P Param(N t, uint32_t i) { return P(t->params + sizeof(ShaderConstantParam) * i); }
    static std::vector<std::pair<std::string, uint32_t>> Params(N t) {
        std::vector<std::pair<std::string, uint32_t>> out;
        for (uint32_t i = 0; i < t->paramCount; ++i) out.emplace_back(Param(t, i)->name, Param(t, i)->registerIndex);
        return out;
    }
};

TEST_F(ShaderTableTest, InitialisationClearsTheRecordAndCopiesTheKey) {
    N t(Alloc(sizeof(ShaderConstantTable)));
    std::memset(HostPtr(t.Address()), 0xCD, sizeof(ShaderConstantTable));
    const GuestAddress entry = PlaceBytes(reinterpret_cast<const uint8_t*>("0123456789ABCDEF"), 16);
    InitShaderConstantTable(t, entry);
    EXPECT_EQ(std::memcmp(t->key, HostPtr(entry), 16), 0);
    EXPECT_EQ(t->shader, 0u);
    EXPECT_EQ(t->params, 0u);
    for (GuestAddress f : t->fixedParams) EXPECT_EQ(f, 0u);
    EXPECT_EQ(t->applyPending, 1);
    EXPECT_EQ(t->bound, 0);
}

struct BuildCase {
    const char* what;
    uint32_t kind;
    std::vector<MicrocodeConstant> constants;
    std::vector<std::pair<std::string, uint32_t>> params;
};

TEST_F(ShaderTableTest, ConstantsBecomeParametersOutsideTheFixedRegisters) {
    const BuildCase cases[] = {
        {"vertex: 220..243 are the device layer's",
         0,
         {{"$a", 0, 4}, {"$b", 0, 220}, {"$c", 0, 243}, {"$d", 0, 244}},
         {{"a", 4}, {"d", 244}}},
        {"pixel: every register", 1, {{"$p", 1, 230}, {"$s", 2, 3}}, {{"p", 230}, {"s", 3}}},
        {"the first character goes; an empty name stays empty",
         0,
         {{"xWorld", 0, 8}, {"", 0, 9}},
         {{"World", 8}, {"", 9}}},
        {"no constants", 0, {}, {}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        N t = Create(c.kind, c.constants);
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_NE(t->shader, 0u);
        EXPECT_NE(t->constantTable, 0u);
        EXPECT_EQ(Params(t), c.params);
        EXPECT_EQ(Load32(t->params - 4), t->paramCount);
        for (uint32_t i = 0; i < t->paramCount; ++i) {
            EXPECT_EQ(Param(t, i)->classWord,
                      c.kind ? image::kPixelConstantParamClass : image::kVertexConstantParamClass);
            EXPECT_EQ(Param(t, i)->table.Address(), t.Address());
        }
        ReleaseShaderConstantTable(t);
    }
    // The fixed parameter found by name ("World" in the first slot).
    N t = Create(0, {{"$x", 0, 1}, {"$World", 0, 8}});
    EXPECT_EQ(t->fixedParams[0], Param(t, 1).Address());
    for (int i = 1; i < 6; ++i) EXPECT_EQ(t->fixedParams[i], 0u);
    ReleaseShaderConstantTable(t);
}

TEST_F(ShaderTableTest, ASizeOfMinusOneZeroOrOneIsMeasured) {
    for (int32_t size : {-1, 0, 1}) {
        SCOPED_TRACE(size);
        d3d::ClearLog();
        N t = Create(0, {{"$a", 0, 4}}, size);
        const auto creates = d3d::CallsNamed("XGCreateConstantTable");
        ASSERT_EQ(creates.size(), 1u);
        EXPECT_EQ(creates[0].args[1], d3d::kMicrocodeHeaderSize + d3d::kMicrocodeEntrySize);
        EXPECT_EQ(t->paramCount, 1u);
        ReleaseShaderConstantTable(t);
    }
}

TEST_F(ShaderTableTest, BindingMarkingApplyingAndReleasing) {
    N t = Create(1, {{"$a", 1, 4}, {"$b", 1, 5}});
    BindShaderConstantTable(t);
    EXPECT_EQ(t->bound, 1);
    EXPECT_EQ(d3d::State().pixelShader, GuestAddress(t->shader));
    ClearShaderBoundFlag(t);
    EXPECT_EQ(t->bound, 0);
    for (uint32_t i = 0; i < 2; ++i) Param(t, i)->uploadPending = 0;
    MarkShaderParamsPending(t);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(Param(t, i)->uploadPending, 1);
    // Applying runs every parameter's routine in order with (mesh, material).
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> routine(0x82FF0200);
    for (uint32_t i = 0; i < 2; ++i) Param(t, i)->delegate.routine = 0x82FF0200;
    ApplyShaderParams(t, 0x11, 0x22);
    ASSERT_EQ(routine.callCount(), 2u);
    EXPECT_EQ(routine.calls()[1], std::make_tuple(Param(t, 1).Address(), GuestAddress{0x11}, GuestAddress{0x22}));
    EXPECT_EQ(t->applyPending, 0);
    // Releasing unsets the shader and gives everything back.
    const uint32_t blocks = crt::GetHeapStats().blocksInUse;
    ReleaseShaderConstantTable(t);
    EXPECT_EQ(d3d::State().pixelShader, 0u);
    EXPECT_EQ(t->shader, 0u);
    EXPECT_EQ(t->constantTable, 0u);
    EXPECT_EQ(t->params, 0u);
    EXPECT_EQ(d3d::LiveConstantTables(), 0u);
    EXPECT_EQ(d3d::DoubleReleases(), 0u);
    EXPECT_LT(crt::GetHeapStats().blocksInUse, blocks);
    // A table without parameters: marking changes nothing.
    N empty = Create(0, {});
    MarkShaderParamsPending(empty);
    ReleaseShaderConstantTable(empty);
    // The forwarder releases the same way.
    N other = Create(0, {{"$a", 0, 4}});
    ReleaseShaderConstantTableForwarder(other);
    EXPECT_EQ(other->constantTable, 0u);
    EXPECT_EQ(d3d::LiveConstantTables(), 0u);
}

TEST_F(ShaderTableTest, DeletingDestructorsTakeOneParameterOrTheWholeArray) {
    const GuestAddress block = platform::OperatorNew(4 + 3 * sizeof(ShaderConstantParam));
    Store32(block, 3);
    for (uint32_t i = 0; i < 3; ++i) VertexConstantParamConstruct(P(block + 4 + sizeof(ShaderConstantParam) * i));
    const uint32_t blocks = crt::GetHeapStats().blocksInUse;
    EXPECT_EQ(VertexConstantParamDelete(P(block + 4), 2), block);  // destroyed, kept
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(P(block + 4 + sizeof(ShaderConstantParam) * i)->delegate.classWord, kSemanticDelegateBaseClass);
    EXPECT_EQ(PixelConstantParamDelete(P(block + 4), 3), block);  // and freed
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks - 1);
    const GuestAddress one = platform::OperatorNew(sizeof(ShaderConstantParam));
    PixelConstantParamConstruct(P(one));
    EXPECT_EQ(PixelConstantParamDelete(P(one), 1), one);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks - 1);
}

TEST_F(ShaderTableTest, AParameterArrayTheHeapCannotHoldIsRefusedBeforeAsking) {
    // A constant-table object counting two million pixel constants (176 MB
    // of parameters): the table is left without parameters, said once,
    // instead of the allocation stopping the program.
    N t = Create(1, {{"$a", 1, 4}});
    ASSERT_NE(t->constantTable, 0u);
    ReleaseShaderConstantTable(t);
    const std::vector<uint8_t> bytes = BuildMicrocode({{"$a", 1, 4}});
    const GuestAddress code = PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    InitShaderConstantTable(t, code);
    t->kind = 1;
    t->constantTable = d3d::XGCreateConstantTable(code, static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(t->constantTable, 0u);
    Store32(t->constantTable + 8, 2000000);
    guest::testing::LogCapture gpu("gpu");
    EXPECT_NO_THROW(BuildShaderConstantParams(t));
    EXPECT_EQ(t->params, 0u);
    EXPECT_EQ(t->paramCount, 0u);
    EXPECT_EQ(gpu.CategoryLines().size(), 1u);
    Store32(t->constantTable + 8, 1);
    ReleaseShaderConstantTable(t);
    EXPECT_EQ(d3d::LiveConstantTables(), 0u);
}

TEST_F(ShaderTableTest, AMalformedContainerGivesAShaderlessTableWithoutParameters) {
    const std::vector<uint8_t> good = BuildMicrocode({{"$a", 0, 4}, {"$b", 0, 5}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t size;
    };
    std::vector<uint8_t> badMagic = good, longCount = good, longSize = good, unterminated = good, badSet = good;
    badMagic[0] ^= 0xFF;
    longCount[11] = 3;  // three entries in the room of two
    longSize[7] += 4;   // says it is longer than it is given
    std::memset(&unterminated[12], 'x', d3d::kMicrocodeNameSize);
    badSet[12 + 35] = 7;  // a set other than vertex, pixel or sampler
    const Case cases[] = {
        {"magic", badMagic, uint32_t(good.size())},
        {"count", longCount, uint32_t(good.size())},
        {"size", longSize, uint32_t(good.size())},
        {"name", unterminated, uint32_t(good.size())},
        {"set", badSet, uint32_t(good.size())},
        {"cut short", good, uint32_t(good.size() - 1)},
        {"empty", good, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GuestAddress code = PlaceBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        if (c.size == 0) std::memset(HostPtr(code), 0, c.bytes.size());
        N t(Alloc(sizeof(ShaderConstantTable)));
        InitShaderConstantTable(t, code);
        CreateShaderConstantTable(t, 0, code, c.size == 0 ? 0xFFFFFFFFu : c.size);
        EXPECT_EQ(t->constantTable, 0u);
        EXPECT_EQ(t->paramCount, 0u);
        for (GuestAddress f : t->fixedParams) EXPECT_EQ(f, 0u);
        ReleaseShaderConstantTable(t);
        EXPECT_EQ(t->params, 0u);
    }
    EXPECT_EQ(d3d::LiveConstantTables(), 0u);
}

}  // namespace
}  // namespace game::render::device_testing
