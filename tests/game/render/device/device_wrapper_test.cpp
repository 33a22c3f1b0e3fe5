#include "game/records/image_constants.h"
#include "game/render/device/device_wrapper.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "../materials/shader_fakes.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using W = GuestPtr<RenderDeviceWrapper>;

struct WrapperSent {
    std::string name;
    std::vector<uint64_t> args;
};

std::vector<WrapperSent> WrapperLogged() {
    std::vector<WrapperSent> out;
    for (const d3d::Call& c : d3d::Log()) out.push_back({c.name, std::vector<uint64_t>(c.args, c.args + c.argCount)});
    return out;
}

void ExpectSent(const std::vector<WrapperSent>& expected, const char* label) {
    std::vector<WrapperSent> actual = WrapperLogged();
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << label << " call " << i;
        EXPECT_EQ(actual[i].args, expected[i].args) << label << " call " << i;
    }
}

uint64_t WrapperBits(float f) { return std::bit_cast<uint32_t>(f); }

// One setter of the cache: a call that changes the constructed defaults,
// what it sends while active, and a check that the cache holds it. Setters
// with float arguments also take one float in the place of the changed
// value (`withFloat`), the others leave it empty.
struct SetterCase {
    const char* name;
    std::function<void(W)> change;
    std::vector<WrapperSent> sends;
    std::function<bool(W)> stored;
    std::function<void(W, float)> withFloat;
};

std::vector<SetterCase> SetterCases() {
    return {
        {"SetCachedRenderState",
         [](W w) { SetCachedRenderState(w, 3, 1); },
         {{"D3DSetRenderState", {0x103, 1}}},
         [](W w) { return w->byteStates[3] == 1; },
         nullptr},
        {"SetCachedStateByteB",
         [](W w) { SetCachedStateByteB(w, 16, 1); },
         {{"D3DSetPrimitiveResetEnable", {1}}},
         [](W w) { return w->flagsB[16] == 1; },
         nullptr},
        {"SetCullMode",
         [](W w) { SetCullMode(w, 2); },
         {{"D3DSetCullMode", {2}}},
         [](W w) { return w->cullMode == 2u; },
         nullptr},
        {"SetColourWriteMask",
         [](W w) { SetColourWriteMask(w, 1, 0, 7, 0); },
         {{"D3DSetColorWriteMask", {5}}},
         [](W w) { return w->colourWrite[1] == 0 && w->colourWrite[2] == 7; },
         nullptr},
        {"SetDepthWriteEnable",
         [](W w) { SetDepthWriteEnable(w, 0); },
         {{"D3DSetZWriteEnable", {0}}},
         [](W w) { return w->depthWrite == 0; },
         nullptr},
        {"SetBlendOps",
         [](W w) { SetBlendOps(w, 1, 2); },
         {{"D3DSetBlendOp", {1}}, {"D3DSetBlendOpAlpha", {2}}},
         [](W w) { return w->blendOp == 1u && w->blendOpAlpha == 2u; },
         nullptr},
        {"SetBlendFactors",
         [](W w) { SetBlendFactors(w, 2, 3, 4, 5); },
         {{"D3DSetSrcBlend", {2}},
          {"D3DSetDestBlend", {3}},
          {"D3DSetSrcBlendAlpha", {4}},
          {"D3DSetDestBlendAlpha", {5}}},
         [](W w) { return w->blendFactors[1] == 3u && w->blendFactors[3] == 5u; },
         nullptr},
        {"SetAlphaFuncAndRef",
         [](W w) { SetAlphaFuncAndRef(w, 3, 0.5f); },
         {{"D3DSetAlphaFunc", {3}}, {"D3DSetAlphaRef", {127}}},
         [](W w) { return w->alphaFunc == 3u && w->alphaRef == 0.5f; },
         [](W w, float f) { SetAlphaFuncAndRef(w, 7, f); }},
        {"SetDepthFunc",
         [](W w) { SetDepthFunc(w, 6); },
         {{"D3DSetZFunc", {6}}},
         [](W w) { return w->depthFunc == 6u; },
         nullptr},
        {"SetPrimitiveResetIndex",
         [](W w) { SetPrimitiveResetIndex(w, 0xFFFF); },
         {{"D3DSetPrimitiveResetIndex", {0xFFFF}}},
         [](W w) { return w->primitiveResetIndex == 0xFFFFu; },
         nullptr},
        {"SetPresentInterval",
         [](W w) { SetPresentInterval(w, 2); },
         {{"D3DSetPresentInterval", {2}}},
         [](W w) { return w->presentInterval == 2u; },
         nullptr},
        {"SetScissorRect",
         [](W w) { SetScissorRect(w, 1, 2, 3, 4); },
         {{"D3DSetScissorRect", {1, 2, 3, 4}}},
         [](W w) { return w->scissor[0] == 1u && w->scissor[3] == 4u; },
         nullptr},
        {"SetViewportRect",
         [](W w) { SetViewportRect(w, 1, 2, 3, 4, 0); },
         {{"D3DSetViewport", {1, 2, 3, 4, WrapperBits(1.0f), WrapperBits(0.0f)}}},
         [](W w) { return w->viewport[0] == 1u && w->viewport[3] == 4u; },
         nullptr},
        {"SetClearColour",
         [](W w) { SetClearColour(w, 0.25f, 0.5f, 0.75f, 1.0f); },
         {},
         [](W w) { return w->clearColour[0] == 0.25f && w->clearColour[2] == 0.75f; },
         [](W w, float f) { SetClearColour(w, f, 0.0f, 0.0f, 1.0f); }},
        {"SetClearDepth",
         [](W w) { SetClearDepth(w, 1.0f); },
         {},
         [](W w) { return w->clearDepth == 1.0f; },
         [](W w, float f) { SetClearDepth(w, f); }},
        {"SetDepthBias",
         [](W w) { SetDepthBias(w, 1.5f, 2.5f); },
         {{"D3DSetSlopeScaleDepthBias", {WrapperBits(1.5f)}}, {"D3DSetDepthBias", {WrapperBits(2.5f)}}},
         [](W w) { return w->slopeScaleBias == 1.5f && w->depthBias == 2.5f; },
         [](W w, float f) { SetDepthBias(w, f, 0.0f); }},
        {"SetDepthBiasScaled",
         [](W w) { SetDepthBiasScaled(w, 1.5f, 2.5f); },
         {{"D3DSetDepthBias", {WrapperBits(1.5f * kDepthBiasScale)}},
          {"D3DSetSlopeScaleDepthBias", {WrapperBits(2.5f * kDepthBiasScale)}}},
         [](W w) { return w->slopeScaleBias == 2.5f * kDepthBiasScale && w->depthBias == 1.5f * kDepthBiasScale; },
         [](W w, float f) { SetDepthBiasScaled(w, 0.0f, f); }},
    };
}

class DeviceWrapperTest : public DeviceTest {
protected:
    // A fresh wrapper state for the next case.
    void Fresh(bool active) {
        ConstructDeviceWrapper(w());
        w()->device = d3d::Device();
        Activate(active);
        d3d::ClearLog();
    }
};

TEST_F(DeviceWrapperTest, SettersSendOnlyChangesWhileActive) {
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.name);
        Fresh(true);
        c.change(w());
        EXPECT_TRUE(c.stored(w()));
        ExpectSent(c.sends, "changed");
        for (const d3d::Call& call : d3d::Log()) EXPECT_EQ(call.active, 1);
        d3d::ClearLog();
        c.change(w());
        ExpectSent({}, "unchanged");
    }
}

TEST_F(DeviceWrapperTest, SettersOnlyStoreWhileInactive) {
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.name);
        Fresh(false);
        c.change(w());
        EXPECT_TRUE(c.stored(w()));
        ExpectSent({}, "inactive");
        Activate();
        c.change(w());
        ExpectSent({}, "cached while inactive");
    }
}

TEST_F(DeviceWrapperTest, FloatSettersTakeNaNAsAChangeAndMinusZeroAsNone) {
    for (const SetterCase& c : SetterCases()) {
        if (!c.withFloat) continue;
        SCOPED_TRACE(c.name);
        Fresh(true);
        c.withFloat(w(), -0.0f);  // the constructed cache holds +0.0 there
        ExpectSent({}, "-0.0");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        c.withFloat(w(), nan);
        c.withFloat(w(), nan);
        EXPECT_EQ(d3d::Log().size(), 2 * c.sends.size());
    }
    EXPECT_TRUE(std::isnan(static_cast<float>(w()->slopeScaleBias)));
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(w()->depthBias)), 0u);  // +0.0 kept, not -0.0
}

TEST_F(DeviceWrapperTest, CullingAndDepthTestStatesUseTheirOwnCalls) {
    Fresh(true);
    SetCachedRenderState(w(), kStateCulling, 0);
    SetCullMode(w(), 2);  // stored, sent as 0 while culling is off
    SetCachedRenderState(w(), kStateCulling, 1);
    SetCachedRenderState(w(), kStateDepthTest, 0);
    SetCachedRenderState(w(), kStateDepthTest, 9);
    ExpectSent({{"D3DSetCullMode", {0}},
                {"D3DSetCullMode", {0}},
                {"D3DSetCullMode", {2}},
                {"D3DSetZEnable", {0}},
                {"D3DSetZEnable", {1}}},
               "states 1 and 2");
    EXPECT_EQ(w()->cullMode, 2u);
    d3d::ClearLog();
    SetCachedRenderState(w(), kUnmappedState, 1);   // no render state in the table: stored only
    SetCachedRenderState(w(), kByteStateCount, 1);  // past the array: refused
    SetCachedStateByteB(w(), 3, 1);                 // flags B other than 16 are only cached
    SetCachedStateByteB(w(), kFlagBCount, 1);       // past the array: refused
    ExpectSent({}, "unmapped, flags B and out of range");
    EXPECT_EQ(w()->flagsB[3], 1);
    EXPECT_EQ(w()->byteStates[kUnmappedState], 1);
    EXPECT_EQ(w()->flagsB[0], 0);
}

TEST_F(DeviceWrapperTest, AlphaReferenceIsScaledTruncatedAndWrapped) {
    struct Case {
        float reference;
        uint32_t sent;
    };
    const Case cases[] = {{1.0f, 255}, {0.5f, 127}, {2.0f, 254}, {-1.0f, 1}, {std::nanf(""), 0}, {1.0e30f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        Fresh(true);
        SetAlphaFuncAndRef(w(), 7, c.reference);
        auto refs = d3d::CallsNamed("D3DSetAlphaRef");
        ASSERT_EQ(refs.size(), 1u);
        EXPECT_EQ(refs[0].args[0], c.sent);
    }
}

TEST_F(DeviceWrapperTest, ForcedViewportIsSentUnchanged) {
    Fresh(true);
    SetViewportRect(w(), 0, 0, 0, 0, 0);
    ExpectSent({}, "unchanged, not forced");
    SetViewportRect(w(), 0, 0, 0, 0, 1);
    ExpectSent({{"D3DSetViewport", {0, 0, 0, 0, WrapperBits(1.0f), WrapperBits(0.0f)}}}, "forced");
    EXPECT_EQ(d3d::State().viewport.minZ, 1.0f);
}

TEST_F(DeviceWrapperTest, ApplyCachedStatesSendsTheWholeCacheEvenWhileInactive) {
    Fresh(false);
    Store32(image::kRenderStateIdTable + 4 * kStateDepthTest, 0xFFFFFFFF);  // skips index 2 too
    SetCachedRenderState(w(), kStateCulling, 0);
    SetBlendOps(w(), 1, 2);
    SetColourWriteMask(w(), 0, 1, 0, 1);
    ApplyCachedStates(w());
    std::vector<WrapperSent> expected;
    for (uint32_t i = 0; i < kByteStateCount; ++i) {
        if (i == kUnmappedState || i == kStateDepthTest) continue;
        if (i == kStateCulling) expected.push_back({"D3DSetCullMode", {0}});
        else expected.push_back({"D3DSetRenderState", {kStateIdBase + i, w()->byteStates[i]}});
    }
    expected.push_back({"D3DSetFillMode", {0}});
    expected.push_back({"D3DSetSrcBlend", {6}});
    expected.push_back({"D3DSetDestBlend", {7}});
    expected.push_back({"D3DSetSrcBlendAlpha", {1}});
    expected.push_back({"D3DSetDestBlendAlpha", {1}});
    expected.push_back({"D3DSetBlendOp", {1}});
    expected.push_back({"D3DSetBlendOpAlpha", {2}});
    expected.push_back({"D3DSetColorWriteMask", {10}});
    ExpectSent(expected, "apply");
    for (const d3d::Call& call : d3d::Log()) EXPECT_EQ(call.active, 0);
}

TEST_F(DeviceWrapperTest, ApplyCachedStatesBringsTheDeviceBackToTheCache) {
    Fresh(true);
    SetCullMode(w(), 2);
    SetBlendFactors(w(), 2, 3, 4, 5);
    d3d::D3DSetCullMode(d3d::Device(), 0);  // other code changed the device directly
    d3d::D3DSetSrcBlend(d3d::Device(), 9);
    d3d::ClearLog();
    SetCullMode(w(), 2);  // the cached value: nothing sent
    ExpectSent({}, "cached");
    EXPECT_EQ(d3d::State().cullMode, 0u);
    ApplyCachedStates(w());
    EXPECT_EQ(d3d::State().cullMode, 2u);
    EXPECT_EQ(d3d::State().srcBlend, 2u);
    EXPECT_EQ(d3d::State().destBlendAlpha, 5u);
    EXPECT_EQ(d3d::State().State(kStateIdBase + 9), 1u);
    EXPECT_EQ(d3d::State().State(kStateIdBase + kUnmappedState), 0xFFFFFFFFu);
}

// The cache pair always holds what the device was last sent, so toggling
// the depth-bias state re-sends exactly that, and a saved pair restored
// through SetDepthBias leaves the device as it was.
TEST_F(DeviceWrapperTest, DepthBiasToggleAndSaveRestoreKeepTheSentPair) {
    Fresh(true);
    SetCachedRenderState(w(), kStateDepthBias, 1);
    d3d::ClearLog();
    SetDepthBiasScaled(w(), 0.25f, 3.0f);
    const float bias = 0.25f * kDepthBiasScale;
    const float slope = 3.0f * kDepthBiasScale;
    EXPECT_EQ(d3d::State().depthBias, bias);
    EXPECT_EQ(d3d::State().slopeScaleDepthBias, slope);

    d3d::ClearLog();
    SetCachedRenderState(w(), kStateDepthBias, 0);
    SetCachedRenderState(w(), kStateDepthBias, 1);
    ExpectSent({{"D3DSetSlopeScaleDepthBias", {WrapperBits(0.0f)}},
                {"D3DSetDepthBias", {WrapperBits(0.0f)}},
                {"D3DSetSlopeScaleDepthBias", {WrapperBits(slope)}},
                {"D3DSetDepthBias", {WrapperBits(bias)}}},
               "toggle");
    EXPECT_EQ(w()->slopeScaleBias, slope);  // state 14 off kept the pair

    // Save, draw with no bias, restore.
    float savedSlope = w()->slopeScaleBias;
    float savedBias = w()->depthBias;
    SetDepthBiasScaled(w(), 0.0f, 0.0f);
    SetDepthBias(w(), savedSlope, savedBias);
    EXPECT_EQ(d3d::State().depthBias, bias);
    EXPECT_EQ(d3d::State().slopeScaleDepthBias, slope);
    EXPECT_EQ(w()->slopeScaleBias, slope);
    EXPECT_EQ(w()->depthBias, bias);
}

TEST_F(DeviceWrapperTest, ConstructionStoresTheDefaults) {
    RenderDeviceWrapper& d = *w();
    EXPECT_EQ(d.classWord, image::kDeviceWrapperClass);
    EXPECT_EQ(d.active, 0);
    EXPECT_EQ(d.presentInterval, 1u);
    EXPECT_EQ(d.widescreen, 1);
    const uint8_t states[kByteStateCount] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::memcmp(d.byteStates, states, sizeof(states)), 0);
    EXPECT_EQ(d.cullMode, 6u);
    EXPECT_EQ(Load32(w().Address() + 396), 7u);  // the destination blend factor
    EXPECT_EQ(d.alphaFunc, 7u);
    EXPECT_EQ(d.depthFunc, 4u);
    EXPECT_EQ(d.clearColour[3], 1.0f);
    EXPECT_EQ(d.screenRect[1], 1280.0f);
    EXPECT_EQ(d.screenRect[2], 720.0f);
    EXPECT_EQ(d.transform.changeWord, 0xFFFFFFFFu);
    EXPECT_EQ(d.transform.lightFacingOffset, 2.0f);
    EXPECT_EQ(d.transform.detailThreshold0, kDetailThreshold0);
    for (int s = 0; s < 7; ++s) EXPECT_EQ(d.transform.identity[s], 0);
    for (int s = 4; s < 7; ++s) EXPECT_EQ(Read(d.transform.slots[s]), Mat{});
    ASSERT_TRUE(d.shadowSetup);
    EXPECT_EQ(d.shadowSetup->shadowMode, 1u);
}

class DestroyTest : public DeviceTest {
protected:
    DestroyTest() { deleteSlot_ = PlaceVtable({0, kDeleteSlotAddress}); }
    GuestAddress Object() { return PlaceObject(deleteSlot_); }

    static constexpr GuestAddress kDeleteSlotAddress = 0x82FF0000;
    GuestAddress deleteSlot_;
    guest::testing::FakeRoutine<void(GuestAddress, uint32_t)> deleteSlot{kDeleteSlotAddress};
    ShaderTableWatch shaders_;
};

TEST_F(DestroyTest, AHalfSetUpWrapperIsDestroyedWithoutTouchingMissingObjects) {
    for (uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        GuestPtr<RenderDeviceWrapper> wrapper(platform::OperatorNew(sizeof(RenderDeviceWrapper)));
        ConstructDeviceWrapper(wrapper);
        // The frame copy's shader, registered under the wrapper's key.
        GuestAddress key = PlaceBytes(HostPtr(AddShaderByName(sp(), 1, 0, 0, PlaceString("CopyShader"))), 16);
        std::memcpy(wrapper->frameCopyShaderKey, HostPtr(key), 16);
        uint32_t blocksBefore = crt::GetHeapStats().blocksInUse;
        EXPECT_EQ(DeleteDeviceWrapper(wrapper, flags), wrapper);
        EXPECT_EQ(deleteSlot.callCount(), 0u);
        // Its only reference went: the node is released and freed.
        EXPECT_EQ(FindShaderByKey(sp(), key), 0u);
        EXPECT_TRUE(d3d::CallsNamed("D3DReleaseDevice").empty());
        // The shadow set-up (and its lists: the covered points, their copy,
        // the faces and each face's points), the shader node and its (empty)
        // parameter array went; with flag 1 the wrapper too.
        uint32_t freed = blocksBefore - crt::GetHeapStats().blocksInUse;
        EXPECT_EQ(freed, 1u + 1u + 1u + 1u + 6u + 1u + 1u + (flags & 1));
        if (flags == 0) {
            EXPECT_EQ(wrapper->classWord, image::kDeviceWrapperClass);
            EXPECT_FALSE(wrapper->shadowSetup);
        }
    }
}

TEST_F(DestroyTest, DestroyReleasesEveryOwnedObjectInOrderAndZeroesIt) {
    Activate(false);
    RenderDeviceWrapper& d = *w();
    GuestAddress objects[6];
    for (GuestAddress& o : objects) o = Object();
    d.frameColourCopy = objects[0];
    d.screenQuad = objects[1];
    d.frameDepthCopy = objects[2];
    d.screenStrips = objects[3];
    d.frontBuffers[0] = objects[4];
    d.frontBuffers[1] = objects[5];
    GuestAddress surface = Alloc(32);
    Store32(surface + 4, 1);  // one reference
    d.frameCopySurface = surface;
    d.commandBufferAttributes = 0x85000002;
    d.commandBuffer = AllocatorAllocThunk(0, 0x1000, 0x85000002);
    d.currentRenderTarget = 0x1234;
    d.frameCopyShaderKey[0] = 0xAB;
    d3d::ClearLog();

    DestroyDeviceWrapper(w());
    ASSERT_EQ(deleteSlot.callCount(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(std::get<0>(deleteSlot.calls()[i]), objects[i]);
        EXPECT_EQ(std::get<1>(deleteSlot.calls()[i]), 1u);
    }
    std::vector<std::string> names;
    for (const d3d::Call& c : d3d::Log()) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"D3DResourceRelease", "D3DBlockUntilIdle", "D3DReleaseDevice"}));
    EXPECT_EQ(d3d::Device(), 0u);
    EXPECT_EQ(Load32(surface + 4), 0u);
    EXPECT_EQ(xmem::LiveAllocations(), 0u);
    EXPECT_EQ(xmem::AllocLog().back().attributes, 0x85000002u);
    EXPECT_EQ(d.frameColourCopy, 0u);
    EXPECT_EQ(d.frontBuffers[1], 0u);
    EXPECT_EQ(d.frameCopySurface, 0u);
    EXPECT_EQ(d.device, 0u);
    EXPECT_EQ(d.commandBuffer, 0u);
    EXPECT_EQ(d.currentRenderTarget, 0u);
    EXPECT_EQ(d.frameCopyShaderKey[0], 0u);

    // A second destruction finds nothing left to release.
    DestroyDeviceWrapper(w());
    EXPECT_EQ(deleteSlot.callCount(), 6u);
    EXPECT_EQ(d3d::DoubleReleases(), 0u);
    EXPECT_EQ(xmem::BadFrees(), 0u);
}

TEST_F(DeviceWrapperTest, RenderModeClassCoversTheTableAndAnswersZeroAbove) {
    const uint32_t expected[] = {0, 1, 2, 0, 0, 0};
    const uint32_t modes[] = {0, 1, 2, 3, 4, 0xFFFFFFFF};
    for (int i = 0; i < 6; ++i) {
        w()->renderMode = modes[i];
        EXPECT_EQ(GetRenderModeClass(w()), expected[i]) << modes[i];
    }
}

TEST_F(DeviceWrapperTest, SmallRoutines) {
    w()->backBufferWidth = 1280;
    w()->backBufferHeight = 65535;
    GuestAddress size = Alloc(8);
    GetBackBufferSizeF(size, w());
    EXPECT_EQ(LoadFloat(size), 1280.0f);
    EXPECT_EQ(LoadFloat(size + 4), 65535.0f);

    SetViewportRect(w(), 1, 2, 3, 4, 0);
    GuestAddress rect = Alloc(16);
    GetViewportRect(w(), rect);
    EXPECT_EQ(Load32(rect + 12), 4u);

    GuestAddress root = Alloc(12);
    Store32(root + 8, 7);
    ClearThreeWords(root);
    EXPECT_EQ(Load32(root + 8), 0u);

    Activate();
    d3d::ClearLog();
    SetBlendFactorsAlphaOne(w(), 2, 3);
    ForwardWithZeroArg(w(), 4);
    EXPECT_EQ(w()->blendFactors[2], 1u);
    EXPECT_EQ(w()->blendFactors[3], 1u);
    EXPECT_EQ(w()->blendOp, 4u);
    EXPECT_EQ(w()->blendOpAlpha, 0u);
    EXPECT_EQ(d3d::CallsNamed("D3DSetBlendOp").size(), 1u);

    GuestAddress block = Alloc(264);
    MaterialDestructBase(block);
    EXPECT_EQ(Load32(block), image::kMaterialBaseClass);
    uint32_t blocks = crt::GetHeapStats().blocksInUse;
    Store32(block + 260, platform::OperatorNew(32));
    MaterialDestructBase(block);
    EXPECT_EQ(Load32(block + 260), 0u);
    EXPECT_EQ(crt::GetHeapStats().blocksInUse, blocks);
}

TEST_F(DeviceWrapperTest, TheViewportFloatsAreStoredInTheirOrder) {
    // Reached by address with its four float arguments.
    CallGuest<void>(GUEST_ADDRESS_OF(SetViewportFloats), 1.0f, 0.5f, -2.0f, 0.0f);
    EXPECT_EQ(LoadFloat(kViewportMappingFloatsAddress), 1.0f);
    EXPECT_EQ(LoadFloat(kViewportMappingFloatsAddress + 4), 0.5f);
    EXPECT_EQ(LoadFloat(kViewportMappingFloatsAddress + 8), -2.0f);
    EXPECT_EQ(LoadFloat(kViewportMappingFloatsAddress + 12), 0.0f);
    SetViewportFloats(3.0f, 4.0f, 5.0f, 6.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ViewportMapping()->value[i], 3.0f + static_cast<float>(i)) << i;
}

TEST_F(DeviceWrapperTest, AllocatorThunksPassTheAllocatorThrough) {
    GuestAddress a = AllocatorAllocThunk(0x1234, 100, 0xB5000002);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(a % 4096, 0u);
    xmem::FailNextAlloc();
    EXPECT_EQ(AllocatorAllocThunk(0, 100, 0xB5000002), 0u);
    AllocatorFreeThunk(0, a, 0xB5000002);
    EXPECT_EQ(xmem::LiveAllocations(), 0u);
    ASSERT_EQ(xmem::AllocLog().size(), 3u);
    EXPECT_EQ(xmem::AllocLog()[0].size, 100u);
    EXPECT_EQ(xmem::AllocLog()[0].attributes, 0xB5000002u);
    EXPECT_TRUE(xmem::AllocLog()[2].free);
}

}  // namespace
}  // namespace game::render::device_testing
