#include "game/records/image_constants.h"
#include "game/render/device/device_frame.h"

#include <cstring>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/frame/frame_render_data.h"
#include "game/render/render_math.h"
#include "game/render/shadow/shadow_setup.h"
#include "game/render/device/render_target.h"
#include "game/render/device/textures.h"
#include "standins/xapi/video_mode.h"
#include "../frame/frame_fakes.h"
#include "support/fake_routine.h"

namespace game::render::device_testing {
namespace {

using W = GuestPtr<RenderDeviceWrapper>;
using guest::testing::FakeRoutine;

struct Sent {
    std::string name;
    std::vector<uint64_t> args;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> Logged() {
    std::vector<Sent> out;
    for (const d3d::Call& c : d3d::Log()) out.push_back({c.name, std::vector<uint64_t>(c.args, c.args + c.argCount)});
    return out;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const d3d::Call& c : d3d::Log()) out.push_back(c.name);
    return out;
}

uint64_t F(float f) { return std::bit_cast<uint32_t>(f); }

// This suite's values of the set-up constants.
constexpr float kRatioLimit = 0.7f;
constexpr float kBaseByHeight = 0.5f;
constexpr float kBaseByWidth = 0.25f;
constexpr float kWidthFactor = 2.0f;
constexpr float kHeightFactor = 1.5f;  // the screen rectangle's bottom constant
constexpr float kCameraHeight = 40.0f;
constexpr float kFov = 60.0f;
constexpr float kNear = 2.0f;
constexpr float kFar = 900.0f;
constexpr float kFogStart = 100.0f;
constexpr float kLightX = 7.0f;
constexpr float kCone = 45.0f;

class DeviceSetupTest : public DeviceTest {
protected:
    DeviceSetupTest() {
        xapi::ResetVideoMode();
        StoreFloat(kScalerRatioLimitAddress, kRatioLimit);
        StoreFloat(image::kScalerBaseByHeight, kBaseByHeight);
        StoreFloat(kScalerBaseByWidthAddress, kBaseByWidth);
        StoreFloat(kScalerWidthFactorAddress, kWidthFactor);
        StoreFloat(kScreenRectBottomAddress, kHeightFactor);
        StoreFloat(kShadowFloat070YAddress, kCameraHeight);
        StoreFloat(kCameraFovAddress, kFov);
        StoreFloat(kShadowNearDistanceAddress, kNear);
        StoreFloat(kFarDepthLimitAddress, kFar);
        StoreFloat(kShadowDepthFarAddress, kFogStart);
        StoreFloat(kDirLightPositionXAddress, kLightX);
        StoreFloat(kLocalLightConeAddress, kCone);
        // Set-up creates the device itself.
        d3d::Reset();
        w()->device = 0;
    }
    ~DeviceSetupTest() override { xapi::ResetVideoMode(); }

    uint32_t Pp(uint32_t field) const { return Load32(w().Address() + 20 + field); }
    uint32_t SetUpGraphics(uint32_t mode = 1, uint32_t size = 0x300000) {
        return SetupGraphicsDevice(w(), 0, 3, mode, size);
    }
};

struct ScalerCase {
    const char* label;
    uint32_t width, height;
    bool widescreen;
    uint32_t mode;
    bool applies;
    uint32_t source[4];
    uint32_t output[2];
};

TEST_F(DeviceSetupTest, ScalerFieldsFollowTheDisplayAndTheMode) {
    // 640 x 480: ratio 0.75 is above the limit, base = 480 x 0.5 = 240.
    // 1024 x 512: ratio 0.5, base = 1024 x 0.25 = 256.
    const ScalerCase cases[] = {
        {"widescreen mode 0", 1280, 720, true, 0, false, {}, {}},
        {"widescreen mode 2", 1280, 720, true, 2, false, {}, {}},
        {"narrow mode 0", 640, 480, false, 0, true, {0, 0, 1280, 720}, {640, 480}},
        {"narrow mode 1", 640, 480, false, 1, false, {}, {}},
        {"narrow mode 2 by height", 640, 480, false, 2, true, {160, 0, 1120, 720}, {480, 360}},
        {"narrow mode 2 by width", 1024, 512, false, 2, true, {160, 0, 1120, 720}, {512, 384}},
    };
    for (const ScalerCase& c : cases) {
        d3d::Reset();
        xmem::ResetAllocations();
        ConstructDeviceWrapper(w());
        xapi::SetVideoMode(c.width, c.height, c.widescreen);
        ASSERT_EQ(SetUpGraphics(c.mode), 1u) << c.label;
        EXPECT_EQ(w()->widescreen, c.widescreen ? 1 : 0) << c.label;
        EXPECT_EQ(w()->displayWidth, c.width) << c.label;
        EXPECT_EQ(w()->displayHeight, c.height) << c.label;
        EXPECT_EQ(Pp(44), c.applies ? 1u : 0u) << c.label;
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Pp(96 + 4 * i), c.source[i]) << c.label << " source " << i;
        EXPECT_EQ(Pp(112), c.output[0]) << c.label;
        EXPECT_EQ(Pp(116), c.output[1]) << c.label;
        EXPECT_EQ(Pp(120), c.applies ? 1u : 0u) << c.label;
    }
}

TEST_F(DeviceSetupTest, ScaledOutputTruncatesTowardZero) {
    StoreFloat(kScalerWidthFactorAddress, 2.99f);
    xapi::SetVideoMode(640, 480, false);
    ASSERT_EQ(SetUpGraphics(2), 1u);
    EXPECT_EQ(Pp(112), 717u);  // 240 x 2.99 = 717.6
}

TEST_F(DeviceSetupTest, FixedPresentParameters) {
    ASSERT_EQ(SetUpGraphics(), 1u);
    const std::pair<uint32_t, uint32_t> fields[] = {
        {0, 1280}, {4, 720},         {8, 0x18280186}, {12, 1},          {16, 0}, {20, 0}, {24, 1},
        {28, 0},   {32, 0},          {36, 1},         {40, 0x1A220197}, {48, 0}, {52, 1}, {56, 0},
        {60, 1},   {64, 0x18280106}, {68, 0},         {72, 0},          {92, 0},
    };
    for (auto [field, value] : fields) EXPECT_EQ(Pp(field), value) << "field +" << field;
    std::vector<d3d::Call> create = d3d::CallsNamed("D3DCreateDevice");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(std::vector<uint64_t>(create[0].args, create[0].args + 6),
              (std::vector<uint64_t>{0, 1, 0, 1, w().Address() + 20, w().Address() + 16}));
    EXPECT_EQ(w()->device, d3d::Device());
}

TEST_F(DeviceSetupTest, PresentationIntervalIsTheWrappers) {
    w()->presentInterval = 2;
    ASSERT_EQ(SetUpGraphics(), 1u);
    EXPECT_EQ(Pp(52), 2u);
}

struct BufferCase {
    uint32_t requested, size, attributes;
};

TEST_F(DeviceSetupTest, CommandBufferSizeAndAttributes) {
    const BufferCase cases[] = {
        {0x300000, 0x300000, 0x85000002},
        {0x80000 - 5, 0x80000, 0xB5000002},
        {0x80000, 0x80000, 0xB5000002},
        {0x80001, 0x80020, 0x85000002},
    };
    for (const BufferCase& c : cases) {
        d3d::Reset();
        xmem::ResetAllocations();
        ConstructDeviceWrapper(w());
        ASSERT_EQ(SetUpGraphics(1, c.requested), 1u) << std::hex << c.requested;
        ASSERT_EQ(xmem::AllocLog().size(), 1u);
        EXPECT_EQ(xmem::AllocLog()[0].size, c.size) << std::hex << c.requested;
        EXPECT_EQ(xmem::AllocLog()[0].attributes, c.attributes) << std::hex << c.requested;
        EXPECT_EQ(w()->commandBufferAttributes, c.attributes);
        EXPECT_EQ(w()->commandBuffer, xmem::AllocLog()[0].address);
        EXPECT_EQ(d3d::CallsNamed("D3DSetRingBufferParameters").size(), 1u);
    }
}

TEST_F(DeviceSetupTest, FailedDeviceCreationStopsBeforeTheCommandBuffer) {
    d3d::FailNextCreateDevice();
    EXPECT_EQ(SetUpGraphics(), 0u);
    EXPECT_TRUE(xmem::AllocLog().empty());
    EXPECT_EQ(w()->device, 0u);
    EXPECT_EQ(w()->commandBuffer, 0u);
    EXPECT_TRUE(d3d::CallsNamed("D3DSetRingBufferParameters").empty());
    EXPECT_EQ(w()->viewport[2], 0u);
}

TEST_F(DeviceSetupTest, FailedCommandBufferAllocationFailsTheSetup) {
    xmem::FailNextAlloc();
    EXPECT_EQ(SetUpGraphics(), 0u);
    EXPECT_EQ(w()->commandBuffer, 0u);
    EXPECT_TRUE(d3d::CallsNamed("D3DSetRingBufferParameters").empty());
    EXPECT_TRUE(d3d::CallsNamed("D3DSetCallbackB").empty());
    EXPECT_EQ(w()->viewport[2], 0u);
}

TEST_F(DeviceSetupTest, FailedInstallationKeepsTheBlockForTheDestructor) {
    d3d::FailNextSetRingBufferParameters();
    EXPECT_EQ(SetUpGraphics(), 0u);
    ASSERT_EQ(xmem::AllocLog().size(), 1u);
    EXPECT_EQ(w()->commandBuffer, xmem::AllocLog()[0].address);
    EXPECT_EQ(w()->backBufferWidth, 0);
    EXPECT_EQ(w()->viewport[2], 0u);
    EXPECT_TRUE(d3d::CallsNamed("D3DSetCallbackA").empty());
    DestroyDeviceWrapper(w());
    EXPECT_EQ(xmem::LiveAllocations(), 0u);
    EXPECT_EQ(xmem::BadFrees(), 0u);
}

TEST_F(DeviceSetupTest, SetupFillsTheCachesButSendsNoState) {
    ASSERT_EQ(SetUpGraphics(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"D3DCreateDevice", "D3DSetRingBufferParameters", "D3DSetCallbackA",
                                                 "D3DSetCallbackB"}));
    EXPECT_EQ(d3d::State().callbackA, kEmptyDeviceCallbackAddress);
    EXPECT_EQ(d3d::State().callbackB, kForwardDeviceCallbackAddress);
    EXPECT_EQ(w()->active, 0);
    EXPECT_EQ(w()->backBufferWidth, 1280);
    EXPECT_EQ(w()->backBufferHeight, 720);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t rect[4] = {0, 0, 1280, 720};
        EXPECT_EQ(w()->viewport[i], rect[i]);
        EXPECT_EQ(w()->scissor[i], rect[i]);
    }
    EXPECT_EQ(static_cast<float>(w()->screenRect[0]), 0.0f);
    EXPECT_EQ(static_cast<float>(w()->screenRect[1]), 1280.0f);
    EXPECT_EQ(static_cast<float>(w()->screenRect[2]), 720.0f);
    EXPECT_EQ(static_cast<float>(w()->screenRect[3]), 0.0f);

    // Slot 0 is the identity, slot 3 maps pixels with y downward.
    EXPECT_EQ(ts().identity[0], 1);
    ExpectMatNear(Read(ts().slots[0]), kIdentity);
    GuestPtr<framework::Matrix44> ortho(Alloc(64));
    BuildOrthoOffCenter2D(ortho, 0.0f, 1280.0f, 720.0f, 0.0f);
    ExpectMatNear(Read(ts().slots[3]), Read(ortho));

    EXPECT_EQ(static_cast<float>(ts().eye[1]), kCameraHeight);
    EXPECT_EQ(static_cast<float>(ts().eye[2]), kCameraHeight);
    EXPECT_EQ(static_cast<float>(ts().up[1]), 1.0f);
    EXPECT_EQ(static_cast<float>(ts().fov), kFov);
    EXPECT_FLOAT_EQ(ts().aspect, 1280.0f / 720.0f);
    EXPECT_EQ(static_cast<float>(ts().nearZ), kNear);
    EXPECT_EQ(static_cast<float>(ts().farZ), kFar);
    EXPECT_EQ(sp()->viewChanged, 1);

    const DeviceLight& sun = ts().lights[0];
    EXPECT_EQ(sun.enabled, 1);
    EXPECT_EQ(static_cast<float>(sun.position[0]), kLightX);
    EXPECT_EQ(static_cast<float>(sun.position[1]), kDetailThreshold1);
    EXPECT_EQ(static_cast<float>(sun.position[2]), 3.0f);  // the value at +1088
    const float n = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(sun.direction[0], n, 1e-6);
    EXPECT_NEAR(sun.direction[1], -n, 1e-6);
    EXPECT_NEAR(sun.direction[2], -n, 1e-6);
    EXPECT_EQ(static_cast<float>(sun.colour[2]), 1.0f);
    EXPECT_EQ(ts().lights[1].enabled, 0);
    for (uint32_t k = 2; k < kLightRecordCount; ++k) {
        const DeviceLight& l = ts().lights[k];
        EXPECT_EQ(static_cast<float>(l.falloff), 1.0f) << k;
        EXPECT_EQ(static_cast<float>(l.range), 1.0f) << k;
        EXPECT_EQ(static_cast<float>(l.coneAngle), kCone) << k;
        EXPECT_EQ(static_cast<float>(l.colour[0]), 1.0f) << k;
        EXPECT_EQ(l.enabled, 0) << k;
    }

    EXPECT_EQ(static_cast<float>(ts().fogColour[1]), 1.0f);
    EXPECT_EQ(static_cast<float>(ts().fogStart), kFogStart);
    EXPECT_EQ(static_cast<float>(ts().fogEnd), kCameraHeight);
    EXPECT_EQ(static_cast<float>(ts().float2924), 1.0f);
    EXPECT_EQ(static_cast<float>(ts().fogVector[2]), kCameraHeight - kFogStart);
    EXPECT_EQ(sp()->fogChanged, 1);
}

TEST_F(DeviceSetupTest, DeviceCallbackForwardsOnlyToAnInstalledRoutine) {
    ASSERT_EQ(SetUpGraphics(), 1u);
    GuestAddress routine = 0x82FF0100;
    FakeRoutine<uint32_t(GuestAddress)> target(routine);
    target.Returns(77);
    EXPECT_EQ(d3d::FireCallbackB(0x1234), 0u);  // +224 is 0
    EXPECT_EQ(target.callCount(), 0u);
    w()->deviceCallback = routine;
    EXPECT_EQ(d3d::FireCallbackB(0x1234), 77u);
    ASSERT_EQ(target.callCount(), 1u);
    EXPECT_EQ(std::get<0>(target.calls()[0]), 0x1234u);
    GraphicsRootRecord()->wrapper = nullptr;
    EXPECT_EQ(d3d::FireCallbackB(0x1234), 0u);
    EXPECT_EQ(target.callCount(), 1u);
}

// ---- frames --------------------------------------------------------------------------------

// A wrapper after set-up with the texture resource manager, texture creation
// and the shader neighbours faked: each created texture gets a small
// resource header (FrameFakes).
class DeviceFrameTest : public DeviceSetupTest {
protected:
    DeviceFrameTest() {
        Store32(kTextureResourceManagerWordAddress, 0);
        GetTextureResourceManager();
        manager_ = Load32(kTextureResourceManagerWordAddress);
        EXPECT_EQ(SetUpGraphics(), 1u);
        d3d::ClearLog();
    }

    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
    GuestAddress manager_ = 0;
    GuestAddress Header(GuestAddress object) { return fakes_.HeaderOf(object); }
};

TEST_F(DeviceFrameTest, FirstFrameCreatesCopiesAndFrontBuffersBeforeAnyState) {
    // A header waiting for release is freed by the frame begin's flush.
    GuestAddress released = platform::OperatorNew(d3d::kTextureHeaderSize);
    QueueHeaderRelease(manager_, released);
    BeginDeviceFrame(w());
    EXPECT_EQ(w()->active, 1);
    GuestPtr<TextureResourceManager> m(manager_);
    EXPECT_EQ(m->pendingHead, manager_ + offsetof(TextureResourceManager, sentinel));
    // The three frame copies, then the two front buffers.
    EXPECT_NE(w()->frameColourCopy, 0u);
    EXPECT_NE(w()->screenQuad, 0u);
    EXPECT_NE(w()->frameCopySurface, 0u);
    ASSERT_EQ(fakes_.createTexture.callCount(), 5u);
    EXPECT_EQ(fakes_.CreatedCodes(), (std::vector<uint32_t>{17, 5, 3, 18, 18}));
    for (uint32_t i = 0; i < 2; ++i) {
        GuestAddress object = w()->frontBuffers[i];
        EXPECT_NE(object, 0u);
        EXPECT_EQ(GuestPtr<TextureObject>(object)->classWord, image::kTextureObjectClass);
        auto [self, kind, width, height, code, depth] = fakes_.createTexture.calls()[3 + i];
        EXPECT_EQ(self, object);
        EXPECT_EQ(kind, 1u);
        EXPECT_EQ(width, 1280u);
        EXPECT_EQ(height, 720u);
        EXPECT_EQ(code, 18u);
        EXPECT_EQ(depth, 1u);
    }
    EXPECT_NE(w()->frontBuffers[0], w()->frontBuffers[1]);
    EXPECT_EQ(fakes_.stateCallsAtCreate, (std::vector<size_t>(5, 0)));  // no state sent yet

    ResolveFrameToFrontBuffer(w());
    QueueHeaderRelease(manager_, platform::OperatorNew(d3d::kTextureHeaderSize));
    BeginDeviceFrame(w());
    EXPECT_EQ(m->pendingHead, manager_ + offsetof(TextureResourceManager, sentinel));
    EXPECT_EQ(fakes_.createTexture.callCount(), 5u);
    EXPECT_EQ(fakes_.shaders.Creates(), 1u);  // the frame copy's shader, once
}

TEST_F(DeviceFrameTest, FrontBuffersTakeTheViewportSizeOfTheFirstFrame) {
    SetViewportRect(w(), 0, 0, 640, 360, 0);
    BeginDeviceFrame(w());
    auto [self, kind, width, height, code, depth] = fakes_.createTexture.calls()[3];
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 360u);
}

// Everything a frame begin sends, in order, for the cache as it stands.
std::vector<Sent> ExpectedResend(W w) {
    std::vector<Sent> e;
    e.push_back({"D3DSetPresentInterval", {w->presentInterval}});
    uint32_t cull = w->byteStates[kStateCulling] ? static_cast<uint32_t>(w->cullMode) : 0u;
    for (uint32_t i = 1; i < kByteStateCount; ++i) {
        if (i == kUnmappedState) continue;
        if (i == kStateCulling) e.push_back({"D3DSetCullMode", {cull}});
        else if (i == kStateDepthTest) e.push_back({"D3DSetZEnable", {w->byteStates[i] ? 1u : 0u}});
        else e.push_back({"D3DSetRenderState", {kStateIdBase + i, w->byteStates[i]}});
    }
    e.push_back({"D3DSetPrimitiveResetEnable", {w->flagsB[kFlagBPrimitiveReset]}});
    if (w->byteStates[kStateScissor]) e.push_back({"D3DSetScissorRect", {0}});
    e.push_back({"D3DSetViewport", {0}});
    const uint8_t* c = w->colourWrite;
    uint32_t mask = (c[0] ? 1u : 0u) | (c[1] ? 2u : 0u) | (c[2] ? 4u : 0u) | (c[3] ? 8u : 0u);
    e.push_back({"D3DSetCullMode", {cull}});
    e.push_back({"D3DSetColorWriteMask", {mask}});
    e.push_back({"D3DSetZWriteEnable", {w->depthWrite}});
    e.push_back({"D3DSetStencilWriteMask", {w->stencilWriteMask}});
    e.push_back({"D3DSetSeparateAlphaBlendEnable", {1}});
    e.push_back({"D3DSetSrcBlend", {w->blendFactors[0]}});
    e.push_back({"D3DSetDestBlend", {w->blendFactors[1]}});
    e.push_back({"D3DSetSrcBlendAlpha", {w->blendFactors[2]}});
    e.push_back({"D3DSetDestBlendAlpha", {w->blendFactors[3]}});
    e.push_back({"D3DSetBlendOp", {w->blendOp}});
    e.push_back({"D3DSetBlendOpAlpha", {w->blendOpAlpha}});
    e.push_back({"D3DSetAlphaFunc", {w->alphaFunc}});
    e.push_back({"D3DSetAlphaRef", {ColourChannelByte(w->alphaRef)}});
    e.push_back({"D3DSetZFunc", {w->depthFunc}});
    e.push_back({"D3DSetStencilFunc", {w->stencilFunc}});
    e.push_back({"D3DSetStencilRef", {w->stencilRef}});
    e.push_back({"D3DSetStencilMask", {w->stencilMask}});
    e.push_back({"D3DSetStencilFail", {w->stencilOps[0]}});
    e.push_back({"D3DSetStencilZFail", {w->stencilOps[1]}});
    e.push_back({"D3DSetStencilPass", {w->stencilOps[2]}});
    e.push_back({"D3DSetFillMode", {w->fillMode}});
    e.push_back({"D3DSetPrimitiveResetIndex", {w->primitiveResetIndex}});
    e.push_back({"D3DSetRasterModeBit", {1}});
    return e;
}

// Compares the log with the expected re-send; rectangle records are checked
// through the device's mirrors, so their addresses are not compared.
void ExpectResend(W w, const char* label) {
    std::vector<Sent> actual = Logged();
    // The first frame makes its resources first.
    while (!actual.empty() && actual.front().name != "D3DSetPresentInterval") actual.erase(actual.begin());
    std::vector<Sent> expected = ExpectedResend(w);
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << label << " call " << i;
        if (expected[i].name == "D3DSetScissorRect" || expected[i].name == "D3DSetViewport") continue;
        EXPECT_EQ(actual[i].args, expected[i].args) << label << " call " << i << " " << expected[i].name;
    }
    const d3d::Mirrors& s = d3d::State();
    EXPECT_EQ(s.viewport.x, w->viewport[0]) << label;
    EXPECT_EQ(s.viewport.width, w->viewport[2]) << label;
    EXPECT_EQ(s.viewport.height, w->viewport[3]) << label;
    EXPECT_EQ(s.viewport.minZ, 1.0f) << label;
    EXPECT_EQ(s.viewport.maxZ, 0.0f) << label;
}

TEST_F(DeviceFrameTest, FrameBeginResendsTheCacheIncludingChangesMadeWhileInactive) {
    BeginDeviceFrame(w());
    ExpectResend(w(), "first frame");
    ResolveFrameToFrontBuffer(w());
    // Changes between frames reach only the cache.
    d3d::ClearLog();
    SetCullMode(w(), 2);
    SetBlendFactors(w(), 2, 3, 4, 5);
    SetBlendOps(w(), 1, 3);
    SetAlphaFuncAndRef(w(), 5, 0.5f);
    SetDepthFunc(w(), 4);
    SetDepthWriteEnable(w(), 0);
    SetColourWriteMask(w(), 1, 0, 1, 0);
    SetCachedRenderState(w(), 9, 0);
    SetCachedStateByteB(w(), kFlagBPrimitiveReset, 1);
    SetPrimitiveResetIndex(w(), 0xFFFF);
    SetViewportRect(w(), 8, 0, 320, 200, 0);
    w()->stencilOps[1] = 3;
    w()->fillMode = 1;
    EXPECT_TRUE(d3d::Log().empty());
    BeginDeviceFrame(w());
    ExpectResend(w(), "second frame");
    const d3d::Mirrors& s = d3d::State();
    EXPECT_EQ(s.cullMode, 2u);
    EXPECT_EQ(s.destBlendAlpha, 5u);
    EXPECT_EQ(s.alphaRef, 127u);
    EXPECT_EQ(s.zWriteEnable, 0u);
    EXPECT_EQ(s.colorWriteMask, 5u);
    EXPECT_EQ(s.State(kStateIdBase + 9), 0u);
    EXPECT_EQ(s.primitiveResetEnable, 1u);
    EXPECT_EQ(s.viewport.x, 8u);
    for (const d3d::Call& call : d3d::Log()) EXPECT_EQ(call.active, 1);
}

TEST_F(DeviceFrameTest, ScissorIsSentOnlyWhileItsStateIsSet) {
    SetScissorRect(w(), 10, 20, 300, 400);
    BeginDeviceFrame(w());
    EXPECT_TRUE(d3d::CallsNamed("D3DSetScissorRect").empty());
    ResolveFrameToFrontBuffer(w());
    SetCachedRenderState(w(), kStateScissor, 1);
    d3d::ClearLog();
    BeginDeviceFrame(w());
    ExpectResend(w(), "scissor on");
    EXPECT_EQ(d3d::CallsNamed("D3DSetScissorRect").size(), 1u);
    const uint32_t expected[4] = {10, 20, 300, 400};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d3d::State().scissor[i], expected[i]);
}

TEST_F(DeviceFrameTest, FrameBeginRebuildsTheScreenMatrixAndMarksTheFog) {
    w()->screenRect[1] = 640.0f;
    w()->screenRect[2] = 480.0f;
    sp()->fogChanged = 0;
    BeginDeviceFrame(w());
    GuestPtr<framework::Matrix44> ortho(Alloc(64));
    BuildOrthoOffCenter2D(ortho, 0.0f, 640.0f, 480.0f, 0.0f);
    ExpectMatNear(Read(ts().slots[3]), Read(ortho));
    EXPECT_EQ(sp()->fogChanged, 1);
}

TEST_F(DeviceFrameTest, FrameBeginDoesNotSendTheDepthBias) {
    SetCachedRenderState(w(), kStateDepthBias, 1);
    SetDepthBias(w(), 2.0f, 3.0f);
    BeginDeviceFrame(w());
    EXPECT_TRUE(d3d::CallsNamed("D3DSetDepthBias").empty());
    EXPECT_TRUE(d3d::CallsNamed("D3DSetSlopeScaleDepthBias").empty());
}

struct ClearCase {
    const char* label;
    uint32_t flags;
    uint32_t sent;
};

TEST_F(DeviceFrameTest, ClearFlags) {
    const ClearCase cases[] = {
        {"colour bit 0", 0x01, 0x0F},
        {"colour bit 3", 0x08, 0x0F},
        {"depth", 0x10, 0x10},
        {"stencil", 0x20, 0x20},
        {"all", 0x3F, 0x3F},
        {"unknown bit only", 0x40, 0x00},
        {"unknown with depth", 0x50, 0x10},
    };
    BeginDeviceFrame(w());
    for (const ClearCase& c : cases) {
        SetColourWriteMask(w(), 0, 0, 0, 0);
        d3d::ClearLog();
        ClearRenderTarget(w(), c.flags);
        std::vector<d3d::Call> clears = d3d::CallsNamed("D3DClear");
        ASSERT_EQ(clears.size(), 1u) << c.label;
        EXPECT_EQ(clears[0].args[0], 0u) << c.label;  // no rectangles
        EXPECT_EQ(clears[0].args[1], 0u) << c.label;
        EXPECT_EQ(clears[0].args[2], c.sent) << c.label;
        bool colour = (c.flags & 0x0F) != 0;
        EXPECT_EQ(d3d::State().colorWriteMask, colour ? 0x0Fu : 0u) << c.label;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w()->colourWrite[i], colour ? 1 : 0) << c.label;
    }
}

TEST_F(DeviceFrameTest, DepthClearTurnsDepthWritesOnInCacheAndDevice) {
    BeginDeviceFrame(w());
    SetDepthWriteEnable(w(), 0);
    d3d::ClearLog();
    ClearRenderTarget(w(), 0x10);
    EXPECT_EQ(w()->depthWrite, 1);
    EXPECT_EQ(d3d::State().zWriteEnable, 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"D3DSetZWriteEnable", "D3DClear"}));
    d3d::ClearLog();
    ClearRenderTarget(w(), 0x10);  // already on: nothing but the clear
    EXPECT_EQ(Names(), (std::vector<std::string>{"D3DClear"}));
}

TEST_F(DeviceFrameTest, ClearPacksColourDepthAndStencil) {
    BeginDeviceFrame(w());
    SetClearColour(w(), 1.0f, 0.5f, 0.0f, 1.0f);
    SetClearDepth(w(), 0.25f);
    w()->clearStencil = 7;
    d3d::ClearLog();
    ClearRenderTarget(w(), 0x31);
    std::vector<d3d::Call> clears = d3d::CallsNamed("D3DClear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].args[3], 0xFFFF7F00u);
    EXPECT_EQ(clears[0].args[4], F(0.25f));
    EXPECT_EQ(clears[0].args[5], 7u);
    EXPECT_EQ(clears[0].args[6], 0u);
}

TEST_F(DeviceFrameTest, ClearDoesNothingWhileInactiveOrWithoutFlags) {
    SetDepthWriteEnable(w(), 0);
    ClearRenderTarget(w(), 0x3F);  // inactive
    BeginDeviceFrame(w());
    d3d::ClearLog();
    ClearRenderTarget(w(), 0);
    EXPECT_TRUE(d3d::Log().empty());
    EXPECT_EQ(w()->depthWrite, 0);
}

TEST_F(DeviceFrameTest, FramesAlternateBetweenTheTwoFrontBuffers) {
    std::vector<uint64_t> resolved, swapped;
    for (int frame = 0; frame < 3; ++frame) {
        BeginDeviceFrame(w());
        d3d::ClearLog();
        ResolveFrameToFrontBuffer(w());
        PresentFrame(w(), 1);
        std::vector<d3d::Call> resolve = d3d::CallsNamed("D3DResolve");
        std::vector<d3d::Call> swap = d3d::CallsNamed("D3DSwap");
        ASSERT_EQ(resolve.size(), 1u);
        ASSERT_EQ(swap.size(), 1u);
        resolved.push_back(resolve[0].args[2]);
        swapped.push_back(swap[0].args[0]);
        EXPECT_EQ(Names(), (std::vector<std::string>{"D3DResolve", "D3DFrameEnd", "D3DSwap"}));
        EXPECT_EQ(resolve[0].active, 0);
    }
    GuestAddress first = Header(w()->frontBuffers[0]);
    GuestAddress second = Header(w()->frontBuffers[1]);
    EXPECT_EQ(resolved, (std::vector<uint64_t>{first, second, first}));
    EXPECT_EQ(swapped, resolved);
    EXPECT_EQ(w()->frontBufferIndex, 1);
}

TEST_F(DeviceFrameTest, ResolveDeactivatesClearsTheLocalLightMarkAndUsesTheClearDepth) {
    BeginDeviceFrame(w());
    SetClearDepth(w(), 0.75f);
    ts().changeWord = kLocalLightChanged | kViewStale | kLightFacingStale;
    d3d::ClearLog();
    ResolveFrameToFrontBuffer(w());
    EXPECT_EQ(w()->active, 0);
    EXPECT_EQ(ts().changeWord, kViewStale | kLightFacingStale);
    std::vector<d3d::Call> resolve = d3d::CallsNamed("D3DResolve");
    ASSERT_EQ(resolve.size(), 1u);
    EXPECT_EQ(std::vector<uint64_t>(resolve[0].args, resolve[0].args + 10),
              (std::vector<uint64_t>{0, 0, Header(w()->frontBuffers[0]), 0, 0, 0, 0, F(0.75f), 0, 0}));
    d3d::ClearLog();
    SetCullMode(w(), 3);  // inactive now: the cache only
    EXPECT_TRUE(d3d::Log().empty());
}

TEST_F(DeviceFrameTest, PresentIntervalTwoReachesTheDeviceAtTheNextBegin) {
    BeginDeviceFrame(w());
    ResolveFrameToFrontBuffer(w());
    d3d::ClearLog();
    PresentFrame(w(), 2);
    EXPECT_EQ(w()->presentInterval, 2u);
    EXPECT_TRUE(d3d::CallsNamed("D3DSetPresentInterval").empty());
    BeginDeviceFrame(w());
    std::vector<d3d::Call> sent = d3d::CallsNamed("D3DSetPresentInterval");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], 2u);
    EXPECT_EQ(d3d::State().presentInterval, 2u);
    ResolveFrameToFrontBuffer(w());
    PresentFrame(w(), 5);  // anything but 2 is 1
    EXPECT_EQ(w()->presentInterval, 1u);
}

TEST_F(DeviceFrameTest, PresentClearsThenEndsTheFramesShaders) {
    BeginDeviceFrame(w());
    GuestPtr<ShaderConstantTable> node(FindShaderByKey(sp(), GuestAddressOf(w()->frameCopyShaderKey)));
    ASSERT_TRUE(node);
    // One parameter, sent: unbinding marks it to be sent again.
    const GuestAddress block = platform::OperatorNew(4 + sizeof(ShaderConstantParam));
    Store32(block, 1);
    GuestPtr<ShaderConstantParam> param(block + 4);
    PixelConstantParamConstruct(param);
    const GuestAddress oldParams = node->params;
    node->params = param.Address(), node->paramCount = 1;
    BindShader(sp(), node, 0, 0);
    param->uploadPending = 0;
    EXPECT_EQ(sp()->currentPixel.Address(), node.Address());
    ResolveFrameToFrontBuffer(w());
    PresentFrame(w(), 1);
    // The current shaders are unbound, then the frame's binds forgotten.
    EXPECT_EQ(param->uploadPending, 1);
    EXPECT_FALSE(sp()->currentPixel);
    EXPECT_EQ(node->bound, 0);
    EXPECT_EQ(sp()->boundThisFrame.end, sp()->boundThisFrame.begin);
    node->params = oldParams, node->paramCount = 0;
    platform::OperatorDelete(block);
}

// ---- a whole frame -------------------------------------------------------------------------

// Two frames on the recording device with the real texture objects, render
// targets and shader registry; only the primitives are faked.
class WholeFrameTest : public DeviceSetupTest {
protected:
    WholeFrameTest() {
        Store32(image::kTextureObjectClass + 0, GUEST_ADDRESS_OF(BindTexture));
        Store32(image::kTextureObjectClass + 4 * kTextureSlotCreate, GUEST_ADDRESS_OF(CreateTexture));
        Store32(image::kTextureObjectClass + 4 * kTextureSlotRelease, GUEST_ADDRESS_OF(TextureDestructBase));
        Store32(image::kTextureResourceClass, GUEST_ADDRESS_OF(TextureResourceDelete));
        Store32(image::kRenderTargetClass + 4, GUEST_ADDRESS_OF(DeleteRenderTarget));
        Store32(image::kRenderTargetClass + 12, GUEST_ADDRESS_OF(TextureDestructBase));
        StoreFloat(image::kTileCountEstimate, 1.0e-7f);
        for (uint32_t code : {3u, kColourCopyFormatCode, kFrontBufferFormatCode})
            Store32(image::kFormatCodeTable + 4 * code, 0x18280186);
        Store32(image::kFormatCodeTable + 4 * kFormatCodeDepth, 0x1A220197);
        Store32(kTextureResourceManagerWordAddress, 0);
        GetTextureResourceManager();
        manager_ = Load32(kTextureResourceManagerWordAddress);
    }

    uint32_t Pending() const {
        GuestPtr<TextureResourceManager> m(manager_);
        GuestAddress sentinel = manager_ + offsetof(TextureResourceManager, sentinel);
        uint32_t n = 0;
        for (GuestAddress at = m->pendingHead; at != sentinel && n < kHeaderReleaseNodeCount; at = Load32(at + 8)) ++n;
        return n;
    }

    FrameFakes fakes_{[this](uint32_t size) { return Alloc(size); }, w()};
    GuestAddress manager_ = 0;
    // FrameFakes put their creation fake in slot 2; this fixture's frames
    // create real textures.
    bool realCreate_ = [] {
        Store32(image::kTextureObjectClass + 4 * kTextureSlotCreate, GUEST_ADDRESS_OF(CreateTexture));
        return true;
    }();
};

TEST_F(WholeFrameTest, TwoFramesDrawIntoTheFrameTargetAndPresentAlternately) {
    ASSERT_EQ(SetUpGraphics(), 1u);
    std::vector<GuestAddress> swapped;
    GuestAddress key = 0;
    GuestAddress picture = 0;
    GuestPtr<RenderTargetObject> target;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        d3d::ClearLog();
        BeginDeviceFrame(w());
        if (frame == 0) {
            // The first frame made its copies and front buffers as real,
            // registered textures before any state went out.
            ASSERT_NE(w()->frontBuffers[0], 0u);
            EXPECT_EQ(GetTextureWidth(w()->frontBuffers[1]), 1280);
            EXPECT_EQ(GuestPtr<TextureObject>(w()->frontBuffers[1])->valid, 1);
            EXPECT_EQ(GuestPtr<TextureResourceManager>(manager_)->resources.count, 5u);
            target = GuestPtr<RenderTargetObject>(platform::OperatorNew(sizeof(RenderTargetObject)));
            RenderTargetConstruct(target);
            ASSERT_EQ(CreateRenderTarget(target, 1280, 720, kColourCopyFormatCode, 1, 1, 2), 1u);
            key = AddShaderByName(sp(), 0, 0, 0, PlaceString("ModelVS"));
        } else {
            // The interval asked for at the last present went out first.
            std::vector<d3d::Call> interval = d3d::CallsNamed("D3DSetPresentInterval");
            ASSERT_FALSE(interval.empty());
            EXPECT_EQ(interval[0].args[0], 2u);
        }
        BeginRenderTarget(target, 0, 0, frame == 0 ? 0 : 3);
        ClearRenderTarget(w(), kClearColourBits | kClearDepth | kClearStencil);
        // A texture drawn with: set on sampler 0, its settings applied.
        picture = TextureConstruct(Alloc(kTextureObjectSize));
        CreateTexture(picture, 1, 16, 16, 3, 1);
        d3d::D3DSetTexture(w()->device, 0, GetTextureBaseResource(picture));
        BindTexture(picture, 0);
        EXPECT_EQ(SetShaderByKey(sp(), key, 0, 0), key - 16);
        EndRenderTarget(target);
        ResolveFrameToFrontBuffer(w());
        PresentFrame(w(), 2);
        // Present unbinds the shaders and forgets the frame's binds.
        EXPECT_FALSE(sp()->currentVertex);
        EXPECT_EQ(sp()->boundThisFrame.end, sp()->boundThisFrame.begin);
        std::vector<d3d::Call> swaps = d3d::CallsNamed("D3DSwap");
        ASSERT_EQ(swaps.size(), 1u);
        swapped.push_back(static_cast<GuestAddress>(swaps[0].args[0]));
        // Three bands resolved into the target, three into its depth copy.
        EXPECT_EQ(d3d::CallsNamed("D3DResolve").size(), 3u + 3u + 1u);
        // The picture goes while the device still holds it: its header waits
        // (the first frame's too, held on sampler 0 until this frame's bind).
        TextureDestructBase(picture);
        EXPECT_EQ(Pending(), frame + 1u);
    }
    EXPECT_EQ(swapped[0], GetTextureBaseResource(w()->frontBuffers[0]));
    EXPECT_EQ(swapped[1], GetTextureBaseResource(w()->frontBuffers[1]));
    // The next frame begin frees the first picture's header, which the device
    // let go of, not the second one still on sampler 0.
    BeginDeviceFrame(w());
    EXPECT_EQ(Pending(), 1u);
    d3d::D3DSetTexture(w()->device, 0, 0);
    ResolveFrameToFrontBuffer(w());
    PresentFrame(w(), 1);
    BeginDeviceFrame(w());
    EXPECT_EQ(Pending(), 0u);
}

}  // namespace
}  // namespace game::render::device_testing
