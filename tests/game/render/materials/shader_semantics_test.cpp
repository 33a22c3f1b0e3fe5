// Shader constant semantics: the ordered name table that binds a parameter's
// handler, and each handler's value and setter on a small fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../device/device_fixture.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/render/mesh/model_mesh.h"
#include "game/render/model/morph_targets.h"
#include "game/render/materials/param_block.h"
#include "game/render/materials/texture_entry.h"
#include "game/render/materials/shader_constant_param.h"
#include "game/render/materials/shader_constant_table.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/materials/shader_semantics.h"
#include "game/render/render_math.h"
#include "game/render/shadow/shadow_setup.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using guest::testing::FakeRoutine;

// The setters of the fixture's parameter class record what they were given.
constexpr GuestAddress kSetterBase = 0x82FE0000;
constexpr GuestAddress kParamClass = 0x82FE1000;

struct Sent {
    uint32_t slot;
    std::vector<float> values;  // the floats the setter was pointed at (or the one float)
    uint32_t count;             // registers of an array, or 0
    GuestAddress object;        // the texture, or the array's address
};

class SemanticTest : public DeviceTest {
protected:
    SemanticTest() {
        Store32(image::kSemanticDelegateClass + 4, GUEST_ADDRESS_OF(InvokeSemanticDelegate));
        Store32(kParamClass + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(BindSemanticByName));
        Store32(kParamClass + 4 * kParamSlotUpload, kSetterBase + 0x100);
        for (uint32_t slot : {2u, 4u, 6u, 7u, 8u, 11u, 12u, 13u})
            Store32(kParamClass + 4 * slot, kSetterBase + 16 * slot);
        upload_.Invokes([this](GuestAddress) { sent_.push_back({1, {}, 0, 0}); });
        slot2_.Invokes([this](GuestAddress, GuestAddress a, GuestAddress b) { sent_.push_back({2, {}, a, b}); });
        slot4_.Invokes([this](GuestAddress, float v) { sent_.push_back({4, {v}, 0, 0}); });
        slot6_.Invokes([this](GuestAddress, GuestAddress v) { sent_.push_back({6, Floats(v, 2), 0, 0}); });
        slot7_.Invokes([this](GuestAddress, GuestAddress v) { sent_.push_back({7, Floats(v, 3), 0, 0}); });
        slot8_.Invokes([this](GuestAddress, GuestAddress v) { sent_.push_back({8, Floats(v, 4), 0, 0}); });
        slot11_.Invokes([this](GuestAddress, GuestAddress v, uint32_t n) {
            sent_.push_back({11, Floats(v, 4 * n), n, v});
        });
        slot12_.Invokes([this](GuestAddress, GuestAddress v) { sent_.push_back({12, Floats(v, 16), 0, v}); });
        slot13_.Invokes([this](GuestAddress, GuestAddress t) { sent_.push_back({13, {}, 0, t}); });
        table_ = GuestPtr<ShaderConstantTable>(Alloc(sizeof(ShaderConstantTable)));
        param_ = NewParam("");
        material_ = GuestPtr<ParamBlockObject>(Alloc(sizeof(ParamBlockObject)));
        mesh_ = GuestPtr<ModelMesh>(Alloc(sizeof(ModelMesh)));
        StoreFloat(kSemanticOneAddress, 1.0f);
        StoreFloat(kSemanticZeroAddress, 0.0f);
        // Every name of the table: "s1".."s77" (the image's texts are its own).
        for (uint32_t i = 0; i < kSemanticCount; ++i)
            std::strcpy(reinterpret_cast<char*>(HostPtr(kSemanticTable[i].name)),
                        ("s" + std::to_string(i + 1)).c_str());
    }
    static std::vector<float> Floats(GuestAddress at, uint32_t n) {
        std::vector<float> out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(LoadFloat(at + 4 * i));
        return out;
    }
    GuestPtr<ShaderConstantParam> NewParam(const std::string& name) {
        GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
        ConstructSemanticBinding(p);
        p->classWord = kParamClass;
        InitShaderConstantParam(p, table_, 4, PlaceString(name.c_str()));
        return p;
    }
    // Runs handler `position` (1-based) as applying the parameter would.
    const Sent& Run(uint32_t position) {
        sent_.clear();
        CallGuest<void>(kSemanticTable[position - 1].handler, param_, mesh_, material_);
        EXPECT_EQ(sent_.size(), 1u) << "position " << position;
        static const Sent none{0, {}, 0, 0};
        return sent_.empty() ? none : sent_.back();
    }
    void Fill(GuestAddress at, std::initializer_list<float> values) {
        uint32_t i = 0;
        for (float v : values) StoreFloat(at + 4 * i++, v);
    }

    FakeRoutine<void(GuestAddress)> upload_{kSetterBase + 0x100};
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> slot2_{kSetterBase + 16 * 2};
    FakeRoutine<void(GuestAddress, float)> slot4_{kSetterBase + 16 * 4};
    FakeRoutine<void(GuestAddress, GuestAddress)> slot6_{kSetterBase + 16 * 6};
    FakeRoutine<void(GuestAddress, GuestAddress)> slot7_{kSetterBase + 16 * 7};
    FakeRoutine<void(GuestAddress, GuestAddress)> slot8_{kSetterBase + 16 * 8};
    FakeRoutine<void(GuestAddress, GuestAddress, uint32_t)> slot11_{kSetterBase + 16 * 11};
    FakeRoutine<void(GuestAddress, GuestAddress)> slot12_{kSetterBase + 16 * 12};
    FakeRoutine<void(GuestAddress, GuestAddress)> slot13_{kSetterBase + 16 * 13};
    std::vector<Sent> sent_;
    GuestPtr<ShaderConstantTable> table_;
    GuestPtr<ShaderConstantParam> param_;
    GuestPtr<ParamBlockObject> material_;
    GuestPtr<ModelMesh> mesh_;
};

TEST_F(SemanticTest, NamesBindTheirHandlersInTableOrderExactly) {
    struct Case {
        const char* name;
        GuestAddress routine;  // 0: the default
    };
    const Case cases[] = {
        {"s1", 0x822C5B58},
        {"s4", 0x822C5BA8},
        {"s5", 0x822C5BA8},  // two names, one handler
        {"s45", GUEST_ADDRESS_OF(platform::DoNothing)},
        {"s77", 0x822C6F68},
        {"S1", 0},  // case differs
        {"s1 ", 0},
        {"s", 0},
        {"", 0},  // whole names only; empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<ShaderConstantParam> p = NewParam(c.name);
        EXPECT_EQ(p->delegate.routine, c.routine != 0 ? c.routine : GUEST_ADDRESS_OF(SemanticDefault));
        EXPECT_EQ(p->delegate.target, p.Address());
        EXPECT_EQ(p->appliedDelegate, p.Address() + offsetof(ShaderConstantParam, delegate));
    }
    // The first equal name wins: entry 6 spelled like entry 3.
    std::strcpy(reinterpret_cast<char*>(HostPtr(kSemanticTable[5].name)), "s3");
    EXPECT_EQ(NewParam("s3")->delegate.routine, 0x822C5B88u);
}

TEST_F(SemanticTest, AnUnboundParameterResendsItsCacheAndAnEmptyRoutineSendsNothing) {
    param_ = NewParam("no such name");
    sent_.clear();
    ForwardToMemberVirtual1(param_, mesh_.Address(), material_.Address());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].slot, 1u);
    param_ = NewParam("s45");
    sent_.clear();
    ForwardToMemberVirtual1(param_, mesh_.Address(), material_.Address());
    EXPECT_TRUE(sent_.empty());
}

TEST_F(SemanticTest, SingleValuesComeFromTheMaterialTheDeviceAndTheManager) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    const GuestAddress m = material_.Address(), d = wrapper.Address(), sp = ShaderParams().Address();
    Fill(m + 64, {1, 2, 3, 4});
    Fill(m + 80, {5, 6, 7});
    Fill(m + 96, {8, 9, 10});
    StoreFloat(m + 148, 11);
    Fill(m + 208, {12, 13, 14, 15});
    Fill(d + 2880, {0.5f, 0.25f, 0.125f});
    Fill(d + 2896, {16, 17, 18});
    Fill(d + 2928, {19, 20, 21, 22});
    Fill(d + 464, {23, 24, 25});
    StoreFloat(sp + 1080, 26);
    struct Case {
        uint32_t position, slot;
        std::vector<float> values;
    };
    const Case cases[] = {
        {1, 4, {11}},
        {3, 4, {26}},
        {4, 8, {1, 2, 3, 4}},
        {6, 7, {5, 6, 7}},
        {7, 7, {8.5f, 9.25f, 10.125f}},
        {11, 8, {19, 20, 21, 22}},
        {12, 7, {16, 17, 18}},
        {13, 7, {23, 24, 25}},
        {34, 8, {12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const Sent& s = Run(c.position);
        EXPECT_EQ(s.slot, c.slot);
        EXPECT_EQ(s.values, c.values);
    }
    // The back buffer's size as unsigned 16-bit values.
    wrapper->backBufferWidth = 0xFFFF;
    wrapper->backBufferHeight = 720;
    EXPECT_EQ(Run(29).values, (std::vector<float>{65535.0f, 720.0f, 0.0f, 0.0f}));
    // The first light record's colour.
    Fill(GetSlotRecord(wrapper, 0).Address(), {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(Run(22).values, (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST_F(SemanticTest, TextureBytesAreRescaledAndMissingTexturesGiveZero) {
    StoreFloat(kSemanticByteOffsetAddress, 128.0f);
    StoreFloat(kSemanticByteScaleAddress, 1.0f / 128.0f);
    // No texture at all: each component is K1 x (C0 - C0).
    EXPECT_EQ(Run(17).values, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Run(17).slot, 8u);
}

TEST_F(SemanticTest, MaterialTexturesFallBackToTheManagersBuiltInOnes) {
    const GuestAddress sp = ShaderParams().Address();
    EXPECT_EQ(Run(62).object, sp + 624);  // slot 1 missing
    EXPECT_EQ(Run(63).object, sp + 480);  // slot 0 missing
    sent_.clear();
    SetMaterialTextureSlot2(param_, mesh_.Address(), material_.Address());
    EXPECT_TRUE(sent_.empty());  // slot 2 missing: nothing
    Store32(sp + 1084, 0x1234), Store32(sp + 1092, 0x5678);
    EXPECT_EQ(Run(65).object, 0x1234u);
    EXPECT_EQ(Run(73).object, 0x5678u);
    EXPECT_EQ(Run(76).object, sp + 1248);
    EXPECT_EQ(Run(77).object, sp + 1392);
    // Position 74 forwards to the parameter's slot 2 with the same arguments.
    const Sent& s = Run(74);
    EXPECT_EQ(s.slot, 2u);
    EXPECT_EQ(s.count, mesh_.Address());
    EXPECT_EQ(s.object, material_.Address());
}

TEST_F(SemanticTest, SourcesThatAreMissingSetNothing) {
    // No blending, no link layer set; a primitive's pass, which draws no
    // mesh, has no blend element either.
    for (auto handler : {&SetFromBlendElementVec, &SetFromLinkLayerFactors}) {
        sent_.clear();
        handler(param_, mesh_.Address(), material_.Address());
        EXPECT_TRUE(sent_.empty());
    }
    sent_.clear();
    SetFromBlendElementVec(param_, 0, material_.Address());
    EXPECT_TRUE(sent_.empty());
}

TEST_F(SemanticTest, MatrixHandlersMultiplyTheTransformSlotsInOrder) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    auto& slots = wrapper->transform.slots;
    // Slot 0 scales by 2, slot 1 translates by (1, 2, 3), slot 2 scales by 3.
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t k = 0; k < 16; ++k) slots[s].m[k / 4][k % 4] = k % 5 == 0 ? 1.0f : 0.0f;
    for (uint32_t k = 0; k < 3; ++k) slots[0].m[k][k] = 2.0f, slots[2].m[k][k] = 3.0f;
    slots[1].m[3][0] = 1.0f, slots[1].m[3][1] = 2.0f, slots[1].m[3][2] = 3.0f;
    wrapper->transform.changeWord = 0;
    const std::vector<float> p12 = Run(41).values;  // slot 1 x slot 2
    EXPECT_FLOAT_EQ(p12[0], 3.0f);
    EXPECT_FLOAT_EQ(p12[12], 3.0f);
    EXPECT_FLOAT_EQ(p12[13], 6.0f);
    const std::vector<float> p012 = Run(43).values;  // slot 0 x slot 1 x slot 2
    EXPECT_FLOAT_EQ(p012[0], 6.0f);
    EXPECT_FLOAT_EQ(p012[12], 3.0f);
    // The converted product is the inverse of slot 1 x slot 2.
    const std::vector<float> inv = Run(42).values;
    EXPECT_FLOAT_EQ(inv[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(inv[12], -1.0f);
    EXPECT_FLOAT_EQ(inv[13], -2.0f);
    EXPECT_EQ(Run(55).object, wrapper.Address() + 2976);
}

// The product of two slots is kept from one draw to the next: a change of
// either slot, in any of its floats, makes a new one; going back answers the
// earlier product again.
TEST_F(SemanticTest, AKeptSlotProductFollowsItsSlots) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    auto& slots = wrapper->transform.slots;
    for (uint32_t s = 1; s < 3; ++s)
        for (uint32_t k = 0; k < 16; ++k) slots[s].m[k / 4][k % 4] = k % 5 == 0 ? 1.0f : 0.0f;
    wrapper->transform.changeWord = 0;
    struct Case {
        const char* change;
        uint32_t slot, row, column;
        float value;
        float product0, product12;  // the product's [0][0] and [3][0]
    };
    const Case cases[] = {
        {"identities", 1, 0, 0, 1.0f, 1.0f, 0.0f},        {"slot 2 scales by 3", 2, 0, 0, 3.0f, 3.0f, 0.0f},
        {"slot 1 translates", 1, 3, 0, 2.0f, 3.0f, 6.0f}, {"slot 2 scales by 5", 2, 0, 0, 5.0f, 5.0f, 10.0f},
        {"slot 2 back to 3", 2, 0, 0, 3.0f, 3.0f, 6.0f},  {"slot 1 back", 1, 3, 0, 0.0f, 3.0f, 0.0f},
        {"nothing changed", 1, 3, 0, 0.0f, 3.0f, 0.0f},   {"minus zero", 1, 3, 0, -0.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        slots[c.slot].m[c.row][c.column] = c.value;
        for (uint32_t position : {41u, 43u}) {  // slot 1 x slot 2; slot 0 x slot 1 x slot 2 (slot 0 identity)
            if (position == 43)
                for (uint32_t k = 0; k < 16; ++k) slots[0].m[k / 4][k % 4] = k % 5 == 0 ? 1.0f : 0.0f;
            const std::vector<float> p = Run(position).values;
            ASSERT_EQ(p.size(), 16u);
            EXPECT_FLOAT_EQ(p[0], c.product0) << position;
            EXPECT_FLOAT_EQ(p[12], c.product12) << position;
        }
    }
}

// The kept product is the product itself, whichever matrices it is asked
// for, the result written over the first of them or apart.
TEST_F(SemanticTest, KeptProductsAreTheMultipliesProducts) {
    const GuestAddress a = Alloc(64, 16), b = Alloc(64, 16), out = Alloc(64, 16), expected = Alloc(64, 16);
    const GuestAddress copy = Alloc(64, 16);
    for (uint32_t round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (uint32_t k = 0; k < 16; ++k) {
            StoreFloat(a + 4 * k, static_cast<float>((k * 7 + round) % 5) - 1.5f);
            StoreFloat(b + 4 * k, static_cast<float>((k * 3 + round / 2) % 7) * 0.25f);
        }
        Mat44MultiplyVector(GuestPtr<framework::Matrix44>(expected), GuestPtr<framework::Matrix44>(a),
                            GuestPtr<framework::Matrix44>(b));
        for (int twice = 0; twice < 2; ++twice) {
            MultiplyMatricesKeepingLast(out, a, b);
            EXPECT_EQ(std::memcmp(HostPtr(out), HostPtr(expected), 64), 0);
            std::memcpy(HostPtr(copy), HostPtr(a), 64);
            MultiplyMatricesKeepingLast(copy, copy, b);  // over its first matrix
            EXPECT_EQ(std::memcmp(HostPtr(copy), HostPtr(expected), 64), 0);
        }
    }
}

// A handler's or a setter's address where another routine stands (a test's
// fake, a loader's routine) is called through the table, not the written
// routine of that address; the classes' own setters are called otherwise.
TEST_F(SemanticTest, ARoutineReplacedAtAHandlersOrASettersAddressIsTheOneCalled) {
    Fill(material_.Address() + 64, {0.5f, 0.25f, 2.0f, 4.0f});
    // The vertex class's own setters: the colour lands in the cache.
    constexpr GuestAddress kVertexClass = 0x82FE2000;
    Store32(kVertexClass + 4 * kParamSlotBindSemantic, GUEST_ADDRESS_OF(BindSemanticByName));
    Store32(kVertexClass + 4 * kParamSlotUpload, GUEST_ADDRESS_OF(VertexParamUpload));
    Store32(kVertexClass + 4 * kParamSlotSetVec4, GUEST_ADDRESS_OF(VertexParamSetVec4));
    GuestPtr<ShaderConstantParam> p(Alloc(sizeof(ShaderConstantParam)));
    ConstructSemanticBinding(p);
    p->classWord = kVertexClass;
    InitShaderConstantParam(p, table_, 4, PlaceString("s4"));
    ASSERT_EQ(p->delegate.routine, GUEST_ADDRESS_OF(SetFromMaterialColour));
    ForwardToMemberVirtual1(p, mesh_.Address(), material_.Address());
    EXPECT_FLOAT_EQ(p->cache[0], 0.5f);
    EXPECT_FLOAT_EQ(p->cache[3], 4.0f);
    {
        // A routine in the setter's place gets the call.
        FakeRoutine<void(GuestAddress, GuestAddress)> setter(GUEST_ADDRESS_OF(VertexParamSetVec4));
        Fill(material_.Address() + 64, {1.0f, 1.0f, 1.0f, 1.0f});
        ForwardToMemberVirtual1(p, mesh_.Address(), material_.Address());
        ASSERT_EQ(setter.callCount(), 1u);
        EXPECT_EQ(std::get<0>(setter.calls()[0]), p.Address());
        EXPECT_FLOAT_EQ(p->cache[0], 0.5f);  // the written setter did not run
    }
    {
        // A routine in the handler's place gets the call, with its arguments.
        FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> handler(GUEST_ADDRESS_OF(SetFromMaterialColour));
        ForwardToMemberVirtual1(p, mesh_.Address(), material_.Address());
        ASSERT_EQ(handler.callCount(), 1u);
        EXPECT_EQ(std::get<0>(handler.calls()[0]), p.Address());
        EXPECT_EQ(std::get<1>(handler.calls()[0]), mesh_.Address());
        EXPECT_EQ(std::get<2>(handler.calls()[0]), material_.Address());
        EXPECT_FLOAT_EQ(p->cache[0], 0.5f);
    }
    // Both given back: the written routines again.
    ForwardToMemberVirtual1(p, mesh_.Address(), material_.Address());
    EXPECT_FLOAT_EQ(p->cache[0], 1.0f);
}

TEST_F(SemanticTest, TheLightArraySendsTheDrawnBindingsLights) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    // One light in slot 3: position, direction, colour, falloff.
    const GuestAddress r = GetSlotRecordAfterTwo(wrapper, 3).Address();
    Fill(r, {0.5f, 0.6f, 0.7f});
    Fill(r + 16, {0, 1, 0});
    Fill(r + 32, {10, 20, 30});
    StoreFloat(r + 52, 0.9f);
    StoreFloat(r + 64, -0.5f), StoreFloat(r + 68, 2.0f);
    GuestPtr<MeshNodeBinding> binding(Alloc(sizeof(MeshNodeBinding)));
    binding->lightCount = 1;
    Store32(binding.Address() + offsetof(MeshNodeBinding, lightSelection), 3);
    mesh_->drawnBinding = binding.Address();
    // A pixel shader with one light: 8 registers, the count in register 0's w.
    table_->kind = 1;
    const Sent& s = Run(58);
    EXPECT_EQ(s.count, 8u);
    ASSERT_EQ(s.values.size(), 32u);
    EXPECT_EQ(std::vector<float>(s.values.begin(), s.values.begin() + 16),
              (std::vector<float>{10, 20, 30, 1, 0, 1, 0, 0.9f, 0.5f, 0.6f, 0.7f, 1, -0.5f, 2, 0, 0}));
    for (uint32_t k = 16; k < 32; ++k) EXPECT_EQ(s.values[k], 0.0f);
    // Three lights in a pixel shader, or any count in a vertex shader: 16.
    binding->lightCount = 3;
    EXPECT_EQ(Run(58).count, 16u);
    EXPECT_FLOAT_EQ(Run(58).values[3], 3.0f);
    // No drawn binding (the console read its list anyway), or no mesh: a
    // vertex shader gets 16 zero registers.
    table_->kind = 0;
    mesh_->drawnBinding = 0;
    const Sent& none = Run(58);
    EXPECT_EQ(none.count, 16u);
    EXPECT_EQ(none.values, std::vector<float>(64, 0.0f));
    sent_.clear();
    SetLightArray(param_, 0, material_.Address());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].values, std::vector<float>(64, 0.0f));
    // A list longer than four lights sends its first four.
    mesh_->drawnBinding = binding.Address();
    binding->lightCount = 9;
    EXPECT_FLOAT_EQ(Run(58).values[3], 4.0f);
}

TEST_F(SemanticTest, AMeshWithoutSkinningGetsOneIdentityBlock) {
    const Sent& s = Run(56);
    EXPECT_EQ(s.count, 3u);
    EXPECT_EQ(s.values, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

TEST_F(SemanticTest, TheShadowSetUpFeedsItsVectorsAndMatrices) {
    GuestPtr<ShadowMapSetup> aux(Alloc(sizeof(ShadowMapSetup)));
    w()->shadowSetup = aux;
    Fill(aux.Address() + 16, {1, 2, 3});
    Fill(aux.Address() + 416, {4, 5, 6});
    StoreFloat(kSemanticAuxScaleAddress, 0.5f);
    // The texel scale of a set-up without a shadow map is 0.0.
    aux->texelScale = 1.0f;
    EXPECT_EQ(Run(24).values, (std::vector<float>{1, 2, 3, 0.0f}));
    EXPECT_EQ(Run(25).values, (std::vector<float>{2, 2.5f, 3}));
    EXPECT_EQ(Run(52).object, aux.Address() + 320);
    EXPECT_EQ(Run(53).object, aux.Address() + 256);
    // Without a set-up nothing is read or set.
    w()->shadowSetup = nullptr;
    for (auto handler : {&SetFromAuxBlockVec, &SetFromAuxBlockScaledVec, &SetFromAuxMatrix320}) {
        sent_.clear();
        handler(param_, mesh_.Address(), material_.Address());
        EXPECT_TRUE(sent_.empty());
    }
}

TEST_F(SemanticTest, TheDeviceLayersSemanticsReadTheCameraLightsGlobalsAndSlots) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    TransformState& t = wrapper->transform;
    t.changeWord = 0;
    for (int k = 0; k < 3; ++k) t.eye[k] = float(k + 1), t.target[k] = float(k + 1);
    t.target[2] = 3.0f + 2.0f;  // looking down +z
    t.nearZ = 0.5f, t.farZ = 90.0f;
    EXPECT_EQ(Run(18).values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Run(19).values, (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Run(20).slot, 6u);
    EXPECT_EQ(Run(20).values, (std::vector<float>{0.5f, 90.0f}));
    // The range's third value reads the wrapper's word +396.
    Store32(wrapper.Address() + 396, 1);
    EXPECT_EQ(Run(26).values, (std::vector<float>{0.5f, 90.0f, 1.0f}));
    Store32(wrapper.Address() + 396, 2);
    EXPECT_EQ(Run(26).values, (std::vector<float>{0.5f, 90.0f, 0.0f}));
    // Directional light 0's negated direction; the pair of both lights.
    GuestPtr<DeviceLight> l0 = GetSlotRecord(wrapper, 0);
    Fill(l0.Address(), {0.25f, 0.5f, 0.75f});
    Fill(GetSlotRecordBody(wrapper, 0), {0, -1, 0});
    EXPECT_EQ(Run(21).values, (std::vector<float>{0, 1, 0}));
    std::vector<float> pair = Run(54).values;  // both lights off: zero rows
    EXPECT_EQ(pair, std::vector<float>(16, 0.0f));
    l0->enabled = 1;
    pair = Run(54).values;
    EXPECT_EQ(std::vector<float>(pair.begin(), pair.begin() + 3), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(std::vector<float>(pair.begin() + 8, pair.begin() + 11), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(std::vector<float>(pair.begin() + 12, pair.end()), std::vector<float>(4, 0.0f));
    // The four globals.
    StoreFloat(kShaderGlobalCAddress, 3.0f), StoreFloat(kShaderGlobalBAddress, 4.0f);
    StoreFloat(kShaderGlobalAAddress, 5.0f);
    Fill(kShaderGlobalVectorAddress, {6, 7, 8, 9});
    EXPECT_EQ(Run(28).values, (std::vector<float>{5.0f, 3.0f, 2.5f, 0.25f}));
    EXPECT_EQ(Run(30).values, (std::vector<float>{6, 7, 8, 9}));
    // Slots in place; products and the inverse built.
    EXPECT_EQ(Run(36).object, GetTransformMatrix(wrapper, 1).Address());
    for (uint32_t s = 0; s < 7; ++s)
        for (uint32_t k = 0; k < 16; ++k) t.slots[s].m[k / 4][k % 4] = k % 5 == 0 ? float(s + 1) : 0.0f;
    t.slots[1].m[3][3] = 1.0f;
    t.changeWord = 0;
    EXPECT_FLOAT_EQ(Run(38).values[0], 2.0f);   // 1 x 2
    EXPECT_FLOAT_EQ(Run(44).values[0], 4.0f);   // 1 x 4
    EXPECT_FLOAT_EQ(Run(50).values[0], 42.0f);  // 6 x 7
    EXPECT_FLOAT_EQ(Run(37).values[0], 0.5f);   // inverse of slot 1
    for (uint32_t position : {35u, 39u, 40u, 47u, 49u}) EXPECT_EQ(Run(position).slot, 12u);
    // Without skinning the palette is one identity block.
    EXPECT_EQ(Run(57).values, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

TEST_F(SemanticTest, PresentSourcesAreSent) {
    // A blended mesh (kind 5) sends its morph set's four floats at +88.
    GuestPtr<PblElement> morph(Alloc(sizeof(PblElement)));
    Fill(morph.Address() + 88, {0.5f, 0.25f, 0, 0});
    mesh_->pblElement = morph.Address();
    mesh_->kind = kMeshKindMorph;
    EXPECT_EQ(Run(10).values, (std::vector<float>{0.5f, 0.25f, 0, 0}));
    // An enabled link with a layer set sends the four layer factors.
    GuestPtr<TextureLayerSet> layers(Alloc(sizeof(TextureLayerSet)));
    Fill(layers.Address() + 60, {1, 2, 3, 4});
    material_->linkLayerSet = layers;
    material_->linkEnabled = 1;
    EXPECT_EQ(Run(15).values, (std::vector<float>{1, 2, 3, 4}));
    // A slot 2 texture (the override) is sent as it is.
    const GuestAddress texture = Alloc(sizeof(TextureObject));
    material_->slot2Enabled = 1;
    material_->slot2Override = GuestPtr<TextureObject>(texture);
    EXPECT_EQ(Run(64).object, texture);
    // Transform slot 5 in place.
    EXPECT_EQ(Run(48).object, GetTransformMatrix(w(), 5).Address());
}

TEST_F(SemanticTest, MaterialWrapperAndManagerValuesGoToTheirSetters) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    const GuestAddress m = material_.Address(), sp = ShaderParams().Address();
    Fill(m + 112, {1, 2, 3, -99});  // the fourth word is not read
    StoreFloat(m + 128, 4);
    StoreFloat(m + 152, 5);
    Fill(m + 160, {6, 7, 8, 9});
    Fill(m + 176, {10, 11, 12, 13});
    Fill(m + 192, {14, 15, -99, -99});
    Fill(wrapper.Address() + 480, {16, 17, 18});
    Fill(sp + 1096, {19, 20});
    struct Case {
        uint32_t position, slot;
        std::vector<float> values;
        GuestAddress inPlace;  // the setter reads the source itself, or 0
    };
    const Case cases[] = {
        {2, 4, {5}, 0},
        {8, 8, {1, 2, 3, 4}, 0},
        {9, 8, {6, 7, 8, 9}, 0},
        {14, 7, {16, 17, 18}, 0},
        {27, 6, {19, 20}, 0},
        {31, 8, {6, 7, 8, 9}, m + 160},
        {32, 8, {10, 11, 12, 13}, m + 176},
        {33, 8, {14, 15, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        sent_.clear();
        GuestAddress pointedAt = 0;
        slot8_.Invokes([&](GuestAddress, GuestAddress v) {
            pointedAt = v;
            sent_.push_back({8, Floats(v, 4), 0, 0});
        });
        const Sent& s = Run(c.position);
        EXPECT_EQ(s.slot, c.slot);
        EXPECT_EQ(s.values, c.values);
        if (c.inPlace != 0) {
            EXPECT_EQ(pointedAt, c.inPlace);
        }
    }
}

TEST_F(SemanticTest, TheLinkQuadComesFromTheLinkTexturesUvTransform) {
    // Without a link texture: (1, 1, 0, 0).
    EXPECT_EQ(Run(16).values, (std::vector<float>{1, 1, 0, 0}));
    // A link texture takes its entry's scale and offset on the fetch.
    GuestPtr<TextureObject> texture(Alloc(sizeof(TextureObject)));
    GuestPtr<TextureEntry> entry(Alloc(sizeof(TextureEntry)));
    entry->uvScale[0] = 2.0f, entry->uvScale[1] = 0.25f;
    entry->uvOffset[0] = 0.5f, entry->uvOffset[1] = 0.125f;
    material_->linkTexture = texture;
    material_->linkEntry = entry;
    EXPECT_EQ(Run(16).values, (std::vector<float>{1, 1, 0, 0}));  // link not enabled
    material_->linkEnabled = 1;
    EXPECT_EQ(Run(16).values, (std::vector<float>{2.0f, 0.25f, 0.5f, 1.0f - 0.25f - 0.125f}));
    EXPECT_EQ(Run(16).slot, 8u);
}

TEST_F(SemanticTest, TextureSemanticsFallBackOrSetNothingAsTheirSourcesSay) {
    GuestPtr<RenderDeviceWrapper> wrapper = w();
    const GuestAddress sp = ShaderParams().Address();
    // Missing sources: the manager's built-in +336, or nothing at all.
    wrapper->shadowSetup = nullptr;
    EXPECT_EQ(Run(60).object, sp + 336);
    EXPECT_EQ(Run(71).object, sp + 336);
    for (auto handler : {&SemanticEntryListObject1, &SemanticSubBlockResource, &SemanticAuxResourceA,
                         &SemanticAuxResourceB, &SemanticAuxVector}) {
        sent_.clear();
        handler(param_, mesh_.Address(), material_.Address());
        EXPECT_TRUE(sent_.empty());
    }
    // The shared objects' words and built-ins.
    Store32(sp + 1088, 0x4321);
    wrapper->word0B90 = 0x8765;
    EXPECT_EQ(Run(66).object, 0x4321u);
    EXPECT_EQ(Run(72).object, 0x4321u);  // two names, one handler
    EXPECT_EQ(Run(69).object, 0x8765u);
    EXPECT_EQ(Run(75).object, sp + 1104);
    GuestPtr<ShadowMapSetup> aux(Alloc(sizeof(ShadowMapSetup)));
    wrapper->shadowSetup = aux;
    aux->shadowMap = 0x1111, aux->jitterTexture = 0x2222;
    Fill(aux.Address() + 16, {1, 2, 3, 4});
    EXPECT_EQ(Run(67).object, 0x1111u);
    EXPECT_EQ(Run(68).object, 0x2222u);
    EXPECT_EQ(Run(23).values, (std::vector<float>{1, 2, 3, 4}));
    // Present material sources are sent as they are: the link texture, slot 3,
    // slot 4 and layer 1 of the link's layer set.
    auto entryWith = [this](GuestAddress texture) {
        GuestPtr<TextureEntry> e(Alloc(sizeof(TextureEntry)));
        e->texture = GuestPtr<TextureObject>(texture);
        return e;
    };
    const GuestAddress link = Alloc(sizeof(TextureObject)), t3 = Alloc(sizeof(TextureObject));
    const GuestAddress t4 = Alloc(sizeof(TextureObject)), layer1 = Alloc(sizeof(TextureObject));
    material_->linkTexture = GuestPtr<TextureObject>(link);
    material_->slot3Entry = entryWith(t3), material_->slot3Enabled = 1;
    material_->slot4Entry = entryWith(t4), material_->slot4Enabled = 1;
    GuestPtr<TextureLayerSet> layers(Alloc(sizeof(TextureLayerSet)));
    layers->layerCount = 2;
    layers->entries[1] = entryWith(layer1);
    material_->linkLayerSet = layers;
    material_->linkEnabled = 1;
    EXPECT_EQ(Run(60).object, link);
    EXPECT_EQ(Run(70).object, t3);
    EXPECT_EQ(Run(71).object, t4);
    EXPECT_EQ(Run(61).object, layer1);
    // A set with one layer gives the manager's default for layer 1.
    layers->layerCount = 1;
    EXPECT_EQ(Run(61).object, sp + offsetof(ShaderParamState, texturesA));
}

}  // namespace
}  // namespace game::render::device_testing
